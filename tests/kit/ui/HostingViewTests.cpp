/*
 * Runs view trees through a simulated main loop and checks what comes out: subviews, rendered
 * pixels, animation progress and windows on a simulated desktop. A test builds a root value, hands
 * it to a HostingView or straight to a ViewGraph, then lets pending work run by flushing an
 * Inspector, asking for layout or running the loop. Time moves when a test advances the loop, so
 * an animation can be sampled at an exact moment. The fixtures share that one main loop, which is
 * why they reset it before and after a test. Desktop points have y growing upward, while points
 * inside a tree grow downward.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/HostingView.hpp"
#include "kit/ui/Inspection.hpp"
#include "kit/ui/Representable.hpp"

#include <gtest/gtest.h>

using namespace kit::ui;
using kit::Color;

namespace {

class HostingViewTest : public ::testing::Test {
protected:
    // The loop is one shared object, so work or clock time left by one test would otherwise reach
    // the next.
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
};

TEST_F(HostingViewTest, AssignedRootIsLaidOutLazilyUnlessAskedAtOnce) {
    auto host = std::make_shared<HostingView>(ColorView(Color::black()).frame(10, 10), kit::Rect(0, 0, 100, 50));
    host->layoutSubtreeIfNeeded();
    EXPECT_EQ(host->fittingSize(), (kit::Size{10, 10}));
    // Assigning a root just marks the graph as out of date. Asking for the fitting size brings it
    // up to date on the spot, so the answer is 30 by 20 and not the earlier 10 by 10.
    host->setRootView(ColorView(Color::black()).frame(30, 20));
    // Nothing was rebuilt yet...
    EXPECT_TRUE(host->graph().needsUpdate());
    // ...until someone asks.
    EXPECT_EQ(host->fittingSize(), (kit::Size{30, 20}));
    EXPECT_FALSE(host->graph().needsUpdate());
    // The second route to an update: nobody asks for a size, and the pass scheduled on the main
    // loop does the work.
    host->setRootView(ColorView(Color::black()).frame(40, 20));
    kit::MainLoop::main().runUntilIdle();
    EXPECT_FALSE(host->graph().needsUpdate());
}

TEST_F(HostingViewTest, EmbeddedViewIsTheSameObjectAcrossRebuildsAndIsDismantledOnRemoval) {
    auto existing = std::make_shared<kit::View>(kit::Rect(0, 0, 5, 5));
    auto elsewhere = std::make_shared<kit::View>();
    // The view starts under another parent, so embedding it has to move it. That is why this
    // parent must end up with no subviews.
    elsewhere->addSubview(existing);
    int makes = 0, updates = 0, dismantles = 0;
    auto root = [&](bool shown) {
        return ZStack({If(shown, Representable<kit::View>([&] {
                                       // Counts calls of the make closure, which hands back an
                                       // existing object. A second call during a rebuild would
                                       // show up as makes == 2.
                                       ++makes;
                                       return existing;
                                   },
                                   [&](kit::View&) { ++updates; }, [&](kit::View&) { ++dismantles; })
                                     .padding(10)),
                       Text("label")});
    };
    auto host = std::make_shared<HostingView>(root(true), kit::Rect(0, 0, 100, 60));
    host->layoutSubtreeIfNeeded();
    ASSERT_EQ(existing->superview(), host.get());
    // The padding takes 10 from each side of the 100 by 60 host, which leaves 80 by 40 at (10,
    // 10).
    EXPECT_EQ(existing->frame(), kit::Rect(10, 10, 80, 40));
    EXPECT_TRUE(elsewhere->subviews().empty());
    host->setRootView(root(true));
    host->layoutSubtreeIfNeeded();
    EXPECT_EQ(makes, 1);
    // Update runs once for the first build and once for the rebuild, while make ran for the first
    // build alone.
    EXPECT_EQ(updates, 2);
    // The text label is drawn without a subview of its own, so the embedded view is the single
    // entry.
    EXPECT_EQ(host->subviews().size(), 1u);
    EXPECT_EQ(host->subviews()[0], existing);
    host->setRootView(root(false));
    host->layoutSubtreeIfNeeded();
    EXPECT_EQ(dismantles, 1);
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(HostingViewTest, ReduceMotionMakesImplicitAnimationsOptional) {
    // A view that animates its opacity unless Reduce Motion is on.
    struct Fader {
        double alpha;
        AnyView body(Scope& s) const {
            bool reduce = s.environment().accessibilityReduceMotion;
            // With no animation in the optional, a change of alpha takes effect at once. The
            // setting is read in the body, so the body has to run again before a changed setting
            // counts.
            std::optional<Animation> a = reduce ? std::nullopt : std::optional(Animation::easeOut(0.2));
            return ColorView(Color::black()).opacity(alpha).animation(a, alpha).accessibilityLabel("f");
        }
    };
    auto graph = ViewGraph::create();
    graph->setRoot(AnyView(Fader{1}));
    graph->setSize({10, 10});
    Inspector in(graph);
    // Here t is an absolute time on the loop's clock, but advance takes a step, so the difference
    // is passed. Calls must therefore use rising times, as they do below: 0, 0.1, 0.25, 0.26.
    auto opacityAt = [&](double t) {
        kit::MainLoop::main().advance(t - kit::MainLoop::main().now());
        auto render = in.render();
        return Inspector::pixel(render.get(), 5, 5).alpha;
    };
    EXPECT_NEAR(opacityAt(0), 1, 0.01);
    graph->setRoot(AnyView(Fader{0.25}));
    // This flush starts the fade at time 0, so the 0.2 second animation is half over at 0.1 and
    // finished at 0.25.
    in.flush();
    double mid = opacityAt(0.1);
    EXPECT_GT(mid, 0.3);
    EXPECT_LT(mid, 0.9);
    EXPECT_NEAR(opacityAt(0.25), 0.25, 0.01);
    // Flushed before the new root is set, so the setting is already in the environment when alpha
    // changes.
    graph->setReduceMotion(true);
    in.flush();
    graph->setRoot(AnyView(Fader{1}));
    in.flush();
    // Just 0.01 seconds after the previous sample the value must already be 1. An animated change
    // of 0.2 seconds would still be well short of it.
    EXPECT_NEAR(opacityAt(0.26), 1, 0.01);
    EXPECT_FALSE(graph->hasRunningAnimations());
}

TEST_F(HostingViewTest, AnimationCurvesAndRepeats) {
    // The progress after `elapsed` seconds must lie between `low` and `high`, both included.
    struct Case {
        const char* name;
        Animation animation;
        double elapsed;
        double low, high;
    };
    // Curves are checked by range where their exact shape does not matter. The repeats can be
    // worked out: a one second linear curve at 1.25 is a quarter into its second run, which gives
    // 0.25 when it starts over and 1 - 0.25 = 0.75 when it runs backwards. The spring's range
    // begins above 1 because it must pass its target.
    Case cases[] = {
        {"linear halfway", Animation::linear(1), 0.5, 0.5, 0.5},
        {"ease-in starts slow", Animation::easeIn(1), 0.25, 0.0, 0.15},
        {"ease-out starts fast", Animation::easeOut(1), 0.25, 0.35, 0.6},
        {"ease-in-out is symmetric", Animation::easeInOut(1), 0.5, 0.49, 0.51},
        {"finished", Animation::easeInOut(1), 2, 1, 1},
        {"spring overshoots when underdamped", Animation::spring(0.5, 0.3), 0.3, 1.01, 2},
        {"autoreversing repeat comes back", Animation::linear(1).repeatForever(true), 1.25, 0.74, 0.76},
        {"plain repeat starts over", Animation::linear(1).repeatForever(false), 1.25, 0.24, 0.26},
    };
    for (auto& c : cases) {
        double p = c.animation.progress(c.elapsed);
        // The small slack absorbs rounding where low and high are equal, as in the halfway and
        // finished cases.
        EXPECT_GE(p, c.low - 1e-9) << c.name;
        EXPECT_LE(p, c.high + 1e-9) << c.name;
    }
}

} // namespace

#include "kit/app/Window.hpp"
#include "kit/sim/SimDesktop.hpp"

namespace {

// Tests that need real windows on a simulated desktop. They declare the desktop before their
// windows, and since locals are destroyed in reverse order, the windows go first.
class HostingWindowTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
};

TEST_F(HostingWindowTest, AnActionMayCloseItsWindowAndDropEveryOwner) {
    kit::sim::SimDesktop desktop;
    auto window = kit::Window::make({100, 100, 200, 100}, kit::style_mask::borderless);
    // Observes the host without keeping it alive, so the last check can tell whether anyone still
    // owns it.
    std::weak_ptr<HostingView> weakHost;
    bool ran = false;
    {
        // This strong reference ends with the inner block. From then on the window's content is
        // what keeps the host alive.
        auto host = std::make_shared<HostingView>();
        weakHost = host;
        host->setRootView(Button("Close", [&] {
            // Everyone lets go while the action is still on the stack.
            window->setContentView(nullptr);
            // Close has to come before the reset, since the closure captured the window variable
            // by reference and the reset empties it.
            window->close();
            window.reset();
            // Reached through the closure's own captures after the window and the host have lost
            // these owners, so the closure must stay alive until it returns.
            ran = true;
        }));
        window->setContentView(host);
    }
    window->orderFront();
    kit::MainLoop::main().runUntilIdle();
    // The middle of the window, which spans 100 to 300 across and 100 to 200 up, and so the middle
    // of the centred button.
    desktop.click({200, 150});
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(ran);
    // Checked after the loop has gone idle, so a reference held just for the duration of the click
    // has had time to go.
    EXPECT_TRUE(weakHost.expired());
}

TEST_F(HostingWindowTest, PointerAndReduceMotionReachTheTree) {
    kit::sim::SimDesktop desktop;
    auto window = kit::Window::make({100, 100, 200, 100}, kit::style_mask::borderless);
    std::vector<bool> hovers;
    struct Probe {
        // Points at the test's vector, which is declared before the host and so outlives it.
        std::vector<bool>* hovers;
        AnyView body(Scope& s) const {
            // Copying the pointer lets the hover closure capture it alone, without referring to
            // this Probe value.
            auto* h = hovers;
            return TextVerbatim(s.environment().accessibilityReduceMotion ? "reduced" : "full")
                .frame(80, 40)
                .contentShape(Rectangle())
                .onHover([h](bool inside) { h->push_back(inside); });
        }
    };
    auto host = std::make_shared<HostingView>(AnyView(Probe{&hovers}));
    window->setContentView(host);
    window->orderFront();
    kit::MainLoop::main().runUntilIdle();
    Inspector in(host->graphPtr());
    EXPECT_TRUE(in.hasText("full"));
    // Set on the desktop, not on the graph, so the text changes only if the window and host pass
    // the setting on.
    desktop.setReduceMotion(true);
    in.flush();
    EXPECT_TRUE(in.hasText("reduced"));
    // The 80 by 40 area is centred in the window, so on the desktop it spans x 160 to 240 and y
    // 130 to 170. This point is inside it; the next, (105, 105), is outside it but still in the
    // window, which gives one true and one false.
    desktop.hover({200, 150});
    desktop.hover({105, 105});
    kit::MainLoop::main().runUntilIdle();
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
}

} // namespace

namespace {

// Tests of animations on a bare ViewGraph, with no window involved.
class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
    // Moves the clock to the absolute time t and reads one pixel's alpha, so the times passed in
    // must not go backwards. The rendered image is a temporary that lives until the whole
    // expression ends, long enough for the pixel to be read.
    double alphaAt(Inspector& in, double t, int x, int y) {
        kit::MainLoop::main().advance(t - kit::MainLoop::main().now());
        return Inspector::pixel(in.render().get(), x, y).alpha;
    }
};

TEST_F(TransitionTest, OpacityTransitionFadesInAndOut) {
    auto root = [](bool shown) {
        // The clear colour stays in place when the black one is absent, so the tree still has
        // content. The animation is tied to `shown`, so flipping that value is what starts the
        // fade.
        return ZStack({ColorView(Color::clear()),
                       If(shown, ColorView(Color::black()).frame(100, 100).transition(Transition::opacity()))})
            .animation(Animation::linear(1), shown);
    };
    auto g = ViewGraph::create();
    g->setRoot(root(false));
    g->setSize({100, 100});
    Inspector in(g);
    in.flush();
    g->setRoot(root(true));
    in.flush();
    EXPECT_NEAR(alphaAt(in, 0.5, 50, 50), 0.5, 0.03);
    EXPECT_NEAR(alphaAt(in, 1.1, 50, 50), 1, 0.01);
    g->setRoot(root(false));
    in.flush();
    // A leaving view is gone from the tree that the Inspector searches as soon as the update has
    // run, although it is still drawn while it fades. The colour test keeps the clear background
    // from matching.
    EXPECT_FALSE(in.find([](const Node& n) { return n.kind() == "Shape" && n.frame.width() == 100 && n.drawnColor() == Color::black(); }));
    // The fade out began at 1.1, so 1.6 is its halfway point and 2.2 is just past its end at 2.1.
    EXPECT_NEAR(alphaAt(in, 1.6, 50, 50), 0.5, 0.03);
    EXPECT_NEAR(alphaAt(in, 2.2, 50, 50), 0, 0.01);
    EXPECT_FALSE(g->hasRunningAnimations());
}

TEST_F(TransitionTest, AsymmetricMovesInFromOneEdgeAndOutToTheOther) {
    // A page that changes identity slides in from the trailing edge and out to the leading.
    auto page = [](int n) {
        // The id follows n, so a new number makes a new page instead of recolouring the old one.
        // The old page then leaves as the new one enters, both over one second.
        return ZStack({ColorView(Color::clear()),
                       ColorView(n == 1 ? Color::black() : Color::white(1))
                           .frame(100, 100)
                           .transition(Transition::asymmetric(Transition::move(Edge::trailing), Transition::move(Edge::leading)))
                           .id(n)})
            .animation(Animation::linear(1), n);
    };
    auto g = ViewGraph::create();
    g->setRoot(page(1));
    g->setSize({100, 100});
    Inspector in(g);
    in.flush();
    g->setRoot(page(2));
    in.flush();
    // Half of a linear second moves each 100-point page by 50: the old one covers -50 to 50 and
    // the new one 50 to 150. Red tells them apart, 0 for the black page and 1 for the white.
    kit::MainLoop::main().advance(0.5);
    auto image = in.render();
    // Halfway: the old page covers the left half, moving out; the new one the right half.
    EXPECT_NEAR(Inspector::pixel(image.get(), 25, 50).red, 0, 0.01);
    EXPECT_NEAR(Inspector::pixel(image.get(), 75, 50).red, 1, 0.01);
    // At 1.1 seconds the move is over, so the left sample that was black now shows the white page.
    kit::MainLoop::main().advance(0.6);
    EXPECT_NEAR(Inspector::pixel(in.render().get(), 25, 50).red, 1, 0.01);
}

TEST_F(TransitionTest, StateChangesAnimateOnlyInsideWithAnimation) {
    struct Toggler {
        AnyView body(Scope& s) const {
            // Both buttons and the conditional view share this one state, so the sole difference
            // between the two paths is withAnimation.
            auto shown = s.state(false);
            return VStack(HorizontalAlignment::center, 0,
                          {HStack({Button("Instant", [shown] { shown.set(!shown.get()); }),
                                   Button("Animated", [shown] { withAnimation(Animation::linear(1), [&] { shown.set(!shown.get()); }); })}),
                           ZStack({ColorView(Color::clear()), If(shown.get(), ColorView(Color::black()).transition(Transition::opacity()))})
                               .frame(100, 50)});
        }
    };
    auto g = ViewGraph::create();
    g->setRoot(AnyView(Toggler{}));
    g->setSize({200, 100});
    Inspector in(g);
    // The panel is 50 high below a button row of height h, and the pair is centred in 100, so the
    // panel spans 25 + h/2 to 75 + h/2. For a row less than 100 high, y = 75 falls within it.
    auto probe = [&] { return Inspector::pixel(in.render().get(), 100, 75).alpha; };
    in.tap(in.findText("Instant"));
    // No time has been advanced since the tap, so a full alpha here means that no fade was
    // started.
    EXPECT_NEAR(probe(), 1, 0.01);
    in.tap(in.findText("Instant"));
    EXPECT_EQ(probe(), 0);
    // The same toggle, now inside withAnimation: half a second into a one second linear fade gives
    // about 0.5.
    in.tap(in.findText("Animated"));
    kit::MainLoop::main().advance(0.5);
    EXPECT_NEAR(probe(), 0.5, 0.03);
    kit::MainLoop::main().advance(0.6);
    EXPECT_NEAR(probe(), 1, 0.01);
}

} // namespace

namespace {

// A strip whose button opens a popover larger than the strip itself.
struct PopoverStrip {
    std::shared_ptr<std::vector<std::string>>* log;
    AnyView body(Scope& s) const {
        auto shown = s.state(false);
        // The closures take a copy of the shared pointer, so they share ownership of the log and
        // do not depend on this struct.
        auto l = *log;
        // The popover gets a binding to the same state as the button. When an outside click closes
        // it, false is written back through that binding, and onChange records it as "closed".
        return Button("Open", [shown] { shown.set(!shown.get()); })
            .popover(shown.binding(), [l] { return Button("Inside", [l] { l->push_back("inside"); }).padding(20); })
            .onChange<bool>(shown.get(), [l, shown] { l->push_back(shown.get() ? "open" : "closed"); });
    }
};

TEST_F(HostingWindowTest, PopoversOfAWindowedHostAreChildWindowsThatAnOutsideClickCloses) {
    kit::sim::SimDesktop desktop;
    auto log = std::make_shared<std::vector<std::string>>();
    auto window = kit::Window::make({100, 500, 120, 40}, kit::style_mask::borderless);
    auto host = std::make_shared<HostingView>(AnyView(PopoverStrip{&log}));
    window->setContentView(host);
    window->orderFront();
    // A second window, well away from the strip and its popover, to take the outside click.
    auto other = kit::Window::make({600, 100, 100, 100}, kit::style_mask::borderless);
    other->orderFront();
    kit::MainLoop::main().runUntilIdle();
    desktop.click({160, 520});
    kit::MainLoop::main().runUntilIdle();
    auto popovers = host->popoverWindows();
    ASSERT_EQ(popovers.size(), 1u);
    // Kept so that the window can still be asked about its visibility after the host has let go of
    // it.
    auto popover = popovers[0];
    EXPECT_EQ(popover->parentWindow(), window.get());
    // 6 pt below the button (whose bottom is 9 pt above the strip's), centred on it, and
    // larger than the strip.
    kit::Rect f = popover->frame();
    // Desktop y grows upward, so the button's bottom is at 500 + 9 = 509 and the popover's top
    // lies 6 lower, at 503.
    EXPECT_NEAR(f.maxY(), 503, 0.5);
    EXPECT_NEAR(f.midX(), 160, 1);
    EXPECT_GT(f.height(), 40);
    // The popover's own button works through its window.
    desktop.click({f.midX(), f.midY()});
    kit::MainLoop::main().runUntilIdle();
    // There is no "closed" yet: a click inside the popover does not count as an outside click.
    EXPECT_EQ(*log, (std::vector<std::string>{"open", "inside"}));
    // A click in another window closes it and writes false back.
    desktop.click({650, 150});
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(host->popoverWindows().empty());
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(*log, (std::vector<std::string>{"open", "inside", "closed"}));
}

} // namespace

namespace {

TEST_F(HostingWindowTest, TooltipsShowAfterTheDelayBelowThePointer) {
    kit::sim::SimDesktop desktop;
    auto window = kit::Window::make({100, 100, 200, 100}, kit::style_mask::borderless);
    // The two squares sit side by side around the window's middle at x = 200, so x = 160 is over
    // the one with the help text and x = 210 over the one without.
    auto host = std::make_shared<HostingView>(
        HStack({ColorView(Color::black()).frame(50, 50).help("Opacity · 75%"), ColorView(Color::white(0.5)).frame(50, 50)}));
    window->setContentView(host);
    window->orderFront();
    kit::MainLoop::main().runUntilIdle();
    desktop.hover({160, 150});
    // The checks at 0.9 and 1.1 seconds bracket the delay, so the tooltip must appear between
    // them.
    kit::MainLoop::main().advance(0.9);
    EXPECT_FALSE(host->shownTooltip());
    kit::MainLoop::main().advance(0.2);
    ASSERT_EQ(host->shownTooltip(), std::optional<std::string>("Opacity · 75%"));
    auto tip = host->tooltipWindow();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    // With y growing upward, a top edge under 150 puts the whole tooltip below the pointer.
    EXPECT_LT(tip->frame().maxY(), 150);
    // Moving onto a view without a tooltip hides it.
    desktop.hover({210, 150});
    // Longer than the delay, so a tooltip for the second view would have had time to appear.
    kit::MainLoop::main().advance(2);
    EXPECT_FALSE(host->shownTooltip());
    EXPECT_FALSE(tip->isVisible());
}

} // namespace

namespace {

TEST_F(HostingWindowTest, PressesNoGestureTakesFallThroughToTheWindow) {
    kit::sim::SimDesktop desktop;
    auto window = kit::Window::make({100, 100, 200, 100}, kit::style_mask::borderless);
    window->setMovableByWindowBackground(true);
    int presses = 0;
    // The colour fills the left half of the window and takes no gesture; the button fills the
    // right half.
    auto host = std::make_shared<HostingView>(
        HStack(VerticalAlignment::center, 0, {ColorView(Color::black()).frame(100, 100), Button("B", [&] { ++presses; }).frame(100, 100)}));
    window->setContentView(host);
    window->orderFront();
    kit::MainLoop::main().runUntilIdle();
    // Dragging the plain colour moves the window...
    desktop.drag({150, 150}, {170, 160});
    kit::MainLoop::main().runUntilIdle();
    // The drag went 20 across and 10 up, and the origin moved by the same amount from (100, 100).
    EXPECT_EQ(window->frame().origin, (kit::Point{120, 110}));
    // ...pressing the button does not.
    desktop.click({270, 160});
    // The window now spans 120 to 320 across, so the press at (270, 160) hit the middle of the
    // button in its new place.
    kit::MainLoop::main().runUntilIdle();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(window->frame().origin, (kit::Point{120, 110}));
}

} // namespace

namespace {

TEST_F(TransitionTest, FrameSidesAndFillColoursAnimate) {
    auto root = [](bool wide) {
        // The spacer takes the remaining width and keeps the bar at the left edge. As the bar is
        // at least 20 wide, the pixel sampled at x = 10 stays inside it throughout.
        return HStack(VerticalAlignment::center, 0,
                      {ColorView(wide ? Color::black() : Color::white(1)).frame(wide ? 80 : 20, 10).accessibilityLabel("bar"), Spacer()})
            .animation(Animation::linear(1), wide);
    };
    auto g = ViewGraph::create();
    g->setRoot(root(false));
    g->setSize({100, 10});
    Inspector in(g);
    EXPECT_EQ(in.findLabel("bar")->frame.width(), 20);
    g->setRoot(root(true));
    in.flush();
    kit::MainLoop::main().advance(0.5);
    // The layout follows the moving side on the animation's ticks.
    EXPECT_NEAR(in.findLabel("bar")->frame.width(), 50, 1.5);
    // Halfway, the width is 20 + (80 - 20) / 2 = 50, and red has gone from 1 for white to 0.5 on
    // its way to 0 for black.
    EXPECT_NEAR(Inspector::pixel(in.render().get(), 10, 5).red, 0.5, 0.05);
    kit::MainLoop::main().advance(0.6);
    EXPECT_EQ(in.findLabel("bar")->frame.width(), 80);
    EXPECT_NEAR(Inspector::pixel(in.render().get(), 10, 5).red, 0, 0.01);
}

} // namespace
