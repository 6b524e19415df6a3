/*
 * Stacks a transparent drag view over the drawn icon and name, so that what the user sees and what
 * receives the mouse are separate layers.
 */
#include "App/DraggableApplicationBadge.hpp"

#include "App/ApplicationFileDragSource.hpp"

namespace kestrow {

using namespace kit::ui;

AnyView applicationIcon(double side) {
    // Sizes scale with the side: at 42 points the corner radius is 9.45 and the pin's font size
    // 21.
    auto shape = RoundedRectangle(side * 0.225, CornerStyle::continuous);
    return shape
        .fill(ShapeStyle::linearGradient({{colors::blue, 0}, {colors::indigo, 1}}, UnitPoint::top(), UnitPoint::bottom()))
        .overlay(Image("pin.fill").font(Font::system(side * 0.5, Weight::semibold)).foregroundStyle(colors::white))
        .frame(side, side);
}

AnyView DraggableApplicationBadge::body() const {
    // The drawn layer ignores hits, leaving the mouse to the drag source, which comes last in the
    // stack and so lies on top.
    return ZStack({VStack(HorizontalAlignment::center, 3, {applicationIcon(42), Text("Kestrow").font(Font::caption()).lineLimit(1)})
                       .allowsHitTesting(false),
                   AnyView(ApplicationFileDragSource{applicationURL}).frame(62, 64)})
        .frame(62, std::nullopt)
        .contentShape(Rectangle())
        .help("Drag Kestrow to Applications")
        .accessibilityLabel("Draggable Kestrow application")
        .accessibilityHint("Drag to Applications");
}

} // namespace kestrow
