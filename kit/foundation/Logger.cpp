/*
 * Hands log messages to one process-wide sink and drops them while none is set.
 */
#include "kit/foundation/Logger.hpp"

#include <mutex>

namespace kit {

namespace {
std::mutex gMutex;
Logger::Sink gSink;
} // namespace

void Logger::log(std::string_view message) const {
    Sink sink;
    {
        std::lock_guard lock(gMutex);
        sink = gSink;
    }
    // Called on a copy outside the lock, so the sink may itself log or call setSink without
    // deadlock.
    if (sink) sink(*this, message);
}

void Logger::setSink(Sink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

} // namespace kit
