/*
 * Converts, compares and prints rational times, with equality and ordering both resting on one
 * exact integer comparison, so 1/2 and 2/4 are equal.
 */
#include "kit/media/MediaTime.hpp"

namespace kit {

double MediaTime::seconds() const {
    if (!isValid()) return 0;
    return static_cast<double>(value) / timescale;
}

bool operator==(const MediaTime& a, const MediaTime& b) { return (a <=> b) == std::strong_ordering::equal; }

std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b) {
    // Two invalid times compare equal, and an invalid one sorts before a valid one, since false
    // orders below true.
    if (!a.isValid() || !b.isValid()) return a.isValid() <=> b.isValid();
    // Cross-multiplied in 128 bits so large values and timescales cannot overflow.
    __int128 lhs = static_cast<__int128>(a.value) * b.timescale;
    __int128 rhs = static_cast<__int128>(b.value) * a.timescale;
    return lhs <=> rhs;
}

std::ostream& operator<<(std::ostream& os, const MediaTime& t) {
    if (!t.isValid()) return os << "invalid time";
    return os << t.value << "/" << t.timescale;
}

} // namespace kit
