#pragma once
// The managed top-level windows of the display, front to back, with what the window list
// and shareable content report about each.

#include "kit/base/Geometry.hpp"
#include "kit/x11/ScreenGeometry.hpp"

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit::x11 {

class Connection;

struct WindowInfo {
    xcb_window_t window = XCB_NONE;
    std::optional<std::int32_t> processID;
    std::optional<std::string> title;
    std::optional<std::string> ownerName;
    std::optional<std::string> applicationIdentifier;
    std::optional<std::string> applicationName;
    // 0 for normal windows, the floating level for "above", the dock level for docks.
    int layer = 0;
    double alpha = 1.0;
    // The client area in global points, and in root pixels.
    Rect bounds;
    PixelRect pixels;
    bool isOnScreen = false;
    bool isIconic = false;
    int depth = 24;
    bool operator==(const WindowInfo&) const = default;
};

inline constexpr int kFloatingLayer = 3;
inline constexpr int kDockLayer = 20;

// From _NET_CLIENT_LIST_STACKING; windows that vanish while being read are left out, and
// desktop backgrounds are no windows here.
std::vector<WindowInfo> queryWindows(Connection& connection, const CoordinateSpace& space);
// One window, or none when it no longer exists.
std::optional<WindowInfo> queryWindow(Connection& connection, const CoordinateSpace& space, xcb_window_t window);

} // namespace kit::x11
