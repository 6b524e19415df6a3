#pragma once
// Decides which screen-recording state the application is in, from the system's answer
// and the record that access was requested before, and performs the system request.
// Access granted in System Settings may only work after a restart, so restart-required
// survives refreshes until access is effective. Main thread only.

#include "Capture/ScreenCapturePermissionProviding.hpp"
#include "Capture/ScreenCapturePermissionState.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/observe/Published.hpp"

#include <memory>

namespace kestrow {

class ScreenCapturePermissionManager final : public kit::ObservableObject {
public:
    ScreenCapturePermissionManager(std::shared_ptr<SettingsStore> settingsStore,
                                   std::shared_ptr<ScreenCapturePermissionProviding> provider);
    ScreenCapturePermissionManager(const ScreenCapturePermissionManager&) = delete;
    ScreenCapturePermissionManager& operator=(const ScreenCapturePermissionManager&) = delete;

    // Every assignment notifies observers.
    const kit::Published<ScreenCapturePermissionState>& state() const { return state_; }

    // Each returns the state after the operation.
    ScreenCapturePermissionState refresh();
    // Asks the system only when the refreshed state is notDetermined.
    ScreenCapturePermissionState requestAccess();
    // Asks the system only when the refreshed state is disabled.
    ScreenCapturePermissionState retryAccessRequest();
    ScreenCapturePermissionState resolveAfterReturningFromSystemSettings();
    // A capture failed for want of permission.
    void notePermissionFailure();

    static ScreenCapturePermissionState resolvedState(bool hasAccess, bool hasRequestedAccess);

private:
    void performAccessRequest();
    void markRequested();

    kit::Published<ScreenCapturePermissionState> state_;
    std::shared_ptr<ScreenCapturePermissionProviding> provider_;
    std::shared_ptr<SettingsStore> settingsStore_;
};

} // namespace kestrow
