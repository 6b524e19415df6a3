#pragma once
// The native side of one kit window: an undecorated top-level (the kit draws its title
// bar), ARGB when a compositing manager runs, with the EWMH and ICCCM properties that
// carry the kit window's level, behaviour, names and size rules.

#include "kit/backend/Backend.hpp"
#include "kit/x11/ScreenGeometry.hpp"

#include <cairo.h>
#include <xcb/xcb.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::x11 {

class X11Desktop;

class X11Window final : public backend::WindowBackend {
public:
    X11Window(X11Desktop& desktop, Window& window);
    ~X11Window() override;

    std::uint32_t windowNumber() const override { return id_; }
    void setFrame(Rect frame) override;
    void setVisible(bool visible) override;
    void setLevel(WindowLevel level) override;
    void setCollectionBehavior(CollectionBehavior behavior) override;
    void setStyleMask(StyleMask mask) override;
    void setTitle(const std::string& title) override;
    void setIdentifier(const std::string& identifier) override;
    void setAlpha(double alpha) override;
    void setOpaque(bool) override {}
    void setHasShadow(bool) override {}
    void setIgnoresMouseEvents(bool ignores) override;
    void setSizeHints(std::optional<Size> minFrame, std::optional<Size> maxFrame, std::optional<Size> aspect) override;
    void requestFocus() override;
    void invalidate() override;

    // From the desktop's event loop.
    void handle(const xcb_generic_event_t& event);
    bool isMapped() const { return mapped_; }
    bool isActivating() const;
    Window& window() { return window_; }
    void raise();
    void applyActivationPolicy();
    // Child windows belong to their parent for the window manager.
    void updateParent();
    xcb_window_t id() const { return id_; }
    // Draws now when something asked for it.
    void paint();

private:
    void applyStates();
    void applyWindowType();
    void applyHints();
    void applyNormalHints();
    void configureNotified(const xcb_configure_notify_event_t& e);
    void dispatchPointer(EventType type, int rootX, int rootY, std::uint16_t state, int clickCount = 1, double dx = 0,
                         double dy = 0);
    void dispatchKey(const xcb_key_press_event_t& e, bool down);
    Point toWindowPoint(int x, int y) const;
    void sendNetState(bool add, xcb_atom_t state);
    PixelRect pixelsFor(Rect frame) const;

    X11Desktop& desktop_;
    Window& window_;
    // Work posted to the loop checks that the window still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    xcb_window_t id_ = XCB_NONE;
    int depth_ = 24;
    xcb_colormap_t colormap_ = XCB_NONE;
    cairo_surface_t* surface_ = nullptr;
    PixelRect pixels_;
    // Geometries we asked for whose ConfigureNotify has not come back yet.
    std::deque<PixelRect> pendingEchoes_;
    bool mapped_ = false;
    bool visible_ = false;
    WindowLevel level_ = 0;
    CollectionBehavior behavior_ = 0;
    StyleMask style_ = 0;
    std::optional<Size> minFrame_, maxFrame_, aspect_;
    bool paintQueued_ = false;
    bool needsPaint_ = true;
    bool focusWhenMapped_ = false;
    bool reportingFocus_ = false;
    std::vector<xcb_atom_t> appliedStates_;
    xcb_window_t transientFor_ = XCB_NONE;
    // Click counting.
    xcb_timestamp_t lastPressTime_ = 0;
    int lastPressButton_ = 0;
    int lastPressX_ = 0, lastPressY_ = 0;
    int clickCount_ = 0;
};

} // namespace kit::x11
