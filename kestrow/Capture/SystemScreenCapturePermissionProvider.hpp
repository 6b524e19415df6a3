#pragma once
// Screen-recording access as the platform reports it.

#include "Capture/ScreenCapturePermissionProviding.hpp"

namespace kestrow {

class SystemScreenCapturePermissionProvider final : public ScreenCapturePermissionProviding {
public:
    bool preflightAccess() override;
    bool requestAccess() override;
};

} // namespace kestrow
