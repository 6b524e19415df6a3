/*
 * Puts one view into a window's title bar and takes it out again, holding the window weakly so
 * that removal does nothing once the window is gone.
 */
#include "kit/app/TitlebarAccessoryViewController.hpp"

#include "kit/base/MainThread.hpp"

namespace kit {

TitlebarAccessoryViewController::~TitlebarAccessoryViewController() = default;

void TitlebarAccessoryViewController::setView(std::shared_ptr<View> view) {
    assertMainThread();
    auto window = window_.lock();
    // The old view has to be taken out while view_ still names it.
    if (window && view_) window->removeTitlebarAccessory(view_.get());
    view_ = std::move(view);
    if (window && view_) window->addTitlebarAccessory(view_, layoutAttribute_ == TitlebarLayoutAttribute::right);
}

void TitlebarAccessoryViewController::addTo(Window& window) {
    assertMainThread();
    // Leaving the previous window first avoids a stale entry in its accessory list.
    removeFromWindow();
    window_ = window.weak_from_this();
    if (view_) window.addTitlebarAccessory(view_, layoutAttribute_ == TitlebarLayoutAttribute::right);
}

void TitlebarAccessoryViewController::removeFromWindow() {
    auto window = window_.lock();
    if (window && view_) window->removeTitlebarAccessory(view_.get());
    window_.reset();
}

} // namespace kit
