#pragma once
// The pin session's opacity rules, shared by the opacity popover and the menu.

#include <algorithm>
#include <array>

namespace kestrow {

class PinSession {
public:
    static constexpr std::array<double, 4> opacityPresets{0.25, 0.5, 0.75, 1.0};
    static double clampedOpacity(double value) { return std::min(std::max(value, 0.25), 1.0); }
};

} // namespace kestrow
