#pragma once
// A drawing of a small live pin floating over the corner of an ordinary window. Once on
// screen the pin bobs and its LIVE dot pulses, unless Reduce Motion is on.

#include "kit/ui/View.hpp"

namespace kestrow {

struct KestrowIllustration {
    static constexpr double floatPeriod = 2.6;
    static constexpr double pulsePeriod = 1.6;

    kit::ui::AnyView body(kit::ui::Scope& scope) const;
};

} // namespace kestrow
