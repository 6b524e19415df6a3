/*
 * Draws a fixed-size symbol button and registers the glyphs it needs on first use. The constructor
 * registers the symbols before anything is drawn, then drops the border and takes a 16 by 16
 * frame; draw() later looks the symbol up by name and paints it in the tint, dimmed while the
 * button is pressed.
 */
#include "Windows/TitlebarSymbolButton.hpp"

#include "kit/app/Symbols.hpp"
#include "kit/ui/SymbolGlyphs.hpp"

namespace kestrow {

// The title bar draws its glyphs heavier than the regular weight the kit's controls use.
void registerTitlebarSymbols() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (const char* name : {"pin.fill", "xmark.circle.fill", "rectangle.topthird.inset.filled", "rectangle.topthird.inset"}) {
        // Names without a built-in glyph are skipped, so hasImage() can report them as missing.
        if (!kit::ui::findBuiltinGlyph(name)) continue;
        std::string symbol = name;
        kit::registerSymbol(symbol, [symbol](cairo_t* cr, kit::Rect rect, kit::Color color) {
            kit::ui::drawBuiltinGlyph(cr, symbol, rect, color, 0.6);
        });
    }
}

TitlebarSymbolButton::TitlebarSymbolButton(std::string symbolName, std::string accessibilityDescription)
    : symbolName_(std::move(symbolName)), imageDescription_(std::move(accessibilityDescription)) {
    registerTitlebarSymbols();
    setBordered(false);
    setControlSize(kit::ControlSize::small);
    auto size = TitlebarSymbolButton::intrinsicContentSize();
    setFrame({{0, 0}, *size});
}

bool TitlebarSymbolButton::hasImage() const { return kit::hasSymbol(symbolName_); }

void TitlebarSymbolButton::setContentTintColor(kit::Color tint) {
    tint_ = tint;
    setNeedsDisplay();
}

std::optional<kit::Size> TitlebarSymbolButton::intrinsicContentSize() const { return kit::Size{16, 16}; }

void TitlebarSymbolButton::draw(cairo_t* cr) {
    kit::Rect b = bounds();
    // Leaves one unit free on each side: a 16 by 16 button gets a 14 by 14 glyph at offset (1, 1).
    double side = std::min(b.width(), b.height()) - 2;
    kit::Rect glyph{b.midX() - side / 2, b.midY() - side / 2, side, side};
    kit::Color tint = isHighlighted() ? tint_.multipliedAlpha(0.6) : tint_;
    kit::drawSymbol(cr, symbolName_, glyph, tint);
}

} // namespace kestrow
