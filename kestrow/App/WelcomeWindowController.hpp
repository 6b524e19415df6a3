#pragma once
// Owns the welcome window: a fixed panel hosting the welcome view, shown by present().
// It tells its owner through onWindowClosed when the window is about to close.

#include "App/PermissionGuidancePanel.hpp"
#include "Capture/CameraPermissionManager.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"

#include "kit/app/WindowDelegate.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrow {

class WelcomeWindowController final : public kit::WindowDelegate, public std::enable_shared_from_this<WelcomeWindowController> {
public:
    static constexpr kit::Size contentSize{560, 540};

    static std::shared_ptr<WelcomeWindowController> make(
        std::shared_ptr<ScreenCapturePermissionManager> permissionManager, std::string shortcutName, std::function<void()> onComplete,
        std::function<void()> onPinFirstWindow, std::function<void()> onOpenSystemSettings, std::function<void()> onRestart,
        std::shared_ptr<CameraPermissionManager> cameraPermissionManager = nullptr, bool startsAtCameraSetup = false,
        std::function<void()> onCameraSetupComplete = [] {}, std::function<void()> onOpenCameraSettings = [] {});

    // A configured, hidden panel of `size` showing `rootView`.
    static std::shared_ptr<kit::Window> makeWindow(const std::string& title, kit::Size size, kit::ui::AnyView rootView);

    const std::shared_ptr<PermissionGuidancePanel>& window() const { return window_; }
    // Centres the window and brings it to the front without activating the application.
    void present();

    void windowWillClose(kit::Window&) override;

    std::function<void()> onWindowClosed;

    explicit WelcomeWindowController(std::shared_ptr<PermissionGuidancePanel> window) : window_(std::move(window)) {}

private:
    std::shared_ptr<PermissionGuidancePanel> window_;
};

} // namespace kestrow
