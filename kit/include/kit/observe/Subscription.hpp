/*
 * Owns one cancel callback and passes it along on moves, so it runs at most once, from whichever
 * handle holds it last.
 */
#pragma once
// A subscription that ends when its handle is destroyed or cancelled.

#include <functional>
#include <utility>

namespace kit {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    // A moved-from std::function has an unspecified state, so the source is explicitly emptied.
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            cancel();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        // Emptied before the call, so a callback that re-enters cancel() finds nothing to run.
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    bool isActive() const { return cancel_ != nullptr; }

private:
    std::function<void()> cancel_;
};

} // namespace kit
