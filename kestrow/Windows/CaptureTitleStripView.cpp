/*
 * Supplies the parts of the title strip and the container that centres it in the title bar. Sizes
 * flow upwards: the elements, badge and label fix or limit their own widths, the strip stacks
 * them, and the container reads the strip's fitting height during layout.
 */
#include "Windows/CaptureTitleStripView.hpp"

#include "kit/app/Layer.hpp"

#include <algorithm>
#include <cmath>

namespace kestrow {

// The same size serves as the initial frame and, through `intrinsicContentSize`, as the size
// reported to a layout.
TitleStripElement::TitleStripElement(kit::Size size, std::string accessibilityLabel) : View({{0, 0}, size}), size_(size) {
    setAccessibilityLabel(std::move(accessibilityLabel));
}

TitleStripBadge::TitleStripBadge() : StackView(kit::StackOrientation::horizontal) {
    setAlignment(kit::StackAlignment::center);
    setSpacing(4);
    setEdgeInsets({2, 7, 2, 7});
    setWantsLayer(true);
    layer()->setBackgroundColor(titlebar_color::systemBlue);
    layer()->setCornerRadius(7);
}

// The width ignores the badge's content, so a longer text needs a larger `kWidth`; only the height
// comes from the stack.
kit::Size TitleStripBadge::fittingSize() { return {kWidth, StackView::fittingSize().height}; }

void TitleStripBadge::draw(cairo_t* cr) {
    // The layer fills the background; the pill is drawn here too so it shows without one.
    kit::Rect b = bounds();
    // Half the height is the upper limit, so that the corner arcs can't overlap: a badge 10 high
    // gets a radius of 5.
    double r = std::min(7.0, b.height() / 2);
    // Starts without a current point, so no stray line leads into the first arc. The arcs run
    // clockwise from the top right corner, and cairo joins them with the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.maxX() - r, b.minY() + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.maxX() - r, b.maxY() - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.minX() + r, b.maxY() - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.minX() + r, b.minY() + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    auto c = titlebar_color::systemBlue;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_fill(cr);
}

TitleStripLabel::TitleStripLabel(std::string title) : Label(std::move(title)) {
    setFrame({{0, 0}, *TitleStripLabel::intrinsicContentSize()});
}

std::optional<kit::Size> TitleStripLabel::intrinsicContentSize() const {
    kit::Size s = *Label::intrinsicContentSize();
    // A natural width of 40 becomes 72, 120 stays, and 300 becomes 250.
    return kit::Size{std::clamp(s.width, kMinimumWidth, kMaximumWidth), s.height};
}

TitleStripView::TitleStripView() : StackView(kit::StackOrientation::horizontal) {
    setAlignment(kit::StackAlignment::center);
    setSpacing(6);
    setEdgeInsets({0, 8, 0, 8});
}

// The strip must not be null, since `layout` and `strip()` dereference it.
TitleStripContainer::TitleStripContainer(std::shared_ptr<TitleStripView> strip)
    : VisualEffectView({0, 0, 400, 28}), strip_(std::move(strip)) {
    setMaterial(kit::Material::headerView);
    setBlendingMode(kit::BlendingMode::withinWindow);
    setState(kit::VisualEffectState::active);
    setEmphasized(true);
    addSubview(strip_);
}

void TitleStripContainer::layout() {
    // A strip 20 high in the 28-point container starts at y = 4.
    double height = strip_->fittingSize().height;
    strip_->setFrame({0, (bounds().height() - height) / 2, bounds().width(), height});
}

} // namespace kestrow
