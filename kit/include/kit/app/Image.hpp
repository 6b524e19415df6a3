#pragma once
// A bitmap image (the application icon): ARGB pixels with a size in points.

#include "kit/base/Geometry.hpp"

#include <cairo.h>

#include <filesystem>
#include <memory>

namespace kit {

class Image {
public:
    // Takes over `surface` (an image surface); `size` in points.
    Image(cairo_surface_t* surface, Size size);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // None when the file is missing or not a PNG.
    static std::shared_ptr<Image> fromPNG(const std::filesystem::path& path);

    Size size() const { return size_; }
    cairo_surface_t* surface() const { return surface_; }
    // Draws the image scaled into `rect` (y-down context).
    void draw(cairo_t* cr, Rect rect) const;

private:
    cairo_surface_t* surface_;
    Size size_;
};

} // namespace kit
