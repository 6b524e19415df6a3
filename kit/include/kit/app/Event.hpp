#pragma once
// An input event as windows and views receive it. Locations are in the window's
// coordinates: points from the bottom-left corner of its frame, y up.

#include "kit/base/Geometry.hpp"

#include <cstdint>
#include <string>

namespace kit {

class Window;

enum class EventType : int {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    scrollWheel = 22,
};

// A set of event types: bit (1 << type) for each.
using EventMask = std::uint64_t;

namespace event_mask {
inline constexpr EventMask of(EventType t) { return EventMask{1} << static_cast<int>(t); }
inline constexpr EventMask leftMouseDown = of(EventType::leftMouseDown);
inline constexpr EventMask leftMouseUp = of(EventType::leftMouseUp);
inline constexpr EventMask rightMouseDown = of(EventType::rightMouseDown);
inline constexpr EventMask rightMouseUp = of(EventType::rightMouseUp);
inline constexpr EventMask mouseMoved = of(EventType::mouseMoved);
inline constexpr EventMask leftMouseDragged = of(EventType::leftMouseDragged);
inline constexpr EventMask mouseEntered = of(EventType::mouseEntered);
inline constexpr EventMask mouseExited = of(EventType::mouseExited);
inline constexpr EventMask keyDown = of(EventType::keyDown);
inline constexpr EventMask keyUp = of(EventType::keyUp);
inline constexpr EventMask scrollWheel = of(EventType::scrollWheel);
inline constexpr EventMask any = ~EventMask{0};
} // namespace event_mask

namespace modifier_flags {
inline constexpr std::uint32_t capsLock = 1u << 16;
inline constexpr std::uint32_t shift = 1u << 17;
inline constexpr std::uint32_t control = 1u << 18;
inline constexpr std::uint32_t option = 1u << 19;
inline constexpr std::uint32_t command = 1u << 20;
} // namespace modifier_flags

struct Event {
    EventType type = EventType::mouseMoved;
    // The window the event is for; none for events outside the application's windows.
    Window* window = nullptr;
    Point locationInWindow;
    int clickCount = 1;
    std::uint32_t modifierFlags = 0;
    // Keys: the hardware-independent key code and the characters typed.
    std::uint16_t keyCode = 0;
    std::string characters;
    std::string charactersIgnoringModifiers;
    // Scrolling, in points; positive y scrolls content down (finger moves up).
    double scrollingDeltaX = 0;
    double scrollingDeltaY = 0;
    bool hasPreciseScrollingDeltas = false;
    // Seconds on the main loop's clock.
    double timestamp = 0;

    bool isMouseDown() const { return type == EventType::leftMouseDown || type == EventType::rightMouseDown; }
};

} // namespace kit
