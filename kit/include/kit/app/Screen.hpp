#pragma once
// A display as the application sees it, in global points with the origin at the bottom
// left of the primary screen.

#include "kit/base/Geometry.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct Screen {
    // Stable while the display is connected.
    std::uint64_t identifier = 0;
    std::string name;
    Rect frame;
    // The frame less the areas of panels and docks.
    Rect visibleFrame;
    double backingScaleFactor = 1;

    bool operator==(const Screen&) const = default;

    // In order; the first is the primary screen.
    static std::vector<Screen> screens();
    // The screen of the key window, else the first screen.
    static std::optional<Screen> main();
    // The screen holding most of `rect`; none when it lies on no screen.
    static std::optional<Screen> forRect(Rect rect);
};

// The pointer, in global points (bottom-left origin).
Point mouseLocation();

} // namespace kit
