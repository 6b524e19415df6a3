/*
 * Combines the live preflight answer with the stored request record to keep one published
 * permission state. The public operations re-read the system first, except notePermissionFailure,
 * which takes the failure itself as proof. Paths that find access granted or ask for it also set
 * the record, which later separates disabled from notDetermined.
 */
#include "Capture/ScreenCapturePermissionManager.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

using State = ScreenCapturePermissionState;

namespace {
State initialState(SettingsStore& store, ScreenCapturePermissionProviding& provider) {
    kit::assertMainThread();
    bool granted = provider.preflightAccess();
    return ScreenCapturePermissionManager::resolvedState(granted, store.hasRequestedScreenCaptureAccess().get());
}
} // namespace

// The state member is declared first and so initialised first, while both pointers are still
// intact; moving them before that would leave initialState dereferencing null.
ScreenCapturePermissionManager::ScreenCapturePermissionManager(
    std::shared_ptr<SettingsStore> settingsStore, std::shared_ptr<ScreenCapturePermissionProviding> provider)
    : state_(*this, initialState(*settingsStore, *provider)),
      provider_(std::move(provider)),
      settingsStore_(std::move(settingsStore)) {
    // Recording access that was already granted makes a later loss read as disabled, not as never
    // asked.
    if (state_.get() == State::enabled) markRequested();
}

State ScreenCapturePermissionManager::resolvedState(bool hasAccess, bool hasRequestedAccess) {
    if (hasAccess) return State::enabled;
    return hasRequestedAccess ? State::disabled : State::notDetermined;
}

void ScreenCapturePermissionManager::markRequested() { settingsStore_->markScreenCaptureAccessRequested(); }

State ScreenCapturePermissionManager::refresh() {
    kit::assertMainThread();
    if (provider_->preflightAccess()) {
        markRequested();
        state_ = State::enabled;
    } else if (state_.get() != State::restartRequired) {
        state_ = settingsStore_->hasRequestedScreenCaptureAccess() ? State::disabled : State::notDetermined;
    }
    return state_.get();
}

void ScreenCapturePermissionManager::performAccessRequest() {
    markRequested();
    bool answeredYes = provider_->requestAccess();
    // The preflight outranks the answer: a yes without effective access becomes restartRequired,
    // and a no with effective access still becomes enabled.
    bool granted = provider_->preflightAccess();
    if (granted) {
        state_ = State::enabled;
    } else if (answeredYes) {
        state_ = State::restartRequired;
    } else {
        state_ = State::disabled;
    }
}

State ScreenCapturePermissionManager::requestAccess() {
    kit::assertMainThread();
    if (refresh() == State::notDetermined) performAccessRequest();
    return state_.get();
}

State ScreenCapturePermissionManager::retryAccessRequest() {
    kit::assertMainThread();
    if (refresh() == State::disabled) performAccessRequest();
    return state_.get();
}

// Ends in enabled or restartRequired, never disabled, so a visit to System Settings that changed
// nothing also reads as restartRequired.
State ScreenCapturePermissionManager::resolveAfterReturningFromSystemSettings() {
    kit::assertMainThread();
    markRequested();
    state_ = provider_->preflightAccess() ? State::enabled : State::restartRequired;
    return state_.get();
}

void ScreenCapturePermissionManager::notePermissionFailure() {
    kit::assertMainThread();
    markRequested();
    state_ = State::disabled;
}

} // namespace kestrow
