/*
 * Owns the app's long-lived services and routes events between them: a shortcut or button asks for
 * a window, the picker returns a filter, and the pin manager makes a session of it. Screen
 * recording permission is checked again along that path, and losing it leads to the screen access
 * window. Use make(), which builds the object and then connects the callbacks. Those callbacks
 * refer to this object weakly, so they do nothing once it is gone. Launch, activation and window
 * requests must come on the main thread.
 */
#include "App/AppState.hpp"

#include "App/ScreenAccessWindowController.hpp"
#include "App/WelcomeWindowController.hpp"
#include "Capture/ContentPickerCoordinator.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Interaction/SourceInteractionManager.hpp"
#include "Managers/HotKeyManager.hpp"
#include "Managers/PinManager.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/app/Alert.hpp"
#include "kit/app/Application.hpp"
#include "kit/app/FileViewer.hpp"
#include "kit/app/Window.hpp"
#include "kit/app/WorkspaceLaunching.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Bundle.hpp"
#include "kit/foundation/FileManager.hpp"

namespace kestrow {

using State = ScreenCapturePermissionState;

std::shared_ptr<AppState> AppState::make(kit::UserDefaults& defaults, bool registersGlobalShortcuts,
                                         std::shared_ptr<ScreenCapturePermissionProviding> permissionProvider) {
    auto state = std::make_shared<AppState>(Token{}, defaults, registersGlobalShortcuts, std::move(permissionProvider));
    state->connectServices();
    return state;
}

// The later members are built from settingsStore_ and permissionManager_, so the class must
// declare those two ahead of their users: members are initialised in order of declaration, not in
// the order written here. The hot key manager gets a plain pointer to the settings store, while
// the permission and pin managers share ownership of it.
AppState::AppState(Token, kit::UserDefaults& defaults, bool registersGlobalShortcuts,
                   std::shared_ptr<ScreenCapturePermissionProviding> permissionProvider)
    : settingsStore_(std::make_shared<SettingsStore>(defaults)),
      permissionManager_(std::make_shared<ScreenCapturePermissionManager>(settingsStore_, std::move(permissionProvider))),
      pinManager_(PinManager::make(settingsStore_, {}, std::make_shared<SourceInteractionManager>())),
      contentPickerCoordinator_(ContentPickerCoordinator::make()),
      hotKeyManager_(HotKeyManager::make(settingsStore_.get(), registersGlobalShortcuts)),
      lastObservedPermissionState_(permissionManager_->state().get()) {
    kit::assertMainThread();
}

AppState::~AppState() = default;

// The wiring needs weak references to this object, so it runs once make() holds it.
void AppState::connectServices() {
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    std::weak_ptr<PinManager> weakPins = pinManager_;
    auto permissionManager = permissionManager_;
    // A new selection becomes a session just after a fresh permission check, since access may have
    // been withdrawn while the picker was open. A changed selection goes to the pin manager
    // together with its stream, and a failure is shown to the user.
    contentPickerCoordinator_->onEvent = [weakSelf, weakPins, permissionManager](const ContentPickerCoordinator::Event& event) {
        if (auto* selected = event.getIf<ContentPickerCoordinator::Event::Selected>()) {
            auto self = weakSelf.lock();
            auto pins = weakPins.lock();
            if (!self || !pins) return;
            if (permissionManager->refresh() != State::enabled) {
                self->presentScreenAccessWindow();
                return;
            }
            (void)pins->createSession(selected->filter);
        } else if (auto* changed = event.getIf<ContentPickerCoordinator::Event::SelectionChanged>()) {
            if (auto pins = weakPins.lock()) pins->updateSelection(changed->filter, changed->stream);
        } else if (auto* failed = event.getIf<ContentPickerCoordinator::Event::Failed>()) {
            if (auto self = weakSelf.lock()) self->presentCaptureIssue(failed->issue);
        }
    };
    pinManager_->onIssue = [weakSelf](const ScreenCaptureIssue& issue) {
        if (auto self = weakSelf.lock()) self->presentCaptureIssue(issue);
    };
    pinManager_->onOpenSystemSettingsRequested = [weakSelf] {
        if (auto self = weakSelf.lock()) self->openSystemSettings();
    };
    // The pin manager's callback holds the coordinator strongly. That makes no ownership cycle, as
    // the coordinator's own handler above refers to the pin manager weakly.
    auto coordinator = contentPickerCoordinator_;
    pinManager_->onChooseReplacementRequested = [coordinator](const kit::Uuid&, const kit::StreamRef& stream) {
        coordinator->presentWindowPicker(stream);
    };
    std::weak_ptr<ContentPickerCoordinator> weakCoordinator = contentPickerCoordinator_;
    pinManager_->onCaptureActivityChange = [weakCoordinator](bool active) {
        if (auto c = weakCoordinator.lock()) c->setHasActiveCaptureResources(active);
    };
    // Passes on the present value once, so the coordinator doesn't start out with a stale one
    // until the callback above first runs.
    contentPickerCoordinator_->setHasActiveCaptureResources(pinManager_->hasLiveCaptureResources());
    hotKeyManager_->onPinRequested = [weakSelf] {
        if (auto self = weakSelf.lock()) self->requestWindowSelection();
    };
    // Equal states in a row are dropped, so a refresh() that finds nothing new doesn't lead to
    // handlePermissionState().
    permissionStateObservation_ = permissionManager_->state().publisher().removeDuplicates().sink([weakSelf](const State& state) {
        if (auto self = weakSelf.lock()) self->handlePermissionState(state);
    });
}

void AppState::handlePermissionState(State state) {
    kit::assertMainThread();
    // Before launch has finished, applicationDidFinishLaunching() decides which window to show.
    // Afterwards a missing permission opens the screen access window, unless that one or the
    // welcome window is already up.
    if (hasFinishedLaunching_ && state != State::enabled && !welcomeWindowController_ && !screenAccessWindowController_) {
        presentScreenAccessWindow();
    }
}

void AppState::applicationDidFinishLaunching() {
    kit::assertMainThread();
    // A second call does nothing, so the shortcuts are started once.
    if (hasFinishedLaunching_) return;
    hotKeyManager_->start();
    // The refresh comes before hasFinishedLaunching_ is set. A change it publishes is then ignored
    // by handlePermissionState(), and the choice below stays the one place that picks the first
    // window.
    State state = permissionManager_->refresh();
    lastObservedPermissionState_ = state;
    hasFinishedLaunching_ = true;
    schedulePostLaunchPermissionVerification();
    // A restart made for the permission takes precedence over the usual choice: the screen access
    // window comes back to show the outcome. If access is now enabled, onboarding counts as
    // completed, so the next launch won't greet the user with the welcome window.
    if (settingsStore_->consumeScreenCaptureRestartPending()) {
        if (state == State::enabled) settingsStore_->markOnboardingCompleted();
        presentScreenAccessWindow();
        return;
    }
    switch (initialPermissionPresentation(state, settingsStore_->hasCompletedOnboarding().get())) {
    case InitialPermissionPresentation::welcome:
        showWelcome(false);
        break;
    case InitialPermissionPresentation::screenAccess:
        presentScreenAccessWindow();
        break;
    case InitialPermissionPresentation::none:
        break;
    }
}

AppState::InitialPermissionPresentation AppState::initialPermissionPresentation(State permissionState,
                                                                                bool hasCompletedOnboarding) {
    // Onboarding comes first whatever the permission: a new user with access enabled still gets
    // the welcome window. Once it is completed, enabled gives no window and any other state gives
    // the screen access window.
    if (!hasCompletedOnboarding) return InitialPermissionPresentation::welcome;
    return permissionState == State::enabled ? InitialPermissionPresentation::none
                                             : InitialPermissionPresentation::screenAccess;
}

void AppState::schedulePostLaunchPermissionVerification() {
    // At most one check is pending, as a new one cancels the one before.
    if (postLaunchPermissionVerificationTask_) postLaunchPermissionVerificationTask_->cancel();
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    postLaunchPermissionVerificationTask_ = kit::Task<>::run([weakSelf] { return verifyPermissionAfterLaunch(weakSelf); });
}

// Checks the permission a second time a while after launch. The weak reference is passed by value,
// so it lives in the coroutine, and it is locked after the wait so that the delay doesn't keep
// this object alive.
kit::Async<void> AppState::verifyPermissionAfterLaunch(std::weak_ptr<AppState> weak) {
    try {
        co_await kit::sleep(kPostLaunchPermissionCheckDelay);
    } catch (const kit::CancellationError&) {
    }
    auto self = weak.lock();
    // A cancelled sleep lands in the empty handler above and carries on to here, where the
    // cancellation ends the task.
    if (!self || kit::isTaskCancelled()) co_return;
    State state = self->permissionManager_->refresh();
    self->lastObservedPermissionState_ = state;
    if (state != State::enabled && !self->welcomeWindowController_ && !self->screenAccessWindowController_) {
        self->presentScreenAccessWindow();
    }
}

void AppState::applicationDidBecomeActive() {
    kit::assertMainThread();
    // Read before the new state is stored below, as the last line compares the two.
    State previous = lastObservedPermissionState_;
    State state = permissionManager_->refresh();
    // The flag is cleared on the first activation after System Settings was opened, so the extra
    // resolving step runs once per visit, and just when a plain refresh still doesn't find access
    // enabled.
    if (isWaitingForScreenSettingsReturn_) {
        isWaitingForScreenSettingsReturn_ = false;
        if (state != State::enabled) state = permissionManager_->resolveAfterReturningFromSystemSettings();
    }
    lastObservedPermissionState_ = state;
    // Opens the window when access was enabled before and no longer is. A user who was without
    // access already doesn't get it from here again at each activation.
    if (previous == State::enabled && state != State::enabled) presentScreenAccessWindow();
}

std::string AppState::shortcutName() const { return hotKeyManager_->pinShortcut().get().displayName(); }

namespace {

// A callback that runs `operation` on the state while it still exists.
std::function<void()> weakly(const std::weak_ptr<AppState>& weakSelf, void (AppState::*operation)()) {
    return [weakSelf, operation] {
        if (auto self = weakSelf.lock()) ((*self).*operation)();
    };
}

// A close handler that drops the state's hold on `controller`, unless another window has
// taken the field meanwhile.
template <class Controller>
std::function<void()> dropWhenClosed(const std::weak_ptr<AppState>& weakSelf, const std::shared_ptr<Controller>& controller,
                                     std::shared_ptr<Controller> AppState::*field) {
    // The handler is stored in the controller itself, so a strong reference here would make the
    // controller keep itself alive.
    std::weak_ptr<Controller> weakController = controller;
    return [weakSelf, weakController, field] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto closing = weakController.lock();
        if (closing && (*self).*field == closing) ((*self).*field).reset();
    };
}

} // namespace

