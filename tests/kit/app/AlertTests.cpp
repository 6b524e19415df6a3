/*
 * Runs modal alerts on a simulated desktop that answers in place of a person. A test queues
 * answers or installs a responder, calls runModal, which returns once an answer has become a
 * response code, and then reads the desktop's record of what was shown. Along the way the tests
 * check how buttons and keys map to codes, how alerts nest, which queued work runs during an alert
 * and what input other windows get. The last test has no desktop, so the headless backend answers
 * instead.
 */
#include "kit/app/Alert.hpp"
#include "kit/app/Application.hpp"
#include "kit/app/Button.hpp"
#include "kit/app/Window.hpp"
#include "kit/backend/AlertBackend.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/dispatch/Task.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::Alert;
using kit::MainLoop;
using kit::sim::SimAlertAnswer;
namespace response = kit::modal_response;

// The order of the titles fixes the codes: for {"A", "B", "C"} they are 1000, 1001 and 1002.
Alert makeAlert(std::string message, std::vector<std::string> buttons) {
    Alert alert;
    alert.setMessageText(std::move(message));
    for (auto& b : buttons) alert.addButtonWithTitle(std::move(b));
    return alert;
}

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override { MainLoop::main().reset(); }
    void TearDown() override { MainLoop::main().reset(); }
    kit::sim::SimDesktop desktop;
    // Must stay below desktop: members are initialised in declaration order, and this reference
    // comes from that object.
    kit::sim::SimAlerts& alerts = desktop.alerts();
};

TEST_F(AlertTest, ButtonsAnswerInOrderAndReturnAndEscapeFindTheirButtons) {
    struct Case {
        const char* name;
        std::vector<std::string> buttons;
        SimAlertAnswer answer;
        kit::ModalResponse expected;
    };
    // Return goes by position and Escape by title: in {"Retry", "Later", "Cancel"} Escape finds
    // the third button and gives 1002. A lone "Cancel" button is the first one too, so Return
    // gives 1000.
    const Case cases[] = {
        {"first button by response", {"Choose Window", "Cancel"}, SimAlertAnswer::response(1000), 1000},
        {"second button by response", {"Choose Window", "Cancel"}, SimAlertAnswer::response(1001), 1001},
        {"third button by title", {"A", "B", "C"}, SimAlertAnswer::button("C"), response::alertThirdButtonReturn},
        {"Return is the first button", {"OK", "Cancel"}, SimAlertAnswer::returnKey(), 1000},
        {"Escape is the button titled Cancel", {"Retry", "Later", "Cancel"}, SimAlertAnswer::escapeKey(), 1002},
        {"a first button titled Cancel takes Return", {"Cancel"}, SimAlertAnswer::returnKey(), 1000},
    };
    for (const auto& c : cases) {
        // The answer has to be queued before runModal, which uses it up before returning.
        alerts.answer(c.answer);
        Alert alert = makeAlert(c.name, c.buttons);
        EXPECT_EQ(alert.runModal(), c.expected) << c.name;
    }
    // With no button titled Cancel, Escape has no response, while the first button still owns
    // Return.
    Alert escapeless = makeAlert("no cancel", {"OK", "Later"});
    EXPECT_EQ(escapeless.responseForKeyEquivalent("\x1b"), std::nullopt);
    EXPECT_EQ(escapeless.buttons()[0].keyEquivalent, "\r");
    EXPECT_EQ(escapeless.buttons()[1].keyEquivalent, "");
}

