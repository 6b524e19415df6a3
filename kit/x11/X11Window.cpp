/*
 * Backs one kit window with one top-level X window: kit calls become X requests and properties,
 * and X events become kit events. pixels_ is the frame the kit believes in and changes as soon as
 * setFrame() is called; pendingEchoes_ then lets configureNotified() tell the server's
 * confirmations from moves made by others. visible_ records what the kit asked for, while mapped_
 * follows the server's notifications and decides whether state is written as a property or
 * requested from the window manager. Painting is deferred: invalidate() queues a single paint() on
 * the main loop.
 */
#include "kit/x11/X11Window.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Window.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/ProcessInfo.hpp"
#include "kit/x11/KeyMapping.hpp"
#include "kit/x11/X11Desktop.hpp"

#include <cairo-xcb.h>
#include <xcb/shape.h>
#include <xcb/xcb_icccm.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kit::x11 {

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
// Measured between server timestamps; the distance below is in pixels and applies to each axis
// separately.
constexpr xcb_timestamp_t kDoubleClickMilliseconds = 500;
constexpr int kDoubleClickDistance = 4;
constexpr double kScrollStep = 10;

// Works in two ways. With an id in wanted it returns that exact visual; with XCB_NONE it returns
// the first true-colour visual. A depth of 0 searches all depths, and null means nothing matched.
xcb_visualtype_t* findVisual(xcb_screen_t* screen, int depth, xcb_visualid_t wanted) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (depth && d.data->depth != depth) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (wanted != XCB_NONE ? v.data->visual_id == wanted : v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return v.data;
        }
    }
    return nullptr;
}

// Mod1 and Mod4 are the bits that keymaps usually give to Alt and Super, which here play the parts
// of option and command.
std::uint32_t modifierFlags(std::uint16_t state) {
    std::uint32_t flags = 0;
    if (state & XCB_MOD_MASK_SHIFT) flags |= modifier_flags::shift;
    if (state & XCB_MOD_MASK_LOCK) flags |= modifier_flags::capsLock;
    if (state & XCB_MOD_MASK_CONTROL) flags |= modifier_flags::control;
    if (state & XCB_MOD_MASK_1) flags |= modifier_flags::option;
    if (state & XCB_MOD_MASK_4) flags |= modifier_flags::command;
    return flags;
}

} // namespace

