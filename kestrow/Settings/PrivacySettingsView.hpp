#pragma once
// The Privacy tab: the screen-recording state with the action that fits it, what the
// application does and does not do with the screen, and the way back to the welcome window.
// Showing the tab refreshes the permission state.

#include "Capture/CameraPermissionManager.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Interaction/SourceInteractionManager.hpp"

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrow {

struct PrivacySettingsView {
    std::shared_ptr<ScreenCapturePermissionManager> permissionManager;
    // Observed, but nothing of them is shown.
    std::shared_ptr<SourceInteractionManager> sourceInteractionManager;
    std::shared_ptr<CameraPermissionManager> cameraPermissionManager;
    std::function<void()> onOpenSystemSettings;
    std::function<void()> onShowWelcomeAgain;
    // Listed verbatim under "Kestrow does not:".
    std::vector<std::string> privacyPromises;

    kit::ui::AnyView body(kit::ui::Scope& scope) const;
};

} // namespace kestrow
