// The content-sharing picker overlay on the real desktop, driven with xdotool.
#include "support/Desktop.hpp"
#include "support/RunLoop.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Panel.hpp"
#include "kit/capture/ContentSharingPicker.hpp"
#include "kit/capture/Stream.hpp"
#include "kit/x11/X11Desktop.hpp"

#include <gtest/gtest.h>

namespace {

using e2e::Desktop;

// Records the picker's answers for the tests to poll. The callbacks and count() take the mutex;
// the tests wait for count() to reach the expected number before they look into the vector itself.
struct Outcomes : kit::ContentSharingPickerObserver {
    struct Outcome {
        std::optional<std::uint32_t> window;  // none: cancelled
        std::shared_ptr<kit::Stream> stream;
    };
    std::mutex mutex;
    std::vector<Outcome> outcomes;
    int failures = 0;
    void contentSharingPickerDidUpdate(kit::ContentFilterRef filter, std::shared_ptr<kit::Stream> stream) override {
        std::lock_guard lock(mutex);
        std::optional<std::uint32_t> id;
        if (filter && !filter->includedWindows().empty()) id = filter->includedWindows().front().windowID;
        // An update whose filter names no window is stored as id 0, not as an empty optional, so
        // it cannot be mistaken for a cancellation.
        outcomes.push_back({id.value_or(0), stream});
    }
    void contentSharingPickerDidCancel(std::shared_ptr<kit::Stream> stream) override {
        std::lock_guard lock(mutex);
        outcomes.push_back({std::nullopt, stream});
    }
    void contentSharingPickerStartDidFail(std::exception_ptr) override {
        std::lock_guard lock(mutex);
        ++failures;
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return outcomes.size();
    }
};

// Runs the picker against a real foreign window, an xlogo client started for each test. Input
// comes from xdotool as real pointer and key events, and the tests see the overlay from outside,
// through its pointer grab and the answers given to the observer.
class Picker : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        kit::Application::shared().reset();
        kit::ContentSharingPicker::shared().reset();
        desktop = kit::x11::X11Desktop::start(Desktop::shared().displayName());
        ASSERT_TRUE(desktop);
        auto client = Desktop::shared().launch({"xlogo", "-title", "kestrow pick", "-geometry", "300x200+100+100"});
        ASSERT_TRUE(client);
        logo = *client;
        kit::ContentSharingPicker::shared().addObserver(outcomes);
        kit::ContentSharingPicker::shared().setActive(true);
    }
    // The picker is switched off and the panels released first; the loop then runs briefly while
    // the desktop still exists, so pending work can finish before the shutdown. The null check
    // covers a SetUp that failed early, as TearDown runs even then.
    void TearDown() override {
        kit::ContentSharingPicker::shared().setActive(false);
        kit::ContentSharingPicker::shared().reset();
        panels.clear();
        e2e::runLoopFor(0.05);
        Desktop::shared().terminate(logo.pid);
        if (desktop) desktop->shutdown();
        desktop.reset();
        kit::Application::shared().reset();
        kit::MainLoop::main().reset();
    }

    // Whether someone holds the pointer: a grab of our own fails while the overlay is up.
    bool pointerIsGrabbed() {
        auto& c = Desktop::shared().connection();
        // The grab is tried on the test desktop's own connection, so a grab held by the overlay's
        // client answers ALREADY_GRABBED. A missing reply or another status counts as not held.
        auto* reply = xcb_grab_pointer_reply(c.xcb(),
                                             xcb_grab_pointer(c.xcb(), 0, c.root(), XCB_EVENT_MASK_BUTTON_PRESS,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                              XCB_CURRENT_TIME),
                                             nullptr);
        bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        // A probe that succeeds must be undone at once, or the test itself would hold the pointer
        // and keep the overlay from grabbing it.
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(c.xcb(), XCB_CURRENT_TIME);
        std::free(reply);
        // The ungrab has no reply to wait for, so it could stay in the output buffer without this
        // flush.
        xcb_flush(c.xcb());
        return held;
    }

    void presentAndWait(std::shared_ptr<kit::Stream> stream = nullptr) {
        auto& picker = kit::ContentSharingPicker::shared();
        if (stream) {
            picker.present(stream, kit::PickerContentStyle::window);
        } else {
            picker.present(kit::PickerContentStyle::window);
        }
        ASSERT_TRUE(e2e::runLoopUntil([&] { return pointerIsGrabbed(); })) << "the overlay did not come up";
    }

    // Moves the pointer, lets the overlay follow, then does `then` (a click or a key).
    void pointAndDo(int x, int y, std::vector<std::string> then) {
        Desktop::shared().movePointer(x, y);
        // The loop has to run between the move and the action so that the overlay sees the new
        // position first.
        e2e::runLoopFor(0.1);
        // `then` is a copy, so the caller's list is unchanged: {"click", "1"} becomes {"xdotool",
        // "click", "1"}.
        then.insert(then.begin(), "xdotool");
        Desktop::shared().command(then);
    }

    std::shared_ptr<kit::x11::X11Desktop> desktop;
    e2e::Client logo;
    std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();
    // Holds the kit windows a test opens until TearDown.
    std::vector<std::shared_ptr<kit::Panel>> panels;
};

