/*
 * Rectangle arithmetic in which a special null rectangle, marked by an infinite origin, stands for
 * "no area at all". Operations test for null first, because arithmetic on infinities would give
 * meaningless edges. Null differs from a zero-sized rectangle, which still has a position.
 */
#include "kit/base/Geometry.hpp"

#include <algorithm>

namespace kit {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

Rect Rect::null() { return Rect{kInf, kInf, 0, 0}; }

bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

// Half-open test: a 10 by 10 rectangle at the origin contains (0, 0) but not (10, 10), so a point
// on a shared edge belongs to one neighbour only.
bool Rect::contains(Point p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& r) const {
    if (isNull() || r.isNull()) return false;
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

// Rectangles that merely touch have a zero-width or zero-height intersection, which is not null
// but does not count here.
bool Rect::intersects(const Rect& r) const {
    Rect i = intersection(r);
    return !i.isNull() && i.width() > 0 && i.height() > 0;
}

Rect Rect::intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    if (isNull()) return r;
    if (r.isNull()) return *this;
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Grows outwards to whole numbers: {0.5, 0.5, 1, 1} spans 0.5 to 1.5 and becomes {0, 0, 2, 2}.
Rect Rect::integral() const {
    if (isNull()) return *this;
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    double x1 = std::ceil(maxX());
    double y1 = std::ceil(maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect s = standardized();
    Rect r{s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy};
    // Insetting a width of 10 by 5 leaves a valid zero width; by 6 it would be -2, so the result
    // is null.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }
std::ostream& operator<<(std::ostream& os, const Size& s) { return os << "(" << s.width << " x " << s.height << ")"; }
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << "}";
}

} // namespace kit
