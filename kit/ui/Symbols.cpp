#include "kit/ui/Symbols.hpp"

#include "kit/ui/Shape.hpp"

#include <cmath>
#include <map>
#include <mutex>

namespace kit::ui {

namespace {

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
    const Rect& r;
    double x(double u) const { return r.minX() + u * r.width(); }
    double y(double v) const { return r.minY() + v * r.height(); }
    double s(double d) const { return d * r.width(); }
};

void rectangleOnRectangleSlash(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    double lw = strokeWidth(r, w);
    source(cr, c);
    addRoundedRect(cr, Rect(u.x(0.30), u.y(0.18), u.s(0.62), u.s(0.46)), u.s(0.08), u.s(0.08), u.s(0.08), u.s(0.08), CornerStyle::continuous);
    strokeRound(cr, lw);
    addRoundedRect(cr, Rect(u.x(0.08), u.y(0.36), u.s(0.62), u.s(0.46)), u.s(0.08), u.s(0.08), u.s(0.08), u.s(0.08), CornerStyle::continuous);
    strokeRound(cr, lw);
    cairo_move_to(cr, u.x(0.06), u.y(0.08));
    cairo_line_to(cr, u.x(0.94), u.y(0.92));
    strokeRound(cr, lw);
}

void crop(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    source(cr, c);
    cairo_move_to(cr, u.x(0.28), u.y(0.06));
    cairo_line_to(cr, u.x(0.28), u.y(0.72));
    cairo_line_to(cr, u.x(0.94), u.y(0.72));
    strokeRound(cr, strokeWidth(r, w));
    cairo_move_to(cr, u.x(0.06), u.y(0.28));
    cairo_line_to(cr, u.x(0.72), u.y(0.28));
    cairo_line_to(cr, u.x(0.72), u.y(0.94));
    strokeRound(cr, strokeWidth(r, w));
}

void circleLeftHalfFilled(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    double radius = u.s(0.42);
    source(cr, c);
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.midX(), r.midY(), radius, 0, 2 * M_PI);
    strokeRound(cr, strokeWidth(r, w));
    cairo_move_to(cr, r.midX(), r.midY() - radius);
    cairo_arc_negative(cr, r.midX(), r.midY(), radius, -M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void xmarkCircleFill(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    double radius = u.s(0.45);
    // The cross is cut out of the disc.
    cairo_push_group(cr);
    source(cr, c);
    cairo_arc(cr, r.midX(), r.midY(), radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    double d = radius * 0.42;
    cairo_move_to(cr, r.midX() - d, r.midY() - d);
    cairo_line_to(cr, r.midX() + d, r.midY() + d);
    cairo_move_to(cr, r.midX() + d, r.midY() - d);
    cairo_line_to(cr, r.midX() - d, r.midY() + d);
    strokeRound(cr, strokeWidth(r, w) * 1.1);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void arrowCounterclockwise(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    double radius = u.s(0.36);
    double lw = strokeWidth(r, w);
    source(cr, c);
    double a0 = -M_PI * 0.5, a1 = M_PI * 1.15;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.midX(), r.midY() + u.s(0.04), radius, a0 + 0.3, a1);
    strokeRound(cr, lw);
    // The arrow head at the start of the arc, pointing back along it.
    double hx = r.midX() + radius * std::cos(a0 + 0.3), hy = r.midY() + u.s(0.04) + radius * std::sin(a0 + 0.3);
    double h = u.s(0.2);
    cairo_move_to(cr, hx - h, hy);
    cairo_line_to(cr, hx + h * 0.2, hy - h * 0.75);
    cairo_line_to(cr, hx + h * 0.35, hy + h * 0.55);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void pinFill(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    source(cr, c);
    cairo_move_to(cr, u.x(0.34), u.y(0.08));
    cairo_line_to(cr, u.x(0.66), u.y(0.08));
    cairo_line_to(cr, u.x(0.62), u.y(0.36));
    cairo_line_to(cr, u.x(0.78), u.y(0.56));
    cairo_line_to(cr, u.x(0.22), u.y(0.56));
    cairo_line_to(cr, u.x(0.38), u.y(0.36));
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, u.x(0.5), u.y(0.56));
    cairo_line_to(cr, u.x(0.5), u.y(0.94));
    strokeRound(cr, strokeWidth(r, w));
}

void chevronDown(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    source(cr, c);
    cairo_move_to(cr, u.x(0.2), u.y(0.36));
    cairo_line_to(cr, u.x(0.5), u.y(0.66));
    cairo_line_to(cr, u.x(0.8), u.y(0.36));
    strokeRound(cr, strokeWidth(r, w) * 1.3);
}

void checkmark(cairo_t* cr, const Rect& r, Color c, Weight w) {
    Unit u{r};
    source(cr, c);
    cairo_move_to(cr, u.x(0.16), u.y(0.54));
    cairo_line_to(cr, u.x(0.4), u.y(0.78));
    cairo_line_to(cr, u.x(0.86), u.y(0.22));
    strokeRound(cr, strokeWidth(r, w) * 1.2);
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
        drawers["rectangle.on.rectangle.slash"] = rectangleOnRectangleSlash;
        drawers["crop"] = crop;
        drawers["circle.lefthalf.filled"] = circleLeftHalfFilled;
        drawers["xmark.circle.fill"] = xmarkCircleFill;
        drawers["arrow.counterclockwise"] = arrowCounterclockwise;
        drawers["pin.fill"] = pinFill;
        drawers["chevron.down"] = chevronDown;
        drawers["checkmark"] = checkmark;
        drawers["xmark"] = xmark;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void registerSymbol(const std::string& name, SymbolDrawer drawer) {
    std::lock_guard lock(registry().mutex);
    registry().drawers[name] = std::move(drawer);
}

bool hasSymbol(const std::string& name) {
    std::lock_guard lock(registry().mutex);
    return registry().drawers.count(name) > 0;
}

bool drawSymbol(cairo_t* cr, const std::string& name, const Rect& rect, Color color, Weight weight) {
    SymbolDrawer drawer;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().drawers.find(name);
        if (it == registry().drawers.end()) return false;
        drawer = it->second;
    }
    double side = std::min(rect.width(), rect.height());
    Rect square(rect.midX() - side / 2, rect.midY() - side / 2, side, side);
    cairo_save(cr);
    cairo_new_path(cr);
    drawer(cr, square, color, weight);
    cairo_restore(cr);
    return true;
}

std::vector<std::string> registeredSymbols() {
    std::lock_guard lock(registry().mutex);
    std::vector<std::string> names;
    for (auto& [n, _] : registry().drawers) names.push_back(n);
    return names;
}

} // namespace kit::ui
