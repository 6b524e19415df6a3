#pragma once
// The card of a permission page: a round icon badge, a title, an explanation and the
// caller's controls under them. Title and message are shown as given.

#include "kit/ui/View.hpp"

#include <string>

namespace kestrow {

struct PermissionMessage {
    std::string icon;
    kit::Color iconColor;
    std::string title;
    std::string message;
    kit::ui::AnyView actions;

    kit::ui::AnyView body() const;
};

// A round badge of thin material with a tinted ring and symbol, casting a tinted shadow;
// the onboarding pages share it at their own sizes.
kit::ui::AnyView permissionBadge(const std::string& symbol, kit::Color color, double diameter, double symbolSize,
                                 double ringOpacity);

} // namespace kestrow
