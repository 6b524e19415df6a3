/*
 * Assembles the recovery view, its panel and the controller in one step, then serves as the
 * panel's window delegate. The callbacks pass straight through to the view; the controller itself
 * handles only showing the panel and reporting its closing.
 */
#include "App/ScreenAccessWindowController.hpp"

#include "App/ScreenAccessRecoveryView.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

std::shared_ptr<ScreenAccessWindowController> ScreenAccessWindowController::make(
    std::shared_ptr<ScreenCapturePermissionManager> permissionManager, std::string shortcutName, std::function<void()> onRequestAccess,
    std::function<void()> onOpenSystemSettings, std::function<void()> onRevealApplication,
    std::function<void()> onOpenApplicationsFolder, std::function<void()> onRestart, std::function<void()> onPinWindow,
    std::function<void()> onCancel) {
    kit::assertMainThread();
    ScreenAccessRecoveryView view(std::move(permissionManager), std::move(shortcutName), std::move(onRequestAccess),
                                  std::move(onOpenSystemSettings), std::move(onRevealApplication), std::move(onOpenApplicationsFolder),
                                  std::move(onRestart), std::move(onPinWindow), std::move(onCancel));
    auto panel = PermissionGuidancePanel::make("Screen Access", contentSize, kit::ui::AnyView(view), kit::AnimationBehavior::utilityWindow);
    auto controller = std::make_shared<ScreenAccessWindowController>(panel);
    // The delegate is set after make_shared because the panel takes the controller as a shared
    // pointer, which does not exist yet inside the constructor.
    panel->setDelegate(controller);
    return controller;
}

void ScreenAccessWindowController::present() {
    kit::assertMainThread();
    window_->center();
    window_->makeKeyAndOrderFront();
    window_->orderFrontRegardless();
}

void ScreenAccessWindowController::windowWillClose(kit::Window&) {
    kit::assertMainThread();
    // onWindowClosed is optional: calling an empty std::function would throw, so the close goes
    // unreported when no owner has set it.
    if (onWindowClosed) onWindowClosed();
}

} // namespace kestrow
