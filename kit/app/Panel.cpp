/*
 * Turns the floating flag into a window level, floating or normal.
 */
#include "kit/app/Panel.hpp"

namespace kit {

void Panel::setFloatingPanel(bool floating) {
    floatingPanel_ = floating;
    setLevel(floating ? window_level::floating : window_level::normal);
}

} // namespace kit
