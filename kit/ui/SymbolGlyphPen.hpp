#pragma once
// Drawing helpers shared by the built-in glyphs: one stroke width per weight, rounded
// outlines, and layers in which a mark can be erased out of a solid shape.

#include <cairo.h>

#include <initializer_list>

namespace kit::ui::glyph {

struct Pt {
    double x = 0;
    double y = 0;
};

// Saves the context on creation and restores it when done, so a glyph leaves the caller's
// source, line width and path as it found them.
class Pen {
public:
    Pen(cairo_t* cr, double weight);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    cairo_t* cr() const { return cr_; }
    // The stroke width in unit-square coordinates for this weight.
    double lw() const { return lw_; }

    void stroke(double width);
    void stroke() { stroke(lw_); }
    void fill();
    // Fills and strokes the path, so a solid shape grows with the weight exactly as its
    // outlined twin does.
    void solid();

    // Everything drawn between beginLayer and endLayer is composited once, so erase() can
    // cut marks out of it without touching what lies beneath the glyph.
    void beginLayer();
    void endLayer();
    void erase();
    void ink();

private:
    cairo_t* cr_;
    double lw_;
    bool layered_ = false;
};

double strokeWidth(double weight);

void line(cairo_t* cr, Pt a, Pt b);
void polyline(cairo_t* cr, std::initializer_list<Pt> points);
void circle(cairo_t* cr, Pt centre, double radius);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// Corner radii clockwise from the top left.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double topLeft, double topRight,
                 double bottomRight, double bottomLeft);
// A closed polygon whose corners are rounded; radii shrink where the sides are too short.
void roundedPolygon(cairo_t* cr, std::initializer_list<Pt> points, double radius);
// A stadium: the stroke of the segment a-b with round ends, as a closed path.
void capsule(cairo_t* cr, Pt a, Pt b, double halfWidth);

} // namespace kit::ui::glyph
