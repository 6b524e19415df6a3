#pragma once
// The real desktop as the kit's backend: screens, pointer, native windows, stacking,
// cursors, activation and the window list, over one XCB connection that the main loop
// waits on.

#include "kit/backend/Backend.hpp"
#include "kit/x11/Connection.hpp"
#include "kit/x11/Screens.hpp"
#include "kit/x11/X11LoopDriver.hpp"

#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xcb_keysyms.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kit::x11 {

class X11Picker;
class X11Window;

class X11Desktop final : public backend::DesktopBackend, public std::enable_shared_from_this<X11Desktop> {
public:
    // Connects, installs itself as the kit's backend and drives the main loop; null when
    // the display cannot be opened.
    static std::shared_ptr<X11Desktop> start(const std::string& displayName = {});
    ~X11Desktop() override;
    // Gives the loop and the kit back their headless state.
    void shutdown();

    // SIGINT / SIGTERM; quits the main loop unless replaced.
    std::function<void(int signal)> onTerminationRequest;

    Connection& connection() { return *connection_; }
    const std::string& displayName() const { return displayName_; }
    const CoordinateSpace& space() const { return layout_.space; }
    bool hasCompositingManager() const { return compositing_; }
    xcb_timestamp_t lastUserTime() const { return lastUserTime_; }
    ActivationPolicy activationPolicy() const { return policy_; }

    // DesktopBackend.
    std::vector<Screen> screens() override;
    Point mouseLocation() override;
    std::unique_ptr<backend::WindowBackend> createWindow(Window& window) override;
    void restack(const std::vector<Window*>& frontToBack) override;
    void setCursor(Cursor cursor) override;
    void setActivationPolicy(ActivationPolicy policy) override;
    void activate(bool ignoringOtherApps) override;
    void deactivate() override;
    bool isActive() override;
    std::optional<RunningApplicationInfo> frontmostApplication() override;
    bool reduceMotion() override { return false; }
    std::optional<std::vector<WindowListEntry>> onScreenWindowList() override;
    void requestShareableContent(std::function<void(backend::ShareableContentResult)> done) override;
    void setPickerActive(bool active) override;
    void presentPicker(const backend::PickerRequest& request) override;

    // For the native windows.
    void registerWindow(xcb_window_t id, X11Window* window);
    void unregisterWindow(xcb_window_t id);
    void noteUserTime(xcb_timestamp_t time);
    xcb_cursor_t cursor(Cursor cursor);
    xcb_keysym_t keysym(xcb_keycode_t code, int column);
    std::uint32_t currentDesktop();

private:
    X11Desktop() = default;
    bool open(const std::string& displayName);
    void handle(const xcb_generic_event_t& event);
    void refreshScreens();
    void refreshActivation();
    X11Window* windowFor(xcb_window_t id) const;

    std::string displayName_;
    std::shared_ptr<Connection> connection_;
    std::unique_ptr<X11LoopDriver> driver_;
    ScreenLayout layout_;
    bool compositing_ = false;
    std::uint8_t randrEventBase_ = 0;
    std::map<xcb_window_t, X11Window*> windows_;
    xcb_cursor_context_t* cursorContext_ = nullptr;
    std::map<std::string, xcb_cursor_t> cursors_;
    xcb_key_symbols_t* keySymbols_ = nullptr;
    xcb_timestamp_t lastUserTime_ = XCB_CURRENT_TIME;
    ActivationPolicy policy_ = ActivationPolicy::regular;
    bool lastActive_ = false;
    std::vector<xcb_window_t> lastStacking_;
    std::unique_ptr<X11Picker> picker_;
    bool installed_ = false;
};

} // namespace kit::x11
