/*
 * Drives the window picker from request to outcome on a simulated desktop and a simulated clock.
 * The coordinator asks the client to present; the client shows its host panel, waits for the
 * application to come to the front and then opens the picker. The desktop plays the user and the
 * system by choosing, cancelling or failing, and the answer returns through queued main-thread
 * work as one event. The panel's Finder button is a second route that looks a window up without
 * the picker. Tests must run the main loop after each answer before they read the events.
 */
#include "Capture/ContentPickerCoordinator.hpp"
#include "Capture/PickerPresentationHostPanel.hpp"
#include "Capture/SystemContentSharingPickerClient.hpp"

#include "kit/app/Application.hpp"
#include "kit/capture/StreamError.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/ProcessInfo.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kestrow::ContentPickerCoordinator;
using kestrow::SystemContentSharingPickerClient;
using kit::ActivationPolicy;
using kit::MainLoop;
using kit::Rect;
using Event = ContentPickerCoordinator::Event;

constexpr std::int32_t kFinderPID = 300;
constexpr std::uint32_t kFinderWindow = 41;
constexpr std::int32_t kEditorPID = 400;

// The stream type belongs to the capture pipeline; here only its identity matters.
std::shared_ptr<kit::Stream> opaqueStream() {
    auto token = std::make_shared<int>(0);
    // The aliasing constructor shares ownership of the int while presenting its address as a
    // stream. Each call gives a distinct non-null pointer that can be compared and stored but must
    // not be dereferenced.
    return std::shared_ptr<kit::Stream>(token, reinterpret_cast<kit::Stream*>(token.get()));
}

// Turns an event into text so that a whole sequence can be compared at once, order and count
// included. An event that matches none of the tested cases is reported as cancelled.
std::string describe(const Event& e) {
    if (e.getIf<Event::Selected>()) return "selected";
    if (e.getIf<Event::SelectionChanged>()) return "selectionChanged";
    if (auto* f = e.getIf<Event::Failed>()) {
        if (auto* u = f->issue.getIf<kestrow::ScreenCaptureIssue::Unexpected>()) return "failed(unexpected: " + u->text + ")";
        if (f->issue.is<kestrow::ScreenCaptureIssue::PermissionDenied>()) return "failed(permissionDenied)";
        if (f->issue.is<kestrow::ScreenCaptureIssue::SourceUnavailable>()) return "failed(sourceUnavailable)";
        return "failed(other)";
    }
    return "cancelled";
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainLoop::main().reset();
        // The desktop is created before the client and coordinator that work on it, and TearDown
        // releases them in the reverse order.
        desktop = std::make_unique<kit::sim::SimDesktop>();
        desktop->addApplication({kFinderPID, "Finder", "com.apple.finder"});
        desktop->addApplication({kEditorPID, "Editor", "com.example.editor"});
        // At 400 x 300, on layer 0 and opaque, this window passes the Finder search, so the
        // shortcut button is available unless a test changes the window.
        desktop->addWindow({kFinderWindow, "Documents", kFinderPID, 0, 1, {200, 200, 400, 300}, true});
        desktop->deactivateApplication(kEditorPID);
        // This is the first policy change the desktop records, which is why
        // policyChangesSinceSetUp skips one entry.
        kit::Application::shared().setActivationPolicy(ActivationPolicy::accessory);
        client = SystemContentSharingPickerClient::make();
        coordinator = ContentPickerCoordinator::make(client, std::string("com.kestrow.test"));
        coordinator->onEvent = [this](const Event& e) { events.push_back(describe(e)); };
    }
    void TearDown() override {
        coordinator.reset();
        client.reset();
        desktop.reset();
        MainLoop::main().reset();
    }

    // Presents and lets the foreground wait run out.
    void presentAndWait(std::shared_ptr<kit::Stream> stream = nullptr) {
        if (stream) coordinator->presentWindowPicker(stream);
        else coordinator->presentWindowPicker();
        // One second covers the longest wait: 30 checks 16 ms apart plus 80 ms make 0.56 s.
        MainLoop::main().advance(1);
    }
    std::vector<ActivationPolicy> policyChangesSinceSetUp() const {
        auto all = desktop->activationPolicyChanges();
        // Needs at least one recorded change, which SetUp provides; on an empty list the iterator
        // would start past the end.
        return {all.begin() + 1, all.end()};
    }

    std::unique_ptr<kit::sim::SimDesktop> desktop;
    std::shared_ptr<SystemContentSharingPickerClient> client;
    std::shared_ptr<ContentPickerCoordinator> coordinator;
    std::vector<std::string> events;
};

