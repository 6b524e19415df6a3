/*
 * Keeps one process-wide capture backend behind a mutex; lookups hand out shared ownership, so a
 * backend replaced meanwhile stays alive for its current user.
 */
#include "kit/backend/CaptureBackend.hpp"

#include <mutex>

namespace kit::backend {

namespace {
std::mutex gMutex;
std::shared_ptr<CaptureBackend> gBackend;
} // namespace

void installCaptureBackend(std::shared_ptr<CaptureBackend> backend) {
    std::lock_guard lock(gMutex);
    gBackend = std::move(backend);
}

std::shared_ptr<CaptureBackend> currentCaptureBackend() {
    std::lock_guard lock(gMutex);
    return gBackend;
}

} // namespace kit::backend
