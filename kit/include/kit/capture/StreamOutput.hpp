#pragma once
// Receives a stream's samples, on the serial queue it was added with.

#include "kit/media/SampleBuffer.hpp"

namespace kit {

class Stream;

enum class StreamOutputType { screen, audio, microphone };

class StreamOutput {
public:
    virtual ~StreamOutput() = default;
    // On the output's sample queue.
    virtual void didOutputSampleBuffer(Stream& stream, const SampleBufferRef& sampleBuffer, StreamOutputType type) = 0;
};

} // namespace kit
