/*
 * Simulates a desktop for the kit by holding screens, windows, applications and pointer state in
 * one backend object and installing that object, plus capture, camera and alert providers, as the
 * process-wide implementation. Callers change the state through setters, and the screen setters
 * also notify Application. Input methods build an Event in window coordinates and dispatch it
 * straight to a Window, using the stacking order for hit testing and weak references to remember
 * the pressed and hovered windows. Results from capture and the content picker travel through the
 * framework_ queue. Construction and destruction both reset shared state, so the installation
 * lasts as long as the object.
 */
#include "kit/sim/SimDesktop.hpp"

#include "kit/app/EventMonitor.hpp"
#include "kit/capture/ContentSharingPicker.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/foundation/ProcessInfo.hpp"
#include "kit/app/Workspace.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimBackend.hpp"

#include <algorithm>

namespace kit::sim {

// Delegation installs the backend before addScreen touches it. The default is one 1440 by 900
// screen with 25 points kept out of the visible frame at the top, since y grows upwards here, and
// the pointer starts at the centre.
SimDesktop::SimDesktop() : SimDesktop(Empty{}) {
    addScreen({0, 0, 1440, 900}, Rect{0, 0, 1440, 875}, 2);
    backend_->mouse_ = {720, 450};
}

// Builds a desktop with no screens. Members initialise in declaration order, so the class must
// declare backend_ before alerts_, which takes a raw pointer from it. That pointer is valid just
// while the backend lives.
SimDesktop::SimDesktop(Empty)
    : backend_(std::make_shared<SimBackend>()),
      access_(std::make_shared<SimScreenCaptureAccess>()),
      camera_(std::make_shared<SimCameraAuthorization>()),
      alerts_(std::make_shared<SimAlerts>([b = backend_.get()] { return b->activationRequests_; })),
      framework_(std::make_unique<SerialQueue>("sim.framework")) {
    // The shared objects are reset before the new backend goes in, so state left by an earlier
    // user of the process does not mix with this desktop.
    Application::shared().reset();
    EventMonitor::removeAll();
    ContentSharingPicker::shared().reset();
    backend::install(backend_);
    setScreenCaptureAccessProvider(access_);
    CameraAuthorization::setProvider(camera_);
    backend::installAlertBackend(alerts_);
    Cursor::arrow().set();
}

SimDesktop::~SimDesktop() {
    // Draining comes first so that queued framework work runs while the backend and providers it
    // may use are still installed.
    framework_->drain();
    ContentSharingPicker::shared().reset();
    setScreenCaptureAccessProvider(nullptr);
    CameraAuthorization::setProvider(nullptr);
    backend::uninstallAlertBackend(alerts_.get());
    backend::uninstall(backend_.get());
    EventMonitor::removeAll();
    Application::shared().reset();
}

// Hands work to the framework_ queue and drains the queue before returning, so a caller can check
// the effects of the callbacks right after the call. Captures must be held by value, as the
// callers here do.
void SimDesktop::onFrameworkThread(std::function<void()> work) {
    framework_->async(std::move(work));
    framework_->drain();
}

std::size_t SimDesktop::pendingShareableContentRequests() const { return backend_->pendingShareableContent_.size(); }

// Lists this process's own windows first, in stacking order, then the foreign ones. Two own
// windows and three foreign ones give five entries.
std::vector<ShareableWindow> SimDesktop::shareableWindows() const {
    std::vector<ShareableWindow> out;
    auto own = ProcessInfo::processIdentifier();
    for (auto* w : backend_->stacking_) {
        ShareableWindow s;
        s.windowID = w->windowNumber();
        s.title = w->title();
        s.frame = w->frame();
        auto app = backend_->applications_.find(own);
        // Without a registered entry for this process, the owner still carries the right process
        // identifier, with both strings empty.
        s.owningApplication = app != backend_->applications_.end() ? app->second : RunningApplicationInfo{own, "", ""};
        s.isOnScreen = true;
        out.push_back(std::move(s));
    }
    for (const auto& f : backend_->foreignWindows_) out.push_back(shareableWindow(f.windowID));
    return out;
}

// Looks through the foreign windows and not the process's own. An unknown identifier still returns
// an entry, with just windowID filled in, and an owner that is not registered leaves
// owningApplication at its default.
ShareableWindow SimDesktop::shareableWindow(std::uint32_t windowID) const {
    ShareableWindow s;
    s.windowID = windowID;
    for (const auto& f : backend_->foreignWindows_) {
        if (f.windowID != windowID) continue;
        s.title = f.title;
        s.frame = f.frame;
        s.isOnScreen = f.isOnScreen;
        auto app = backend_->applications_.find(f.ownerPID);
        if (app != backend_->applications_.end()) s.owningApplication = app->second;
    }
    return s;
}

void SimDesktop::resolveShareableContent() { resolveShareableContent(shareableWindows()); }

// Answers the requests that are waiting at this moment, all with the same window list.
void SimDesktop::resolveShareableContent(std::vector<ShareableWindow> windows) {
    // The waiting list is taken out before any callback runs, so a callback that asks again joins
    // a fresh list and waits for the next resolve. The clear is needed because a moved-from vector
    // has unspecified contents.
    auto pending = std::move(backend_->pendingShareableContent_);
    backend_->pendingShareableContent_.clear();
    onFrameworkThread([pending = std::move(pending), windows = std::move(windows)] {
        for (auto& done : pending) done(windows);
    });
}

// Counterpart of resolveShareableContent: it empties the waiting list in the same way, but each
// request receives an Error in the stream error domain with the given code.
void SimDesktop::failShareableContent(long code) {
    auto pending = std::move(backend_->pendingShareableContent_);
    backend_->pendingShareableContent_.clear();
    onFrameworkThread([pending = std::move(pending), code] {
        for (auto& done : pending) done(Error(stream_error::kDomain, code));
    });
}

bool SimDesktop::isPickerActive() const { return ContentSharingPicker::shared().isActive(); }

std::vector<backend::PickerRequest> SimDesktop::pickerPresentations() const { return backend_->pickerPresentations_; }

void SimDesktop::pickerChoosesWindow(const ShareableWindow& window, std::shared_ptr<Stream> stream) {
    pickerChooses(ContentFilter::forWindow(window), std::move(stream));
}

// Both other choosing methods end here. The filter and stream are copied into the closure, which
// keeps them alive until the picker has been told.
void SimDesktop::pickerChooses(ContentFilterRef filter, std::shared_ptr<Stream> stream) {
    onFrameworkThread([filter, stream] { ContentSharingPicker::shared().reportUpdate(filter, stream); });
}

void SimDesktop::pickerChoosesDisplay(std::shared_ptr<Stream> stream) {
    // Uses the first screen, or a 1440 by 900 stand-by size when there are none. The filter keeps
    // the size but drops the origin, so a 1920 by 1080 screen at (1440, 0) gives {0, 0, 1920,
    // 1080}.
    Rect frame = backend_->screens_.empty() ? Rect{0, 0, 1440, 900} : backend_->screens_.front().frame;
    pickerChooses(ContentFilter::make(ContentFilterStyle::display, {0, 0, frame.width(), frame.height()}, 2, {}),
                  std::move(stream));
}

void SimDesktop::pickerCancels(std::shared_ptr<Stream> stream) {
    onFrameworkThread([stream] { ContentSharingPicker::shared().reportCancel(stream); });
}

void SimDesktop::pickerFailsToStart(long code) {
    onFrameworkThread([code] {
        ContentSharingPicker::shared().reportStartFailure(std::make_exception_ptr(Error(stream_error::kDomain, code)));
    });
}

// Identifiers come from a counter that removal does not wind back, so a removed screen's number is
// not handed out again by this method. Leaving out visibleFrame makes the whole frame visible.
std::uint64_t SimDesktop::addScreen(Rect frame, std::optional<Rect> visibleFrame, double scale) {
    Screen s;
    s.identifier = backend_->nextScreenID_++;
    s.name = "Screen " + std::to_string(s.identifier);
    s.frame = frame;
    s.visibleFrame = visibleFrame.value_or(frame);
    s.backingScaleFactor = scale;
    backend_->screens_.push_back(s);
    // The notification follows the push, so the application sees the list with the new screen in
    // it.
    Application::shared().backendScreensChanged();
    return s.identifier;
}

// Leaving out visibleFrame resets it to the full new frame instead of keeping the old margins. An
// unknown identifier changes no screen, yet the application is still notified.
void SimDesktop::moveScreen(std::uint64_t id, Rect frame, std::optional<Rect> visibleFrame) {
    for (auto& s : backend_->screens_) {
        if (s.identifier == id) {
            s.frame = frame;
            s.visibleFrame = visibleFrame.value_or(frame);
        }
    }
    Application::shared().backendScreensChanged();
}

void SimDesktop::setScreenScale(std::uint64_t id, double scale) {
    for (auto& s : backend_->screens_) {
        if (s.identifier == id) s.backingScaleFactor = scale;
    }
    Application::shared().backendScreensChanged();
}

void SimDesktop::removeScreen(std::uint64_t id) {
    auto& list = backend_->screens_;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Screen& s) { return s.identifier == id; }), list.end());
    Application::shared().backendScreensChanged();
}

