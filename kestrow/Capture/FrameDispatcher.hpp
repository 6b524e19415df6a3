#pragma once
// Carries a capture engine's frames from its sample queue to the render sink, and keeps
// the source size last accepted as a real change. Its lock guards exactly those two
// fields and is never held while a frame is enqueued.

#include "Capture/VideoRenderSink.hpp"
#include "kit/base/Geometry.hpp"
#include "kit/media/SampleBuffer.hpp"

#include <memory>
#include <mutex>
#include <optional>

namespace kestrow {

class FrameDispatcher {
public:
    void attach(std::shared_ptr<VideoRenderSink> sink);
    std::shared_ptr<VideoRenderSink> detach();
    // Hands the frame to the sink, if one is attached; otherwise drops it.
    void render(const kit::SampleBufferRef& sampleBuffer, std::optional<kit::Rect> contentRect);
    void resetObservedContentSize(std::optional<kit::Size> size);
    // True (and the size recorded) when `size` differs enough from the last accepted one.
    bool hasMeaningfulContentSizeChange(kit::Size size);

private:
    std::mutex lock_;
    std::shared_ptr<VideoRenderSink> sink_;
    std::optional<kit::Size> lastObservedContentSize_;
};

} // namespace kestrow
