#pragma once
// The label of the menu-bar item: the glyph, marked while the pin manager holds capture
// resources, and the accessibility label that says so.

#include "kit/ui/View.hpp"

#include <memory>

namespace kestrow {

class PinManager;

struct KestrowMenuBarLabel {
    std::shared_ptr<PinManager> pinManager;

    kit::ui::AnyView body(kit::ui::Scope& scope) const;
};

} // namespace kestrow
