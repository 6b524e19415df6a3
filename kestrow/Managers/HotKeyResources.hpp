#pragma once
// The two system handles of the global shortcut. Releasing them unregisters the hot key
// first, then removes the event handler.

#include "kit/hotkey/HotKeyService.hpp"

#include <optional>

namespace kestrow {

class HotKeyResources {
public:
    HotKeyResources() = default;
    ~HotKeyResources();
    HotKeyResources(const HotKeyResources&) = delete;
    HotKeyResources& operator=(const HotKeyResources&) = delete;

    std::optional<kit::EventHandlerRef> eventHandlerReference;
    std::optional<kit::HotKeyRef> pinHotKeyReference;
};

} // namespace kestrow
