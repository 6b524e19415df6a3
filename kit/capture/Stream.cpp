/*
 * Connects a capture stream to the installed backend. Control goes down as awaited start, stop and
 * update calls, each finished by a callback that first corrects the stream's state and then
 * settles a completion. Samples come up through backendDeliver(), which hops to the output's
 * queue, and state changes go to the delegate. The mutex guards the fields that backend threads
 * share with callers. The native side is chosen once in create(), so a backend must be installed
 * before the stream is made.
 */
#include "kit/capture/Stream.hpp"

#include "kit/backend/CaptureBackend.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/dispatch/Completion.hpp"

namespace kit {

namespace {

Error noBackendError() {
    return Error(stream_error::kDomain, stream_error::kFailedToStart, "No capture backend is installed.");
}

// Bridges one backend call to an awaited result. The completion is settled on whatever
// thread the backend finishes on; the awaiter resumes on the main thread.
backend::CaptureDone settle(const std::shared_ptr<Completion<>>& completion, std::function<void(bool)> before) {
    return [completion, before = std::move(before)](std::exception_ptr error) {
        // The state update runs before the completion settles, so a resumed awaiter already sees
        // the new state.
        if (before) before(error == nullptr);
        if (error) {
            completion->fail(error);
        } else {
            completion->resolve();
        }
    };
}

} // namespace

Stream::Stream(ContentFilterRef filter, StreamConfiguration configuration, std::weak_ptr<StreamDelegate> delegate)
    : filter_(std::move(filter)), configuration_(std::move(configuration)), delegate_(std::move(delegate)) {}

Stream::~Stream() = default;

std::shared_ptr<Stream> Stream::create(ContentFilterRef filter, StreamConfiguration configuration,
                                       std::weak_ptr<StreamDelegate> delegate) {
    auto stream = std::shared_ptr<Stream>(new Stream(filter, configuration, std::move(delegate)));
    if (auto backend = backend::currentCaptureBackend()) {
        // The backend receives the stream itself, which is why the shared pointer has to exist
        // before the native side is created.
        stream->native_ = backend->createStream(stream, filter, configuration);
    }
    return stream;
}

ContentFilterRef Stream::contentFilter() const {
    std::lock_guard lock(mutex_);
    return filter_;
}

StreamConfiguration Stream::configuration() const {
    std::lock_guard lock(mutex_);
    return configuration_;
}

bool Stream::isCapturing() const {
    std::lock_guard lock(mutex_);
    return capturing_;
}

SerialQueue* Stream::outputQueue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

// Keeps one output at a time: a second call replaces the first. The output is held weakly and the
// queue by plain pointer, so the caller must keep the queue alive until the output is removed.
void Stream::addStreamOutput(std::weak_ptr<StreamOutput> output, StreamOutputType type, SerialQueue& queue) {
    if (!native_) throw noBackendError();
    if (type != StreamOutputType::screen) {
        throw Error(stream_error::kDomain, stream_error::kFailedToStart, "Only screen output is supported.");
    }
    native_->addOutput();
    std::lock_guard lock(mutex_);
    // The raw address serves only for comparison in removeStreamOutput(), which can then match an
    // output without locking the weak pointer.
    outputIdentity_ = output.lock().get();
    output_ = std::move(output);
    queue_ = &queue;
}

// Throws unless this very output is registered. The fields are cleared before the native side is
// told, so samples arriving in between are dropped by backendDeliver().
void Stream::removeStreamOutput(const StreamOutput& output, StreamOutputType type) {
    {
        std::lock_guard lock(mutex_);
        if (type != StreamOutputType::screen || outputIdentity_ != &output || !queue_) {
            throw Error(stream_error::kDomain, stream_error::kFailedToStart, "The output was not added to the stream.");
        }
        output_.reset();
        outputIdentity_ = nullptr;
        queue_ = nullptr;
    }
    if (native_) native_->removeOutput();
}

Async<void> Stream::startCapture() {
    assertMainThread();
    // Lives in the coroutine frame and keeps the stream alive until the wait is over.
    auto self = shared_from_this();
    auto completion = Completion<>::make();
    {
        std::lock_guard lock(mutex_);
        // Set before the backend starts, because backendDeliver() drops samples while this is
        // false and the first ones may arrive before the start is confirmed.
        capturing_ = true;
    }
    // The callback holds the stream weakly, so a backend that keeps it does not prolong the
    // stream's life.
    std::weak_ptr<Stream> weak = self;
    auto done = settle(completion, [weak](bool ok) {
        // On success the flag is already right; on failure the early setting is taken back.
        if (ok) return;
        if (auto stream = weak.lock()) {
            std::lock_guard lock(stream->mutex_);
            stream->capturing_ = false;
        }
    });
    if (native_) {
        native_->start(std::move(done));
    } else {
        // Without a backend the same callback runs at once, so the flag is reset and the awaiter
        // gets the error in the usual way.
        done(std::make_exception_ptr(noBackendError()));
    }
    auto wait = completion->value();
    co_await wait;
}

Async<void> Stream::stopCapture() {
    assertMainThread();
    auto self = shared_from_this();
    auto completion = Completion<>::make();
    std::weak_ptr<Stream> weak = self;
    // Capturing ends whether or not the backend reports success, so a failed stop still cuts off
    // delivery.
    auto done = settle(completion, [weak](bool) {
        if (auto stream = weak.lock()) {
            std::lock_guard lock(stream->mutex_);
            stream->capturing_ = false;
        }
    });
    if (native_) {
        native_->stop(std::move(done));
    } else {
        done(std::make_exception_ptr(noBackendError()));
    }
    auto wait = completion->value();
    co_await wait;
}

Async<void> Stream::updateConfiguration(StreamConfiguration configuration) {
    assertMainThread();
    auto self = shared_from_this();
    auto completion = Completion<>::make();
    std::weak_ptr<Stream> weak = self;
    // The new configuration is stored only once the backend accepts it; after a failure
    // configuration() still returns the old one.
    auto done = settle(completion, [weak, configuration](bool ok) {
        if (!ok) return;
        if (auto stream = weak.lock()) {
            std::lock_guard lock(stream->mutex_);
            stream->configuration_ = configuration;
        }
    });
    if (native_) {
        native_->updateConfiguration(configuration, std::move(done));
    } else {
        done(std::make_exception_ptr(noBackendError()));
    }
    auto wait = completion->value();
    co_await wait;
}

Async<void> Stream::updateContentFilter(ContentFilterRef filter) {
    assertMainThread();
    auto self = shared_from_this();
    auto completion = Completion<>::make();
    std::weak_ptr<Stream> weak = self;
    // Like the configuration, the filter is committed only on success.
    auto done = settle(completion, [weak, filter](bool ok) {
        if (!ok) return;
        if (auto stream = weak.lock()) {
            std::lock_guard lock(stream->mutex_);
            stream->filter_ = filter;
        }
    });
    if (native_) {
        native_->updateContentFilter(filter, std::move(done));
    } else {
        done(std::make_exception_ptr(noBackendError()));
    }
    auto wait = completion->value();
    co_await wait;
}

void Stream::backendDeliver(const SampleBufferRef& sample) {
    std::lock_guard lock(mutex_);
    // Samples that arrive before an output is added, or after capture has ended, are discarded.
    if (!capturing_ || !queue_) return;
    // Queued under the lock, so removeStreamOutput() cannot clear the queue pointer between the
    // check and its use. The work item owns the stream and the sample but not the output, which
    // may vanish before its turn.
    queue_->async([self = shared_from_this(), output = output_, sample] {
        if (auto receiver = output.lock()) receiver->didOutputSampleBuffer(*self, sample, StreamOutputType::screen);
    });
}

void Stream::backendStopped(const Error& error) {
    std::shared_ptr<StreamDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        capturing_ = false;
        // The delegate is pinned under the lock but called after it, so it can query the stream
        // without deadlocking.
        delegate = delegate_.lock();
    }
    if (delegate) delegate->didStopWithError(shared_from_this(), error);
}

void Stream::backendBecameInactive() {
    std::shared_ptr<StreamDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->didBecomeInactive(shared_from_this());
}

void Stream::backendBecameActive() {
    std::shared_ptr<StreamDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->didBecomeActive(shared_from_this());
}

} // namespace kit
