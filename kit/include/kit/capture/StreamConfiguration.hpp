#pragma once
// How a capture stream delivers its frames: output size, pacing, pixel format and what is
// drawn into them. Compared field by field; frame intervals compare as times.

#include "kit/media/MediaTime.hpp"

#include <cstdint>
#include <string>

namespace kit {

enum class CaptureResolution { automatic, best, nominal };
enum class CaptureDynamicRange { sdr, hdrLocalDisplay, hdrCanonicalDisplay };

// Four-character pixel format codes.
inline constexpr std::uint32_t fourCharCode(const char (&c)[5]) {
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}
inline constexpr std::uint32_t kPixelFormat32BGRA = fourCharCode("BGRA");

struct StreamConfiguration {
    // Output size in pixels.
    int width = 1920;
    int height = 1080;
    // An invalid interval delivers frames as fast as the source changes.
    MediaTime minimumFrameInterval = MediaTime::invalid();
    int queueDepth = 8;
    std::uint32_t pixelFormat = kPixelFormat32BGRA;
    bool scalesToFit = false;
    bool preservesAspectRatio = true;
    bool showsCursor = true;
    bool showMouseClicks = false;
    bool capturesAudio = false;
    bool captureMicrophone = false;
    CaptureResolution captureResolution = CaptureResolution::automatic;
    CaptureDynamicRange captureDynamicRange = CaptureDynamicRange::sdr;
    bool ignoreShadowsSingleWindow = false;
    bool ignoreGlobalClipSingleWindow = false;
    std::string streamName;

    bool operator==(const StreamConfiguration&) const = default;
};

} // namespace kit
