/*
 * Drives the system picker through its client and turns what comes back into events for onEvent.
 * Observer calls may come on any thread, so they post to the main loop and touch the state only
 * there; shortcut results enter through handleClientEvent on the main thread. A reported outcome
 * follows one order: clear isPresenting_, finish the presentation, emit, then update the
 * activation. A shortcut result also arms a short suppression that swallows one following
 * cancellation.
 */
#include "Capture/ContentPickerCoordinator.hpp"

#include "Capture/SystemContentSharingPickerClient.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Bundle.hpp"

namespace kestrow {

std::shared_ptr<ContentPickerCoordinator> ContentPickerCoordinator::make() {
    return make(SystemContentSharingPickerClient::make(), kit::Bundle::main().bundleIdentifier());
}

// Registration happens here and not in the constructor, because the client needs a shared pointer
// to the coordinator, which exists only once construction is over.
std::shared_ptr<ContentPickerCoordinator> ContentPickerCoordinator::make(
    std::shared_ptr<ContentSharingPickerClient> pickerClient, std::optional<std::string> excludedBundleIdentifier) {
    kit::assertMainThread();
    auto coordinator = std::make_shared<ContentPickerCoordinator>(std::move(pickerClient));
    auto& config = coordinator->configuration_;
    config.allowedPickerModes = kit::picker_mode::singleWindow;
    config.allowsChangingSelectedContent = true;
    // Without an identifier the exclusion list keeps its default.
    if (excludedBundleIdentifier) config.excludedBundleIDs = {*excludedBundleIdentifier};
    // The coordinator owns the client that receives this callback, so a strong capture could keep
    // both alive forever.
    std::weak_ptr<ContentPickerCoordinator> weak = coordinator;
    coordinator->pickerClient_->configure(config, coordinator, [weak](ContentSharingPickerClientEvent event) {
        if (auto self = weak.lock()) self->handleClientEvent(event);
    });
    // Nothing is being presented yet, so this starts the picker inactive.
    coordinator->updatePickerActivation();
    return coordinator;
}

ContentPickerCoordinator::ContentPickerCoordinator(std::shared_ptr<ContentSharingPickerClient> pickerClient)
    : pickerClient_(std::move(pickerClient)) {}

void ContentPickerCoordinator::updatePickerActivation() { pickerClient_->setActive(isPresenting_); }

void ContentPickerCoordinator::setHasActiveCaptureResources(bool active) {
    kit::assertMainThread();
    if (active == hasActiveCaptureResources_) return;
    hasActiveCaptureResources_ = active;
    updatePickerActivation();
}

void ContentPickerCoordinator::presentWindowPicker() {
    kit::assertMainThread();
    // Set first, because updatePickerActivation reads it; the picker is then active before it is
    // asked to present.
    isPresenting_ = true;
    updatePickerActivation();
    pickerClient_->presentWindowPicker();
}

void ContentPickerCoordinator::presentWindowPicker(std::shared_ptr<kit::Stream> stream) {
    kit::assertMainThread();
    isPresenting_ = true;
    updatePickerActivation();
    pickerClient_->presentWindowPicker(std::move(stream));
}

void ContentPickerCoordinator::emit(const Event& event) {
    if (onEvent) {
        // The handler may replace or clear onEvent while it runs; calling a copy keeps the running
        // function alive.
        auto handler = onEvent;
        handler(event);
    }
}

void ContentPickerCoordinator::contentSharingPickerDidUpdate(kit::ContentFilterRef filter,
                                                             std::shared_ptr<kit::Stream> stream) {
    std::weak_ptr<ContentPickerCoordinator> weak = weak_from_this();
    // The posted work holds the coordinator weakly, so an outcome that arrives after its
    // destruction is dropped.
    kit::MainLoop::main().post([weak, filter = std::move(filter), stream = std::move(stream)] {
        auto self = weak.lock();
        if (!self) return;
        self->isPresenting_ = false;
        self->pickerClient_->finishPresentation();
        // A missing filter is reported in the same way as one that isn't a window.
        if (!filter || filter->style() != kit::ContentFilterStyle::window) {
            self->emit(Event::failed(ScreenCaptureIssue::unexpected(kNonWindowContentText)));
        } else if (stream) {
            // A stream means that the choice replaces the content of an existing capture; without
            // one it is a fresh selection.
            self->emit(Event::selectionChanged(filter, stream));
        } else {
            self->emit(Event::selected(filter));
        }
        // Runs after the handler and reads the flag anew: if the handler presented the picker
        // again, isPresenting_ is true and the picker stays active.
        self->updatePickerActivation();
    });
}

void ContentPickerCoordinator::contentSharingPickerDidCancel(std::shared_ptr<kit::Stream>) {
    std::weak_ptr<ContentPickerCoordinator> weak = weak_from_this();
    kit::MainLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self) return;
        // The shortcut's outcome has already ended the presentation and sent its event, so this
        // cancellation only uses up the suppression.
        if (self->suppressNextCancellation_) {
            self->suppressNextCancellation_ = false;
            // Stops the timer, so that it can't clear a suppression armed later.
            if (self->cancellationSuppressionTask_) self->cancellationSuppressionTask_->cancel();
            self->cancellationSuppressionTask_.reset();
            return;
        }
        self->isPresenting_ = false;
        self->pickerClient_->finishPresentation();
        self->emit(Event::cancelled());
        self->updatePickerActivation();
    });
}

void ContentPickerCoordinator::contentSharingPickerStartDidFail(std::exception_ptr error) {
    // Classified here, on the caller's thread.
    auto issue = ScreenCaptureIssue::fromError(error);
    std::weak_ptr<ContentPickerCoordinator> weak = weak_from_this();
    kit::MainLoop::main().post([weak, issue = std::move(issue)] {
        auto self = weak.lock();
        if (!self) return;
        self->isPresenting_ = false;
        self->pickerClient_->finishPresentation();
        self->emit(Event::failed(issue));
        self->updatePickerActivation();
    });
}

kit::Async<void> ContentPickerCoordinator::clearSuppressionLater(std::weak_ptr<ContentPickerCoordinator> weak) {
    try {
        co_await kit::sleep(kCancellationSuppression);
    } catch (const kit::CancellationError&) {
    }
    // A cancelled timer must leave the flag alone: whoever cancelled it has either cleared the
    // flag already or armed it again for a newer outcome.
    if (kit::isTaskCancelled()) co_return;
    if (auto self = weak.lock()) {
        self->suppressNextCancellation_ = false;
        self->cancellationSuppressionTask_.reset();
    }
}

void ContentPickerCoordinator::handleClientEvent(const ContentSharingPickerClientEvent& event) {
    kit::assertMainThread();
    isPresenting_ = false;
    // The shortcut deactivates the picker while it may still be on screen; a cancellation
    // it reports in the next second belongs to this outcome.
    suppressNextCancellation_ = true;
    // A second shortcut result gets its own full interval, not the rest of the earlier one.
    if (cancellationSuppressionTask_) cancellationSuppressionTask_->cancel();
    std::weak_ptr<ContentPickerCoordinator> weak = weak_from_this();
    cancellationSuppressionTask_ = kit::Task<>::run([weak]() -> kit::Async<> { return clearSuppressionLater(weak); });
    pickerClient_->finishPresentation();
    if (auto* s = event.selectedCase()) {
        emit(Event::selected(s->filter));
    } else if (auto* f = event.failedCase()) {
        emit(Event::failed(f->issue));
    }
    updatePickerActivation();
}

} // namespace kestrow
