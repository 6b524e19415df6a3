#pragma once
// The backdrop behind a camera pin; carried by the pin model and the pinned window.

#include "Models/RawValue.hpp"

#include <array>
#include <string_view>

namespace kestrow {

enum class CameraBackdrop { none, blurred, midnight, sunrise };

constexpr std::string_view rawValue(CameraBackdrop backdrop) {
    switch (backdrop) {
    case CameraBackdrop::none: return "none";
    case CameraBackdrop::blurred: return "blurred";
    case CameraBackdrop::midnight: return "midnight";
    case CameraBackdrop::sunrise: return "sunrise";
    }
    return "none";
}

template <>
struct RawValueCases<CameraBackdrop> {
    static constexpr std::array<CameraBackdrop, 4> all{CameraBackdrop::none, CameraBackdrop::blurred,
                                                       CameraBackdrop::midnight, CameraBackdrop::sunrise};
};

} // namespace kestrow
