#pragma once
// Points, sizes and rectangles in 64-bit floats. Screen geometry has its origin at the
// bottom left with y growing upwards; views that are flipped say so themselves.

#include <cmath>
#include <limits>
#include <ostream>

namespace kit {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    // The null rectangle: what the intersection of two disjoint rectangles is.
    static Rect null();

    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
    double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
    double maxX() const { return minX() + width(); }
    double maxY() const { return minY() + height(); }
    double midX() const { return minX() + width() / 2; }
    double midY() const { return minY() + height() / 2; }

    bool isNull() const;
    bool isEmpty() const { return isNull() || width() == 0 || height() == 0; }

    // Half-open in both directions, as a mouse location is tested against a frame.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;

    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    // The smallest rectangle with whole-number edges that contains this one.
    Rect integral() const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect standardized() const { return {minX(), minY(), width(), height()}; }

    bool operator==(const Rect&) const = default;
};

// Rounds to the nearest whole number, halves away from zero.
inline double roundHalfAwayFromZero(double v) { return std::round(v); }

std::ostream& operator<<(std::ostream&, const Point&);
std::ostream& operator<<(std::ostream&, const Size&);
std::ostream& operator<<(std::ostream&, const Rect&);

} // namespace kit
