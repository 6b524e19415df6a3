/*
 * Brings two windows to the front that may not exist yet when they are asked for. Each present
 * call activates the application, triggers the opening, then searches the application's window
 * list and, on a miss, searches again from the main loop. The Settings search relies on the
 * identifier that configureSettingsWindow sets, while the About search can also start from the
 * title and tags the window itself.
 */
#include "App/UserFacingWindowPresenter.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"

namespace kestrow {

const std::string& UserFacingWindowPresenter::settingsWindowIdentifier() {
    static const std::string identifier = "Kestrow.SettingsWindow";
    return identifier;
}

const std::string& UserFacingWindowPresenter::aboutWindowIdentifier() {
    static const std::string identifier = "Kestrow.AboutWindow";
    return identifier;
}

void UserFacingWindowPresenter::activateApplication(kit::Application& application) {
    application.activateIgnoringOtherApps(true);
}

void UserFacingWindowPresenter::raise(kit::Window& window, kit::Application& application) {
    activateApplication(application);
    window.makeKeyAndOrderFront();
    window.orderFrontRegardless();
}

// Schedules action once, or drops it when no attempts remain, which is what ends a chain of
// searches. The action makes the next search itself and passes on a count lowered by one.
void UserFacingWindowPresenter::retry(double delay, int attemptsRemaining, std::function<void()> action) {
    if (attemptsRemaining < 1) return;
    kit::MainLoop::main().asyncAfter(delay, [action = std::move(action)] {
        kit::assertMainThread();
        action();
    });
}

void UserFacingWindowPresenter::configureSettingsWindow(kit::Window& window) {
    kit::assertMainThread();
    // The identifier doubles as the mark that setup is done. Without this return, each further
    // call would raise the window again and take focus back from whatever the user had moved to.
    if (window.identifier() == settingsWindowIdentifier()) return;
    window.setIdentifier(settingsWindowIdentifier());
    window.setRestorable(false);
    window.setLevel(kit::window_level::floating);
    window.setCollectionBehavior(window.collectionBehavior() | kit::collection_behavior::moveToActiveSpace);
    raise(window, kit::Application::shared());
}

void UserFacingWindowPresenter::presentSettings(const std::function<void()>& open) {
    kit::assertMainThread();
    activateApplication(kit::Application::shared());
    if (open) open();
    raiseSettingsWindow(kAttempts);
}

// The search runs before the count is checked, so starting with 5 gives one immediate look and up
// to five delayed ones, at counts 4, 3, 2, 1 and 0. With 0.05 seconds between them, it gives up
// silently after about a quarter of a second.
void UserFacingWindowPresenter::raiseSettingsWindow(int attemptsRemaining) {
    kit::assertMainThread();
    auto& application = kit::Application::shared();
    for (const auto& window : application.windows()) {
        if (window->identifier() == settingsWindowIdentifier()) {
            raise(*window, application);
            return;
        }
    }
    retry(kRetryDelay, attemptsRemaining, [attemptsRemaining] { raiseSettingsWindow(attemptsRemaining - 1); });
}

void UserFacingWindowPresenter::presentAbout(kit::Application& application, const std::string& applicationName,
                                             const kit::AboutPanelOptions& options) {
    kit::assertMainThread();
    activateApplication(application);
    application.orderFrontStandardAboutPanel(options);
    raiseAboutWindow(application, "About " + applicationName, kAttempts);
}

void UserFacingWindowPresenter::raiseAboutWindow(kit::Application& application, const std::string& expectedTitle,
                                                 int attemptsRemaining) {
    kit::assertMainThread();
    for (const auto& window : application.windows()) {
        // On the first showing only the title can match. The identifier set below then lets later
        // searches find the panel even if its title differs.
        if (window->identifier() == aboutWindowIdentifier() || window->title() == expectedTitle) {
            window->setIdentifier(aboutWindowIdentifier());
            window->setLevel(kit::window_level::floating);
            window->setCollectionBehavior(window->collectionBehavior() | kit::collection_behavior::moveToActiveSpace);
            raise(*window, application);
            return;
        }
    }
    // The application is the shared one or a test's, which outlives these retries.
    kit::Application* app = &application;
    // The title is captured by value because expectedTitle may refer to a temporary string that is
    // gone before the delayed search runs.
    retry(kRetryDelay, attemptsRemaining, [app, expectedTitle, attemptsRemaining] {
        raiseAboutWindow(*app, expectedTitle, attemptsRemaining - 1);
    });
}

} // namespace kestrow
