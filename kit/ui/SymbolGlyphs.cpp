/*
 * Maps glyph names to drawers and draws a glyph by name into a rectangle. One constant table
 * serves both the lookup and the list of names, so adding an entry there updates both.
 * drawBuiltinGlyph finds the drawer, fits a square into the rectangle, sets the colour and hands
 * over the context, which it restores afterwards.
 */
#include "kit/ui/SymbolGlyphs.hpp"

#include "SymbolGlyphDrawers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kit::ui {

namespace {

using Entry = std::pair<std::string_view, GlyphDrawer>;

// Names are matched exactly and searched from the top, so a duplicate further down would never be
// found. The order here is also the order builtinGlyphNames returns.
constexpr std::array kGlyphs{
    Entry{"macwindow", glyph::macwindow},
    Entry{"link", glyph::link},
    Entry{"doc", glyph::doc},
    Entry{"video", glyph::video},
    Entry{"video.fill", glyph::videoFill},
    Entry{"macwindow.badge.plus", glyph::macwindowBadgePlus},
    Entry{"pin.fill", glyph::pinFill},
    Entry{"rectangle.topthird.inset", glyph::rectangleTopthirdInset},
    Entry{"rectangle.topthird.inset.filled", glyph::rectangleTopthirdInsetFilled},
    Entry{"xmark.circle.fill", glyph::xmarkCircleFill},
    Entry{"rectangle.on.rectangle", glyph::rectangleOnRectangle},
    Entry{"rectangle.on.rectangle.slash", glyph::rectangleOnRectangleSlash},
    Entry{"crop", glyph::crop},
    Entry{"circle.lefthalf.filled", glyph::circleLefthalfFilled},
    Entry{"arrow.counterclockwise", glyph::arrowCounterclockwise},
    Entry{"arrow.clockwise.circle.fill", glyph::arrowClockwiseCircleFill},
    Entry{"arrow.right", glyph::arrowRight},
    Entry{"exclamationmark.triangle", glyph::exclamationmarkTriangle},
    Entry{"exclamationmark.triangle.fill", glyph::exclamationmarkTriangleFill},
    Entry{"plus.rectangle.on.rectangle", glyph::plusRectangleOnRectangle},
    Entry{"gearshape", glyph::gearshape},
    Entry{"record.circle.fill", glyph::recordCircleFill},
    Entry{"checkmark", glyph::checkmark},
    Entry{"checkmark.circle.fill", glyph::checkmarkCircleFill},
    Entry{"hand.raised", glyph::handRaised},
    Entry{"hand.raised.fill", glyph::handRaisedFill},
    Entry{"keyboard", glyph::keyboard},
    Entry{"minus", glyph::minus},
    Entry{"plus.app", glyph::plusApp},
    Entry{"folder.fill", glyph::folderFill},
};

} // namespace

GlyphDrawer findBuiltinGlyph(std::string_view name) {
    for (const auto& [glyphName, drawer] : kGlyphs) {
        if (glyphName == name) {
            return drawer;
        }
    }
    return nullptr;
}

// The views point at string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> builtinGlyphNames() {
    std::vector<std::string_view> names;
    names.reserve(kGlyphs.size());
    for (const auto& entry : kGlyphs) {
        names.push_back(entry.first);
    }
    return names;
}

bool drawBuiltinGlyph(cairo_t* cr, std::string_view name, kit::Rect rect, kit::Color colour, double weight) {
    const GlyphDrawer drawer = findBuiltinGlyph(name);
    if (drawer == nullptr) {
        return false;
    }
    const double side = std::min(rect.width(), rect.height());
    // A zero scale would leave the context with a matrix it cannot invert, failing every
    // later drawing call on it.
    if (!(side > 0) || !std::isfinite(side) || !std::isfinite(rect.midX()) || !std::isfinite(rect.midY())) {
        // The result says whether the name is known, not whether anything was drawn, so an empty
        // or non-finite rectangle still counts as success.
        return true;
    }
    cairo_save(cr);
    // Centres the square: a 40 by 20 rectangle at the origin gives side 20 and a shift of (10, 0).
    cairo_translate(cr, rect.midX() - side / 2, rect.midY() - side / 2);
    // Stroke widths scale along with the shape, so a width of 0.072 becomes 1.44 at side 20.
    cairo_scale(cr, side, side);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    drawer(cr, weight);
    cairo_restore(cr);
    return true;
}

} // namespace kit::ui
