// Draws the application icon of the bundle: a window with a pin on a rounded tile.
#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace {

// Adds four quarter circles, clockwise from the top right; cairo_arc links each to the one before
// with a straight line, which forms the sides. The new sub-path keeps an earlier current point
// from being linked to the first arc. The radius must be at most half the shorter side, or the
// corners overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrow_icon OUTPUT.png\n");
        // Wrong usage exits with 2, a failed write with 1.
        return 2;
    }
    const int side = 256;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);

    cairo_pattern_t* tile = cairo_pattern_create_linear(0, 0, 0, side);
    cairo_pattern_add_color_stop_rgb(tile, 0, 0.40, 0.36, 0.95);
    cairo_pattern_add_color_stop_rgb(tile, 1, 0.22, 0.18, 0.62);
    roundedRect(cr, 8, 8, side - 16, side - 16, 56);
    cairo_set_source(cr, tile);
    cairo_fill(cr);
    // The context holds its own reference to the gradient.
    cairo_pattern_destroy(tile);

    // The window.
    roundedRect(cr, 44, 64, 168, 124, 16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_fill(cr);
    // The window starts at y = 64, so this stripe leaves a title bar 28 pixels high.
    cairo_rectangle(cr, 44, 92, 168, 6);
    cairo_set_source_rgba(cr, 0.30, 0.26, 0.80, 0.35);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // Centres fall at x = 62, 78 and 94, with 6 pixels between dots.
        cairo_arc(cr, 62 + i * 16, 78, 5, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.30, 0.26, 0.80);
        cairo_fill(cr);
    }

    // The pin, at the lower right.
    cairo_arc(cr, 192, 176, 30, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1.0, 0.42, 0.30);
    cairo_fill(cr);
    cairo_move_to(cr, 178, 196);
    cairo_line_to(cr, 162, 222);
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 1.0, 0.42, 0.30);
    cairo_stroke(cr);
    cairo_arc(cr, 184, 168, 9, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);

    cairo_destroy(cr);
    // A surface that could not be created carries its error, so this status reports that too.
    cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
}
