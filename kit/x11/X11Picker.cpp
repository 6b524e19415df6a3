/*
 * Lets the user choose a window to share by pointing at it, with an outline and a button drawn
 * over the window under the pointer. present() takes a snapshot of the windows, builds the overlay
 * and grabs pointer and keyboard. From then on handle() passes motion to hover(), left presses to
 * click() and Escape to finish(). finish() tears everything down through dismiss() before it posts
 * the choice or the cancellation to the main loop, and presented_ tells dismiss() whether there is
 * anything to release.
 */
#include "kit/x11/X11Picker.hpp"

#include "kit/base/Error.hpp"
#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/ContentSharingPicker.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/ProcessInfo.hpp"
#include "kit/x11/PickerTargets.hpp"
#include "kit/x11/ShareableContent.hpp"
#include "kit/x11/X11Desktop.hpp"

#include <cairo-xcb.h>
#include <pango/pangocairo.h>

#include <cstdlib>

namespace kit::x11 {

namespace {

constexpr const char* kButtonTitle = "Share This Window";
constexpr const char* kButtonFont = "Sans Bold 11";
constexpr int kOutlineWidth = 4;
// The purple of the button and the outline, as 0xRRGGBB on a true-colour screen.
constexpr double kPurple[3] = {0.56, 0.27, 0.92};
// Must stay in step with kPurple: 0.56, 0.27 and 0.92 times 255 round to 143, 69 and 235, which
// are 0x8F, 0x45 and 0xEB.
constexpr std::uint32_t kPurplePixel = 0x8F45EB;
constexpr xcb_keysym_t kEscape = 0xff1b;

// The screen names its root visual only by id, while cairo wants the full visual record, so this
// walks each depth's visuals until the id matches. Returns null when none does.
xcb_visualtype_t* rootVisual(xcb_screen_t* screen) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) return v.data;
        }
    }
    return nullptr;
}

// The right and bottom edges are excluded: a rectangle at x 10 with width 5 holds the columns 10
// to 14.
bool inside(const PixelRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

} // namespace

X11Picker::~X11Picker() { dismiss(); }

