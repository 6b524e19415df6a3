/*
 * Carries one of five gesture kinds in a std::variant, so a reader dispatches on the type held by
 * value(). New gestures come from the static factories, as the converting constructor is private.
 * Only a scroll has data; the pointer's position has to travel beside the gesture.
 */
#pragma once
// A pointer gesture on a pin's mirror, to be relayed to the source window.

#include <variant>

namespace kestrow {

class MirrorPointerGesture {
public:
    struct Scroll {
        double deltaX = 0;
        double deltaY = 0;
        bool operator==(const Scroll&) const = default;
    };
    // The four empty kinds differ only by type: two of the same kind are equal, and different
    // kinds are unequal because the variant compares its alternative first.
    struct DragBegan {
        bool operator==(const DragBegan&) const = default;
    };
    struct DragChanged {
        bool operator==(const DragChanged&) const = default;
    };
    struct DragEnded {
        bool operator==(const DragEnded&) const = default;
    };
    struct RightClick {
        bool operator==(const RightClick&) const = default;
    };
    using Value = std::variant<Scroll, DragBegan, DragChanged, DragEnded, RightClick>;

    static MirrorPointerGesture scroll(double deltaX, double deltaY) { return MirrorPointerGesture(Scroll{deltaX, deltaY}); }
    static MirrorPointerGesture dragBegan() { return MirrorPointerGesture(DragBegan{}); }
    static MirrorPointerGesture dragChanged() { return MirrorPointerGesture(DragChanged{}); }
    static MirrorPointerGesture dragEnded() { return MirrorPointerGesture(DragEnded{}); }
    static MirrorPointerGesture rightClick() { return MirrorPointerGesture(RightClick{}); }

    const Value& value() const { return value_; }
    bool operator==(const MirrorPointerGesture&) const = default;

private:
    explicit MirrorPointerGesture(Value v) : value_(v) {}
    Value value_;
};

} // namespace kestrow
