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

void SimHotKeyService::markTaken(std::uint32_t keyCode, std::uint32_t modifiers) {
    taken_.insert({keyCode, modifiers});
}

void SimHotKeyService::release(std::uint32_t keyCode, std::uint32_t modifiers) {
    taken_.erase({keyCode, modifiers});
}

void SimHotKeyService::failNextInstallation(OSStatus status) { installationFailure_ = status; }

std::optional<OSStatus> SimHotKeyService::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    Combination c{keyCode, modifiers};
    if (!receiving_ || std::find(grabbed_.begin(), grabbed_.end(), c) == grabbed_.end()) return std::nullopt;
    return backend::deliverHotKeyPress(keyCode, modifiers);
}

OSStatus SimHotKeyService::sendHotKeyEvent(EventHotKeyID id) {
    return sendEventToApplication(HotKeyEvent::pressed(id));
}

OSStatus SimHotKeyService::sendEventWithoutHotKeyID() {
    return sendEventToApplication(HotKeyEvent(kEventClassKeyboard, kEventHotKeyPressed));
}

OSStatus SimHotKeyService::startReceivingHotKeys() {
    ++starts_;
    if (installationFailure_) {
        OSStatus status = *installationFailure_;
        installationFailure_.reset();
        return status;
    }
    receiving_ = true;
    return os_status::noErr;
}

void SimHotKeyService::stopReceivingHotKeys() { receiving_ = false; }

OSStatus SimHotKeyService::grab(std::uint32_t keyCode, std::uint32_t modifiers) {
    Combination c{keyCode, modifiers};
    history_.push_back({true, c});
    if (taken_.count(c)) return os_status::eventHotKeyExistsErr;
    grabbed_.push_back(c);
    return os_status::noErr;
}

void SimHotKeyService::ungrab(std::uint32_t keyCode, std::uint32_t modifiers) {
    Combination c{keyCode, modifiers};
    history_.push_back({false, c});
    grabbed_.erase(std::remove(grabbed_.begin(), grabbed_.end(), c), grabbed_.end());
}

} // namespace kit::sim
