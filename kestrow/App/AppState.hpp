/*
 * Gives the launch and activation events, the menu and the settings window one object to call, and
 * hands out the services behind it as shared pointers, so that others work on the same instances.
 * Progress lives in two flags, the last observed permission state, a subscription and two optional
 * tasks, which the accessors mostly expose read-only. The two coroutines receive a weak pointer
 * instead of the object, so pending work does not keep it alive. An instance must be owned by a
 * shared pointer before weak references to it can be taken.
 */
#pragma once
// The application's one coordinator: it builds every long-lived service, wires them
// together, decides at launch which onboarding window to show, follows the screen-recording
// permission, owns the welcome and screen-access windows, and runs every pin request, issue
// alert, System Settings visit and restart. Main thread only; made with make(), as its
// callbacks hold it weakly.

#include "Capture/ScreenCaptureIssue.hpp"
#include "Capture/ScreenCapturePermissionState.hpp"

#include "kit/dispatch/Task.hpp"
#include "kit/observe/Published.hpp"
#include "kit/observe/Subscription.hpp"

#include <memory>
#include <optional>

namespace kit {
class UserDefaults;
}

namespace kestrow {

class ContentPickerCoordinator;
class HotKeyManager;
class PinManager;
class ScreenAccessWindowController;
class ScreenCapturePermissionManager;
class ScreenCapturePermissionProviding;
class SettingsStore;
class WelcomeWindowController;

class AppState final : public kit::ObservableObject, public std::enable_shared_from_this<AppState> {
public:
    // The answer of initialPermissionPresentation(): which of the two windows launch should bring
    // up, with none as a proper answer and not an error.
    enum class InitialPermissionPresentation { welcome, screenAccess, none };

    static constexpr double kPostLaunchPermissionCheckDelay = 0.6;
    static constexpr int kPinLimit = 4;
    // An identifier is matched as an exact string, so it has to keep the system's own spelling.
    inline static const char* const kSystemSettingsBundleIdentifier = "com.apple.systempreferences";

    // Keeps `defaults` for the life of the process.
    static std::shared_ptr<AppState> make(kit::UserDefaults& defaults, bool registersGlobalShortcuts,
                                          std::shared_ptr<ScreenCapturePermissionProviding> permissionProvider);
    ~AppState() override;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // The service accessors return references to this object's members. Copy the shared pointer to
    // keep a service beyond the life of the AppState; a stored reference would dangle.
    const std::shared_ptr<SettingsStore>& settingsStore() const { return settingsStore_; }
    const std::shared_ptr<ScreenCapturePermissionManager>& permissionManager() const { return permissionManager_; }
    const std::shared_ptr<PinManager>& pinManager() const { return pinManager_; }
    const std::shared_ptr<ContentPickerCoordinator>& contentPickerCoordinator() const {
        return contentPickerCoordinator_;
    }
    const std::shared_ptr<HotKeyManager>& hotKeyManager() const { return hotKeyManager_; }
    const std::shared_ptr<WelcomeWindowController>& welcomeWindowController() const { return welcomeWindowController_; }
    const std::shared_ptr<ScreenAccessWindowController>& screenAccessWindowController() const {
        return screenAccessWindowController_;
    }
    bool isWaitingForScreenSettingsReturn() const { return isWaitingForScreenSettingsReturn_; }
    // An empty optional means that no task is stored. A filled one does not by itself say that the
    // task is still running.
    const std::optional<kit::Task<>>& pickerPresentationTask() const { return pickerPresentationTask_; }
    ScreenCapturePermissionState lastObservedPermissionState() const { return lastObservedPermissionState_; }
    bool hasFinishedLaunching() const { return hasFinishedLaunching_; }
    const std::optional<kit::Task<>>& postLaunchPermissionVerificationTask() const {
        return postLaunchPermissionVerificationTask_;
    }

    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void showWelcome();
    // Static, with both inputs passed in, so the choice can be evaluated without building an
    // AppState or its services.
    static InitialPermissionPresentation initialPermissionPresentation(ScreenCapturePermissionState permissionState,
                                                                      bool hasCompletedOnboarding);

    void requestWindowSelection();
    void openSystemSettings();

private:
    // Private, so outside code cannot name it. This steers construction through make() while the
    // constructor itself stays public, as std::make_shared requires.
    struct Token {};

public:
    AppState(Token, kit::UserDefaults& defaults, bool registersGlobalShortcuts,
             std::shared_ptr<ScreenCapturePermissionProviding> permissionProvider);

private:
    void connectServices();
    void handlePermissionState(ScreenCapturePermissionState state);
    void schedulePostLaunchPermissionVerification();
    void presentScreenAccessWindow();
    // Has no default argument, so a call to showWelcome() without one still resolves to the public
    // overload.
    void showWelcome(bool startsAtCameraSetup);
    std::string shortcutName() const;

    void presentCaptureIssue(const ScreenCaptureIssue& issue);
    void openCameraSettings();
    void restartAfterPermissionChange();
    void restartApplication();
    void presentSystemSettingsFailure();
    void presentRestartFailure();
    void revealApplicationInFinder();
    void openApplicationsFolder();
    void completeOnboarding(bool andPinWindow);
    void closeScreenAccessWindow();

    // Coroutine parameters are copied into the frame, so the weak pointer stays valid across
    // suspensions. It must be locked again after a suspension, since the object may have been
    // destroyed meanwhile.
    static kit::Async<void> presentPickerWhenReady(std::weak_ptr<AppState> weak);
    static kit::Async<void> verifyPermissionAfterLaunch(std::weak_ptr<AppState> weak);

    // Members are destroyed in reverse order of declaration, so the subscription and the tasks
    // below go before the services declared here. Keep that order when adding members.
    std::shared_ptr<SettingsStore> settingsStore_;
    std::shared_ptr<ScreenCapturePermissionManager> permissionManager_;
    std::shared_ptr<PinManager> pinManager_;
    std::shared_ptr<ContentPickerCoordinator> contentPickerCoordinator_;
    std::shared_ptr<HotKeyManager> hotKeyManager_;
    std::shared_ptr<WelcomeWindowController> welcomeWindowController_;
    std::shared_ptr<ScreenAccessWindowController> screenAccessWindowController_;
    bool isWaitingForScreenSettingsReturn_ = false;
    std::optional<kit::Task<>> pickerPresentationTask_;
    // Has no initializer here, unlike the two flags, so the constructor has to supply the first
    // value.
    ScreenCapturePermissionState lastObservedPermissionState_;
    bool hasFinishedLaunching_ = false;
    std::optional<kit::Subscription> permissionStateObservation_;
    std::optional<kit::Task<>> postLaunchPermissionVerificationTask_;
};

} // namespace kestrow
