/*
 * Forwards launch and activation, and turns a quit request into an asynchronous stop. While the
 * pin manager reports live capture resources, the request is answered with terminateLater, one
 * task stops the sessions, and the final reply goes to the application once that stop has
 * finished.
 */
#include "App/KestrowApplicationDelegate.hpp"

#include "App/AppState.hpp"
#include "Managers/PinManager.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/dispatch/Task.hpp"

namespace kestrow {

namespace {

// Both parameters are taken by value, so the coroutine frame keeps the manager alive while it is
// suspended.
kit::Async<void> stopThenTerminate(std::shared_ptr<PinManager> pinManager, kit::Application* sender) {
    {
        auto stop = pinManager->stopAllSessions();
        co_await stop;
    }
    sender->replyToApplicationShouldTerminate(true);
}

} // namespace

void KestrowApplicationDelegate::applicationDidFinishLaunching() {
    kit::assertMainThread();
    if (appState) appState->applicationDidFinishLaunching();
    if (didFinishLaunching) {
        // Moved out and cleared before the call, so a repeated launch notification, even one
        // raised inside the callback, does not run it again.
        auto callback = std::move(didFinishLaunching);
        didFinishLaunching = nullptr;
        callback();
    }
}

void KestrowApplicationDelegate::applicationDidBecomeActive() {
    kit::assertMainThread();
    if (appState) appState->applicationDidBecomeActive();
}

kit::TerminateReply KestrowApplicationDelegate::applicationShouldTerminate(kit::Application& sender) {
    kit::assertMainThread();
    if (!pinManager || !pinManager->hasLiveCaptureResources()) return kit::TerminateReply::terminateNow;
    // A further quit request gets the same answer without starting a second stop.
    if (!isStoppingForTermination_) {
        isStoppingForTermination_ = true;
        auto pins = pinManager;
        kit::Application* application = &sender;
        // The task is kept by the loop until it ends; nothing needs its handle.
        (void)kit::Task<>::run([pins, application] { return stopThenTerminate(pins, application); });
    }
    return kit::TerminateReply::terminateLater;
}

} // namespace kestrow
