/*
 * Turns elapsed time into animation progress and keeps the animation that applies to the current
 * transaction. Springs use a closed formula, the other curves a timing function over the
 * normalised time.
 */
#include "kit/ui/Animation.hpp"

#include "kit/app/Animation.hpp"

#include <algorithm>
#include <cmath>

namespace kit::ui {

namespace {

std::optional<Animation>& transactionSlot() {
    static std::optional<Animation> slot;
    return slot;
}

double springValue(double response, double damping, double t) {
    double omega = 2 * M_PI / std::max(0.01, response);
    // Damping of one or more uses the critically damped form, since the formula below would divide
    // by zero at exactly one.
    if (damping >= 1) return 1 - std::exp(-omega * t) * (1 + omega * t);
    double wd = omega * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-damping * omega * t) * (std::cos(wd * t) + damping * omega / wd * std::sin(wd * t));
}

} // namespace

Animation Animation::spring(double response, double dampingFraction, double) {
    Animation a;
    a.curve = Curve::spring;
    a.response = response;
    a.dampingFraction = dampingFraction;
    // The floors on response and damping keep the duration finite. A response of 0.5 with damping
    // 1 settles after about 0.55 seconds.
    double omega = 2 * M_PI / std::max(0.01, response);
    // Settled once the envelope is below a thousandth.
    a.duration = std::log(1000.0) / (std::max(0.05, std::min(1.0, dampingFraction)) * omega);
    return a;
}

double Animation::progress(double elapsed) const {
    if (elapsed <= 0) return 0;
    if (duration <= 0) return 1;
    double local = elapsed;
    if (repeatCount != 1) {
        double iteration = std::floor(elapsed / duration);
        // An even number of reversing passes ends back at the start, hence 0.
        if (repeatCount > 0 && iteration >= repeatCount) return autoreverses && repeatCount % 2 == 0 ? 0 : 1;
        local = elapsed - iteration * duration;
        // Odd passes run backwards: with duration 1, elapsed 1.25 gives 0.75.
        if (autoreverses && static_cast<long long>(iteration) % 2 == 1) local = duration - local;
    } else if (elapsed >= duration) {
        return 1;
    }
    double x = std::clamp(local / duration, 0.0, 1.0);
    switch (curve) {
    case Curve::linear: return x;
    case Curve::easeIn: return kit::timingProgress(kit::TimingFunction::easeIn, x);
    case Curve::easeOut: return kit::timingProgress(kit::TimingFunction::easeOut, x);
    case Curve::easeInOut: return kit::timingProgress(kit::TimingFunction::easeInEaseOut, x);
    // Springs take real time, not x, and may pass 1 before settling.
    case Curve::spring: return springValue(response, dampingFraction, local);
    }
    return x;
}

bool Animation::isFinished(double elapsed) const {
    // A repeat count of zero means endless repetition.
    if (repeatCount == 0) return false;
    return elapsed - delay >= duration * std::max(1, repeatCount);
}

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
    // Restoring the saved value lets calls nest, and an inner empty animation applies to its own
    // body alone.
    auto saved = transactionSlot();
    transactionSlot() = animation;
    body();
    transactionSlot() = saved;
}

std::optional<Animation> currentTransactionAnimation() { return transactionSlot(); }

} // namespace kit::ui
