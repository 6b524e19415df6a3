/*
 * Carries one outcome from the thread that finishes an operation to a coroutine on the main
 * thread. One mutex guards the outcome and the waiter, so either side may come first. The first
 * outcome stands; later ones are dropped.
 */
#pragma once
// Completion<T>: the awaited side of a completion-handler interface. Whoever finishes the
// operation resolves or fails it, from any thread; the awaiter resumes on the main thread.

#include "kit/dispatch/Async.hpp"

#include <memory>
#include <mutex>
#include <optional>

namespace kit {

template <typename T = void>
class Completion : public std::enable_shared_from_this<Completion<T>> {
public:
    static std::shared_ptr<Completion> make() { return std::shared_ptr<Completion>(new Completion()); }

    template <typename... V>
    void resolve(V&&... value) {
        std::lock_guard lock(mutex_);
        if (done_) return;
        if constexpr (std::is_void_v<T>) {
            result_.return_void();
        } else {
            result_.return_value(T(std::forward<V>(value)...));
        }
        settleLocked();
    }
    void fail(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        if (done_) return;
        if constexpr (std::is_void_v<T>) {
            result_.error = error;
        } else {
            result_.value.template emplace<2>(error);
        }
        settleLocked();
    }
    template <typename E>
    void fail(E error) { fail(std::make_exception_ptr(std::move(error))); }

    bool isDone() const {
        std::lock_guard lock(mutex_);
        return done_;
    }

    // Awaits the outcome (main thread). Only one awaiter.
    Async<T> value() {
        // Held in the coroutine frame, so the object outlives the wait even if the caller lets go
        // of it.
        auto self = this->shared_from_this();
        co_await Wait{self.get()};
        // No lock needed: once done_ is set, result_ is not written again.
        co_return self->result_.take();
    }

private:
    Completion() = default;

    // Call with mutex_ held. post() resumes the awaiter on a later loop turn, not under this lock.
    void settleLocked() {
        done_ = true;
        if (waiter_) waiter_->post();
        waiter_.reset();
    }

    struct Wait {
        Completion* c;
        bool await_ready() const { return c->isDone(); }
        bool await_suspend(std::coroutine_handle<> h) {
            std::lock_guard lock(c->mutex_);
            // The outcome may have arrived since await_ready() looked; suspending now would wait
            // forever, so false resumes at once.
            if (c->done_) return false;
            c->waiter_ = detail::Resumption::capture(h);
            return true;
        }
        void await_resume() noexcept {}
    };

    mutable std::mutex mutex_;
    bool done_ = false;
    detail::AsyncResult<T> result_;
    std::optional<detail::Resumption> waiter_;
};

} // namespace kit
