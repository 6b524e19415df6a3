#pragma once
// The application delegate: passes launch and activation on to the application state and,
// when the user quits while pins still hold capture resources, holds termination back until
// every pin has stopped. Main thread only.

#include "kit/app/Application.hpp"

#include <functional>
#include <memory>

namespace kestrow {

class AppState;
class PinManager;

class KestrowApplicationDelegate final : public kit::ApplicationDelegate {
public:
    std::shared_ptr<AppState> appState;
    std::shared_ptr<PinManager> pinManager;
    // Run once after launch.
    std::function<void()> didFinishLaunching;

    bool isStoppingForTermination() const { return isStoppingForTermination_; }

    void applicationDidFinishLaunching() override;
    void applicationDidBecomeActive() override;
    kit::TerminateReply applicationShouldTerminate(kit::Application& sender) override;

private:
    bool isStoppingForTermination_ = false;
};

} // namespace kestrow
