/*
 * Starts a copy-only file drag on the first drag event of a gesture and hosts the view that does
 * so. The isDragging flag swallows the further drag events until the session ends or the mouse
 * goes down again.
 */
#include "App/ApplicationFileDragSource.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/ui/Representable.hpp"

namespace kestrow {

void ApplicationFileDragSourceNSView::mouseDown(const kit::Event&) {
    kit::assertMainThread();
    isDragging = false;
}

void ApplicationFileDragSourceNSView::mouseDragged(const kit::Event&) {
    kit::assertMainThread();
    if (isDragging) return;
    isDragging = true;
    const kit::Rect b = bounds();
    // Centres a 64-point drag image on the view: bounds of 62 by 64 at the origin give x = 31 - 32
    // = -1 and y = 0.
    kit::DraggingItem item{applicationURL, {b.midX() - 32, b.midY() - 32, 64, 64}, applicationURL.string()};
    auto self = std::static_pointer_cast<ApplicationFileDragSourceNSView>(shared_from_this());
    kit::DragManager::shared().beginDraggingSession({item}, std::weak_ptr<kit::DraggingSource>(self));
}

unsigned ApplicationFileDragSourceNSView::draggingSourceOperationMask(bool) const { return kit::drag_operation::copy; }

void ApplicationFileDragSourceNSView::draggingSessionEnded() { isDragging = false; }

kit::ui::AnyView ApplicationFileDragSource::body() const {
    // Copied so that the closures do not refer back to this struct.
    auto url = applicationURL;
    return kit::ui::Representable<ApplicationFileDragSourceNSView>(
        [url] { return std::make_shared<ApplicationFileDragSourceNSView>(url); },
        [url](ApplicationFileDragSourceNSView& view) { view.applicationURL = url; });
}

} // namespace kestrow