TEST_F(PickerTest, ConfigurationIsSingleWindowExcludingOurOwnBundle) {
    // The coordinator built in SetUp has already configured the shared picker, so nothing has to
    // be presented here.
    auto config = kit::ContentSharingPicker::shared().defaultConfiguration();
    EXPECT_EQ(config.allowedPickerModes, kit::picker_mode::singleWindow);
    EXPECT_TRUE(config.allowsChangingSelectedContent);
    EXPECT_EQ(config.excludedBundleIDs, (std::vector<std::string>{"com.kestrow.test"}));
    EXPECT_FALSE(kit::ContentSharingPicker::shared().maximumStreamCount());
    EXPECT_FALSE(desktop->isPickerActive());

    // A second coordinator configures the same shared picker again. Without a bundle identifier
    // the exclusion list has to become empty rather than keep the earlier entry.
    auto without = ContentPickerCoordinator::make(SystemContentSharingPickerClient::make(), std::nullopt);
    EXPECT_TRUE(kit::ContentSharingPicker::shared().defaultConfiguration().excludedBundleIDs.empty());
}

TEST_F(PickerTest, EachOutcomeGivesExactlyOneEventAndLeavesThePickerInactive) {
    struct Case {
        const char* name;
        bool forStream;
        // Plays the user's or the system's answer. The stream argument is null in the cases that
        // do not present for an existing stream.
        std::function<void(kit::sim::SimDesktop&, const std::shared_ptr<kit::Stream>&)> answer;
        std::string expected;
    } cases[] = {
        {"a window for a new pin", false,
         [](auto& d, auto&) { d.pickerChoosesWindow(d.shareableWindow(kFinderWindow)); }, "selected"},
        {"a window for an existing stream", true,
         [](auto& d, auto& s) { d.pickerChoosesWindow(d.shareableWindow(kFinderWindow), s); }, "selectionChanged"},
        {"a display", false, [](auto& d, auto&) { d.pickerChoosesDisplay(); },
         "failed(unexpected: The system picker returned non-window content.)"},
        {"a dismissal", false, [](auto& d, auto&) { d.pickerCancels(); }, "cancelled"},
        {"a start failure", false, [](auto& d, auto&) { d.pickerFailsToStart(kit::stream_error::kUserDeclined); },
         "failed(permissionDenied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one coordinator and client, so each pass also shows that the previous
        // outcome left them ready to present again.
        events.clear();
        auto stream = c.forStream ? opaqueStream() : nullptr;
        presentAndWait(stream);
        ASSERT_TRUE(desktop->isPickerActive());
        ASSERT_FALSE(desktop->pickerPresentations().empty());
        // For a new pin both sides are null, which shows that the overload without a stream was
        // taken.
        EXPECT_EQ(desktop->pickerPresentations().back().stream, stream);
        EXPECT_EQ(desktop->pickerPresentations().back().style, kit::PickerContentStyle::window);
        c.answer(*desktop, stream);
        EXPECT_TRUE(events.empty()) << "observers only start main-thread work";
        // The observer callback merely queues its work; this run delivers the event and performs
        // the cleanup checked below.
        MainLoop::main().runUntilIdle();
        EXPECT_EQ(events, (std::vector<std::string>{c.expected}));
        EXPECT_FALSE(desktop->isPickerActive());
        EXPECT_FALSE(coordinator->isPresenting());
        EXPECT_FALSE(client->presentationHostPanel()->isVisible());
        EXPECT_EQ(kit::Application::shared().activationPolicy(), ActivationPolicy::accessory);
    }
}

// Using the shortcut switches the picker off, and the picker may answer that with a cancellation
// the user did not ask for. One such cancellation is ignored for a second, so that a successful
// pin is not followed by a false cancel.
TEST_F(PickerTest, ShortcutEventSwallowsOneCancellationWithinASecond) {
    struct Case {
        const char* name;
        double firstCancelAfter;
        std::vector<std::string> expected;  // after the shortcut, the first and a second cancellation
    } cases[] = {
        {"0.5 s later: swallowed, the next one counts", 0.5, {"selected", "cancelled"}},
        {"1.5 s later: counts", 1.5, {"selected", "cancelled", "cancelled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        presentAndWait();
        ASSERT_TRUE(client->presentationHostPanel()->finderFallbackButton()->isEnabled());
        client->presentationHostPanel()->finderFallbackButton()->performClick();
        EXPECT_FALSE(desktop->isPickerActive()) << "the shortcut deactivates the picker at once";
        // The changed title and the disabled state take effect within the click, before the main
        // loop runs, so a second click cannot start another lookup.
        EXPECT_EQ(client->presentationHostPanel()->finderFallbackButton()->title(), "Pinning Finder Window…");
        EXPECT_FALSE(client->presentationHostPanel()->finderFallbackButton()->isEnabled());
        // The first run lets the lookup be requested, the answer follows, and the second run
        // delivers the selected event. Answering earlier would find no request waiting.
        MainLoop::main().runUntilIdle();
        desktop->resolveShareableContent();
        MainLoop::main().runUntilIdle();
        MainLoop::main().advance(c.firstCancelAfter);
        // After 0.5 s this cancellation is swallowed and the next one is reported, giving one
        // cancelled event. After 1.5 s the grace period is over and both are reported.
        desktop->pickerCancels();
        MainLoop::main().runUntilIdle();
        desktop->pickerCancels();
        MainLoop::main().runUntilIdle();
        EXPECT_EQ(events, c.expected);
        // Lets the one-second grace period run out, so that it cannot swallow a cancellation in
        // the next case.
        MainLoop::main().advance(2);
    }
}

TEST_F(PickerTest, ShortcutFailuresAreReported) {
    struct Case {
        const char* name;
        std::function<void(kit::sim::SimDesktop&)> answer;
        std::string expected;
    } cases[] = {
        {"the window went away", [](auto& d) { d.resolveShareableContent({}); }, "failed(sourceUnavailable)"},
        {"a window of that number from another application",
         [](auto& d) {
             // The number matches but the owner does not. The lookup has to compare the owning
             // process as well, because the number alone would pin a window of the editor.
             auto w = d.shareableWindow(kFinderWindow);
             w.owningApplication = kit::RunningApplicationInfo{kEditorPID, "Editor", "com.example.editor"};
             d.resolveShareableContent({w});
         },
         "failed(sourceUnavailable)"},
        {"the lookup was declined", [](auto& d) { d.failShareableContent(kit::stream_error::kUserDeclined); },
         "failed(permissionDenied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        presentAndWait();
        client->presentationHostPanel()->finderFallbackButton()->performClick();
        // The lookup has to be pending before the case can answer it.
        MainLoop::main().runUntilIdle();
        c.answer(*desktop);
        MainLoop::main().runUntilIdle();
        EXPECT_EQ(events, (std::vector<std::string>{c.expected}));
        // A failed shortcut ends the presentation just as a picker outcome does, so the panel must
        // not stay behind.
        EXPECT_FALSE(client->presentationHostPanel()->isVisible());
        MainLoop::main().advance(2);
    }
}

TEST_F(PickerTest, ShortcutBeforeThePickerAppearsKeepsItFromAppearing) {
    coordinator->presentWindowPicker();
    // Runs the ready work without moving the clock, so the 80 ms delay before presenting is still
    // pending when the button is clicked.
    MainLoop::main().runUntilIdle();
    client->presentationHostPanel()->finderFallbackButton()->performClick();
    // Longer than the longest possible foreground wait, so a presentation that had not been called
    // off would have shown up by now.
    MainLoop::main().advance(1);
    EXPECT_TRUE(desktop->pickerPresentations().empty());
}

TEST_F(PickerTest, ActivationPolicyIsRegularOnlyWhilePresentingAndTheFirstRememberedIsRestored) {
    presentAndWait();
    EXPECT_EQ(kit::Application::shared().activationPolicy(), ActivationPolicy::regular);
    // A second presentation without an outcome keeps the policy found first.
    presentAndWait();
    // By now the current policy is regular. Had the second request remembered that one, the
    // application would stay regular after the picker closes.
    EXPECT_EQ(client->previousActivationPolicy(), ActivationPolicy::accessory);
    desktop->pickerCancels();
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(kit::Application::shared().activationPolicy(), ActivationPolicy::accessory);
    // Two changes for two requests: the second found the application already regular and did not
    // switch it again.
    EXPECT_EQ(policyChangesSinceSetUp(), (std::vector<ActivationPolicy>{ActivationPolicy::regular, ActivationPolicy::accessory}));

    kit::Application::shared().setActivationPolicy(ActivationPolicy::regular);
    // Counted after the test's own switch to regular, so that change is not mistaken for one made
    // by the client.
    auto before = desktop->activationPolicyChanges().size();
    presentAndWait();
    desktop->pickerCancels();
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(desktop->activationPolicyChanges().size(), before) << "a regular application is never switched";
}

TEST_F(PickerTest, ForegroundWaitChecksAtMostThirtyTimesThenPresentsAfter80ms) {
    // The expected times follow from the checks. Success at the first check leaves just the 80 ms
    // delay. Success at the fifth comes after four gaps of 16 ms, so 0.064 + 0.08 = 0.144 s.
    // Without success each of the 30 checks is followed by a gap, so 0.48 + 0.08 = 0.56 s, and the
    // picker is presented anyway.
    struct Case {
        const char* name;
        kit::sim::ActivationBehavior behavior;
        int checks;            // polls of the active state by the wait
        double presentsAfter;  // seconds after the request
    } cases[] = {
        // The host panel is key and the application in front at the first check.
        {"in front at once", kit::sim::ActivationBehavior::immediately(), 1, 0.08},
        {"in front at the fifth check", kit::sim::ActivationBehavior::afterPolls(5), 5, 4 * 0.016 + 0.08},
        {"never in front", kit::sim::ActivationBehavior::never(), 30, 30 * 0.016 + 0.08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each case, since the previous presentation may have brought the application
        // to the front.
        desktop->deactivateApplication(kEditorPID);
        desktop->setActivationBehavior(c.behavior);
        auto presentations = desktop->pickerPresentations().size();
        // The desktop's counters run on across the cases, so differences are compared, not totals.
        auto pollsBefore = desktop->isActivePollCount();
        double start = MainLoop::main().now();
        coordinator->presentWindowPicker();
        MainLoop::main().runUntilIdle();
        // Stepping from timer to timer stops the clock at the exact moment of presentation. The
        // two-second limit ends the loop if the picker does not come up, and the assertion ends it
        // if no timer is left.
        while (desktop->pickerPresentations().size() == presentations && MainLoop::main().now() - start < 2) {
            ASSERT_TRUE(MainLoop::main().advanceToNextTimer());
        }
        // The tolerance absorbs rounding from adding up many 16 ms steps.
        EXPECT_NEAR(MainLoop::main().now() - start, c.presentsAfter, 1e-6);
        EXPECT_EQ(desktop->isActivePollCount() - pollsBefore, c.checks);
        EXPECT_FALSE(client->hasPendingPresentation());
        desktop->pickerCancels();
        MainLoop::main().runUntilIdle();
    }
}

TEST_F(PickerTest, WithoutAnOutcomeThePolicyAndPanelAreRestoredAfter120Seconds) {
    presentAndWait();
    // With the second spent in presentAndWait this makes 119 s, just short of the limit. The next
    // step goes to 120.5 s, just past it.
    MainLoop::main().advance(118);
    EXPECT_EQ(kit::Application::shared().activationPolicy(), ActivationPolicy::regular);
    EXPECT_TRUE(client->presentationHostPanel()->isVisible());
    MainLoop::main().advance(1.5);
    EXPECT_EQ(kit::Application::shared().activationPolicy(), ActivationPolicy::accessory);
    EXPECT_FALSE(client->presentationHostPanel()->isVisible());
    EXPECT_TRUE(desktop->isPickerActive()) << "the picker's flag is not touched";
    // The timeout restores the policy and hides the panel but does not count as an outcome. The
    // coordinator still waits, so a late cancellation is reported as usual.
    EXPECT_TRUE(coordinator->isPresenting());
    desktop->pickerCancels();
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"cancelled"}));
}

// The panel is centred on the screen under the pointer, 18 below the top of its visible area. On
// the second screen that area reaches from -100 to 670, so a panel 68 high starts at 670 - 68 - 18
// = 584, and its left edge is 1440 + 600 - 235 = 1805. The height is 104 with the Finder button
// and 68 without it.
TEST_F(PickerTest, HostPanelSizeFollowsTheFinderWindowAndSitsUnderThePointersScreen) {
    auto second = desktop->addScreen({1440, -100, 1200, 800}, Rect{1440, -100, 1200, 770}, 2);
    (void)second;
    struct Case {
        const char* name;
        // Both sides have a minimum, 160 wide and 120 high. The second case fails on its width of
        // 150 and the third on its height of 100, so neither offers the button.
        Rect finderFrame;
        kit::Point mouse;
        double height;
        bool buttonShown;
        kit::Point origin;
    } cases[] = {
        {"Finder window, pointer on the first screen", {200, 200, 400, 300}, {100, 100}, 104, true,
         {720 - 235, 875 - 104 - 18}},
        {"small Finder window, pointer on the second screen", {200, 200, 150, 300}, {2000, 300}, 68, false,
         {1440 + 600 - 235, 670 - 68 - 18}},
        {"pointer on no screen falls back to the main one", {200, 200, 400, 100}, {-500, -500}, 68, false,
         {720 - 235, 875 - 68 - 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->updateWindow({kFinderWindow, "Documents", kFinderPID, 0, 1, c.finderFrame, true});
        desktop->setMouseLocation(c.mouse);
        // The frame is read straight after this call, so the panel has to be sized and placed
        // before the main loop runs.
        coordinator->presentWindowPicker();
        auto panel = client->presentationHostPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->frame().size, (kit::Size{470, c.height}));
        EXPECT_EQ(panel->frame().origin, c.origin);
        EXPECT_EQ(!panel->finderFallbackButton()->isHidden(), c.buttonShown);
        EXPECT_TRUE(panel->isVisible());
        // Lets the picker open, so that the cancellation ends this presentation before the next
        // case moves the window.
        MainLoop::main().advance(1);
        desktop->pickerCancels();
        MainLoop::main().runUntilIdle();
    }
}

TEST_F(PickerTest, HostPanelIsABorderlessAllSpacesPanelWithItsTexts) {
    coordinator->presentWindowPicker();
    auto panel = client->presentationHostPanel();
    EXPECT_EQ(panel->styleMask(), kit::style_mask::borderless);
    EXPECT_EQ(panel->level(), kit::window_level::normal);
    EXPECT_EQ(panel->collectionBehavior(), kit::collection_behavior::canJoinAllSpaces |
                                               kit::collection_behavior::transient |
                                               kit::collection_behavior::fullScreenAuxiliary);
    EXPECT_FALSE(panel->isOpaque());
    EXPECT_TRUE(panel->hasShadow());
    EXPECT_FALSE(panel->isReleasedWhenClosed());
    EXPECT_EQ(panel->accessibilityLabel(), "Choose a window to pin");
    // The panel takes keyboard focus without becoming the main window, although it is borderless.
    EXPECT_TRUE(panel->isKeyWindow());
    EXPECT_FALSE(panel->isMainWindow());
    EXPECT_EQ(panel->finderFallbackButton()->toolTip(),
              std::optional<std::string>("Pins the Finder window that was in front when you opened the picker"));

    // The Finder button is reachable by a click of the simulated user.
    panel->contentView()->layoutSubtreeIfNeeded();
    auto* button = panel->finderFallbackButton().get();
    auto centre = button->convertToScreen({button->bounds().midX(), button->bounds().midY()});
    desktop->click(centre);
    EXPECT_EQ(button->title(), "Pinning Finder Window…");
    // The caller owns the rendered surface and has to destroy it.
    auto* image = desktop->render(*panel);
    EXPECT_EQ(kit::pixelAt(image, 1, 1).alpha, 0) << "rounded corners";
    cairo_surface_destroy(image);
}

// Shows which window list entries the Finder search rejects and which it tolerates. The list runs
// from front to back and the first acceptable entry wins, so the returned number tells whether the
// entry under test was skipped.
TEST(FrontmostFinderWindow, SkipsEveryKindOfBadEntry) {
    MainLoop::main().reset();
    // This test does without the fixture, so it creates its own desktop and resets the main loop
    // itself.
    kit::sim::SimDesktop desktop;
    using E = kit::WindowListEntry;
    // A complete entry that passes each check. A case spoils one field of it, so a rejection can
    // be traced to that field.
    auto good = [](std::int64_t number) {
        E e;
        e.ownerPID = std::int64_t{kFinderPID};
        e.layer = std::int64_t{0};
        e.alpha = 1.0;
        e.number = number;
        e.bounds = E::boundsDictionary({0, 0, 400, 300});
        e.ownerName = std::string("Finder");
        return e;
    };
    // The owner name stays Finder in that case, so the process identifier alone has to rule the
    // entry out.
    auto own = std::int64_t{kit::ProcessInfo::processIdentifier()};
    struct Case {
        const char* name;
        std::function<void(E&)> spoil;
    } cases[] = {
        {"owner pid missing", [](E& e) { e.ownerPID.reset(); }},
        {"owner pid of the wrong type", [](E& e) { e.ownerPID = std::string("300"); }},
        {"our own window", [own](E& e) { e.ownerPID = own; }},
        {"layer missing", [](E& e) { e.layer.reset(); }},
        {"layer not 0", [](E& e) { e.layer = std::int64_t{25}; }},
        {"layer of the wrong type", [](E& e) { e.layer = std::string("0"); }},
        {"alpha 0", [](E& e) { e.alpha = 0.0; }},
        {"alpha negative", [](E& e) { e.alpha = -1.0; }},
        {"window number missing", [](E& e) { e.number.reset(); }},
        {"window number of the wrong type", [](E& e) { e.number = 3.5; }},
        {"window number negative", [](E& e) { e.number = std::int64_t{-4}; }},
        {"bounds missing", [](E& e) { e.bounds.reset(); }},
        {"bounds not a rectangle", [](E& e) { e.bounds = std::string("{{0,0},{400,300}}"); }},
        {"bounds without a height", [](E& e) { e.bounds = kit::WindowBoundsDictionary{{"X", 0}, {"Y", 0}, {"Width", 400}}; }},
        {"narrower than 160", [](E& e) { e.bounds = E::boundsDictionary({0, 0, 159, 300}); }},
        {"lower than 120", [](E& e) { e.bounds = E::boundsDictionary({0, 0, 400, 119}); }},
        {"owner name missing", [](E& e) { e.ownerName.reset(); }},
        {"owner name of the wrong type", [](E& e) { e.ownerName = std::int64_t{1}; }},
        {"another owner", [](E& e) { e.ownerName = std::string("Finder Helper"); }},
    };
    for (const auto& c : cases) {
        E bad = good(10);
        c.spoil(bad);
        // Window 10 stands in front of window 20. The result 20 shows that the bad entry was
        // skipped and that the search went on instead of giving up.
        desktop.setWindowListOverride(std::vector<E>{bad, good(20)});
        EXPECT_EQ(SystemContentSharingPickerClient::frontmostFinderWindowID(), 20u) << c.name;
    }

    // Changes that must not cost an entry its place. Alpha counts against a window just when it is
    // a number of zero or less, so a missing alpha or the text 0 is ignored. The minimum size is
    // inclusive.
    struct Kept {
        const char* name;
        std::function<void(E&)> change;
    } kept[] = {
        {"alpha missing", [](E& e) { e.alpha.reset(); }},
        {"alpha of the wrong type", [](E& e) { e.alpha = std::string("0"); }},
        {"layer given as a whole floating-point number", [](E& e) { e.layer = 0.0; }},
        {"exactly 160 × 120", [](E& e) { e.bounds = E::boundsDictionary({0, 0, 160, 120}); }},
    };
    for (const auto& k : kept) {
        E entry = good(10);
        k.change(entry);
        desktop.setWindowListOverride(std::vector<E>{entry, good(20)});
        EXPECT_EQ(SystemContentSharingPickerClient::frontmostFinderWindowID(), 10u) << k.name;
    }

    // A list that cannot be obtained and a list without entries both give no window.
    desktop.setWindowListOverride(std::nullopt);
    EXPECT_FALSE(SystemContentSharingPickerClient::frontmostFinderWindowID()) << "no window list";
    desktop.setWindowListOverride(std::vector<E>{});
    EXPECT_FALSE(SystemContentSharingPickerClient::frontmostFinderWindowID());
    MainLoop::main().reset();
}

TEST_F(PickerTest, FinderWindowBehindAnotherApplicationIsStillFound) {
    // The editor window is larger and also on layer 0, so the owner is what makes the search pass
    // over it.
    desktop->addWindow({50, "Editor", kEditorPID, 0, 1, {0, 0, 800, 600}, true});
    EXPECT_EQ(SystemContentSharingPickerClient::frontmostFinderWindowID(), kFinderWindow);
}

TEST_F(PickerTest, CoordinatorChecksItsInputs) {
    int touches = 0;
    // Counts the calls that set the picker's active state and ignores the rest of the client
    // interface.
    struct CountingClient : kestrow::ContentSharingPickerClient {
        int* touches;
        void configure(kit::ContentSharingPickerConfiguration, std::shared_ptr<kit::ContentSharingPickerObserver>,
                       std::function<void(kestrow::ContentSharingPickerClientEvent)>) override {}
        void setActive(bool) override { ++*touches; }
        void presentWindowPicker() override {}
        void presentWindowPicker(std::shared_ptr<kit::Stream>) override {}
        void finishPresentation() override {}
    };
    auto counting = std::make_shared<CountingClient>();
    // Has to be set before the coordinator is made, because construction already calls setActive.
    counting->touches = &touches;
    auto c = ContentPickerCoordinator::make(counting, std::nullopt);
    EXPECT_EQ(touches, 1) << "construction leaves the picker inactive";
    c->setHasActiveCaptureResources(false);
    EXPECT_EQ(touches, 1) << "an unchanged value does not touch the picker";
    c->setHasActiveCaptureResources(true);
    EXPECT_EQ(touches, 2);

    // An observer call after the coordinator was released does nothing.
    std::vector<std::string> late;
    c->onEvent = [&](const Event& e) { late.push_back(describe(e)); };
    // The cancellation is queued while the coordinator exists and runs after its release. Queued
    // work that held a strong reference would still deliver the event here.
    c->contentSharingPickerDidCancel(nullptr);
    c.reset();
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(late.empty());
}

} // namespace
