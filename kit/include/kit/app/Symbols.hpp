#pragma once
// Symbol glyphs by name: vector drawings in one colour. An unknown name draws nothing.
// Registered drawers come first; any other name draws the built-in glyph of that name.

#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"

#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>

namespace kit {

// Draws the glyph filling `rect` (y-down context) in `color`.
using SymbolDrawer = std::function<void(cairo_t*, Rect, Color)>;

void registerSymbol(std::string name, SymbolDrawer drawer);
bool hasSymbol(std::string_view name);
// Returns whether a glyph of that name exists (and was drawn).
bool drawSymbol(cairo_t* cr, std::string_view name, Rect rect, Color color);

} // namespace kit