void SimDesktop::removeAllScreens() {
    backend_->screens_.clear();
    Application::shared().backendScreensChanged();
}

std::vector<Screen> SimDesktop::screens() const { return backend_->screens_; }

// Moves the pointer without dispatching an event; hover is the method that also tells windows
// about the move.
void SimDesktop::setMouseLocation(Point p) { backend_->mouse_ = p; }
Point SimDesktop::mouseLocation() const { return backend_->mouse_; }

// An existing entry with the same process identifier is replaced. Reading processID here is fine
// because std::move is just a cast, and the contents move during the assignment, after the key is
// looked up.
void SimDesktop::addApplication(RunningApplicationInfo app) { backend_->applications_[app.processID] = std::move(app); }

// Takes the application's foreign windows with it and clears the frontmost mark if it held it, so
// neither refers to a process that is gone.
void SimDesktop::removeApplication(std::int32_t pid) {
    backend_->applications_.erase(pid);
    auto& list = backend_->foreignWindows_;
    list.erase(std::remove_if(list.begin(), list.end(), [pid](const auto& w) { return w.ownerPID == pid; }), list.end());
    if (backend_->frontmost_ == pid) backend_->frontmost_.reset();
}

// Removing first keeps identifiers unique. It also means that adding a window again brings it to
// the start of the list.
void SimDesktop::addWindow(SimForeignWindow window) {
    removeWindow(window.windowID);
    backend_->foreignWindows_.insert(backend_->foreignWindows_.begin(), std::move(window));
}

