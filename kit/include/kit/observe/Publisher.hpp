#pragma once
// A source of values that observers subscribe to, with the operators the application
// uses on published properties.

#include "kit/observe/Subscription.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kit {

template <typename T>
class Publisher {
public:
    using Sink = std::function<void(const T&)>;
    using SubscribeFn = std::function<Subscription(Sink)>;

    explicit Publisher(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

    [[nodiscard]] Subscription sink(Sink sink) const { return subscribe_(std::move(sink)); }

    // Passes a value on only when it differs from the one passed before.
    Publisher removeDuplicates() const {
        auto upstream = subscribe_;
        return Publisher([upstream](Sink sink) {
            auto last = std::make_shared<std::optional<T>>();
            return upstream([sink, last](const T& v) {
                if (*last && **last == v) return;
                *last = v;
                sink(v);
            });
        });
    }

    // Skips the first `count` values.
    Publisher dropFirst(int count = 1) const {
        auto upstream = subscribe_;
        return Publisher([upstream, count](Sink sink) {
            auto remaining = std::make_shared<int>(count);
            return upstream([sink, remaining](const T& v) {
                if (*remaining > 0) {
                    --*remaining;
                    return;
                }
                sink(v);
            });
        });
    }

    template <typename F>
    auto map(F transform) const -> Publisher<std::decay_t<decltype(transform(std::declval<const T&>()))>> {
        using U = std::decay_t<decltype(transform(std::declval<const T&>()))>;
        auto upstream = subscribe_;
        return Publisher<U>([upstream, transform](typename Publisher<U>::Sink sink) {
            return upstream([sink, transform](const T& v) { sink(transform(v)); });
        });
    }

private:
    SubscribeFn subscribe_;
};

} // namespace kit
