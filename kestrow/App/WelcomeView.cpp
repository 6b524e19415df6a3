/*
 * Runs the welcome flow as a small state machine over Page. The current page lives in the scope's
 * state, and the page builders receive a handle to it so that their buttons can move the flow on.
 * Two paths change it: button presses, and the handler in body that reacts to a new
 * screen-recording state. The welcome and privacy pages are left by button only; after them the
 * permission state can switch pages by itself.
 */
#include "App/WelcomeView.hpp"

#include "App/CameraSetupView.hpp"
#include "App/DraggableApplicationBadge.hpp"
#include "App/KestrowIllustration.hpp"
#include "App/OnboardingButtons.hpp"
#include "App/PermissionMessage.hpp"
#include "App/PermissionSetupGuide.hpp"
#include "App/PrivacyPromiseList.hpp"
#include "App/WelcomeBackdrop.hpp"

#include "kit/app/FileViewer.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/foundation/FileManager.hpp"
#include "kit/ui/Controls.hpp"

namespace kestrow {

using namespace kit::ui;
using onboarding::buttonRow;
using onboarding::cancelButton;
using onboarding::plainButton;
using onboarding::primaryButton;
using Page = WelcomeView::Page;

// Gives each page a distinct string, which body uses as the identity of the page area. A new page
// needs its own name here, or it would share the empty one.
const char* pageName(Page page) {
    switch (page) {
    case Page::welcome: return "welcome";
    case Page::privacy: return "privacy";
    case Page::accessRequired: return "accessRequired";
    case Page::camera: return "camera";
    case Page::ready: return "ready";
    case Page::restartRequired: return "restartRequired";
    }
    return "";
}

namespace {

FrameLimits maxWidth(double width) {
    FrameLimits f;
    f.maxWidth = width;
    return f;
}

AnyView pageTitle(const std::string& key, double size) {
    return Text(key).font(Font::system(size, Weight::semibold, FontDesign::rounded)).multilineTextAlignment(TextAlignment::center);
}

// Wraps the text within width and lets it take the height it needs, since fixedSize is set for the
// vertical direction only.
AnyView pageMessage(const std::string& key, double width) {
    return Text(key)
        .font(Font::system(14.5))
        .foregroundStyle(ShapeStyle::secondary())
        .multilineTextAlignment(TextAlignment::center)
        .fixedSize(false, true)
        .frame(maxWidth(width));
}

void revealApplication() {
    kit::assertMainThread();
    kit::file_viewer::activateSelecting({onboarding::runningApplicationPath()});
}

// Does nothing when no Applications directory is reported, because front() on an empty list is
// undefined. Otherwise the first reported directory is opened and the outcome is ignored.
void openApplicationsFolder() {
    kit::assertMainThread();
    auto folders = kit::FileManager::defaultManager().applicationsDirectories();
    if (folders.empty()) return;
    (void)kit::file_viewer::open(folders.front());
}

// Draws one capsule for each of the two introductory pages, the current one stretched from 7 to 18
// points wide and filled with the accent colour. The animation is keyed to page, so the stretch
// moves from one capsule to the other when the page changes.
AnyView stepIndicator(Page page) {
    auto capsule = [](bool current) {
        return Capsule(CornerStyle::continuous)
            .fill(current ? ShapeStyle::accent() : ShapeStyle::secondary().withOpacity(0.25))
            .frame(current ? 18 : 7, 7);
    };
    return HStack(VerticalAlignment::center, 7, {capsule(page == Page::welcome), capsule(page == Page::privacy)})
        .animation(Animation::spring(0.25, 0.85, 0), page)
        .accessibilityHidden()
        .padding(Edges::of(Edge::bottom), 20);
}

} // namespace

// startsAtCameraSetup only selects the page the flow begins on. A null cameraPermissionManager is
// accepted and means that the flow has no camera step.
WelcomeView::WelcomeView(std::shared_ptr<ScreenCapturePermissionManager> permissionManager, std::string shortcutName,
                         std::function<void()> onComplete, std::function<void()> onPinFirstWindow,
                         std::function<void()> onOpenSystemSettings, std::function<void()> onRestart,
                         std::shared_ptr<CameraPermissionManager> cameraPermissionManager, bool startsAtCameraSetup,
                         std::function<void()> onCameraSetupComplete, std::function<void()> onOpenCameraSettings)
    : permissionManager_(std::move(permissionManager)), shortcutName_(std::move(shortcutName)), onComplete_(std::move(onComplete)),
      onPinFirstWindow_(std::move(onPinFirstWindow)), onOpenSystemSettings_(std::move(onOpenSystemSettings)),
      onRestart_(std::move(onRestart)), cameraPermissionManager_(std::move(cameraPermissionManager)),
      onCameraSetupComplete_(std::move(onCameraSetupComplete)), onOpenCameraSettings_(std::move(onOpenCameraSettings)),
      initialPage_(startsAtCameraSetup ? Page::camera : Page::welcome) {}

// Chooses the page for a state that changed while the flow was past its introduction. With
// enabled, a flow that has a camera manager goes on to the camera step, and one without goes
// straight to ready.
Page WelcomeView::pageForStateChange(ScreenCapturePermissionState state) const {
    switch (state) {
    case ScreenCapturePermissionState::notDetermined:
    case ScreenCapturePermissionState::disabled: return Page::accessRequired;
    case ScreenCapturePermissionState::enabled: return cameraPermissionManager_ ? Page::camera : Page::ready;
    case ScreenCapturePermissionState::restartRequired: return Page::restartRequired;
    }
    // The switch has no default, so compilers can warn about an unhandled enumerator; a value
    // outside the enumeration falls back to the page that asks for access.
    return Page::accessRequired;
}

// Returns the press handler shared by the privacy and access-required pages. It captures copies of
// the manager pointer, the callback and the page handle rather than this, so it does not depend on
// the view object still existing when the button is pressed. The state is read at the press, not
// when the button was built, so a change in between is respected.
std::function<void()> WelcomeView::enableAccess(const State<Page>& page) const {
    auto manager = permissionManager_;
    auto onOpenSystemSettings = onOpenSystemSettings_;
    return [manager, onOpenSystemSettings, page] {
        kit::assertMainThread();
        // A disabled state takes the retry path instead of a first request. The page moves to
        // accessRequired whatever the retry returns, and System Settings is opened only if access
        // is still not enabled. Going further from that page is left to the change handler in
        // body.
        if (manager->state().get() == ScreenCapturePermissionState::disabled) {
            auto result = manager->retryAccessRequest();
            withAnimation(std::nullopt, [&] { page.set(Page::accessRequired); });
            if (result != ScreenCapturePermissionState::enabled && onOpenSystemSettings) onOpenSystemSettings();
            return;
        }
        auto result = manager->requestAccess();
        // accessRequired is the default, so a result of notDetermined or disabled lands on the
        // page where the user can try again.
        Page next = Page::accessRequired;
        if (result == ScreenCapturePermissionState::enabled) next = Page::ready;
        if (result == ScreenCapturePermissionState::restartRequired) next = Page::restartRequired;
        // Passing no animation makes the page switch at once, unlike the eased changes made by the
        // Continue button and the change handler.
        withAnimation(std::nullopt, [&] { page.set(next); });
    };
}

AnyView WelcomeView::welcomePage(const State<Page>& page) const {
    FrameLimits labelWidth;
    labelWidth.minWidth = 112;
    AnyView badge = HStack(VerticalAlignment::center, 8,
                           {applicationIcon(26), Text("Welcome to Kestrow").font(Font{13, Weight::semibold, FontDesign::rounded})})
                        .padding(kit::EdgeInsets{6, 11, 6, 11})
                        .background(ShapeStyle::of(Material::thin), Capsule(CornerStyle::continuous))
                        .overlay(Capsule(CornerStyle::continuous).stroke(colors::separator.multipliedAlpha(0.55), 0.5));
    AnyView label = HStack(VerticalAlignment::center, 7,
                           {Text("Continue"), Image("arrow.right").font(Font::caption().weighted(Weight::semibold))})
                        .frame(labelWidth);
    // Continue only moves to the privacy page and requests nothing; access is first asked for by
    // the button there. It is also the default action, so the keyboard can trigger it.
    AnyView next = Button(label, [page] {
                       kit::assertMainThread();
                       withAnimation(Animation::easeInOut(continueDuration), [&] { page.set(Page::privacy); });
                   })
                       .buttonStyle(ButtonStyle::borderedProminent)
                       .controlSize(ControlSize::large)
                       .keyboardShortcut(KeyboardShortcut::defaultAction());
    return VStack(HorizontalAlignment::center, 18,
                  {badge, AnyView(KestrowIllustration()).frame(270, 158).accessibilityHidden(),
                   VStack(HorizontalAlignment::center, 9,
                          {pageTitle("Picture-in-Picture for any Mac window.", 27).tracking(-0.4),
                           pageMessage("Select a window, pin it above everything else, and keep it live while you work.", 400)}),
                   next})
        .padding(kit::EdgeInsets{0, 42, 18, 42});
}

AnyView WelcomeView::privacyPage(const State<Page>& page) const {
    // Affects the button label only. enableAccess checks the state again when pressed, so label
    // and action agree as long as this page is rebuilt after a change.
    const bool disabled = permissionManager_->state().get() == ScreenCapturePermissionState::disabled;
    return VStack(HorizontalAlignment::center, 18,
                  {permissionBadge("hand.raised.fill", colors::blue, 68, 32, 0.25),
                   VStack(HorizontalAlignment::center, 8,
                          {pageTitle("Your screen stays on your Mac", 26),
                           pageMessage("Kestrow needs Screen Recording access so macOS can let it display the window you choose.", 410)}),
                   AnyView(PrivacyPromiseList{{"record your screen", "save captured frames", "upload captured content",
                                               "analyse window contents", "transmit captured content anywhere"}}),
                   buttonRow({cancelButton("Not Now", onComplete_),
                              primaryButton(disabled ? "Add Kestrow to System Settings" : "Enable Screen Access", enableAccess(page))})})
        .padding(kit::EdgeInsets{0, 42, 18, 42});
}

// Shown for both undecided and disabled access, with a button that runs the same handler as the
// privacy page. The setup guide below receives this file's own functions for revealing the running
// copy and opening the Applications folder.
AnyView WelcomeView::accessRequiredPage(const State<Page>& page) const {
    AnyView card(PermissionMessage{
        "rectangle.on.rectangle.slash", colors::orange, "Kestrow needs Screen Access",
        "Let macOS add Kestrow to Screen & System Audio Recording, then turn it on. Kestrow checks automatically when you return.",
        buttonRow({cancelButton("Not Now", onComplete_), primaryButton("Add Kestrow to System Settings", enableAccess(page))})});
    return VStack(HorizontalAlignment::center, 22,
                  {card, AnyView(PermissionSetupGuide(onboarding::runningApplicationPath(), revealApplication, openApplicationsFolder))})
        .padding(kit::EdgeInsets{0, 42, 24, 42});
}

AnyView WelcomeView::cameraPage(const State<Page>& page) const {
    // Covers a flow started at camera setup without a manager: the page value stays camera, but
    // the ready content is shown in its place.
    if (!cameraPermissionManager_) return readyPage();
    auto onCameraSetupComplete = onCameraSetupComplete_;
    // Finishing the camera step first notifies the owner, if a callback was given, and then moves
    // to the ready page. The closure holds copies of both the callback and the page handle, as it
    // runs after this function has returned.
    return AnyView(CameraSetupView(
        cameraPermissionManager_,
        [onCameraSetupComplete, page] {
            kit::assertMainThread();
            if (onCameraSetupComplete) onCameraSetupComplete();
            withAnimation(Animation::easeInOut(stateChangeDuration), [&] { page.set(Page::ready); });
        },
        onOpenCameraSettings_));
}

// Takes no page handle because the flow ends here: the only button hands over to
// onPinFirstWindow_.
AnyView WelcomeView::readyPage() const {
    return AnyView(PermissionMessage{"checkmark.circle.fill", colors::green, "You’re ready",
                                     "Press " + shortcutName_ + " at any time to pin a window.",
                                     primaryButton("Pin My First Window", onPinFirstWindow_, true)});
}

// None of these buttons changes the page; each calls back to the owner. If the permission state
// changes while this page is up, the handler in body still moves the flow.
AnyView WelcomeView::restartPage() const {
    return AnyView(PermissionMessage{
        "arrow.clockwise.circle.fill", colors::orange, "One quick restart",
        "Kestrow still can’t use screen access in this process. If you enabled it, macOS just needs Kestrow to restart.",
        buttonRow({cancelButton("Not Now", onComplete_), plainButton("Open System Settings", onOpenSystemSettings_),
                   primaryButton("Restart Kestrow", onRestart_, true)})});
}

AnyView WelcomeView::pageContent(const State<Page>& page) const {
    switch (page.get()) {
    case Page::welcome: return welcomePage(page);
    case Page::privacy: return privacyPage(page);
    case Page::accessRequired: return accessRequiredPage(page);
    case Page::camera: return cameraPage(page);
    case Page::ready: return readyPage();
    case Page::restartRequired: return restartPage();
    }
    return AnyView();
}

// Rebuilds the whole view from two inputs, the page kept in the scope and the state published by
// the manager. initialPage_ is only the starting value for the page; later values come from
// page.set.
AnyView WelcomeView::body(Scope& scope) const {
    kit::assertMainThread();
    auto page = scope.state(initialPage_);
    scope.observe(*permissionManager_);
    const ScreenCapturePermissionState state = permissionManager_->state().get();
    const Page current = page.get();
    // The change handler below captures this copy instead of this, so it can call
    // pageForStateChange after the current view object is gone. The copy shares the managers
    // through their shared pointers.
    const WelcomeView self = *this;

    // The page name as id makes each page a separate view rather than an update of the previous
    // one, which is what gives the transition something to insert and remove. New pages come in
    // from the trailing edge and old ones leave towards the leading edge.
    AnyView area = pageContent(page)
                       .frameMax()
                       .id(std::string(pageName(current)))
                       .transition(Transition::asymmetric(Transition::move(Edge::trailing).combined(Transition::opacity()),
                                                          Transition::move(Edge::leading).combined(Transition::opacity())));
    const bool showsIndicator = current == Page::welcome || current == Page::privacy;
    AnyView content = VStack(HorizontalAlignment::center, 0, {area, If(showsIndicator, stepIndicator(current))})
                          .padding(Edges::of(Edge::top), 24)
                          .onChange<ScreenCapturePermissionState>(
                              state, [self, page](const ScreenCapturePermissionState&, const ScreenCapturePermissionState& now) {
                                  kit::assertMainThread();
                                  // A state change must not pull the user out of the introduction,
                                  // so it is ignored on these two pages. For example, access
                                  // enabled while the privacy page is showing leaves that page up,
                                  // whereas the same change on accessRequired moves to camera, or
                                  // to ready without a camera manager.
                                  if (page.get() == Page::welcome || page.get() == Page::privacy) return;
                                  Page next = self.pageForStateChange(now);
                                  withAnimation(Animation::easeInOut(stateChangeDuration), [&] { page.set(next); });
                              });
    // The backdrop comes first in the stack so that it lies behind the content.
    return ZStack({AnyView(WelcomeBackdrop()), content});
}

} // namespace kestrow
