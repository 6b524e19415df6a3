/*
 * Connects the application to an X display and serves its screens, windows, activation, cursors
 * and capture sources. start opens the display and installs the object as the backend; shutdown
 * takes those hooks away again and frees what was loaded. Events come from the loop driver into
 * handle, which treats changes of the root window first, then lets the picker look, then passes
 * the event to the window registered for it. layout_ caches the screens for the coordinate
 * conversions until a root event renews it, and lastActive_ holds the activation state last
 * reported, so the application hears only of changes.
 */
#include "kit/x11/X11Desktop.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/ProcessInfo.hpp"
#include "kit/capture/ScreenCaptureAccess.hpp"
#include "kit/x11/ShareableContent.hpp"
#include "kit/x11/X11CaptureBackend.hpp"
#include "kit/x11/X11Picker.hpp"
#include "kit/x11/WindowList.hpp"
#include "kit/x11/X11Window.hpp"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace kit::x11 {

namespace {

// The X server asks nobody's permission to read a window.
class GrantedAccess final : public ScreenCaptureAccessProvider {
public:
    bool preflight() override { return true; }
    bool request() override { return true; }
};

} // namespace

std::shared_ptr<X11Desktop> X11Desktop::start(const std::string& displayName) {
    assertMainThread();
    std::shared_ptr<X11Desktop> desktop(new X11Desktop());
    // Opened before anything is installed, so a display that cannot be reached leaves the global
    // hooks as they were.
    if (!desktop->open(displayName)) return nullptr;
    backend::install(desktop);
    // The capture backend is held globally; a strong pointer in its callback would keep the
    // desktop alive. Once the desktop is gone the callback returns a default space.
    std::weak_ptr<X11Desktop> weak = desktop;
    backend::installCaptureBackend(std::make_shared<X11CaptureBackend>(displayName, [weak] {
        auto d = weak.lock();
        return d ? d->space() : CoordinateSpace();
    }));
    setScreenCaptureAccessProvider(std::make_shared<GrantedAccess>());
    // Tells shutdown that there are global hooks to undo. A desktop that failed to open never sets
    // it.
    desktop->installed_ = true;
    // The loop gets a plain pointer to the driver, which this object owns, so shutdown has to
    // clear it before the driver is destroyed.
    MainLoop::main().configure(std::make_shared<MonotonicClock>(), desktop->driver_.get());
    return desktop;
}

