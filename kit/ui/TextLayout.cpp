/*
 * Measures and paints text runs through Pango layouts that are built for a single call and then
 * dropped. makeLayout turns a run and an optional width into a layout, extents reads its size, and
 * measureText and drawText both start from the unconstrained size to decide whether the width
 * matters. All layouts share one Pango context, so measuring and drawing use the same font
 * options.
 */
#include "TextLayout.hpp"

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>

namespace kit::ui {

namespace {

// Created once and kept for the life of the process. With hinting of metrics and outlines off,
// advances are not snapped to whole pixels, so text scales evenly with its size.
PangoContext* sharedContext() {
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        return c;
    }();
    return context;
}

PangoWeight pangoWeight(Weight w) {
    switch (w) {
    case Weight::ultraLight: return PANGO_WEIGHT_ULTRALIGHT;
    case Weight::thin: return PANGO_WEIGHT_THIN;
    case Weight::light: return PANGO_WEIGHT_LIGHT;
    case Weight::regular: return PANGO_WEIGHT_NORMAL;
    case Weight::medium: return PANGO_WEIGHT_MEDIUM;
    case Weight::semibold: return PANGO_WEIGHT_SEMIBOLD;
    case Weight::bold: return PANGO_WEIGHT_BOLD;
    case Weight::heavy: return PANGO_WEIGHT_ULTRABOLD;
    case Weight::black: return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A missing or infinite width leaves the layout on its natural lines, and the line limit is then
// not applied. The font description and attribute list are released here because the layout keeps
// its own copy or reference.
LayoutPtr makeLayout(const TextRun& run, std::optional<double> width) {
    LayoutPtr layout(pango_layout_new(sharedContext()));
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, run.font.design == FontDesign::monospaced ? "Monospace" : "Sans");
    pango_font_description_set_weight(desc, pangoWeight(run.font.weight));
    // An absolute size is in device units and ignores the font map's resolution: size 13 becomes
    // 13 * 1024 = 13312 Pango units.
    pango_font_description_set_absolute_size(desc, run.font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    if (run.monospacedDigit || run.tracking != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (run.monospacedDigit) pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
        if (run.tracking != 0) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(run.tracking * PANGO_SCALE)));
        pango_layout_set_attributes(layout.get(), attrs);
        pango_attr_list_unref(attrs);
    }
    // Pango expects the length in bytes, which is what size() gives for UTF-8 text.
    pango_layout_set_text(layout.get(), run.text.c_str(), static_cast<int>(run.text.size()));
    switch (run.alignment) {
    case TextAlignment::leading: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT); break;
    case TextAlignment::center: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER); break;
    case TextAlignment::trailing: pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT); break;
    }
    if (width && std::isfinite(*width)) {
        pango_layout_set_width(layout.get(), static_cast<int>(std::max(0.0, *width) * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        if (run.lineLimit) {
            pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
            // A negative height means a number of lines per paragraph, not a distance, so a limit
            // of 2 is passed as -2. Limits below 1 count as 1.
            pango_layout_set_height(layout.get(), -std::max(1, *run.lineLimit));
        }
    }
    return layout;
}

// Uses the logical rectangle, which includes line height and spacing around the glyphs, not just
// the inked area. Rounding up means 1025 Pango units report as 2.
Size extents(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {std::ceil(double(logical.width) / PANGO_SCALE), std::ceil(double(logical.height) / PANGO_SCALE)};
}

} // namespace

Size measureText(const TextRun& run, std::optional<double> width) {
    if (run.text.empty()) return {0, 0};
    Size ideal = extents(makeLayout(run, std::nullopt).get());
    // Text that fits keeps its ideal size unless a line limit is set together with a width, in
    // which case it is laid out again so the limit can take effect.
    if (!width || !std::isfinite(*width) || ideal.width <= *width) {
        if (!run.lineLimit || !width) return ideal;
    }
    Size wrapped = extents(makeLayout(run, width).get());
    // The extents were rounded up, so they can pass the offered width: with 80.5 offered, a line
    // of 80.2 reports 81 and is cut back to 80.5.
    return {std::min(wrapped.width, *width), wrapped.height};
}

void drawText(cairo_t* cr, const TextRun& run, const Rect& rect, Color color) {
    if (run.text.empty()) return;
    Size ideal = extents(makeLayout(run, std::nullopt).get());
    std::optional<double> width;
    // The half-unit slack absorbs that rounding, so an ideal width of 81 in a rect of 80.5 does
    // not wrap. Centre and trailing alignment need the width in any case, to have something to
    // align within.
    if (ideal.width > rect.width() + 0.5 || run.alignment != TextAlignment::leading) width = rect.width();
    LayoutPtr layout = makeLayout(run, width);
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_move_to(cr, rect.minX(), rect.minY());
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

} // namespace kit::ui
