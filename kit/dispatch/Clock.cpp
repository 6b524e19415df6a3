/*
 * Reads the system's monotonic clock as fractional seconds, so 5 s and 250000000 ns give 5.25.
 */
#include "kit/dispatch/Clock.hpp"

#include <time.h>

namespace kit {

double MonotonicClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace kit
