#pragma once
// What a capture worker hands out for each frame: a BGRA buffer from its pool (shared;
// the pool reuses it only once nobody else holds it) and the frame's information.

#include "kit/base/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kit::x11 {

struct FrameBuffer {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    // Premultiplied BGRA, rows top to bottom.
    std::vector<std::uint8_t> pixels;
};

// The raw values the application reads from the frame information.
enum class FrameStatus : int { complete = 0, idle = 1, blank = 2, suspended = 3, started = 4, stopped = 5 };

struct CapturedFrame {
    FrameStatus status = FrameStatus::complete;
    // None for idle frames.
    std::shared_ptr<const FrameBuffer> buffer;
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
