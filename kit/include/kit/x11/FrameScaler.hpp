#pragma once
// Puts a window image into an output buffer: scaled to fit with its aspect kept, centred,
// the rest cleared; depth-24 sources come out opaque.

#include "kit/base/Geometry.hpp"

#include <cstdint>

namespace kit::x11 {

struct SourceImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    // 24: the alpha byte is undefined and forced opaque; 32: premultiplied alpha.
    int depth = 24;
};

struct TargetImage {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
};

// The placed image, in whole buffer pixels.
Rect aspectFitRect(int sourceWidth, int sourceHeight, int width, int height);

// Returns the content rectangle.
Rect scaleInto(const SourceImage& source, const TargetImage& target);

} // namespace kit::x11
