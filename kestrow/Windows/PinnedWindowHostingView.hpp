#pragma once
// The content view of a pin's panel: hosts the mirror view, reports the pointer over the
// pin, shows resize cursors along its edges and, for borderless pins the window system
// does not resize, resizes the panel by hand from edge drags.

#include "Windows/ManualFrameResize.hpp"
#include "Windows/PinnedResizeEdges.hpp"
#include "kit/ui/HostingView.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kestrow {

class PinnedWindowHostingView : public kit::ui::HostingView {
public:
    explicit PinnedWindowHostingView(kit::ui::AnyView rootView = kit::ui::AnyView());

    std::function<void(bool)> onHoverChange;
    std::function<void(bool)> onManualResizeStateChange;

    bool usesManualFrameResize() const { return usesManualFrameResize_; }
    void setUsesManualFrameResize(bool uses);
    const std::shared_ptr<kit::TrackingArea>& hoverTrackingArea() const { return hoverTrackingArea_; }
    std::optional<PinnedResizeEdges> activeResizeEdges() const { return resize_.activeEdges(); }
    kit::Point resizeStartMouseLocation() const { return resize_.startMouseLocation(); }
    kit::Rect resizeStartWindowFrame() const { return resize_.startWindowFrame(); }
    bool isEditingCrop() const { return isEditingCrop_; }
    void setEditingCrop(bool editing);

    PinnedResizeEdges resizeEdges(kit::Point pointInView) const;
    static kit::Rect resizedFrame(kit::Rect start, kit::Point mouseLocation, kit::Point startMouseLocation,
                                  PinnedResizeEdges edges, const kit::Window& window);

    void resetCursorRects() override;
    bool acceptsFirstMouse(const kit::Event& event) const override;
    void updateTrackingAreas() override;
    kit::View* hitTest(kit::Point point) override;
    void mouseEntered(const kit::Event& event) override;
    void mouseExited(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    void mouseDown(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void mouseUp(const kit::Event& event) override;

private:
    bool contentTakesPress(kit::Point local);

    bool usesManualFrameResize_ = false;
    std::shared_ptr<kit::TrackingArea> hoverTrackingArea_;
    ManualFrameResize resize_;
    bool isEditingCrop_ = false;
};

// The tracking area both hosting views keep for hover.
std::shared_ptr<kit::TrackingArea> makeHoverTrackingArea(kit::View* owner);

} // namespace kestrow
