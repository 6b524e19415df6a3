#pragma once
// System-wide hot keys: event handlers installed on the application's event target, and
// key combinations (virtual key code and modifier mask) registered under an id. Each
// press of a registered combination is sent to the handlers on the main thread, most
// recently installed first, until one handles it. Presses that arrive while a modal alert
// runs are dropped. Main thread only.
//
// Key codes and modifier masks are the persisted ones of the preferences: P = 35, L = 37;
// shift 0x0200, option 0x0800, control 0x1000. The backend translates them.

#include "kit/hotkey/HotKeyEvent.hpp"

#include <cstdint>
#include <vector>

namespace kit {

namespace hot_key_modifier {
inline constexpr std::uint32_t command = 0x0100;
inline constexpr std::uint32_t shift = 0x0200;
inline constexpr std::uint32_t option = 0x0800;
inline constexpr std::uint32_t control = 0x1000;
} // namespace hot_key_modifier

namespace virtual_key {
inline constexpr std::uint32_t p = 35;
inline constexpr std::uint32_t l = 37;
} // namespace virtual_key

class EventTarget;
using EventTargetRef = EventTarget*;

// Opaque handles; a default one names nothing.
struct EventHandlerRef {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const EventHandlerRef&) const = default;
};
struct HotKeyRef {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const HotKeyRef&) const = default;
};

// Returns ok when it handled the event, notHandled to pass it on.
using EventHandlerFunction = EventStatus (*)(const HotKeyEvent* event, void* userData);

EventTargetRef applicationEventTarget();

// Installs `handler` for the listed event types; `userData` is handed back unowned. Fails
// (and stores nothing in `outRef`) when the desktop cannot deliver hot keys.
EventStatus installEventHandler(EventTargetRef target, EventHandlerFunction handler,
                                const std::vector<HotKeyEventType>& types, void* userData, EventHandlerRef* outRef);
EventStatus removeEventHandler(EventHandlerRef handler);

// Fails with hotKeyExists when this application or another one holds the
// combination already.
EventStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, HotKeyID id, EventTargetRef target,
                                std::uint32_t options, HotKeyRef* outRef);
EventStatus unregisterEventHotKey(HotKeyRef hotKey);

// Sends `event` to the handlers of the application target for its type, most recently
// installed first, until one returns something other than notHandled. Returns
// that status, or notHandled.
EventStatus sendEventToApplication(const HotKeyEvent& event);

struct RegisteredHotKey {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    HotKeyID id;
    bool operator==(const RegisteredHotKey&) const = default;
};
// What this application holds, in registration order.
std::vector<RegisteredHotKey> registeredHotKeys();
std::size_t installedEventHandlerCount();

} // namespace kit
