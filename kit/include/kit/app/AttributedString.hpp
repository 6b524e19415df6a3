#pragma once
// A text with the attributes that apply to the whole of it; unset ones take the defaults
// of whatever shows the text.

#include "kit/app/Font.hpp"
#include "kit/base/Color.hpp"

#include <optional>
#include <string>

namespace kit {

enum class TextAlignment { left, center, right, natural };

struct AttributedString {
    std::string string;
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<TextAlignment> alignment;
    bool operator==(const AttributedString&) const = default;
};

} // namespace kit
