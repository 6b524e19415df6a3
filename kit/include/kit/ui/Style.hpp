/*
 * These are plain values that carry styling choices from the code that builds a view to the code
 * that lays it out and draws it. They hold no shared state, and their modifiers return changed
 * copies, so a style can be passed around and reused freely. Most compare member by member through
 * defaulted equality. A ShapeStyle stays symbolic until it is drawn: resolve() takes the
 * surrounding foreground colour and reduces the style to one colour.
 */
#pragma once
// The value types views are styled with: fonts, alignments, edges, and the styles that
// fill text and shapes (colours, hierarchical levels of the foreground, the accent colour,
// materials, gradients).

#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kit::ui {

// Listed from lightest to heaviest, so the underlying values rise with the weight; keep that order
// when adding one.
enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, rounded, monospaced, serif };

// An aggregate: the factories below fill it by position, so reordering the fields would change
// what they mean. Trailing fields left out keep their defaults, so body() is 13, regular,
// standard.
struct Font {
    double size = 13;
    Weight weight = Weight::regular;
    FontDesign design = FontDesign::standard;

    static Font system(double size, Weight weight = Weight::regular, FontDesign design = FontDesign::standard) {
        return {size, weight, design};
    }
    static Font headline() { return {13, Weight::semibold}; }
    static Font body() { return {13}; }
    static Font callout() { return {12}; }
    static Font caption() { return {10}; }
    static Font title2() { return {17}; }
    // Replaces only the weight: title2().weighted(Weight::bold) keeps size 17 and the standard
    // design.
    Font weighted(Weight w) const { return {size, w, design}; }
    bool operator==(const Font&) const = default;
};

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };
enum class TextAlignment { leading, center, trailing };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    // The empty braces rely on the member defaults above, so changing those defaults would change
    // center() as well.
    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
    static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
    static constexpr Alignment bottom() { return {HorizontalAlignment::center, VerticalAlignment::bottom}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
    static constexpr Alignment topTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::top}; }
    static constexpr Alignment bottomLeading() { return {HorizontalAlignment::leading, VerticalAlignment::bottom}; }
    static constexpr Alignment bottomTrailing() { return {HorizontalAlignment::trailing, VerticalAlignment::bottom}; }
    bool operator==(const Alignment&) const = default;

    // Where a box of `size` sits inside `container`.
    Rect place(Size size, const Rect& container) const;
};

// Each edge is a separate bit, so that a set of edges fits in one mask; a new value would have to
// be the next power of two.
enum class Edge { top = 1, leading = 2, bottom = 4, trailing = 8 };
// A set of Edge bits. The default 15 is 1 + 2 + 4 + 8, all four edges. horizontal() is 2 | 8 = 10,
// so has(Edge::trailing) tests 10 & 8 and is true, while has(Edge::top) tests 10 & 1 and is false.
struct Edges {
    unsigned mask = 15;
    static constexpr Edges all() { return {15}; }
    static constexpr Edges horizontal() { return {2 | 8}; }
    static constexpr Edges vertical() { return {1 | 4}; }
    static constexpr Edges of(Edge e) { return {static_cast<unsigned>(e)}; }
    bool has(Edge e) const { return mask & static_cast<unsigned>(e); }
};

// A point in unit coordinates of a rectangle, origin top left.
struct UnitPoint {
    // A fraction of the width, as y is of the height: (1, 0) is the top trailing corner. The
    // defaults give the centre.
    double x = 0.5;
    double y = 0.5;
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint topTrailing() { return {1, 0}; }
    static constexpr UnitPoint bottomLeading() { return {0, 1}; }
    static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    bool operator==(const UnitPoint&) const = default;
};

struct GradientStop {
    Color color;
    double location = 0;
    bool operator==(const GradientStop&) const = default;
};

enum class Material { ultraThin, thin, regular, thick, bar };