bool X11Desktop::open(const std::string& displayName) {
    connection_ = Connection::open(displayName);
    if (!connection_) return false;
    displayName_ = displayName;
    auto* x = connection_->xcb();
    driver_ = std::make_unique<X11LoopDriver>(connection_);
    driver_->onEvent = [this](const xcb_generic_event_t& e) { handle(e); };
    driver_->onTerminationRequest = [this](int signal) {
        // The handler is looked up when the signal arrives, so it can be set after opening.
        // Without one the main loop quits.
        if (onTerminationRequest) {
            onTerminationRequest(signal);
        } else {
            MainLoop::main().quit();
        }
    };
    // The window manager announces the active window, work area and client list as root
    // properties, which handle watches. Event masks are kept for each client, so this does not
    // disturb the selections of others.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, connection_->root(), XCB_CW_EVENT_MASK, &rootEvents);
    if (connection_->hasRandr()) {
        // The server assigns extension event codes at run time, so handle recognises them by their
        // offset from this base.
        randrEventBase_ = xcb_get_extension_data(x, &xcb_randr_id)->first_event;
        xcb_randr_select_input(x, connection_->root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    xcb_cursor_context_new(x, connection_->screen(), &cursorContext_);
    keySymbols_ = xcb_key_symbols_alloc(x);
    compositing_ = connection_->hasCompositingManager();
    // Read after the root events are selected, so a change that happens in between arrives as an
    // event instead of being missed.
    layout_ = queryScreens(*connection_);
    xcb_flush(x);
    return true;
}

X11Desktop::~X11Desktop() { shutdown(); }

// Can run more than once, as the destructor calls it too: handles are cleared once freed, and the
// hooks are undone only while installed_ is set.
void X11Desktop::shutdown() {
    // The picker was built on a reference to this desktop, so it goes first.
    picker_.reset();
    if (installed_) {
        installed_ = false;
        backend::uninstall(this);
        backend::installCaptureBackend(nullptr);
        setScreenCaptureAccessProvider(nullptr);
        MainLoop::main().configure(std::make_shared<MonotonicClock>(), nullptr);
    }
    // After a failed open there is no connection, but the cursor list is then empty too and the
    // pointer is not used.
    for (auto& [name, cursor] : cursors_) xcb_free_cursor(connection_->xcb(), cursor);
    cursors_.clear();
    if (cursorContext_) xcb_cursor_context_free(cursorContext_);
    cursorContext_ = nullptr;
    if (keySymbols_) xcb_key_symbols_free(keySymbols_);
    keySymbols_ = nullptr;
}

// MARK: screens and pointer

std::vector<Screen> X11Desktop::screens() {
    std::vector<Screen> result;
    for (const auto& m : layout_.monitors) {
        Screen s;
        // Setting the lowest bit keeps the identifier from being zero: a hash of 6 becomes 7. It
        // depends on the name alone, so it survives a change in the order or size of the monitors.
        s.identifier = std::hash<std::string>{}(m.name) | 1;
        s.name = m.name;
        s.frame = m.frame;
        s.visibleFrame = m.visibleFrame;
        s.backingScaleFactor = m.backingScaleFactor;
        result.push_back(std::move(s));
    }
    return result;
}

Point X11Desktop::mouseLocation() { return queryPointer(*connection_, layout_.space); }

void X11Desktop::refreshScreens() {
    auto fresh = queryScreens(*connection_);
    // Many events that lead here change nothing about the screens, and the application is spared
    // those.
    if (fresh.monitors == layout_.monitors && fresh.space == layout_.space) return;
    // Replaced before the notification, so that code reacting to it reads the new screens.
    layout_ = std::move(fresh);
    Application::shared().backendScreensChanged();
}

// MARK: windows

std::unique_ptr<backend::WindowBackend> X11Desktop::createWindow(Window& window) {
    return std::make_unique<X11Window>(*this, window);
}

// The table does not own the windows. An entry must be removed before its window is destroyed, or
// the next event would reach a dead object.
void X11Desktop::registerWindow(xcb_window_t id, X11Window* window) { windows_[id] = window; }

void X11Desktop::unregisterWindow(xcb_window_t id) { windows_.erase(id); }

X11Window* X11Desktop::windowFor(xcb_window_t id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second;
}

void X11Desktop::restack(const std::vector<Window*>& frontToBack) {
    std::vector<xcb_window_t> order;
    for (auto* w : frontToBack) {
        order.push_back(w->windowNumber());
        // Done before the order is compared, because a parent can change while the order stays the
        // same.
        if (auto* native = windowFor(w->windowNumber())) native->updateParent();
    }
    // With an unchanged order nothing is raised; the flush still sends the parent updates.
    if (order == lastStacking_) {
        xcb_flush(connection_->xcb());
        return;
    }
    lastStacking_ = order;
    // Raising from the back leaves the front one on top; the window manager keeps its
    // layers (above, transients over their parent) as it stacks them.
    for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) {
        // For A, B, C from front to back the calls are C, B, A, so A ends on top. Windows without
        // a native side are skipped.
        if (auto* native = windowFor((*it)->windowNumber())) native->raise();
    }
    xcb_flush(connection_->xcb());
}

// Loads each theme name once. A failed load is cached as well, as XCB_NONE, so it is not tried
// again for that name.
xcb_cursor_t X11Desktop::cursor(Cursor cursor) {
    std::string name(cursor.themeName());
    auto it = cursors_.find(name);
    if (it != cursors_.end()) return it->second;
    xcb_cursor_t loaded = cursorContext_ ? xcb_cursor_load_cursor(cursorContext_, name.c_str()) : XCB_NONE;
    cursors_[name] = loaded;
    return loaded;
}

void X11Desktop::setCursor(Cursor c) {
    auto id = cursor(c);
    for (const auto& [window, native] : windows_) {
        // With XCB_NONE a window shows the cursor of its parent.
        xcb_change_window_attributes(connection_->xcb(), window, XCB_CW_CURSOR, &id);
    }
    xcb_flush(connection_->xcb());
}

xcb_keysym_t X11Desktop::keysym(xcb_keycode_t code, int column) {
    return keySymbols_ ? xcb_key_symbols_get_keysym(keySymbols_, code, column) : 0;
}

std::uint32_t X11Desktop::currentDesktop() {
    std::uint32_t desktop = 0;
    if (!xcb_ewmh_get_current_desktop_reply(connection_->ewmh(),
                                            xcb_ewmh_get_current_desktop(connection_->ewmh(), connection_->screenNumber()),
                                            &desktop, nullptr))
        return 0;
    return desktop;
}

// XCB_CURRENT_TIME is a placeholder, not a moment. Storing it would lose the last real time, which
// activate passes to the window manager.
void X11Desktop::noteUserTime(xcb_timestamp_t time) {
    if (time != XCB_CURRENT_TIME) lastUserTime_ = time;
}

// MARK: activation

void X11Desktop::setActivationPolicy(ActivationPolicy policy) {
    policy_ = policy;
    for (const auto& [id, native] : windows_) native->applyActivationPolicy();
    xcb_flush(connection_->xcb());
}

// Asks the window manager to bring forward the first mapped window that can take activation. The
// request may be refused, so the state is not changed here; refreshActivation does that once the
// active window really changes.
void X11Desktop::activate(bool) {
    X11Window* front = nullptr;
    for (const auto& w : Application::shared().orderedWindows()) {
        auto* native = windowFor(w->windowNumber());
        if (native && native->isMapped() && native->isActivating()) {
            front = native;
            break;
        }
    }
    if (!front) {
        // Nothing to bring forward: the application counts as active.
        if (!lastActive_) {
            lastActive_ = true;
            Application::shared().backendActivationChanged(true);
        }
        return;
    }
    // Stays XCB_NONE if the query fails, which tells the window manager that no active window is
    // known.
    xcb_window_t current = XCB_NONE;
    xcb_ewmh_get_active_window_reply(connection_->ewmh(),
                                     xcb_ewmh_get_active_window(connection_->ewmh(), connection_->screenNumber()), &current,
                                     nullptr);
    // The user time lets the window manager judge whether the request follows recent input or
    // would steal the focus.
    xcb_ewmh_request_change_active_window(connection_->ewmh(), connection_->screenNumber(), front->id(),
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL, lastUserTime_, current);
    xcb_flush(connection_->xcb());
}

// Changes only the application's view of itself. No request goes to the server, so the focus stays
// where it is.
void X11Desktop::deactivate() {
    if (!lastActive_) return;
    lastActive_ = false;
    Application::shared().backendActivationChanged(false);
}

// Asks the server instead of trusting lastActive_, so the answer can be ahead of the event that
// updates that field.
bool X11Desktop::isActive() {
    xcb_window_t active = XCB_NONE;
    if (xcb_ewmh_get_active_window_reply(connection_->ewmh(),
                                         xcb_ewmh_get_active_window(connection_->ewmh(), connection_->screenNumber()),
                                         &active, nullptr)) {
        auto* native = windowFor(active);
        if (native && native->isActivating()) return true;
    }
    // Activation without a window to show stays until another window takes the front.
    return lastActive_ && windows_.empty();
}

// One of our activating windows in front means active; another program's window, or none, means
// inactive.
void X11Desktop::refreshActivation() {
    xcb_window_t active = XCB_NONE;
    xcb_ewmh_get_active_window_reply(connection_->ewmh(),
                                     xcb_ewmh_get_active_window(connection_->ewmh(), connection_->screenNumber()), &active,
                                     nullptr);
    auto* native = windowFor(active);
    bool nowActive = native && native->isActivating();
    // Focus in one of our panels that do not activate leaves the state as it was.
    if (native && !nowActive) return;
    if (nowActive == lastActive_) return;
    lastActive_ = nowActive;
    Application::shared().backendActivationChanged(nowActive);
}

// Gives nothing when no window is active, when the window has vanished, or when its process is
// unknown.
std::optional<RunningApplicationInfo> X11Desktop::frontmostApplication() {
    xcb_window_t active = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(connection_->ewmh(),
                                          xcb_ewmh_get_active_window(connection_->ewmh(), connection_->screenNumber()),
                                          &active, nullptr) ||
        active == XCB_NONE)
        return std::nullopt;
    auto info = queryWindow(*connection_, layout_.space, active);
    if (!info || !info->processID) return std::nullopt;
    return RunningApplicationInfo{*info->processID, info->applicationName.value_or(""), info->applicationIdentifier.value_or("")};
}

