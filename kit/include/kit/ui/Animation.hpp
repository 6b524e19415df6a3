#pragma once
// Animations run on the main loop's clock: a curve, a duration, an optional delay and
// repetition. `withAnimation` animates the view changes that its body causes; an
// `animation(_, value)` modifier animates changes when its value changes.

#include <functional>
#include <optional>

namespace kit::ui {

struct Animation {
    enum class Curve { linear, easeIn, easeOut, easeInOut, spring };
    Curve curve = Curve::easeInOut;
    double duration = 0.35;
    double delay = 0;
    // Spring parameters (duration is the settling time derived from them).
    double response = 0.55;
    double dampingFraction = 0.825;
    // 1 plays once; 0 repeats forever.
    int repeatCount = 1;
    bool autoreverses = false;

    static Animation linear(double d = 0.35) { return {Curve::linear, d}; }
    static Animation easeIn(double d = 0.35) { return {Curve::easeIn, d}; }
    static Animation easeOut(double d = 0.35) { return {Curve::easeOut, d}; }
    static Animation easeInOut(double d = 0.35) { return {Curve::easeInOut, d}; }
    static Animation spring(double response = 0.55, double dampingFraction = 0.825, double blendDuration = 0);
    static Animation defaultAnimation() { return easeInOut(0.35); }

    Animation delayed(double seconds) const {
        Animation a = *this;
        a.delay = seconds;
        return a;
    }
    Animation repeatForever(bool reverses = true) const {
        Animation a = *this;
        a.repeatCount = 0;
        a.autoreverses = reverses;
        return a;
    }
    Animation repeatCountOf(int count, bool reverses = true) const {
        Animation a = *this;
        a.repeatCount = count;
        a.autoreverses = reverses;
        return a;
    }

    // Progress 0…1 (a spring may overshoot) at `elapsed` seconds after the start.
    double progress(double elapsed) const;
    bool isFinished(double elapsed) const;
    bool operator==(const Animation&) const = default;
};

// Runs `body` with `animation` as the animation of the changes it makes.
void withAnimation(std::optional<Animation> animation, const std::function<void()>& body);
// The animation of the innermost running withAnimation, if any (for state changes).
std::optional<Animation> currentTransactionAnimation();

} // namespace kit::ui
