/*
 * Brings the application to the front, shows a host panel and then presents the shared picker from
 * a delayed task. Three cancellable tasks carry the work: the wait before presenting, a timeout
 * that undoes the setup, and the lookup behind the Finder button. They hold weak references and
 * re-lock after suspending, so a pending task doesn't keep the client alive. finishPresentation
 * and the timeout both end in restoreForegroundHost, which cancels the tasks and puts the
 * activation policy back.
 */
#include "Capture/SystemContentSharingPickerClient.hpp"

#include "kit/app/Screen.hpp"
#include "kit/app/Workspace.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/capture/ShareableContent.hpp"
#include "kit/capture/WindowList.hpp"
#include "kit/foundation/ProcessInfo.hpp"

#include <limits>

namespace kestrow {

std::shared_ptr<SystemContentSharingPickerClient> SystemContentSharingPickerClient::make() {
    return std::make_shared<SystemContentSharingPickerClient>();
}

SystemContentSharingPickerClient::SystemContentSharingPickerClient() : picker_(kit::ContentSharingPicker::shared()) {}

void SystemContentSharingPickerClient::configure(kit::ContentSharingPickerConfiguration configuration,
                                                 std::shared_ptr<kit::ContentSharingPickerObserver> observer,
                                                 std::function<void(ContentSharingPickerClientEvent)> onClientEvent) {
    kit::assertMainThread();
    // A copy is kept because activation and each presentation apply the configuration to the
    // picker again.
    configuration_ = configuration;
    onClientEvent_ = std::move(onClientEvent);
    picker_.setDefaultConfiguration(std::move(configuration));
    picker_.setMaximumStreamCount(std::nullopt);
    picker_.addObserver(observer);
    picker_.setActive(false);
}

void SystemContentSharingPickerClient::setActive(bool active) {
    kit::assertMainThread();
    if (active && configuration_) picker_.setDefaultConfiguration(*configuration_);
    picker_.setActive(active);
}

void SystemContentSharingPickerClient::presentWindowPicker() {
    presentWithForegroundHost([](kit::ContentSharingPicker& picker) { picker.present(kit::PickerContentStyle::window); });
}

void SystemContentSharingPickerClient::presentWindowPicker(std::shared_ptr<kit::Stream> stream) {
    // The callback owns the stream, keeping it alive through the wait before the picker is
    // presented.
    presentWithForegroundHost([stream = std::move(stream)](kit::ContentSharingPicker& picker) {
        picker.present(stream, kit::PickerContentStyle::window);
    });
}

void SystemContentSharingPickerClient::finishPresentation() {
    kit::assertMainThread();
    restoreForegroundHost();
}

void SystemContentSharingPickerClient::presentWithForegroundHost(PresentCallback present) {
    kit::assertMainThread();
    auto& app = kit::Application::shared();
    // Taken before the policy change and the activation bring this application forward.
    foregroundFinderWindowID_ = frontmostFinderWindowID();
    // A second presentation before the first is finished must not overwrite the saved policy, or
    // it would record the regular policy set here and the original would be lost.
    if (!previousActivationPolicy_) previousActivationPolicy_ = app.activationPolicy();
    if (app.activationPolicy() != kit::ActivationPolicy::regular) app.setActivationPolicy(kit::ActivationPolicy::regular);
    showPresentationHost(foregroundFinderWindowID_.has_value());
    app.activate();

    std::weak_ptr<SystemContentSharingPickerClient> weak = weak_from_this();
    // A newer request replaces the waiting one, so two quick calls don't both present.
    if (pendingPresentationTask_) pendingPresentationTask_->cancel();
    pendingPresentationTask_ = kit::Task<>::run(
        [weak, present = std::move(present)]() -> kit::Async<> { return waitForForeground(weak, present); });
    // The timeout restarts with each presentation and so counts 120 seconds from the latest one.
    if (activationPolicyFallbackTask_) activationPolicyFallbackTask_->cancel();
    activationPolicyFallbackTask_ = kit::Task<>::run([weak]() -> kit::Async<> { return restoreAfterFallback(weak); });
}

// An active application isn't enough: the host panel must be the key window and the workspace must
// name this process as front-most.
bool SystemContentSharingPickerClient::isApplicationInFront() const {
    auto& app = kit::Application::shared();
    if (!app.isActive()) return false;
    if (!presentationHostPanel_ || !presentationHostPanel_->isKeyWindow()) return false;
    auto front = kit::Workspace::shared().frontmostApplication();
    return front && front->processID == kit::ProcessInfo::processIdentifier();
}

// Static and given a weak reference, so the strong one exists only inside short scopes and never
// across a sleep. The client can therefore be destroyed while this waits.
kit::Async<void> SystemContentSharingPickerClient::waitForForeground(std::weak_ptr<SystemContentSharingPickerClient> weak,
                                                                     PresentCallback present) {
    if (weak.expired()) co_return;
    co_await kit::yield();
    if (kit::isTaskCancelled()) co_return;
    {
        auto self = weak.lock();
        if (!self) co_return;
        if (self->configuration_) self->picker_.setDefaultConfiguration(*self->configuration_);
        self->picker_.setActive(true);
    }
    int attempt = 0;
    // Checks up to 30 times, 0.016 seconds apart, so the sleeps add up to about 0.48 seconds
    // before kPresentationDelay adds 0.08. Each failed check asks for activation and key status
    // again.
    while (true) {
        if (kit::isTaskCancelled()) co_return;
        {
            auto self = weak.lock();
            if (!self) co_return;
            if (self->isApplicationInFront()) break;
            kit::Application::shared().activate();
            if (self->presentationHostPanel_) self->presentationHostPanel_->makeKeyAndOrderFront();
        }
        // Cancellation is swallowed here and picked up by the isTaskCancelled checks that follow,
        // so the task ends quietly instead of with an error.
        try {
            co_await kit::sleep(kForegroundCheckInterval);
        } catch (const kit::CancellationError&) {
        }
        // Running out of checks leaves the loop just as success does: the picker is presented even
        // if the application never came to the front.
        if (++attempt == kForegroundChecks) break;
    }
    if (kit::isTaskCancelled()) co_return;
    try {
        co_await kit::sleep(kPresentationDelay);
    } catch (const kit::CancellationError&) {
    }
    if (kit::isTaskCancelled()) co_return;
    auto self = weak.lock();
    if (!self) co_return;
    present(self->picker_);
    // Dropping the handle makes hasPendingPresentation false once the picker has been presented.
    self->pendingPresentationTask_.reset();
}

kit::Async<void> SystemContentSharingPickerClient::restoreAfterFallback(std::weak_ptr<SystemContentSharingPickerClient> weak) {
    try {
        co_await kit::sleep(kActivationPolicyFallback);
    } catch (const kit::CancellationError&) {
    }
    // A cancelled sleep ends early, so without this check a replaced timeout would tear down the
    // newer presentation at once.
    if (kit::isTaskCancelled()) co_return;
    if (auto self = weak.lock()) self->restoreForegroundHost();
}

void SystemContentSharingPickerClient::showPresentationHost(bool hasFinderFallback) {
    if (!presentationHostPanel_) {
        std::weak_ptr<SystemContentSharingPickerClient> weak = weak_from_this();
        // The panel outlives single presentations and its callback holds the client weakly; a
        // strong capture would form a cycle, since the client owns the panel.
        presentationHostPanel_ = PickerPresentationHostPanel::make([weak] {
            if (auto self = weak.lock()) self->pinForegroundFinderWindow();
        });
    }
    auto& panel = *presentationHostPanel_;
    panel.setFinderFallbackAvailable(hasFinderFallback);
    // The panel is reused, so a working state left by an earlier Finder lookup has to be cleared.
    panel.setFinderFallbackResolving(false);

    auto screens = kit::Screen::screens();
    auto mouse = kit::mouseLocation();
    std::optional<kit::Screen> screen;
    for (const auto& s : screens) {
        if (s.frame.contains(mouse)) {
            screen = s;
            break;
        }
    }
    // With the pointer on no listed screen, the main screen is used, then the first one; with no
    // screens at all the panel keeps its position.
    if (!screen) screen = kit::Screen::main();
    if (!screen && !screens.empty()) screen = screens.front();
    if (screen) {
        kit::Rect visible = screen->visibleFrame;
        kit::Size size = panel.frame().size;
        // Centres the panel below the top of the visible area, with y growing upwards. For a
        // visible area 1440 wide from x 0 with its top at 875, a 470 by 104 panel gets x 720 - 235
        // = 485 and y 875 - 104 - 18 = 753.
        panel.setFrameOrigin({visible.midX() - size.width / 2, visible.maxY() - size.height - kHostPanelGapBelowTop});
    }
    panel.makeKeyAndOrderFront();
}

// Can run repeatedly: tasks, window number and saved policy are cleared as they are handled, so a
// second call finds nothing to restore.
void SystemContentSharingPickerClient::restoreForegroundHost() {
    for (auto* task : {&pendingPresentationTask_, &activationPolicyFallbackTask_, &finderResolutionTask_}) {
        // The timeout task may itself be the caller, so this can cancel the task that is running;
        // nothing in it suspends after this call.
        if (*task) (*task)->cancel();
        task->reset();
    }
    foregroundFinderWindowID_.reset();
    // Kept for the next presentation.
    if (presentationHostPanel_) presentationHostPanel_->orderOut();
    if (previousActivationPolicy_) {
        auto policy = *previousActivationPolicy_;
        previousActivationPolicy_.reset();
        auto& app = kit::Application::shared();
        if (app.activationPolicy() != policy) app.setActivationPolicy(policy);
    }
}

void SystemContentSharingPickerClient::pinForegroundFinderWindow() {
    kit::assertMainThread();
    // Without a Finder window recorded at the start of the presentation there is nothing to pin,
    // and the picker is left untouched.
    if (!foregroundFinderWindowID_) return;
    // A picker not presented yet is not presented any more.
    if (pendingPresentationTask_) pendingPresentationTask_->cancel();
    pendingPresentationTask_.reset();
    picker_.setActive(false);
    if (presentationHostPanel_) presentationHostPanel_->setFinderFallbackResolving(true);
    if (finderResolutionTask_) finderResolutionTask_->cancel();
    std::weak_ptr<SystemContentSharingPickerClient> weak = weak_from_this();
    // Copied by value, so the lookup keeps its target even if the member is cleared or replaced
    // meanwhile.
    auto windowID = *foregroundFinderWindowID_;
    finderResolutionTask_ = kit::Task<>::run([weak, windowID]() -> kit::Async<> { return resolveFinderWindow(weak, windowID); });
}

kit::Async<void> SystemContentSharingPickerClient::resolveFinderWindow(std::weak_ptr<SystemContentSharingPickerClient> weak,
                                                                       std::uint32_t windowID) {
    if (weak.expired()) co_return;
    std::optional<kit::ShareableContent> content;
    std::exception_ptr failure;
    try {
        auto lookup = kit::ShareableContent::current();
        content = co_await lookup;
    } catch (...) {
        // The error is stored because it can be judged only after the client is locked again and
        // cancellation is ruled out; a cancelled lookup reports nothing.
        failure = std::current_exception();
    }
    auto self = weak.lock();
    if (!self) co_return;
    if (failure) {
        if (kit::isTaskCancelled()) co_return;
        if (self->onClientEvent_) self->onClientEvent_(ContentSharingPickerClientEvent::failed(ScreenCaptureIssue::fromError(failure)));
        self->finderResolutionTask_.reset();
        co_return;
    }
    if (kit::isTaskCancelled()) co_return;
    for (const auto& window : content->windows()) {
        if (window.windowID != windowID) continue;
        // The window may have changed since its number was taken, so the owner is confirmed by
        // bundle identifier, which is stricter than the owner name used for the first pick.
        if (!window.owningApplication || window.owningApplication->bundleIdentifier != kFinderBundleIdentifier) continue;
        if (self->onClientEvent_) {
            self->onClientEvent_(ContentSharingPickerClientEvent::selected(kit::ContentFilter::forWindow(window)));
        }
        self->finderResolutionTask_.reset();
        co_return;
    }
    // No window passed both tests, for instance because it was closed in the meantime, so the
    // source is reported as unavailable.
    if (self->onClientEvent_) self->onClientEvent_(ContentSharingPickerClientEvent::failed(ScreenCaptureIssue::sourceUnavailable()));
}

// Returns the first entry that passes every test, so the order of the list decides which Finder
// window counts as front-most. Entries with a missing or unreadable required field are skipped.
std::optional<std::uint32_t> SystemContentSharingPickerClient::frontmostFinderWindowID() {
    auto list = kit::copyOnScreenWindowList();
    if (!list) return std::nullopt;
    using E = kit::WindowListEntry;
    auto own = kit::ProcessInfo::processIdentifier();
    for (const auto& entry : *list) {
        auto pid = E::asInteger(entry.ownerPID);
        if (!pid || *pid == own) continue;
        auto layer = E::asInteger(entry.layer);
        if (!layer || *layer != 0) continue;
        // Alpha is optional: an entry without it passes, while zero or less is rejected as
        // invisible.
        if (auto alpha = E::asNumber(entry.alpha); alpha && !(*alpha > 0)) continue;
        auto number = E::asInteger(entry.number);
        // The range check must come before the narrowing cast below, which would otherwise wrap a
        // large or negative number into a different window's.
        if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) continue;
        auto bounds = E::asRect(entry.bounds);
        // Both dimensions must reach the minimum: 160 by 120 passes, while 159 by 400 is skipped.
        if (!bounds || bounds->width() < kFinderWindowMinimumWidth || bounds->height() < kFinderWindowMinimumHeight) continue;
        auto owner = E::asText(entry.ownerName);
        if (!owner || *owner != kFinderOwnerName) continue;
        return static_cast<std::uint32_t>(*number);
    }
    return std::nullopt;
}

} // namespace kestrow
