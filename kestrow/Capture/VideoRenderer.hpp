#pragma once
// The view that shows one pin's live video: a sample-buffer display layer inside a
// clipping container, sized and offset so that exactly the pin's crop fills the view.
// Main thread only; its render sink is handed to the capture engine.

#include "Capture/VideoRenderSink.hpp"
#include "Models/CropState.hpp"
#include "kit/app/Layer.hpp"
#include "kit/app/TrackingArea.hpp"
#include "kit/app/View.hpp"
#include "kit/media/SampleBufferDisplayLayer.hpp"

#include <functional>
#include <memory>

namespace kestrow {

class VideoRenderer : public kit::View {
public:
    enum class ContentMode { aspectFit, aspectFill };
    // A point from the view's top-left corner, the view's size and the click count.
    using SourceClickHandler = std::function<void(kit::Point, kit::Size, int)>;

    explicit VideoRenderer(kit::Rect frame = {});

    const std::shared_ptr<VideoRenderSink>& renderSink() const { return renderSink_; }
    // Pointer entered (true) or left (false) the view.
    std::function<void(bool)> onHoverChange;
    const SourceClickHandler& onSourceClick() const { return onSourceClick_; }
    void setOnSourceClick(SourceClickHandler handler);

    kit::Layer& containerLayer() const { return *containerLayer_; }
    kit::SampleBufferDisplayLayer& displayLayer() const { return *displayLayer_; }
    const CropState& cropState() const { return cropState_; }
    kit::Size sourceSize() const { return sourceSize_; }
    ContentMode contentMode() const { return contentMode_; }
    bool showsFullSource() const { return showsFullSource_; }
    bool isPointerInside() const { return isPointerInside_; }

    // The size is used only for its aspect ratio, and only when both sides are positive.
    void setCropState(const CropState& crop, kit::Size sourceSize);
    void setShowsFullSource(bool shows);
    void setContentMode(ContentMode mode);
    void applyCurrentGeometry();

    // The display layer's frame for the given bounds (y up).
    static kit::Rect displayFrame(kit::Rect bounds, kit::Size sourceSize, const CropState& cropState,
                                  bool showsFullSource, ContentMode contentMode);
    static kit::Rect aspectFitRect(double aspectRatio, kit::Rect rect);
    static kit::Rect aspectFillRect(double aspectRatio, kit::Rect rect);

    std::shared_ptr<kit::Layer> makeBackingLayer() override { return containerLayer_; }
    void layout() override;
    void updateTrackingAreas() override;
    void mouseEntered(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    void mouseExited(const kit::Event& event) override;
    bool acceptsFirstMouse(const kit::Event& event) const override;
    void mouseDown(const kit::Event& event) override;
    void resetCursorRects() override;

private:
    void updateDisplayLayerFrame();
    void setPointerInside(bool inside);

    std::shared_ptr<VideoRenderSink> renderSink_;
    SourceClickHandler onSourceClick_;
    std::shared_ptr<kit::Layer> containerLayer_ = kit::Layer::make();
    std::shared_ptr<kit::SampleBufferDisplayLayer> displayLayer_ = kit::SampleBufferDisplayLayer::make();
    CropState cropState_ = CropState::full();
    kit::Size sourceSize_{16, 10};
    ContentMode contentMode_ = ContentMode::aspectFit;
    bool showsFullSource_ = false;
    std::shared_ptr<kit::TrackingArea> hoverTrackingArea_;
    bool isPointerInside_ = false;
};

} // namespace kestrow
