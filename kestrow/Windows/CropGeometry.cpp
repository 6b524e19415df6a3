/*
 * Converts between editor distances and crop fractions without keeping any state. The source
 * rectangle is the common scale: selections multiply by its size, and drags are divided by it.
 */
#include "Windows/CropGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace kestrow::CropGeometry {

kit::Rect sourceRect(const kit::Rect& bounds, kit::Size sourceSize) {
    const double values[] = {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height, sourceSize.width,
                             sourceSize.height};
    // Tested before the sizes below because comparisons with NaN are false and would let it
    // through.
    for (double v : values)
        if (!std::isfinite(v)) return bounds;
    if (bounds.size.width <= 0 || bounds.size.height <= 0 || sourceSize.width <= 0 || sourceSize.height <= 0) return bounds;
    double aspect = sourceSize.width / sourceSize.height;
    // Bounds wider than the source limit the height, otherwise the width limits. A 1600 by 900
    // source in 800 by 600 bounds becomes 800 by 450, starting 75 down.
    if (bounds.width() / bounds.height() > aspect) {
        double width = aspect * bounds.height();
        return {bounds.midX() - width / 2, bounds.minY(), width, bounds.height()};
    }
    double height = bounds.width() / aspect;
    return {bounds.minX(), bounds.midY() - height / 2, bounds.width(), height};
}

kit::Rect selectionRect(const CropState& crop, const kit::Rect& r) {
    return {r.minX() + crop.x() * r.width(), r.minY() + crop.y() * r.height(), crop.width() * r.width(),
            crop.height() * r.height()};
}

CropState moved(const CropState& crop, kit::Size t, const kit::Rect& r) {
    // The negated test also catches NaN, so the crop comes back unchanged.
    if (!(r.width() > 0 && r.height() > 0)) return crop;
    return crop.movedBy(t.width / r.width(), t.height / r.height());
}

// A moved edge stops at the source border and 0.01 short of the opposite edge, which stays put.
// With edges at 0.2 and 0.7, dragging the left by 300 on a 500 wide source proposes 0.8 and gives
// 0.69.
CropState resized(const CropState& crop, CropHandle handle, kit::Size t, const kit::Rect& r) {
    if (r.width() <= 0 || r.height() <= 0) return crop;
    double dx = t.width / r.width();
    double dy = t.height / r.height();
    double left = crop.x(), right = crop.x() + crop.width();
    double top = crop.y(), bottom = crop.y() + crop.height();
    if (handle.movesLeft()) left = std::min(std::max(left + dx, 0.0), right - 0.01);
    if (handle.movesRight()) right = std::max(std::min(right + dx, 1.0), left + 0.01);
    if (handle.movesTop()) top = std::min(std::max(top + dy, 0.0), bottom - 0.01);
    if (handle.movesBottom()) bottom = std::max(std::min(bottom + dy, 1.0), top + 0.01);
    return CropState(left, top, right - left, bottom - top);
}

} // namespace kestrow::CropGeometry
