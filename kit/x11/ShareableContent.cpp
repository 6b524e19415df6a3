/*
 * Turns window list entries into the records offered for capture, in the order queryWindows
 * returns them.
 */
#include "kit/x11/ShareableContent.hpp"

namespace kit::x11 {

ShareableWindow shareableWindow(const WindowInfo& info) {
    ShareableWindow window;
    window.windowID = info.window;
    window.title = info.title;
    window.frame = info.bounds;
    window.isOnScreen = info.isOnScreen;
    // A process ID or a name is enough to attach an owner. The unknown half becomes 0 or an empty
    // string, so process ID 0 here means unknown.
    if (info.processID || info.applicationName) {
        window.owningApplication = RunningApplicationInfo{info.processID.value_or(0), info.applicationName.value_or(""),
                                                          info.applicationIdentifier.value_or("")};
    }
    return window;
}

std::vector<ShareableWindow> shareableWindows(Connection& connection, const CoordinateSpace& space) {
    std::vector<ShareableWindow> result;
    for (const auto& info : queryWindows(connection, space)) result.push_back(shareableWindow(info));
    return result;
}

} // namespace kit::x11
