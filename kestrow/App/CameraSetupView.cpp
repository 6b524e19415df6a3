/*
 * Draws the camera step from the permission manager's current state and picks the controls that
 * fit it. Pressing the enable button starts an asynchronous request, and the manager, which the
 * body observes, supplies the state that the next pass draws. The step ends through the same
 * onComplete callback whether the user declines, continues or access turns out to be usable, so
 * the callback alone does not tell its receiver which of these happened.
 */
#include "App/CameraSetupView.hpp"

#include "App/OnboardingButtons.hpp"
#include "App/PermissionMessage.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/ui/Controls.hpp"

namespace kestrow {

using namespace kit::ui;
using onboarding::buttonRow;
using onboarding::cancelButton;
using onboarding::primaryButton;

namespace {

kit::Color statusColor(CameraPermissionState state) {
    switch (state) {
    case CameraPermissionState::notDetermined: return colors::blue;
    case CameraPermissionState::enabled: return colors::green;
    case CameraPermissionState::disabled: return colors::orange;
    case CameraPermissionState::restricted: return colors::red;
    }
    // Reached only if the value matches none of the enumerators above.
    return colors::blue;
}

// Takes its arguments by value, since the coroutine frame must own them while it is suspended. The
// answer is discarded because the view reads the outcome from the manager's state.
kit::Async<void> request(std::shared_ptr<CameraPermissionManager> manager, State<bool> isRequesting) {
    (void)co_await manager->requestAccess();
    // Runs whether access was granted or refused, so the waiting button does not outlast the
    // request.
    isRequesting.set(false);
}

} // namespace

CameraSetupView::CameraSetupView(std::shared_ptr<CameraPermissionManager> permissionManager, std::function<void()> onComplete,
                                 std::function<void()> onOpenSystemSettings)
    : permissionManager_(std::move(permissionManager)), onComplete_(std::move(onComplete)),
      onOpenSystemSettings_(std::move(onOpenSystemSettings)) {}

// Maps a state to its buttons. Only notDetermined can ask macOS directly; disabled sends the user
// to System Settings, and restricted offers nothing but to go on without a camera.
AnyView CameraSetupView::controls(CameraPermissionState state, const State<bool>& isRequesting) const {
    switch (state) {
    case CameraPermissionState::notDetermined: {
        auto manager = permissionManager_;
        // While a request is pending the button is disabled and has no action, so a second click
        // cannot start another request.
        AnyView enable = isRequesting.get()
                             ? primaryButton("Waiting for macOS…", nullptr, true).disabled(true)
                             : primaryButton("Enable Camera", [manager, isRequesting] {
                                   // Set before the task starts. In the opposite order, a request
                                   // that finished at once would have its false overwritten,
                                   // leaving the button waiting.
                                   isRequesting.set(true);
                                   kit::Task<void>::run([manager, isRequesting] { return request(manager, isRequesting); });
                               }, true);
        return buttonRow({cancelButton("Not Now", onComplete_), enable});
    }
    case CameraPermissionState::enabled: return primaryButton("Continue", onComplete_, true);
    case CameraPermissionState::disabled:
        return VStack(HorizontalAlignment::center, 10,
                      {Text("Turn on Kestrow Pro in Privacy & Security → Camera. Kestrow checks automatically when you return.")
                           .font(Font::callout())
                           .foregroundStyle(ShapeStyle::secondary())
                           .multilineTextAlignment(TextAlignment::center),
                       buttonRow({cancelButton("Not Now", onComplete_), primaryButton("Open Camera Settings", onOpenSystemSettings_, true)})});
    case CameraPermissionState::restricted:
        return VStack(HorizontalAlignment::center, 10,
                      {Text("Camera access is restricted by this Mac’s settings or management policy.")
                           .font(Font::callout())
                           .foregroundStyle(ShapeStyle::secondary()),
                       primaryButton("Continue Without Camera", onComplete_, true)});
    }
    return AnyView();
}

AnyView CameraSetupView::body(Scope& scope) const {
    kit::assertMainThread();
    // The flag is kept by the scope, not by this view, whose body is const. The copies handed to
    // the button and the coroutine are used to change that state.
    auto isRequesting = scope.state(false);
    // Without this, a permission change made elsewhere would not redraw the step or reach the
    // onChange handler below.
    scope.observe(*permissionManager_);
    const CameraPermissionState state = permissionManager_->state().get();
    // The handlers below capture these copies instead of this, so they do not depend on the view
    // object still existing.
    auto manager = permissionManager_;
    auto onComplete = onComplete_;

    FrameLimits messageWidth;
    messageWidth.maxWidth = 420;
    // The coloured dot has no text of its own, so the row is combined into one accessibility
    // element and is announced with its status.
    AnyView status = HStack(VerticalAlignment::center, 9,
                            {Circle().fill(statusColor(state)).frame(9, 9),
                             TextVerbatim("Camera access: " + statusName(state)).font(Font::callout().weighted(Weight::medium))})
                         .padding(kit::EdgeInsets{8, 12, 8, 12})
                         .background(ShapeStyle::of(Material::thin), Capsule(CornerStyle::continuous))
                         .accessibilityElement(Accessibility::Children::combine);
    return VStack(HorizontalAlignment::center, 20,
                  {permissionBadge("video.fill", colors::blue, 68, 31, 0.25),
                   VStack(HorizontalAlignment::center, 8,
                          {Text("Add your camera — if you want").font(Font::system(26, Weight::semibold, FontDesign::rounded)),
                           Text("Kestrow Pro can place your camera in a floating circle or rounded window for presentations. Camera "
                                "video stays on your Mac and microphone audio is never captured.")
                               .font(Font::system(14.5))
                               .foregroundStyle(ShapeStyle::secondary())
                               .multilineTextAlignment(TextAlignment::center)
                               .fixedSize(false, true)
                               .frame(messageWidth)}),
                   status, controls(state, isRequesting)})
        .padding(kit::EdgeInsets{0, 42, 18, 42})
        .onAppear([manager, onComplete] {
            kit::assertMainThread();
            // Refreshes first because access may have changed since the manager last looked. If it
            // is already usable, the step completes without a click; an empty callback is skipped.
            if (isUsable(manager->refresh()) && onComplete) onComplete();
        })
        .onChange<CameraPermissionState>(state, [onComplete](const CameraPermissionState&, const CameraPermissionState& now) {
            // Covers changes that come after the step has appeared, such as a granted request. A
            // change to a state that is not usable just redraws the controls.
            if (isUsable(now) && onComplete) onComplete();
        });
}

} // namespace kestrow
