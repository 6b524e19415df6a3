#include "SymbolGlyphDrawers.hpp"
#include "SymbolGlyphPen.hpp"

#include <cmath>

namespace kit::ui::glyph {

namespace {

constexpr Pt kCentre{0.5, 0.5};
constexpr double kDiscRadius = 0.4;

double radians(double degrees) { return degrees * M_PI / 180; }

// Marks cut out of a solid shape thicken more slowly than outlines, so that they stay open
// at heavy weights.
double cutStroke(const Pen& pen) { return 0.045 + (pen.lw() - strokeWidth(0)) * 0.65; }

// A solid disc in its own layer, left in erase mode for the mark to be cut out of it.
void beginDisc(Pen& pen) {
    pen.beginLayer();
    circle(pen.cr(), kCentre, kDiscRadius);
    pen.solid();
    pen.erase();
}

// An open arc around `centre` that ends at its top in a triangular head pointing along the
// direction of travel.
void circularArrow(Pen& pen, Pt centre, double radius, bool clockwise, double headHalf, double width) {
    cairo_t* cr = pen.cr();
    const double top = radians(-90);
    const double sweep = radians(295);
    if (clockwise) {
        cairo_arc(cr, centre.x, centre.y, radius, top - sweep, top);
    } else {
        cairo_arc_negative(cr, centre.x, centre.y, radius, top + sweep, top);
    }
    pen.stroke(width);
    const double direction = clockwise ? 1 : -1;
    const Pt base{centre.x, centre.y - radius};
    const double length = headHalf * 1.5;
    cairo_move_to(cr, base.x + direction * length, base.y);
    cairo_line_to(cr, base.x, base.y - headHalf);
    cairo_line_to(cr, base.x, base.y + headHalf);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    // Rounds the head's corners without making it much larger.
    pen.stroke(width * 0.4);
}

// The stem shortens as it thickens so that it never runs into the dot.
void exclamation(Pen& pen, double width) {
    cairo_t* cr = pen.cr();
    line(cr, {0.5, 0.38}, {0.5, 0.57 - width * 0.4});
    pen.stroke(width);
    circle(cr, {0.5, 0.72}, width * 0.6);
    pen.fill();
}

void triangle(cairo_t* cr) { roundedPolygon(cr, {{0.5, 0.1}, {0.92, 0.87}, {0.08, 0.87}}, 0.09); }

} // namespace

void checkmark(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    polyline(cr, {{0.14, 0.53}, {0.39, 0.78}, {0.86, 0.22}});
    pen.stroke();
}

void checkmarkCircleFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    beginDisc(pen);
    polyline(cr, {{0.31, 0.52}, {0.45, 0.66}, {0.7, 0.36}});
    pen.stroke(cutStroke(pen));
    pen.endLayer();
}

void xmarkCircleFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    beginDisc(pen);
    const double arm = 0.14;
    line(cr, {0.5 - arm, 0.5 - arm}, {0.5 + arm, 0.5 + arm});
    line(cr, {0.5 + arm, 0.5 - arm}, {0.5 - arm, 0.5 + arm});
    pen.stroke(cutStroke(pen));
    pen.endLayer();
}

void minus(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    line(cr, {0.14, 0.5}, {0.86, 0.5});
    pen.stroke();
}

void exclamationmarkTriangle(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    triangle(cr);
    pen.stroke();
    exclamation(pen, pen.lw());
}

void exclamationmarkTriangleFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    pen.beginLayer();
    triangle(cr);
    pen.solid();
    pen.erase();
    exclamation(pen, cutStroke(pen));
    pen.endLayer();
}

void recordCircleFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    beginDisc(pen);
    const double ring = 0.25;
    circle(cr, kCentre, ring);
    pen.fill();
    pen.ink();
    circle(cr, kCentre, ring - 0.05 - cutStroke(pen) * 0.4);
    pen.fill();
    pen.endLayer();
}

void circleLefthalfFilled(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    circle(cr, kCentre, kDiscRadius);
    pen.stroke();
    cairo_arc(cr, kCentre.x, kCentre.y, kDiscRadius, radians(90), radians(270));
    cairo_close_path(cr);
    pen.fill();
}

void arrowRight(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    line(cr, {0.12, 0.5}, {0.86, 0.5});
    polyline(cr, {{0.57, 0.21}, {0.86, 0.5}, {0.57, 0.79}});
    pen.stroke();
}

void arrowCounterclockwise(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    circularArrow(pen, {0.5, 0.55}, 0.33, false, 0.08 + pen.lw() * 0.5, pen.lw());
}

void arrowClockwiseCircleFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    beginDisc(pen);
    const double width = cutStroke(pen);
    circularArrow(pen, {0.5, 0.53}, 0.21, true, 0.06 + width * 0.35, width);
    pen.endLayer();
}

} // namespace kit::ui::glyph
