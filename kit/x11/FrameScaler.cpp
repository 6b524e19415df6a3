/*
 * Scales a 32-bit-per-pixel image into a target buffer, keeping its proportions and centring it,
 * and returns the rectangle it occupies. Equal sizes are copied row by row; otherwise the image is
 * halved while it is at least twice the placed size, and cairo does the remaining bilinear step.
 * The halving buffers belong to the calling thread and are reused between calls.
 */
#include "kit/x11/FrameScaler.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kit::x11 {

Rect aspectFitRect(int sourceWidth, int sourceHeight, int width, int height) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return {0, 0, 0, 0};
    // The smaller ratio makes both sides fit: 1920 × 1080 into 800 × 600 gives min(0.417, 0.556),
    // so 800 × 450 placed at y = 75. The clamp below keeps very flat images visible: 10000 × 1
    // into 100 × 100 would round to height 0 and becomes 1.
    double scale = std::min(static_cast<double>(width) / sourceWidth, static_cast<double>(height) / sourceHeight);
    double w = std::clamp(std::round(sourceWidth * scale), 1.0, static_cast<double>(width));
    double h = std::clamp(std::round(sourceHeight * scale), 1.0, static_cast<double>(height));
    // Rounding the margin down keeps the origin on a whole pixel; an odd leftover pixel goes to
    // the right or bottom.
    double x = std::floor((width - w) / 2);
    double y = std::floor((height - h) / 2);
    return {x, y, w, h};
}

namespace {

// Averages each 2 × 2 block into one pixel (an odd last row or column is dropped).
void halve(const SourceImage& from, std::vector<std::uint8_t>& into, SourceImage& result) {
    int w = from.width / 2, h = from.height / 2;
    into.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* a = from.pixels + static_cast<std::size_t>(2 * y) * from.bytesPerRow;
        const auto* b = a + from.bytesPerRow;
        auto* out = into.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w * 4; ++x) {
            // Maps an output byte to the same channel of the left source pixel in its block. For x
            // = 5 (pixel 1, channel 1) this is 8 + 1 = 9, and i + 4 is the pixel to its right.
            int i = (x / 4) * 8 + x % 4;
            // Adding 2 before dividing rounds to nearest: 1, 1, 2, 2 sum to 6 and give 2, not 1.
            out[x] = static_cast<std::uint8_t>((a[i] + a[i + 4] + b[i] + b[i + 4] + 2) / 4);
        }
    }
    result = {into.data(), w, h, w * 4, from.depth};
}

} // namespace

Rect scaleInto(const SourceImage& source, const TargetImage& target) {
    Rect placed = aspectFitRect(source.width, source.height, target.width, target.height);
    if (placed.isEmpty()) {
        for (int row = 0; row < target.height; ++row)
            std::memset(target.pixels + static_cast<std::size_t>(row) * target.bytesPerRow, 0, static_cast<std::size_t>(target.width) * 4);
        return placed;
    }
    if (source.width == target.width && source.height == target.height) {
        // Same size: a copy, no resampling; depth 24 gets its alpha in the same pass.
        for (int row = 0; row < source.height; ++row) {
            auto* out = target.pixels + static_cast<std::size_t>(row) * target.bytesPerRow;
            const auto* in = source.pixels + static_cast<std::size_t>(row) * source.bytesPerRow;
            if (source.depth == 32) {
                std::memcpy(out, in, static_cast<std::size_t>(source.width) * 4);
                continue;
            }
            for (int col = 0; col < source.width; ++col) {
                std::uint32_t pixel;
                // Going through memcpy avoids alignment and aliasing trouble with byte pointers.
                // The alpha is the top byte of the native-endian word, as in cairo's ARGB32.
                std::memcpy(&pixel, in + col * 4, 4);
                pixel |= 0xFF000000u;
                std::memcpy(out + col * 4, &pixel, 4);
            }
        }
        return placed;
    }
    // Large reductions go by halves first: box averages are cheap and keep thin lines, and
    // the bilinear step after them never skips pixels. (The resampling filters that do it in
    // one step cost ten times as much.)
    thread_local std::vector<std::uint8_t> halves[2];
    SourceImage image = source;
    // Both sides must allow a halving, so the image never drops below the placed size: for 4000 ×
    // 2000 placed at 800 × 400 it stops at 1000 × 500. The turn alternates the buffers because
    // halve() resizes its output while reading its input, which may be the other buffer.
    for (int turn = 0; placed.width() * 2 <= image.width && placed.height() * 2 <= image.height; turn ^= 1) {
        SourceImage next;
        halve(image, halves[turn], next);
        image = next;
    }
    // Cairo wraps the pixels without copying and only reads them here, hence the const_cast. RGB24
    // makes it ignore the unused top byte, so depth 24 sources come out opaque.
    auto* from = cairo_image_surface_create_for_data(const_cast<unsigned char*>(image.pixels),
                                                     image.depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                     image.width, image.height, image.bytesPerRow);
    auto* to = cairo_image_surface_create_for_data(target.pixels, CAIRO_FORMAT_ARGB32, target.width, target.height,
                                                   target.bytesPerRow);
    auto* cr = cairo_create(to);
    // Clearing comes before the clip so that it reaches the borders too. SOURCE then replaces
    // pixels, alpha included, instead of blending.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, placed.minX(), placed.minY(), placed.width(), placed.height());
    // The padded pattern has no outer edge, so without this clip the paint would fill the borders
    // as well.
    cairo_clip(cr);
    cairo_translate(cr, placed.minX(), placed.minY());
    cairo_scale(cr, placed.width() / image.width, placed.height() / image.height);
    // Must follow the translate and scale: cairo fixes a pattern to the transformation in force
    // when it is set.
    cairo_set_source_surface(cr, from, 0, 0);
    auto* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    // Edge pixels repeat instead of fading into the cleared border.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Makes cairo finish pending drawing, so the caller finds the result in target.pixels.
    cairo_surface_flush(to);
    cairo_surface_destroy(to);
    cairo_surface_destroy(from);
    return placed;
}

} // namespace kit::x11
