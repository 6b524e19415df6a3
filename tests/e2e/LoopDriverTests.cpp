// The main loop on the real desktop: X events, posts from other threads, timers, signals.
#include "support/Desktop.hpp"
#include "support/RunLoop.hpp"

#include "kit/dispatch/MainLoop.hpp"
#include "kit/x11/X11LoopDriver.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

namespace {

using e2e::Desktop;

// Each test gets a fresh connection and driver, with the process-wide main loop reset and
// configured around them. The loop holds the driver by raw pointer, so TearDown resets the loop
// before it destroys the driver.
class LoopDriver : public ::testing::Test {
protected:
    void SetUp() override {
        kit::MainLoop::main().reset();
        connection = kit::x11::Connection::open(Desktop::shared().displayName());
        ASSERT_TRUE(connection);
        driver = std::make_unique<kit::x11::X11LoopDriver>(connection);
        kit::MainLoop::main().configure(std::make_shared<kit::MonotonicClock>(), driver.get());
    }
    void TearDown() override {
        kit::MainLoop::main().reset();
        driver.reset();
    }

    void runUntil(const std::function<bool()>& done) { EXPECT_TRUE(e2e::runLoopUntil(done)); }

    std::shared_ptr<kit::x11::Connection> connection;
    std::unique_ptr<kit::x11::X11LoopDriver> driver;
};

TEST_F(LoopDriver, PostsFromAnotherThreadWakeTheLoop) {
    auto& loop = kit::MainLoop::main();
    bool ran = false;
    std::thread poster([&] { loop.post([&] { ran = true; loop.quit(); }); });
    // No timer is pending: only the post can end this wait.
    loop.run();
    // The join has to come before the locals go out of scope, since the thread works on them by
    // reference, and destroying a joinable std::thread ends the process.
    poster.join();
    EXPECT_TRUE(ran);
}

TEST_F(LoopDriver, TimersFireOnTheMonotonicClock) {
    auto& loop = kit::MainLoop::main();
    // Read before the timer is set, so the measured span cannot come out shorter than the delay.
    // There is no upper bound, because a busy machine may fire late.
    double started = loop.now();
    double firedAt = 0;
    loop.asyncAfter(0.05, [&] {
        firedAt = loop.now();
        loop.quit();
    });
    loop.run();
    EXPECT_GE(firedAt - started, 0.05);
}

TEST_F(LoopDriver, HandsXEventsToTheBackendInOrder) {
    std::vector<int> types;
    // The top bit of response_type marks events sent by another client; the mask drops it, so 0x93
    // and 0x13 both count as type 19, a map notification.
    driver->onEvent = [&](const xcb_generic_event_t& e) { types.push_back(e.response_type & 0x7f); };
    auto* x = connection->xcb();
    xcb_window_t window = xcb_generate_id(x);
    // Override-redirect, so the window manager does not come between map and destroy.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, connection->root(), 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(x, window);
    xcb_destroy_window(x, window);
    runUntil([&] { return std::find(types.begin(), types.end(), XCB_DESTROY_NOTIFY) != types.end(); });
    auto mapped = std::find(types.begin(), types.end(), XCB_MAP_NOTIFY);
    auto destroyed = std::find(types.begin(), types.end(), XCB_DESTROY_NOTIFY);
    // A timeout in runUntil does not end the test. Without this check a missing destroy event
    // would be the end iterator, and the order check below would pass.
    ASSERT_NE(destroyed, types.end());
    // Also fails when no map event came, because mapped is then the end iterator.
    EXPECT_LT(mapped, destroyed);
}

TEST_F(LoopDriver, TerminationSignalsCallTheHook) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::vector<int> received;
        driver->onTerminationRequest = [&](int s) { received.push_back(s); };
        // Blocked in this thread by the driver, so it waits for the signalfd.
        raise(signal);
        runUntil([&] { return !received.empty(); });
        EXPECT_EQ(received, std::vector<int>{signal});
    }
}

TEST(LoopDriverConnection, ReportsTheLostServerOnce) {
    e2e::Desktop other;
    // A server of its own, so that killing it leaves the shared desktop running. start() gives a
    // true value on failure.
    ASSERT_FALSE(other.start({.windowManager = false, .compositor = false, .width = 320, .height = 200}));
    kit::MainLoop::main().reset();
    auto connection = kit::x11::Connection::open(other.displayName());
    ASSERT_TRUE(connection);
    kit::x11::X11LoopDriver driver(connection);
    auto& loop = kit::MainLoop::main();
    loop.configure(std::make_shared<kit::MonotonicClock>(), &driver);
    int lost = 0;
    driver.onConnectionLost = [&] {
        ++lost;
        // Quitting a little later leaves time for a second report, which would make the count 2.
        loop.asyncAfter(0.05, [&] { loop.quit(); });
    };
    // If the loss is never reported, this ends the wait after ten seconds with lost still 0.
    auto guard = loop.asyncAfter(10, [&] { loop.quit(); });
    other.killServer();
    loop.run();
    loop.cancelTimer(guard);
    EXPECT_EQ(lost, 1);
    // The driver is a local here, so the loop must let go of it before the scope ends.
    loop.reset();
}

} // namespace
