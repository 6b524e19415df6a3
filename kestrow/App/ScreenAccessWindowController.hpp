#pragma once
// Owns the screen-access window: a fixed panel hosting the recovery view, shown by present().
// It tells its owner through onWindowClosed when the window is about to close.

#include "App/PermissionGuidancePanel.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"

#include "kit/app/WindowDelegate.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrow {

class ScreenAccessWindowController final : public kit::WindowDelegate, public std::enable_shared_from_this<ScreenAccessWindowController> {
public:
    static constexpr kit::Size contentSize{580, 560};

    static std::shared_ptr<ScreenAccessWindowController> make(
        std::shared_ptr<ScreenCapturePermissionManager> permissionManager, std::string shortcutName,
        std::function<void()> onRequestAccess, std::function<void()> onOpenSystemSettings, std::function<void()> onRevealApplication,
        std::function<void()> onOpenApplicationsFolder, std::function<void()> onRestart, std::function<void()> onPinWindow,
        std::function<void()> onCancel);

    const std::shared_ptr<PermissionGuidancePanel>& window() const { return window_; }
    // Centres the window and brings it to the front without activating the application.
    void present();

    void windowWillClose(kit::Window&) override;

    std::function<void()> onWindowClosed;

    explicit ScreenAccessWindowController(std::shared_ptr<PermissionGuidancePanel> window) : window_(std::move(window)) {}

private:
    std::shared_ptr<PermissionGuidancePanel> window_;
};

} // namespace kestrow
