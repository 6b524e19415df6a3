#pragma once
// View state and bindings. A State<T> is a handle on a value the view graph keeps for one
// structural identity: it outlives rebuilds of the same identity and is dropped when that
// identity leaves the tree. Setting it schedules a rebuild on a later loop turn.
// A Binding<T> reads and writes a value that someone else owns.

#include "kit/observe/Published.hpp"
#include "kit/ui/Animation.hpp"

#include <functional>
#include <memory>

namespace kit::ui {

// What a state change tells: the graph that owns the state.
class UpdateTarget {
public:
    virtual ~UpdateTarget() = default;
    virtual void setNeedsUpdate(std::optional<Animation> animation) = 0;
};

template <typename T>
class Binding {
public:
    Binding() = default;
    Binding(std::function<T()> get, std::function<void(const T&)> set) : get_(std::move(get)), set_(std::move(set)) {}

    static Binding constant(T value) {
        return Binding([value] { return value; }, [](const T&) {});
    }
    // A binding to a published property of an observed object; writes assign at once.
    template <typename Owner>
    static Binding to(std::shared_ptr<Owner> owner, Published<T> Owner::*member) {
        return Binding([owner, member] { return ((*owner).*member).get(); },
                       [owner, member](const T& v) { ((*owner).*member).set(v); });
    }

    T get() const { return get_ ? get_() : T{}; }
    void set(const T& v) const {
        if (set_) set_(v);
    }
    explicit operator bool() const { return static_cast<bool>(get_); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
};

namespace detail {
template <typename T>
struct StateBox {
    explicit StateBox(T v) : value(std::move(v)) {}
    T value;
    std::weak_ptr<UpdateTarget> target;
};
} // namespace detail

template <typename T>
class State {
public:
    State() = default;
    explicit State(std::shared_ptr<detail::StateBox<T>> box) : box_(std::move(box)) {}

    const T& get() const { return box_->value; }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }
    void set(T v) const {
        box_->value = std::move(v);
        if (auto t = box_->target.lock()) t->setNeedsUpdate(currentTransactionAnimation());
    }
    Binding<T> binding() const {
        auto box = box_;
        State self(box);
        return Binding<T>([box] { return box->value; }, [self](const T& v) { self.set(v); });
    }

private:
    std::shared_ptr<detail::StateBox<T>> box_;
};

} // namespace kit::ui
