/*
 * Draws one string in its bounds and reports the size that string needs; a new text or font also
 * asks the superview for layout, since it can alter that size.
 */
#include "kit/app/Label.hpp"

#include <cmath>

namespace kit {

Label::Label(std::string text) : text_(std::move(text)) {
    auto s = Label::intrinsicContentSize();
    setFrame({{0, 0}, *s});
}

void Label::setStringValue(std::string text) {
    text_ = std::move(text);
    if (superview()) superview()->setNeedsLayout();
    setNeedsDisplay();
}

void Label::setFont(Font font) {
    font_ = font;
    if (superview()) superview()->setNeedsLayout();
    setNeedsDisplay();
}

void Label::setTextColor(Color color) {
    color_ = color;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

std::optional<Size> Label::intrinsicContentSize() const {
    // A space stands in for empty text, which keeps the height of a line while the width is 0.
    // Rounding up, 30.2 to 31, leaves room for the last glyph.
    Size s = measureText(text_.empty() ? " " : text_, font_);
    return Size{text_.empty() ? 0 : std::ceil(s.width), std::ceil(s.height)};
}

void Label::draw(cairo_t* cr) { drawText(cr, text_, font_, color_, bounds(), lineBreakMode_); }

} // namespace kit
