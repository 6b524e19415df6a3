#pragma once
// Capture on the real desktop: each kit stream gets a native stream that runs one capture
// worker on its window and hands the worker's frames to the stream as sample buffers.

#include "kit/backend/CaptureBackend.hpp"
#include "kit/capture/StreamConfiguration.hpp"
#include "kit/media/SampleBuffer.hpp"
#include "kit/x11/CapturedFrame.hpp"
#include "kit/x11/ScreenGeometry.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kit::x11 {

class X11CaptureBackend final : public backend::CaptureBackend {
public:
    // `space` answers the desktop's current coordinates (screens may change).
    X11CaptureBackend(std::string displayName, std::function<CoordinateSpace()> space);

    std::unique_ptr<backend::NativeCaptureStream> createStream(const std::weak_ptr<Stream>& stream,
                                                               const ContentFilterRef& filter,
                                                               const StreamConfiguration& configuration) override;

private:
    std::string displayName_;
    std::function<CoordinateSpace()> space_;
};

// The worker's settings for a stream configuration.
CaptureConfiguration workerConfiguration(const StreamConfiguration& configuration);
// A frame as the stream delivers it: the picture (none for idle frames) and the frame
// information as the first sample attachment.
SampleBufferRef makeSampleBuffer(const CapturedFrame& frame, const StreamConfiguration& configuration, double scaleFactor);

} // namespace kit::x11
