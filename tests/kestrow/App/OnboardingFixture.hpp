/*
 * Lets a test decide what the system answers about screen access while the permission manager
 * under test stays the real one. publish() sets that answer, calls the manager method that leads
 * to the wanted state and checks that it got there. The manager takes store and access when it is
 * first asked for, so replacing either pointer later has no effect on it; freshStart() replaces
 * them together and drops the manager.
 */
#pragma once
// A permission manager whose published state a test sets, and a graph that hosts a view.

#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/ui/Inspection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace onboarding_test {

// The reply to a request and the grant itself are separate fields, so a test can script a request
// that answers one thing while the next preflight says another.
class ScriptedScreenAccess : public kestrow::ScreenCapturePermissionProviding {
public:
    bool preflightAccess() override { return granted; }
    bool requestAccess() override {
        ++requests;
        if (grantOnRequest) granted = true;
        return answerYes;
    }
    bool granted = false;
    bool grantOnRequest = false;
    bool answerYes = false;
    int requests = 0;
};

class OnboardingTest : public ::testing::Test {
protected:
    using State = kestrow::ScreenCapturePermissionState;

    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // Built on first use and then shared, so a hosted view and publish() act on the same manager.
    std::shared_ptr<kestrow::ScreenCapturePermissionManager> manager() {
        if (!manager_) manager_ = std::make_shared<kestrow::ScreenCapturePermissionManager>(store, access);
        return manager_;
    }

    // Drives the manager to publish `state`.
    void publish(State state) {
        auto m = manager();
        switch (state) {
        // FAIL returns from publish() and not from the calling test, which carries on with the
        // failure recorded. The same holds for the ASSERT at the end.
        case State::notDetermined: FAIL() << "notDetermined is only the first state";
        case State::enabled:
            access->granted = true;
            m->refresh();
            break;
        // Here and in restartRequired access is not granted; what tells the two states apart is
        // the event reported to the manager.
        case State::disabled:
            access->granted = false;
            m->notePermissionFailure();
            break;
        case State::restartRequired:
            access->granted = false;
            m->resolveAfterReturningFromSystemSettings();
            break;
        }
        ASSERT_EQ(m->state().get(), state);
    }

    // A new manager on an empty store, as on a first run.
    void freshStart() {
        manager_.reset();
        // The fixture keeps each set of defaults for its own lifetime, and unique_ptr keeps the
        // address fixed when the vector grows.
        spareDefaults.push_back(std::make_unique<kit::MemoryDefaults>());
        store = std::make_shared<kestrow::SettingsStore>(*spareDefaults.back());
        access = std::make_shared<ScriptedScreenAccess>();
    }

    std::shared_ptr<kit::ui::ViewGraph> host(kit::ui::AnyView root, kit::Size size) {
        auto g = kit::ui::ViewGraph::create();
        g->setRoot(std::move(root));
        g->setSize(size);
        kit::ui::Inspector(g).flush();
        return g;
    }

    // A callback that appends `name` to the log.
    std::function<void()> record(const std::string& name) {
        // The callback captures the log's shared_ptr and not the fixture, so the vector lives as
        // long as a view can call it.
        auto log = calls;
        return [log, name] { log->push_back(name); };
    }

    // Must stay above store, whose initialiser uses it.
    kit::MemoryDefaults defaults;
    std::vector<std::unique_ptr<kit::MemoryDefaults>> spareDefaults;
    std::shared_ptr<kestrow::SettingsStore> store = std::make_shared<kestrow::SettingsStore>(defaults);
    std::shared_ptr<ScriptedScreenAccess> access = std::make_shared<ScriptedScreenAccess>();
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();

private:
    std::shared_ptr<kestrow::ScreenCapturePermissionManager> manager_;
};

// The texts of the buttons in the tree, left to right.
inline std::vector<std::string> buttonTitles(const kit::ui::Inspector& in) {
    std::vector<std::pair<double, std::string>> found;
    for (const auto& node : in.findAll([](const kit::ui::Node& n) { return n.kind() == "Button"; })) {
        std::string title;
        // A std::function, because the lambda calls itself. Texts nested in one button are joined
        // with a space: "Open" and "Settings" give "Open Settings".
        std::function<void(const kit::ui::Node&)> collect = [&](const kit::ui::Node& n) {
            if (!n.text().empty()) title += (title.empty() ? "" : " ") + n.text();
            for (const auto& c : n.children) collect(*c);
        };
        collect(*node);
        found.emplace_back(node->frame.origin.x, title);
    }
    // Pairs sort by x first and by title when x is equal. Buttons from different rows are merged
    // by x alone.
    std::sort(found.begin(), found.end());
    std::vector<std::string> titles;
    for (auto& f : found) titles.push_back(f.second);
    return titles;
}

} // namespace onboarding_test
