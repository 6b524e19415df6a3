#pragma once
// The screen corner a pin is placed in: the preferred corner of new pins and the target of
// the move-to-corner commands. Listed in the order the Settings picker shows.

#include "Models/RawValue.hpp"

#include <array>
#include <string_view>

namespace kestrow {

enum class PinnedWindowPlacement { topLeft, topRight, bottomLeft, bottomRight };

std::string_view rawValue(PinnedWindowPlacement placement);
std::string_view displayName(PinnedWindowPlacement placement);

template <>
struct RawValueCases<PinnedWindowPlacement> {
    static constexpr std::array<PinnedWindowPlacement, 4> all{
        PinnedWindowPlacement::topLeft, PinnedWindowPlacement::topRight, PinnedWindowPlacement::bottomLeft,
        PinnedWindowPlacement::bottomRight};
};

} // namespace kestrow
