#pragma once
// The camera's permission state for camera pins, and its request. Main thread only.

#include "Capture/CameraPermissionProviding.hpp"
#include "Capture/CameraPermissionState.hpp"

#include "kit/observe/Published.hpp"

#include <memory>

namespace kestrow {

class CameraPermissionManager final : public kit::ObservableObject {
public:
    // Starts from the provider's current status.
    explicit CameraPermissionManager(std::shared_ptr<CameraPermissionProviding> provider);
    CameraPermissionManager(const CameraPermissionManager&) = delete;
    CameraPermissionManager& operator=(const CameraPermissionManager&) = delete;

    const kit::Published<CameraPermissionState>& state() const { return state_; }

    // Publishes only a changed state; returns the state.
    CameraPermissionState refresh();
    // Prompts only when the state is notDetermined, as a regular application in front.
    kit::Async<CameraPermissionState> requestAccess();

    static CameraPermissionState stateFor(kit::CameraAuthorizationStatus status);

private:
    kit::Published<CameraPermissionState> state_;
    std::shared_ptr<CameraPermissionProviding> provider_;
};

} // namespace kestrow
