/*
 * Converts between X pixels, whose y grows downwards, and scaled global coordinates, whose y grows
 * upwards from the bottom edge of the primary monitor. It also derives a monitor's free area from
 * the space that struts reserve, and a scale factor from the X resource text.
 */
#include "kit/x11/ScreenGeometry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kit::x11 {

// Every conversion to global divides by the scale, so a zero, negative or NaN value is replaced by
// 1.
CoordinateSpace::CoordinateSpace(PixelRect primary, double scale)
    : originX_(primary.x), bottom_(primary.y + primary.height), scale_(scale > 0 ? scale : 1.0) {}

Rect CoordinateSpace::toGlobal(PixelRect r) const {
    // Flipping y turns the pixel rectangle's bottom edge into the global origin. With a 1080 high
    // primary at y = 0 and scale 2, {0, 0, 200, 100} becomes y = (1080 - 100) / 2 = 490 with size
    // 100 × 50.
    return {(r.x - originX_) / scale_, (bottom_ - (r.y + r.height)) / scale_, r.width / scale_, r.height / scale_};
}

Point CoordinateSpace::toGlobal(int x, int y) const { return {(x - originX_) / scale_, (bottom_ - y) / scale_}; }

PixelRect CoordinateSpace::toPixels(Rect r) const {
    // Edges round outwards so the pixels cover the whole rectangle: 10.4 to 20.2 at scale 1
    // becomes 10 to 21. The small tolerance stops floating-point noise, such as 9.9999999999 for
    // 10, from adding a pixel.
    double minX = std::floor(r.minX() * scale_ + 1e-9);
    double maxX = std::ceil(r.maxX() * scale_ - 1e-9);
    double minY = std::floor(r.minY() * scale_ + 1e-9);
    double maxY = std::ceil(r.maxY() * scale_ - 1e-9);
    int top = bottom_ - static_cast<int>(maxY);
    return {static_cast<int>(minX) + originX_, top, static_cast<int>(maxX - minX), static_cast<int>(maxY - minY)};
}

PixelRect visibleArea(PixelRect monitor, const std::vector<StrutPartial>& struts, int rootWidth, int rootHeight) {
    int minX = monitor.x;
    int maxX = monitor.x + monitor.width;
    int minY = monitor.y;
    int maxY = monitor.y + monitor.height;
    // A strut edge spans [start, end] inclusive along its side.
    auto spans = [](std::uint32_t start, std::uint32_t end, int lo, int hi) {
        return static_cast<long>(start) < hi && static_cast<long>(end) >= lo;
    };
    for (const auto& s : struts) {
        // Strut widths count from the edges of the whole root window, not of the monitor. A left
        // strut of 60 therefore doesn't touch a monitor starting at 1920, while a right strut of
        // 50 on a 3840 wide root cuts that monitor off at 3790. Several struts on one side don't
        // add up; the deepest wins.
        long left = s[0], right = s[1], top = s[2], bottom = s[3];
        if (left > 0 && spans(s[4], s[5], monitor.y, monitor.y + monitor.height) && left > monitor.x)
            minX = std::max<long>(minX, std::min<long>(left, monitor.x + monitor.width));
        if (right > 0 && spans(s[6], s[7], monitor.y, monitor.y + monitor.height) &&
            rootWidth - right < monitor.x + monitor.width)
            maxX = std::min<long>(maxX, std::max<long>(rootWidth - right, monitor.x));
        if (top > 0 && spans(s[8], s[9], monitor.x, monitor.x + monitor.width) && top > monitor.y)
            minY = std::max<long>(minY, std::min<long>(top, monitor.y + monitor.height));
        if (bottom > 0 && spans(s[10], s[11], monitor.x, monitor.x + monitor.width) &&
            rootHeight - bottom < monitor.y + monitor.height)
            maxY = std::min<long>(maxY, std::max<long>(rootHeight - bottom, monitor.y));
    }
    // Opposite struts may overlap, in which case the size becomes 0 rather than negative.
    return {minX, minY, std::max(0, maxX - minX), std::max(0, maxY - minY)};
}

double backingScaleFromResources(std::string_view resources) {
    constexpr std::string_view key = "Xft.dpi:";
    std::size_t at = 0;
    while (at < resources.size()) {
        auto end = resources.find('\n', at);
        auto line = resources.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? resources.size() : end + 1;
        // Only a line beginning with exactly this key counts, and the first such line decides,
        // even if its value can't be read.
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        double dpi = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), dpi);
        (void)ptr;
        if (ec != std::errc() || !(dpi > 0)) return 1.0;
        // Only 1 and 2 are possible results: 144 dpi is 1.5 times 96 and gives 2, while 120 dpi is
        // 1.25 times and gives 1.
        return dpi / 96.0 >= 1.5 ? 2.0 : 1.0;
    }
    return 1.0;
}

} // namespace kit::x11
