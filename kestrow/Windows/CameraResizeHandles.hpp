#pragma once
// The decorative resize dots shown on a hovered camera pin, at fixed unit positions.

#include "kit/ui/View.hpp"

#include <vector>

namespace kestrow {

struct CameraResizeHandles {
    struct Handle {
        int id = 0;
        double x = 0;  // unit coordinates of the pin, origin top left
        double y = 0;
        bool operator==(const Handle&) const = default;
    };
    std::vector<Handle> handles{{0, 0.055, 0.055}, {1, 0.5, 0.025},   {2, 0.945, 0.055}, {3, 0.975, 0.5},
                                {4, 0.945, 0.945}, {5, 0.5, 0.975}, {6, 0.055, 0.945}, {7, 0.025, 0.5}};

    kit::ui::AnyView body() const;
};

} // namespace kestrow
