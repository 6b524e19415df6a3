#pragma once
// The simulated desktop: screens, a pointer, other applications and their windows, the
// front-most application and activation, all driven by the test. Constructing one installs
// the simulated backend; destroying it goes back to the headless one. A simulated user
// clicks, drags, hovers, scrolls and types through the kit's own dispatch path.

#include "kit/app/Application.hpp"
#include "kit/app/Cursor.hpp"
#include "kit/app/Screen.hpp"
#include "kit/app/Window.hpp"
#include "kit/backend/Backend.hpp"
#include "kit/capture/ContentFilter.hpp"
#include "kit/capture/ShareableWindow.hpp"
#include "kit/capture/WindowList.hpp"
#include "kit/dispatch/SerialQueue.hpp"
#include "kit/sim/SimAlerts.hpp"
#include "kit/sim/SimCameraAuthorization.hpp"
#include "kit/sim/SimScreenCaptureAccess.hpp"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::sim {

class SimBackend;

// How the desktop answers the application's requests to become active.
struct ActivationBehavior {
    enum class Kind { immediately, afterPolls, never };
    Kind kind = Kind::immediately;
    int polls = 0;
    static ActivationBehavior immediately() { return {Kind::immediately, 0}; }
    // Active once isActive() has been asked `n` more times after the request.
    static ActivationBehavior afterPolls(int n) { return {Kind::afterPolls, n}; }
    static ActivationBehavior never() { return {Kind::never, 0}; }
};

// A window of another application.
struct SimForeignWindow {
    std::uint32_t windowID = 0;
    std::optional<std::string> title;
    std::int32_t ownerPID = 0;
    int layer = 0;
    double alpha = 1;
    // Global points, bottom-left origin.
    Rect frame;
    bool isOnScreen = true;
};

class SimDesktop {
public:
    // One screen of 1440 × 900 with a 25 pt menu bar, scale 2, the pointer at its centre.
    SimDesktop();
    // With no screen at all.
    struct Empty {};
    explicit SimDesktop(Empty);
    ~SimDesktop();
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // Screens. Changes tell every window whose screen or scale changed.
    std::uint64_t addScreen(Rect frame, std::optional<Rect> visibleFrame = {}, double scale = 2);
    void moveScreen(std::uint64_t id, Rect frame, std::optional<Rect> visibleFrame = {});
    void setScreenScale(std::uint64_t id, double scale);
    void removeScreen(std::uint64_t id);
    void removeAllScreens();
    std::vector<Screen> screens() const;

    // The pointer, global points. Moving it alone sends no event (see hover).
    void setMouseLocation(Point p);
    Point mouseLocation() const;

    // Other applications and their windows.
    void addApplication(RunningApplicationInfo app);
    void removeApplication(std::int32_t pid);
    // Puts the window in front of every other foreign window.
    void addWindow(SimForeignWindow window);
    void updateWindow(SimForeignWindow window);
    void removeWindow(std::uint32_t windowID);
    // Front to back.
    std::vector<SimForeignWindow> foreignWindows() const;
    // The front-most application: none, another one by pid, or this one (its own pid).
    void setFrontmostApplication(std::optional<std::int32_t> pid);
    // Replaces the generated window list with these entries (none: the server gives no
    // list); reset() of the override goes back to the generated one.
    void setWindowListOverride(std::optional<std::vector<WindowListEntry>> entries);
    void clearWindowListOverride();

    // Activation of this application.
    void setActivationBehavior(ActivationBehavior behavior);
    int activationRequestCount() const;
    int isActivePollCount() const;
    // The test brings this application to the front, or another one.
    void activateApplication();
    void deactivateApplication(std::optional<std::int32_t> frontmostPID = {});
    std::vector<ActivationPolicy> activationPolicyChanges() const;

    void setReduceMotion(bool on);

    // The cursor the backend was last told to show.
    Cursor currentCursor() const;
    // The kit windows the backend shows, front to back.
    std::vector<Window*> stackingOrder() const;
    // Times a window asked to be drawn again since the last render of it.
    int invalidationCount(const Window& window) const;

    // The simulated user, at global points. Each goes through the window under the point
    // (the front-most visible one that takes mouse events) and the kit's dispatch path.
    void click(Point global, int clickCount = 1, std::uint32_t modifiers = 0);
    void rightClick(Point global);
    void mouseDown(Point global, int clickCount = 1, std::uint32_t modifiers = 0);
    // Drags with the button down to `global`, in `steps` equal moves.
    void dragTo(Point global, int steps = 1);
    void mouseUp(Point global);
    // Press at `from`, `steps` moves to `to`, release.
    void drag(Point from, Point to, int steps = 4);
    // Moves the pointer (button up), telling the window under it and the one it left.
    void hover(Point global);
    void scroll(Point global, double deltaX, double deltaY, bool precise = true);
    // A key press for the key window.
    void key(std::uint16_t keyCode, std::string characters, std::uint32_t modifiers = 0);
    // Drags an edge or corner of `window` by (dx, dy) points in `steps` steps.
    void dragResize(Window& window, Cursor::FramePosition edge, double dx, double dy, int steps = 4);
    // The window under a global point as the simulated user sees it.
    Window* windowAt(Point global) const;

    // Draws a kit window as the screen would show it.
    cairo_surface_t* render(Window& window, double scale = 1) const;
    static bool writePNG(cairo_surface_t* image, const std::string& path);

    // Capture permission and camera authorisation, installed for the desktop's lifetime.
    SimScreenCaptureAccess& screenCaptureAccess() { return *access_; }
    SimCameraAuthorization& cameraAuthorization() { return *camera_; }
    // Modal alerts and the About panel, installed for the desktop's lifetime.
    SimAlerts& alerts() { return *alerts_; }

    // Shareable content: requests wait until the test answers them, on the framework thread.
    std::size_t pendingShareableContentRequests() const;
    // The windows of other applications and this one's visible windows.
    std::vector<ShareableWindow> shareableWindows() const;
    // Answers every waiting request.
    void resolveShareableContent();
    void resolveShareableContent(std::vector<ShareableWindow> windows);
    void failShareableContent(long streamErrorCode);
    // A foreign window as shareable content describes it.
    ShareableWindow shareableWindow(std::uint32_t windowID) const;

    // The picker. Answers come from the framework thread, as the platform's would; each
    // call returns once the observers have been told.
    bool isPickerActive() const;
    std::vector<backend::PickerRequest> pickerPresentations() const;
    void pickerChoosesWindow(const ShareableWindow& window, std::shared_ptr<Stream> stream = {});
    void pickerChooses(ContentFilterRef filter, std::shared_ptr<Stream> stream = {});
    void pickerChoosesDisplay(std::shared_ptr<Stream> stream = {});
    void pickerCancels(std::shared_ptr<Stream> stream = {});
    void pickerFailsToStart(long streamErrorCode);
    // Runs `work` on the framework thread and waits for it.
    void onFrameworkThread(std::function<void()> work);

    SimBackend& backend() { return *backend_; }

private:
    void mouseEvent(EventType type, Point global, int clickCount, std::uint32_t modifiers);

    std::shared_ptr<SimBackend> backend_;
    std::shared_ptr<SimScreenCaptureAccess> access_;
    std::shared_ptr<SimCameraAuthorization> camera_;
    std::shared_ptr<SimAlerts> alerts_;
    std::unique_ptr<SerialQueue> framework_;
    std::weak_ptr<Window> pressedWindow_;
    std::weak_ptr<Window> hoveredWindow_;
};

} // namespace kit::sim
