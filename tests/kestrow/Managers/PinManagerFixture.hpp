#pragma once
// A pin manager on the simulated desktop and capture service, with its reports recorded.
// Pins come either from picked windows (real engines and windows) or from sessions made
// beforehand with fake engines and no window.

#include "Interaction/SourceInteractionManager.hpp"
#include "Managers/PinManager.hpp"
#include "Managers/SettingsStore.hpp"
#include "support/FakePinCaptureEngine.hpp"
#include "Windows/PinnedWindowController.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/sim/SimCaptureService.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace kestrow::testing {

class PinManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        service = kit::sim::SimCaptureService::install();
        service->setAutoComplete(true);
        settings = std::make_shared<SettingsStore>(defaults);
        interaction = std::make_shared<SourceInteractionManager>();
        remake({});
    }
    void TearDown() override {
        settle();
        manager.reset();
        fakes.clear();
        settle();
        kit::sim::SimCaptureService::uninstall();
        kit::MainLoop::main().reset();
    }

    // A fresh manager over the given sessions, its reports recorded.
    void remake(std::vector<std::shared_ptr<PinSession>> sessions) {
        manager = PinManager::make(settings, std::move(sessions), interaction);
        issues.clear();
        activity.clear();
        changeCount = 0;
        manager->onIssue = [this](const ScreenCaptureIssue& issue) { issues.push_back(issue); };
        manager->onCaptureActivityChange = [this](bool active) { activity.push_back(active); };
        changes = manager->objectWillChange.connect([this] { ++changeCount; });
    }

    // Sessions with fake engines, handed to a new manager.
    std::vector<std::shared_ptr<PinSession>> makeFakeSessions(int count) {
        std::vector<std::shared_ptr<PinSession>> sessions;
        for (int i = 0; i < count; ++i) {
            auto engine = std::make_shared<FakePinCaptureEngine>();
            fakes.push_back(engine);
            sessions.push_back(std::make_shared<PinSession>(
                kit::Uuid(), CaptureSourceMetadata(CaptureSourceMetadata::Kind::window, "Pin", kit::Size{800, 500}),
                engine, 1.0, CropState::full(), kit::Size{420, 263}));
        }
        remake(sessions);
        return sessions;
    }

    static kit::ContentFilterRef windowFilter(std::uint32_t id = 42, const char* title = "Notes",
                                              kit::Size size = {1000, 700}) {
        return kit::ContentFilter::forWindow(
            kit::ShareableWindow{id, title, kit::Rect{100, 100, size.width, size.height}, std::nullopt, true}, 2);
    }

    // Lets every hop between threads and every ready main-thread job run.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            service->drainFrameworkQueue();
            kit::MainLoop::main().runUntilIdle();
        }
    }

    // Pins a picked window and lets its start run.
    std::shared_ptr<PinSession> pin(kit::ContentFilterRef filter = windowFilter()) {
        EXPECT_TRUE(manager->createSession(filter));
        auto session = manager->activeSessions()->empty() ? nullptr : manager->activeSessions()->back();
        settle();
        return session;
    }

    std::shared_ptr<PinSession> listed(std::size_t index) const { return manager->activeSessions()->at(index); }
    bool isListed(const kit::Uuid& id) const {
        for (const auto& s : manager->activeSessions().get()) {
            if (s->id() == id) return true;
        }
        return false;
    }

    // Runs an asynchronous manager call in a task.
    template <typename F>
    kit::Task<> run(F call) {
        return kit::Task<>::run([call]() -> kit::Async<void> {
            auto async = call();
            co_await async;
        });
    }

    kit::sim::SimDesktop desktop;
    std::shared_ptr<kit::sim::SimCaptureService> service;
    kit::MemoryDefaults defaults;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<SourceInteractionManager> interaction;
    std::shared_ptr<PinManager> manager;
    std::vector<std::shared_ptr<FakePinCaptureEngine>> fakes;
    std::vector<ScreenCaptureIssue> issues;
    std::vector<bool> activity;
    int changeCount = 0;
    kit::Subscription changes;
};

} // namespace kestrow::testing
