#pragma once
// A window (and its owning application) that capture can be pointed at.

#include "kit/base/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {

struct RunningApplicationInfo {
    std::int32_t processID = 0;
    std::string applicationName;
    std::string bundleIdentifier;
    bool operator==(const RunningApplicationInfo&) const = default;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    std::optional<std::string> title;
    // Frame in global screen points (origin bottom left).
    Rect frame;
    std::optional<RunningApplicationInfo> owningApplication;
    bool isOnScreen = true;
    bool operator==(const ShareableWindow&) const = default;
};

} // namespace kit
