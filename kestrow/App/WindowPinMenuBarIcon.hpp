#pragma once
// The menu-bar glyph: a window with a pin, and a dot while capture resources are held.

#include "kit/ui/View.hpp"

namespace kestrow {

struct WindowPinMenuBarIcon {
    bool isActive = false;

    static constexpr double kWidth = 18;
    static constexpr double kHeight = 16;
    static constexpr double kDotSize = 4;

    kit::ui::AnyView body() const;
};

} // namespace kestrow