void X11Picker::present(const backend::PickerRequest& request) {
    // A second request while the picker is up is dropped, and the first one stays in force.
    if (presented_) return;
    auto& c = desktop_.connection();
    auto* x = c.xcb();
    auto* screen = c.screen();
    request_ = request;
    windows_ = queryWindows(c, desktop_.space());
    hovered_.reset();

    // The title decides the button's size.
    {
        // Measuring text needs a cairo context but no visible surface, so one pixel is enough.
        auto* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        auto* cr = cairo_create(probe);
        auto* layout = pango_cairo_create_layout(cr);
        auto* font = pango_font_description_from_string(kButtonFont);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, kButtonTitle, -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        // Leaves 16 pixels left and right of the text and 8 above and below; paintButton() gets
        // the same margins by centring the text.
        buttonWidth_ = w + 32;
        buttonHeight_ = h + 16;
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(probe);
    }

    // X reads these values in the order of the mask bits, lowest first, so override-redirect has
    // to come before the event mask.
    const std::uint32_t inputValues[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS};
    input_ = xcb_generate_id(x);
    xcb_create_window(x, 0, input_, screen->root, 0, 0, screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      inputValues);
    const std::uint32_t outlineValues[] = {kPurplePixel, 1};
    for (auto& edge : outline_) {
        edge = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, edge, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, outlineValues);
    }
    const std::uint32_t buttonValues[] = {kPurplePixel, 1, XCB_EVENT_MASK_EXPOSURE};
    button_ = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, button_, screen->root, 0, 0, buttonWidth_, buttonHeight_, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, buttonValues);
    buttonSurface_ = cairo_xcb_surface_create(x, button_, rootVisual(screen), buttonWidth_, buttonHeight_);
    // The input window must be mapped before the grabs, as the server refuses to grab for a window
    // that is not viewable. Override-redirect lets it map without waiting for the window manager.
    xcb_map_window(x, input_);

    auto crosshair = desktop_.cursor(Cursor::crosshair());
    // With owner-events off, pointer events are reported to input_ even over the button window.
    // That is why click() tests the button's rectangle itself.
    auto pointer = xcb_grab_pointer_reply(
        x,
        xcb_grab_pointer(x, 0, input_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, crosshair, XCB_CURRENT_TIME),
        nullptr);
    auto keyboard = xcb_grab_keyboard_reply(
        x, xcb_grab_keyboard(x, 0, input_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    bool grabbed = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS && keyboard &&
                   keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    std::free(keyboard);
    // Set before the grab check because dismiss() does nothing while this is false, and a failed
    // start still has windows and perhaps one successful grab to release.
    presented_ = true;
    if (!grabbed) {
        // Someone else holds the pointer or keyboard: the picker cannot work.
        dismiss();
        MainLoop::main().post([] {
            ContentSharingPicker::shared().reportStartFailure(
                std::make_exception_ptr(Error(stream_error::kDomain, stream_error::kFailedToStart)));
        });
        return;
    }
    // No motion event comes until the pointer moves, so the window already under it is looked up
    // here.
    auto where = xcb_query_pointer_reply(x, xcb_query_pointer(x, screen->root), nullptr);
    if (where) {
        hover(where->root_x, where->root_y);
        std::free(where);
    }
    xcb_flush(x);
}

// Can be called repeatedly: later calls return at once, so the destructor can run it after
// finish() already has.
void X11Picker::dismiss() {
    if (!presented_) return;
    presented_ = false;
    auto* x = desktop_.connection().xcb();
    xcb_ungrab_pointer(x, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(x, XCB_CURRENT_TIME);
    if (buttonSurface_) {
        // The surface draws on button_, so it is finished while that window still exists.
        cairo_surface_finish(buttonSurface_);
        cairo_surface_destroy(buttonSurface_);
        buttonSurface_ = nullptr;
    }
    for (auto& edge : outline_) {
        xcb_destroy_window(x, edge);
        edge = XCB_NONE;
    }
    xcb_destroy_window(x, button_);
    xcb_destroy_window(x, input_);
    button_ = input_ = XCB_NONE;
    hovered_.reset();
    windows_.clear();
    xcb_flush(x);
}

// Returns true when the picker has used up the event. The mask strips the bit that marks events
// sent by another client, leaving the plain type.
bool X11Picker::handle(const xcb_generic_event_t& event) {
    if (!presented_) return false;
    switch (event.response_type & 0x7f) {
    case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        hover(e.root_x, e.root_y);
        return true;
    }
    case XCB_BUTTON_PRESS: {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
        desktop_.noteUserTime(e.time);
        if (e.detail == 1) click(e.root_x, e.root_y);
        return true;
    }
    case XCB_BUTTON_RELEASE:
        return true;
    case XCB_KEY_PRESS: {
        const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
        desktop_.noteUserTime(e.time);
        if (desktop_.keysym(e.detail, 0) == kEscape) finish(std::nullopt);
        return true;
    }
    // A keyboard grab reports releases too, whatever the event mask says; they are swallowed here.
    case XCB_KEY_RELEASE:
        return true;
    case XCB_EXPOSE:
        // Expose events for other windows are left for the caller to route.
        if (reinterpret_cast<const xcb_expose_event_t&>(event).window != button_) return false;
        paintButton();
        return true;
    default:
        return false;
    }
}

void X11Picker::hover(int x, int y) {
    auto target = pickableWindowAt(windows_, x, y, ProcessInfo::processIdentifier(), request_.configuration);
    // The target is unchanged when both are empty or both name the same window. Motion within one
    // window then sends no overlay requests.
    bool same = target.has_value() == hovered_.has_value() && (!target || target->window == hovered_->window);
    if (same) return;
    hovered_ = target;
    placeOverlay();
}

// A press on the button chooses the outlined window. A press elsewhere looks again at what is
// there and moves the overlay to it, or cancels when nothing pickable is under the pointer.
void X11Picker::click(int x, int y) {
    if (hovered_ && inside(shareButtonRect(hovered_->pixels, buttonWidth_, buttonHeight_), x, y)) {
        finish(hovered_);
        return;
    }
    // Windows may have come and gone since the picker came up.
    windows_ = queryWindows(desktop_.connection(), desktop_.space());
    // Without this reset, hover() would see the same window id and keep the old geometry, even if
    // the window had moved since the snapshot.
    hovered_.reset();
    hover(x, y);
    if (!hovered_) {
        finish(std::nullopt);
        return;
    }
    placeOverlay();
}

void X11Picker::placeOverlay() {
    auto* x = desktop_.connection().xcb();
    if (!hovered_) {
        for (auto edge : outline_) xcb_unmap_window(x, edge);
        xcb_unmap_window(x, button_);
        xcb_flush(x);
        return;
    }
    const auto& p = hovered_->pixels;
    const int t = kOutlineWidth;
    // The edges lie inside the window. For one at 100,50 sized 800x600, the bottom strip starts at
    // y 646 and the right strip at x 896, each 4 pixels thick.
    const PixelRect edges[4] = {
        {p.x, p.y, p.width, t}, {p.x, p.y + p.height - t, p.width, t}, {p.x, p.y, t, p.height}, {p.x + p.width - t, p.y, t, p.height}};
    const std::uint32_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT |
                               XCB_CONFIG_WINDOW_STACK_MODE;
    for (int i = 0; i < 4; ++i) {
        // Negative positions survive the cast, since the server reads back the low 16 bits as
        // signed. Sizes are kept at 1 or more because X rejects zero.
        const std::uint32_t values[] = {static_cast<std::uint32_t>(edges[i].x), static_cast<std::uint32_t>(edges[i].y),
                                        static_cast<std::uint32_t>(std::max(1, edges[i].width)),
                                        static_cast<std::uint32_t>(std::max(1, edges[i].height)), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(x, outline_[i], mask, values);
        xcb_map_window(x, outline_[i]);
    }
    auto b = shareButtonRect(p, buttonWidth_, buttonHeight_);
    const std::uint32_t values[] = {static_cast<std::uint32_t>(b.x), static_cast<std::uint32_t>(b.y),
                                    static_cast<std::uint32_t>(b.width), static_cast<std::uint32_t>(b.height),
                                    XCB_STACK_MODE_ABOVE};
    // Raised after the edges, so the button ends up on top where they overlap.
    xcb_configure_window(x, button_, mask, values);
    xcb_map_window(x, button_);
    paintButton();
}

void X11Picker::paintButton() {
    if (!buttonSurface_) return;
    auto* cr = cairo_create(buttonSurface_);
    cairo_set_source_rgb(cr, kPurple[0], kPurple[1], kPurple[2]);
    cairo_paint(cr);
    auto* layout = pango_cairo_create_layout(cr);
    auto* font = pango_font_description_from_string(kButtonFont);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, kButtonTitle, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    cairo_move_to(cr, (buttonWidth_ - w) / 2.0, (buttonHeight_ - h) / 2.0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    // Cairo's pending drawing has to reach the connection before the connection is flushed. The
    // flush also sends the moves placeOverlay() has just queued.
    cairo_surface_flush(buttonSurface_);
    xcb_flush(desktop_.connection().xcb());
}

// Takes the choice by value because click() passes hovered_ itself, which dismiss() resets before
// the choice is used.
void X11Picker::finish(std::optional<WindowInfo> chosen) {
    auto stream = request_.stream;
    double scale = desktop_.space().scale();
    dismiss();
    // Everything the callback needs is captured, not read from the picker, which may have been
    // presented again or destroyed by the time it runs.
    MainLoop::main().post([chosen = std::move(chosen), stream, scale] {
        auto& picker = ContentSharingPicker::shared();
        if (chosen) {
            picker.reportUpdate(ContentFilter::forWindow(shareableWindow(*chosen), scale), stream);
        } else {
            picker.reportCancel(stream);
        }
    });
}

} // namespace kit::x11
