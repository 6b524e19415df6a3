#pragma once
// Where the running copy sits and copying it into an Applications folder. Paths are
// compared lexically: nothing is resolved on disk.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kestrow::ApplicationInstallationLocation {

class InstallationError : public std::runtime_error {
public:
    enum class Code { destinationAlreadyExists, invalidApplication };
    explicit InstallationError(Code code);
    Code code() const { return code_; }
    static std::string description(Code code);

private:
    Code code_;
};

// A path without "." and ".." parts and without a trailing separator.
std::filesystem::path standardized(const std::filesystem::path& path);

// Whether `bundle` is /Applications or inside it, or inside the home's Applications folder.
bool isInApplicationsFolder(const std::filesystem::path& bundle, const std::filesystem::path& homeDirectory);

// Copies the bundle `source` to `destination` and returns the standardized destination.
// Throws InstallationError, or the file system's error when the copy fails.
std::filesystem::path copyApplication(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace kestrow::ApplicationInstallationLocation