TEST_F(Picker, TheShareButtonReturnsTheWindowUnderThePointer) {
    presentAndWait();
    // xdotool works in screen pixels, hence `pixels`. A 300 by 200 window at 100,100 is clicked at
    // 250,200.
    auto bounds = Desktop::shared().window(logo.window)->pixels;
    // The button sits in the middle of the highlighted window.
    pointAndDo(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, {"click", "1"});
    ASSERT_TRUE(e2e::runLoopUntil([&] { return outcomes->count() == 1; }));
    EXPECT_EQ(outcomes->outcomes.front().window, logo.window);
    EXPECT_EQ(outcomes->outcomes.front().stream, nullptr);
    EXPECT_TRUE(e2e::runLoopUntil([&] { return !pointerIsGrabbed(); })) << "the grab ends with the overlay";
}

TEST_F(Picker, ForAStreamTheChoiceCarriesThatStream) {
    auto info = Desktop::shared().window(logo.window);
    // The stream is never started; it only has to come back as the same object with the choice.
    auto stream = kit::Stream::create(kit::ContentFilter::forWindow({logo.window, "kestrow pick", info->bounds, {}, true}),
                                      kit::StreamConfiguration{}, {});
    presentAndWait(stream);
    auto bounds = info->pixels;
    pointAndDo(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, {"click", "1"});
    ASSERT_TRUE(e2e::runLoopUntil([&] { return outcomes->count() == 1; }));
    EXPECT_EQ(outcomes->outcomes.front().window, logo.window);
    EXPECT_EQ(outcomes->outcomes.front().stream, stream);
}

TEST_F(Picker, EscapeAndClicksOnEmptySpaceCancel) {
    struct Case {
        const char* name;
        int x, y;
        std::vector<std::string> action;
    };
    // Both points must stay clear of the logo, which is placed near the top left corner, and
    // inside the screen.
    const Case cases[] = {
        {"escape", 1500, 900, {"key", "Escape"}},
        {"click on the desktop", 1400, 850, {"click", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers add up over the cases, so each one waits for one more than before: 0 to 1, then
        // 1 to 2. The newest is at the back.
        auto before = outcomes->count();
        presentAndWait();
        pointAndDo(c.x, c.y, c.action);
        ASSERT_TRUE(e2e::runLoopUntil([&] { return outcomes->count() == before + 1; }));
        EXPECT_FALSE(outcomes->outcomes.back().window) << "not cancelled";
        // The old grab must be gone before the next round, or presentAndWait would take it for the
        // new overlay.
        EXPECT_TRUE(e2e::runLoopUntil([&] { return !pointerIsGrabbed(); }));
    }
}

TEST_F(Picker, ClickingOnAWindowBesideTheButtonOnlyHighlightsIt) {
    presentAndWait();
    auto bounds = Desktop::shared().window(logo.window)->pixels;
    // Ten pixels in from the corner; in a 300 by 200 window that is 140 left of and 90 above the
    // centre, where the button is.
    pointAndDo(bounds.x + 10, bounds.y + 10, {"click", "1"});
    // No answer is expected, so there is no condition to wait for; the fixed time gives a wrong
    // answer the chance to show up.
    e2e::runLoopFor(0.2);
    EXPECT_EQ(outcomes->count(), 0u);
    EXPECT_TRUE(pointerIsGrabbed()) << "the overlay stays up";
    // The same overlay must still accept a choice after the click that chose nothing.
    pointAndDo(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, {"click", "1"});
    ASSERT_TRUE(e2e::runLoopUntil([&] { return outcomes->count() == 1; }));
    EXPECT_EQ(outcomes->outcomes.front().window, logo.window);
}

TEST_F(Picker, NeverOffersAKitWindow) {
    using namespace kit;
    auto panel = Panel::make({1100, 300, 300, 200}, style_mask::titled);
    panels.push_back(panel);
    panel->orderFront();
    auto id = panel->windowNumber();
    // The panel must really be on screen first. Otherwise the click would land on empty space and
    // cancel for that reason, and the test would prove nothing about kit windows.
    ASSERT_TRUE(e2e::runLoopUntil([&] {
        auto w = Desktop::shared().window(id);
        return w && w->isOnScreen;
    }));
    presentAndWait();
    auto bounds = Desktop::shared().window(id)->pixels;
    // Where the button would be on the kit window: nothing to share there, so it cancels.
    pointAndDo(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, {"click", "1"});
    ASSERT_TRUE(e2e::runLoopUntil([&] { return outcomes->count() == 1; }));
    EXPECT_FALSE(outcomes->outcomes.front().window);
}

TEST_F(Picker, AnInactivePickerShowsNothing) {
    // Undoes the activation from SetUp; the observer stays registered, so an unwanted answer would
    // still be counted.
    kit::ContentSharingPicker::shared().setActive(false);
    kit::ContentSharingPicker::shared().present(kit::PickerContentStyle::window);
    e2e::runLoopFor(0.1);
    EXPECT_FALSE(pointerIsGrabbed());
    EXPECT_EQ(outcomes->count(), 0u);
}

} // namespace
