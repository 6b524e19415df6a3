#pragma once
// The monitors of the display as screens: RandR monitors, the primary first, with their
// frames and visible frames (less the docks' struts) in global points.

#include "kit/base/Geometry.hpp"
#include "kit/x11/ScreenGeometry.hpp"

#include <string>
#include <vector>

namespace kit::x11 {

class Connection;

struct MonitorInfo {
    std::string name;
    bool isPrimary = false;
    PixelRect pixels;
    Rect frame;
    Rect visibleFrame;
    double backingScaleFactor = 1.0;
    bool operator==(const MonitorInfo&) const = default;
};

struct ScreenLayout {
    std::vector<MonitorInfo> monitors;  // primary first
    CoordinateSpace space;
};

ScreenLayout queryScreens(Connection& connection);
double queryBackingScale(Connection& connection);
// The pointer in global points.
Point queryPointer(Connection& connection, const CoordinateSpace& space);

} // namespace kit::x11
