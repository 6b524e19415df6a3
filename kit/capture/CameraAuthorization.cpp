/*
 * Answers camera permission questions through a replaceable provider, creating one that grants
 * access when none is set. The provider's callback is turned into an awaitable result.
 */
#include "kit/capture/CameraAuthorization.hpp"

#include "kit/dispatch/Completion.hpp"

#include <mutex>

namespace kit {

namespace {

// Linux has no camera permission: any process that can open the device may use it.
class OpenCamera final : public CameraAuthorizationProvider {
public:
    CameraAuthorizationStatus status() override { return CameraAuthorizationStatus::authorized; }
    void request(std::function<void(bool)> done) override { done(true); }
};

std::mutex gMutex;
std::shared_ptr<CameraAuthorizationProvider> gProvider;

// Returns a shared copy, so the provider is called outside the lock and survives being replaced
// during that call.
std::shared_ptr<CameraAuthorizationProvider> provider() {
    std::lock_guard lock(gMutex);
    if (!gProvider) gProvider = std::make_shared<OpenCamera>();
    return gProvider;
}

} // namespace

CameraAuthorizationStatus CameraAuthorization::status() { return provider()->status(); }

Async<bool> CameraAuthorization::requestAccess() {
    auto completion = Completion<bool>::make();
    // The callback shares ownership of the completion, so the provider may answer later.
    provider()->request([completion](bool granted) { completion->resolve(granted); });
    auto value = completion->value();
    co_return co_await value;
}

// Passing null brings back the default provider on the next use.
void CameraAuthorization::setProvider(std::shared_ptr<CameraAuthorizationProvider> p) {
    std::lock_guard lock(gMutex);
    gProvider = std::move(p);
}

} // namespace kit
