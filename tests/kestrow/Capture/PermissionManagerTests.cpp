/*
 * Checks how permission state follows the platform's answers, for screen capture and for the
 * camera. The screen capture tests put a scripted provider and an in-memory settings store behind
 * a manager, whose state depends on the start state, the provider's answers and a stored flag that
 * a request was made before. The camera tests run the manager's coroutine against a simulated
 * desktop and watch the activation policy around the prompt. Both share one process-wide main
 * loop, so the fixture resets it before and after each of its tests, and asynchronous work moves
 * on only when a test runs that loop.
 */
#include "Capture/CameraPermissionManager.hpp"
#include "Capture/ScreenCapturePermissionManager.hpp"
#include "Capture/SystemCameraPermissionProvider.hpp"
#include "Capture/SystemScreenCapturePermissionProvider.hpp"
#include "Managers/SettingsStore.hpp"

#include "kit/app/Application.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/foundation/UserDefaults.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

using kestrow::ScreenCapturePermissionManager;
using State = kestrow::ScreenCapturePermissionState;

// Stands in for the system: a test scripts the answers beforehand and reads the counters
// afterwards, so no real prompt is involved.
class ScriptedProvider : public kestrow::ScreenCapturePermissionProviding {
public:
    // Queued answers are used up first, in order, and the standing answer serves once the queue is
    // empty. With {false, true} queued and standing false, three calls return false, true, false.
    bool preflightAccess() override {
        ++preflights;
        if (preflightAnswers.empty()) return standing;
        bool a = preflightAnswers.front();
        preflightAnswers.pop_front();
        return a;
    }
    // Counts the prompt and gives the fixed answer. It leaves the preflight answers alone, so a
    // granted request that has no effect yet can be scripted.
    bool requestAccess() override {
        ++requests;
        return requestAnswer;
    }
    // Answers for the next preflights, used when one operation must see the access change between
    // two checks.
    std::deque<bool> preflightAnswers;
    // The answer outside a script, which is also what a manager finds while it is being
    // constructed.
    bool standing = false;
    bool requestAnswer = false;
    int preflights = 0;
    int requests = 0;
};

class PermissionTest : public ::testing::Test {
protected:
    // The main loop outlives a single test, so work left over from an earlier one is dropped
    // before this one starts.
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // Builds a manager whose first state follows from the two arguments. The flag and the standing
    // answer must be set before the constructor runs, because it resolves the state from them. The
    // preflight counter is cleared afterwards so that construction is not counted.
    std::unique_ptr<ScreenCapturePermissionManager> make(bool granted, bool requestedBefore) {
        store->setHasRequestedScreenCaptureAccess(requestedBefore);
        provider->standing = granted;
        auto m = std::make_unique<ScreenCapturePermissionManager>(store, provider);
        provider->preflights = 0;
        return m;
    }

    // Declared before the store because members are initialised in declaration order and the store
    // is built from it.
    kit::MemoryDefaults defaults;
    std::shared_ptr<kestrow::SettingsStore> store = std::make_shared<kestrow::SettingsStore>(defaults);
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
};

TEST(ScreenCapturePermissionState, UsableAndNames) {
    struct Case {
        State state;
        bool usable;
        const char* name;
    } cases[] = {
        {State::notDetermined, false, "Disabled"},
        {State::enabled, true, "Enabled"},
        {State::disabled, false, "Disabled"},
        {State::restartRequired, false, "Restart Required"},
    };
    // notDetermined and disabled share the name "Disabled", so the text alone does not tell a user
    // who was never asked from one who refused.
    for (const auto& c : cases) {
        EXPECT_EQ(kestrow::isUsable(c.state), c.usable) << c.name;
        EXPECT_EQ(kestrow::statusName(c.state), c.name);
    }
}

