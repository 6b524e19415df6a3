/*
 * Builds pins, connects their windows and capture engines to the manager, and applies commands and
 * engine events to the pins on the list. A new pin is connected, given a window, listed, shown and
 * only then started, because both event handling and a failed start look the pin up in
 * activeSessions_ first. Window commands and engine events come back through weak pointers and
 * pass that same lookup, so they have no effect on a pin that closeSession has already taken off
 * the list. Capacity, performance profile and reported activity are all derived from that list,
 * the last one also from the stops still running.
 */
#include "Managers/PinManager.hpp"

#include "Capture/CaptureEngine.hpp"
#include "Interaction/SourceInteractionManager.hpp"
#include "Managers/SettingsStore.hpp"
#include "Windows/PinnedWindowController.hpp"

#include "kit/base/MainThread.hpp"

#include <algorithm>

namespace kestrow {

std::shared_ptr<PinManager> PinManager::make(std::shared_ptr<SettingsStore> settingsStore,
                                             std::vector<std::shared_ptr<PinSession>> activeSessions,
                                             std::shared_ptr<SourceInteractionManager> sourceInteractionManager) {
    // The events are connected here and not in the constructor, because weak_from_this yields an
    // empty pointer until a shared_ptr owns the manager. Callbacks made too early would hold
    // nothing and drop every event.
    kit::assertMainThread();
    std::shared_ptr<PinManager> manager(
        new PinManager(std::move(settingsStore), std::move(activeSessions), std::move(sourceInteractionManager)));
    for (const auto& session : manager->activeSessions_.get()) manager->connectCaptureEvents(session);
    manager->rebalanceCapturePerformance();
    return manager;
}

PinManager::PinManager(std::shared_ptr<SettingsStore> settingsStore,
                       std::vector<std::shared_ptr<PinSession>> activeSessions,
                       std::shared_ptr<SourceInteractionManager> sourceInteractionManager)
    : activeSessions_(*this, std::move(activeSessions)), sourceInteractionManager_(std::move(sourceInteractionManager)),
      settingsStore_(std::move(settingsStore)) {}

PinManager::~PinManager() = default;

// Counts listed pins only. A closed pin leaves the list at once, so its place is free while its
// capture is still stopping.
bool PinManager::hasCapacityForNewPin() const {
    return activeSessions_->size() < static_cast<std::size_t>(kMaximumPins);
}

bool PinManager::ensureCapacityForNewPin() {
    kit::assertMainThread();
    // With four pins listed, 4 < 4 is false, so the limit is reported and the caller must give up.
    // With three, nothing is reported.
    if (hasCapacityForNewPin()) return true;
    reportIssue(ScreenCaptureIssue::pinLimitReached(kMaximumPins));
    return false;
}

// Any status other than screenAccessRemoved counts, so a pin that has not turned live yet or whose
// source is unavailable is still active. An empty list gives false.
bool PinManager::hasActiveCapture() const {
    return std::any_of(activeSessions_->begin(), activeSessions_->end(), [](const auto& session) {
        return session->status().get() != PinSession::Status::screenAccessRemoved;
    });
}

// After the last pin closes, the list is empty but stoppingTasks_ holds one entry, so this stays
// true until finishClosingSession removes it.
bool PinManager::hasLiveCaptureResources() const {
    return hasActiveCapture() || !stoppingTasks_.empty() || !permissionLossTasks_.empty();
}

bool PinManager::createSession(const kit::ContentFilterRef& filter) {
    kit::assertMainThread();
    // An empty filter ends here without a reported issue, unlike a full list, which
    // ensureCapacityForNewPin reports.
    if (!filter) return false;
    auto engine = std::make_shared<CaptureEngine>();
    engine->prepare(filter);
    // A picked window has no native content view and none of the native features, so its address
    // bar toggle just answers false.
    auto session = createSession(CaptureSourceMetadata(*filter), engine, nullptr, false, false, false, false,
                                 [](std::function<void(bool)> completion) {
                                     if (completion) completion(false);
                                 });
    return session != nullptr;
}

std::shared_ptr<PinSession> PinManager::createSession(
    CaptureSourceMetadata source, std::shared_ptr<PinCaptureControlling> captureEngine,
    std::shared_ptr<kit::View> nativeContentView, bool nativeSupportsVideoFocus, bool nativeSupportsPlayback,
    bool nativeSupportsZoom, bool nativeSupportsAddressBar,
    std::function<void(std::function<void(bool)>)> onToggleNativeAddressBar) {
    if (!ensureCapacityForNewPin()) return nullptr;

    // Cameras get a fixed 300 by 300 window. Other sources pass their content size and the
    // preferred width, for example 420 for standard, to the window controller's calculation.
    kit::Size initialSize = source.kind == CaptureSourceMetadata::Kind::camera
                                ? kCameraPinSize
                                : PinnedWindowController::preferredInitialSize(
                                      source.contentSize, std::nullopt, width(settingsStore_->defaultPinSize().get()));
    double opacity = PinSession::clampedOpacity(settingsStore_->defaultOpacity().get());
    // The source is copied because the window configuration below still reads it. The engine is
    // moved, so from here on it is reached through the session.
    auto session = std::make_shared<PinSession>(kit::Uuid(), source, std::move(captureEngine), opacity,
                                                CropState::full(), initialSize);
    connectCaptureEvents(session);
    // Taken before the pin is listed, so it equals the number of other pins: 0 for the first, 3
    // for the fourth.
    int cascadeIndex = static_cast<int>(activeSessions_->size());

    PinnedWindowController::Configuration configuration;
    configuration.sourceTitle = source.displayName;
    configuration.sourceKind = source.kind;
    configuration.sourceContentSize = source.contentSize;
    configuration.nativeContentView = std::move(nativeContentView);
    configuration.nativeSupportsVideoFocus = nativeSupportsVideoFocus;
    configuration.nativeSupportsPlayback = nativeSupportsPlayback;
    configuration.nativeSupportsZoom = nativeSupportsZoom;
    configuration.nativeSupportsAddressBar = nativeSupportsAddressBar;
    configuration.initialSize = initialSize;
    configuration.cascadeIndex = cascadeIndex;
    configuration.initialPlacement = settingsStore_->preferredScreenCorner().get();
    configuration.showsPinBorder = settingsStore_->showsPinBorder().get();
    configuration.cameraBackdrop = CameraBackdrop::none;
    configuration.cameraShape = session->cameraShape().get();

    // The session will own the controller and the controller these callbacks, so a strong pointer
    // to the session here would form a cycle that keeps the pin alive.
    std::weak_ptr<PinManager> weakSelf = weak_from_this();
    std::weak_ptr<PinSession> weakSession = session;
    // Every command goes through the manager by id, so a pin that has begun closing ignores it.
    auto withBoth = [weakSelf, weakSession](auto action) {
        return [weakSelf, weakSession, action](auto&&... args) {
            auto self = weakSelf.lock();
            auto pin = weakSession.lock();
            if (self && pin) action(*self, *pin, args...);
        };
    };
    PinnedWindowController::Callbacks callbacks;
    callbacks.onClose = withBoth([](PinManager& m, PinSession& s) { m.closeSession(s.id()); });
    callbacks.onBeginCrop = withBoth([](PinManager& m, PinSession& s) { m.beginCropEditing(s.id()); });
    callbacks.onCropChange =
        withBoth([](PinManager& m, PinSession& s, const CropState& crop) { m.setCropState(crop, s.id()); });
    callbacks.onOpacityChange = withBoth([](PinManager& m, PinSession& s, double value) { m.setOpacity(value, s.id()); });
    callbacks.onOpenSystemSettings = [weakSelf] {
        auto self = weakSelf.lock();
        if (self && self->onOpenSystemSettingsRequested) self->onOpenSystemSettingsRequested();
    };
    callbacks.onChooseReplacement = withBoth([](PinManager& m, PinSession& s) {
        // Without a stream there is nothing to choose a replacement for, and the request is
        // dropped.
        auto stream = s.captureEngine()->stream();
        if (stream && m.onChooseReplacementRequested) m.onChooseReplacementRequested(s.id(), stream);
    });
    // Goes straight to the session, without the lookup by id and without notifying the manager's
    // observers.
    callbacks.onFrameChange = [weakSession](kit::Rect frame, double scale) {
        if (auto pin = weakSession.lock()) pin->updateWindowFrame(frame, scale);
    };
    callbacks.onToggleAddressBar = std::move(onToggleNativeAddressBar);
    callbacks.onCameraBackdropChange = [](CameraBackdrop) {};
    callbacks.onCameraShapeChange = [](CameraPinShape) {};
    callbacks.onToggleVideoFocus = [] {};
    callbacks.onToggleMediaMode = [] {};
    callbacks.onToggleMediaPlayback = [] {};
    callbacks.onSkipMedia = [] {};
    callbacks.onZoomChange = [](double) {};
    callbacks.onPanZoom = [](double, double) {};
    callbacks.onShowSourceWindow = [] {};
    callbacks.onToggleParkSource = [] {};
    callbacks.onToggleSourceControl = [] {};
    callbacks.onCopyFromSource = [] {};
    callbacks.onPasteIntoSource = [] {};
    callbacks.onSetKeyboardControlEnabled = [](bool) {};
    callbacks.onSourceClick = [](kit::Point, kit::Size, int) {};
    callbacks.onSourcePointerGesture = [](MirrorPointerGesture, kit::Point, kit::Size) {};
    callbacks.onSourceKeyEvent = [](const kit::Event&, bool) {};

    auto controller = PinnedWindowController::make(std::move(configuration), std::move(callbacks));
    session->attachWindowController(controller);

    // The list is replaced by an extended copy, not edited in place. It must hold the pin before
    // the next two calls, which read it to work out activity and the profile for the new count.
    auto sessions = activeSessions_.get();
    sessions.push_back(session);
    activeSessions_ = std::move(sessions);
    publishCaptureActivity();
    rebalanceCapturePerformance();
    controller->show();
    // Comes last: a started event for an unlisted pin would be ignored by handle and the pin would
    // never be marked live.
    startCapture(session, controller->renderSink(), controller->backingScaleFactor());
    return session;
}

// Runs the start in a task, so createSession returns the pin before its capture is up. While the
// start is awaited, the task holds both the manager and the pin strongly.
void PinManager::startCapture(const std::shared_ptr<PinSession>& session, std::shared_ptr<VideoRenderSink> renderSink,
                              double backingScaleFactor) {
    std::weak_ptr<PinManager> weakSelf = weak_from_this();
    std::weak_ptr<PinSession> weakSession = session;
    kit::Task<>::run([weakSelf, weakSession, renderSink, backingScaleFactor]() -> kit::Async<void> {
        auto self = weakSelf.lock();
        auto pin = weakSession.lock();
        if (!self || !pin) co_return;
        std::exception_ptr error;
        try {
            auto starting = pin->startCapture(renderSink, backingScaleFactor);
            co_await starting;
        } catch (const kit::CancellationError&) {
            // Superseded by a stop: the pin is closing.
        } catch (...) {
            // Only kept here and dealt with after the handler, where the pin's place on the list
            // is checked first.
            error = std::current_exception();
        }
        // The pin turns live through the engine's started event, not here.
        if (!error || !self->listedSession(pin->id())) co_return;
        // Closed before reporting, so the failed pin is gone by the time the issue callback runs,
        // which may take long. An error from a pin closed in the meantime is not reported at all.
        self->closeSession(pin->id());
        self->reportIssue(ScreenCaptureIssue::fromError(error));
    });
}

// The engine belongs to the session, so its handler holds the session weakly to avoid a cycle.
// Events that arrive before the pin is listed are dropped in handle.
void PinManager::connectCaptureEvents(const std::shared_ptr<PinSession>& session) {
    std::weak_ptr<PinManager> weakSelf = weak_from_this();
    std::weak_ptr<PinSession> weakSession = session;
    session->captureEngine()->setOnEvent([weakSelf, weakSession](const CaptureEngineEvent& event) {
        auto self = weakSelf.lock();
        auto pin = weakSession.lock();
        if (self && pin) self->handle(event, pin);
    });
}

void PinManager::handle(const CaptureEngineEvent& event, const std::shared_ptr<PinSession>& session) {
    kit::assertMainThread();
    // Closing, closed or never listed.
    if (!listedSession(session->id())) return;

    using E = CaptureEngineEvent;
    if (auto* changed = event.getIf<E::SelectionChanged>()) {
        // The event may carry no filter. The source then stays as it was, but observers are still
        // notified.
        if (changed->filter) session->updateSource(*changed->filter);
        notifyObservers();
    } else if (auto* resized = event.getIf<E::SourceContentSizeChanged>()) {
        session->updateSourceContentSize(resized->size);
        notifyObservers();
    } else if (event.is<E::Started>()) {
        session->markLive();
        notifyObservers();
    } else if (event.is<E::SourceUnavailable>()) {
        session->markSourceUnavailable();
        notifyObservers();
    } else if (event.is<E::SourceAvailable>()) {
        session->markSourceAvailable();
        notifyObservers();
    } else if (event.is<E::CaptureEnded>()) {
        // closeSession publishes the change itself, so this branch needs no notifyObservers call.
        closeSession(session->id());
        reportIssue(ScreenCaptureIssue::captureEnded());
    } else if (auto* failed = event.getIf<E::Failed>()) {
        // Copied first, so the report below does not depend on the event outliving the close.
        auto issue = failed->issue;
        if (issue.is<ScreenCaptureIssue::PermissionDenied>()) {
            // Lost permission keeps the pin listed and only stops its capture. Every other failure
            // closes the pin.
            suspendCaptureAfterPermissionLoss(session);
        } else {
            closeSession(session->id());
        }
        reportIssue(issue);
    }
}

void PinManager::updateSelection(const kit::ContentFilterRef& filter, const kit::StreamRef& stream) {
    kit::assertMainThread();
    // Looping over a copy keeps the session and its engine alive through applySelectionChange,
    // whatever that call does to the list.
    auto sessions = activeSessions_.get();
    for (const auto& session : sessions) {
        const auto& engine = session->captureEngine();
        if (engine->owns(stream)) {
            engine->applySelectionChange(filter, stream);
            return;
        }
    }
    // Reached when no listed engine owns the stream, for example because its pin has just closed.
    reportIssue(ScreenCaptureIssue::unexpected(kUnknownSelectionText));
}

void PinManager::showSession(const kit::Uuid& id) {
    kit::assertMainThread();
    if (auto session = listedSession(id)) session->showWindow();
}

void PinManager::moveSession(const kit::Uuid& id, PinnedWindowPlacement placement) {
    kit::assertMainThread();
    if (auto session = listedSession(id)) session->moveWindow(placement);
}

void PinManager::beginCropEditing(const kit::Uuid& id) {
    kit::assertMainThread();
    if (auto session = listedSession(id)) session->beginCropEditing();
}

void PinManager::setCropState(const CropState& crop, const kit::Uuid& id) {
    kit::assertMainThread();
    auto session = listedSession(id);
    if (!session) return;
    session->setCropState(crop);
    // The crop changes inside the session while the list stays the same, so observers would not
    // hear of it without this call. setOpacity does the same.
    notifyObservers();
}

void PinManager::setOpacity(double opacity, const kit::Uuid& id) {
    kit::assertMainThread();
    auto session = listedSession(id);
    if (!session) return;
    session->setOpacity(opacity);
    notifyObservers();
}

// Pins without screen access neither count nor receive a profile: with three listed and one of
// them suspended, the other two get the profile for two. Call it after the list or a status has
// changed.
void PinManager::rebalanceCapturePerformance() {
    std::vector<std::shared_ptr<PinSession>> capturing;
    for (const auto& session : activeSessions_.get()) {
        if (session->status().get() != PinSession::Status::screenAccessRemoved) capturing.push_back(session);
    }
    auto profile = PerformanceProfile::activePinCount(static_cast<int>(capturing.size()));
    for (const auto& session : capturing) session->applyPerformanceProfile(profile);
}

// Reads the list and both task maps at the moment of the call, so callers must update them first
// or the callback is told the old state.
void PinManager::publishCaptureActivity() {
    notifyObservers();
    if (onCaptureActivityChange) onCaptureActivityChange(hasLiveCaptureResources());
}

void PinManager::reportIssue(const ScreenCaptureIssue& issue) {
    // A copy: the callback may run a modal loop in which the manager changes.
    auto callback = onIssue;
    if (callback) callback(issue);
}

// A closing pin is not found, which is how late commands and events are turned away. The returned
// pointer keeps the pin alive for the caller even if it leaves the list meanwhile.
std::shared_ptr<PinSession> PinManager::listedSession(const kit::Uuid& id) const {
    for (const auto& session : activeSessions_.get()) {
        if (session->id() == id) return session;
    }
    return nullptr;
}

} // namespace kestrow
