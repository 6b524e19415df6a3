#pragma once
// Task<T>: a unit of asynchronous work on the main thread, like a detached task that
// someone may keep a handle to. It never starts inside the call that creates it; it can
// fail, be cancelled cooperatively, and be awaited by any number of awaiters, also after
// it has ended. The loop keeps it alive until it ends, whoever holds the handle.

#include "kit/base/Error.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/Async.hpp"
#include "kit/dispatch/MainLoop.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace kit {

namespace detail {

class TaskStateBase : public std::enable_shared_from_this<TaskStateBase> {
public:
    virtual ~TaskStateBase();

    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    bool isAbandoned() const { return abandoned_; }
    void cancel();

    // The suspension point the task waits at sets this so cancelling can wake it.
    void setCancellationHandler(std::function<void()> handler) { onCancel_ = std::move(handler); }
    void clearCancellationHandler() { onCancel_ = nullptr; }

    void addAwaiter(Resumption r) { awaiters_.push_back(std::move(r)); }
    // Destroys the coroutine frames of a task that never ended (loop reset).
    void abandon();

protected:
    void start(std::coroutine_handle<> root);
    void finish();

private:
    bool cancelled_ = false;
    bool finished_ = false;
    bool abandoned_ = false;
    std::function<void()> onCancel_;
    std::vector<Resumption> awaiters_;
    std::coroutine_handle<> root_;
};

// The coroutine that drives a task's body and records its result.
struct RootCoroutine {
    struct promise_type {
        RootCoroutine get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

class ScopedCurrentTask {
public:
    explicit ScopedCurrentTask(TaskStateBase* task);
    ~ScopedCurrentTask();

private:
    TaskStateBase* previous_;
};

template <typename T>
class TaskState final : public TaskStateBase {
public:
    template <typename F>
    explicit TaskState(F&& body) : body_(std::forward<F>(body)) {}

    void launch() { start(drive(this).handle); }

    AsyncResult<T> result;

private:
    static RootCoroutine drive(TaskState* state) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await state->body_();
                state->result.return_void();
            } else {
                state->result.return_value(co_await state->body_());
            }
        } catch (...) {
            if constexpr (std::is_void_v<T>) {
                state->result.error = std::current_exception();
            } else {
                state->result.value.template emplace<2>(std::current_exception());
            }
        }
        state->finish();
    }

    std::function<Async<T>()> body_;
};

} // namespace detail

template <typename T = void>
class Task {
public:
    Task() = default;

    // Creates a task running `body` (a callable returning Async<T>) on a later turn of the
    // main loop. The callable is kept until the task ends, so its captures stay valid.
    template <typename F>
    static Task run(F&& body) {
        assertMainThread();
        auto state = std::make_shared<detail::TaskState<T>>(std::forward<F>(body));
        MainLoop::main().adopt(state);
        state->launch();
        return Task(state);
    }

    explicit operator bool() const { return state_ != nullptr; }

    void cancel() const {
        assertMainThread();
        if (state_) state_->cancel();
    }
    bool isCancelled() const { return state_ && state_->isCancelled(); }
    bool isFinished() const { return state_ && state_->isFinished(); }

    // Awaits the task's end and returns its value or rethrows its error. Awaiting does not
    // cancel or start anything.
    Async<T> value() const {
        auto state = state_;
        co_await Wait{state.get()};
        co_return state->result.take();
    }

    // The result of a finished task, for code that is not a coroutine (tests).
    T get() const { return state_->result.take(); }
    bool failed() const;

    bool operator==(const Task& o) const { return state_ == o.state_; }

private:
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}

    // Holds a plain pointer: the awaiting frame keeps the state alive.
    struct Wait {
        detail::TaskState<T>* state;
        bool await_ready() const noexcept { return state->isFinished(); }
        void await_suspend(std::coroutine_handle<> h) { state->addAwaiter(detail::Resumption::capture(h)); }
        void await_resume() noexcept {}
    };

    std::shared_ptr<detail::TaskState<T>> state_;
};

template <typename T>
bool Task<T>::failed() const {
    if (!state_ || !state_->isFinished()) return false;
    if constexpr (std::is_void_v<T>) {
        return state_->result.error != nullptr;
    } else {
        return state_->result.value.index() == 2;
    }
}

// Whether the task running now has been cancelled (false outside a task).
bool isTaskCancelled();
// Throws CancellationError when the task running now has been cancelled.
void checkCancellation();

// Suspends the running task for `seconds` on the loop's clock. Cancelling the task wakes
// it at once with a CancellationError; a task that is already cancelled does not sleep.
Async<void> sleep(double seconds);
// Lets every job that is ready run before the task continues.
Async<void> yield();

} // namespace kit