// A grant found at construction also sets the flag: the first row starts with false and ends with
// true. Without that, access revoked later would look like access that was never requested.
TEST_F(PermissionTest, ConstructionResolvesTheFirstStateAndMarksAFoundGrant) {
    struct Case {
        const char* name;
        bool granted, requestedBefore;
        State expected;
        bool flagAfter;
    } cases[] = {
        {"granted on a fresh store", true, false, State::enabled, true},
        {"refused after a request", false, true, State::disabled, true},
        {"never asked", false, false, State::notDetermined, false},
    };
    // The cases share one store, and make overwrites its flag each time, so the true left by one
    // row does not reach the next.
    for (const auto& c : cases) {
        auto m = make(c.granted, c.requestedBefore);
        EXPECT_EQ(m->state().get(), c.expected) << c.name;
        EXPECT_EQ(store->hasRequestedScreenCaptureAccess().get(), c.flagAfter) << c.name;
    }
}

// Every transition: a start state (reached through the manager itself), the system's
// answers, the operation, and the state, request count and flag afterwards.
TEST_F(PermissionTest, Transitions) {
    enum class Op { refresh, requestAccess, retry, returnFromSettings, noteFailure };
    // In the request rows the first scripted answer is the check before the prompt and the second
    // the check after it. With {false, false} and a yes, the grant exists but is not effective,
    // which gives restartRequired; the same two answers with a no give disabled. A single scripted
    // answer with zero requests means the operation stopped after its first check.
    struct Case {
        const char* name;
        State from;
        Op op;
        std::deque<bool> preflights;  // answers during the operation
        bool requestAnswer;
        State to;
        int requests;
    } cases[] = {
        {"refresh granted from notDetermined", State::notDetermined, Op::refresh, {true}, false, State::enabled, 0},
        {"refresh granted from restartRequired", State::restartRequired, Op::refresh, {true}, false, State::enabled, 0},
        {"refresh refused, never asked", State::notDetermined, Op::refresh, {false}, false, State::notDetermined, 0},
        {"refresh refused after a request", State::disabled, Op::refresh, {false}, false, State::disabled, 0},
        {"access revoked while enabled", State::enabled, Op::refresh, {false}, false, State::disabled, 0},
        {"restartRequired survives a refused refresh", State::restartRequired, Op::refresh, {false}, false,
         State::restartRequired, 0},
        {"request: yes and effective", State::notDetermined, Op::requestAccess, {false, true}, true, State::enabled, 1},
        {"request: yes, not yet effective", State::notDetermined, Op::requestAccess, {false, false}, true,
         State::restartRequired, 1},
        {"request: no", State::notDetermined, Op::requestAccess, {false, false}, false, State::disabled, 1},
        {"request when already disabled asks nothing", State::disabled, Op::requestAccess, {false}, true,
         State::disabled, 0},
        {"request when enabled asks nothing", State::enabled, Op::requestAccess, {true}, true, State::enabled, 0},
        {"retry from disabled asks", State::disabled, Op::retry, {false, false}, true, State::restartRequired, 1},
        {"retry from notDetermined asks nothing", State::notDetermined, Op::retry, {false}, true, State::notDetermined,
         0},
        {"retry from restartRequired asks nothing", State::restartRequired, Op::retry, {false}, true,
         State::restartRequired, 0},
        {"back from settings, granted", State::disabled, Op::returnFromSettings, {true}, false, State::enabled, 0},
        {"back from settings, not yet", State::notDetermined, Op::returnFromSettings, {false}, false,
         State::restartRequired, 0},
        {"failure noted while enabled", State::enabled, Op::noteFailure, {}, false, State::disabled, 0},
        {"failure noted while restartRequired", State::restartRequired, Op::noteFailure, {}, false, State::disabled, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own defaults, store and provider, so a flag or state from one row
        // cannot influence another.
        kit::MemoryDefaults d;
        auto s = std::make_shared<kestrow::SettingsStore>(d);
        auto p = std::make_shared<ScriptedProvider>();
        // Reach the start state through the manager's own operations.
        p->standing = c.from == State::enabled;
        // Without access the flag alone decides the constructed state: set gives disabled, clear
        // gives notDetermined. Both inputs must be in place before the manager is created.
        s->setHasRequestedScreenCaptureAccess(c.from == State::disabled);
        ScreenCapturePermissionManager m(s, p);
        // Construction does not lead to restartRequired here, so the manager is first built as
        // notDetermined and then told that the user came back from the settings while access is
        // still refused.
        if (c.from == State::restartRequired) {
            p->preflightAnswers = {false};
            m.resolveAfterReturningFromSystemSettings();
        }
        // A wrong start state would make the following expectations meaningless, so the test ends
        // here instead of going on.
        ASSERT_EQ(m.state().get(), c.from);
        // Read only after the start state is reached, since getting to restartRequired sets the
        // flag as well.
        bool flagBefore = s->hasRequestedScreenCaptureAccess().get();
        // The script is installed after construction and setup, so that their preflights do not
        // use up answers meant for the operation.
        p->preflightAnswers = c.preflights;
        p->requestAnswer = c.requestAnswer;
        // Requests made on the way to the start state must not count towards the row.
        p->requests = 0;
        State returned = State::notDetermined;
        // In the table requestAccess prompts from notDetermined while the retry prompts from
        // disabled; called the other way round, each of them asks nothing.
        switch (c.op) {
        case Op::refresh: returned = m.refresh(); break;
        case Op::requestAccess: returned = m.requestAccess(); break;
        case Op::retry: returned = m.retryAccessRequest(); break;
        case Op::returnFromSettings: returned = m.resolveAfterReturningFromSystemSettings(); break;
        // This operation has no result to compare, so the state is read back and goes through the
        // same check as the returned values.
        case Op::noteFailure:
            m.notePermissionFailure();
            returned = m.state().get();
            break;
        }
        EXPECT_EQ(m.state().get(), c.to);
        EXPECT_EQ(returned, c.to);
        EXPECT_EQ(p->requests, c.requests);
        // An answer still in the queue would mean that the operation made fewer checks than the
        // row describes.
        EXPECT_TRUE(p->preflightAnswers.empty()) << "the operation preflights as often as scripted";
        // The flag is set once the state is anything but notDetermined, and stays set after that.
        // A refused refresh from notDetermined keeps it false, while a granted one turns it true
        // without any request.
        bool expectFlag = flagBefore || c.to != State::notDetermined;
        EXPECT_EQ(s->hasRequestedScreenCaptureAccess().get(), expectFlag) << "the flag is never cleared";
    }
}

// Both refreshes find the access already granted and assign enabled over enabled, yet the
// subscriber must hear of each.
TEST_F(PermissionTest, EveryAssignmentNotifiesAlsoOfAnEqualState) {
    auto m = make(true, true);
    int notifications = 0;
    auto sub = m->state().publisher().sink([&](const State&) { ++notifications; });
    notifications = 0;  // a subscription may deliver the current value at once
    m->refresh();
    m->refresh();
    EXPECT_EQ(notifications, 2);
}

TEST_F(PermissionTest, SystemProviderAsksThePlatform) {
    kit::sim::SimDesktop desktop;
    desktop.screenCaptureAccess().setPreflightAnswer(false);
    desktop.screenCaptureAccess().setRequestAnswer(true);
    // The user says yes but the running process gains nothing yet, so the preflight after the
    // request still answers false. This is the platform behaviour behind restartRequired.
    desktop.screenCaptureAccess().setRequestTakesEffectAtOnce(false);
    kestrow::SystemScreenCapturePermissionProvider system;
    EXPECT_FALSE(system.preflightAccess());
    EXPECT_TRUE(system.requestAccess());
    EXPECT_FALSE(system.preflightAccess());
    // The two direct preflights account for the whole count, so requestAccess does not add a
    // preflight of its own.
    EXPECT_EQ(desktop.screenCaptureAccess().preflightCount(), 2);
    EXPECT_EQ(desktop.screenCaptureAccess().requestCount(), 1);
}

using CameraState = kestrow::CameraPermissionState;

// The platform's camera, noting the activation policy while its prompt is up.
class PolicyNotingCamera : public kestrow::CameraPermissionProviding {
public:
    kit::CameraAuthorizationStatus authorizationStatus() override { return system.authorizationStatus(); }
    kit::Async<bool> requestAccess() override {
        // Noted before the system request is awaited, because the manager puts the old policy back
        // once the request is over.
        policyDuringPrompt = kit::Application::shared().activationPolicy();
        co_return co_await system.requestAccess();
    }
    kestrow::SystemCameraPermissionProvider system;
    // Stays empty when no request was made, as in the row where the camera is already denied.
    std::optional<kit::ActivationPolicy> policyDuringPrompt;
};

TEST(CameraPermissionState, MapsEveryStatusIncludingLaterOnes) {
    using S = kit::CameraAuthorizationStatus;
    // The last row casts 42, which matches none of the four named statuses, to stand for a value
    // added later. It must come out as restricted, which is not usable.
    struct Case {
        S status;
        CameraState state;
        const char* name;
        bool usable;
    } cases[] = {
        {S::notDetermined, CameraState::notDetermined, "Not Enabled", false},
        {S::authorized, CameraState::enabled, "Enabled", true},
        {S::denied, CameraState::disabled, "Disabled", false},
        {S::restricted, CameraState::restricted, "Restricted", false},
        {static_cast<S>(42), CameraState::restricted, "Restricted", false},
    };
    for (const auto& c : cases) {
        auto state = kestrow::CameraPermissionManager::stateFor(c.status);
        EXPECT_EQ(state, c.state) << c.name;
        EXPECT_EQ(kestrow::statusName(state), c.name);
        EXPECT_EQ(kestrow::isUsable(state), c.usable);
    }
}

TEST_F(PermissionTest, CameraRequestIsRegularOnlyDuringThePromptAndOnlyWhenUndetermined) {
    kit::sim::SimDesktop desktop;
    auto& camera = desktop.cameraAuthorization();
    struct Case {
        const char* name;
        kit::ActivationPolicy start;
        kit::CameraAuthorizationStatus status;
        // The changes the request itself causes, in order; an empty list means the policy was left
        // alone.
        std::vector<kit::ActivationPolicy> policyChanges;
        int prompts;
        CameraState result;
    } cases[] = {
        {"accessory, undetermined", kit::ActivationPolicy::accessory, kit::CameraAuthorizationStatus::notDetermined,
         {kit::ActivationPolicy::regular, kit::ActivationPolicy::accessory}, 1, CameraState::enabled},
        {"regular, undetermined", kit::ActivationPolicy::regular, kit::CameraAuthorizationStatus::notDetermined, {}, 1,
         CameraState::enabled},
        {"already denied", kit::ActivationPolicy::accessory, kit::CameraAuthorizationStatus::denied, {}, 0,
         CameraState::disabled},
    };
    // The desktop and its counter last for the whole loop, so prompts are compared as a running
    // total: 1, 2 and 2 after the three rows.
    int promptsSoFar = 0;
    for (const auto& c : cases) {
        kit::Application::shared().setActivationPolicy(c.start);
        // Taken after the start policy is set, so that the test's own change is not mistaken for
        // one made by the manager.
        auto before = desktop.activationPolicyChanges().size();
        camera.setStatus(c.status);
        // The status the camera takes on when the prompt is answered. The denied row does not
        // prompt, so it keeps its status and ends as disabled.
        camera.setStatusAfterRequest(kit::CameraAuthorizationStatus::authorized);
        auto provider = std::make_shared<PolicyNotingCamera>();
        auto manager = std::make_shared<kestrow::CameraPermissionManager>(provider);
        auto task = kit::Task<CameraState>::run([manager]() -> kit::Async<CameraState> {
            co_return co_await manager->requestAccess();
        });
        // The request is a coroutine and finishes only while the main loop runs; the task must be
        // finished before its result is read.
        kit::MainLoop::main().runUntilIdle();
        ASSERT_TRUE(task.isFinished()) << c.name;
        EXPECT_EQ(task.get(), c.result) << c.name;
        auto changes = desktop.activationPolicyChanges();
        // Only the changes added since the row began are compared, by skipping the entries
        // recorded earlier.
        EXPECT_EQ(std::vector<kit::ActivationPolicy>(changes.begin() + static_cast<long>(before), changes.end()),
                  c.policyChanges)
            << c.name;
        promptsSoFar += c.prompts;
        EXPECT_EQ(camera.requestCount(), promptsSoFar) << c.name;
        // Whether or not there was a prompt, the application must end with the policy it started
        // with.
        EXPECT_EQ(kit::Application::shared().activationPolicy(), c.start) << c.name;
        if (c.prompts) {
            EXPECT_EQ(provider->policyDuringPrompt, kit::ActivationPolicy::regular) << c.name;
        }
    }
}

} // namespace
