/*
 * Simulates a desktop in memory: windows, activation, the frontmost application and the on-screen
 * window list. Each window writes its settings into a state record that the backend can look up by
 * number. Activation can come at once, after a number of isActive() polls, or not at all, and the
 * application is told through backendActivationChanged(). The window list merges the application's
 * own windows with simulated foreign ones, in coordinates with y pointing down.
 */
#include "kit/sim/SimBackend.hpp"

#include "kit/app/Application.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/ProcessInfo.hpp"

namespace kit::sim {

namespace {

// Registers the address of its own state_ with the desktop and removes it on destruction, so the
// object must not move in between. The desktop is held weakly, and a window that outlives it
// simply keeps recording into itself.
class SimWindowBackend final : public backend::WindowBackend {
public:
    SimWindowBackend(std::weak_ptr<SimBackend> desktop, std::uint32_t number) : desktop_(std::move(desktop)) {
        state_.number = number;
        if (auto d = desktop_.lock()) d->windowStates_[number] = &state_;
    }
    ~SimWindowBackend() override {
        if (auto d = desktop_.lock()) d->windowStates_.erase(state_.number);
    }

    std::uint32_t windowNumber() const override { return state_.number; }
    void setFrame(Rect frame) override { state_.frame = frame; }
    void setVisible(bool visible) override { state_.visible = visible; }
    void setLevel(WindowLevel level) override { state_.level = level; }
    void setCollectionBehavior(CollectionBehavior b) override { state_.collectionBehavior = b; }
    void setStyleMask(StyleMask mask) override { state_.styleMask = mask; }
    void setTitle(const std::string& title) override { state_.title = title; }
    void setIdentifier(const std::string& id) override { state_.identifier = id; }
    void setAlpha(double alpha) override { state_.alpha = alpha; }
    void setOpaque(bool opaque) override { state_.opaque = opaque; }
    void setHasShadow(bool shadow) override { state_.hasShadow = shadow; }
    void setIgnoresMouseEvents(bool ignores) override { state_.ignoresMouseEvents = ignores; }
    void setSizeHints(std::optional<Size> minFrame, std::optional<Size> maxFrame, std::optional<Size> aspect) override {
        state_.minFrameSize = minFrame;
        state_.maxFrameSize = maxFrame;
        state_.aspect = aspect;
    }
    void requestFocus() override { state_.focusRequests++; }
    void invalidate() override { state_.invalidations++; }

private:
    std::weak_ptr<SimBackend> desktop_;
    SimWindowState state_;
};

} // namespace

SimBackend::SimBackend() = default;

// The backend must be owned by a shared_ptr; otherwise weak_from_this() is empty and the new
// window never registers.
std::unique_ptr<backend::WindowBackend> SimBackend::createWindow(Window&) {
    return std::make_unique<SimWindowBackend>(weak_from_this(), nextWindowNumber_++);
}

void SimBackend::activate(bool) {
    // Counted even when already active, so the number reflects requests, not changes.
    activationRequests_++;
    if (active_) return;
    switch (activationBehavior_.kind) {
    case ActivationBehavior::Kind::immediately:
        becomeActive(true);
        break;
    case ActivationBehavior::Kind::afterPolls:
        // A repeated request keeps the countdown that is already running. A count of zero or less
        // activates right here.
        if (!pollsUntilActive_) pollsUntilActive_ = activationBehavior_.polls;
        if (*pollsUntilActive_ <= 0) becomeActive(true);
        break;
    case ActivationBehavior::Kind::never:
        break;
    }
}

void SimBackend::deactivate() { resignActive(std::nullopt); }

bool SimBackend::isActive() {
    isActivePolls_++;
    // Only polls after an activation request count down: with 3 polls, the first two calls leave 2
    // and 1 and return false, and the third reaches 0 and returns true.
    if (!active_ && pollsUntilActive_) {
        if (--*pollsUntilActive_ <= 0) becomeActive(false);
    }
    return active_;
}

void SimBackend::becomeActive(bool notifyNow) {
    // State is settled before the application is told, so a query from its handler already sees
    // the new values and cannot advance an old countdown.
    pollsUntilActive_.reset();
    active_ = true;
    frontmost_ = ProcessInfo::processIdentifier();
    if (notifyNow) {
        Application::shared().backendActivationChanged(true);
    } else {
        // Found while the application asks; it hears of it on the next turn.
        MainLoop::main().post([] { Application::shared().backendActivationChanged(true); });
    }
}

// Cancels a pending activation and changes the frontmost process even when already inactive, but
// notifies only on a real change. deactivate() passes nullopt, which leaves no frontmost
// application.
void SimBackend::resignActive(std::optional<std::int32_t> frontmostPID) {
    pollsUntilActive_.reset();
    frontmost_ = frontmostPID;
    if (!active_) return;
    active_ = false;
    Application::shared().backendActivationChanged(false);
}

std::optional<RunningApplicationInfo> SimBackend::frontmostApplication() {
    if (!frontmost_) return std::nullopt;
    auto it = applications_.find(*frontmost_);
    if (it != applications_.end()) return it->second;
    // A process that is not registered is still reported, with empty strings for its details.
    return RunningApplicationInfo{*frontmost_, "", ""};
}

// Flips y against the top of the first screen: with a top at 1080, a frame at y = 100 and 200 high
// has maxY 300 and lands at 780. Without screens the top counts as 0.
Rect SimBackend::serverBounds(Rect frame) const {
    double top = screens_.empty() ? 0 : screens_.front().frame.maxY();
    return {frame.minX(), top - frame.maxY(), frame.width(), frame.height()};
}

std::optional<std::vector<WindowListEntry>> SimBackend::onScreenWindowList() {
    if (hasWindowListOverride_) return windowListOverride_;
    std::vector<WindowListEntry> out;
    auto own = ProcessInfo::processIdentifier();
    // Own windows precede all foreign ones, whatever their levels, and keep the order of
    // stacking_.
    for (auto* w : stacking_) {
        WindowListEntry e;
        e.ownerPID = std::int64_t{own};
        e.layer = std::int64_t{w->level()};
        e.alpha = w->alphaValue();
        e.number = std::int64_t{w->windowNumber()};
        e.bounds = WindowListEntry::boundsDictionary(serverBounds(w->frame()));
        auto app = applications_.find(own);
        // An own window always gets an owner name, empty if unregistered; a foreign one below has
        // the field left untouched when its owner is unknown.
        e.ownerName = app != applications_.end() ? app->second.applicationName : std::string();
        e.name = w->title();
        e.isOnScreen = true;
        out.push_back(std::move(e));
    }
    for (const auto& f : foreignWindows_) {
        if (!f.isOnScreen) continue;
        WindowListEntry e;
        e.ownerPID = std::int64_t{f.ownerPID};
        e.layer = std::int64_t{f.layer};
        e.alpha = f.alpha;
        e.number = std::int64_t{f.windowID};
        e.bounds = WindowListEntry::boundsDictionary(serverBounds(f.frame));
        auto app = applications_.find(f.ownerPID);
        if (app != applications_.end()) e.ownerName = app->second.applicationName;
        if (f.title) e.name = *f.title;
        e.isOnScreen = true;
        out.push_back(std::move(e));
    }
    return out;
}

// Only stores the callback; the request is still open when this returns.
void SimBackend::requestShareableContent(std::function<void(backend::ShareableContentResult)> done) {
    pendingShareableContent_.push_back(std::move(done));
}

void SimBackend::setPickerActive(bool active) { pickerActive_ = active; }

void SimBackend::presentPicker(const backend::PickerRequest& request) { pickerPresentations_.push_back(request); }

} // namespace kit::sim
