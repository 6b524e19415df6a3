#include "kit/hotkey/HotKeyEvent.hpp"

#include <cstring>

namespace kit {

HotKeyEvent HotKeyEvent::pressed(EventHotKeyID id) {
    HotKeyEvent event(kEventClassKeyboard, kEventHotKeyPressed);
    event.setParameter(kEventParamDirectObject, typeEventHotKeyID, &id, sizeof id);
    return event;
}

void HotKeyEvent::setParameter(FourCharCode name, FourCharCode type, const void* data, std::size_t size) {
    Parameter p;
    p.type = type;
    p.bytes.resize(size);
    if (size) std::memcpy(p.bytes.data(), data, size);
    parameters_[name] = std::move(p);
}

OSStatus getEventParameter(const HotKeyEvent* event, FourCharCode name, FourCharCode desiredType,
                           FourCharCode* outActualType, std::size_t bufferSize, std::size_t* outActualSize,
                           void* outData) {
    if (!event) return os_status::paramErr;
    auto it = event->parameters_.find(name);
    if (it == event->parameters_.end()) return os_status::eventParameterNotFoundErr;
    const auto& p = it->second;
    if (outActualType) *outActualType = p.type;
    if (outActualSize) *outActualSize = p.bytes.size();
    if (p.type != desiredType || bufferSize < p.bytes.size()) return os_status::paramErr;
    if (outData && !p.bytes.empty()) std::memcpy(outData, p.bytes.data(), p.bytes.size());
    return os_status::noErr;
}

} // namespace kit
