/*
 * Builds hot-key events and reads values back out of them. An event carries its values as raw
 * bytes filed under a four-character name with a type tag, so pressed() stores the id through
 * setParameter() and a handler gets it back with getEventParameter().
 */
#include "kit/hotkey/HotKeyEvent.hpp"

#include <cstring>

namespace kit {

HotKeyEvent HotKeyEvent::pressed(HotKeyID id) {
    HotKeyEvent event(kKeyboardEventClass, kHotKeyPressedEventKind);
    event.setParameter(kDirectObjectParameter, kHotKeyIDType, &id, sizeof id);
    return event;
}

void HotKeyEvent::setParameter(FourCC name, FourCC type, const void* data, std::size_t size) {
    Parameter p;
    p.type = type;
    p.bytes.resize(size);
    if (size) std::memcpy(p.bytes.data(), data, size);
    // A second value under the same name replaces the first.
    parameters_[name] = std::move(p);
}

EventStatus getEventParameter(const HotKeyEvent* event, FourCC name, FourCC desiredType, FourCC* outActualType,
                              std::size_t bufferSize, std::size_t* outActualSize, void* outData) {
    if (!event) return event_status::invalidParameter;
    auto it = event->parameters_.find(name);
    if (it == event->parameters_.end()) return event_status::parameterNotFound;
    const auto& p = it->second;
    // Type and size are written before the checks below, so a call with bufferSize 0 fails with
    // invalidParameter yet still tells the caller how many bytes to provide.
    if (outActualType) *outActualType = p.type;
    if (outActualSize) *outActualSize = p.bytes.size();
    if (p.type != desiredType || bufferSize < p.bytes.size()) return event_status::invalidParameter;
    if (outData && !p.bytes.empty()) std::memcpy(outData, p.bytes.data(), p.bytes.size());
    return event_status::ok;
}

} // namespace kit
