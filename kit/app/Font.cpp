/*
 * Measures and draws text with Pango on a cairo context. Both public functions build their layout
 * through makeLayout, so font, size and hinting agree between what is measured and what is
 * painted. Measuring needs no context from the caller, as it uses a one-pixel surface kept for the
 * life of the process. Pango counts in units of 1/PANGO_SCALE, so lengths are multiplied on the
 * way in and divided on the way out.
 */
#include "kit/app/Font.hpp"

#include <pango/pangocairo.h>

#include <memory>

namespace kit {

namespace {

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
    case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold: return PANGO_WEIGHT_BOLD;
    }
    return PANGO_WEIGHT_NORMAL;
}

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

LayoutPtr makeLayout(cairo_t* cr, std::string_view text, Font font) {
    LayoutPtr layout(pango_cairo_create_layout(cr));
    // Unhinted metrics, so a text measures the same at every scale it is drawn at.
    auto* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    // The layout caches what it took from its context, so it must be told that the font options
    // changed after it was created.
    pango_layout_context_changed(layout.get());
    auto* desc = pango_font_description_new();
    pango_font_description_set_family(desc, "Sans");
    // Points are the kit's units: one cairo unit per point.
    pango_font_description_set_absolute_size(desc, font.pointSize * PANGO_SCALE);
    pango_font_description_set_weight(desc, pangoWeight(font.weight));
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    // The length is passed because a string_view need not end in a zero byte.
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

cairo_t* measuringContext() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    return cr;
}

PangoEllipsizeMode ellipsize(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::byTruncatingHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::byTruncatingTail: return PANGO_ELLIPSIZE_END;
    case LineBreakMode::byTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

} // namespace

Size measureText(std::string_view text, Font font, double maxWidth) {
    auto layout = makeLayout(measuringContext(), text, font);
    // Zero or less leaves the width unset, so only line breaks in the text itself start a new
    // line.
    if (maxWidth > 0) pango_layout_set_width(layout.get(), static_cast<int>(maxWidth * PANGO_SCALE));
    int w = 0, h = 0;
    pango_layout_get_size(layout.get(), &w, &h);
    return {static_cast<double>(w) / PANGO_SCALE, static_cast<double>(h) / PANGO_SCALE};
}

void drawText(cairo_t* cr, std::string_view text, Font font, Color color, Rect rect, LineBreakMode mode, bool centred) {
    if (text.empty() || rect.width() <= 0) return;
    auto layout = makeLayout(cr, text, font);
    pango_layout_set_width(layout.get(), static_cast<int>(rect.width() * PANGO_SCALE));
    // In single paragraph mode a line break in the text is shown as a glyph, not obeyed.
    if (mode != LineBreakMode::byWordWrapping) pango_layout_set_single_paragraph_mode(layout.get(), true);
    pango_layout_set_ellipsize(layout.get(), ellipsize(mode));
    pango_layout_set_alignment(layout.get(), centred ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    int w = 0, h = 0;
    pango_layout_get_size(layout.get(), &w, &h);
    double th = static_cast<double>(h) / PANGO_SCALE;
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    // Centres the text block vertically: in a rect 20 high, text 14 high starts 3 below the top.
    // Taller text gets a negative offset and is clipped equally at both edges.
    cairo_move_to(cr, rect.minX(), rect.minY() + (rect.height() - th) / 2);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

} // namespace kit
