#pragma once
// How a capture stream delivers its frames: output size, pacing, pixel format and what is
// drawn into them. Compared field by field; frame intervals compare as times.

#include "kit/base/FourCharCode.hpp"
#include "kit/media/MediaTime.hpp"

#include <cstdint>
#include <string>

namespace kit {

enum class CaptureResolution { automatic, best, nominal };
enum class CaptureDynamicRange { sdr, hdrLocalDisplay, hdrCanonicalDisplay };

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
