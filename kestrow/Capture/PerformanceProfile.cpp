/*
 * Steps the output size down at two pins, then size and frame rate at three.
 */
#include "Capture/PerformanceProfile.hpp"

namespace kestrow {

PerformanceProfile PerformanceProfile::activePinCount(int pins) {
    // Zero and negative counts land here too.
    if (pins < 2) return {30, {2560, 1600}, 3};
    if (pins == 2) return {30, {1920, 1200}, 3};
    return {24, {1600, 1000}, 3};
}

} // namespace kestrow
