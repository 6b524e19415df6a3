#pragma once
// The background of the welcome window: the window colour with two faint coloured glows.

#include "kit/ui/View.hpp"

namespace kestrow {

struct WelcomeBackdrop {
    kit::ui::AnyView body() const;
};

} // namespace kestrow
