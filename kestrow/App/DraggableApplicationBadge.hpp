#pragma once
// The running application's icon and name, which the user drags to install it.

#include "kit/ui/View.hpp"

#include <filesystem>

namespace kestrow {

struct DraggableApplicationBadge {
    std::filesystem::path applicationURL;

    kit::ui::AnyView body() const;
};

// Kestrow's icon drawn at `side` points: a blue rounded square holding a pin.
kit::ui::AnyView applicationIcon(double side);

} // namespace kestrow