TEST_F(AlertTest, EveryAlertIsRecordedWithWhatItShowed) {
    alerts.answer(SimAlertAnswer::button("Cancel"));
    // The record of the next alert notes this activation as activatedFirst. It counts for one
    // alert only, so the second alert below, run without its own activate, records false.
    kit::Application::shared().activate();
    Alert alert = makeAlert("Kestrow can’t capture this window", {"Choose Window", "Cancel"});
    alert.setAlertStyle(kit::AlertStyle::warning);
    alert.setInformativeText("It closed.");
    alert.setIcon(kit::AlertIcon{"exclamationmark.triangle", "Kestrow warning"});
    EXPECT_EQ(alert.runModal(), 1001);

    Alert plain = makeAlert("Couldn’t open System Settings", {"OK"});
    plain.setAlertStyle(kit::AlertStyle::critical);
    alerts.answer(1000);
    plain.runModal();

    ASSERT_EQ(alerts.alerts().size(), 2u);
    const auto& first = alerts.alerts()[0];
    EXPECT_EQ(first.style, kit::AlertStyle::warning);
    EXPECT_EQ(first.messageText, "Kestrow can’t capture this window");
    EXPECT_EQ(first.informativeText, "It closed.");
    EXPECT_EQ(first.iconName, "exclamationmark.triangle");
    EXPECT_EQ(first.iconDescription, "Kestrow warning");
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"Choose Window", "Cancel"}));
    EXPECT_TRUE(first.activatedFirst);
    EXPECT_EQ(first.response, 1001);
    const auto& second = alerts.alerts()[1];
    EXPECT_EQ(second.style, kit::AlertStyle::critical);
    EXPECT_EQ(second.iconName, std::nullopt) << "no icon: the application's";
    EXPECT_FALSE(second.activatedFirst) << "the activation belonged to the alert before";
}

TEST_F(AlertTest, QueuedAnswersComeBeforeTheResponder) {
    std::vector<std::string> asked;
    alerts.setResponder([&](const Alert& a) {
        asked.push_back(a.messageText());
        return SimAlertAnswer::response(1001);
    });
    // One queued answer serves the first alert with 1000. The queue is then empty, so the second
    // alert reaches the responder, which gives 1001 and notes "two" alone.
    alerts.answer(1000);
    Alert one = makeAlert("one", {"OK", "Cancel"});
    Alert two = makeAlert("two", {"OK", "Cancel"});
    EXPECT_EQ(one.runModal(), 1000);
    EXPECT_EQ(two.runModal(), 1001);
    EXPECT_EQ(asked, (std::vector<std::string>{"two"}));
    EXPECT_EQ(alerts.pendingAnswers(), 0u);
}

TEST_F(AlertTest, AnUnansweredAlertFailsNamingItsTitle) {
    std::vector<std::string> failures;
    // Collects the failures in place of the default handling, which would end the process.
    alerts.onFailure = [&](const std::string& m) { failures.push_back(m); };
    Alert nobody = makeAlert("Kestrow couldn’t restart automatically", {"OK"});
    // After the failure is reported, runModal still returns, with the first button's code.
    EXPECT_EQ(nobody.runModal(), 1000);
    // Naming a button that the alert doesn't have fails in the same way as giving no answer.
    alerts.answer(SimAlertAnswer::button("Retry"));
    Alert wrong = makeAlert("Pin limit", {"OK"});
    wrong.runModal();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("Kestrow couldn’t restart automatically"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("Pin limit"), std::string::npos) << failures[1];
}

TEST_F(AlertTest, TheNestedLoopRunsReadyWorkBeforeTheAnswerWhenAsked) {
    // Three pieces of work are ready before the alert: a posted call, a call with no delay and a
    // task. With draining on, all three have run by the time the responder is asked, so ran is 3;
    // with it off, at least one is still waiting.
    for (bool drains : {false, true}) {
        MainLoop::main().reset();
        alerts.setDrainsReadyTasksBeforeAnswering(drains);
        int ran = 0;
        bool ranBeforeAnswer = false;
        MainLoop::main().post([&] { ++ran; });
        MainLoop::main().asyncAfter(0, [&] { ++ran; });
        auto task = kit::Task<>::run([&]() -> kit::Async<void> {
            ++ran;
            co_return;
        });
        alerts.setResponder([&](const Alert&) {
            ranBeforeAnswer = ran == 3;
            return SimAlertAnswer::returnKey();
        });
        Alert alert = makeAlert("busy", {"OK"});
        alert.runModal();
        EXPECT_EQ(ranBeforeAnswer, drains) << "drains " << drains;
        // Runs whatever is left while ran is still in scope, since the queued work holds it by
        // reference.
        MainLoop::main().runUntilIdle();
        EXPECT_EQ(ran, 3);
    }
}

