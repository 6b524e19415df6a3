/*
 * Implements the pen and the path builders that the glyph drawers share. A Pen brackets one glyph:
 * it saves the context, sets round caps and joins, and restores the context when destroyed. The
 * free functions only append to the current path, so several shapes can be gathered before one
 * stroke or fill consumes them. Inside a layer, erase and ink switch between clearing and
 * painting.
 */
#include "SymbolGlyphPen.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit::ui::glyph {

namespace {

constexpr double kRegularWeight = 0.4;

double length(Pt v) { return std::hypot(v.x, v.y); }

} // namespace

double strokeWidth(double weight) {
    // This must precede the clamp, which would pass NaN straight through. Weight 0.4 gives 0.04 +
    // 0.08 * 0.4 = 0.072.
    if (!std::isfinite(weight)) {
        weight = kRegularWeight;
    }
    return 0.04 + 0.08 * std::clamp(weight, 0.0, 1.0);
}

Pen::Pen(cairo_t* cr, double weight) : cr_(cr), lw_(strokeWidth(weight)) {
    cairo_save(cr_);
    // The path is not part of what cairo_save keeps, so leftovers from the caller would otherwise
    // be drawn with the glyph.
    cairo_new_path(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

Pen::~Pen() {
    if (layered_) {
        // An open group has to be popped before the restore, because cairo needs the two kinds of
        // nesting to match.
        endLayer();
    }
    cairo_new_path(cr_);
    cairo_restore(cr_);
}

void Pen::stroke(double width) {
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Pen::fill() { cairo_fill(cr_); }

void Pen::solid() {
    cairo_set_line_width(cr_, lw_);
    // Preserving the path lets the stroke reuse it; the shape then extends half a stroke width
    // beyond its path.
    cairo_fill_preserve(cr_);
    cairo_stroke(cr_);
}

void Pen::beginLayer() {
    cairo_push_group(cr_);
    layered_ = true;
}

// Popping also brings back the operator saved by the push, so erase mode ends with the layer. The
// group stays the source afterwards, so a drawer calls this last.
void Pen::endLayer() {
    cairo_pop_group_to_source(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_paint(cr_);
    layered_ = false;
}

// Use it inside a layer; elsewhere it would clear the target surface itself.
void Pen::erase() { cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR); }

void Pen::ink() { cairo_set_operator(cr_, CAIRO_OPERATOR_OVER); }

void line(cairo_t* cr, Pt a, Pt b) {
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
}

void polyline(cairo_t* cr, std::initializer_list<Pt> points) {
    bool first = true;
    for (Pt p : points) {
        if (first) {
            cairo_move_to(cr, p.x, p.y);
            first = false;
        } else {
            cairo_line_to(cr, p.x, p.y);
        }
    }
}

void circle(cairo_t* cr, Pt centre, double radius) {
    // Without a new subpath, cairo_arc would draw a line from the current point to the start of
    // the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    roundedRect(cr, x, y, w, h, radius, radius, radius, radius);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double topLeft, double topRight,
                 double bottomRight, double bottomLeft) {
    // Half the shorter side is the largest radius at which two corners cannot overlap: a 0.1 by
    // 0.1 box asked for 0.2 gets 0.05. Width and height must not be negative.
    const double limit = std::min(w, h) / 2;
    topLeft = std::clamp(topLeft, 0.0, limit);
    topRight = std::clamp(topRight, 0.0, limit);
    bottomRight = std::clamp(bottomRight, 0.0, limit);
    bottomLeft = std::clamp(bottomLeft, 0.0, limit);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - topRight, y + topRight, topRight, -M_PI / 2, 0);
    cairo_arc(cr, x + w - bottomRight, y + h - bottomRight, bottomRight, 0, M_PI / 2);
    cairo_arc(cr, x + bottomLeft, y + h - bottomLeft, bottomLeft, M_PI / 2, M_PI);
    cairo_arc(cr, x + topLeft, y + topLeft, topLeft, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void roundedPolygon(cairo_t* cr, std::initializer_list<Pt> points, double radius) {
    const std::vector<Pt> p(points);
    const std::size_t n = p.size();
    if (n < 3) {
        return;
    }
    cairo_new_sub_path(cr);
    for (std::size_t i = 0; i < n; ++i) {
        const Pt prev = p[(i + n - 1) % n];
        const Pt at = p[i];
        const Pt next = p[(i + 1) % n];
        const Pt toPrev{prev.x - at.x, prev.y - at.y};
        const Pt toNext{next.x - at.x, next.y - at.y};
        const double lenPrev = length(toPrev);
        const double lenNext = length(toNext);
        const Pt u1{toPrev.x / lenPrev, toPrev.y / lenPrev};
        const Pt u2{toNext.x / lenNext, toNext.y / lenNext};
        const double cosAngle = std::clamp(u1.x * u2.x + u1.y * u2.y, -1.0, 1.0);
        const double half = std::acos(cosAngle) / 2;
        const double cross = (at.x - prev.x) * (next.y - at.y) - (at.y - prev.y) * (next.x - at.x);
        // Straight corners stay plain points. Coinciding points land here too: their directions
        // are NaN, but their cross product is 0.
        if (radius <= 0 || half <= 1e-6 || std::abs(cross) < 1e-12) {
            cairo_line_to(cr, at.x, at.y);
            continue;
        }
        // Each side lends at most half its length to the corners at its two ends.
        const double tangent = std::min({radius / std::tan(half), lenPrev / 2, lenNext / 2});
        // The radius follows from the possibly shortened tangent. At a right angle with sides of
        // 0.1, a radius of 0.09 has its tangent cut to 0.05, so r is 0.05 as well.
        const double r = tangent * std::tan(half);
        const Pt bisector{u1.x + u2.x, u1.y + u2.y};
        const double bisectorLength = length(bisector);
        const double toCentre = r / std::sin(half);
        const Pt c{at.x + bisector.x / bisectorLength * toCentre, at.y + bisector.y / bisectorLength * toCentre};
        const Pt a{at.x + u1.x * tangent, at.y + u1.y * tangent};
        const Pt b{at.x + u2.x * tangent, at.y + u2.y * tangent};
        const double start = std::atan2(a.y - c.y, a.x - c.x);
        const double end = std::atan2(b.y - c.y, b.x - c.x);
        // With y downwards, a positive cross product is a clockwise turn, which needs increasing
        // angles. Cairo adds the straight side from the previous corner by itself.
        if (cross > 0) {
            cairo_arc(cr, c.x, c.y, r, start, end);
        } else {
            cairo_arc_negative(cr, c.x, c.y, r, start, end);
        }
    }
    cairo_close_path(cr);
}

void capsule(cairo_t* cr, Pt a, Pt b, double halfWidth) {
    const double angle = std::atan2(b.y - a.y, b.x - a.x);
    cairo_new_sub_path(cr);
    // A half circle round the far side of b, then one round a; cairo joins them with the straight
    // sides. If a equals b the result is a full circle.
    cairo_arc(cr, b.x, b.y, halfWidth, angle - M_PI / 2, angle + M_PI / 2);
    cairo_arc(cr, a.x, a.y, halfWidth, angle + M_PI / 2, angle + 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace kit::ui::glyph
