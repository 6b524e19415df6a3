/*
 * Animates window frames and alpha values with timers on the main loop. runAnimationGroup() makes
 * a context and a group current while the change block runs, and animator calls inside the block
 * start animations that take their duration and curve from that context. Each animation steps
 * itself by rescheduling a timer and is held in a map with one slot per window and property. A
 * group counts its running animations and posts its completion once the block has returned and the
 * count is back at zero.
 */
#include "kit/app/Animation.hpp"

#include "AnimationDriver.hpp"
#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <variant>

namespace kit {

struct AnimationContext::Group {
    int running = 0;
    // True while the change block runs; it stops the group from completing when its count touches
    // zero between two changes.
    bool defining = true;
    bool completed = false;
    std::function<void()> completion;
};

namespace {

using GroupPtr = std::shared_ptr<AnimationContext::Group>;

AnimationContext* gCurrent = nullptr;
GroupPtr gCurrentGroup;

void finishIfDone(const GroupPtr& g) {
    if (g->completed || g->defining || g->running > 0) return;
    g->completed = true;
    // Posted rather than called, so the completion does not run inside the caller's stack, even
    // for a group that started no animation.
    if (auto c = std::move(g->completion)) MainLoop::main().post(std::move(c));
}

// Cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
double bezier(double x1, double y1, double x2, double y2, double t) {
    // One coordinate of the curve at parameter s; the end points 0 and 1 are built into the
    // formula.
    auto coord = [](double a, double b, double s) {
        double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // The curve is given by s, not by time, so bisection finds the s whose x equals t, and its y
    // is the progress. Forty halvings narrow s to about 1e-12. For easeInEaseOut, t = 0.5 leads to
    // s = 0.5 and progress 0.5.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(x1, x2, s) < t) lo = s;
        else hi = s;
    }
    return coord(y1, y2, s);
}

struct Animation {
    std::weak_ptr<Window> window;
    detail::AnimatedProperty property;
    std::variant<Rect, double> from, to;
    double start = 0;
    double duration = 0;
    TimingFunction timing = TimingFunction::linear;
    GroupPtr group;
    TimerId timer = 0;
};

using Key = std::pair<const Window*, detail::AnimatedProperty>;
// Owns the running animations; timers hold only weak references, so erasing an entry lets its
// animation go.
std::map<Key, std::shared_ptr<Animation>> gAnimations;

void endAnimation(const std::shared_ptr<Animation>& a) {
    if (a->timer) MainLoop::main().cancelTimer(a->timer);
    a->timer = 0;
    if (a->group) {
        a->group->running--;
        // Moving the group out makes a second call harmless: the count drops once per animation.
        auto g = std::move(a->group);
        finishIfDone(g);
    }
}

void apply(Animation& a, double progress) {
    auto w = a.window.lock();
    if (!w) return;
    if (a.property == detail::AnimatedProperty::frame) {
        Rect f = std::get<Rect>(a.from), t = std::get<Rect>(a.to);
        auto mix = [&](double x, double y) { return x + (y - x) * progress; };
        Rect r{mix(f.origin.x, t.origin.x), mix(f.origin.y, t.origin.y), mix(f.size.width, t.size.width),
               mix(f.size.height, t.size.height)};
        // Uses the target itself at the end, so rounding in the mix cannot leave the window
        // slightly off.
        if (progress >= 1) r = t;
        w->applyAnimatedFrame(r);
    } else {
        double f = std::get<double>(a.from), t = std::get<double>(a.to);
        w->applyAnimatedAlpha(progress >= 1 ? t : f + (t - f) * progress);
    }
}

void scheduleStep(const std::shared_ptr<Animation>& a) {
    std::weak_ptr<Animation> weak = a;
    a->timer = MainLoop::main().asyncAfter(1.0 / AnimationContext::kFrameRate, [weak] {
        auto a = weak.lock();
        if (!a) return;
        a->timer = 0;
        double t = a->duration > 0 ? (MainLoop::main().now() - a->start) / a->duration : 1;
        t = std::clamp(t, 0.0, 1.0);
        // The last tick lands on the end exactly even when the clock overshoots.
        if (t > 1 - 1e-9) t = 1;
        auto keep = a;
        // Setting the window may run other code that ends or replaces this animation, which is why
        // the map entry and the group are checked again below.
        apply(*a, timingProgress(a->timing, t));
        if (t >= 1) {
            auto w = a->window.lock();
            Key key{w.get(), a->property};
            auto it = gAnimations.find(key);
            // Erases the slot only if it still holds this animation, not a newer one for the same
            // property.
            if (it != gAnimations.end() && it->second == a) gAnimations.erase(it);
            endAnimation(a);
        } else if (!a->timer && a->group) {
            auto it = gAnimations.find({a->window.lock().get(), a->property});
            if (it != gAnimations.end() && it->second == a) scheduleStep(a);
        }
    });
}

void startAnimation(Window& w, detail::AnimatedProperty property, std::variant<Rect, double> from,
                    std::variant<Rect, double> to) {
    // The old animation stops where it is, without jumping to its end, and the new one continues
    // from the value the caller just read. Setting a frame twice in one block takes the count from
    // 1 to 0 and back to 1.
    detail::endWindowAnimation(w, property);
    auto a = std::make_shared<Animation>();
    a->window = w.weak_from_this();
    a->property = property;
    a->from = from;
    a->to = to;
    a->start = MainLoop::main().now();
    // Needs a current context; both callers check for one first.
    a->duration = gCurrent->duration();
    a->timing = gCurrent->timingFunction();
    a->group = gCurrentGroup;
    a->group->running++;
    gAnimations[{&w, property}] = a;
    scheduleStep(a);
}

} // namespace

double timingProgress(TimingFunction f, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (f) {
    case TimingFunction::linear: return t;
    case TimingFunction::easeIn: return bezier(0.42, 0, 1, 1, t);
    case TimingFunction::easeOut: return bezier(0, 0, 0.58, 1, t);
    case TimingFunction::easeInEaseOut: return bezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completion) {
    assertMainThread();
    AnimationContext context;
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    context.group_ = group.get();
    // The outer context is restored afterwards, so blocks can nest. Animations started in an inner
    // block count for the inner group only, and the outer completion does not wait for them.
    auto* outer = gCurrent;
    auto outerGroup = gCurrentGroup;
    gCurrent = &context;
    gCurrentGroup = group;
    try {
        if (changes) changes(context);
    } catch (...) {
        // The globals must be restored here too, since they would otherwise point at a context
        // that is being destroyed.
        gCurrent = outer;
        gCurrentGroup = outerGroup;
        throw;
    }
    gCurrent = outer;
    gCurrentGroup = outerGroup;
    group->defining = false;
    finishIfDone(group);
}

AnimationContext* AnimationContext::current() { return gCurrent; }

namespace detail {

void animateWindowFrame(Window& w, Rect to) {
    // Outside a block, or with a duration of zero or less, the value is set directly and no group
    // counts it.
    if (!gCurrent || gCurrent->duration() <= 0) {
        w.setFrame(to, true);
        return;
    }
    startAnimation(w, AnimatedProperty::frame, w.frame(), to);
}

void animateWindowAlpha(Window& w, double to) {
    if (!gCurrent || gCurrent->duration() <= 0) {
        w.setAlphaValue(to);
        return;
    }
    startAnimation(w, AnimatedProperty::alpha, w.alphaValue(), to);
}

void endWindowAnimation(const Window& w, AnimatedProperty property) {
    auto it = gAnimations.find({&w, property});
    if (it == gAnimations.end()) return;
    auto a = it->second;
    // Erased before ending, so the slot is already free when the group is told.
    gAnimations.erase(it);
    endAnimation(a);
}

void endAllWindowAnimations(const Window& w) {
    endWindowAnimation(w, AnimatedProperty::frame);
    endWindowAnimation(w, AnimatedProperty::alpha);
}

bool isAnimating(const Window& w, AnimatedProperty property) { return gAnimations.count({&w, property}) > 0; }

} // namespace detail

void WindowAnimator::setFrame(Rect frame, bool) { detail::animateWindowFrame(window_, frame); }
void WindowAnimator::setAlphaValue(double alpha) { detail::animateWindowAlpha(window_, alpha); }

} // namespace kit
