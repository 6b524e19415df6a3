#pragma once
// A rational media time (value / timescale seconds) and the timing of one sample.
// Times compare by the instant they stand for, so 1/30 equals 2/60.

#include <compare>
#include <cstdint>
#include <ostream>

namespace kit {

struct MediaTime {
    std::int64_t value = 0;
    // Zero or negative: an invalid time.
    std::int32_t timescale = 0;

    static constexpr MediaTime make(std::int64_t value, std::int32_t timescale) { return {value, timescale}; }
    static constexpr MediaTime invalid() { return {}; }
    static constexpr MediaTime zero() { return {0, 1}; }

    constexpr bool isValid() const { return timescale > 0; }
    double seconds() const;

    // Invalid times are equal to each other and ordered before every valid time.
    friend bool operator==(const MediaTime& a, const MediaTime& b);
    friend std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b);
};

std::ostream& operator<<(std::ostream&, const MediaTime&);

struct SampleTimingInfo {
    MediaTime duration;
    MediaTime presentationTimeStamp;
    MediaTime decodeTimeStamp;
    bool operator==(const SampleTimingInfo&) const = default;
};

} // namespace kit
