/*
 * Declares one drawer per glyph, all with the same signature so that a single table can map names
 * to them. They draw in a unit square with y growing downwards, in the source colour already set
 * on the context, so drawBuiltinGlyph positions, scales and colours the context before calling
 * one. The weight is meant to run from 0 to 1 and sets the stroke width.
 */
#pragma once
// The drawers behind the built-in glyph names, grouped by family in their own files.

#include <cairo.h>

namespace kit::ui::glyph {

// Windows, pages and frames.
void macwindow(cairo_t* cr, double weight);
void macwindowBadgePlus(cairo_t* cr, double weight);
void rectangleTopthirdInset(cairo_t* cr, double weight);
void rectangleTopthirdInsetFilled(cairo_t* cr, double weight);
void rectangleOnRectangle(cairo_t* cr, double weight);
void rectangleOnRectangleSlash(cairo_t* cr, double weight);
void plusRectangleOnRectangle(cairo_t* cr, double weight);
void plusApp(cairo_t* cr, double weight);
void crop(cairo_t* cr, double weight);
void doc(cairo_t* cr, double weight);
void folderFill(cairo_t* cr, double weight);
void keyboard(cairo_t* cr, double weight);

// Marks and arrows.
void checkmark(cairo_t* cr, double weight);
// The mark is erased from the disc rather than painted on it, so the background shows through.
void checkmarkCircleFill(cairo_t* cr, double weight);
void xmarkCircleFill(cairo_t* cr, double weight);
void minus(cairo_t* cr, double weight);
void exclamationmarkTriangle(cairo_t* cr, double weight);
void exclamationmarkTriangleFill(cairo_t* cr, double weight);
void recordCircleFill(cairo_t* cr, double weight);
void circleLefthalfFilled(cairo_t* cr, double weight);
void arrowRight(cairo_t* cr, double weight);
void arrowCounterclockwise(cairo_t* cr, double weight);
void arrowClockwiseCircleFill(cairo_t* cr, double weight);

// Objects.
void link(cairo_t* cr, double weight);
void video(cairo_t* cr, double weight);
void videoFill(cairo_t* cr, double weight);
void pinFill(cairo_t* cr, double weight);
void gearshape(cairo_t* cr, double weight);
void handRaised(cairo_t* cr, double weight);
void handRaisedFill(cairo_t* cr, double weight);

} // namespace kit::ui::glyph
