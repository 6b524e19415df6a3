#include "kit/backend/Backend.hpp"

#include "kit/base/Error.hpp"
#include "kit/capture/StreamError.hpp"

#include <atomic>
#include <mutex>

namespace kit::backend {

namespace {

class HeadlessWindow final : public WindowBackend {
public:
    HeadlessWindow() : number_(next_++) {}
    std::uint32_t windowNumber() const override { return number_; }
    void setFrame(Rect) override {}
    void setVisible(bool) override {}
    void setLevel(WindowLevel) override {}
    void setCollectionBehavior(CollectionBehavior) override {}
    void setStyleMask(StyleMask) override {}
    void setTitle(const std::string&) override {}
    void setIdentifier(const std::string&) override {}
    void setAlpha(double) override {}
    void setOpaque(bool) override {}
    void setHasShadow(bool) override {}
    void setIgnoresMouseEvents(bool) override {}
    void setSizeHints(std::optional<Size>, std::optional<Size>, std::optional<Size>) override {}
    void requestFocus() override {}
    void invalidate() override {}

private:
    // Shared by all headless windows: the first gets 1, the next 2. Being atomic, it gives
    // distinct numbers even to windows created on different threads.
    static inline std::atomic<std::uint32_t> next_{1};
    std::uint32_t number_;
};

// No desktop: no screens, no other applications; the application counts as active once
// it asks to be.
class HeadlessDesktop final : public DesktopBackend {
public:
    std::vector<Screen> screens() override { return {}; }
    Point mouseLocation() override { return {}; }
    std::unique_ptr<WindowBackend> createWindow(Window&) override { return std::make_unique<HeadlessWindow>(); }
    void restack(const std::vector<Window*>&) override {}
    void setCursor(Cursor) override {}
    void setActivationPolicy(ActivationPolicy) override {}
    void activate(bool) override {
        if (!active_) {
            // The flag changes before the application is told, so a nested isActive() sees the new
            // state and a nested activate() does nothing. Repeated calls send no second
            // notification.
            active_ = true;
            Application::shared().backendActivationChanged(true);
        }
    }
    void deactivate() override {
        if (active_) {
            active_ = false;
            Application::shared().backendActivationChanged(false);
        }
    }
    bool isActive() override { return active_; }
    std::optional<RunningApplicationInfo> frontmostApplication() override { return std::nullopt; }
    bool reduceMotion() override { return false; }
    // An empty list rather than nullopt: the query succeeded and found no windows.
    std::optional<std::vector<WindowListEntry>> onScreenWindowList() override { return std::vector<WindowListEntry>{}; }
    void requestShareableContent(std::function<void(ShareableContentResult)> done) override {
        // The callback runs before this call returns, with an empty list as a successful result.
        done(std::vector<ShareableWindow>{});
    }
    void setPickerActive(bool) override {}
    void presentPicker(const PickerRequest&) override {}

private:
    bool active_ = false;
};

std::mutex gMutex;
std::shared_ptr<DesktopBackend> gInstalled;

DesktopBackend& headless() {
    // Built on first use and kept until exit, so references to it stay valid after a real backend
    // is installed.
    static HeadlessDesktop d;
    return d;
}

} // namespace

void install(std::shared_ptr<DesktopBackend> backend) {
    std::lock_guard lock(gMutex);
    gInstalled = std::move(backend);
}

void uninstall(DesktopBackend* backend) {
    std::lock_guard lock(gMutex);
    // Only the backend that is still installed can remove itself; a stale pointer leaves its
    // successor in place.
    if (gInstalled.get() == backend) gInstalled.reset();
}

DesktopBackend& current() {
    std::lock_guard lock(gMutex);
    return gInstalled ? *gInstalled : headless();
}

bool isInstalled() {
    std::lock_guard lock(gMutex);
    return gInstalled != nullptr;
}

} // namespace kit::backend