// MARK: capture sources

std::optional<std::vector<WindowListEntry>> X11Desktop::onScreenWindowList() {
    double scale = layout_.space.scale();
    // Bounds are taken relative to this monitor's corner and divided by the scale. With the
    // primary at x 1920 and scale 2, a window at pixel 2120 lands at 100 and one at pixel 0 at
    // -960.
    PixelRect primary = layout_.monitors.empty() ? PixelRect{} : layout_.monitors.front().pixels;
    std::vector<WindowListEntry> entries;
    for (const auto& w : queryWindows(*connection_, layout_.space)) {
        if (!w.isOnScreen) continue;
        WindowListEntry e;
        // Owner, name and process are set only when known, so an absent entry differs from an
        // empty one.
        if (w.processID) e.ownerPID = std::int64_t{*w.processID};
        e.layer = std::int64_t{w.layer};
        e.alpha = w.alpha;
        e.number = std::int64_t{w.window};
        // The list measures y down from the top of the primary screen.
        e.bounds = WindowListEntry::boundsDictionary({(w.pixels.x - primary.x) / scale, (w.pixels.y - primary.y) / scale,
                                                      w.pixels.width / scale, w.pixels.height / scale});
        if (w.ownerName) e.ownerName = *w.ownerName;
        if (w.title) e.name = *w.title;
        e.isOnScreen = true;
        entries.push_back(std::move(e));
    }
    return entries;
}

