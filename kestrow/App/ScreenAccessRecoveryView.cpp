/*
 * Turns the permission manager's current state into one centred card, each time body runs. The
 * view holds no state of its own: body reads the manager, card picks the message and buttons, and
 * the presses go to the callbacks given at construction. A press therefore changes the card only
 * indirectly, once the manager's state differs and body is evaluated again.
 */
#include "App/ScreenAccessRecoveryView.hpp"

#include "App/PermissionMessage.hpp"
#include "App/PermissionSetupGuide.hpp"
#include "App/OnboardingButtons.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/foundation/Bundle.hpp"
#include "kit/ui/Controls.hpp"

namespace kestrow {

using namespace kit::ui;

ScreenAccessRecoveryView::ScreenAccessRecoveryView(std::shared_ptr<ScreenCapturePermissionManager> permissionManager,
                                                   std::string shortcutName, std::function<void()> onRequestAccess,
                                                   std::function<void()> onOpenSystemSettings,
                                                   std::function<void()> onRevealApplication,
                                                   std::function<void()> onOpenApplicationsFolder, std::function<void()> onRestart,
                                                   std::function<void()> onPinWindow, std::function<void()> onCancel)
    : permissionManager_(std::move(permissionManager)), shortcutName_(std::move(shortcutName)),
      onRequestAccess_(std::move(onRequestAccess)), onOpenSystemSettings_(std::move(onOpenSystemSettings)),
      onRevealApplication_(std::move(onRevealApplication)), onOpenApplicationsFolder_(std::move(onOpenApplicationsFolder)),
      onRestart_(std::move(onRestart)), onPinWindow_(std::move(onPinWindow)), onCancel_(std::move(onCancel)) {}

// Maps one state to its card, taking it as an argument so that a single reading decides text, icon
// and buttons together. The cancel callback backs the left button in each card under a label that
// fits the state: Cancel, Close or Not Now.
AnyView ScreenAccessRecoveryView::card(ScreenCapturePermissionState state) const {
    using onboarding::cancelButton;
    using onboarding::plainButton;
    using onboarding::primaryButton;
    switch (state) {
    case ScreenCapturePermissionState::notDetermined:
        return AnyView(PermissionMessage{"rectangle.on.rectangle", colors::blue, "Kestrow needs Screen Access",
                                         "Kestrow needs Screen Recording access so macOS can display the window you choose.",
                                         onboarding::buttonRow({cancelButton("Cancel", onCancel_),
                                                                primaryButton("Enable Screen Access", onRequestAccess_)})});
    case ScreenCapturePermissionState::enabled:
        return AnyView(PermissionMessage{"checkmark.circle.fill", colors::green, "You’re ready",
                                         "Press " + shortcutName_ + " at any time to pin a window.",
                                         onboarding::buttonRow({cancelButton("Close", onCancel_),
                                                                primaryButton("Pin a Window", onPinWindow_)})});
    // The request button here uses the same callback as the notDetermined card, so telling a first
    // request from a repeated one is left to whoever supplied onRequestAccess.
    case ScreenCapturePermissionState::disabled: {
        AnyView message(PermissionMessage{
            "rectangle.on.rectangle.slash", colors::orange, "Kestrow needs Screen Access",
            "Let macOS add Kestrow to Screen & System Audio Recording, then turn it on. Kestrow checks automatically when you return.",
            onboarding::buttonRow({cancelButton("Cancel", onCancel_), primaryButton("Add Kestrow to System Settings", onRequestAccess_)})});
        // This is the one card with the setup guide below it. The guide gets the path of the
        // running copy, which it needs to tell whether that copy sits in an Applications folder.
        return VStack(HorizontalAlignment::center, 22,
                      {message, AnyView(PermissionSetupGuide(onboarding::runningApplicationPath(), onRevealApplication_,
                                                             onOpenApplicationsFolder_))});
    }
    // This wording has to stay conditional, because the state says that access is unusable in this
    // process, not that the user has turned it on. Opening System Settings is therefore offered
    // beside the restart.
    case ScreenCapturePermissionState::restartRequired:
        return AnyView(PermissionMessage{
            "arrow.clockwise.circle.fill", colors::orange, "One quick restart",
            "Kestrow still can’t use screen access in this process. If you enabled it, macOS just needs Kestrow to restart.",
            onboarding::buttonRow({cancelButton("Not Now", onCancel_),
                                   plainButton("Open System Settings", onOpenSystemSettings_).buttonStyle(ButtonStyle::bordered),
                                   primaryButton("Restart Kestrow", onRestart_)})});
    }
    // Reached only if state holds a value outside the cases above; the result is then an empty
    // view.
    return AnyView();
}

AnyView ScreenAccessRecoveryView::body(Scope& scope) const {
    kit::assertMainThread();
    // The manager is dereferenced here without a null check, so the view must be constructed with
    // one. Observing it ties this scope to the state that the next line reads.
    scope.observe(*permissionManager_);
    return card(permissionManager_->state().get()).padding(42).frameMax().background(ColorView(colors::windowBackground).ignoresSafeArea());
}

} // namespace kestrow
