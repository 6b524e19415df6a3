#pragma once
// The seam between kit::Stream and the desktop that produces the frames. A backend makes
// one native stream per kit::Stream; the native stream carries out the stream's calls and
// reports back through the stream's backend functions, from any thread.

#include "kit/base/Error.hpp"
#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/StreamConfiguration.hpp"

#include <exception>
#include <functional>
#include <memory>

namespace kit {
class Stream;
}

namespace kit::backend {

// Called once, from any thread, with null on success.
using CaptureDone = std::function<void(std::exception_ptr error)>;

class NativeCaptureStream {
public:
    virtual ~NativeCaptureStream() = default;
    // Throws kit::Error when the desktop refuses the output.
    virtual void addOutput() = 0;
    virtual void removeOutput() = 0;
    virtual void start(CaptureDone done) = 0;
    virtual void stop(CaptureDone done) = 0;
    virtual void updateConfiguration(const StreamConfiguration& configuration, CaptureDone done) = 0;
    virtual void updateContentFilter(const ContentFilterRef& filter, CaptureDone done) = 0;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // `stream` is the kit stream that the native one reports to; hold it weakly.
    virtual std::unique_ptr<NativeCaptureStream> createStream(const std::weak_ptr<Stream>& stream,
                                                              const ContentFilterRef& filter,
                                                              const StreamConfiguration& configuration) = 0;
};

// Null restores the absent backend, under which every stream operation fails.
void installCaptureBackend(std::shared_ptr<CaptureBackend> backend);
std::shared_ptr<CaptureBackend> currentCaptureBackend();

} // namespace kit::backend
