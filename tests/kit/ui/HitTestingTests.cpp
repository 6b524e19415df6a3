/*
 * Checks which view receives pointer, hover and key input. Each test builds a view tree, gives it
 * to a ViewGraph with a fixed size and plays input through an Inspector, then compares what the
 * views' callbacks logged. Pointer input goes by position, shape and stacking order; keys are
 * offered to shortcuts first and then to the focused view. The fixture resets the main loop around
 * each test because it is shared.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Inspection.hpp"

#include <gtest/gtest.h>

using namespace kit::ui;
using kit::Color;
using kit::EdgeInsets;
using kit::Rect;

namespace {

class HitTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
};

TEST_F(HitTest, ContentShapeClipAndHitTestingDecideWhatIsHit) {
    int taps = 0;
    auto tapTarget = [&](AnyView v) { return v.onTapGesture([&] { ++taps; }); };
    struct Case {
        const char* name;
        AnyView view;
        kit::Point point;
        bool hit;
    };
    // The order of modifiers matters: a content shape is set inside the tap gesture and widens it,
    // while a clip or disabled hit testing is applied outside and limits it. For the circle, (2,
    // 2) lies about 68 from the centre with a radius of 50. The uneven rectangle has a square top
    // left corner and rounds the bottom left by 12.
    Case cases[] = {
        {"a circle misses its corner", tapTarget(Circle().fill(colors::red)), {2, 2}, false},
        {"a circle hits its centre", tapTarget(Circle().fill(colors::red)), {50, 50}, true},
        {"a content shape widens the hit to a rectangle", tapTarget(Circle().fill(colors::red).contentShape(Rectangle())), {2, 2}, true},
        {"an invisible fill is still hit", tapTarget(Color::white(1, 0.001)), {10, 10}, true},
        {"a clip cuts the hit", tapTarget(Color::white(1)).clipShape(Circle()), {2, 2}, false},
        {"an uneven rectangle's rounded corner misses",
         tapTarget(Color::white(1)).clipShape(UnevenRoundedRectangle(0, 12, 12, 0, CornerStyle::continuous)), {1, 99}, false},
        {"an uneven rectangle's square corner hits",
         tapTarget(Color::white(1)).clipShape(UnevenRoundedRectangle(0, 12, 12, 0, CornerStyle::continuous)), {1, 1}, true},
        {"hit testing off lets the point through", tapTarget(Color::white(1)).allowsHitTesting(false), {50, 50}, false},
        {"empty space of a stack is not hit", tapTarget(VStack({ColorView(Color::white(1)).frame(10, 10)})), {2, 2}, false},
    };
    for (auto& c : cases) {
        taps = 0;
        auto g = ViewGraph::create();
        // The frame fills the graph exactly, so the points in the table are also positions within
        // the view.
        g->setRoot(c.view.frame(100, 100));
        g->setSize({100, 100});
        Inspector in(g);
        in.tap(c.point);
        EXPECT_EQ(taps == 1, c.hit) << c.name;
    }
}

TEST_F(HitTest, HigherZIndexTakesThePressAndSimultaneousDragsAlsoRun) {
    std::vector<std::string> log;
    DragGesture under;
    under.minimumDistance = 0;
    under.onChanged = [&](const DragValue& v) { log.push_back("under " + std::to_string(int(v.translation.width))); };
    // Copies the minimum distance of 0 as well, so all three gestures report from the press
    // itself.
    DragGesture top = under;
    top.onChanged = [&](const DragValue& v) { log.push_back("top " + std::to_string(int(v.translation.width))); };
    DragGesture outer = under;
    outer.onChanged = [&](const DragValue&) { log.push_back("outer"); };
    auto g = ViewGraph::create();
    // The small view comes first and would lie beneath the second without its z index. Centred, it
    // covers 40 to 60 in both directions, so (50, 50) hits it and (5, 5) reaches the view below.
    g->setRoot(ZStack({ColorView(Color::white(1)).gesture(top).frame(20, 20).zIndex(2), ColorView(Color::white(0.5)).gesture(under)}).simultaneousGesture(outer));
    g->setSize({100, 100});
    Inspector in(g);
    in.drag({50, 50}, {60, 50}, 1);
    // Two rounds of entries: the press with translation 0, then the single step. The simultaneous
    // gesture runs next to whichever inner one won, and after it.
    EXPECT_EQ(log, (std::vector<std::string>{"top 0", "outer", "top 10", "outer"}));
    log.clear();
    in.drag({5, 5}, {8, 5}, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"under 0", "outer", "under 3", "outer"}));
}

TEST_F(HitTest, DragWaitsForItsMinimumDistance) {
    std::vector<double> seen;
    DragGesture drag;
    drag.minimumDistance = 10;
    drag.onChanged = [&](const DragValue& v) { seen.push_back(v.translation.width); };
    auto g = ViewGraph::create();
    g->setRoot(ColorView(Color::white(1)).gesture(drag));
    g->setSize({100, 100});
    Inspector in(g);
    in.drag({10, 10}, {30, 10}, 4);
    // Four steps of 5 give 5, 10, 15 and 20. The first is too short, and reaching exactly 10 is
    // enough. Translation is measured from the press, not from where the drag was recognised.
    EXPECT_EQ(seen, (std::vector<double>{10, 15, 20}));
}

TEST_F(HitTest, HoverEntersAndExitsWithThePointer) {
    std::vector<bool> log;
    auto g = ViewGraph::create();
    // Centred, the view spans 30 to 70, so moving from 50 to 55 stays inside and logs nothing,
    // while leaving the window from inside counts as an exit.
    g->setRoot(ZStack({ColorView(Color::white(1)).frame(40, 40).onHover([&](bool h) { log.push_back(h); })}));
    g->setSize({100, 100});
    Inspector in(g);
    in.hover({50, 50});
    in.hover({55, 55});
    in.hover({5, 5});
    in.hover({50, 50});
    in.exit();
    EXPECT_EQ(log, (std::vector<bool>{true, false, true, false}));
}

TEST_F(HitTest, KeyboardShortcutsReachEnabledButtons) {
    std::vector<std::string> log;
    // Builds the same three buttons each time, so that swapping the root changes only whether Done
    // is enabled.
    auto root = [&](bool doneEnabled) {
        return HStack({Button("Cancel", [&] { log.push_back("cancel"); }).keyboardShortcut(KeyboardShortcut::cancelAction()),
                       Button("Done", [&] { log.push_back("done"); }).keyboardShortcut(KeyboardShortcut::defaultAction()).disabled(!doneEnabled),
                       Button("Copy", [&] { log.push_back("copy"); }).keyboardShortcut("c", unsigned(EventModifier::command))});
    };
    auto g = ViewGraph::create();
    g->setRoot(root(true));
    g->setSize({300, 40});
    Inspector in(g);
    EXPECT_TRUE(in.pressReturn());
    EXPECT_TRUE(in.pressEscape());
    EXPECT_TRUE(in.press({"c", unsigned(EventModifier::command)}));
    // The same key without its modifier is not the shortcut, and the result says nobody took it.
    EXPECT_FALSE(in.press({"c", 0}));
    g->setRoot(root(false));
    // Lets the new root take effect before the next key is sent.
    in.flush();
    EXPECT_FALSE(in.pressReturn());
    EXPECT_EQ(log, (std::vector<std::string>{"done", "cancel", "copy"}));
}

TEST_F(HitTest, AnOutsideClickDismissesAPopoverThroughItsBinding) {
    struct Host {
        std::shared_ptr<int> taps;
        AnyView body(Scope& s) const {
            // The state belongs to the graph's scope, not to Host, and the popover's binding
            // writes to it. That is how an outside click can close the popover.
            auto shown = s.state(false);
            // A local copy, so the closures hold the counter itself and do not depend on this Host
            // object.
            auto taps = this->taps;
            return VStack({Button("Open", [shown] { shown.set(true); })
                               .popover(shown.binding(), [taps] { return Button("Inside", [taps] { ++*taps; }); }),
                           Spacer()});
        }
    };
    auto taps = std::make_shared<int>(0);
    auto g = ViewGraph::create();
    g->setRoot(AnyView(Host{taps}));
    g->setSize({300, 300});
    Inspector in(g);
    in.tap(in.findText("Open"));
    ASSERT_TRUE(in.hasText("Inside")) << in.dump();
    in.tap(in.findText("Inside"));
    EXPECT_EQ(*taps, 1);
    // A click inside works the button and leaves the popover open.
    EXPECT_TRUE(in.hasText("Inside"));
    in.tap({290, 290});
    EXPECT_FALSE(in.hasText("Inside"));
}

TEST_F(HitTest, KeysGoToTheFocusedViewAfterShortcuts) {
    std::vector<std::string> log;
    auto field = [&](const std::string& name) {
        // The name is captured by value because the reference parameter ends with the call, while
        // the handler runs later.
        return ColorView(Color::white(1)).frame(40, 40).onKeyPress([&log, name](const std::string& key, unsigned) {
            log.push_back(name + ":" + key);
            // The result tells whether the key was taken; "x" is logged but declined, so press()
            // returns false for it.
            return key != "x";
        });
    };
    auto g = ViewGraph::create();
    g->setRoot(HStack({field("a"), field("b"), Button("OK", [&] { log.push_back("ok"); }).keyboardShortcut(KeyboardShortcut::defaultAction())}));
    g->setSize({200, 50});
    Inspector in(g);
    // No view has focus yet, so the key reaches neither field and nothing is logged.
    EXPECT_FALSE(in.press({"k", 0}));
    // Finds the views that handle keys; the first match is field "a" and the second "b", following
    // their order in the stack.
    Rect a = in.findAll([](const Node& n) { return n.interaction() && n.interaction()->key; })[0]->frame;
    Rect b = in.findAll([](const Node& n) { return n.interaction() && n.interaction()->key; })[1]->frame;
    // A tap gives the field focus, which later keys then follow.
    in.tap({a.midX(), a.midY()});
    EXPECT_TRUE(in.press({"k", 0}));
    in.tap({b.midX(), b.midY()});
    EXPECT_FALSE(in.press({"x", 0}));
    // Field "b" still has focus, yet it logs no Return key: the default button's shortcut takes it
    // first.
    EXPECT_TRUE(in.pressReturn());
    EXPECT_EQ(log, (std::vector<std::string>{"a:k", "b:x", "ok"}));
}

} // namespace