TEST_F(AlertTest, AlertsNestLastInFirstOut) {
    std::vector<std::string> answered;
    // The responder re-enters itself: answering "outer" runs "inner", and the title check stops it
    // going deeper. The inner alert is answered first, yet the desktop lists the alerts in the
    // order they appeared, outer at depth 1 and inner at depth 2.
    alerts.setResponder([&](const Alert& a) {
        if (a.messageText() == "outer") {
            EXPECT_EQ(Alert::modalDepth(), 1);
            Alert inner = makeAlert("inner", {"OK"});
            inner.runModal();
            EXPECT_EQ(Alert::modalDepth(), 1);
        }
        answered.push_back(a.messageText());
        return SimAlertAnswer::returnKey();
    });
    Alert outer = makeAlert("outer", {"OK"});
    outer.runModal();
    EXPECT_EQ(answered, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_FALSE(Alert::isRunningModal());
    ASSERT_EQ(alerts.alerts().size(), 2u);
    EXPECT_EQ(alerts.alerts()[0].depth, 1);
    EXPECT_EQ(alerts.alerts()[1].depth, 2);
}

TEST_F(AlertTest, OtherWindowsGetNoInputWhileAnAlertRuns) {
    auto window = kit::Window::make({0, 0, 200, 100}, kit::style_mask::borderless);
    // The button covers x 10 to 110 and y 10 to 34 in a window at the origin, so the clicks at
    // (50, 20) land on it.
    auto button = std::make_shared<kit::Button>(kit::Rect{10, 10, 100, 24});
    int clicks = 0;
    button->setAction([&] { ++clicks; });
    window->contentView()->addSubview(button);
    window->orderFront();
    alerts.setResponder([&](const Alert&) {
        desktop.click({50, 20});
        return SimAlertAnswer::returnKey();
    });
    Alert alert = makeAlert("modal", {"OK"});
    alert.runModal();
    EXPECT_EQ(clicks, 0);
    // The same click now counts, which shows that the alert held back the earlier one and not its
    // position.
    desktop.click({50, 20});
    EXPECT_EQ(clicks, 1);

    // A backend that draws the alert as a window lets that one window through.
    alerts.setResponder([&](const Alert&) {
        Alert::setTopmostAlertWindow(window.get());
        desktop.click({50, 20});
        return SimAlertAnswer::returnKey();
    });
    // One Alert can run more than once; this run asks the newer responder, and its click takes the
    // count from 1 to 2.
    alert.runModal();
    EXPECT_EQ(clicks, 2);
}

TEST_F(AlertTest, ByDefaultAnUnansweredAlertStopsTheTestNamingItsTitle) {
    // In this style the death test starts the test program afresh for the child process instead of
    // carrying on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No onFailure is set, so the default handling ends the process, and its error output must
    // contain the alert's title.
    EXPECT_DEATH(
        {
            Alert lonely = makeAlert("Nobody answers this", {"OK"});
            lonely.runModal();
        },
        "Nobody answers this");
}

// A plain TEST, because the fixture above would create a desktop.
TEST(HeadlessAlertTest, WithoutADesktopTheFirstButtonAnswersAndTheAlertIsLogged) {
    MainLoop::main().reset();
    // The log outlives a single test: it is cleared here so that exactly one entry is expected,
    // and again at the end for later tests.
    kit::backend::clearHeadlessAlertLog();
    Alert alert = makeAlert("Headless", {"Open", "Cancel"});
    EXPECT_EQ(alert.runModal(), 1000);
    EXPECT_EQ(kit::backend::headlessAlertLog(), (std::vector<std::string>{"Headless"}));
    kit::backend::clearHeadlessAlertLog();
    MainLoop::main().reset();
}

} // namespace
