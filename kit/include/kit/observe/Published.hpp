#pragma once
// ObservableObject and Published<T>: a property whose observers are told before every
// assignment (also of an equal value) with the new value, while the old one is still
// stored. The owner's objectWillChange fires first. The initial value is set silently.

#include "kit/observe/Publisher.hpp"
#include "kit/observe/Signal.hpp"

#include <memory>

namespace kit {

class ObservableObject {
public:
    virtual ~ObservableObject() = default;
    // Told before any published property of the object changes.
    mutable Signal<> objectWillChange;
};

template <typename T>
class Published {
public:
    explicit Published(T initial) : state_(std::make_shared<State>(std::move(initial))) {}
    Published(ObservableObject& owner, T initial) : owner_(&owner), state_(std::make_shared<State>(std::move(initial))) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return state_->value; }
    operator const T&() const { return state_->value; }
    const T* operator->() const { return &state_->value; }

    void set(T value) {
        auto state = state_;  // an observer may destroy the owner
        if (owner_) owner_->objectWillChange.emit();
        state->willSet.emit(value);
        state->value = std::move(value);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    // The projected publisher: subscribing delivers the current value at once, then every
    // value about to be assigned.
    Publisher<T> publisher() const {
        std::weak_ptr<State> weak = state_;
        return Publisher<T>([weak](typename Publisher<T>::Sink sink) {
            auto state = weak.lock();
            if (!state) return Subscription();
            sink(state->value);
            return state->willSet.connect(std::move(sink));
        });
    }

private:
    struct State {
        explicit State(T v) : value(std::move(v)) {}
        T value;
        Signal<T> willSet;
    };
    ObservableObject* owner_ = nullptr;
    std::shared_ptr<State> state_;
};

} // namespace kit
