/*
 * Drives one capture stream through asynchronous starts, selection changes and stops. Frames go
 * from the stream's callbacks on the sample queue straight to the frame dispatcher, while stream
 * events hop to the main thread, are checked against stream_ and leave through send(). Since other
 * calls can run while a coroutine is suspended, start() compares generation_ and stream_ after
 * waiting, and a selection change compares stream_. The usual order is prepare(), start(), then
 * stop(), which drops both the filter and the event handler.
 */
#include "Capture/CaptureEngine.hpp"

#include "Capture/CaptureEngineError.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/capture/FrameInfo.hpp"
#include "kit/capture/ScreenCaptureAccess.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Bundle.hpp"

namespace kestrow {

namespace {

// Used when the process does not run from a bundle that names itself.
constexpr const char* kFallbackQueuePrefix = "app.kestrow.Kestrow";

// The UUID gives each engine its own label, such as "app.kestrow.Kestrow.capture.video." followed
// by the UUID when the bundle has no identifier or an empty one.
std::string sampleQueueLabelForNewEngine() {
    auto identifier = kit::Bundle::main().bundleIdentifier();
    std::string prefix = identifier && !identifier->empty() ? *identifier : kFallbackQueuePrefix;
    return prefix + ".capture.video." + kit::Uuid().uuidString();
}

kit::Size sizeOf(const kit::ContentFilterRef& filter) { return filter->contentRect().size; }

// Stopping and removing the output never fail outward.
kit::Async<void> stopAndRemoveOutput(kit::StreamRef stream, std::shared_ptr<kit::StreamOutput> output) {
    try {
        auto stopping = stream->stopCapture();
        co_await stopping;
    } catch (const std::exception&) {
    }
    // A separate try block, so the output is still removed when stopping has thrown.
    try {
        if (output) stream->removeStreamOutput(*output, kit::StreamOutputType::screen);
    } catch (const std::exception&) {
    }
}

} // namespace

// Receives the stream's frames on the sample queue and its delegate calls on framework
// threads. It touches nothing of the engine but the frame dispatcher; everything else
// hops to the main thread holding the engine weakly.
class CaptureEngine::StreamCallbacks final : public kit::StreamOutput, public kit::StreamDelegate {
public:
    StreamCallbacks(std::weak_ptr<CaptureEngine> engine, std::shared_ptr<FrameDispatcher> dispatcher)
        : engine_(std::move(engine)), dispatcher_(std::move(dispatcher)) {}

    void didOutputSampleBuffer(kit::Stream& stream, const kit::SampleBufferRef& sample,
                               kit::StreamOutputType type) override {
        if (type != kit::StreamOutputType::screen) return;
        if (!sample || !sample->isValid() || !sample->dataIsReady() || !sample->imageBuffer()) return;
        // Only frames marked complete go further. A sample with no attachments or no status is
        // dropped as well, so the dispatcher is never handed a frame whose status is unknown.
        const auto* attachments = sample->sampleAttachmentsArray();
        if (!attachments || attachments->empty()) return;
        const auto& info = attachments->front();
        const auto* status = kit::mediaValue<std::int64_t>(info, kit::frame_info::kStatus);
        if (!status || *status != static_cast<std::int64_t>(kit::FrameStatus::complete)) return;

        if (const auto* screenRect = kit::mediaValue<kit::Rect>(info, kit::frame_info::kScreenRect)) {
            kit::Size size = screenRect->size;
            // The comparison happens on the sample queue, so the main loop gets a post only when
            // the size has changed meaningfully, not for every frame. The stream travels with the
            // size so that the engine can tell which stream reported it.
            if (dispatcher_->hasMeaningfulContentSizeChange(size)) {
                kit::MainLoop::main().post([engine = engine_, stream = stream.shared_from_this(), size] {
                    if (auto strong = engine.lock()) strong->scheduleSourceContentSizeUpdate(size, stream);
                });
            }
        }
        std::optional<kit::Rect> contentRect;
        if (const auto* rect = kit::mediaValue<kit::Rect>(info, kit::frame_info::kContentRect)) contentRect = *rect;
        dispatcher_->render(sample, contentRect);
    }