// Replaces the window in place, so it keeps its position in the list, unlike addWindow. An unknown
// identifier is ignored.
void SimDesktop::updateWindow(SimForeignWindow window) {
    for (auto& w : backend_->foreignWindows_) {
        if (w.windowID == window.windowID) w = window;
    }
}

void SimDesktop::removeWindow(std::uint32_t windowID) {
    auto& list = backend_->foreignWindows_;
    list.erase(std::remove_if(list.begin(), list.end(), [windowID](const auto& w) { return w.windowID == windowID; }),
               list.end());
}

std::vector<SimForeignWindow> SimDesktop::foreignWindows() const { return backend_->foreignWindows_; }

void SimDesktop::setFrontmostApplication(std::optional<std::int32_t> pid) { backend_->frontmost_ = pid; }

// The flag is kept apart from the optional because an empty optional is itself a valid override.
// Testing the optional alone could not tell that case from having no override.
void SimDesktop::setWindowListOverride(std::optional<std::vector<WindowListEntry>> entries) {
    backend_->hasWindowListOverride_ = true;
    backend_->windowListOverride_ = std::move(entries);
}

void SimDesktop::clearWindowListOverride() {
    backend_->hasWindowListOverride_ = false;
    backend_->windowListOverride_.reset();
}

void SimDesktop::setActivationBehavior(ActivationBehavior behavior) { backend_->activationBehavior_ = behavior; }
int SimDesktop::activationRequestCount() const { return backend_->activationRequests_; }
int SimDesktop::isActivePollCount() const { return backend_->isActivePolls_; }
void SimDesktop::activateApplication() { backend_->becomeActive(true); }
void SimDesktop::deactivateApplication(std::optional<std::int32_t> frontmostPID) {
    backend_->resignActive(frontmostPID);
}
std::vector<ActivationPolicy> SimDesktop::activationPolicyChanges() const { return backend_->policyChanges_; }

// Setting the current value again returns early, so observers hear about real changes and not
// repeated calls.
void SimDesktop::setReduceMotion(bool on) {
    if (backend_->reduceMotion_ == on) return;
    backend_->reduceMotion_ = on;
    Workspace::shared().accessibilityDisplayOptionsDidChange.emit();
}

Cursor SimDesktop::currentCursor() const { return backend_->cursor_; }
std::vector<Window*> SimDesktop::stackingOrder() const { return backend_->stacking_; }

