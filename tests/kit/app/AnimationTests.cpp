/*
 * Drives window animations by hand on the main loop's clock and checks the frames, alpha values
 * and completions that result. A group takes its duration, curve and targets inside
 * runAnimationGroup, but values move only as the test advances the loop, and completions come on a
 * later turn. A delegate records each move of the window, so the steps in between can be checked
 * as well as the end.
 */
#include "kit/app/Animation.hpp"
#include "kit/app/Window.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/sim/SimDesktop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using kit::AnimationContext;
using kit::MainLoop;
using kit::Rect;
using kit::TimingFunction;
using kit::Window;

class Moves : public kit::WindowDelegate {
public:
    std::vector<Rect> frames;
    void windowDidMove(Window& w) override { frames.push_back(w.frame()); }
};

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainLoop::main().reset();
        window = Window::make({0, 0, 100, 100}, kit::style_mask::borderless);
        window->setDelegate(moves);
        window->orderFront();
    }
    void TearDown() override { MainLoop::main().reset(); }

    void animateFrame(Rect to, double duration, TimingFunction f, std::function<void()> done) {
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& ctx) {
                ctx.setDuration(duration);
                ctx.setTimingFunction(f);
                window->animator().setFrame(to, true);
            },
            std::move(done));
    }

    kit::sim::SimDesktop desktop;
    std::shared_ptr<Moves> moves = std::make_shared<Moves>();
    std::shared_ptr<Window> window;
};

TEST_F(AnimationTest, FrameStepsOnTheClockAndCompletesAfterTheEnd) {
    int completions = 0;
    animateFrame({160, 0, 100, 100}, 0.16, TimingFunction::easeOut, [&] { ++completions; });
    EXPECT_EQ(window->frame().origin.x, 0) << "nothing moves inside the call";
    // Half of the 0.16 duration. A straight line would be at 80 here, so a position beyond 80
    // shows the ease-out curve at work.
    MainLoop::main().advance(0.08);
    double halfway = window->frame().origin.x;
    EXPECT_GT(halfway, 80) << "ease-out is past half way at half time";
    EXPECT_LT(halfway, 160);
    EXPECT_EQ(completions, 0);
    // The total is now 0.18, past the end at 0.16; the frame must stop at exactly 160 and not
    // overshoot.
    MainLoop::main().advance(0.1);
    EXPECT_EQ(window->frame().origin.x, 160);
    EXPECT_EQ(completions, 1);
    ASSERT_GE(moves->frames.size(), 8u) << "every step reaches windowDidMove";
    // Strictly greater, so no step may report the same position twice, the last one included.
    for (std::size_t i = 1; i < moves->frames.size(); ++i) {
        EXPECT_GT(moves->frames[i].origin.x, moves->frames[i - 1].origin.x);
    }
}

TEST_F(AnimationTest, LaterAnimationOrDirectSetWinsAndTheOldCompletionStillRuns) {
    std::vector<std::string> done;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& ctx) {
            ctx.setDuration(0.12);
            window->animator().setAlphaValue(0);
        },
        [&] { done.push_back("fade out"); });
    MainLoop::main().advance(0.05);
    EXPECT_GT(window->alphaValue(), 0);
    // Aims at the same alpha value while the first fade is under way. The new fade takes the value
    // over, and the old group completes on the next turn instead of waiting out its 0.12.
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& ctx) {
            ctx.setDuration(0.16);
            window->animator().setAlphaValue(1);
        },
        [&] { done.push_back("fade in"); });
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"fade out"})) << "the superseded group ends at once";
    MainLoop::main().advance(0.2);
    EXPECT_EQ(window->alphaValue(), 1);
    EXPECT_EQ(done, (std::vector<std::string>{"fade out", "fade in"}));

    animateFrame({300, 0, 100, 100}, 0.2, TimingFunction::linear, [&] { done.push_back("move"); });
    MainLoop::main().advance(0.05);
    // Comes 0.05 into a move of 0.2. The further 0.3 runs well past its end, so a step still alive
    // would have pulled the window away from this frame.
    window->setFrame({0, 300, 100, 100});
    MainLoop::main().advance(0.3);
    EXPECT_EQ(window->frame(), Rect(0, 300, 100, 100)) << "the direct set is not overwritten";
    EXPECT_EQ(done.back(), "move");
}

TEST_F(AnimationTest, EmptyGroupCompletesOnALaterTurn) {
    bool done = false;
    // Even with nothing to animate, the completion isn't called inside runAnimationGroup, so a
    // caller can finish its own setup first.
    AnimationContext::runAnimationGroup([](AnimationContext&) {}, [&] { done = true; });
    EXPECT_FALSE(done);
    MainLoop::main().runUntilIdle();
    EXPECT_TRUE(done);
}

TEST(TimingFunction, CurvesAreMonotonicWithFixedEnds) {
    for (auto f : {TimingFunction::linear, TimingFunction::easeIn, TimingFunction::easeOut, TimingFunction::easeInEaseOut}) {
        EXPECT_NEAR(kit::timingProgress(f, 0), 0, 1e-9);
        EXPECT_NEAR(kit::timingProgress(f, 1), 1, 1e-9);
        double last = 0;
        for (int i = 1; i <= 20; ++i) {
            // Samples the curve every 0.05. Equal neighbours are allowed, but a step backwards is
            // not.
            double p = kit::timingProgress(f, i / 20.0);
            EXPECT_GE(p, last);
            last = p;
        }
    }
    // Tells the curves apart, which the checks on ends and direction can't: at half time ease-in
    // is behind and ease-out ahead.
    EXPECT_LT(kit::timingProgress(TimingFunction::easeIn, 0.5), 0.5);
    EXPECT_GT(kit::timingProgress(TimingFunction::easeOut, 0.5), 0.5);
}

} // namespace
