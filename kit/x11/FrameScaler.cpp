#include "kit/x11/FrameScaler.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit::x11 {

Rect aspectFitRect(int sourceWidth, int sourceHeight, int width, int height) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return {0, 0, 0, 0};
    double scale = std::min(static_cast<double>(width) / sourceWidth, static_cast<double>(height) / sourceHeight);
    double w = std::clamp(std::round(sourceWidth * scale), 1.0, static_cast<double>(width));
    double h = std::clamp(std::round(sourceHeight * scale), 1.0, static_cast<double>(height));
    double x = std::floor((width - w) / 2);
    double y = std::floor((height - h) / 2);
    return {x, y, w, h};
}

Rect scaleInto(const SourceImage& source, const TargetImage& target) {
    Rect placed = aspectFitRect(source.width, source.height, target.width, target.height);
    if (placed.isEmpty()) {
        for (int row = 0; row < target.height; ++row)
            std::memset(target.pixels + static_cast<std::size_t>(row) * target.bytesPerRow, 0, static_cast<std::size_t>(target.width) * 4);
        return placed;
    }
    if (source.width == target.width && source.height == target.height) {
        // Same size: a copy, no resampling.
        for (int row = 0; row < source.height; ++row) {
            auto* out = target.pixels + static_cast<std::size_t>(row) * target.bytesPerRow;
            std::memcpy(out, source.pixels + static_cast<std::size_t>(row) * source.bytesPerRow, static_cast<std::size_t>(source.width) * 4);
            if (source.depth != 32) {
                for (int col = 0; col < source.width; ++col) out[col * 4 + 3] = 0xFF;
            }
        }
        return placed;
    }
    auto* from = cairo_image_surface_create_for_data(const_cast<unsigned char*>(source.pixels),
                                                     source.depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                     source.width, source.height, source.bytesPerRow);
    auto* to = cairo_image_surface_create_for_data(target.pixels, CAIRO_FORMAT_ARGB32, target.width, target.height,
                                                   target.bytesPerRow);
    auto* cr = cairo_create(to);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, placed.minX(), placed.minY(), placed.width(), placed.height());
    cairo_clip(cr);
    cairo_translate(cr, placed.minX(), placed.minY());
    cairo_scale(cr, placed.width() / source.width, placed.height() / source.height);
    cairo_set_source_surface(cr, from, 0, 0);
    auto* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Edge pixels repeat instead of fading into the cleared border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
    cairo_surface_destroy(to);
    cairo_surface_destroy(from);
    return placed;
}

} // namespace kit::x11
