/*
 * Fixes the scheduling rules that tasks, timers, completions and serial queues must keep. Tasks
 * run on one main loop with a virtual clock: runUntilIdle() runs what is ready without moving
 * time, while advance() moves the clock and runs what falls due. A test therefore creates its
 * tasks, steps the loop and checks the order of events without real waiting. Serial queues use a
 * real thread and are drained before their results are read.
 */
#include "kit/dispatch/Completion.hpp"
#include "kit/dispatch/SerialQueue.hpp"
#include "kit/dispatch/Task.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using kit::Async;
using kit::MainLoop;
using kit::Task;

class TaskTest : public ::testing::Test {
protected:
    // The loop is one object for the whole process. The reset also puts the clock back to 0, which
    // tests that check absolute times rely on.
    void SetUp() override { MainLoop::main().reset(); }
    void TearDown() override { MainLoop::main().reset(); }
    MainLoop& loop = MainLoop::main();
};

TEST_F(TaskTest, NeverRunsInsideTheCallThatCreatesIt) {
    std::vector<std::string> events;
    auto task = Task<>::run([&]() -> Async<> {
        events.push_back("body");
        co_return;
    });
    events.push_back("after run");
    // Creating the task only queues its body, so a caller can finish setting up state that the
    // body uses.
    EXPECT_EQ(events, (std::vector<std::string>{"after run"}));
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"after run", "body"}));
    EXPECT_TRUE(task.isFinished());
    EXPECT_EQ(loop.unfinishedTaskCount(), 0u);
}

TEST_F(TaskTest, ReturnsValueAndRethrowsErrors) {
    auto ok = Task<int>::run([]() -> Async<int> { co_return 42; });
    auto bad = Task<int>::run([]() -> Async<int> {
        throw kit::Error("TestDomain", 7);
        // Never reached, but it makes the lambda a coroutine, so the throw happens inside the task
        // and is kept there until get().
        co_return 0;
    });
    loop.runUntilIdle();
    EXPECT_EQ(ok.get(), 42);
    EXPECT_TRUE(bad.failed());
    try {
        bad.get();
        FAIL();
    } catch (const kit::Error& e) {
        EXPECT_EQ(e.domain(), "TestDomain");
        EXPECT_EQ(e.code(), 7);
    }
}

TEST_F(TaskTest, CanBeAwaitedByManyAndAfterItEnded) {
    auto producer = Task<int>::run([]() -> Async<int> {
        co_await kit::sleep(1.0);
        co_return 5;
    });
    int sum = 0;
    auto a = Task<>::run([&]() -> Async<> { sum += co_await producer.value(); });
    auto b = Task<>::run([&]() -> Async<> { sum += co_await producer.value(); });
    loop.runUntilIdle();
    // Both waiters are suspended on the producer, which sleeps until 1.0. Its 5 then reaches each
    // of them, giving 10, and a waiter that comes after the end gets the stored 5 without the
    // clock moving, giving 15.
    EXPECT_EQ(sum, 0);
    loop.advance(1.0);
    EXPECT_EQ(sum, 10);
    auto late = Task<>::run([&]() -> Async<> { sum += co_await producer.value(); });
    loop.runUntilIdle();
    EXPECT_EQ(sum, 15);
}

