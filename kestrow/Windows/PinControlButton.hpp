#pragma once
// A round icon button of the control shelf, with its tooltip and accessibility texts.

#include "kit/ui/Controls.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrow {

struct PinControlButton {
    std::string title;
    std::string systemImage;
    bool isActive = false;
    bool isEnabled = true;
    std::optional<kit::ui::ButtonRole> role;
    std::optional<std::string> accessibilityHint;
    std::function<void()> action;

    kit::ui::ShapeStyle foregroundStyle() const;
    kit::ui::AnyView body() const;
};

struct PinControlDivider {
    kit::ui::AnyView body() const;
};

} // namespace kestrow
