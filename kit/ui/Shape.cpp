/*
 * Builds shapes as functions that add a cairo path for a given rectangle, so one shape fits any
 * size. Hit tests replay the same function on a small shared context and ask cairo about the
 * point, which keeps clicks in line with what is drawn. Rounded shapes go through addRoundedRect,
 * and Path records its steps to replay them later.
 */
#include "kit/ui/Shape.hpp"

#include <algorithm>
#include <cmath>

namespace kit::ui {

namespace {

// One context serves all hit tests, and its path, fill rule and line width carry over between
// calls. Each test must set what it depends on, and two threads must not use it at once. The
// surface can be tiny because cairo's fill and stroke tests ignore its bounds.
cairo_t* scratchContext() {
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    static cairo_t* cr = cairo_create(surface);
    return cr;
}

// One corner from the end of one edge to the start of the next. `corner` is the corner
// point, `a` and `b` unit vectors from it along the two edges. Continuous corners start
// farther from the corner and bend more gently, with the same depth on the diagonal.
void corner(cairo_t* cr, Point c, Point a, Point b, double radius, CornerStyle style, double limit) {
    if (radius <= 0) {
        cairo_line_to(cr, c.x, c.y);
        return;
    }
    double reach = style == CornerStyle::continuous ? radius * 1.28 : radius;
    // Distances are measured from the corner point, hence 1 minus the usual circle constant. For
    // radius 10, a circular corner has reach 10 and control 4.477, a continuous one 12.8 and 3.54.
    double control = style == CornerStyle::continuous ? radius * 0.354 : radius * (1 - 0.5523);
    // Both distances shrink by the same ratio to keep the curve's form. A continuous radius of 20
    // with limit 20 goes from reach 25.6 and control 7.08 to 20 and about 5.53.
    if (reach > limit) {
        control *= limit / reach;
        reach = limit;
    }
    cairo_line_to(cr, c.x + a.x * reach, c.y + a.y * reach);
    cairo_curve_to(cr, c.x + a.x * control, c.y + a.y * control, c.x + b.x * control, c.y + b.y * control,
                   c.x + b.x * reach, c.y + b.y * reach);
}

} // namespace

void addRoundedRect(cairo_t* cr, const Rect& r, double tl, double tr, double br, double bl, CornerStyle style) {
    // Half the shorter side, so two corners on one edge can meet but not overlap.
    double limit = std::min(r.width(), r.height()) / 2;
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr);
    // Starting mid-edge lets all four corners be drawn alike, clockwise on screen, with the
    // closing line completing the top edge.
    cairo_move_to(cr, (x0 + x1) / 2, y0);
    corner(cr, {x1, y0}, {-1, 0}, {0, 1}, tr, style, limit);
    corner(cr, {x1, y1}, {0, -1}, {-1, 0}, br, style, limit);
    corner(cr, {x0, y1}, {1, 0}, {0, -1}, bl, style, limit);
    corner(cr, {x0, y0}, {0, 1}, {1, 0}, tl, style, limit);
    cairo_close_path(cr);
}

void Shape::addPath(cairo_t* cr, const Rect& rect) const {
    if (path_) path_(cr, rect);
}

bool Shape::contains(Point p, const Rect& rect) const {
    if (!path_) return false;
    cairo_t* cr = scratchContext();
    cairo_new_path(cr);
    path_(cr, rect);
    // Set on each test because the context remembers the last rule. With even-odd, a rectangle
    // inside another is a hole and does not count as a hit.
    cairo_set_fill_rule(cr, evenOdd_ ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    bool inside = cairo_in_fill(cr, p.x, p.y);
    cairo_new_path(cr);
    return inside;
}

bool Shape::strokeContains(Point p, const Rect& rect, const StrokeStyle& stroke) const {
    if (!path_) return false;
    cairo_t* cr = scratchContext();
    cairo_new_path(cr);
    path_(cr, rect);
    // Half the width lies on each side of the path: a width of 4 along x = 10 covers 8 to 12.
    cairo_set_line_width(cr, stroke.lineWidth);
    bool inside = cairo_in_stroke(cr, p.x, p.y);
    cairo_new_path(cr);
    return inside;
}

Shape Rectangle() {
    return Shape([](cairo_t* cr, const Rect& r) { cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height()); });
}

Shape Circle() {
    return Shape([](cairo_t* cr, const Rect& r) {
        double radius = std::min(r.width(), r.height()) / 2;
        // Without a new sub-path, cairo_arc would draw a line from the current point to the start
        // of the circle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, r.midX(), r.midY(), radius, 0, 2 * M_PI);
        cairo_close_path(cr);
    });
}

Shape Capsule(CornerStyle style) {
    return Shape([style](cairo_t* cr, const Rect& r) {
        double radius = std::min(r.width(), r.height()) / 2;
        // A capsule's ends are half circles whatever the corner style.
        (void)style;
        addRoundedRect(cr, r, radius, radius, radius, radius, CornerStyle::circular);
    });
}

Shape RoundedRectangle(double radius, CornerStyle style) {
    return Shape([radius, style](cairo_t* cr, const Rect& r) { addRoundedRect(cr, r, radius, radius, radius, radius, style); });
}

Shape UnevenRoundedRectangle(double topLeading, double bottomLeading, double bottomTrailing, double topTrailing,
                             CornerStyle style) {
    return Shape([=](cairo_t* cr, const Rect& r) {
        // The order changes here: the parameters run down the leading side first, while
        // addRoundedRect goes clockwise from the top left.
        addRoundedRect(cr, r, topLeading, topTrailing, bottomTrailing, bottomLeading, style);
    });
}

Path& Path::addRect(const Rect& r) {
    elements_.push_back({Element::Kind::rect, r});
    return *this;
}
Path& Path::move(Point p) {
    // A point is stored as the origin of a rectangle, so all steps share one element type; only
    // the origin is read back.
    elements_.push_back({Element::Kind::move, Rect(p, {})});
    return *this;
}
Path& Path::line(Point p) {
    elements_.push_back({Element::Kind::line, Rect(p, {})});
    return *this;
}
Path& Path::close() {
    elements_.push_back({Element::Kind::close, {}});
    return *this;
}

Shape Path::shape(bool evenOdd) const {
    // The shape gets its own copy, so steps added to the Path later do not alter it.
    auto elements = elements_;
    return Shape(
        [elements](cairo_t* cr, const Rect& r) {
            // Path points are local to the view the path is drawn in.
            double ox = r.minX(), oy = r.minY();
            // In a view at (100, 50), a line to (10, 5) is drawn to (110, 55).
            for (const auto& e : elements) {
                switch (e.kind) {
                case Element::Kind::rect: cairo_rectangle(cr, ox + e.rect.minX(), oy + e.rect.minY(), e.rect.width(), e.rect.height()); break;
                case Element::Kind::move: cairo_move_to(cr, ox + e.rect.origin.x, oy + e.rect.origin.y); break;
                case Element::Kind::line: cairo_line_to(cr, ox + e.rect.origin.x, oy + e.rect.origin.y); break;
                case Element::Kind::close: cairo_close_path(cr); break;
                }
            }
        },
        evenOdd);
}

} // namespace kit::ui