TEST_F(TaskTest, CancellationWakesASleepAtOnce) {
    bool cancelledSeen = false;
    bool wokeNormally = false;
    auto task = Task<>::run([&]() -> Async<> {
        try {
            co_await kit::sleep(100.0);
            wokeNormally = true;
        } catch (const kit::CancellationError&) {
            cancelledSeen = kit::isTaskCancelled();
        }
    });
    loop.runUntilIdle();
    loop.advance(0.5);
    task.cancel();
    loop.runUntilIdle();
    EXPECT_TRUE(cancelledSeen);
    EXPECT_FALSE(wokeNormally);
    EXPECT_TRUE(task.isFinished());
    // The sleep ended through the cancel, not by reaching its deadline at 100, and its timer was
    // taken off the loop as well.
    EXPECT_DOUBLE_EQ(loop.now(), 0.5);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST_F(TaskTest, ACancelledTaskDoesNotSleepAndAwaitedTasksAreNotCancelled) {
    auto inner = Task<int>::run([]() -> Async<int> {
        co_await kit::sleep(2.0);
        co_return 1;
    });
    int got = 0;
    auto outer = Task<>::run([&]() -> Async<> { got = co_await inner.value(); });
    // Cancelled before its body has begun, the outer task still runs and still receives the value.
    // Cancelling reaches neither the task it awaits nor the await itself.
    outer.cancel();
    loop.advance(2.0);
    EXPECT_FALSE(inner.isCancelled());
    EXPECT_EQ(got, 1);
}

TEST_F(TaskTest, SleepsWakeInDeadlineOrderOnTheVirtualClock) {
    std::vector<int> order;
    auto spawn = [&](double delay, int tag) {
        // delay and tag are copied because spawn returns before the body runs; order lives in the
        // test and may be held by reference.
        return Task<>::run([&order, delay, tag]() -> Async<> {
            co_await kit::sleep(delay);
            order.push_back(tag);
        });
    };
    auto t1 = spawn(0.3, 1);
    auto t2 = spawn(0.1, 2);
    auto t3 = spawn(0.3, 3);
    loop.advance(0.2);
    EXPECT_EQ(order, (std::vector<int>{2}));
    // The clock reaches 0.3, where two sleeps fall due together; they wake in the order they were
    // started, so 1 comes before 3.
    loop.advance(0.1);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

TEST_F(TaskTest, AsyncFunctionsRunInsideTheAwaitingTask) {
    // A plain async function, not a task of its own. It shares the cancellation of the task that
    // awaits it, so cancelling that task ends this sleep, and the flag stays set after the
    // exception is swallowed.
    auto inner = []() -> Async<bool> {
        try {
            co_await kit::sleep(10);
        } catch (const kit::CancellationError&) {
        }
        co_return kit::isTaskCancelled();
    };
    bool seen = false;
    auto task = Task<>::run([&]() -> Async<> { seen = co_await inner(); });
    loop.runUntilIdle();  // starts, then sleeps
    EXPECT_FALSE(task.isFinished());
    task.cancel();
    loop.runUntilIdle();
    EXPECT_TRUE(seen);
}

TEST_F(TaskTest, YieldLetsReadyWorkRunFirst) {
    std::vector<std::string> events;
    auto task = Task<>::run([&]() -> Async<> {
        events.push_back("a1");
        loop.post([&] { events.push_back("posted"); });
        // Puts the task behind work that is already queued; without it "a2" would come before
        // "posted".
        co_await kit::yield();
        events.push_back("a2");
    });
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"a1", "posted", "a2"}));
}

TEST_F(TaskTest, CompletionResolvedFromAnotherThreadResumesOnMain) {
    auto completion = kit::Completion<int>::make();
    std::atomic<bool> onMain{false};
    int value = 0;
    auto task = Task<>::run([&]() -> Async<> {
        value = co_await completion->value();
        onMain = kit::isMainThread();
    });
    loop.runUntilIdle();
    {
        kit::SerialQueue queue("test.completion");
        queue.async([completion] { completion->resolve(9); });
        // Ensures that the value has been set on the other thread. The task itself resumes only
        // when the main loop runs next.
        queue.drain();
    }
    loop.runUntilIdle();
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(onMain);
}

TEST_F(TaskTest, ResetDestroysUnfinishedTasks) {
    auto guard = std::make_shared<int>(1);
    std::weak_ptr<int> weak = guard;
    // Moving the pointer into the capture leaves the task as its only owner, so the weak pointer
    // shows when the task's closure is destroyed.
    auto task = Task<>::run([g = std::move(guard)]() -> Async<> { co_await kit::sleep(10); });
    loop.runUntilIdle();
    // Giving up the handle does not end the task, because the loop holds it until it finishes or
    // the loop is reset.
    task = {};
    EXPECT_FALSE(weak.expired());
    loop.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(MainLoopTest, DelayedBlocksAndTimersFireInOrderWithFifoTies) {
    auto& loop = MainLoop::main();
    loop.reset();
    std::vector<int> order;
    loop.asyncAfter(0.05, [&] { order.push_back(1); });
    loop.asyncAfter(0.05, [&] { order.push_back(2); });
    auto cancelled = loop.asyncAfter(0.01, [&] { order.push_back(99); });
    loop.asyncAfter(0.0, [&] { order.push_back(0); });
    loop.cancelTimer(cancelled);
    // Only the block with delay 0.0 is due without moving the clock. The two at 0.05 later fire in
    // the order they were added, and the cancelled one, which would have come before them, never
    // does.
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{0}));
    loop.advance(0.05);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(SerialQueueTest, RunsWorkInFifoOrderOnItsOwnThread) {
    kit::SerialQueue queue("test.fifo", kit::QualityOfService::userInitiated);
    // Needs no lock: only the queue's thread writes it, and the test reads it after drain().
    std::vector<int> seen;
    std::atomic<bool> onQueue{true};
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            if (!queue.isCurrent() || kit::isMainThread()) onQueue = false;
            seen.push_back(i);
            // Added from within the queue's last item, so drain() must also wait for work that
            // running work adds: 100 + 1 entries.
            if (i == 99) queue.async([&] { seen.push_back(1000); });
        });
    }
    queue.drain();
    ASSERT_EQ(seen.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_EQ(seen.back(), 1000);
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(queue.label(), "test.fifo");
}

} // namespace
