#pragma once
// The outline of a camera pin; carried by the pin model and the pinned window.

#include "Models/RawValue.hpp"

#include <array>
#include <string_view>

namespace kestrow {

enum class CameraPinShape { circle, roundedSquare };

constexpr std::string_view rawValue(CameraPinShape shape) {
    switch (shape) {
    case CameraPinShape::circle: return "circle";
    case CameraPinShape::roundedSquare: return "roundedSquare";
    }
    return "circle";
}

template <>
struct RawValueCases<CameraPinShape> {
    static constexpr std::array<CameraPinShape, 2> all{CameraPinShape::circle, CameraPinShape::roundedSquare};
};

} // namespace kestrow
