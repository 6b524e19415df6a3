#pragma once
// The desktop's windows as capture can be pointed at them, front to back.

#include "kit/capture/ShareableWindow.hpp"
#include "kit/x11/ScreenGeometry.hpp"
#include "kit/x11/WindowList.hpp"

#include <vector>

namespace kit::x11 {

class Connection;

ShareableWindow shareableWindow(const WindowInfo& info);
std::vector<ShareableWindow> shareableWindows(Connection& connection, const CoordinateSpace& space);

} // namespace kit::x11
