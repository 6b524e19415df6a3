#pragma once
// The application bundle: the folder Kestrow.app that holds the executable and Info.json,
// a JSON object with the bundle keys ("CFBundleIdentifier", "CFBundleShortVersionString",
// "CFBundleVersion", "CFBundleDisplayName", "CFBundleName", …). The main bundle is the one
// the running executable sits in; a process that does not run from a bundle (a test) has one
// with no location and no information, unless a test sets its own.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class Bundle {
public:
    // No location, no information.
    Bundle() = default;
    Bundle(std::optional<std::filesystem::path> bundlePath, nlohmann::json info);
    // The bundle at `bundlePath`, with the information of its Info.json (none when that file
    // is missing or is no JSON object).
    static Bundle atPath(const std::filesystem::path& bundlePath);

    // The bundle the executable runs from: the folder around /proc/self/exe when its name
    // ends in ".app"; found once.
    static Bundle main();
    // Replaces the main bundle; none goes back to the real one.
    static void setMainForTesting(std::optional<Bundle> bundle);

    const std::optional<std::filesystem::path>& bundlePath() const { return bundlePath_; }
    const nlohmann::json& infoDictionary() const { return info_; }
    // The information under `key`, only when it is a text.
    std::optional<std::string> infoString(std::string_view key) const;

    std::optional<std::string> bundleIdentifier() const { return infoString("CFBundleIdentifier"); }
    std::optional<std::string> shortVersionString() const { return infoString("CFBundleShortVersionString"); }
    std::optional<std::string> version() const { return infoString("CFBundleVersion"); }
    std::optional<std::string> displayName() const { return infoString("CFBundleDisplayName"); }
    std::optional<std::string> name() const { return infoString("CFBundleName"); }

private:
    std::optional<std::filesystem::path> bundlePath_;
    nlohmann::json info_ = nlohmann::json::object();
};

} // namespace kit
