#pragma once
// Told what happens to a stream on its own: it stopped with an error, or its source went
// away for a while and came back. Called on a thread of the capture framework.

#include "kit/base/Error.hpp"

#include <memory>

namespace kit {

class Stream;

class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void didStopWithError(const std::shared_ptr<Stream>& stream, const Error& error) = 0;
    virtual void didBecomeInactive(const std::shared_ptr<Stream>& stream) = 0;
    virtual void didBecomeActive(const std::shared_ptr<Stream>& stream) = 0;
};

} // namespace kit
