/*
 * Describes a styled run of text once, so that the same value can be passed to measuring and then
 * to drawing.
 */
#pragma once
// Text measuring and drawing with pango (family "Sans").

#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"
#include "kit/ui/Style.hpp"

#include <cairo.h>

#include <optional>
#include <string>

namespace kit::ui {

struct TextRun {
    std::string text;
    Font font;
    // Takes effect only when the layout also gets a finite width.
    std::optional<int> lineLimit;
    TextAlignment alignment = TextAlignment::leading;
    bool monospacedDigit = false;
    double tracking = 0;
};

Size measureText(const TextRun& run, std::optional<double> width);
void drawText(cairo_t* cr, const TextRun& run, const Rect& rect, Color color);

} // namespace kit::ui
