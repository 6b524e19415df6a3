#pragma once
// The content-sharing picker on the real desktop, drawn by us: while it is up it holds the
// pointer and keyboard, outlines the window under the pointer and puts a purple
// "Share This Window" button on it. The button shares that window; Escape or a click
// where no window can be offered cancels.

#include "kit/backend/Backend.hpp"
#include "kit/x11/WindowList.hpp"

#include <cairo.h>
#include <xcb/xcb.h>

#include <array>
#include <optional>
#include <vector>

namespace kit::x11 {

class X11Desktop;

class X11Picker {
public:
    explicit X11Picker(X11Desktop& desktop) : desktop_(desktop) {}
    ~X11Picker();

    bool isPresented() const { return presented_; }
    void present(const backend::PickerRequest& request);
    // Takes the overlay down without an outcome.
    void dismiss();
    // Events while presented; returns whether the picker used the event.
    bool handle(const xcb_generic_event_t& event);

private:
    void hover(int x, int y);
    void click(int x, int y);
    void finish(std::optional<WindowInfo> chosen);
    void placeOverlay();
    void paintButton();

    X11Desktop& desktop_;
    bool presented_ = false;
    backend::PickerRequest request_;
    std::vector<WindowInfo> windows_;
    std::optional<WindowInfo> hovered_;
    xcb_window_t input_ = XCB_NONE;
    xcb_window_t button_ = XCB_NONE;
    std::array<xcb_window_t, 4> outline_{};
    cairo_surface_t* buttonSurface_ = nullptr;
    int buttonWidth_ = 0;
    int buttonHeight_ = 0;
};

} // namespace kit::x11
