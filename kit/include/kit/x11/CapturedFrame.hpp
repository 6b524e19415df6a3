#pragma once
// What a capture worker hands out for each frame: a BGRA buffer from its pool (shared;
// the pool reuses it only once nobody else holds it) and the frame's information.

#include "kit/base/Geometry.hpp"
#include "kit/capture/FrameInfo.hpp"
#include "kit/media/PixelBuffer.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace kit::x11 {

struct CapturedFrame {
    FrameStatus status = FrameStatus::complete;
    // None for idle frames.
    std::shared_ptr<PixelBuffer> buffer;
    // The source window's frame in global points.
    Rect screenRect;
    // Where the image sits in the buffer, in buffer pixels (origin top left).
    std::optional<Rect> contentRect;
    // Monotonic seconds.
    double presentationTime = 0;
};

struct CaptureConfiguration {
    int width = 0;
    int height = 0;
    double minimumFrameInterval = 1.0 / 60.0;
    int queueDepth = 3;
    bool operator==(const CaptureConfiguration&) const = default;
};

} // namespace kit::x11
