#pragma once
// Animation groups: changes made through a window's animator inside the group move from
// their current value to the new one over the group's duration, stepped on the main
// loop's clock. A later animation or a direct set of the same property takes over; the
// group's completion still runs, on the main thread, after all its animations ended.

#include <functional>

namespace kit {

enum class TimingFunction { linear, easeIn, easeOut, easeInEaseOut };

// The curve's progress at time fraction t (0…1).
double timingProgress(TimingFunction f, double t);

class AnimationContext {
public:
    static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                  std::function<void()> completion = {});
    // The group being defined now, or none outside runAnimationGroup.
    static AnimationContext* current();

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    TimingFunction timingFunction() const { return timing_; }
    void setTimingFunction(TimingFunction f) { timing_ = f; }
    bool allowsImplicitAnimation() const { return implicit_; }
    void setAllowsImplicitAnimation(bool v) { implicit_ = v; }

    // Steps per second of animations on the loop's clock.
    static constexpr double kFrameRate = 60;

    struct Group;
    Group* group() const { return group_; }

private:
    AnimationContext() = default;
    double duration_ = 0.25;
    TimingFunction timing_ = TimingFunction::easeInEaseOut;
    bool implicit_ = false;
    Group* group_ = nullptr;
};

} // namespace kit
