/*
 * Builds the Privacy form from the permission state: a badge, a button that suits the state and,
 * while access is not enabled, a hint on where to grant it. The state is read once per call of
 * `body`, so these three agree with each other. Button presses go to the permission manager or to
 * the callbacks supplied by the owner, and observing the manager brings a changed state back into
 * the form.
 */
#include "Settings/PrivacySettingsView.hpp"

#include "Settings/PermissionStatusBadge.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"

#include <optional>

namespace kestrow {

using namespace kit::ui;
using State = ScreenCapturePermissionState;

namespace {

// The action that fits the state; none once access is enabled.
std::optional<AnyView> accessButton(State state, const std::shared_ptr<ScreenCapturePermissionManager>& manager,
                                    const std::function<void()>& openSystemSettings) {
    switch (state) {
    case State::enabled: return std::nullopt;
    // Only an undecided state leads to a first request; the disabled and restart-required states
    // share the retry button below.
    case State::notDetermined:
        return Button("Enable Screen Access", [manager] {
            kit::assertMainThread();
            manager->requestAccess();
        });
    case State::disabled:
    case State::restartRequired: break;
    }
    return Button("Add Kestrow to System Settings", [manager, openSystemSettings] {
        kit::assertMainThread();
        // The retry runs first, even when no callback is set. System Settings opens only if the
        // retry still doesn't report `enabled`, so a user whose access is already granted isn't
        // sent there.
        if (manager->retryAccessRequest() != State::enabled && openSystemSettings) openSystemSettings();
    });
}

AnyView promiseList(const std::vector<std::string>& promises) {
    return VStack(HorizontalAlignment::leading, 8,
                  {Text("Kestrow does not:").fontWeight(Weight::medium),
                   ForEach<std::string>(
                       promises, [](const std::string& p) { return p; },
                       [](const std::string& p) { return Label(p, "minus").foregroundStyle(ShapeStyle::secondary()); })});
}

} // namespace

AnyView PrivacySettingsView::body(Scope& scope) const {
    kit::assertMainThread();
    scope.observe(*permissionManager);
    // These two managers may be null, so they are tested before use. `permissionManager` is
    // dereferenced without a test and must be set.
    if (sourceInteractionManager) scope.observe(*sourceInteractionManager);
    if (cameraPermissionManager) scope.observe(*cameraPermissionManager);
    State state = permissionManager->state().get();

    Views screenAccess{LabeledContent("Status", AnyView(PermissionStatusBadge{state}))};
    // With access enabled there is no button, and the section holds the status row alone.
    if (auto button = accessButton(state, permissionManager, onOpenSystemSettings)) screenAccess.push_back(*button);
    if (state != State::enabled) {
        screenAccess.push_back(Text("In System Settings, choose Privacy & Security → Screen & System Audio Recording.")
                                   .foregroundStyle(ShapeStyle::secondary()));
    }

    auto heading = HStack(VerticalAlignment::center, 5,
                          {Image("hand.raised.fill").font(Font::title2()).foregroundColor(colors::blue).accessibilityHidden(),
                           Text("Your screen stays on your Mac").font(Font::title2().weighted(Weight::semibold))});
    // A copy for the button's closure, which would otherwise have to capture the view itself. An
    // empty callback makes the button do nothing.
    auto showWelcome = onShowWelcomeAgain;
    auto about = VStack(HorizontalAlignment::leading, 16,
                        {heading, Text("Kestrow uses Apple's ScreenCaptureKit to display the window you choose."),
                         promiseList(privacyPromises),
                         Text("Screen access is used only while you have an active Kestrow.").foregroundStyle(ShapeStyle::secondary()),
                         Button("Show Welcome Again", [showWelcome] {
                             kit::assertMainThread();
                             if (showWelcome) showWelcome();
                         })})
                     .padding(Edges::vertical(), 8)
                     .accessibilityElement(Accessibility::Children::contain);

    // The refresh waits until the form appears instead of running inside `body`, which is itself
    // reading the state and observing the same manager.
    auto manager = permissionManager;
    return ScrollView(Form({Section("Screen Access", screenAccess), Section({about})}))
        .padding()
        .onAppear([manager] { manager->refresh(); });
}

} // namespace kestrow