void AppState::presentScreenAccessWindow() {
    kit::assertMainThread();
    // One window at a time: a further request brings the existing one up again instead of building
    // another.
    if (screenAccessWindowController_) {
        screenAccessWindowController_->present();
        return;
    }
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    auto with = [weakSelf](void (AppState::*operation)()) { return weakly(weakSelf, operation); };
    auto controller = ScreenAccessWindowController::make(
        permissionManager_, shortcutName(),
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            // In the disabled state the request is tried again first, and System Settings opens if
            // that doesn't enable access. In any other state the permission is simply requested.
            if (self->permissionManager_->state().get() == State::disabled) {
                if (self->permissionManager_->retryAccessRequest() != State::enabled) self->openSystemSettings();
            } else {
                (void)self->permissionManager_->requestAccess();
            }
        },
        with(&AppState::openSystemSettings), with(&AppState::revealApplicationInFinder),
        with(&AppState::openApplicationsFolder), with(&AppState::restartAfterPermissionChange),
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            // The window closes before the selection starts, which may itself open a new screen
            // access window if permission turns out to be missing.
            self->closeScreenAccessWindow();
            self->requestWindowSelection();
        },
        with(&AppState::closeScreenAccessWindow));
    controller->onWindowClosed = dropWhenClosed(weakSelf, controller, &AppState::screenAccessWindowController_);
    // Stored before present(), so a permission change that arrives while the window is coming up
    // finds the field taken and opens no second one.
    screenAccessWindowController_ = controller;
    controller->present();
}

