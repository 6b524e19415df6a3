/*
 * Shows a named symbol as a centred square, tinted with a chosen colour or else the system label
 * colour; each setter stores its value and asks for a redraw.
 */
#include "kit/app/ImageView.hpp"

#include "kit/app/Symbols.hpp"

namespace kit {

ImageView::ImageView(Rect frame) : View(frame) {}

void ImageView::setSymbolName(std::optional<std::string> name) {
    symbolName_ = std::move(name);
    setNeedsDisplay();
}

bool ImageView::hasImage() const { return symbolName_ && hasSymbol(*symbolName_); }

void ImageView::setSymbolConfiguration(double pointSize, FontWeight weight) {
    pointSize_ = pointSize;
    weight_ = weight;
    setNeedsDisplay();
}

void ImageView::setContentTintColor(std::optional<Color> color) {
    tint_ = color;
    setNeedsDisplay();
}

std::optional<Size> ImageView::intrinsicContentSize() const {
    if (!hasImage()) return Size{0, 0};
    // The same 1.2 factor sizes the glyph in draw, so a 10 point symbol exactly fills a view of
    // this size, 12 by 12.
    return Size{pointSize_ * 1.2, pointSize_ * 1.2};
}

void ImageView::draw(cairo_t* cr) {
    if (!hasImage()) return;
    // The glyph is as large as its point size asks, centred in the view.
    double side = std::min({pointSize_ * 1.2, bounds().width(), bounds().height()});
    Rect r{(bounds().width() - side) / 2, (bounds().height() - side) / 2, side, side};
    drawSymbol(cr, *symbolName_, r, tint_.value_or(system_color::label));
}

} // namespace kit
