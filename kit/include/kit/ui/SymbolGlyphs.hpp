#pragma once
// The built-in vector glyphs that stand in for named symbol images. Each one is drawn
// with cairo paths so it stays crisp at every size and weight.

#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"

#include <cairo.h>

#include <string_view>
#include <vector>

namespace kit::ui {

// Draws a glyph into the unit square (0,0)-(1,1), y down, in the current source colour of
// `cr`; `weight` from 0 (ultralight) to 1 (black), 0.4 regular, 0.6 semibold.
using GlyphDrawer = void (*)(cairo_t* cr, double weight);

// nullptr for an unknown name.
GlyphDrawer findBuiltinGlyph(std::string_view name);
std::vector<std::string_view> builtinGlyphNames();

// Draws `name` fitted (aspect kept, centred) into `rect` (cairo user coordinates, y down)
// with `colour`; returns false and draws nothing for an unknown name.
bool drawBuiltinGlyph(cairo_t* cr, std::string_view name, kit::Rect rect, kit::Color colour, double weight);

} // namespace kit::ui
