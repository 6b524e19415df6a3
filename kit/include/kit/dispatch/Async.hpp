#pragma once
// Async<T>: the return type of an asynchronous function. It starts when it is awaited and
// runs inside the awaiting task, so the task's cancellation reaches it; it can fail by
// throwing. Asynchronous work that stands on its own is a Task (Task.hpp).

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

namespace kit {

namespace detail {

class TaskStateBase;

// The task whose code is running on the main thread right now, if any.
TaskStateBase* currentTask();

// A suspended coroutine and the task it runs in; resuming restores that task as current.
struct Resumption {
    std::coroutine_handle<> handle;
    std::weak_ptr<TaskStateBase> task;
    bool inTask = false;

    static Resumption capture(std::coroutine_handle<> h);
    // Resumes on the main thread right now (the caller is on the main thread).
    void resumeNow() const;
    // Resumes on a later turn of the main loop. Callable from any thread.
    void post() const;
};

template <typename T>
struct AsyncResult {
    std::variant<std::monostate, T, std::exception_ptr> value;
    void return_value(T v) { value.template emplace<1>(std::move(v)); }
    T take() {
        if (value.index() == 2) std::rethrow_exception(std::get<2>(value));
        return std::move(std::get<1>(value));
    }
};

template <>
struct AsyncResult<void> {
    std::exception_ptr error;
    bool done = false;
    void return_void() { done = true; }
    void take() {
        if (error) std::rethrow_exception(error);
    }
};

} // namespace detail

template <typename T = void>
class [[nodiscard]] Async {
public:
    struct promise_type : detail::AsyncResult<T> {
        std::coroutine_handle<> continuation;

        Async get_return_object() { return Async(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto next = h.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void unhandled_exception() {
            if constexpr (std::is_void_v<T>) {
                this->error = std::current_exception();
            } else {
                this->value.template emplace<2>(std::current_exception());
            }
        }
    };

    Async(Async&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Async& operator=(Async&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Async(const Async&) = delete;
    ~Async() {
        if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    T await_resume() { return handle_.promise().take(); }

private:
    explicit Async(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

} // namespace kit
