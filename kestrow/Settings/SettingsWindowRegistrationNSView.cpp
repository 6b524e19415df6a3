#include "Settings/SettingsWindowRegistrationNSView.hpp"

#include "App/UserFacingWindowPresenter.hpp"

#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/Task.hpp"

namespace kestrow {

void SettingsWindowRegistrationNSView::viewDidMoveToWindow() {
    kit::assertMainThread();
    kit::View::viewDidMoveToWindow();
    registerWindowIfAvailable();
}

void SettingsWindowRegistrationNSView::registerWindowIfAvailable() {
    kit::assertMainThread();
    kit::Window* window = this->window();
    if (!window) return;
    // Not inside the view update or the move to the window: raising the window from there
    // would re-enter both.
    kit::Task<>::run([window = window->shared_from_this()]() -> kit::Async<> {
        UserFacingWindowPresenter::configureSettingsWindow(*window);
        co_return;
    });
}

} // namespace kestrow
