// Renders every built-in glyph at a few sizes and weights into one image, for looking at
// them side by side: symbol_sheet [output.png].

#include "kit/ui/SymbolGlyphs.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kColumns = 5;
// The three sizes with their gaps end 146 pixels into the cell, which leaves room for the weight
// samples to their right.
constexpr int kCellWidth = 210;
constexpr int kCellHeight = 112;
constexpr double kSizes[] = {16, 28, 64};

void label(cairo_t* cr, const std::string& text, double x, double y) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 8");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    // The layout keeps its own copy of the font description, so this one is freed here.
    pango_font_description_free(font);
    g_object_unref(layout);
}

void cell(cairo_t* cr, std::string_view name, double x, double y) {
    const kit::Color ink = kit::Color::rgba(0.1, 0.1, 0.12);
    double left = x + 8;
    for (double size : kSizes) {
        // Adding 64 - size lines the glyphs up along the bottom: size 16 starts at y + 56 and size
        // 64 at y + 8, and both end at y + 72, above the label.
        kit::ui::drawBuiltinGlyph(cr, name, {left, y + 8 + (64 - size), size, size}, ink, 0.4);
        left += size + 10;
    }
    // Ultralight and black at a mid size show the weight range.
    const double small = 20;
    // The lightest sample covers y + 8 to y + 28 and the heaviest y + 32 to y + 52.
    kit::ui::drawBuiltinGlyph(cr, name, {left - 2, y + 8, small, small}, kit::Color::rgba(0.1, 0.3, 0.7), 0);
    kit::ui::drawBuiltinGlyph(cr, name, {left - 2, y + 8 + small + 4, small, small}, kit::Color::rgba(0.1, 0.3, 0.7),
                              1);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.4);
    label(cr, std::string(name), x + 8, y + 80);
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path output = argc > 1 ? argv[1] : KESTROW_GALLERY_PATH;
    const auto names = kit::ui::builtinGlyphNames();
    // Rounds up so that a partly filled last row gets its space: 30 names take 6 rows, 31 take 7.
    const int rows = static_cast<int>((names.size() + kColumns - 1) / kColumns);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCellWidth, rows * kCellHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const double x = static_cast<double>(i % kColumns) * kCellWidth;
        const double y = static_cast<double>(i / kColumns) * kCellHeight;
        cairo_set_source_rgb(cr, 0.93, 0.94, 0.96);
        // The half-pixel shift centres the one-pixel line on a pixel; on whole coordinates it
        // would blur across two.
        cairo_rectangle(cr, x + 0.5, y + 0.5, kCellWidth - 1, kCellHeight - 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cell(cr, names[i], x, y);
    }
    cairo_destroy(cr);
    std::error_code error;
    // The error is collected so that nothing is thrown, and then left unread. A bare file name has
    // an empty parent and needs no directory, and a directory that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(output.parent_path(), error);
    const cairo_status_t status = cairo_surface_write_to_png(surface, output.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        // The surface is already gone here, but the status was saved before it was destroyed.
        std::fprintf(stderr, "symbol_sheet: cannot write %s: %s\n", output.c_str(), cairo_status_to_string(status));
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}
