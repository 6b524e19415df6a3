/*
 * Gives the text that a pin's window shows for each status, with "Live" for a value outside the
 * enum.
 */
#include "Models/PinSessionStatus.hpp"

namespace kestrow {

std::string_view displayName(PinSessionStatus status) {
    switch (status) {
    case PinSessionStatus::starting: return "Starting live mirror…";
    case PinSessionStatus::live: return "Live";
    case PinSessionStatus::sourceUnavailable: return "Source window unavailable";
    case PinSessionStatus::screenAccessRemoved: return "Screen access was removed";
    }
    return "Live";
}

} // namespace kestrow
