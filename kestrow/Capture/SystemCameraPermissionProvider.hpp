#pragma once
// Camera authorisation as the platform reports it.

#include "Capture/CameraPermissionProviding.hpp"

namespace kestrow {

class SystemCameraPermissionProvider final : public CameraPermissionProviding {
public:
    kit::CameraAuthorizationStatus authorizationStatus() override;
    kit::Async<bool> requestAccess() override;
};

} // namespace kestrow
