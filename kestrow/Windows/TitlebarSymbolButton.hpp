#pragma once
// A borderless title-bar button that shows a tinted symbol glyph; an unknown symbol leaves
// it blank but still clickable.

#include "kit/app/Button.hpp"

#include <string>

namespace kestrow {

class TitlebarSymbolButton : public kit::Button {
public:
    TitlebarSymbolButton(std::string symbolName, std::string accessibilityDescription);

    const std::string& symbolName() const { return symbolName_; }
    // Whether the symbol has a glyph (an empty image otherwise).
    bool hasImage() const;
    const std::string& imageAccessibilityDescription() const { return imageDescription_; }
    kit::Color contentTintColor() const { return tint_; }
    void setContentTintColor(kit::Color tint);

    std::optional<kit::Size> intrinsicContentSize() const override;
    void draw(cairo_t* cr) override;

private:
    std::string symbolName_;
    std::string imageDescription_;
    kit::Color tint_ = kit::system_color::accent;
};

// Makes the symbols the title bar draws known to the kit's image views and buttons.
void registerTitlebarSymbols();

} // namespace kestrow
