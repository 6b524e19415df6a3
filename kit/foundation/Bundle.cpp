/*
 * Finds the .app folder the running program sits in, loads its Info.json and answers string
 * look-ups from it. main() prefers a testing override, guarded by a mutex, over the bundle found
 * once per process.
 */
#include "kit/foundation/Bundle.hpp"

#include "kit/foundation/JsonDecoding.hpp"

#include <fstream>
#include <iterator>
#include <mutex>

namespace kit {

namespace {

std::mutex gMainMutex;
std::optional<Bundle> gMainOverride;

Bundle findMainBundle() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return Bundle();
    auto folder = executable.parent_path();
    // Only an executable directly inside a folder named like "Name.app" has a bundle; otherwise
    // the bundle has neither path nor information.
    if (folder.extension() != ".app") return Bundle();
    return Bundle::atPath(folder);
}

} // namespace

// Anything but a JSON object is replaced by an empty one, so infoString can search info_ without
// checking its type.
Bundle::Bundle(std::optional<std::filesystem::path> bundlePath, nlohmann::json info)
    : bundlePath_(std::move(bundlePath)), info_(info.is_object() ? std::move(info) : nlohmann::json::object()) {}

Bundle Bundle::atPath(const std::filesystem::path& bundlePath) {
    // A file that cannot be opened reads as empty text, which does not parse, so the bundle keeps
    // its path but has no information.
    std::ifstream file(bundlePath / "Info.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto info = json::parse(text);
    return Bundle(bundlePath, info ? std::move(*info) : nlohmann::json::object());
}

Bundle Bundle::main() {
    // Initialised on the first call even when an override is set; clearing the override brings
    // this value back.
    static const Bundle real = findMainBundle();
    std::lock_guard lock(gMainMutex);
    return gMainOverride ? *gMainOverride : real;
}

void Bundle::setMainForTesting(std::optional<Bundle> bundle) {
    std::lock_guard lock(gMainMutex);
    gMainOverride = std::move(bundle);
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
    auto it = info_.find(std::string(key));
    if (it == info_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace kit
