#pragma once
// A system font by size and weight, drawn with pango's "Sans"; and the system colours the
// kit's controls use.

#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"

#include <cairo.h>

#include <string>
#include <string_view>

namespace kit {

enum class FontWeight { regular, medium, semibold, bold };

struct Font {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;

    static Font system(double size, FontWeight weight = FontWeight::regular) { return {size, weight}; }
    static constexpr double systemFontSize() { return 13; }
    static constexpr double smallSystemFontSize() { return 11; }
    bool operator==(const Font&) const = default;
};

enum class LineBreakMode { byWordWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

// The size of one line of `text` (or several when `maxWidth` allows wrapping).
Size measureText(std::string_view text, Font font, double maxWidth = -1);
// Draws `text` in `rect` (y-down context), vertically centred, truncated as `mode` says.
void drawText(cairo_t* cr, std::string_view text, Font font, Color color, Rect rect,
              LineBreakMode mode = LineBreakMode::byTruncatingTail, bool centred = false);

namespace system_color {
inline constexpr Color accent = Color::rgba(0.0, 0.478, 1.0);
inline constexpr Color label = Color::rgba(0, 0, 0, 0.85);
inline constexpr Color secondaryLabel = Color::rgba(0, 0, 0, 0.5);
inline constexpr Color tertiaryLabel = Color::rgba(0, 0, 0, 0.26);
inline constexpr Color controlBackground = Color::rgba(1, 1, 1, 1);
inline constexpr Color separator = Color::rgba(0, 0, 0, 0.1);
} // namespace system_color

} // namespace kit
