/*
 * Builds a shelf icon button and the divider between buttons as chains of view modifiers, with the
 * icon colour chosen by foregroundStyle().
 */
#include "Windows/PinControlButton.hpp"

namespace kestrow {

using namespace kit::ui;

// The checks go by priority: a destructive button stays red even when disabled, and a disabled one
// takes the secondary style even when active.
ShapeStyle PinControlButton::foregroundStyle() const {
    if (role == ButtonRole::destructive) return colors::red;
    if (!isEnabled) return ShapeStyle::secondary();
    if (isActive) return ShapeStyle::accent();
    return ShapeStyle::primary();
}

AnyView PinControlButton::body() const {
    // The click handler keeps its own copy of the action, since this struct may be a temporary
    // that is gone by then.
    auto act = action;
    return Button(Image(systemImage).font(Font::system(12, Weight::semibold)).frame(28, 28).contentShape(Rectangle()), role,
                  [act] {
                      if (act) act();
                  })
        .buttonStyle(ButtonStyle::plain)
        .disabled(!isEnabled)
        .foregroundStyle(foregroundStyle())
        .background(If(isActive, Circle().fill(ShapeStyle::accent().withOpacity(0.24))))
        .help(title)
        .accessibilityLabel(title)
        .accessibilityHint(accessibilityHint.value_or(""));
}

AnyView PinControlDivider::body() const {
    return Divider().frame(std::nullopt, 18).padding(Edges::horizontal(), 2).accessibilityHidden(true);
}

} // namespace kestrow
