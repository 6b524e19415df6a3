/*
 * Keeps a published copy of the provider's camera authorisation and runs the access prompt. Both
 * the constructor and refresh() map the system status through stateFor(), and requestAccess()
 * refreshes before and after prompting, so its result matches what observers see.
 */
#include "Capture/CameraPermissionManager.hpp"

#include "kit/app/Application.hpp"
#include "kit/base/MainThread.hpp"

namespace kestrow {

using State = CameraPermissionState;

CameraPermissionManager::CameraPermissionManager(std::shared_ptr<CameraPermissionProviding> provider)
    : state_(*this, stateFor(provider->authorizationStatus())), provider_(std::move(provider)) {
    kit::assertMainThread();
}

State CameraPermissionManager::stateFor(kit::CameraAuthorizationStatus status) {
    switch (status) {
    case kit::CameraAuthorizationStatus::notDetermined: return State::notDetermined;
    case kit::CameraAuthorizationStatus::authorized: return State::enabled;
    case kit::CameraAuthorizationStatus::denied: return State::disabled;
    case kit::CameraAuthorizationStatus::restricted: return State::restricted;
    }
    // Statuses a later platform adds.
    return State::restricted;
}

State CameraPermissionManager::refresh() {
    kit::assertMainThread();
    State next = stateFor(provider_->authorizationStatus());
    if (next != state_.get()) state_ = next;
    return next;
}

kit::Async<State> CameraPermissionManager::requestAccess() {
    kit::assertMainThread();
    State current = refresh();
    if (current != State::notDetermined) co_return current;
    auto& app = kit::Application::shared();
    // Remembered so that only an application that started as an accessory is switched back once
    // the prompt is answered.
    auto remembered = app.activationPolicy();
    if (remembered == kit::ActivationPolicy::accessory) app.setActivationPolicy(kit::ActivationPolicy::regular);
    app.activate();
    auto prompt = provider_->requestAccess();
    co_await prompt;  // the answer itself is not used
    State refreshed = refresh();
    if (remembered == kit::ActivationPolicy::accessory) app.setActivationPolicy(kit::ActivationPolicy::accessory);
    co_return refreshed;
}

} // namespace kestrow
