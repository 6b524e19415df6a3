#pragma once
// What the views and the renderer hold instead of the pinned window controller: it passes
// hover, keep-visible and address-bar requests on while the controller exists.

#include <functional>
#include <memory>

namespace kestrow {

class PinnedWindowController;

class PinnedWindowHoverRelay {
public:
    std::weak_ptr<PinnedWindowController> controller;

    void mirrorHoverChanged(bool hovering) const;
    void shelfHoverChanged(bool hovering) const;
    void shelfPresentationChanged(bool presented) const;
    // Completes with false when the controller is gone.
    void toggleAddressBar(std::function<void(bool)> completion) const;
};

} // namespace kestrow
