/*
 * Implements a push button: its size, its drawing and its mouse tracking. A press highlights it,
 * dragging updates the highlight as the pointer leaves and returns, and a release inside the
 * bounds goes to performClick(), which runs the action. Setters that can change the natural size
 * also ask the superview for a new layout.
 */
#include "kit/app/Button.hpp"

#include "kit/base/MainThread.hpp"

#include <cmath>

namespace kit {

Button::Button(Rect frame) : View(frame) {}

void Button::setTitle(std::string title) {
    title_ = std::move(title);
    if (superview()) superview()->setNeedsLayout();
    setNeedsDisplay();
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A button disabled while pressed would otherwise stay highlighted, since mouseUp() returns
    // early when disabled.
    if (!enabled) highlighted_ = false;
    setNeedsDisplay();
}

void Button::setBezelStyle(BezelStyle s) {
    bezelStyle_ = s;
    setNeedsDisplay();
}

void Button::setControlSize(ControlSize s) {
    controlSize_ = s;
    if (superview()) superview()->setNeedsLayout();
    setNeedsDisplay();
}

void Button::setBordered(bool b) {
    bordered_ = b;
    setNeedsDisplay();
}

Font Button::font() const {
    switch (controlSize_) {
    case ControlSize::mini: return Font::system(9);
    case ControlSize::small: return Font::system(11);
    case ControlSize::regular: return Font::system(13);
    case ControlSize::large: return Font::system(15);
    }
    return Font::system(13);
}

std::optional<Size> Button::intrinsicContentSize() const {
    Size text = measureText(title_.empty() ? " " : title_, font());
    double height = 0;
    switch (controlSize_) {
    case ControlSize::mini: height = 16; break;
    case ControlSize::small: height = 19; break;
    case ControlSize::regular: height = 22; break;
    case ControlSize::large: height = 28; break;
    }
    double padding = controlSize_ == ControlSize::small || controlSize_ == ControlSize::mini ? 10 : 14;
    // The width is rounded up and padded on both sides: a small button with text 30.2 wide is 31 +
    // 20 = 51 by 19. An empty title leaves just the padding.
    return Size{std::ceil(title_.empty() ? 0 : text.width) + 2 * padding, height};
}

void Button::performClick() {
    assertMainThread();
    // Hidden and disabled buttons ignore clicks from code as well as from the mouse.
    if (!enabled_ || isHiddenOrHasHiddenAncestor() || !action_) return;
    // The action may replace itself or drop the button; run a copy.
    auto action = action_;
    // Holds the button until the action returns, even if the action removes it from its superview.
    auto keep = shared_from_this();
    action();
}

void Button::draw(cairo_t* cr) {
    Rect b = bounds();
    if (bordered_) {
        // The half-unit inset keeps the one-unit border stroke inside the bounds.
        addRoundedRect(cr, b.insetBy(0.5, 0.5), 5, CornerCurve::continuous);
        double shade = highlighted_ ? 0.85 : 1.0;
        cairo_set_source_rgba(cr, shade, shade, shade, enabled_ ? 1 : 0.6);
        // Keeps the path, so the stroke below can reuse it.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    Color text = enabled_ ? system_color::label : system_color::tertiaryLabel;
    drawText(cr, title_, font(), text, b.insetBy(4, 0), LineBreakMode::byTruncatingMiddle, true);
}

void Button::mouseDown(const Event&) {
    if (!enabled_) return;
    highlighted_ = true;
    setNeedsDisplay();
}

void Button::mouseDragged(const Event& e) {
    if (!enabled_) return;
    bool inside = bounds().contains(convertFromWindow(e.locationInWindow));
    if (inside != highlighted_) {
        highlighted_ = inside;
        setNeedsDisplay();
    }
}

void Button::mouseUp(const Event& e) {
    if (!enabled_) return;
    bool inside = bounds().contains(convertFromWindow(e.locationInWindow));
    highlighted_ = false;
    setNeedsDisplay();
    // Comes last because the action may drop the button; no member is touched afterwards.
    if (inside) performClick();
}

} // namespace kit
