/*
 * Draws named symbols from two sources: a process-wide table of drawer functions, and the built-in
 * glyphs for names the table lacks. drawSymbol looks in the table first, so a registered drawer
 * hides a built-in glyph of the same name. The table sits behind one mutex that covers lookups and
 * changes, while the drawers themselves run outside it.
 */
#include "kit/ui/Symbols.hpp"

#include "kit/app/Symbols.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/SymbolGlyphs.hpp"

#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace kit::ui {

namespace {

// The enumerator's integer value is the index, so it must stay within the nine entries. At index 3
// a rect 20 wide gives 20 * 0.075 = 1.5; at index 0 a rect 10 wide gives 0.35, which the floor
// raises to 0.6 so thin strokes stay visible.
double strokeWidth(const Rect& r, Weight w) {
    static constexpr double factors[] = {0.035, 0.045, 0.06, 0.075, 0.085, 0.095, 0.11, 0.125, 0.14};
    return std::max(0.6, r.width() * factors[static_cast<int>(w)]);
}

void source(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

void strokeRound(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Glyph coordinates are in a unit square mapped onto the rect.
struct Unit {
    // Held by reference, so a Unit must not outlive the rect it maps onto.
    const Rect& r;
    double x(double u) const { return r.minX() + u * r.width(); }
    double y(double v) const { return r.minY() + v * r.height(); }
    // Lengths scale by width alone, which matches both axes only when the rect is square.
    double s(double d) const { return d * r.width(); }
};

void chevronDown(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    source(cr, c);
    cairo_move_to(cr, u.x(0.2), u.y(0.36));
    cairo_line_to(cr, u.x(0.5), u.y(0.66));
    cairo_line_to(cr, u.x(0.8), u.y(0.36));
    strokeRound(cr, strokeWidth(r, w) * 1.3);
}

void xmark(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    source(cr, c);
    cairo_move_to(cr, u.x(0.2), u.y(0.2));
    cairo_line_to(cr, u.x(0.8), u.y(0.8));
    cairo_move_to(cr, u.x(0.8), u.y(0.2));
    cairo_line_to(cr, u.x(0.2), u.y(0.8));
    strokeRound(cr, strokeWidth(r, w) * 1.2);
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, SymbolDrawer> drawers;
    Registry() {
        // The controls' own marks; every other name comes from the built-in glyphs.
        drawers["chevron.down"] = chevronDown;
        drawers["xmark"] = xmark;
    }
};

// Built on first call, so registration also works from another file's static initialisers.
Registry& registry() {
    static Registry r;
    return r;
}

double glyphWeight(Weight w) {
    static constexpr double weights[] = {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.7, 0.85, 1.0};
    return weights[static_cast<int>(w)];
}

} // namespace

void registerSymbol(const std::string& name, SymbolDrawer drawer) {
    std::lock_guard lock(registry().mutex);
    registry().drawers[name] = std::move(drawer);
}

bool hasSymbol(const std::string& name) {
    {
        std::lock_guard lock(registry().mutex);
        if (registry().drawers.count(name)) return true;
    }
    return findBuiltinGlyph(name) != nullptr;
}

bool drawSymbol(cairo_t* cr, const std::string& name, const Rect& rect, Color color, Weight weight) {
    // Copied under the lock and called after it is released, so a drawer may itself use these
    // functions without deadlocking on the mutex.
    SymbolDrawer drawer;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().drawers.find(name);
        if (it != registry().drawers.end()) drawer = it->second;
    }
    if (!drawer) return drawBuiltinGlyph(cr, name, rect, color, glyphWeight(weight));
    double side = std::min(rect.width(), rect.height());
    // The largest centred square: a 30 by 20 rect at the origin gives side 20 at x 5, y 0.
    Rect square(rect.midX() - side / 2, rect.midY() - side / 2, side, side);
    cairo_save(cr);
    // Cairo's current path is not part of the state it saves, so leftovers from the caller would
    // otherwise join the drawer's first stroke.
    cairo_new_path(cr);
    drawer(cr, square, color, weight);
    cairo_restore(cr);
    return true;
}

std::vector<std::string> registeredSymbols() {
    std::lock_guard lock(registry().mutex);
    // The set merges names found in both sources and returns them sorted.
    std::set<std::string> names;
    for (auto& [n, _] : registry().drawers) names.insert(n);
    for (auto n : builtinGlyphNames()) names.insert(std::string(n));
    return {names.begin(), names.end()};
}

} // namespace kit::ui
