#pragma once
// The one seam to the operating system. The kit objects keep every property and run every
// rule (dispatch, hit testing, cursor rectangles, tracking, monitors, moves and edge
// resizes from raw pointer events); a backend only applies state and reports what the
// desktop did. The simulated desktop and the X11 desktop implement it.

#include "kit/app/Application.hpp"
#include "kit/app/Cursor.hpp"
#include "kit/app/Screen.hpp"
#include "kit/app/Window.hpp"
#include "kit/base/Error.hpp"
#include "kit/capture/ContentSharingPickerConfiguration.hpp"
#include "kit/capture/ShareableWindow.hpp"
#include "kit/capture/WindowList.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {
class Stream;
}

namespace kit::backend {

// The native side of one kit window. Every setter applies a property the kit already
// stores. What the desktop does to the window comes back through the kit window's
// backend…() calls, dispatchEvent() for input, and render() for drawing.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // A number that names the window in the window list and shareable content.
    virtual std::uint32_t windowNumber() const = 0;

    // The whole frame, title bar included, in global points (bottom-left origin).
    virtual void setFrame(Rect frame) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setLevel(WindowLevel level) = 0;
    virtual void setCollectionBehavior(CollectionBehavior behavior) = 0;
    virtual void setStyleMask(StyleMask mask) = 0;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setIdentifier(const std::string& identifier) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void setOpaque(bool opaque) = 0;
    virtual void setHasShadow(bool shadow) = 0;
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // Content-size limits as frame sizes (the title bar added), for the window manager.
    virtual void setSizeHints(std::optional<Size> minFrame, std::optional<Size> maxFrame,
                              std::optional<Size> aspect) = 0;
    // Asks for keyboard focus (the kit has made the window key already).
    virtual void requestFocus() = 0;
    // Something in the window must be drawn again; the backend calls Window::render soon.
    virtual void invalidate() = 0;
};

// An answer of shareable content: its windows, or an error of the stream error domain.
using ShareableContentResult = std::variant<std::vector<ShareableWindow>, Error>;

// A presentation of the content-sharing picker.
struct PickerRequest {
    PickerContentStyle style = PickerContentStyle::window;
    // The stream whose content the choice replaces; none for a new capture.
    std::shared_ptr<Stream> stream;
    ContentSharingPickerConfiguration configuration;
};

class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;

    // Screens, primary first.
    virtual std::vector<Screen> screens() = 0;
    virtual Point mouseLocation() = 0;

    virtual std::unique_ptr<WindowBackend> createWindow(Window& window) = 0;
    // The kit's order of its visible windows, front to back.
    virtual void restack(const std::vector<Window*>& frontToBack) = 0;
    virtual void setCursor(Cursor cursor) = 0;

    // Activation. The backend reports changes with Application::backendActivationChanged.
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual void activate(bool ignoringOtherApps) = 0;
    virtual void deactivate() = 0;
    virtual bool isActive() = 0;
    virtual std::optional<RunningApplicationInfo> frontmostApplication() = 0;
    virtual bool reduceMotion() = 0;

    // Capture sources.
    virtual std::optional<std::vector<WindowListEntry>> onScreenWindowList() = 0;
    // `done` may be called on any thread, once.
    virtual void requestShareableContent(std::function<void(ShareableContentResult)> done) = 0;

    // The picker. Outcomes are reported through ContentSharingPicker::shared() from any
    // thread.
    virtual void setPickerActive(bool active) = 0;
    virtual void presentPicker(const PickerRequest& request) = 0;
};

// Makes `backend` the current one. Windows made afterwards get their native side from it.
void install(std::shared_ptr<DesktopBackend> backend);
// Goes back to the headless backend when `backend` is the current one.
void uninstall(DesktopBackend* backend);
// The installed backend, or a headless one that applies nothing.
DesktopBackend& current();
bool isInstalled();

} // namespace kit::backend
