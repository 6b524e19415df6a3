/*
 * Tracks the process's windows, their stacking order and which one is key or main, and passes
 * activation requests to the backend. Windows are held weakly, so listing them also filters out
 * those already destroyed. Stacking is computed from window levels, order stamps and parent links,
 * then handed to the backend front to back by restack(). Activation changes come back through
 * backendActivationChanged(), which hides windows that ask for it and emits the signals.
 */
#include "kit/app/Application.hpp"

#include "kit/app/Window.hpp"
#include "kit/backend/Backend.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/foundation/ProcessInfo.hpp"

#include <algorithm>

namespace kit {

Application& Application::shared() {
    static Application app;
    return app;
}

bool Application::setActivationPolicy(ActivationPolicy policy) {
    assertMainThread();
    activationPolicy_ = policy;
    backend::current().setActivationPolicy(policy);
    return true;
}

void Application::activate() { activateIgnoringOtherApps(false); }

void Application::activateIgnoringOtherApps(bool ignoring) {
    assertMainThread();
    backend::current().activate(ignoring);
}

void Application::deactivate() {
    assertMainThread();
    backend::current().deactivate();
}

bool Application::isActive() const { return backend::current().isActive(); }

std::int32_t Application::processIdentifier() const { return ProcessInfo::processIdentifier(); }

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_) {
        if (auto s = w.lock()) out.push_back(std::move(s));
    }
    return out;
}

namespace {

void appendWithChildren(const std::shared_ptr<Window>& w, std::vector<std::shared_ptr<Window>>& out) {
    // Children are above their parent: the most recently ordered child first.
    auto children = w->childWindows();
    // Higher levels come first; within a level the larger order stamp, the window ordered later,
    // comes first.
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        if (a->level() != b->level()) return a->level() > b->level();
        return a->orderStamp() > b->orderStamp();
    });
    // A hidden child is skipped together with its own children.
    for (auto& c : children) {
        if (c->isVisible()) appendWithChildren(c, out);
    }
    // Added after its children, so the list runs front to back: a parent A with children B (stamp
    // 5) and C (stamp 7) on one level gives C, B, A.
    out.push_back(w);
}

} // namespace

std::vector<std::shared_ptr<Window>> Application::orderedWindows() const {
    std::vector<std::shared_ptr<Window>> tops;
    for (auto& w : windows()) {
        // Child windows are left out here because they are reached through their parent; under a
        // hidden parent they do not appear at all.
        if (w->isVisible() && !w->parentWindow()) tops.push_back(w);
    }
    std::sort(tops.begin(), tops.end(), [](const auto& a, const auto& b) {
        if (a->level() != b->level()) return a->level() > b->level();
        return a->orderStamp() > b->orderStamp();
    });
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : tops) appendWithChildren(w, out);
    return out;
}

void Application::registerWindow(const std::shared_ptr<Window>& window) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const auto& w) { return w.expired(); }),
                   windows_.end());
    windows_.push_back(window);
}

void Application::unregisterWindow(Window* window) {
    // These are raw pointers, so they must be cleared before the window goes away. No delegate is
    // told.
    if (keyWindow_ == window) keyWindow_ = nullptr;
    if (mainWindow_ == window) mainWindow_ = nullptr;
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [window](const auto& w) {
                                      auto s = w.lock();
                                      // A window in its destructor can no longer be locked, so its
                                      // entry is removed as expired rather than by address.
                                      return !s || s.get() == window;
                                  }),
                   windows_.end());
}

void Application::setKeyWindow(Window* window) {
    if (keyWindow_ == window) return;
    Window* old = keyWindow_;
    // Stored before the delegates run, so they already see the new key window, and a repeated call
    // for it returns early.
    keyWindow_ = window;
    // Keeps both windows alive while delegate code runs, as it may drop the last other reference.
    std::shared_ptr<Window> keepOld = old ? old->shared_from_this() : nullptr;
    std::shared_ptr<Window> keepNew = window ? window->shared_from_this() : nullptr;
    if (old) {
        if (auto d = old->delegate()) d->windowDidResignKey(*old);
    }
    if (window) {
        if (auto b = window->backendWindow()) b->requestFocus();
        if (auto d = window->delegate()) d->windowDidBecomeKey(*window);
    }
}

void Application::setMainWindow(Window* window) {
    if (mainWindow_ == window) return;
    Window* old = mainWindow_;
    mainWindow_ = window;
    std::shared_ptr<Window> keepOld = old ? old->shared_from_this() : nullptr;
    std::shared_ptr<Window> keepNew = window ? window->shared_from_this() : nullptr;
    if (old) {
        if (auto d = old->delegate()) d->windowDidResignMain(*old);
    }
    if (window) {
        if (auto d = window->delegate()) d->windowDidBecomeMain(*window);
    }
}

void Application::restack() {
    std::vector<Window*> order;
    auto ordered = orderedWindows();
    // The raw pointers stay valid during the call because ordered still owns the windows.
    for (auto& w : ordered) order.push_back(w.get());
    backend::current().restack(order);
}

void Application::backendActivationChanged(bool active) {
    assertMainThread();
    // Repeated reports of the same state are dropped, so each signal marks a real change.
    if (active == lastActive_) return;
    lastActive_ = active;
    if (active) {
        didBecomeActive.emit();
    } else {
        // windows() returns a separate list, so ordering windows out cannot disturb the loop. They
        // are hidden before the resign signal is emitted.
        for (auto& w : windows()) {
            if (w->hidesOnDeactivate() && w->isVisible()) w->orderOut();
        }
        didResignActive.emit();
    }
}

void Application::backendScreensChanged() {
    for (auto& w : windows()) w->screensChanged();
}

void Application::reset() {
    activationPolicy_ = ActivationPolicy::regular;
    // Drops only the weak references; the windows are not closed and their delegates hear nothing.
    windows_.clear();
    keyWindow_ = nullptr;
    mainWindow_ = nullptr;
    orderCounter_ = 0;
    lastActive_ = false;
    applicationIconImage_.reset();
}

} // namespace kit