// Counts invalidations since the last render, which sets the counter back to zero. A window
// without a state record counts as zero.
int SimDesktop::invalidationCount(const Window& window) const {
    auto it = backend_->windowStates_.find(window.windowNumber());
    return it == backend_->windowStates_.end() ? 0 : it->second->invalidations;
}

// The first match in the stacking order wins, so that list must run from front to back. Hidden
// windows and those ignoring the mouse are passed over, which lets a click reach what lies behind
// them.
Window* SimDesktop::windowAt(Point global) const {
    for (auto* w : backend_->stacking_) {
        if (!w->isVisible() || w->ignoresMouseEvents()) continue;
        if (w->frame().contains(global)) return w;
    }
    return nullptr;
}

namespace {
Event eventFor(EventType type, Window& w, Point global, int clickCount, std::uint32_t modifiers) {
    Event e;
    e.type = type;
    e.window = &w;
    // Window coordinates start at the corner with the smallest x and y: a global point (110, 220)
    // over a window at (100, 200) becomes (10, 20). Points outside the frame are not clamped and
    // may turn negative.
    e.locationInWindow = {global.x - w.frame().minX(), global.y - w.frame().minY()};
    e.clickCount = clickCount;
    e.modifierFlags = modifiers;
    e.timestamp = MainLoop::main().now();
    return e;
}
} // namespace

// A press picks its window by hit testing, while drags and releases go to the window that was
// pressed, even once the pointer has left its frame. If the press hit nothing, the drags and
// release after it are dropped, though the pointer still moves.
void SimDesktop::mouseEvent(EventType type, Point global, int clickCount, std::uint32_t modifiers) {
    backend_->mouse_ = global;
    bool down = type == EventType::leftMouseDown || type == EventType::rightMouseDown;
    Window* target = nullptr;
    if (down) {
        target = windowAt(global);
        // Held weakly, so a window destroyed in the middle of a drag makes the later events vanish
        // instead of reaching freed memory.
        pressedWindow_ = target ? target->weak_from_this() : std::weak_ptr<Window>();
    } else {
        target = pressedWindow_.lock().get();
    }
    if (!target) return;
    // A handler may close its window and drop the last outside reference, so this one keeps it
    // alive until the dispatch has returned.
    auto keep = target->shared_from_this();
    // Non-activating panels take the click while the application stays inactive. Activation
    // happens before the dispatch, so the handler already runs in an active application.
    if (down && !(target->styleMask() & style_mask::nonactivatingPanel) && !backend_->active_) {
        // A click in an activating window brings the application to the front.
        backend_->becomeActive(true);
    }
    target->dispatchEvent(eventFor(type, *target, global, clickCount, modifiers));
    if (type == EventType::leftMouseUp || type == EventType::rightMouseUp) pressedWindow_.reset();
}

void SimDesktop::click(Point global, int clickCount, std::uint32_t modifiers) {
    mouseDown(global, clickCount, modifiers);
    mouseUp(global);
}

void SimDesktop::rightClick(Point global) {
    mouseEvent(EventType::rightMouseDown, global, 1, 0);
    mouseEvent(EventType::rightMouseUp, global, 1, 0);
}

void SimDesktop::mouseDown(Point global, int clickCount, std::uint32_t modifiers) {
    mouseEvent(EventType::leftMouseDown, global, clickCount, modifiers);
}

void SimDesktop::dragTo(Point global, int steps) {
    // Copied before the loop because each mouseEvent overwrites the stored pointer position.
    Point from = backend_->mouse_;
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // The last step has t equal to 1 and lands on the target. From (0, 0) to (100, 50) in four
        // steps, the points are (25, 12.5), (50, 25), (75, 37.5) and (100, 50). Step counts below
        // one were raised to one.
        double t = static_cast<double>(i) / steps;
        mouseEvent(EventType::leftMouseDragged, {from.x + (global.x - from.x) * t, from.y + (global.y - from.y) * t}, 1, 0);
    }
}

void SimDesktop::mouseUp(Point global) { mouseEvent(EventType::leftMouseUp, global, 1, 0); }

// The press leaves the pointer at from, which is where dragTo takes its starting point.
void SimDesktop::drag(Point from, Point to, int steps) {
    mouseDown(from);
    dragTo(to, steps);
    mouseUp(to);
}

