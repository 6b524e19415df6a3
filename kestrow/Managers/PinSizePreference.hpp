/*
 * Declares the pin sizes with their conversions to text and width, and lists them for
 * RawValueCases.
 */
#pragma once
// The preferred width of a new pin, in points.

#include "Models/RawValue.hpp"

#include <array>
#include <string_view>

namespace kestrow {

enum class PinSizePreference { compact, standard, large };

std::string_view rawValue(PinSizePreference size);
std::string_view displayName(PinSizePreference size);
double width(PinSizePreference size);

template <>
struct RawValueCases<PinSizePreference> {
    // A size added to the enum must be added here too, with the count raised.
    static constexpr std::array<PinSizePreference, 3> all{PinSizePreference::compact, PinSizePreference::standard,
                                                          PinSizePreference::large};
};

} // namespace kestrow
