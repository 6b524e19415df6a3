/*
 * Turns style descriptions into concrete rectangles and colours. The gradient factories fill a
 * ShapeStyle with a kind tag and the fields that kind needs; resolve then switches on the tag to
 * produce one flat colour, using the foreground, the accent colour or the two lookup functions
 * above it.
 */
#include "kit/ui/Style.hpp"

#include <algorithm>

namespace kit::ui {

// Works on each axis separately and falls back to the minimum edge when no case matches. The size
// is not limited to the container: a width of 120 centred in a span of 0 to 100 gives x = 50 - 60
// = -10.
Rect Alignment::place(Size size, const Rect& c) const {
    double x = c.minX(), y = c.minY();
    if (horizontal == HorizontalAlignment::center) x = c.midX() - size.width / 2;
    else if (horizontal == HorizontalAlignment::trailing) x = c.maxX() - size.width;
    if (vertical == VerticalAlignment::center) y = c.midY() - size.height / 2;
    else if (vertical == VerticalAlignment::bottom) y = c.maxY() - size.height;
    return {x, y, size.width, size.height};
}

double hierarchicalAlpha(int level) {
    static constexpr double alphas[] = {1.0, 0.55, 0.3, 0.18};
    // Clamping keeps the index inside the table, so level 7 gets 0.18 and -1 gets 1.0.
    return alphas[std::clamp(level, 0, 3)];
}

Color materialColor(Material m) {
    switch (m) {
    case Material::ultraThin: return Color::white(0.96, 0.55);
    case Material::thin: return Color::white(0.95, 0.7);
    case Material::regular: return Color::white(0.94, 0.88);
    case Material::thick: return Color::white(0.93, 0.94);
    case Material::bar: return Color::white(0.95, 0.92);
    }
    return Color::white(0.94, 0.88);
}

ShapeStyle ShapeStyle::linearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end) {
    ShapeStyle s;
    s.kind = Kind::linearGradient;
    s.stops = std::move(stops);
    s.start = start;
    s.end = end;
    return s;
}

ShapeStyle ShapeStyle::radialGradient(std::vector<GradientStop> stops, UnitPoint center, double startRadius, double endRadius) {
    ShapeStyle s;
    s.kind = Kind::radialGradient;
    s.stops = std::move(stops);
    s.center = center;
    s.startRadius = startRadius;
    s.endRadius = endRadius;
    return s;
}

Color ShapeStyle::resolve(Color foreground) const {
    switch (kind) {
    case Kind::color: return color.multipliedAlpha(opacity);
    case Kind::hierarchical: return foreground.multipliedAlpha(hierarchicalAlpha(level) * opacity);
    case Kind::accent: return colors::accent.multipliedAlpha(opacity);
    case Kind::material: return materialColor(material).multipliedAlpha(opacity);
    case Kind::linearGradient:
    // A gradient is reduced to its first stop; the check comes first because front() on an empty
    // vector is undefined.
    case Kind::radialGradient: return stops.empty() ? Color::clear() : stops.front().color.multipliedAlpha(opacity);
    }
    return foreground;
}

} // namespace kit::ui
