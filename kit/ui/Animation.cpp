#include "kit/ui/Animation.hpp"

#include <algorithm>
#include <cmath>

namespace kit::ui {

namespace {

std::optional<Animation>& transactionSlot() {
    static std::optional<Animation> slot;
    return slot;
}

// The y of a cubic Bézier timing curve (0,0)…(1,1) at x.
double bezier(double x1, double y1, double x2, double y2, double x) {
    auto at = [](double a, double b, double t) {
        double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (at(x1, x2, t) < x) lo = t;
        else hi = t;
    }
    return at(y1, y2, t);
}

double springValue(double response, double damping, double t) {
    double omega = 2 * M_PI / std::max(0.01, response);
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
        if (repeatCount > 0 && iteration >= repeatCount) return autoreverses && repeatCount % 2 == 0 ? 0 : 1;
        local = elapsed - iteration * duration;
        if (autoreverses && static_cast<long long>(iteration) % 2 == 1) local = duration - local;
    } else if (elapsed >= duration) {
        return 1;
    }
    double x = std::clamp(local / duration, 0.0, 1.0);
    switch (curve) {
    case Curve::linear: return x;
    case Curve::easeIn: return bezier(0.42, 0, 1, 1, x);
    case Curve::easeOut: return bezier(0, 0, 0.58, 1, x);
    case Curve::easeInOut: return bezier(0.42, 0, 0.58, 1, x);
    case Curve::spring: return springValue(response, dampingFraction, local);
    }
    return x;
}

bool Animation::isFinished(double elapsed) const {
    if (repeatCount == 0) return false;
    return elapsed - delay >= duration * std::max(1, repeatCount);
}

void withAnimation(std::optional<Animation> animation, const std::function<void()>& body) {
    auto saved = transactionSlot();
    transactionSlot() = animation;
    body();
    transactionSlot() = saved;
}

std::optional<Animation> currentTransactionAnimation() { return transactionSlot(); }

} // namespace kit::ui
