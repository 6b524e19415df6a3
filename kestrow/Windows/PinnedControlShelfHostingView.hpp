#pragma once
// The content view of a pin's control shelf: hosts the shelf view and reports the pointer
// over the shelf. Takes the first click, so the shelf works while the application is not
// active.

#include "kit/ui/HostingView.hpp"

#include <functional>
#include <memory>

namespace kestrow {

class PinnedControlShelfHostingView : public kit::ui::HostingView {
public:
    explicit PinnedControlShelfHostingView(kit::ui::AnyView rootView = kit::ui::AnyView());

    std::function<void(bool)> onHoverChange;
    const std::shared_ptr<kit::TrackingArea>& hoverTrackingArea() const { return hoverTrackingArea_; }

    void updateTrackingAreas() override;
    void mouseEntered(const kit::Event& event) override;
    void mouseExited(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    bool acceptsFirstMouse(const kit::Event&) const override { return true; }

private:
    std::shared_ptr<kit::TrackingArea> hoverTrackingArea_;
};

} // namespace kestrow
