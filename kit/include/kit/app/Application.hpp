#pragma once
// The application object: activation policy and activation, its windows in creation
// order, the key and main window, and the notifications of becoming (in)active.

#include "kit/observe/Signal.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

class Window;
class Image;
struct AboutPanelOptions;

enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

class Application {
public:
    static Application& shared();

    ActivationPolicy activationPolicy() const { return activationPolicy_; }
    // Returns whether the policy was applied.
    bool setActivationPolicy(ActivationPolicy policy);
    // Asks to become the active application; the desktop may grant it later or never.
    void activate();
    void activateIgnoringOtherApps(bool ignoring);
    // Gives up being active (to the application that was in front before).
    void deactivate();
    bool isActive() const;
    // The active state as last reported, without asking the desktop (for the kit's own
    // bookkeeping, which must not count as the application asking).
    bool wasActiveAtLastChange() const { return lastActive_; }
    std::int32_t processIdentifier() const;

    // Every window that is alive, in creation order.
    std::vector<std::shared_ptr<Window>> windows() const;
    // Visible windows, front to back.
    std::vector<std::shared_ptr<Window>> orderedWindows() const;
    Window* keyWindow() const { return keyWindow_; }
    Window* mainWindow() const { return mainWindow_; }

    // The icon the About panel and the alerts show; none until one is set.
    std::shared_ptr<const Image> applicationIconImage() const { return applicationIconImage_; }
    void setApplicationIconImage(std::shared_ptr<const Image> image) { applicationIconImage_ = std::move(image); }
    // Shows the standard About panel (kit/app/AboutPanel.hpp) with these options.
    void orderFrontStandardAboutPanel(const AboutPanelOptions& options);

    // Told on the main thread after each change of the active state.
    Signal<> didBecomeActive;
    Signal<> didResignActive;

    // Kit internals: windows register and leave; key and main follow the rules of the
    // window; the backend reports activation changes.
    void registerWindow(const std::shared_ptr<Window>& window);
    void unregisterWindow(Window* window);
    void setKeyWindow(Window* window);
    void setMainWindow(Window* window);
    std::uint64_t nextOrderStamp() { return ++orderCounter_; }
    // Pushes the current front-to-back order to the backend.
    void restack();
    void backendActivationChanged(bool active);
    void backendScreensChanged();
    // A fresh application state (new desktop, new test).
    void reset();

private:
    Application() = default;
    ActivationPolicy activationPolicy_ = ActivationPolicy::regular;
    std::vector<std::weak_ptr<Window>> windows_;
    Window* keyWindow_ = nullptr;
    Window* mainWindow_ = nullptr;
    std::uint64_t orderCounter_ = 0;
    bool lastActive_ = false;
    std::shared_ptr<const Image> applicationIconImage_;
};

} // namespace kit
