/*
 * Normalizes paths as text, tests them against the two Applications folders and copies a bundle.
 * The other functions pass their paths through standardized() first, so that comparisons see one
 * spelling. The disk is consulted only by copyApplication, which checks source and destination
 * before it writes anything.
 */
#include "App/ApplicationInstallationLocation.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace kestrow::ApplicationInstallationLocation {

namespace fs = std::filesystem;

InstallationError::InstallationError(Code code) : std::runtime_error(description(code)), code_(code) {}

std::string InstallationError::description(Code code) {
    switch (code) {
    case Code::destinationAlreadyExists:
        return "Kestrow is already in Applications. Remove the older copy first if you want to replace it.";
    case Code::invalidApplication:
        return "That item isn’t the running Kestrow application. Drag the Kestrow icon shown in this window.";
    }
    return {};
}

// For example, "/Applications/./Kestrow.app/" becomes "/Applications/Kestrow.app". The root path
// keeps its separator.
fs::path standardized(const fs::path& path) {
    fs::path p = path.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty last element.
    if (!p.empty() && !p.has_filename() && p != p.root_path()) p = p.parent_path();
    return p;
}

bool isInApplicationsFolder(const fs::path& bundle, const fs::path& homeDirectory) {
    const std::string p = standardized(bundle).string();
    for (const fs::path& candidate : {fs::path("/Applications"), homeDirectory / "Applications"}) {
        const std::string c = standardized(candidate).string();
        if (p == c) return true;
        // The separator test stops a mere name prefix from matching: "/Applications2/Kestrow.app"
        // starts with "/Applications", but its character at index 13 is '2', not '/'.
        if (p.size() > c.size() && p.compare(0, c.size(), c) == 0 && p[c.size()] == '/') return true;
    }
    return false;
}

fs::path copyApplication(const fs::path& source, const fs::path& destination) {
    const fs::path from = standardized(source);
    std::string extension = from.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension != ".app") throw InstallationError(InstallationError::Code::invalidApplication);
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link still counts as existing.
    if (!fs::exists(fs::symlink_status(from, ec))) throw InstallationError(InstallationError::Code::invalidApplication);
    const fs::path to = standardized(destination);
    // Must precede the existence check, or a bundle already in place would be reported as a
    // conflict.
    if (to == from) return to;
    if (fs::exists(fs::symlink_status(to, ec))) throw InstallationError(InstallationError::Code::destinationAlreadyExists);
    // Links inside the bundle stay links instead of being followed and duplicated.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return to;
}

} // namespace kestrow::ApplicationInstallationLocation
