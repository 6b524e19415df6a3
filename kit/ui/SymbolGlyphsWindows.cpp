#include "SymbolGlyphDrawers.hpp"
#include "SymbolGlyphPen.hpp"

#include <algorithm>

namespace kit::ui::glyph {

namespace {

// The landscape frame shared by the window-like glyphs.
constexpr double kFrameX = 0.1;
constexpr double kFrameY = 0.18;
constexpr double kFrameW = 0.8;
constexpr double kFrameH = 0.64;
constexpr double kFrameRadius = 0.12;

void frame(cairo_t* cr) { roundedRect(cr, kFrameX, kFrameY, kFrameW, kFrameH, kFrameRadius); }

void windowOutline(Pen& pen) {
    cairo_t* cr = pen.cr();
    frame(cr);
    const double bar = kFrameY + 0.17;
    line(cr, {kFrameX, bar}, {kFrameX + kFrameW, bar});
    pen.stroke();
}

void plusMark(cairo_t* cr, Pt centre, double arm) {
    line(cr, {centre.x - arm, centre.y}, {centre.x + arm, centre.y});
    line(cr, {centre.x, centre.y - arm}, {centre.x, centre.y + arm});
}

// The back card is up and to the right, the front card down and to the left.
constexpr double kCardW = 0.6;
constexpr double kCardH = 0.48;
constexpr double kCardRadius = 0.1;

void backCard(cairo_t* cr) { roundedRect(cr, 0.3, 0.12, kCardW, kCardH, kCardRadius); }
void frontCard(cairo_t* cr) { roundedRect(cr, 0.1, 0.36, kCardW, kCardH, kCardRadius); }

// Draws the two cards inside an open layer: the back card stops a gap short of the front.
void cards(Pen& pen) {
    cairo_t* cr = pen.cr();
    backCard(cr);
    pen.stroke();
    pen.erase();
    frontCard(cr);
    cairo_fill_preserve(cr);
    pen.stroke(pen.lw() * 3);
    pen.ink();
    frontCard(cr);
    pen.stroke();
}

// The top third of the frame, inside its stroke and a gap. The outlined bar is drawn a
// little lighter and taller so that it still reads as hollow at small sizes.
void topThird(Pen& pen, bool filled) {
    cairo_t* cr = pen.cr();
    frame(cr);
    pen.stroke();
    const double gap = 0.025 + pen.lw() * 0.3;
    const double barStroke = pen.lw() * 0.7;
    // A filled bar's edge sits on its path; an outlined bar's outer edge half its stroke out.
    const double edge = filled ? 0 : barStroke / 2;
    const double inset = pen.lw() / 2 + gap + edge;
    const double x = kFrameX + inset;
    const double y = kFrameY + inset;
    const double w = kFrameW - 2 * inset;
    const double bottom = kFrameY + kFrameH * 0.45 - edge;
    const double radius = std::max(kFrameRadius - inset, 0.015);
    roundedRect(cr, x, y, w, bottom - y, radius, radius, 0.015, 0.015);
    if (filled) {
        pen.fill();
    } else {
        pen.stroke(barStroke);
    }
}

} // namespace

void macwindow(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    windowOutline(pen);
}

void macwindowBadgePlus(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    const Pt badge{0.76, 0.74};
    const double arm = 0.14;
    pen.beginLayer();
    windowOutline(pen);
    pen.erase();
    circle(cr, badge, arm + pen.lw() * 2);
    pen.fill();
    pen.ink();
    plusMark(cr, badge, arm);
    pen.stroke();
    pen.endLayer();
}

void rectangleTopthirdInset(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    topThird(pen, false);
}

void rectangleTopthirdInsetFilled(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    topThird(pen, true);
}

void rectangleOnRectangle(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    pen.beginLayer();
    cards(pen);
    pen.endLayer();
}

void rectangleOnRectangleSlash(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    const Pt from{0.12, 0.1};
    const Pt to{0.88, 0.9};
    pen.beginLayer();
    cards(pen);
    pen.erase();
    line(cr, from, to);
    pen.stroke(pen.lw() * 3);
    pen.ink();
    line(cr, from, to);
    pen.stroke();
    pen.endLayer();
}

void plusRectangleOnRectangle(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    pen.beginLayer();
    cards(pen);
    plusMark(cr, {0.1 + kCardW / 2, 0.36 + kCardH / 2}, 0.11);
    pen.stroke();
    pen.endLayer();
}

void plusApp(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    roundedRect(cr, 0.1, 0.1, 0.8, 0.8, 0.22);
    plusMark(cr, {0.5, 0.5}, 0.18);
    pen.stroke();
}

void crop(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    polyline(cr, {{0.28, 0.1}, {0.28, 0.72}, {0.9, 0.72}});
    polyline(cr, {{0.1, 0.28}, {0.72, 0.28}, {0.72, 0.9}});
    pen.stroke();
}

void doc(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    const double left = 0.2;
    const double right = 0.8;
    const double top = 0.1;
    const double bottom = 0.9;
    const double fold = 0.22;
    roundedPolygon(cr, {{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}}, 0.09);
    polyline(cr, {{right - fold, top + 0.01}, {right - fold, top + fold}, {right - 0.01, top + fold}});
    pen.stroke();
}

void folderFill(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    const double left = 0.1;
    const double right = 0.9;
    const double tabTop = 0.2;
    const double bodyTop = 0.3;
    const double bottom = 0.82;
    pen.beginLayer();
    roundedPolygon(cr, {{left, tabTop}, {0.4, tabTop}, {0.48, bodyTop}, {right, bodyTop}, {right, bottom}, {left, bottom}},
                   0.07);
    pen.solid();
    // The front flap stands apart from the tab and back.
    pen.erase();
    line(cr, {0, bodyTop + 0.1}, {1, bodyTop + 0.1});
    pen.stroke(0.03 + pen.lw() * 0.4);
    pen.endLayer();
}

void keyboard(cairo_t* cr, double weight) {
    Pen pen(cr, weight);
    roundedRect(cr, 0.1, 0.24, 0.8, 0.52, 0.1);
    pen.stroke();
    const double key = 0.06 + pen.lw() * 0.2;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            const double cx = 0.26 + column * 0.12;
            const double cy = 0.39 + row * 0.12;
            roundedRect(cr, cx - key / 2, cy - key / 2, key, key, key * 0.25);
        }
    }
    pen.fill();
    line(cr, {0.36, 0.63}, {0.64, 0.63});
    pen.stroke();
}

} // namespace kit::ui::glyph
