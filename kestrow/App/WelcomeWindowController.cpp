/*
 * Builds the welcome view inside a guidance panel and pairs that panel with a controller acting as
 * its delegate. The factory passes every callback straight to the view, so page actions never go
 * through the controller; the controller handles only showing the window and reporting that it
 * closes. A caller makes the controller, sets onWindowClosed on it, then calls present().
 */
#include "App/WelcomeWindowController.hpp"

#include "App/WelcomeView.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

std::shared_ptr<kit::Window> WelcomeWindowController::makeWindow(const std::string& title, kit::Size size, kit::ui::AnyView rootView) {
    return PermissionGuidancePanel::make(title, size, std::move(rootView), kit::AnimationBehavior::documentWindow);
}

std::shared_ptr<WelcomeWindowController> WelcomeWindowController::make(
    std::shared_ptr<ScreenCapturePermissionManager> permissionManager, std::string shortcutName, std::function<void()> onComplete,
    std::function<void()> onPinFirstWindow, std::function<void()> onOpenSystemSettings, std::function<void()> onRestart,
    std::shared_ptr<CameraPermissionManager> cameraPermissionManager, bool startsAtCameraSetup,
    std::function<void()> onCameraSetupComplete, std::function<void()> onOpenCameraSettings) {
    kit::assertMainThread();
    WelcomeView view(std::move(permissionManager), std::move(shortcutName), std::move(onComplete), std::move(onPinFirstWindow),
                     std::move(onOpenSystemSettings), std::move(onRestart), std::move(cameraPermissionManager), startsAtCameraSetup,
                     std::move(onCameraSetupComplete), std::move(onOpenCameraSettings));
    // The static cast holds only because makeWindow() builds its window with
    // PermissionGuidancePanel::make; returning another window type there would make this undefined
    // behaviour.
    auto panel = std::static_pointer_cast<PermissionGuidancePanel>(makeWindow("Welcome to Kestrow", contentSize, kit::ui::AnyView(view)));
    auto controller = std::make_shared<WelcomeWindowController>(panel);
    panel->setDelegate(controller);
    return controller;
}

void WelcomeWindowController::present() {
    kit::assertMainThread();
    window_->center();
    window_->makeKeyAndOrderFront();
    // Ordering front regardless works even while another application is active, which a plain
    // order-front does not promise.
    window_->orderFrontRegardless();
}

void WelcomeWindowController::windowWillClose(kit::Window&) {
    kit::assertMainThread();
    // The callback may be left unset, and calling an empty std::function would throw.
    if (onWindowClosed) onWindowClosed();
}

} // namespace kestrow
