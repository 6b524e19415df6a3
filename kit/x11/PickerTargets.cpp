/*
 * Decides which window a user may pick for sharing and where to centre a button over it. The hit
 * test finds the window under a point, then applies the same eligibility rule that isPickable()
 * offers on its own.
 */
#include "kit/x11/PickerTargets.hpp"

#include <algorithm>

namespace kit::x11 {

bool isPickable(const WindowInfo& w, std::int32_t ownProcessID, const ContentSharingPickerConfiguration& configuration) {
    if (!w.isOnScreen || w.isIconic) return false;
    // A window with no known process or application identifier passes the check concerned; only a
    // known match excludes it.
    if (w.processID && *w.processID == ownProcessID) return false;
    const auto& ids = configuration.excludedWindowIDs;
    if (std::find(ids.begin(), ids.end(), w.window) != ids.end()) return false;
    const auto& bundles = configuration.excludedBundleIDs;
    if (w.applicationIdentifier && std::find(bundles.begin(), bundles.end(), *w.applicationIdentifier) != bundles.end())
        return false;
    return true;
}

std::optional<WindowInfo> pickableWindowAt(const std::vector<WindowInfo>& windows, int x, int y, std::int32_t ownProcessID,
                                           const ContentSharingPickerConfiguration& configuration) {
    // The first hit ends the search, so the list has to run from the topmost window down. Right
    // and bottom edges are exclusive, which gives a point shared by two adjoining windows to just
    // one.
    for (const auto& w : windows) {
        const auto& p = w.pixels;
        bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
        if (!inside || !w.isOnScreen) continue;
        // The window the user sees there decides, also when it may not be offered.
        if (!isPickable(w, ownProcessID, configuration)) return std::nullopt;
        return w;
    }
    return std::nullopt;
}

PixelRect shareButtonRect(const PixelRect& window, int buttonWidth, int buttonHeight) {
    // For a window at x = 100, 300 wide, a 120 wide button lands at 190. A button larger than the
    // window sticks out on both sides.
    int x = window.x + (window.width - buttonWidth) / 2;
    int y = window.y + (window.height - buttonHeight) / 2;
    return {x, y, buttonWidth, buttonHeight};
}

} // namespace kit::x11
