#pragma once
// The content of the screen-access window: one card for the published screen-recording
// state, whose buttons each hand the press to one callback and do nothing else.

#include "Capture/ScreenCapturePermissionManager.hpp"

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrow {

class ScreenAccessRecoveryView {
public:
    ScreenAccessRecoveryView(std::shared_ptr<ScreenCapturePermissionManager> permissionManager, std::string shortcutName,
                             std::function<void()> onRequestAccess, std::function<void()> onOpenSystemSettings,
                             std::function<void()> onRevealApplication, std::function<void()> onOpenApplicationsFolder,
                             std::function<void()> onRestart, std::function<void()> onPinWindow, std::function<void()> onCancel);

    kit::ui::AnyView body(kit::ui::Scope& scope) const;

private:
    kit::ui::AnyView card(ScreenCapturePermissionState state) const;

    std::shared_ptr<ScreenCapturePermissionManager> permissionManager_;
    std::string shortcutName_;
    std::function<void()> onRequestAccess_;
    std::function<void()> onOpenSystemSettings_;
    std::function<void()> onRevealApplication_;
    std::function<void()> onOpenApplicationsFolder_;
    std::function<void()> onRestart_;
    std::function<void()> onPinWindow_;
    std::function<void()> onCancel_;
};

} // namespace kestrow
