#pragma once
// Shapes: outlines that fill the rectangle they are given. A shape is a value that adds
// its path to a cairo context; as a view it fills the proposed space.

#include "kit/ui/Style.hpp"

#include <cairo.h>

#include <functional>
#include <memory>
#include <vector>

namespace kit::ui {

class AnyView;

class Shape {
public:
    using PathFn = std::function<void(cairo_t*, const Rect&)>;

    Shape() = default;
    explicit Shape(PathFn path, bool evenOdd = false) : path_(std::move(path)), evenOdd_(evenOdd) {}

    void addPath(cairo_t* cr, const Rect& rect) const;
    bool isEvenOdd() const { return evenOdd_; }
    // Whether `point` lies inside the filled shape placed in `rect`.
    bool contains(Point point, const Rect& rect) const;
    bool strokeContains(Point point, const Rect& rect, const StrokeStyle& stroke) const;

    // As views.
    AnyView fill(ShapeStyle style) const;
    AnyView stroke(ShapeStyle style, double lineWidth = 1) const;
    AnyView stroke(ShapeStyle style, StrokeStyle stroke) const;
    AnyView view() const;  // filled with the foreground style

private:
    PathFn path_;
    bool evenOdd_ = false;
};

enum class CornerStyle { circular, continuous };

Shape Rectangle();
Shape Circle();
Shape Capsule(CornerStyle style = CornerStyle::circular);
Shape RoundedRectangle(double cornerRadius, CornerStyle style = CornerStyle::circular);
Shape UnevenRoundedRectangle(double topLeading, double bottomLeading, double bottomTrailing, double topTrailing,
                             CornerStyle style = CornerStyle::circular);

// A path in the local coordinates of the view it is drawn in (not scaled to its rect).
class Path {
public:
    Path& addRect(const Rect& r);
    Path& move(Point p);
    Path& line(Point p);
    Path& close();
    // The shape, filled with the non-zero or the even-odd rule.
    Shape shape(bool evenOdd = false) const;

    struct Element {
        enum class Kind { move, line, close, rect } kind;
        Rect rect;
        bool operator==(const Element&) const = default;
    };
    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
};

// The rounded-rectangle outline used by the shapes above, also for drawing controls.
void addRoundedRect(cairo_t* cr, const Rect& r, double topLeading, double topTrailing, double bottomTrailing,
                    double bottomLeading, CornerStyle style);

} // namespace kit::ui
