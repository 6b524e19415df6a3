/*
 * Ties coroutines to cancellable tasks driven by the main loop. A suspended coroutine is saved as
 * a Resumption, which remembers its task and restores it as current when resumed. Tasks are
 * started and awaiters woken by posting to the loop, not by nested calls. Sleeping and yielding
 * are built on the same mechanism, and cancellation surfaces as a thrown CancellationError.
 */
#include "kit/dispatch/Task.hpp"

namespace kit {

namespace detail {

namespace {
thread_local TaskStateBase* tCurrentTask = nullptr;
}

TaskStateBase* currentTask() { return tCurrentTask; }

// Saves the previous task, so nested scopes unwind correctly.
ScopedCurrentTask::ScopedCurrentTask(TaskStateBase* task) : previous_(tCurrentTask) { tCurrentTask = task; }
ScopedCurrentTask::~ScopedCurrentTask() { tCurrentTask = previous_; }

Resumption Resumption::capture(std::coroutine_handle<> h) {
    Resumption r;
    r.handle = h;
    if (auto* task = currentTask()) {
        r.task = task->weak_from_this();
        // Tells "never had a task" apart from "the task is gone", since the weak pointer is empty
        // in both cases.
        r.inTask = true;
    }
    return r;
}

void Resumption::resumeNow() const {
    if (!inTask) {
        ScopedCurrentTask scope(nullptr);
        handle.resume();
        return;
    }
    // Holding the task keeps its frames alive while they run, even if it ends here.
    auto owner = task.lock();
    // A destroyed or abandoned task has no frames left to resume, so the handle must not be
    // touched.
    if (!owner || owner->isAbandoned()) return;
    {
        ScopedCurrentTask scope(owner.get());
        handle.resume();
    }
    // Drops the loop's ownership; the local owner keeps the task valid until this function
    // returns.
    if (owner->isFinished()) MainLoop::main().release(owner.get());
}

void Resumption::post() const {
    MainLoop::main().post([r = *this] { r.resumeNow(); });
}

TaskStateBase::~TaskStateBase() {
    if (root_) root_.destroy();
}

void TaskStateBase::cancel() {
    // Repeated calls do nothing, so the handler runs once at most.
    if (cancelled_) return;
    cancelled_ = true;
    if (auto handler = std::move(onCancel_)) {
        onCancel_ = nullptr;
        handler();
    }
}

void TaskStateBase::start(std::coroutine_handle<> root) {
    root_ = root;
    // Filled in by hand, because capture() would record the caller's task instead of this one.
    Resumption r;
    r.handle = root;
    r.task = weak_from_this();
    r.inTask = true;
    r.post();
}

void TaskStateBase::finish() {
    finished_ = true;
    onCancel_ = nullptr;
    auto awaiters = std::move(awaiters_);
    awaiters_.clear();
    for (const auto& a : awaiters) a.post();
}

// Ends the task without waking its awaiters. An unfinished frame is destroyed here and the handle
// cleared, so the destructor does not destroy it again; a finished one is left to the destructor.
void TaskStateBase::abandon() {
    abandoned_ = true;
    onCancel_ = nullptr;
    awaiters_.clear();
    if (root_ && !finished_) {
        root_.destroy();
        root_ = {};
    }
}

} // namespace detail

bool isTaskCancelled() {
    auto* task = detail::currentTask();
    return task && task->isCancelled();
}

void checkCancellation() {
    if (isTaskCancelled()) throw CancellationError();
}

namespace {

struct SleepAwaiter {
    double seconds;
    detail::TaskStateBase* task;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        auto r = detail::Resumption::capture(h);
        // Shared by the timer and the cancellation handler: whichever comes first sets it, and the
        // other then does nothing. Resuming one suspension twice would be undefined behaviour.
        auto settled = std::make_shared<bool>(false);
        auto& loop = MainLoop::main();
        TimerId id = loop.asyncAfter(seconds, [r, settled] {
            if (*settled) return;
            *settled = true;
            r.resumeNow();
        });
        if (task) {
            task->setCancellationHandler([r, settled, id] {
                if (*settled) return;
                *settled = true;
                MainLoop::main().cancelTimer(id);
                // Posted, so the sleeper does not run inside the caller of cancel().
                r.post();
            });
        }
    }
    void await_resume() const noexcept {}
};

struct YieldAwaiter {
    bool await_ready() const noexcept { return false; }
    // Goes to the back of the job queue, so jobs already waiting run first.
    void await_suspend(std::coroutine_handle<> h) { detail::Resumption::capture(h).post(); }
    void await_resume() const noexcept {}
};

} // namespace

Async<void> sleep(double seconds) {
    // A task that is already cancelled throws before a timer is made.
    checkCancellation();
    auto* task = detail::currentTask();
    co_await SleepAwaiter{seconds, task};
    // The handler belongs to this sleep and must be gone before the task moves on. The check that
    // follows turns an early wake-up by cancellation into an exception.
    if (task) task->clearCancellationHandler();
    checkCancellation();
}

Async<void> yield() {
    co_await YieldAwaiter{};
}

} // namespace kit
