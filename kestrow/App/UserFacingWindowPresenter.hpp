#pragma once
// Finds the Settings window and the About panel (by identifier, the About panel first by
// its title), tags them, raises them to the floating level on the active Space, activates
// the application and orders them front, retrying briefly on the main queue while a window
// does not exist yet. Main thread only.

#include "kit/app/AboutPanel.hpp"
#include "kit/app/Application.hpp"
#include "kit/app/Window.hpp"

#include <functional>
#include <string>

namespace kestrow {

class UserFacingWindowPresenter {
public:
    UserFacingWindowPresenter() = delete;

    static const std::string& settingsWindowIdentifier();
    static const std::string& aboutWindowIdentifier();

    static constexpr double kRetryDelay = 0.05;
    static constexpr int kAttempts = 5;

    // Tags and raises the Settings window once it is in a window; later calls for the same
    // window do nothing.
    static void configureSettingsWindow(kit::Window& window);
    // `open` creates or shows the Settings window.
    static void presentSettings(const std::function<void()>& open);
    static void raiseSettingsWindow(int attemptsRemaining);
    static void presentAbout(kit::Application& application, const std::string& applicationName,
                             const kit::AboutPanelOptions& options);

private:
    static void raiseAboutWindow(kit::Application& application, const std::string& expectedTitle,
                                 int attemptsRemaining);
    static void retry(double delay, int attemptsRemaining, std::function<void()> action);
    static void raise(kit::Window& window, kit::Application& application);
    static void activateApplication(kit::Application& application);
};

} // namespace kestrow
