/*
 * Checks the camera setup view against a camera whose status and answer the test controls. The
 * view gets a permission manager built on that camera, and its two callbacks write their names
 * into the shared call log, which the tests compare with what the view shows. Access already
 * granted completes the step at once, while every other status keeps the view up with its own
 * buttons.
 */
#include "App/CameraSetupView.hpp"

#include "OnboardingFixture.hpp"

#include "kit/dispatch/Completion.hpp"
#include "kit/sim/SimDesktop.hpp"

namespace {

using namespace onboarding_test;
using kestrow::CameraSetupView;
using Status = kit::CameraAuthorizationStatus;

// The system's answer waits until the test gives it.
class PendingCamera : public kestrow::CameraPermissionProviding {
public:
    kit::CameraAuthorizationStatus authorizationStatus() override { return status; }
    kit::Async<bool> requestAccess() override {
        // Each request gets a new completion, so a repeated request would replace the one that
        // answer resolves.
        pending = kit::Completion<bool>::make();
        return pending->value();
    }
    // Needs an earlier requestAccess, since pending is null until then.
    void answer(bool granted) {
        // The status changes before the completion resolves, so code that resumes on the answer
        // already reads the new status.
        status = granted ? Status::authorized : Status::denied;
        pending->resolve(granted);
    }
    Status status = Status::notDetermined;
    std::shared_ptr<kit::Completion<bool>> pending;
};

class CameraSetupTest : public OnboardingTest {
protected:
    kit::sim::SimDesktop desktop;
    std::shared_ptr<PendingCamera> camera = std::make_shared<PendingCamera>();

    std::shared_ptr<kit::ui::ViewGraph> show() {
        // Each view gets a new manager over the same camera, so nothing a manager holds passes
        // from one case to the next.
        auto manager = std::make_shared<kestrow::CameraPermissionManager>(camera);
        return host(kit::ui::AnyView(CameraSetupView(manager, record("complete"), record("settings"))), {560, 540});
    }
};

TEST_F(CameraSetupTest, AlreadyGrantedEndsAsSoonAsShown) {
    camera->status = Status::authorized;
    auto g = show();
    kit::ui::Inspector(g).flush();
    EXPECT_EQ(*calls, std::vector<std::string>{"complete"});
}

TEST_F(CameraSetupTest, EachStateShowsItsStatusAndControls) {
    struct Case {
        Status status;
        const char* statusText;
        std::vector<std::string> buttons;
    } cases[] = {
        {Status::notDetermined, "Camera access: Not Enabled", {"Not Now", "Enable Camera"}},
        {Status::denied, "Camera access: Disabled", {"Not Now", "Open Camera Settings"}},
        {Status::restricted, "Camera access: Restricted", {"Continue Without Camera"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusText);
        // All cases share one fixture, so timers and recorded calls of the previous case must go
        // first.
        kit::MainLoop::main().reset();
        calls->clear();
        camera->status = c.status;
        auto g = show();
        kit::ui::Inspector in(g);
        EXPECT_TRUE(in.hasText(c.statusText)) << in.dump();
        EXPECT_EQ(buttonTitles(in), c.buttons);
        EXPECT_TRUE(calls->empty());
        in.pressReturn();
        // With access undetermined, Return starts a request that stays unanswered, so nothing is
        // recorded. In the other two states the default button calls a callback directly.
        EXPECT_EQ(calls->size(), c.status == Status::notDetermined ? 0u : 1u);
    }
}

TEST_F(CameraSetupTest, EnableWaitsForTheSystemThenEndsOnlyWhenGranted) {
    for (bool granted : {true, false}) {
        SCOPED_TRACE(granted);
        kit::MainLoop::main().reset();
        calls->clear();
        camera->status = Status::notDetermined;
        auto g = show();
        kit::ui::Inspector in(g);
        ASSERT_TRUE(in.pressReturn());
        in.flush();
        auto waiting = in.enclosingButton(in.findText("Waiting for macOS…"));
        ASSERT_TRUE(waiting) << in.dump();
        // The button stays disabled while the system's question is open, so it cannot start a
        // second request.
        EXPECT_FALSE(waiting->isEnabled());
        ASSERT_TRUE(camera->pending);
        camera->answer(granted);
        in.flush();
        in.flush();
        if (granted) {
            EXPECT_EQ(*calls, std::vector<std::string>{"complete"});
        } else {
            // A refusal does not end the step: the view stays and changes to the controls of the
            // denied state.
            EXPECT_TRUE(calls->empty());
            EXPECT_TRUE(in.hasText("Open Camera Settings")) << in.dump();
        }
    }
}

} // namespace
