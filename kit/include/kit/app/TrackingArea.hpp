#pragma once
// A region of a view that reports the pointer entering, leaving and moving inside it.

#include "kit/base/Geometry.hpp"

#include <cstdint>
#include <memory>

namespace kit {

class View;

namespace tracking {
inline constexpr std::uint32_t mouseEnteredAndExited = 0x01;
inline constexpr std::uint32_t mouseMoved = 0x02;
inline constexpr std::uint32_t cursorUpdate = 0x04;
inline constexpr std::uint32_t activeWhenFirstResponder = 0x10;
inline constexpr std::uint32_t activeInKeyWindow = 0x20;
inline constexpr std::uint32_t activeInActiveApp = 0x40;
inline constexpr std::uint32_t activeAlways = 0x80;
inline constexpr std::uint32_t assumeInside = 0x100;
// The area follows the owner's visible rectangle; its own rect is ignored.
inline constexpr std::uint32_t inVisibleRect = 0x200;
} // namespace tracking

class TrackingArea {
public:
    // `rect` is in the owner's coordinates. The owner receives the events; it is not kept.
    static std::shared_ptr<TrackingArea> make(Rect rect, std::uint32_t options, View* owner) {
        return std::make_shared<TrackingArea>(rect, options, owner);
    }
    TrackingArea(Rect rect, std::uint32_t options, View* owner) : rect_(rect), options_(options), owner_(owner) {}

    Rect rect() const { return rect_; }
    std::uint32_t options() const { return options_; }
    View* owner() const { return owner_; }

    // Whether the pointer was inside at the last motion the window dispatched.
    bool isInside() const { return inside_; }
    void setInside(bool inside) { inside_ = inside; }

private:
    Rect rect_;
    std::uint32_t options_;
    View* owner_;
    bool inside_ = false;
};

} // namespace kit
