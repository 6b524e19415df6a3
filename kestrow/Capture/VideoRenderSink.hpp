#pragma once
// Where a capture engine writes a pin's frames: it trims each frame to the part of the
// buffer that holds the source's picture and hands it to the display layer's renderer.
// Made on the main thread by the video renderer, then used only on the engine's serial
// sample queue, so its caches need no lock.

#include "kit/base/Geometry.hpp"
#include "kit/media/SampleBuffer.hpp"
#include "kit/media/SampleBufferVideoRenderer.hpp"
#include "kit/media/VideoFormatDescription.hpp"

#include <memory>
#include <optional>

namespace kestrow {

class VideoRenderSink {
public:
    // A buffer size and the rectangle of it a format description was made for.
    struct CleanAperture {
        int bufferWidth = 0;
        int bufferHeight = 0;
        kit::Rect rect;
        bool operator==(const CleanAperture&) const = default;
    };

    explicit VideoRenderSink(std::shared_ptr<kit::SampleBufferVideoRenderer> renderer);

    const std::shared_ptr<kit::SampleBufferVideoRenderer>& renderer() const { return renderer_; }

    // Shows the frame, trimmed to `contentRect` (buffer pixels) when that is a true part of it.
    void enqueue(const kit::SampleBufferRef& sampleBuffer, std::optional<kit::Rect> contentRect);
    // Takes the displayed image away and forgets the cached description.
    void flush();

    // The part of a bufferWidth × bufferHeight buffer to show for `contentRect`: none when
    // there is nothing to trim.
    static std::optional<kit::Rect> cleanAperture(std::optional<kit::Rect> contentRect, int bufferWidth,
                                                  int bufferHeight);

private:
    kit::SampleBufferRef sampleBufferWithCleanAperture(const kit::SampleBufferRef& sampleBuffer,
                                                       std::optional<kit::Rect> contentRect);

    std::shared_ptr<kit::SampleBufferVideoRenderer> renderer_;
    kit::VideoFormatDescriptionRef cachedFormatDescription_;
    std::optional<CleanAperture> cachedAperture_;
};

} // namespace kestrow
