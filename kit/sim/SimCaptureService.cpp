/*
 * Stands in for the system's capture service, so that streams can be driven by hand. The service
 * creates a SimStream record per stream, keeps it, and hands the kit stream a thin forwarder to
 * it. Operations pass through submit(), which either completes them at once, using up scripted
 * failures, or parks their callbacks for complete() and fail(). Frames and stop or activity events
 * go the other way, from the record to the kit stream, which is held weakly. Service and records
 * each have their own mutex, and callbacks run with neither held.
 */
#include "kit/sim/SimCaptureService.hpp"

#include "kit/capture/FrameInfo.hpp"
#include "kit/capture/StreamError.hpp"

namespace kit::sim {

namespace {

// Serves as the index into calls_, pending_ and scripted_, so those need an element for every
// operation.
std::size_t slot(SimStreamOperation operation) { return static_cast<std::size_t>(operation); }

std::exception_ptr streamError(long code) {
    return std::make_exception_ptr(Error(stream_error::kDomain, code));
}

} // namespace

// What the kit stream owns: a forwarder to the record the service keeps, so the record
// outlives the stream for the test to inspect.
class SimNativeStream final : public backend::NativeCaptureStream {
public:
    explicit SimNativeStream(std::shared_ptr<SimStream> target) : target_(std::move(target)) {}
    void addOutput() override { target_->addOutput(); }
    void removeOutput() override { target_->removeOutput(); }
    void start(backend::CaptureDone done) override { target_->start(std::move(done)); }
    void stop(backend::CaptureDone done) override { target_->stop(std::move(done)); }
    void updateConfiguration(const StreamConfiguration& c, backend::CaptureDone done) override {
        target_->updateConfiguration(c, std::move(done));
    }
    void updateContentFilter(const ContentFilterRef& f, backend::CaptureDone done) override {
        target_->updateContentFilter(f, std::move(done));
    }

private:
    std::shared_ptr<SimStream> target_;
};

// Each defect spoils or omits one part and leaves the others normal, so a consumer's checks can be
// exercised one by one.
SampleBufferRef SimFrame::makeSampleBuffer() const {
    using Defect = SimFrame::Defect;
    SampleBuffer::Contents contents;
    contents.isValid = defect != Defect::invalid;
    contents.dataIsReady = defect != Defect::notReady;
    if (defect != Defect::noImageBuffer) {
        // A supplied image is used as it is, neither painted nor filled. If a size is zero or
        // negative, create() returns null and the sample gets neither image nor format.
        auto buffer = imageBuffer ? imageBuffer : PixelBuffer::create(width, height);
        if (buffer && !imageBuffer) {
            if (paint) {
                paint(*buffer);
            } else {
                buffer->fill(0, 0, buffer->width(), buffer->height(), color);
            }
        }
        contents.imageBuffer = buffer;
        contents.formatDescription = VideoFormatDescription::createForImageBuffer(buffer);
    }
    if (defect != Defect::noTiming) {
        contents.timing = SampleTimingInfo{MediaTime::make(1, 30), MediaTime::zero(), MediaTime::invalid()};
    }
    // noAttachments leaves the array absent, while emptyAttachments gives one without entries;
    // sampleAttachmentsArray() tells the two apart.
    if (defect != Defect::noAttachments) {
        std::vector<MediaDictionary> array;
        if (defect != Defect::emptyAttachments) {
            MediaDictionary info;
            // A FrameStatus is stored as a 64-bit integer. A raw MediaValue goes in unchanged, so
            // a frame can also carry a status of another type.
            if (const auto* s = std::get_if<FrameStatus>(&status)) {
                info[frame_info::kStatus] = static_cast<std::int64_t>(*s);
            } else {
                info[frame_info::kStatus] = std::get<MediaValue>(status);
            }
            if (screenRect) info[frame_info::kScreenRect] = *screenRect;
            if (contentRect) info[frame_info::kContentRect] = *contentRect;
            array.push_back(std::move(info));
        }
        contents.sampleAttachments = std::move(array);
    }
    // Uses the unchecked factory, because createForImageBuffer() would refuse a sample without an
    // image or format.
    return SampleBuffer::make(std::move(contents));
}

SimStream::SimStream(std::weak_ptr<SimCaptureService> service, std::weak_ptr<Stream> stream, ContentFilterRef filter,
                     StreamConfiguration configuration)
    : service_(std::move(service)), stream_(std::move(stream)), initialFilter_(std::move(filter)) {
    // The creation settings are entry 0 and each update appends one, so after two updates there
    // are three entries. Filters differ: the first is kept apart in initialFilter_, and
    // filterUpdates_ holds updates alone.
    configurations_.push_back(std::move(configuration));
}

std::vector<StreamConfiguration> SimStream::configurations() const {
    std::lock_guard lock(mutex_);
    return configurations_;
}

std::vector<ContentFilterRef> SimStream::filterUpdates() const {
    std::lock_guard lock(mutex_);
    return filterUpdates_;
}

bool SimStream::hasOutput() const {
    std::lock_guard lock(mutex_);
    return hasOutput_;
}

std::size_t SimStream::callCount(SimStreamOperation operation) const {
    std::lock_guard lock(mutex_);
    return calls_[slot(operation)];
}

std::size_t SimStream::pendingCount(SimStreamOperation operation) const {
    std::lock_guard lock(mutex_);
    return pending_[slot(operation)].size();
}

// Finishes the oldest parked call of this kind, or returns false if there is none. The callback is
// moved out and run after the unlock, since it may start another operation, which takes the same
// mutex.
bool SimStream::complete(SimStreamOperation operation) {
    backend::CaptureDone done;
    {
        std::lock_guard lock(mutex_);
        auto& queue = pending_[slot(operation)];
        if (queue.empty()) return false;
        done = std::move(queue.front());
        queue.pop_front();
    }
    done(nullptr);
    return true;
}

// Works like complete() but reports the given code; failures scripted on the service are not used
// up.
bool SimStream::fail(SimStreamOperation operation, long code) {
    backend::CaptureDone done;
    {
        std::lock_guard lock(mutex_);
        auto& queue = pending_[slot(operation)];
        if (queue.empty()) return false;
        done = std::move(queue.front());
        queue.pop_front();
    }
    done(streamError(code));
    return true;
}

bool SimStream::pushFrame(const SimFrame& frame) {
    auto stream = stream_.lock();
    // True means that the frame was handed to the stream, not that its output has handled it.
    if (!stream || !stream->isCapturing() || !stream->outputQueue()) return false;
    stream->backendDeliver(frame.makeSampleBuffer());
    return true;
}

// Skips the checks of pushFrame(), so a sample can be sent to a stream that is not capturing.
void SimStream::pushSampleBuffer(const SampleBufferRef& sample) {
    if (auto stream = stream_.lock()) stream->backendDeliver(sample);
}

void SimStream::drainOutputQueue() const {
    auto stream = stream_.lock();
    if (!stream) return;
    if (auto* queue = stream->outputQueue()) queue->drain();
}

void SimStream::stopWithError(long code) {
    auto service = service_.lock();
    if (!service) return;
    // Delivered asynchronously on the service's queue, so the stream may be gone by then; the weak
    // reference covers that. Without a service there is no queue and the event is dropped.
    service->frameworkQueue().async([weak = stream_, code] {
        if (auto stream = weak.lock()) stream->backendStopped(Error(stream_error::kDomain, code));
    });
}

void SimStream::becomeInactive() {
    auto service = service_.lock();
    if (!service) return;
    service->frameworkQueue().async([weak = stream_] {
        if (auto stream = weak.lock()) stream->backendBecameInactive();
    });
}

void SimStream::becomeActive() {
    auto service = service_.lock();
    if (!service) return;
    service->frameworkQueue().async([weak = stream_] {
        if (auto stream = weak.lock()) stream->backendBecameActive();
    });
}

void SimStream::addOutput() {
    if (auto service = service_.lock()) {
        // Thrown before hasOutput_ is set, so a failed add leaves the flag as it was. Taking the
        // code clears it, and the next attempt can succeed.
        if (auto code = service->takeAddOutputFailure()) throw Error(stream_error::kDomain, *code);
    }
    std::lock_guard lock(mutex_);
    hasOutput_ = true;
}

void SimStream::removeOutput() {
    std::lock_guard lock(mutex_);
    hasOutput_ = false;
}

void SimStream::start(backend::CaptureDone done) { submit(SimStreamOperation::start, std::move(done)); }
void SimStream::stop(backend::CaptureDone done) { submit(SimStreamOperation::stop, std::move(done)); }

// The settings are logged before the submission, so a callback that completes at once already
// finds them in configurations(). They stay logged even if the operation then fails.
void SimStream::updateConfiguration(const StreamConfiguration& configuration, backend::CaptureDone done) {
    {
        std::lock_guard lock(mutex_);
        configurations_.push_back(configuration);
    }
    submit(SimStreamOperation::updateConfiguration, std::move(done));
}

void SimStream::updateContentFilter(const ContentFilterRef& filter, backend::CaptureDone done) {
    {
        std::lock_guard lock(mutex_);
        filterUpdates_.push_back(filter);
    }
    submit(SimStreamOperation::updateContentFilter, std::move(done));
}

// Counts the call first, so the count includes operations that fail or are still parked. With
// auto-completion, done runs on the calling thread before this returns; otherwise, or once the
// service is gone, it waits in pending_.
void SimStream::submit(SimStreamOperation operation, backend::CaptureDone done) {
    auto service = service_.lock();
    {
        std::lock_guard lock(mutex_);
        ++calls_[slot(operation)];
    }
    if (service && service->isAutoComplete()) {
        // After failNext(start, 7), the first start reports 7 and the second succeeds. Scripted
        // codes are consumed only on this path.
        auto failure = service->takeScriptedFailure(operation);
        done(failure ? streamError(*failure) : nullptr);
        return;
    }
    std::lock_guard lock(mutex_);
    pending_[slot(operation)].push_back(std::move(done));
}

SimCaptureService::SimCaptureService() : framework_("sim.capture.framework") {}
SimCaptureService::~SimCaptureService() = default;

// Shared ownership is required, because createStream() passes weak_from_this() to each record.
std::shared_ptr<SimCaptureService> SimCaptureService::install() {
    auto service = std::shared_ptr<SimCaptureService>(new SimCaptureService());
    backend::installCaptureBackend(service);
    return service;
}

void SimCaptureService::uninstall() { backend::installCaptureBackend(nullptr); }

// The pointers are borrowed from streams_ and must not be used after the service has let go of the
// records.
std::vector<SimStream*> SimCaptureService::streams() const {
    std::lock_guard lock(mutex_);
    std::vector<SimStream*> result;
    for (const auto& s : streams_) result.push_back(s.get());
    return result;
}

SimStream* SimCaptureService::lastStream() const {
    std::lock_guard lock(mutex_);
    return streams_.empty() ? nullptr : streams_.back().get();
}

SimStream* SimCaptureService::streamFor(const Stream& stream) const {
    std::lock_guard lock(mutex_);
    for (const auto& s : streams_) {
        // Matches by address; a record whose stream has died yields null and so cannot match a new
        // stream at the same address.
        if (s->stream().get() == &stream) return s.get();
    }
    return nullptr;
}

std::size_t SimCaptureService::streamCount() const {
    std::lock_guard lock(mutex_);
    return streams_.size();
}

// Turning this on affects later operations only; calls already parked still need complete() or
// fail().
void SimCaptureService::setAutoComplete(bool value) {
    std::lock_guard lock(mutex_);
    autoComplete_ = value;
}

bool SimCaptureService::isAutoComplete() const {
    std::lock_guard lock(mutex_);
    return autoComplete_;
}

void SimCaptureService::failNext(SimStreamOperation operation, long code) {
    std::lock_guard lock(mutex_);
    // Codes queue up per operation and are used in the order given.
    scripted_[slot(operation)].push_back(code);
}

void SimCaptureService::failNextAddOutput(long code) {
    std::lock_guard lock(mutex_);
    // There is a single slot, so a second call before the next addOutput() replaces the first
    // code.
    addOutputFailure_ = code;
}

std::optional<long> SimCaptureService::takeScriptedFailure(SimStreamOperation operation) {
    std::lock_guard lock(mutex_);
    auto& queue = scripted_[slot(operation)];
    if (queue.empty()) return std::nullopt;
    long code = queue.front();
    queue.pop_front();
    return code;
}

std::optional<long> SimCaptureService::takeAddOutputFailure() {
    std::lock_guard lock(mutex_);
    return std::exchange(addOutputFailure_, std::nullopt);
}

std::unique_ptr<backend::NativeCaptureStream> SimCaptureService::createStream(const std::weak_ptr<Stream>& stream,
                                                                              const ContentFilterRef& filter,
                                                                              const StreamConfiguration& configuration) {
    // The record refers back to the service weakly; a strong reference would form a cycle with
    // streams_ and keep both alive.
    auto record = std::make_shared<SimStream>(weak_from_this(), stream, filter, configuration);
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(record);
    }
    return std::make_unique<SimNativeStream>(record);
}

} // namespace kit::sim
