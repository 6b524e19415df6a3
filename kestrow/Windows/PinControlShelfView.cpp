/*
 * Assembles the shelf strip from the struct's values and sends clicks out through its callbacks.
 * One boolean state, made in body(), is shared by the opacity button that flips it, the popover
 * bound to it and the onChange hook that reports it to the owner.
 */
#include "Windows/PinControlShelfView.hpp"

#include "Windows/OpacityControlPopover.hpp"
#include "Windows/PinControlButton.hpp"
#include "kit/ui/Controls.hpp"

#include <string>

namespace kestrow {

using namespace kit::ui;

// Used for both the fill and the outline, so a change of corners keeps them aligned.
Shape PinControlShelfView::controlShelfShape() { return UnevenRoundedRectangle(5, 14, 14, 5, CornerStyle::continuous); }

void PinControlShelfView::reportKeepsVisible(bool showsOpacityControl) const {
    if (onKeepsVisibleChange) onKeepsVisibleChange(showsOpacityControl);
}

// The popover starts from a copy of the opacity taken when this button was built and then keeps
// its own state. The icon takes the accent below 0.99, so 0.98 is tinted and 0.995 is not.
AnyView PinControlShelfView::opacityControl(const State<bool>& shows) const {
    int percent = static_cast<int>(opacity * 100);
    double initial = opacity;
    auto onChange = onOpacityChange;
    return Button(Image("circle.lefthalf.filled").font(Font::system(12, Weight::semibold)).frame(28, 28).contentShape(Rectangle()),
                  [shows] { shows.set(!shows.get()); })
        .buttonStyle(ButtonStyle::plain)
        .foregroundStyle(opacity < 0.99 ? ShapeStyle::accent() : ShapeStyle::primary())
        .help("Opacity · " + std::to_string(percent) + "%")
        .accessibilityLabel("Opacity")
        .accessibilityValue(std::to_string(percent) + " percent")
        .popover(shows.binding(), [initial, onChange] { return AnyView(OpacityControlPopover(initial, onChange)); });
}

AnyView PinControlShelfView::standardActionStrip(const State<bool>& shows) const {
    // With a full crop the button reads Crop and is not highlighted; with any other it reads Edit
    // Crop and is.
    bool full = cropState.isFull();
    return HStack(VerticalAlignment::center, 3,
                  {If(sourceKind == CaptureSourceMetadata::Kind::window,
                      AnyView(PinControlButton{full ? "Crop" : "Edit Crop", "crop", !full, true, std::nullopt, std::nullopt, onBeginCrop})),
                   opacityControl(shows), AnyView(PinControlDivider{}),
                   AnyView(PinControlButton{"Close Pin", "xmark.circle.fill", false, true, ButtonRole::destructive, std::nullopt, onClose})});
}

AnyView PinControlShelfView::body(Scope& scope) const {
    auto shows = scope.state(false);
    if (zoomState) scope.observe(*zoomState);
    // The onChange handler can run after this value is gone, so it captures a copy instead of
    // this.
    PinControlShelfView self = *this;
    return standardActionStrip(shows)
        .padding(Edges::horizontal(), 9)
        .padding(Edges::vertical(), 6)
        .background(ShapeStyle::of(Material::regular), controlShelfShape())
        .overlay(controlShelfShape().stroke(ShapeStyle::primary().withOpacity(0.12), 0.5))
        .shadow(kit::Color::white(0, 0.22), 9, 0, 3)
        .fixedSize()
        .padding(3)
        .contentShape(Rectangle())
        .onChange<bool>(shows.get(), [self, shows] { self.reportKeepsVisible(shows.get()); })
        .accessibilityElement(Accessibility::Children::contain);
}

} // namespace kestrow