void AppState::closeScreenAccessWindow() {
    // The field goes first, so the close handler finds nothing left to drop.
    auto controller = std::move(screenAccessWindowController_);
    screenAccessWindowController_.reset();
    // Closing runs through the local reference, which keeps the controller alive until close() has
    // returned. A controller without a window is just released.
    if (controller && controller->window()) controller->window()->close();
}

void AppState::showWelcome() { showWelcome(false); }

void AppState::showWelcome(bool startsAtCameraSetup) {
    kit::assertMainThread();
    // A window that is already open is presented as it is, and startsAtCameraSetup has no effect
    // on it.
    if (welcomeWindowController_) {
        welcomeWindowController_->present();
        return;
    }
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    auto controller = WelcomeWindowController::make(
        permissionManager_, shortcutName(),
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->completeOnboarding(false);
        },
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->completeOnboarding(true);
        },
        weakly(weakSelf, &AppState::openSystemSettings), weakly(weakSelf, &AppState::restartAfterPermissionChange),
        nullptr, startsAtCameraSetup,
        [weakSelf] {
            if (auto self = weakSelf.lock()) self->settingsStore_->markCameraOnboardingCompleted();
        },
        weakly(weakSelf, &AppState::openCameraSettings));
    controller->onWindowClosed = dropWhenClosed(weakSelf, controller, &AppState::welcomeWindowController_);
    welcomeWindowController_ = controller;
    controller->present();
}

