#pragma once
// A pin's zoom scale, shared by its mirror view and its control shelf; it stays at 1.

#include "kit/observe/Published.hpp"

namespace kestrow {

class LiveZoomState : public kit::ObservableObject {
public:
    kit::Published<double> scale{*this, 1.0};
};

} // namespace kestrow