X11Window::X11Window(X11Desktop& desktop, Window& window) : desktop_(desktop), window_(window) {
    auto& c = desktop.connection();
    auto* x = c.xcb();
    auto* screen = c.screen();
    xcb_visualtype_t* visual = nullptr;
    // Translucent windows need an alpha channel, which only a compositing manager shows.
    if (desktop.hasCompositingManager()) visual = findVisual(screen, 32, XCB_NONE);
    if (visual) {
        depth_ = 32;
        colormap_ = xcb_generate_id(x);
        // A window whose visual differs from its parent's cannot inherit the parent's colormap, so
        // the 32-bit case makes its own, and the destructor frees it.
        xcb_create_colormap(x, XCB_COLORMAP_ALLOC_NONE, colormap_, screen->root, visual->visual_id);
    } else {
        visual = findVisual(screen, 0, screen->root_visual);
        depth_ = screen->root_depth;
    }
    pixels_ = pixelsFor(window.frame());
    id_ = xcb_generate_id(x);
    // These must be selected at creation: without structure notifications, for example, mapped_
    // would never become true and paint() would never draw.
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
                                 XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                 XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    if (depth_ == 32) {
        // The border pixel is required even with a zero-width border: the default copies the
        // parent's border, which fails with a bad match when the depths differ. The values follow
        // the mask bits from lowest to highest.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, events, colormap_};
        xcb_create_window(x, 32, id_, screen->root, pixels_.x, pixels_.y, pixels_.width, pixels_.height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual->visual_id,
                          XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    } else {
        // With no background pixmap the server does not clear exposed areas first, so old contents
        // stay until paint() replaces them.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, events};
        xcb_create_window(x, XCB_COPY_FROM_PARENT, id_, screen->root, pixels_.x, pixels_.y, pixels_.width, pixels_.height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    }
    const auto& atoms = c.atoms();
    static constexpr char kClass[] = "kestrow\0Kestrow";
    // The property holds two strings, each with its own terminator. sizeof counts both: 7 + 1 + 7
    // + 1 = 16 bytes.
    xcb_icccm_set_wm_class(x, id_, sizeof kClass, kClass);
    // The kit draws the title bar: the window manager adds no frame.
    const std::uint32_t motif[5] = {2, 0, 0, 0, 0};
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id_, atoms._MOTIF_WM_HINTS, atoms._MOTIF_WM_HINTS, 32, 5, motif);
    xcb_ewmh_set_wm_pid(c.ewmh(), id_, static_cast<std::uint32_t>(ProcessInfo::processIdentifier()));
    char host[256] = {};
    // gethostname() may leave a truncated name unterminated. Passing one byte less than the zeroed
    // buffer keeps a terminator at the end for strlen().
    if (gethostname(host, sizeof host - 1) == 0) {
        xcb_icccm_set_wm_client_machine(x, id_, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(std::strlen(host)), host);
    }
    surface_ = cairo_xcb_surface_create(x, id_, visual, std::max(1, pixels_.width), std::max(1, pixels_.height));
    // Has to be set before applyHints(), which reads it through isActivating().
    style_ = window.styleMask();
    applyHints();
    applyNormalHints();
    desktop.registerWindow(id_, this);
}

X11Window::~X11Window() {
    *alive_ = false;
    desktop_.unregisterWindow(id_);
    auto* x = desktop_.connection().xcb();
    // The surface goes before the window it draws on, and the window before the colormap it uses.
    if (surface_) {
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
    xcb_destroy_window(x, id_);
    if (colormap_ != XCB_NONE) xcb_free_colormap(x, colormap_);
    xcb_flush(x);
}

// Raises each side to at least one pixel, because X refuses windows of zero width or height. A
// frame 300 pixels wide and 0 high becomes 300x1.
PixelRect X11Window::pixelsFor(Rect frame) const {
    auto p = desktop_.space().toPixels(frame);
    p.width = std::max(1, p.width);
    p.height = std::max(1, p.height);
    return p;
}

void X11Window::setFrame(Rect frame) {
    auto wanted = pixelsFor(frame);
    // An unchanged frame must not go on: the server might send no notification for it, and an
    // entry left in pendingEchoes_ could swallow a later, real move.
    if (wanted == pixels_) return;
    pixels_ = wanted;
    auto* x = desktop_.connection().xcb();
    const std::uint32_t values[] = {static_cast<std::uint32_t>(wanted.x), static_cast<std::uint32_t>(wanted.y),
                                    static_cast<std::uint32_t>(wanted.width), static_cast<std::uint32_t>(wanted.height)};
    // Like several setters here, this only queues the request; X11LoopDriver::wait() flushes the
    // connection before it sleeps.
    xcb_configure_window(x, id_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    if (mapped_) {
        pendingEchoes_.push_back(wanted);
    } else {
        // Before mapping, the hints carry the position and size the window manager will read when
        // the window is shown.
        applyNormalHints();
    }
    cairo_xcb_surface_set_size(surface_, wanted.width, wanted.height);
    invalidate();
}

// Sorts a notification into one of three cases: an echo of the kit's own request, half of such an
// echo, or a change made elsewhere. Only the last updates pixels_ and is reported to the kit
// window.
void X11Window::configureNotified(const xcb_configure_notify_event_t& e) {
    auto& c = desktop_.connection();
    PixelRect got{e.x, e.y, e.width, e.height};
    // The high bit marks an event sent by a client, here the window manager, whose coordinates are
    // already relative to the root.
    if (!(e.response_type & 0x80)) {
        // A real notification is relative to the window manager's frame.
        auto reply = xcb_translate_coordinates_reply(c.xcb(), xcb_translate_coordinates(c.xcb(), id_, c.root(), 0, 0), nullptr);
        if (!reply) return;
        got.x = reply->dst_x;
        got.y = reply->dst_y;
        std::free(reply);
    }
    // The echo of a frame the kit set was reported when it was set: drop it.
    auto echo = std::find(pendingEchoes_.begin(), pendingEchoes_.end(), got);
    if (echo != pendingEchoes_.end()) {
        // Earlier entries go too, since later frames have overtaken them. With A, B and C pending,
        // an echo of B leaves only C.
        pendingEchoes_.erase(pendingEchoes_.begin(), echo + 1);
        return;
    }
    if (!pendingEchoes_.empty()) {
        // The window manager applies a request in steps (resize, then move): half an echo.
        const auto& last = pendingEchoes_.back();
        // Say the window was 200x200 at 0,0 and the kit asked for 400x300 at 100,100. A
        // notification of 400x300 at 0,0 matches the size only, so it is ignored and the entry
        // waits for the full echo.
        bool sameSize = got.width == last.width && got.height == last.height;
        bool samePlace = got.x == last.x && got.y == last.y;
        if (sameSize || samePlace) return;
        // Neither size nor place fits, so the window manager has decided otherwise; the pending
        // requests are given up and its frame is accepted.
        pendingEchoes_.clear();
    }
    if (got == pixels_) return;
    pixels_ = got;
    cairo_xcb_surface_set_size(surface_, got.width, got.height);
    // pixels_ is already updated, so if the kit window answers by setting a frame with the same
    // pixels, setFrame() returns at once.
    window_.backendFrameChanged(desktop_.space().toGlobal(got));
    invalidate();
}

// Showing writes the properties first and maps last, because window managers read them when they
// take charge of a window. mapped_ is left alone here and changes only when the server's
// notification arrives.
void X11Window::setVisible(bool visible) {
    if (visible == visible_) {
        if (visible && (behavior_ & collection_behavior::moveToActiveSpace) && mapped_) {
            // Showing a window that is already up brings it to the current desktop. The desktop of
            // a mapped window is changed by a request to the window manager, not by writing the
            // property.
            xcb_ewmh_request_change_wm_desktop(desktop_.connection().ewmh(), desktop_.connection().screenNumber(), id_,
                                               desktop_.currentDesktop(), XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        }
        return;
    }
    visible_ = visible;
    auto& c = desktop_.connection();
    auto* x = c.xcb();
    if (visible) {
        applyWindowType();
        applyStates();
        applyNormalHints();
        updateParent();
        // Joining all spaces wins when both behaviours are set. With neither, the property is
        // removed, so a value from an earlier showing does not pin the window to an old desktop.
        if (behavior_ & collection_behavior::canJoinAllSpaces) {
            xcb_ewmh_set_wm_desktop(c.ewmh(), id_, kAllDesktops);
        } else if (behavior_ & collection_behavior::moveToActiveSpace) {
            xcb_ewmh_set_wm_desktop(c.ewmh(), id_, desktop_.currentDesktop());
        } else {
            xcb_delete_property(x, id_, c.ewmh()->_NET_WM_DESKTOP);
        }
        xcb_map_window(x, id_);
    } else {
        xcb_unmap_window(x, id_);
        // Withdrawing also tells the window manager, which may have the window iconic.
        xcb_unmap_notify_event_t e{};
        e.response_type = XCB_UNMAP_NOTIFY;
        e.event = c.root();
        e.window = id_;
        xcb_send_event(x, 0, c.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&e));
        // Entries kept across hiding could match, and so hide, a genuine move after the window is
        // shown again.
        pendingEchoes_.clear();
    }
    xcb_flush(x);
}

void X11Window::setLevel(WindowLevel level) {
    level_ = level;
    applyStates();
    // The type is written only while unmapped, when the window manager has yet to read it.
    // setVisible() writes it again on the next showing, which picks up changes made in between.
    if (!mapped_) applyWindowType();
}

void X11Window::setCollectionBehavior(CollectionBehavior behavior) {
    // Read before behavior_ is overwritten, so that a desktop request goes out only when
    // stickiness really flips. Losing it puts the window on the current desktop.
    bool wasSticky = behavior_ & collection_behavior::canJoinAllSpaces;
    behavior_ = behavior;
    bool sticky = behavior_ & collection_behavior::canJoinAllSpaces;
    applyStates();
    if (mapped_ && wasSticky != sticky) {
        auto& c = desktop_.connection();
        xcb_ewmh_request_change_wm_desktop(c.ewmh(), c.screenNumber(), id_, sticky ? kAllDesktops : desktop_.currentDesktop(),
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    }
}

void X11Window::setStyleMask(StyleMask mask) {
    style_ = mask;
    applyHints();
    if (!mapped_) applyWindowType();
}

// Sets both the EWMH name and the older ICCCM one, for window managers that read only the latter.
// Lengths are in bytes, so an accented letter in UTF-8 counts as two.
void X11Window::setTitle(const std::string& title) {
    auto& c = desktop_.connection();
    xcb_ewmh_set_wm_name(c.ewmh(), id_, static_cast<std::uint32_t>(title.size()), title.data());
    xcb_icccm_set_wm_name(c.xcb(), id_, c.atoms().UTF8_STRING, 8, static_cast<std::uint32_t>(title.size()), title.data());
}

void X11Window::setIdentifier(const std::string& identifier) {
    auto& c = desktop_.connection();
    if (identifier.empty()) {
        xcb_delete_property(c.xcb(), id_, c.atoms().WM_WINDOW_ROLE);
        return;
    }
    xcb_change_property(c.xcb(), XCB_PROP_MODE_REPLACE, id_, c.atoms().WM_WINDOW_ROLE, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(identifier.size()), identifier.data());
}

void X11Window::setAlpha(double) {
    // The kit paints with the window's alpha; a compositing manager shows it.
    invalidate();
}

void X11Window::setIgnoresMouseEvents(bool ignores) {
    auto* x = desktop_.connection().xcb();
    // An input shape with no rectangles makes clicks fall through to whatever is below. Setting
    // the mask to none restores the default shape, the whole window.
    if (ignores) {
        xcb_shape_rectangles(x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id_, 0, 0, 0, nullptr);
    } else {
        xcb_shape_mask(x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id_, 0, 0, XCB_NONE);
    }
}

void X11Window::setSizeHints(std::optional<Size> minFrame, std::optional<Size> maxFrame, std::optional<Size> aspect) {
    minFrame_ = minFrame;
    maxFrame_ = maxFrame;
    aspect_ = aspect;
    // The property is replaced as a whole, so the limits are stored and every later rewrite
    // includes them.
    applyNormalHints();
}

// Focusing a window that is not viewable is an error in X, so a request made too early is
// remembered and repeated on the map notification. The last user time lets the server discard a
// request older than the current focus.
void X11Window::requestFocus() {
    if (reportingFocus_) return;
    if (!mapped_) {
        focusWhenMapped_ = true;
        return;
    }
    xcb_set_input_focus(desktop_.connection().xcb(), XCB_INPUT_FOCUS_PARENT, id_, desktop_.lastUserTime());
}

// Calls made before the queued paint runs share it: three in a row give one paint(). While
// unmapped, paint() returns without drawing, but needsPaint_ stays set and the map notification
// queues another.
void X11Window::invalidate() {
    needsPaint_ = true;
    if (paintQueued_) return;
    paintQueued_ = true;
    std::weak_ptr<bool> alive = alive_;
    MainLoop::main().post([this, alive] {
        // The callback can outlive the window. The destructor clears the flag, so members are
        // touched only if the token still exists and is true.
        auto token = alive.lock();
        if (!token || !*token) return;
        // Cleared before painting, so an invalidate() from inside render() queues a new paint
        // instead of being lost.
        paintQueued_ = false;
        paint();
    });
}

void X11Window::paint() {
    if (!mapped_ || !needsPaint_) return;
    needsPaint_ = false;
    auto* cr = cairo_create(surface_);
    // Drawn off screen and put in place at once, so nothing half drawn shows.
    cairo_push_group(cr);
    // Lets the kit draw in points. Popping the group restores the state saved when it was pushed,
    // so this scale does not apply to the final copy.
    cairo_scale(cr, desktop_.space().scale(), desktop_.space().scale());
    window_.render(cr);
    cairo_pop_group_to_source(cr);
    // Source replaces the old pixels, alpha included. The default operator would blend each
    // translucent frame over the last, and the window would grow more opaque with every paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    xcb_flush(desktop_.connection().xcb());
}

bool X11Window::isActivating() const { return !(style_ & style_mask::nonactivatingPanel); }

void X11Window::raise() {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(desktop_.connection().xcb(), id_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

// The policy is held by the desktop, and applyStates() reads it afresh to decide on the taskbar
// and pager states.
void X11Window::applyActivationPolicy() { applyStates(); }

void X11Window::updateParent() {
    xcb_window_t parent = XCB_NONE;
    if (auto* p = window_.parentWindow()) parent = p->windowNumber();
    // transientFor_ remembers the last value written, so an unchanged parent costs no request.
    if (parent == transientFor_) return;
    transientFor_ = parent;
    auto* x = desktop_.connection().xcb();
    // The window manager keeps a transient window above the one it belongs to.
    if (parent != XCB_NONE) {
        xcb_icccm_set_wm_transient_for(x, id_, parent);
    } else {
        xcb_delete_property(x, id_, XCB_ATOM_WM_TRANSIENT_FOR);
    }
}

// Builds the full set of states from level, behaviour and activation policy, then writes it or
// sends only the differences. With above applied and only sticky wanted, a mapped window gets one
// removal and one addition.
void X11Window::applyStates() {
    auto& c = desktop_.connection();
    auto* e = c.ewmh();
    std::vector<xcb_atom_t> wanted;
    if (level_ > window_level::normal) wanted.push_back(e->_NET_WM_STATE_ABOVE);
    if (behavior_ & collection_behavior::canJoinAllSpaces) wanted.push_back(e->_NET_WM_STATE_STICKY);
    if (desktop_.activationPolicy() != ActivationPolicy::regular) {
        wanted.push_back(e->_NET_WM_STATE_SKIP_TASKBAR);
        wanted.push_back(e->_NET_WM_STATE_SKIP_PAGER);
    }
    if (!mapped_) {
        xcb_ewmh_set_wm_state(e, id_, static_cast<std::uint32_t>(wanted.size()), wanted.data());
    } else {
        // A mapped window's state belongs to the window manager: ask it.
        for (auto atom : appliedStates_) {
            if (std::find(wanted.begin(), wanted.end(), atom) == wanted.end()) sendNetState(false, atom);
        }
        for (auto atom : wanted) {
            if (std::find(appliedStates_.begin(), appliedStates_.end(), atom) == appliedStates_.end()) sendNetState(true, atom);
        }
    }
    // Records what was last asked for, not what the window manager granted; the next comparison
    // starts from here.
    appliedStates_ = wanted;
}

void X11Window::sendNetState(bool add, xcb_atom_t state) {
    auto& c = desktop_.connection();
    xcb_ewmh_request_change_wm_state(c.ewmh(), c.screenNumber(), id_, add ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     state, XCB_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
}

// The modal level is tested first, so a borderless panel with a parent becomes a dialog, not a
// dropdown, once it reaches that level. Windows that are not panels stay normal whatever their
// level.
void X11Window::applyWindowType() {
    auto* e = desktop_.connection().ewmh();
    xcb_atom_t type = e->_NET_WM_WINDOW_TYPE_NORMAL;
    if (window_.isPanel()) {
        if (level_ >= window_level::modalPanel) {
            type = e->_NET_WM_WINDOW_TYPE_DIALOG;
        } else if (!(style_ & style_mask::titled) && window_.parentWindow()) {
            // A borderless panel that belongs to another window, like a shelf under it.
            type = e->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU;
        } else {
            type = e->_NET_WM_WINDOW_TYPE_UTILITY;
        }
    }
    xcb_ewmh_set_wm_window_type(e, id_, 1, &type);
}

void X11Window::applyHints() {
    auto& c = desktop_.connection();
    auto* x = c.xcb();
    bool activating = isActivating();
    xcb_icccm_wm_hints_t hints{};
    // An input hint of 0 tells the window manager not to give focus itself. Together with
    // WM_TAKE_FOCUS below, this is the ICCCM's globally active model.
    xcb_icccm_wm_hints_set_input(&hints, activating ? 1 : 0);
    xcb_icccm_wm_hints_set_normal(&hints);
    xcb_icccm_set_wm_hints(x, id_, &hints);
    // Panels that do not activate take focus only when the kit asks (globally active).
    std::vector<xcb_atom_t> protocols{c.atoms().WM_DELETE_WINDOW};
    if (!activating) protocols.push_back(c.atoms().WM_TAKE_FOCUS);
    xcb_icccm_set_wm_protocols(x, id_, c.atoms().WM_PROTOCOLS, static_cast<std::uint32_t>(protocols.size()), protocols.data());
}

void X11Window::applyNormalHints() {
    double scale = desktop_.space().scale();
    auto px = [scale](double points) { return static_cast<std::int32_t>(std::lround(points * scale)); };
    xcb_size_hints_t hints{};
    // Position and size are already in pixels, while the limits below are in points and need
    // scaling: 200 points at scale 1.5 become 300 pixels.
    xcb_icccm_size_hints_set_position(&hints, 1, pixels_.x, pixels_.y);
    xcb_icccm_size_hints_set_size(&hints, 1, pixels_.width, pixels_.height);
    if (minFrame_) xcb_icccm_size_hints_set_min_size(&hints, px(minFrame_->width), px(minFrame_->height));
    if (maxFrame_) xcb_icccm_size_hints_set_max_size(&hints, px(maxFrame_->width), px(maxFrame_->height));
    if (aspect_ && aspect_->width > 0 && aspect_->height > 0) {
        // The hint is a ratio of integers, so a factor of 1000 keeps three decimals: 1.5 to 1
        // becomes 1500 to 1000. Giving the same ratio as minimum and maximum fixes the shape.
        auto w = static_cast<std::int32_t>(std::lround(aspect_->width * 1000));
        auto h = static_cast<std::int32_t>(std::lround(aspect_->height * 1000));
        xcb_icccm_size_hints_set_aspect(&hints, w, h, w, h);
    }
    xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_NORTH_WEST);
    xcb_icccm_set_wm_normal_hints(desktop_.connection().xcb(), id_, &hints);
}

// X counts y down from the top, the kit up from the bottom. In a window 600 pixels high at scale
// 2, the pixel 300,100 becomes the point 150,250.
Point X11Window::toWindowPoint(int x, int y) const {
    double scale = desktop_.space().scale();
    return {x / scale, (pixels_.height - y) / scale};
}

void X11Window::dispatchPointer(EventType type, int rootX, int rootY, std::uint16_t state, int clickCount, double dx,
                                double dy) {
    Event event;
    event.type = type;
    event.window = &window_;
    // Measured from where the kit has put the window, not where the server had it when the
    // event happened: while the kit drags the window the two differ by the moves in flight.
    event.locationInWindow = toWindowPoint(rootX - pixels_.x, rootY - pixels_.y);
    event.clickCount = clickCount;
    event.modifierFlags = modifierFlags(state);
    event.scrollingDeltaX = dx;
    event.scrollingDeltaY = dy;
    // Taken from the main loop's clock, not from the X event, whose timestamps count on the
    // server's own clock.
    event.timestamp = MainLoop::main().now();
    window_.dispatchEvent(event);
}

void X11Window::dispatchKey(const xcb_key_press_event_t& e, bool down) {
    Event event;
    event.type = down ? EventType::keyDown : EventType::keyUp;
    event.window = &window_;
    event.locationInWindow = toWindowPoint(e.event_x, e.event_y);
    event.modifierFlags = modifierFlags(e.state);
    // Level 0 is the key without Shift. The key code comes from it, so a key keeps its code
    // whether or not Shift is held; only the characters follow the shifted level.
    auto plain = desktop_.keysym(e.detail, 0);
    auto shifted = desktop_.keysym(e.detail, (e.state & XCB_MOD_MASK_SHIFT) ? 1 : 0);
    event.keyCode = keyCodeForKeysym(plain);
    event.characters = charactersForKeysym(shifted);
    event.charactersIgnoringModifiers = charactersForKeysym(plain);
    event.timestamp = MainLoop::main().now();
    window_.dispatchEvent(event);
}

void X11Window::handle(const xcb_generic_event_t& generic) {
    auto type = generic.response_type & 0x7f;
    switch (type) {
    case XCB_EXPOSE:
        // The count tells how many expose events are still to follow. As paint() redraws the whole
        // window, only the last of a series matters.
        if (reinterpret_cast<const xcb_expose_event_t&>(generic).count == 0) {
            needsPaint_ = true;
            invalidate();
        }
        break;
    case XCB_CONFIGURE_NOTIFY:
        configureNotified(reinterpret_cast<const xcb_configure_notify_event_t&>(generic));
        break;
    case XCB_MAP_NOTIFY:
        mapped_ = true;
        // Carries out a requestFocus() that came before the window was mapped. mapped_ is already
        // true here, so the request is not deferred again.
        if (focusWhenMapped_) {
            focusWhenMapped_ = false;
            requestFocus();
        }
        needsPaint_ = true;
        invalidate();
        break;
    case XCB_UNMAP_NOTIFY:
        mapped_ = false;
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
        const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(generic);
        // These do not mean that the window gained or lost focus for good: a grab moves focus only
        // for its duration, and the pointer detail merely reflects where the pointer is.
        if (e.detail == XCB_NOTIFY_DETAIL_POINTER || e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB) break;
        bool focused = type == XCB_FOCUS_IN;
        if (focused) {
            // Focus may have moved on since: a late FocusIn must not pull it back.
            auto* x = desktop_.connection().xcb();
            auto* now = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
            bool stillOurs = now && now->focus == id_;
            std::free(now);
            if (!stillOurs) break;
        }
        // The kit answers a focus change by making the window key, which asks for focus
        // again; that request is this very change.
        reportingFocus_ = true;
        window_.backendFocusChanged(focused);
        reportingFocus_ = false;
        break;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(generic);
        const auto& atoms = desktop_.connection().atoms();
        if (e.type == atoms.WM_PROTOCOLS && e.data.data32[0] == atoms.WM_DELETE_WINDOW) window_.backendCloseRequested();
        // WM_TAKE_FOCUS is declined: a panel that does not activate keeps focus where it is.
        break;
    }
    case XCB_BUTTON_PRESS: {
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(generic);
        desktop_.noteUserTime(e.time);
        // X reports wheel steps as presses of buttons 4 to 7. Button 4 gives a dy of +10 and
        // button 5 one of -10; 6 and 7 do the same for dx. They return before the click tracking,
        // so scrolling does not break a double click.
        if (e.detail >= 4 && e.detail <= 7) {
            double dx = e.detail == 6 ? kScrollStep : e.detail == 7 ? -kScrollStep : 0;
            double dy = e.detail == 4 ? kScrollStep : e.detail == 5 ? -kScrollStep : 0;
            dispatchPointer(EventType::scrollWheel, e.root_x, e.root_y, e.state, 1, dx, dy);
            break;
        }
        if (e.detail != 1 && e.detail != 3) break;
        bool again = e.detail == lastPressButton_ && e.time - lastPressTime_ <= kDoubleClickMilliseconds &&
                     std::abs(e.root_x - lastPressX_) <= kDoubleClickDistance &&
                     std::abs(e.root_y - lastPressY_) <= kDoubleClickDistance;
        // Each press is compared with the one before it, so the count keeps rising: presses at
        // 1000, 1400 and 1800 ms in one spot give 1, 2 and 3, though the first and last are 800 ms
        // apart.
        clickCount_ = again ? clickCount_ + 1 : 1;
        lastPressButton_ = e.detail;
        lastPressTime_ = e.time;
        lastPressX_ = e.root_x;
        lastPressY_ = e.root_y;
        dispatchPointer(e.detail == 1 ? EventType::leftMouseDown : EventType::rightMouseDown, e.root_x, e.root_y, e.state,
                        clickCount_);
        break;
    }
    case XCB_BUTTON_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(generic);
        desktop_.noteUserTime(e.time);
        if (e.detail != 1 && e.detail != 3) break;
        // Carries the count of the latest press, so the release that ends a double click also
        // reports 2.
        dispatchPointer(e.detail == 1 ? EventType::leftMouseUp : EventType::rightMouseUp, e.root_x, e.root_y, e.state,
                        clickCount_);
        break;
    }
    case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(generic);
        // With both buttons held, the drag is reported as a left one.
        auto kind = (e.state & XCB_BUTTON_MASK_1)   ? EventType::leftMouseDragged
                    : (e.state & XCB_BUTTON_MASK_3) ? EventType::rightMouseDragged
                                                    : EventType::mouseMoved;
        dispatchPointer(kind, e.root_x, e.root_y, e.state);
        break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(generic);
        dispatchPointer(type == XCB_ENTER_NOTIFY ? EventType::mouseEntered : EventType::mouseExited, e.root_x, e.root_y, e.state);
        break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(generic);
        desktop_.noteUserTime(e.time);
        dispatchKey(e, type == XCB_KEY_PRESS);
        break;
    }
    default:
        break;
    }
}

} // namespace kit::x11
