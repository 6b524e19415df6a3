#pragma once
// The arithmetic between X coordinates (pixels, origin top left of the root window) and
// global screen points (origin bottom left of the primary monitor, y up), kept free of
// X calls so it can be checked on its own.

#include "kit/base/Geometry.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kit::x11 {

// A rectangle in root-window pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

class CoordinateSpace {
public:
    CoordinateSpace() = default;
    // `primary` is the primary monitor in root pixels; `scale` pixels per point.
    CoordinateSpace(PixelRect primary, double scale);

    double scale() const { return scale_; }
    Rect toGlobal(PixelRect r) const;
    Point toGlobal(int x, int y) const;
    // Rounded outwards to whole pixels.
    PixelRect toPixels(Rect r) const;
    bool operator==(const CoordinateSpace&) const = default;

private:
    int originX_ = 0;
    int bottom_ = 0;
    double scale_ = 1.0;
};

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start / end pairs of each edge.
using StrutPartial = std::array<std::uint32_t, 12>;

// What the docks leave of `monitor`: each strut that reaches into the monitor cuts it
// from that edge.
PixelRect visibleArea(PixelRect monitor, const std::vector<StrutPartial>& struts, int rootWidth, int rootHeight);

// Xft.dpi from the resource database text, as whole pixels per point (1 or 2).
double backingScaleFromResources(std::string_view resources);

} // namespace kit::x11