// MARK: Pin requests

void AppState::requestWindowSelection() {
    kit::assertMainThread();
    // Capacity is checked before permission, so a request that can't lead to another pin stops
    // here without opening the screen access window.
    if (!pinManager_->ensureCapacityForNewPin()) return;
    if (permissionManager_->refresh() != State::enabled) {
        presentScreenAccessWindow();
        return;
    }
    // A repeated request replaces the one still waiting, so pressing the shortcut twice doesn't
    // line up two pickers.
    if (pickerPresentationTask_) pickerPresentationTask_->cancel();
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    pickerPresentationTask_ = kit::Task<>::run([weakSelf] { return presentPickerWhenReady(weakSelf); });
}

// Waits for captures that are still stopping, then shows the picker. During the wait it holds the
// pin manager but not this object, which may therefore go away in the meantime.
kit::Async<void> AppState::presentPickerWhenReady(std::weak_ptr<AppState> weak) {
    std::shared_ptr<PinManager> pins;
    if (auto self = weak.lock()) {
        pins = self->pinManager_;
    } else {
        co_return;
    }
    {
        // The awaited object has a scope of its own, so it is destroyed before the pin manager it
        // came from is released.
        auto wait = pins->waitForPendingCaptureStops();
        co_await wait;
    }
    pins.reset();
    if (kit::isTaskCancelled()) co_return;
    auto self = weak.lock();
    if (!self) co_return;
    // Capacity and permission were checked before the wait, but both may have changed since, so
    // they are checked again right before the picker opens.
    if (!self->pinManager_->ensureCapacityForNewPin()) co_return;
    if (self->permissionManager_->refresh() != State::enabled) co_return;
    self->contentPickerCoordinator_->presentWindowPicker();
    // Drops the handle of the finished task. The early returns above leave it in place until the
    // next request replaces it.
    self->pickerPresentationTask_.reset();
}

void AppState::presentCaptureIssue(const ScreenCaptureIssue& issue) {
    kit::assertMainThread();
    // Missing permission gets the screen access window, with its guidance, in place of an alert.
    // The manager is told first, so the window is built with the failure already noted.
    if (issue.is<ScreenCaptureIssue::PermissionDenied>()) {
        permissionManager_->notePermissionFailure();
        presentScreenAccessWindow();
        return;
    }
    kit::Application::shared().activate();
    kit::Alert alert;
    alert.setAlertStyle(kit::AlertStyle::warning);
    alert.setMessageText(issue.title());
    alert.setInformativeText(issue.message());
    alert.setIcon(kit::AlertIcon{"exclamationmark.triangle", "Kestrow warning"});
    alert.addButtonWithTitle(issue.primaryButtonTitle());
    auto recovery = issue.recoveryAction();
    // Cancel appears just when there is something to decline. An issue without a recovery action
    // has a single button that dismisses the alert.
    if (recovery) alert.addButtonWithTitle("Cancel");
    // The alert's nested loop may run anything, this object's release included.
    auto keepAlive = shared_from_this();
    // runModal() stands first in the condition, so the alert is shown either way. The recovery
    // runs if the first button was pressed and there is an action to run.
    if (alert.runModal() != kit::modal_response::alertFirstButtonReturn || !recovery) return;
    switch (*recovery) {
    case ScreenCaptureIssue::RecoveryAction::openSystemSettings:
        openSystemSettings();
        break;
    case ScreenCaptureIssue::RecoveryAction::chooseAgain:
        requestWindowSelection();
        break;
    }
}

// MARK: System Settings and restart

void AppState::openSystemSettings() {
    kit::assertMainThread();
    auto& workspace = kit::WorkspaceLauncher::current();
    auto url = workspace.urlForApplication(kSystemSettingsBundleIdentifier);
    if (!url) {
        presentSystemSettingsFailure();
        return;
    }
    kit::OpenConfiguration configuration;
    configuration.activates = true;
    // Tells applicationDidBecomeActive() that the next activation may be the return from System
    // Settings. It is set before the request, so a failure reported later can clear it and is not
    // overwritten.
    isWaitingForScreenSettingsReturn_ = true;
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    workspace.openApplication(*url, configuration, [weakSelf](std::optional<kit::RunningApplication>, std::exception_ptr error) {
        if (!error) return;
        // The flag and the alert belong to the main thread, so the handler posts them there
        // whatever thread it runs on. The weak reference is locked once the posted work runs, as
        // this object may be gone by then.
        kit::MainLoop::main().post([weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            self->isWaitingForScreenSettingsReturn_ = false;
            self->presentSystemSettingsFailure();
        });
    });
}