    void didStopWithError(const kit::StreamRef& stream, const kit::Error& error) override {
        // The error is turned into an issue before the hop, together with the screen access status
        // at the moment of the stop, so the posted block carries a finished value.
        auto issue = ScreenCaptureIssue::stoppedStreamIssue(std::make_exception_ptr(error),
                                                            kit::preflightScreenCaptureAccess());
        kit::MainLoop::main().post([engine = engine_, stream, issue] {
            if (auto strong = engine.lock()) strong->streamStopped(stream, issue);
        });
    }

    void didBecomeInactive(const kit::StreamRef& stream) override {
        kit::MainLoop::main().post([engine = engine_, stream] {
            if (auto strong = engine.lock()) strong->streamBecameInactive(stream);
        });
    }

    void didBecomeActive(const kit::StreamRef& stream) override {
        kit::MainLoop::main().post([engine = engine_, stream] {
            if (auto strong = engine.lock()) strong->streamBecameActive(stream);
        });
    }

private:
    const std::weak_ptr<CaptureEngine> engine_;
    const std::shared_ptr<FrameDispatcher> dispatcher_;
};

CaptureEngine::CaptureEngine()
    : sampleHandlerQueue_(sampleQueueLabelForNewEngine(), kit::QualityOfService::userInitiated) {
    kit::assertMainThread();
}

CaptureEngine::~CaptureEngine() {
    // The stream must not queue frames on a queue that is going away.
    if (stream_ && callbacks_) {
        try {
            stream_->removeStreamOutput(*callbacks_, kit::StreamOutputType::screen);
        } catch (const std::exception&) {
        }
    }
}

// Must come before start(), which throws without a filter. As stop() clears the filter, each new
// run after a stop needs another call.
void CaptureEngine::prepare(kit::ContentFilterRef filter) {
    kit::assertMainThread();
    contentFilter_ = std::move(filter);
    state_ = State::prepared;
}

void CaptureEngine::setOnEvent(EventHandler handler) {
    kit::assertMainThread();
    onEvent_ = std::move(handler);
}

void CaptureEngine::send(const Event& event) {
    if (onEvent_) onEvent_(event);
}

bool CaptureEngine::owns(const kit::StreamRef& stream) const {
    kit::assertMainThread();
    return stream_ && stream_ == stream;
}

kit::Async<void> CaptureEngine::start(std::shared_ptr<VideoRenderSink> renderer, kit::Size targetWindowSize,
                                      double backingScaleFactor) {
    kit::assertMainThread();
    // Keeps the engine alive across the suspensions below, even if its owner lets go of it
    // meanwhile.
    auto self = shared_from_this();
    if (!contentFilter_) throw CaptureEngineError::missingContentFilter();
    // Created here and not in the constructor, because weak_from_this() yields an empty pointer
    // until a shared_ptr owns the engine. Later starts reuse the same object.
    if (!callbacks_) callbacks_ = std::make_shared<StreamCallbacks>(weak_from_this(), frameDispatcher_);

    auto filter = contentFilter_;
    kit::Uuid startGeneration;
    // Marks this attempt as the current one. stop() and any later start() replace the value, which
    // is how this coroutine notices on resuming that it has been overtaken.
    generation_ = startGeneration;
    targetWindowSize_ = targetWindowSize;
    targetBackingScaleFactor_ = backingScaleFactor;
    sourceContentSize_ = sizeOf(filter);
    frameDispatcher_->resetObservedContentSize(sizeOf(filter));
    state_ = State::starting;

    auto configuration = makeStreamConfiguration(sizeOf(filter), filter->pointPixelScale(), targetWindowSize_,
                                                 targetBackingScaleFactor_, performanceProfile_);
    auto stream = kit::Stream::create(filter, configuration, callbacks_);
    frameDispatcher_->attach(std::move(renderer));
    try {
        stream->addStreamOutput(callbacks_, kit::StreamOutputType::screen, sampleHandlerQueue_);
    } catch (...) {
        failedStartCleanup(startGeneration, stream);
        throw;
    }
    // Set before waiting, so that a stop() arriving during the start finds the stream, and events
    // from it pass the ownership checks.
    stream_ = stream;
    currentConfiguration_ = configuration;

    std::exception_ptr startError;
    try {
        auto starting = stream->startCapture();
        co_await starting;
    } catch (...) {
        // Stored for later because C++ does not allow co_await inside a catch handler, and the
        // cleanup has to wait.
        startError = std::current_exception();
    }

    // Suppose stop() runs while the start is waiting: it renews generation_ and empties stream_.
    // Even if the capture then starts successfully, this is true, so the stream is stopped again
    // and the caller gets a CancellationError instead of a started event.
    bool superseded = generation_ != startGeneration || stream_ != stream;
    if (startError || superseded) {
        auto cleanup = stopAndRemoveOutput(stream, callbacks_);
        co_await cleanup;
        failedStartCleanup(startGeneration, stream);
        if (startError) std::rethrow_exception(startError);
        throw kit::CancellationError();
    }

    state_ = State::running;
    requiresCaptureRestart_ = false;
    send(Event::started());
}

void CaptureEngine::failedStartCleanup(const kit::Uuid& startGeneration, const kit::StreamRef& startStream) {
    // A start that another start or a stop has superseded leaves their state alone.
    if (generation_ != startGeneration) return;
    if (stream_ == startStream) {
        stream_.reset();
        currentConfiguration_.reset();
        state_ = State::prepared;
    }
    detachRenderer();
}

kit::Async<void> CaptureEngine::stop() {
    kit::assertMainThread();
    auto self = shared_from_this();
    // Renewed before anything else, so a start still waiting sees itself as superseded and leaves
    // the state set here alone.
    generation_ = kit::Uuid();
    if (resizeTask_) resizeTask_->cancel();
    resizeTask_.reset();
    if (sourceResizeTask_) sourceResizeTask_->cancel();
    sourceResizeTask_.reset();
    detachRenderer();

    if (!stream_) {
        contentFilter_.reset();
        sourceContentSize_.reset();
        currentConfiguration_.reset();
        state_ = State::idle;
        onEvent_ = nullptr;
        co_return;
    }

    // Taken out of the member before the wait, so late events from this stream fail the identity
    // checks and are ignored while it shuts down.
    auto stream = std::exchange(stream_, nullptr);
    contentFilter_.reset();
    sourceContentSize_.reset();
    requiresCaptureRestart_ = false;
    currentConfiguration_.reset();
    state_ = State::stopping;
    auto cleanup = stopAndRemoveOutput(stream, callbacks_);
    co_await cleanup;
    state_ = State::idle;
    onEvent_ = nullptr;
}

// Does nothing when the dispatcher hands back no sink, so repeated calls from stop() and a failed
// start do not flush twice.
void CaptureEngine::detachRenderer() {
    kit::assertMainThread();
    if (auto sink = frameDispatcher_->detach()) {
        // Runs after every frame already queued, so nothing is shown after the flush.
        sampleHandlerQueue_.async([sink] { sink->flush(); });
    }
}

// Returns at once; the outcome arrives later as a selectionChanged or failed event. The task holds
// the filter and stream strongly but the engine weakly, so a pending change does not prolong the
// engine's life.
void CaptureEngine::applySelectionChange(kit::ContentFilterRef filter, kit::StreamRef stream) {
    kit::assertMainThread();
    if (!owns(stream)) {
        send(Event::failed(ScreenCaptureIssue::unexpected("ScreenCaptureKit returned an unknown capture stream.")));
        return;
    }
    kit::Task<>::run([weak = weak_from_this(), filter = std::move(filter), stream = std::move(stream)] {
        return runSelectionChange(weak, filter, stream);
    });
}

// Updates the filter first, then the configuration if it differs enough, then restarts capture if
// the stream had stopped. The engine's own fields change only after all of these succeed, so a
// failure leaves its previous filter and configuration recorded.
kit::Async<void> CaptureEngine::runSelectionChange(std::weak_ptr<CaptureEngine> weak, kit::ContentFilterRef filter,
                                                   kit::StreamRef stream) {
    if (weak.expired()) co_return;
    std::exception_ptr error;
    bool applied = false;
    kit::StreamConfiguration proposed;
    try {
        auto updatingFilter = stream->updateContentFilter(filter);
        co_await updatingFilter;
        {
            // Locked in a short scope that ends before the next wait; a strong pointer held across
            // co_await would keep the engine alive. The stream is compared again because a stop or
            // new start may have replaced it during the filter update.
            auto engine = weak.lock();
            if (!engine || engine->stream_ != stream) co_return;
            proposed = makeStreamConfiguration(sizeOf(filter), filter->pointPixelScale(), engine->targetWindowSize_,
                                               engine->targetBackingScaleFactor_, engine->performanceProfile_);
            // With no recorded configuration there is nothing to compare against, so the proposed
            // one is always sent.
            applied = !engine->currentConfiguration_ ||
                      shouldApplyConfiguration(*engine->currentConfiguration_, proposed);
        }
        if (applied) {
            auto updatingConfiguration = stream->updateConfiguration(proposed);
            co_await updatingConfiguration;
        }
        bool restart = false;
        {
            auto engine = weak.lock();
            if (!engine) co_return;
            // Read after the updates, not before, so a stop of the source reported while they were
            // waiting is still taken into account.
            restart = engine->requiresCaptureRestart_;
        }
        if (restart) {
            auto restarting = stream->startCapture();
            co_await restarting;
        }
    } catch (...) {
        error = std::current_exception();
    }

    auto engine = weak.lock();
    if (!engine) co_return;
    if (error) {
        // Reported even when the stream is no longer the engine's: the pin must learn that
        // its new selection did not take.
        engine->send(Event::failed(ScreenCaptureIssue::fromError(error)));
        co_return;
    }
    if (engine->stream_ != stream) co_return;
    // A pending source resize was scheduled for the previous selection, and its size could
    // otherwise be applied to the new one.
    if (engine->sourceResizeTask_) engine->sourceResizeTask_->cancel();
    engine->sourceResizeTask_.reset();
    engine->contentFilter_ = filter;
    engine->sourceContentSize_ = sizeOf(filter);
    // Gives the dispatcher the same starting size as sourceContentSize_, so later frames are
    // compared with the new selection rather than the old.
    engine->frameDispatcher_->resetObservedContentSize(sizeOf(filter));
    if (applied) engine->currentConfiguration_ = proposed;
    engine->requiresCaptureRestart_ = false;
    engine->state_ = State::running;
    engine->send(Event::selectionChanged(filter));
}

void CaptureEngine::streamStopped(const kit::StreamRef& stream, const ScreenCaptureIssue& issue) {
    kit::assertMainThread();
    if (!stream_ || stream_ != stream) return;
    // The stopped stream stays ours, so that a later selection change can restart it.
    if (issue.is<ScreenCaptureIssue::SourceUnavailable>()) {
        state_ = State::sourceUnavailable;
        // Consumed by runSelectionChange(), which calls startCapture() again on this same stream
        // and then clears the flag.
        requiresCaptureRestart_ = true;
        send(Event::sourceUnavailable());
    } else if (issue.is<ScreenCaptureIssue::CaptureEnded>()) {
        send(Event::captureEnded());
    } else {
        send(Event::failed(issue));
    }
}

// Unlike a stop with an unavailable source, this sets no restart flag: the stream is still in
// place, and streamBecameActive() can return the state to running without a new startCapture().
void CaptureEngine::streamBecameInactive(const kit::StreamRef& stream) {
    kit::assertMainThread();
    if (!stream_ || stream_ != stream) return;
    state_ = State::sourceUnavailable;
    send(Event::sourceUnavailable());
}

void CaptureEngine::streamBecameActive(const kit::StreamRef& stream) {
    kit::assertMainThread();
    if (!stream_ || stream_ != stream) return;
    state_ = State::running;
    send(Event::sourceAvailable());
}

} // namespace kestrow
