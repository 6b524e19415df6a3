/*
 * Draws the glyphs that depict objects, each in the unit square through its own Pen. The helpers
 * build paths from parts that share the stroke width, so gaps and outer edges keep their place as
 * the weight changes. Glyphs with crossings or cuts work in a layer, where the order of drawing,
 * erasing and redrawing decides what ends up on top.
 */
#include "SymbolGlyphDrawers.hpp"
#include "SymbolGlyphPen.hpp"

#include <algorithm>
#include <cmath>

namespace kit::ui::glyph {

namespace {

void videoShape(Pen& pen) {
    cairo_t* cr = pen.cr();
    const double bodyRight = 0.62;
    roundedRect(cr, 0.1, 0.27, bodyRight - 0.1, 0.46, 0.1);
    // Half a stroke reaches into the gap from either side, so adding one full width leaves 0.05
    // clear at every weight.
    const double lensLeft = bodyRight + pen.lw() + 0.05;
    roundedPolygon(cr, {{lensLeft, 0.43}, {0.9, 0.32}, {0.9, 0.68}, {lensLeft, 0.57}}, 0.04);
}

struct Finger {
    double x;
    double top;
};

constexpr double kFingerHalf = 0.07;
constexpr double kFingerBottom = 0.66;
// Neighbours are 0.14 apart, twice the half width, so unshrunk fingers just touch.
constexpr Finger kFingers[] = {{0.39, 0.17}, {0.53, 0.1}, {0.67, 0.15}, {0.81, 0.26}};
constexpr Pt kThumbBase{0.36, 0.74};
constexpr Pt kThumbTip{0.16, 0.45};

// The hand as overlapping parts shrunk by `shrink`; stroking their union twice as wide as
// the shrink leaves an outline whose outer edge lies where the design puts it.
void handParts(cairo_t* cr, double shrink) {
    // The callers shrink by half the stroke width, at most 0.06, so this stays positive.
    const double half = kFingerHalf - shrink;
    for (const Finger& f : kFingers) {
        capsule(cr, {f.x, f.top + kFingerHalf}, {f.x, kFingerBottom}, half);
    }
    capsule(cr, kThumbBase, kThumbTip, half);
    const double left = kFingers[0].x - kFingerHalf + shrink;
    const double right = kFingers[3].x + kFingerHalf - shrink;
    const double top = 0.46 + shrink;
    const double bottom = 0.9 - shrink;
    roundedRect(cr, left, top, right - left, bottom - top, 0.04, 0.04, 0.22 - shrink, 0.26 - shrink);
}

// Each tooth takes one period, and the lines cairo adds between the arcs form its flanks. With 8
// teeth a period is 45 degrees: 18 of root, 18 of tooth top and 4.5 for each flank.
void gearPath(cairo_t* cr, Pt c, double outer, double root, int teeth) {
    const double period = 2 * M_PI / teeth;
    const double topHalf = period * 0.2;
    const double rootHalf = period * 0.3;
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth; ++i) {
        const double a = -M_PI / 2 + i * period;
        cairo_arc(cr, c.x, c.y, root, a - period + rootHalf, a - rootHalf);
        cairo_arc(cr, c.x, c.y, outer, a - topHalf, a + topHalf);
    }
    cairo_close_path(cr);
}

} // namespace

void link(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    cairo_translate(cr, 0.5, 0.5);
    cairo_rotate(cr, -M_PI / 4);
    const double half = 0.12;
    const double offset = 0.17;
    const double reach = 0.23;
    // Along the rotated axis the first link spans -0.40 to 0.06 and the second -0.06 to 0.40.
    // Their end curves meet at x = 0, at a height of sqrt(0.12² - 0.06²), about 0.104 either side
    // of the axis.
    const auto first = [&] { capsule(cr, {-offset - reach + half, 0}, {-offset + reach - half, 0}, half); };
    const auto second = [&] { capsule(cr, {offset - reach + half, 0}, {offset + reach - half, 0}, half); };
    // Where the round ends cross, one link passes over the other at each crossing.
    const double crossing = std::sqrt(half * half - (reach - half - offset) * (reach - half - offset));
    const double clearance = pen.lw() * 1.6;
    pen.beginLayer();
    first();
    pen.stroke();
    pen.erase();
    // Opens a gap in the first link, so the second passes over it here.
    circle(cr, {0, -crossing}, clearance);
    pen.fill();
    pen.ink();
    second();
    pen.stroke();
    pen.erase();
    circle(cr, {0, crossing}, clearance);
    pen.fill();
    pen.ink();
    // At the other crossing both links are erased and only the first is redrawn. The clip confines
    // it to this gap; otherwise it would also run back through the gap at the first crossing.
    cairo_save(cr);
    circle(cr, {0, crossing}, clearance);
    cairo_clip(cr);
    first();
    pen.stroke();
    cairo_restore(cr);
    pen.endLayer();
}

void video(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    videoShape(pen);
    pen.stroke();
}

void videoFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    videoShape(pen);
    pen.solid();
}

void pinFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    roundedRect(cr, 0.3, 0.1, 0.4, 0.12, 0.05);
    // The body overlaps the bar and runs clockwise like it, so the winding rule fills both as one
    // shape.
    roundedPolygon(cr, {{0.38, 0.2}, {0.62, 0.2}, {0.64, 0.42}, {0.78, 0.58}, {0.22, 0.58}, {0.36, 0.42}}, 0.04);
    pen.solid();
    line(cr, {0.5, 0.58}, {0.5, 0.9});
    pen.stroke();
}

void gearshape(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    gearPath(cr, {0.5, 0.5}, 0.4, 0.3, 8);
    circle(cr, {0.5, 0.5}, 0.12);
    pen.stroke();
}

void handRaised(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    const double shrink = pen.lw() / 2;
    pen.beginLayer();
    handParts(cr, shrink);
    // The doubled stroke reaches one width to each side of the shrunk parts. Erasing their
    // interiors then removes the inner half and the lines where parts overlap, leaving an outline
    // one width thick. This order matters: erasing first would leave those inner lines visible.
    pen.stroke(pen.lw() * 2);
    pen.erase();
    handParts(cr, shrink);
    pen.fill();
    pen.endLayer();
}

void handRaisedFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    const double shrink = pen.lw() / 2;
    pen.beginLayer();
    handParts(cr, shrink);
    cairo_fill_preserve(cr);
    // Gives the solid hand the same outer edge as the outlined one.
    pen.stroke(pen.lw() * 2);
    pen.erase();
    // Thin cuts keep the fingers apart down to the palm.
    for (int i = 0; i + 1 < 4; ++i) {
        // The midpoint between neighbours, such as (0.39 + 0.53) / 2 = 0.46 for the first cut.
        const double x = (kFingers[i].x + kFingers[i + 1].x) / 2;
        line(cr, {x, 0}, {x, 0.46});
    }
    // The floor of 0.03 applies while the stroke width is below 0.05, so the cuts stay visible at
    // light weights.
    pen.stroke(std::max(0.03, pen.lw() * 0.6));
    pen.endLayer();
}

} // namespace kit::ui::glyph
