/*
 * Reads the screens and mouse position from the current backend and picks a screen for the key
 * window or for a rectangle.
 */
#include "kit/app/Screen.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Window.hpp"
#include "kit/backend/Backend.hpp"

namespace kit {

std::vector<Screen> Screen::screens() { return backend::current().screens(); }

std::optional<Screen> Screen::main() {
    if (auto* key = Application::shared().keyWindow()) {
        if (auto s = key->screen()) return s;
    }
    // Reached with no key window, or one that is on no screen; the first listed screen then counts
    // as main.
    auto all = screens();
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<Screen> Screen::forRect(Rect rect) {
    std::optional<Screen> best;
    double bestArea = 0;
    for (auto& s : screens()) {
        Rect i = s.frame.intersection(rect);
        if (i.isNull()) continue;
        double area = i.width() * i.height();
        // Strictly greater, so a tie keeps the earlier screen and an overlap of area 0 matches
        // none.
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

Point mouseLocation() { return backend::current().mouseLocation(); }

} // namespace kit
