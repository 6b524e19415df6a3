/*
 * A view that holds a string with its font, colour and line-breaking mode, reports the size it
 * would like through intrinsicContentSize() and paints itself in draw().
 */
#pragma once
// A one-line text label (not editable, not selectable).

#include "kit/app/Font.hpp"
#include "kit/app/View.hpp"

#include <string>

namespace kit {

class Label : public View {
public:
    // Explicit, so a string is not silently turned into a view.
    explicit Label(std::string text = {});

    const std::string& stringValue() const { return text_; }
    void setStringValue(std::string text);
    Font font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return color_; }
    void setTextColor(Color color);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    int maximumNumberOfLines() const { return maximumNumberOfLines_; }
    void setMaximumNumberOfLines(int lines) { maximumNumberOfLines_ = lines; }

    // Flipped to y-down, the orientation drawText() expects of its context.
    bool isFlipped() const override { return true; }
    std::optional<Size> intrinsicContentSize() const override;
    void draw(cairo_t* cr) override;
    // Labels pass clicks through to what lies behind them.
    View* hitTest(Point) override { return nullptr; }

private:
    std::string text_;
    Font font_ = Font::system(13);
    Color color_ = system_color::label;
    // By default, text too wide for the label loses its end, not its start.
    LineBreakMode lineBreakMode_ = LineBreakMode::byTruncatingTail;
    int maximumNumberOfLines_ = 1;
};

} // namespace kit
