#pragma once
// Symbol images by name: our own vector glyphs, drawn into a square. A registered drawer
// wins over the built-in glyph of the same name; a name that is neither draws nothing.

#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"
#include "kit/ui/Style.hpp"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace kit::ui {

using SymbolDrawer = std::function<void(cairo_t*, const Rect&, Color, Weight)>;

void registerSymbol(const std::string& name, SymbolDrawer drawer);
bool hasSymbol(const std::string& name);
// Draws the symbol into `rect`; false (and nothing drawn) for an unknown name.
bool drawSymbol(cairo_t* cr, const std::string& name, const Rect& rect, Color color, Weight weight);
std::vector<std::string> registeredSymbols();

} // namespace kit::ui
