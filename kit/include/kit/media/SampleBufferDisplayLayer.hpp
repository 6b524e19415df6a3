#pragma once
// A layer that shows the latest sample its renderer was given: the picture trimmed to the
// clean aperture its format description carries, scaled by the video gravity into the
// layer's bounds. Samples arrive on any one thread; the layer asks the main thread to
// redraw, at most once per main-loop turn.

#include "kit/app/Layer.hpp"
#include "kit/media/SampleBufferVideoRenderer.hpp"

#include <atomic>
#include <memory>

namespace kit {

enum class VideoGravity { resize, resizeAspect, resizeAspectFill };

class SampleBufferDisplayLayer : public Layer {
public:
    static std::shared_ptr<SampleBufferDisplayLayer> make();
    // Use make(): the layer must be shared before its renderer can ask for redraws.
    SampleBufferDisplayLayer() = default;

    const std::shared_ptr<SampleBufferVideoRenderer>& sampleBufferRenderer() const { return renderer_; }
    VideoGravity videoGravity() const { return videoGravity_; }
    void setVideoGravity(VideoGravity gravity);

    // Where the picture lands in the layer's bounds (y down, as draw() sees them), or none
    // without a picture.
    std::optional<Rect> displayedPictureRect() const;

    void draw(cairo_t* cr) const override;

private:
    std::shared_ptr<SampleBufferVideoRenderer> renderer_ = std::make_shared<SampleBufferVideoRenderer>();
    VideoGravity videoGravity_ = VideoGravity::resizeAspect;
    std::shared_ptr<std::atomic<bool>> redrawPending_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kit
