/*
 * Draws one handle and turns its drag into new crops. It keeps only the crop the drag began with;
 * each result goes out through onChange, and the owner passes the current crop back in.
 */
#include "Windows/CropHandleView.hpp"

#include "Windows/CropGeometry.hpp"

#include <optional>

namespace kestrow {

using namespace kit::ui;

AnyView CropHandleView::body(Scope& scope) const {
    auto dragStart = scope.state<std::optional<CropState>>(std::nullopt);
    DragGesture drag;
    drag.minimumDistance = 0;
    // Captured by value, so the gesture does not depend on this struct's lifetime. The captured
    // crop matters only at the first change, when it becomes the start.
    drag.onChanged = [dragStart, crop = crop, handle = handle, source = sourceRect, onChange = onChange](const DragValue& v) {
        if (!dragStart.get()) dragStart.set(crop);
        if (onChange) onChange(CropGeometry::resized(*dragStart.get(), handle, v.translation, source));
    };
    // Without this the next drag would resize from the old start.
    drag.onEnded = [dragStart](const DragValue&) { dragStart.set(std::nullopt); };
    kit::Size target = handle.hitTargetSize(selectionRect);
    kit::Cursor cursor = handle.cursor();
    AnyView dot = Circle()
                      .fill(kit::Color::white(1))
                      .overlay(Circle().stroke(kit::Color::white(0, 0.55), 1))
                      .frame(11, 11)
                      .shadow(kit::Color::white(0, 0.5), 2);
    // The nearly clear layer fills the whole target around the small dot.
    return ZStack({ColorView(kit::Color::white(1, 0.001)), dot})
        .frame(target.width, target.height)
        .contentShape(Rectangle())
        .simultaneousGesture(drag)
        .onHover([cursor](bool inside) { (inside ? cursor : kit::Cursor::arrow()).set(); })
        .accessibilityLabel(handle.accessibilityName());
}

} // namespace kestrow