// Opens System Settings just as openSystemSettings() does, but without setting
// isWaitingForScreenSettingsReturn_: coming back from the camera settings should not set off the
// resolving of screen access.
void AppState::openCameraSettings() {
    kit::assertMainThread();
    auto& workspace = kit::WorkspaceLauncher::current();
    auto url = workspace.urlForApplication(kSystemSettingsBundleIdentifier);
    if (!url) {
        presentSystemSettingsFailure();
        return;
    }
    kit::OpenConfiguration configuration;
    configuration.activates = true;
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    workspace.openApplication(*url, configuration, [weakSelf](std::optional<kit::RunningApplication>, std::exception_ptr error) {
        if (!error) return;
        kit::MainLoop::main().post([weakSelf] {
            if (auto self = weakSelf.lock()) self->presentSystemSettingsFailure();
        });
    });
}

void AppState::presentSystemSettingsFailure() {
    kit::Alert alert;
    alert.setAlertStyle(kit::AlertStyle::warning);
    alert.setMessageText("Couldn’t open System Settings");
    alert.setInformativeText("Open System Settings, then choose Privacy & Security → Screen & System Audio Recording.");
    alert.addButtonWithTitle("OK");
    (void)alert.runModal();
}

void AppState::restartAfterPermissionChange() {
    kit::assertMainThread();
    // The mark is set before the new instance is requested, because that instance looks for it in
    // applicationDidFinishLaunching() and chooses its first window by it.
    settingsStore_->markScreenCaptureRestartPending();
    restartApplication();
}

void AppState::restartApplication() {
    kit::OpenConfiguration configuration;
    configuration.activates = true;
    // Without this, opening the bundle would merely activate the instance that is already running.
    configuration.createsNewApplicationInstance = true;
    auto bundleURL = kit::Bundle::main().bundlePath().value_or(std::filesystem::path());
    std::weak_ptr<AppState> weakSelf = weak_from_this();
    kit::WorkspaceLauncher::current().openApplication(
        bundleURL, configuration, [weakSelf](std::optional<kit::RunningApplication> running, std::exception_ptr error) {
            // Success needs both a running application and no error. This instance quits on
            // success alone, so a failed launch leaves the user with a working app and a message
            // on how to restart by hand.
            bool launched = running.has_value() && !error;
            kit::MainLoop::main().post([weakSelf, launched] {
                // Quitting needs nothing from this object, so it goes ahead even if the state has
                // been released. The failure message needs the object and is dropped without it.
                if (launched) {
                    kit::Application::shared().terminate();
                } else if (auto self = weakSelf.lock()) {
                    self->presentRestartFailure();
                }
            });
        });
}

void AppState::presentRestartFailure() {
    kit::Alert alert;
    alert.setAlertStyle(kit::AlertStyle::warning);
    alert.setMessageText("Kestrow couldn’t restart automatically");
    alert.setInformativeText("Quit Kestrow from its menu, then open it again to finish enabling screen access.");
    alert.addButtonWithTitle("OK");
    (void)alert.runModal();
}

void AppState::revealApplicationInFinder() {
    // Does nothing when the bundle has no path.
    if (auto url = kit::Bundle::main().bundlePath()) kit::file_viewer::activateSelecting({*url});
}

void AppState::openApplicationsFolder() {
    // Of several applications folders the first one listed is opened, and with none nothing
    // happens.
    auto folders = kit::FileManager::defaultManager().applicationsDirectories();
    if (folders.empty()) return;
    (void)kit::file_viewer::open(folders.front());
}

void AppState::completeOnboarding(bool andPinWindow) {
    kit::assertMainThread();
    settingsStore_->markOnboardingCompleted();
    // The field is emptied before the window closes, so the close handler has nothing to drop, and
    // the local reference keeps the controller alive through close(). Without an open welcome
    // window this step is skipped, but onboarding is still marked completed.
    if (auto controller = std::move(welcomeWindowController_)) {
        welcomeWindowController_.reset();
        if (controller->window()) controller->window()->close();
    }
    // Comes last, when the welcome window is already gone, as the request may open the screen
    // access window.
    if (andPinWindow) requestWindowSelection();
}

} // namespace kestrow
