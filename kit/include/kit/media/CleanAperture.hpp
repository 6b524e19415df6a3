#pragma once
// The part of an image buffer meant to be shown, in pixels. The offsets place the
// aperture's centre relative to the buffer's centre (positive: right, and down the rows).

#include "kit/base/Geometry.hpp"

namespace kit {

struct CleanAperture {
    double width = 0;
    double height = 0;
    double horizontalOffset = 0;
    double verticalOffset = 0;

    // The aperture as a rectangle in a bufferWidth × bufferHeight buffer, whose origin is
    // the first pixel of the first row.
    Rect rectInBuffer(double bufferWidth, double bufferHeight) const {
        double cx = bufferWidth / 2 + horizontalOffset;
        double cy = bufferHeight / 2 + verticalOffset;
        return {cx - width / 2, cy - height / 2, width, height};
    }

    bool operator==(const CleanAperture&) const = default;
};

} // namespace kit
