#pragma once
// The screen-recording state as a coloured status label.

#include "Capture/ScreenCapturePermissionState.hpp"

#include "kit/base/Color.hpp"
#include "kit/ui/View.hpp"

#include <string>

namespace kestrow {

struct PermissionStatusBadge {
    ScreenCapturePermissionState state = ScreenCapturePermissionState::notDetermined;

    std::string systemImage() const;
    kit::Color color() const;
    kit::ui::AnyView body() const;
};

} // namespace kestrow
