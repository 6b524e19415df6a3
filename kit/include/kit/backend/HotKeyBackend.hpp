#pragma once
// The seam between the kit's hot keys and the desktop that grabs the keys. The kit keeps
// the handlers and registrations; a backend only grabs and releases combinations and
// reports presses of grabbed ones through deliverHotKeyPress on the main thread.

#include "kit/hotkey/HotKeyEvent.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace kit::backend {

class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // The first handler is being installed; a status other than ok refuses it.
    virtual EventStatus startReceivingHotKeys() = 0;
    // The last handler has been removed.
    virtual void stopReceivingHotKeys() = 0;
    // ok, or hotKeyExists when another application holds the combination.
    virtual EventStatus grab(std::uint32_t keyCode, std::uint32_t modifiers) = 0;
    virtual void ungrab(std::uint32_t keyCode, std::uint32_t modifiers) = 0;
};

// Null goes back to the headless backend, which grants everything and never presses.
void installHotKeyBackend(std::shared_ptr<HotKeyBackend> backend);
HotKeyBackend& currentHotKeyBackend();

// A grabbed combination was pressed. Returns the handlers' status, or none when no hot key
// of this application has that combination or a modal alert is running. Main thread.
std::optional<EventStatus> deliverHotKeyPress(std::uint32_t keyCode, std::uint32_t modifiers);

// Forgets every handler and registration without telling the backend (a fresh desktop).
void resetHotKeys();

} // namespace kit::backend