// The fixed colours the kit knows by name.
namespace colors {
// Has the same components as blue but is a constant of its own, so editing one leaves the other as
// it was.
inline constexpr Color accent = Color::rgba(0.0, 0.478, 1.0);
inline constexpr Color red = Color::rgba(1.0, 0.231, 0.188);
inline constexpr Color blue = Color::rgba(0.0, 0.478, 1.0);
inline constexpr Color indigo = Color::rgba(0.345, 0.337, 0.839);
inline constexpr Color green = Color::rgba(0.204, 0.78, 0.349);
inline constexpr Color orange = Color::rgba(1.0, 0.584, 0.0);
inline constexpr Color yellow = Color::rgba(1.0, 0.8, 0.0);
inline constexpr Color white = Color::white(1);
inline constexpr Color black = Color::black();
inline constexpr Color clear = Color::clear();
inline constexpr Color label = Color::white(0, 0.85);
inline constexpr Color separator = Color::white(0, 0.1);
inline constexpr Color windowBackground = Color::white(0.925);
} // namespace colors

// What fills a text or a shape. Hierarchical levels resolve against the foreground colour
// of the place they are drawn in.
struct ShapeStyle {
    // The tag that tells which of the fields below apply. The factories set only the fields of
    // their kind and leave the rest at their defaults.
    enum class Kind { color, hierarchical, accent, material, linearGradient, radialGradient };
    // With level 0 below, a default-constructed style equals primary().
    Kind kind = Kind::hierarchical;
    Color color;             // color
    int level = 0;           // hierarchical: 0 primary … 3 quaternary
    double opacity = 1;      // multiplies the resolved alpha
    Material material = Material::regular;
    std::vector<GradientStop> stops;
    UnitPoint start, end;    // linear
    UnitPoint center;        // radial
    double startRadius = 0, endRadius = 0;

    ShapeStyle() = default;
    // Implicit on purpose, so a plain Color can be passed wherever a style is expected, as
    // AnyView::foregroundColor does.
    ShapeStyle(Color c) : kind(Kind::color), color(c) {}  // NOLINT: colours are styles

    static ShapeStyle primary() { return hierarchical(0); }
    static ShapeStyle secondary() { return hierarchical(1); }
    static ShapeStyle tertiary() { return hierarchical(2); }
    static ShapeStyle quaternary() { return hierarchical(3); }
    static ShapeStyle hierarchical(int level) {
        ShapeStyle s;
        s.kind = Kind::hierarchical;
        s.level = level;
        return s;
    }
    static ShapeStyle accent() {
        ShapeStyle s;
        s.kind = Kind::accent;
        return s;
    }
    static ShapeStyle of(Material m) {
        ShapeStyle s;
        s.kind = Kind::material;
        s.material = m;
        return s;
    }
    static ShapeStyle linearGradient(std::vector<GradientStop> stops, UnitPoint start, UnitPoint end);
    static ShapeStyle radialGradient(std::vector<GradientStop> stops, UnitPoint center, double startRadius, double endRadius);

    // Scales the opacity already there instead of replacing it, so calls accumulate: 0.5 applied
    // twice leaves 0.25. The original style is unchanged.
    ShapeStyle withOpacity(double o) const {
        ShapeStyle s = *this;
        s.opacity *= o;
        return s;
    }
    // A single colour for this style inside `foreground` (gradients give their first stop).
    Color resolve(Color foreground) const;
    // Compares every field, including those the kind doesn't use, so two colour styles that differ
    // only in level are unequal.
    bool operator==(const ShapeStyle&) const = default;
};

// Equality compares dash entry by entry, so patterns of different lengths differ even if they
// would draw alike.
struct StrokeStyle {
    double lineWidth = 1;
    double miterLimit = 10;
    std::vector<double> dash;
    double dashPhase = 0;
    bool operator==(const StrokeStyle&) const = default;
};

// The alpha multiplier of each hierarchical level.
double hierarchicalAlpha(int level);
// Gives a material as one flat colour.
Color materialColor(Material m);

} // namespace kit::ui