void SimDesktop::hover(Point global) {
    backend_->mouse_ = global;
    Window* target = windowAt(global);
    auto previous = hoveredWindow_.lock();
    // The window being left hears mouseExited before the new one hears mouseMoved. The location is
    // relative to the window being left, so it can lie outside that window's bounds.
    if (previous && previous.get() != target) {
        previous->dispatchEvent(eventFor(EventType::mouseExited, *previous, global, 0, 0));
    }
    // Over empty space the reference is cleared, so the next hover does not send a second exit.
    hoveredWindow_ = target ? target->weak_from_this() : std::weak_ptr<Window>();
    if (target) {
        auto keep = target->shared_from_this();
        target->dispatchEvent(eventFor(EventType::mouseMoved, *target, global, 0, 0));
    }
}

void SimDesktop::scroll(Point global, double deltaX, double deltaY, bool precise) {
    backend_->mouse_ = global;
    // Scrolling goes to the window under the pointer, not to the key window.
    Window* target = windowAt(global);
    if (!target) return;
    auto keep = target->shared_from_this();
    Event e = eventFor(EventType::scrollWheel, *target, global, 0, 0);
    e.scrollingDeltaX = deltaX;
    e.scrollingDeltaY = deltaY;
    e.hasPreciseScrollingDeltas = precise;
    target->dispatchEvent(e);
}

// Sends a key down and a key up to the key window, or does nothing without one. The target is
// looked up once, so the key up reaches the same window even if the key down handler makes another
// one key.
void SimDesktop::key(std::uint16_t keyCode, std::string characters, std::uint32_t modifiers) {
    Window* target = Application::shared().keyWindow();
    if (!target) return;
    auto keep = target->shared_from_this();
    Event e = eventFor(EventType::keyDown, *target, backend_->mouse_, 0, modifiers);
    e.keyCode = keyCode;
    e.characters = characters;
    e.charactersIgnoringModifiers = characters;
    target->dispatchEvent(e);
    e.type = EventType::keyUp;
    target->dispatchEvent(e);
}

// Presses just inside the chosen edge, drags by (dx, dy) and releases. With a frame from (100,
// 100) to (300, 200), the right edge and dx 50, the pointer goes from (299, 150) to (349, 150).
// Corners set both coordinates, while plain edges keep the midpoint of the other axis.
void SimDesktop::dragResize(Window& window, Cursor::FramePosition edge, double dx, double dy, int steps) {
    using P = Cursor::FramePosition;
    Rect f = window.frame();
    double inset = 1;
    double x = f.midX(), y = f.midY();
    if (edge == P::left || edge == P::topLeft || edge == P::bottomLeft) x = f.minX() + inset;
    if (edge == P::right || edge == P::topRight || edge == P::bottomRight) x = f.maxX() - inset;
    if (edge == P::bottom || edge == P::bottomLeft || edge == P::bottomRight) y = f.minY() + inset;
    if (edge == P::top || edge == P::topLeft || edge == P::topRight) y = f.maxY() - inset;
    Point start{x, y};
    backend_->mouse_ = start;
    // The press bypasses mouseEvent, so it works on a covered window and does not activate the
    // application. The pressed window and pointer position must be set by hand for dragTo and
    // mouseUp to follow on.
    pressedWindow_ = window.weak_from_this();
    auto keep = window.shared_from_this();
    window.dispatchEvent(eventFor(EventType::leftMouseDown, window, start, 1, 0));
    dragTo({x + dx, y + dy}, steps);
    mouseUp({x + dx, y + dy});
}

cairo_surface_t* SimDesktop::render(Window& window, double scale) const {
    auto it = backend_->windowStates_.find(window.windowNumber());
    // Reset before drawing, so an invalidation caused by the rendering itself is still counted.
    if (it != backend_->windowStates_.end()) it->second->invalidations = 0;
    return window.renderToImage(scale);
}

bool SimDesktop::writePNG(cairo_surface_t* image, const std::string& path) {
    return cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace kit::sim

// Pango initialises fontconfig on a thread of its own, in code the race detector cannot see
// into.
extern "C" const char* __tsan_default_suppressions() {
    // The ThreadSanitizer runtime looks this hook up by its C name. Each line of the returned
    // string is one rule, and it silences race reports whose stack matches that library.
    return "race:libfontconfig.so\nrace:libpango-1.0.so\nrace:libpangoft2-1.0.so\nrace:libglib-2.0.so\n";
}
