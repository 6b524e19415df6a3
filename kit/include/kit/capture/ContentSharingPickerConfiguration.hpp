#pragma once
// What the content-sharing picker offers: the modes it allows, whether the user may change
// the selection of a running stream, and applications it leaves out.

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

using PickerModes = std::uint32_t;
namespace picker_mode {
inline constexpr PickerModes singleWindow = 1 << 0;
inline constexpr PickerModes multipleWindows = 1 << 1;
inline constexpr PickerModes singleApplication = 1 << 2;
inline constexpr PickerModes multipleApplications = 1 << 3;
inline constexpr PickerModes singleDisplay = 1 << 4;
inline constexpr PickerModes all = 0x1f;
} // namespace picker_mode

// The style of content a presentation asks for.
enum class PickerContentStyle { none, window, display, application };

struct ContentSharingPickerConfiguration {
    PickerModes allowedPickerModes = picker_mode::all;
    bool allowsChangingSelectedContent = true;
    std::vector<std::string> excludedBundleIDs;
    std::vector<std::uint32_t> excludedWindowIDs;
    bool operator==(const ContentSharingPickerConfiguration&) const = default;
};

} // namespace kit
