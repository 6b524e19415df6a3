/*
 * Owns a cairo image surface and paints it stretched over a given rectangle; a PNG that cannot be
 * loaded yields null rather than an empty image.
 */
#include "kit/app/Image.hpp"

namespace kit {

Image::Image(cairo_surface_t* surface, Size size) : surface_(surface), size_(size) {}

Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}

std::shared_ptr<Image> Image::fromPNG(const std::filesystem::path& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports failure with an error surface, not null, and that surface is released like
        // any other.
        cairo_surface_destroy(s);
        return nullptr;
    }
    Size size{double(cairo_image_surface_get_width(s)), double(cairo_image_surface_get_height(s))};
    return std::make_shared<Image>(s, size);
}

void Image::draw(cairo_t* cr, Rect rect) const {
    if (!surface_ || size_.width <= 0 || size_.height <= 0) return;
    double pw = cairo_image_surface_get_width(surface_);
    double ph = cairo_image_surface_get_height(surface_);
    if (pw <= 0 || ph <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, rect.minX(), rect.minY());
    // Each axis scales on its own: 20 pixels into a width of 10 gives 0.5, whatever the height
    // does.
    cairo_scale(cr, rect.width() / pw, rect.height() / ph);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace kit
