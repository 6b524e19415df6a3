#pragma once
// Where a pin stands with its source, and what its window shows for that.

#include <string_view>

namespace kestrow {

enum class PinSessionStatus { starting, live, sourceUnavailable, screenAccessRemoved };

std::string_view displayName(PinSessionStatus status);
// Every status but live hides the video behind a placeholder.
constexpr bool showsPlaceholder(PinSessionStatus status) { return status != PinSessionStatus::live; }
constexpr bool showsScreenAccessRecovery(PinSessionStatus status) {
    return status == PinSessionStatus::screenAccessRemoved;
}

} // namespace kestrow
