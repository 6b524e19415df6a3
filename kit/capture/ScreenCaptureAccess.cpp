/*
 * Routes screen capture permission checks to an optional provider and reports access as granted
 * when there is none.
 */
#include "kit/capture/ScreenCaptureAccess.hpp"

#include <mutex>

namespace kit {

namespace {
std::mutex gMutex;
std::shared_ptr<ScreenCaptureAccessProvider> gProvider;

std::shared_ptr<ScreenCaptureAccessProvider> provider() {
    std::lock_guard lock(gMutex);
    return gProvider;
}
} // namespace

bool preflightScreenCaptureAccess() {
    // The local copy keeps the provider alive after the lock is released, even if it is replaced
    // during the call.
    auto p = provider();
    return p ? p->preflight() : true;
}

bool requestScreenCaptureAccess() {
    auto p = provider();
    return p ? p->request() : true;
}

void setScreenCaptureAccessProvider(std::shared_ptr<ScreenCaptureAccessProvider> p) {
    std::lock_guard lock(gMutex);
    gProvider = std::move(p);
}

} // namespace kit
