#include "kit/app/Symbols.hpp"

#include <cmath>
#include <map>
#include <mutex>

namespace kit {

namespace {

// A window outline with its title strip, and a plus badge at the lower right.
void drawWindowBadgePlus(cairo_t* cr, Rect r, Color c) {
    double s = std::min(r.width(), r.height());
    double x = r.midX() - s / 2, y = r.midY() - s / 2;
    double line = s * 0.075;
    cairo_save(cr);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_set_line_width(cr, line);
    // The window, leaving room for the badge.
    double wx = x + s * 0.06, wy = y + s * 0.14, ww = s * 0.80, wh = s * 0.64, rad = s * 0.1;
    cairo_new_sub_path(cr);
    cairo_arc(cr, wx + ww - rad, wy + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr, wx + ww - rad, wy + wh - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, wx + rad, wy + wh - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr, wx + rad, wy + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, wx, wy + wh * 0.26);
    cairo_line_to(cr, wx + ww, wy + wh * 0.26);
    cairo_stroke(cr);
    // The badge: a filled disc with a plus cut out of it.
    double bx = x + s * 0.76, by = y + s * 0.76, br = s * 0.22;
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, bx, by, br + line, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_arc(cr, bx, by, br, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    double arm = br * 0.55, thick = br * 0.28;
    cairo_rectangle(cr, bx - arm, by - thick / 2, 2 * arm, thick);
    cairo_rectangle(cr, bx - thick / 2, by - arm, thick, 2 * arm);
    cairo_fill(cr);
    cairo_restore(cr);
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, SymbolDrawer, std::less<>> drawers{{"macwindow.badge.plus", drawWindowBadgePlus}};
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void registerSymbol(std::string name, SymbolDrawer drawer) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.drawers[std::move(name)] = std::move(drawer);
}

bool hasSymbol(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.drawers.find(name) != r.drawers.end();
}

bool drawSymbol(cairo_t* cr, std::string_view name, Rect rect, Color color) {
    SymbolDrawer drawer;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.drawers.find(name);
        if (it == r.drawers.end()) return false;
        drawer = it->second;
    }
    // Cleared pixels stay inside the glyph's own group.
    cairo_save(cr);
    cairo_push_group(cr);
    drawer(cr, rect, color);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

} // namespace kit
