#pragma once
// The opacity popover of the control shelf: the current percent, the four presets and a
// continuous slider; every change is reported at once.

#include "kit/ui/View.hpp"

#include <functional>

namespace kestrow {

class OpacityControlPopover {
public:
    OpacityControlPopover(double initialOpacity, std::function<void(double)> onOpacityChange);

    kit::ui::AnyView body(kit::ui::Scope& scope) const;

    std::function<void(double)> onOpacityChange;

private:
    static void setOpacity(const kit::ui::State<double>& opacity, const std::function<void(double)>& onChange, double value);
    double initialOpacity_;
};

} // namespace kestrow
