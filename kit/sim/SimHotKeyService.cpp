/*
 * Plays the system side of hot keys by recording which combinations are grabbed and turning
 * simulated presses into deliveries. A press gets through when reception has started and the
 * combination is currently grabbed. Combinations marked as taken make a grab fail, and a single
 * start failure can be arranged in advance.
 */
#include "kit/sim/SimHotKeyService.hpp"

#include <algorithm>

namespace kit::sim {

std::shared_ptr<SimHotKeyService> SimHotKeyService::install() {
    backend::resetHotKeys();
    auto service = std::make_shared<SimHotKeyService>();
    backend::installHotKeyBackend(service);
    return service;
}

void SimHotKeyService::uninstall() {
    backend::resetHotKeys();
    backend::installHotKeyBackend(nullptr);
}

// Affects later grabs; a combination that is already grabbed stays so.
void SimHotKeyService::markTaken(std::uint32_t keyCode, std::uint32_t modifiers) {
    taken_.insert({keyCode, modifiers});
}

void SimHotKeyService::release(std::uint32_t keyCode, std::uint32_t modifiers) {
    taken_.erase({keyCode, modifiers});
}

void SimHotKeyService::failNextInstallation(EventStatus status) { installationFailure_ = status; }

// An empty result means the press did not reach the application, which differs from a status
// returned by its handler.
std::optional<EventStatus> SimHotKeyService::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    Combination c{keyCode, modifiers};
    if (!receiving_ || std::find(grabbed_.begin(), grabbed_.end(), c) == grabbed_.end()) return std::nullopt;
    return backend::deliverHotKeyPress(keyCode, modifiers);
}

// Skips the grab and reception checks that press makes, so any identifier can be sent.
EventStatus SimHotKeyService::sendHotKeyEvent(HotKeyID id) {
    return sendEventToApplication(HotKeyEvent::pressed(id));
}

EventStatus SimHotKeyService::sendEventWithoutHotKeyID() {
    return sendEventToApplication(HotKeyEvent(kKeyboardEventClass, kHotKeyPressedEventKind));
}

EventStatus SimHotKeyService::startReceivingHotKeys() {
    ++starts_;
    // The arranged failure is used up here, so the next start succeeds. The attempt is counted in
    // both cases.
    if (installationFailure_) {
        EventStatus status = *installationFailure_;
        installationFailure_.reset();
        return status;
    }
    receiving_ = true;
    return event_status::ok;
}

void SimHotKeyService::stopReceivingHotKeys() { receiving_ = false; }

EventStatus SimHotKeyService::grab(std::uint32_t keyCode, std::uint32_t modifiers) {
    Combination c{keyCode, modifiers};
    // Refused attempts enter the history too, while grabbed_ holds the successful ones.
    history_.push_back({true, c});
    if (taken_.count(c)) return event_status::hotKeyExists;
    grabbed_.push_back(c);
    return event_status::ok;
}

void SimHotKeyService::ungrab(std::uint32_t keyCode, std::uint32_t modifiers) {
    Combination c{keyCode, modifiers};
    history_.push_back({false, c});
    grabbed_.erase(std::remove(grabbed_.begin(), grabbed_.end(), c), grabbed_.end());
}

} // namespace kit::sim
