/*
 * Forwards each call through a weak pointer, locked so that the controller lives until the call
 * returns; hover and presentation changes are dropped once it is gone.
 */
#include "Windows/PinnedWindowHoverRelay.hpp"

#include "Windows/PinnedWindowController.hpp"

namespace kestrow {

void PinnedWindowHoverRelay::mirrorHoverChanged(bool hovering) const {
    if (auto c = controller.lock()) c->setMirrorHovering(hovering);
}

void PinnedWindowHoverRelay::shelfHoverChanged(bool hovering) const {
    if (auto c = controller.lock()) c->setShelfHovering(hovering);
}

void PinnedWindowHoverRelay::shelfPresentationChanged(bool presented) const {
    if (auto c = controller.lock()) c->setShelfPopoverPresented(presented);
}

void PinnedWindowHoverRelay::toggleAddressBar(std::function<void(bool)> completion) const {
    if (auto c = controller.lock()) {
        c->toggleAddressBar(std::move(completion));
    } else if (completion) {
        // Answers at once, so a caller waiting on the completion is not left hanging.
        completion(false);
    }
}

} // namespace kestrow
