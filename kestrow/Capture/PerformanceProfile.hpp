#pragma once
// Frame rate, output bound and queue depth of a stream, chosen by how many pins capture.

#include "kit/base/Geometry.hpp"

#include <cstdint>

namespace kestrow {

struct PerformanceProfile {
    std::int32_t framesPerSecond = 30;
    // In pixels.
    kit::Size maximumOutputSize{2560, 1600};
    int queueDepth = 3;

    static PerformanceProfile activePinCount(int pins);

    bool operator==(const PerformanceProfile&) const = default;
};

} // namespace kestrow