void X11Desktop::requestShareableContent(std::function<void(backend::ShareableContentResult)> done) {
    auto windows = shareableWindows(*connection_, layout_.space);
    // The list is taken now but delivered in a later turn of the main loop, so the callback does
    // not run inside this call. The task owns its data and needs nothing from the desktop; it is
    // mutable so that the list can be moved out.
    MainLoop::main().post([done = std::move(done), windows = std::move(windows)]() mutable { done(std::move(windows)); });
}

// Only switching off has an effect here; the picker itself is created when first presented.
void X11Desktop::setPickerActive(bool active) {
    if (!active && picker_) picker_->dismiss();
}

void X11Desktop::presentPicker(const backend::PickerRequest& request) {
    if (!picker_) picker_ = std::make_unique<X11Picker>(*this);
    picker_->present(request);
}

// MARK: events

void X11Desktop::handle(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client. Window managers report moves this way, so
    // it is masked off: 150 becomes 22, XCB_CONFIGURE_NOTIFY.
    auto type = event.response_type & 0x7f;
    if (type == 0) return;  // an error of a request nobody checked
    auto& atoms = connection_->atoms();
    // The code is known only at run time, so it cannot be a case of the switch below.
    if (connection_->hasRandr() && type == randrEventBase_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        refreshScreens();
        return;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window == connection_->root()) {
            auto* ewmh = connection_->ewmh();
            if (e.atom == ewmh->_NET_ACTIVE_WINDOW) {
                refreshActivation();
            } else if (e.atom == ewmh->_NET_WORKAREA || e.atom == ewmh->_NET_CLIENT_LIST || e.atom == atoms.RESOURCE_MANAGER) {
                // A new client may be a dock that takes space, and the resource text holds the
                // scale, so each of these can alter the layout.
                refreshScreens();
            } else if (e.atom == atoms._NET_WM_CM_S) {
                compositing_ = connection_->hasCompositingManager();
            }
            // Property changes of the root end here and are not offered to the picker or the
            // windows.
            return;
        }
    }
    // The picker comes before the windows, and an event it reports as handled goes no further.
    if (picker_ && picker_->handle(event)) return;
    // Events of our own windows go to their native side.
    xcb_window_t window = XCB_NONE;
    // The events name their window in different fields. Paired types such as press and release
    // share one layout, so a single cast serves both.
    switch (type) {
    case XCB_EXPOSE: window = reinterpret_cast<const xcb_expose_event_t&>(event).window; break;
    case XCB_CONFIGURE_NOTIFY: window = reinterpret_cast<const xcb_configure_notify_event_t&>(event).window; break;
    case XCB_MAP_NOTIFY: window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window; break;
    case XCB_UNMAP_NOTIFY: window = reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window; break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: window = reinterpret_cast<const xcb_focus_in_event_t&>(event).event; break;
    case XCB_CLIENT_MESSAGE: window = reinterpret_cast<const xcb_client_message_event_t&>(event).window; break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: window = reinterpret_cast<const xcb_button_press_event_t&>(event).event; break;
    case XCB_MOTION_NOTIFY: window = reinterpret_cast<const xcb_motion_notify_event_t&>(event).event; break;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: window = reinterpret_cast<const xcb_enter_notify_event_t&>(event).event; break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: window = reinterpret_cast<const xcb_key_press_event_t&>(event).event; break;
    case XCB_MAPPING_NOTIFY:
        // The key symbols are cached on the client side and would give wrong keys after a layout
        // change. The cast is needed because the function takes a pointer that is not const.
        if (keySymbols_) xcb_refresh_keyboard_mapping(keySymbols_, const_cast<xcb_mapping_notify_event_t*>(
                                                                       reinterpret_cast<const xcb_mapping_notify_event_t*>(&event)));
        return;
    default: return;
    }
    // Structure changes can be reported twice, to the window itself and to a parent that selected
    // them. Here event is the window that received the report, so the three checks keep only the
    // window's own copy.
    if (type == XCB_UNMAP_NOTIFY && reinterpret_cast<const xcb_unmap_notify_event_t&>(event).event != window) return;
    if (type == XCB_MAP_NOTIFY && reinterpret_cast<const xcb_map_notify_event_t&>(event).event != window) return;
    if (type == XCB_CONFIGURE_NOTIFY && reinterpret_cast<const xcb_configure_notify_event_t&>(event).event != window) return;
    // An event for a window that is no longer registered, such as one still queued when it was
    // closed, is dropped.
    if (auto* native = windowFor(window)) native->handle(event);
}

} // namespace kit::x11
