/*
 * Checks how long state lives and when bodies and callbacks run as roots are replaced. State
 * belongs to a place in the tree or to an explicit id, so it outlasts new root values but not the
 * removal of its view. Writes to state or to observed objects mark the graph as out of date, and
 * the body runs later, on a flush or a turn of the main loop. The tests look at the tree on both
 * sides of that gap.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Inspection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit::ui;

namespace {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // Builds the tree before returning, so tests start with bodies already run and first values
    // already seen.
    std::shared_ptr<ViewGraph> host(AnyView root, kit::Size size = {200, 100}) {
        auto g = ViewGraph::create();
        g->setRoot(std::move(root));
        g->setSize(size);
        g->updateIfNeeded();
        return g;
    }
};

// A counter whose state lives in the graph; its button increments it.
struct Counter {
    std::string name;
    AnyView body(Scope& s) const {
        auto count = s.state(0);
        // The action reads the count when it is pressed, not when the button was built, and then
        // stores one more.
        return Button(name + " " + std::to_string(count.get()), [count] { count.set(count.get() + 1); });
    }
};

TEST_F(UiTest, StateSurvivesRebuildsOfTheSameIdentity) {
    auto g = host(VStack({AnyView(Counter{"a"})}));
    Inspector in(g);
    in.tap(in.findText("a 0"));
    // Finding "a 1" already depends on the first tap having been stored and shown.
    in.tap(in.findText("a 1"));
    ASSERT_TRUE(in.hasText("a 2"));
    // A new root value with the same structure keeps the state.
    g->setRoot(VStack({AnyView(Counter{"a"})}));
    in.flush();
    EXPECT_TRUE(in.hasText("a 2")) << in.dump();
}

TEST_F(UiTest, StateResetsWhenAConditionalSubtreeLeavesAndReturns) {
    // The title stays in both versions, so the counter's subtree is the part that comes and goes.
    auto root = [](bool shown) { return VStack({Text("title"), If(shown, AnyView(Counter{"c"}))}); };
    auto g = host(root(true));
    Inspector in(g);
    in.tap(in.findText("c 0"));
    ASSERT_TRUE(in.hasText("c 1"));
    // Removing the subtree discards its count of 1, so the counter starts from 0 when it returns.
    g->setRoot(root(false));
    in.flush();
    EXPECT_FALSE(in.hasText("c 1"));
    g->setRoot(root(true));
    in.flush();
    EXPECT_TRUE(in.hasText("c 0")) << in.dump();
}

TEST_F(UiTest, ExplicitIdentityKeepsStateApartAndNewIdsStartFresh) {
    auto root = [](std::vector<std::string> names) {
        // The first closure gives the id of an item, here the name itself, and the second builds
        // its view.
        return VStack({ForEach<std::string>(
            names, [](const std::string& n) { return n; }, [](const std::string& n) { return AnyView(Counter{n}); })});
    };
    auto g = host(root({"x", "y"}));
    Inspector in(g);
    in.tap(in.findText("y 0"));
    // Reordering keeps each item's state with its id, not its position.
    g->setRoot(root({"y", "x"}));
    in.flush();
    EXPECT_TRUE(in.hasText("y 1"));
    EXPECT_TRUE(in.hasText("x 0"));
    // A changed .id() is a new identity.
    g->setRoot(VStack({AnyView(Counter{"z"}).id(1)}));
    in.flush();
    // Raises the count to 1, so a "z 0" found after the id has changed must come from new state.
    in.tap(in.findText("z 0"));
    g->setRoot(VStack({AnyView(Counter{"z"}).id(2)}));
    in.flush();
    EXPECT_TRUE(in.hasText("z 0"));
}

struct Model : kit::ObservableObject {
    kit::Published<int> value{*this, 1};
};

struct ModelView {
    std::shared_ptr<Model> model;
    // Counts how often the body ran. It is shared with the test, and a const body can still raise
    // it through the pointer.
    std::shared_ptr<int> bodies;
    AnyView body(Scope& s) const {
        s.observe(*model);
        ++*bodies;
        return Text("value " + std::to_string(model->value.get()));
    }
};

TEST_F(UiTest, ObservedObjectChangesRebuildLaterWithTheNewValue) {
    auto model = std::make_shared<Model>();
    auto bodies = std::make_shared<int>(0);
    auto g = host(AnyView(ModelView{model, bodies}));
    Inspector in(g);
    ASSERT_EQ(*bodies, 1);
    std::vector<std::string> seenInWillSet;
    // The sink is called while the assignment is still under way, before the new value is stored.
    auto sub = model->value.publisher().sink([&](const int&) {
        // Inside willSet the tree still shows the old value and no body ran.
        seenInWillSet.push_back(g->root()->text());
    });
    // Drops anything received on subscribing, so the list holds just the two assignments that
    // follow.
    seenInWillSet.clear();
    model->value = 2;
    model->value = 3;
    EXPECT_EQ(seenInWillSet, (std::vector<std::string>{"value 1", "value 1"}));
    EXPECT_TRUE(g->needsUpdate());
    // The assignments marked the graph as out of date without running the body, which leaves both
    // changes to a single later update.
    EXPECT_EQ(*bodies, 1);
    kit::MainLoop::main().runUntilIdle();
    // Two changes, one rebuild, showing the value stored after them.
    EXPECT_EQ(*bodies, 2);
    EXPECT_TRUE(in.hasText("value 3"));
}

struct Settings : kit::ObservableObject {
    kit::Published<bool> showsBorder{*this, false};
};

struct SettingsView {
    std::shared_ptr<Settings> settings;
    AnyView body(Scope& s) const {
        s.observe(*settings);
        // The toggle writes through a binding to the published property itself, and the text reads
        // the same property, so the text shows whether the view has caught up.
        return VStack({Toggle("Show border", Binding<bool>::to(settings, &Settings::showsBorder)),
                       Text(settings->showsBorder.get() ? "on" : "off")});
    }
};

TEST_F(UiTest, BindingsToPublishedPropertiesWriteAtOnce) {
    auto settings = std::make_shared<Settings>();
    auto g = host(AnyView(SettingsView{settings}), {300, 100});
    Inspector in(g);
    auto toggle = in.find([](const Node& n) { return n.kind() == "Toggle"; });
    ASSERT_TRUE(toggle);
    // Pressing straight on the graph leaves the rebuild pending, which the checks below need in
    // order to see the moment between the write and the update.
    g->mouseDown({toggle->frame.midX(), toggle->frame.midY()});
    g->mouseUp({toggle->frame.midX(), toggle->frame.midY()});
    // Written during the click; the view catches up on a later turn.
    EXPECT_TRUE(settings->showsBorder.get());
    EXPECT_TRUE(g->needsUpdate());
    kit::MainLoop::main().runUntilIdle();
    EXPECT_TRUE(in.hasText("on"));
}

TEST_F(UiTest, OnChangeRunsAfterTheUpdateAndNotForTheFirstValue) {
    std::vector<std::string> log;
    auto root = [&](int v) {
        // The callback gets the old value first and the new one second. The log is captured by
        // reference because it outlives the graph.
        return Text(std::to_string(v)).onChange<int>(v, [&log](const int& o, const int& n) {
            log.push_back(std::to_string(o) + "->" + std::to_string(n));
        });
    };
    auto g = host(root(1));
    Inspector in(g);
    EXPECT_TRUE(log.empty());
    // An update with an equal value is no change, so nothing is logged.
    g->setRoot(root(1));
    in.flush();
    EXPECT_TRUE(log.empty());
    g->setRoot(root(5));
    in.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"1->5"}));
}

TEST_F(UiTest, AppearAndDisappearFollowTheSubtree) {
    std::vector<std::string> log;
    auto root = [&](bool shown) {
        return VStack({If(shown, Text("x").onAppear([&] { log.push_back("appear"); }).onDisappear([&] { log.push_back("disappear"); }))});
    };
    auto g = host(root(true));
    Inspector in(g);
    // The view is already present, so this rebuild must not log a second "appear".
    g->setRoot(root(true));
    in.flush();
    g->setRoot(root(false));
    in.flush();
    g->setRoot(root(true));
    in.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"appear", "disappear", "appear"}));
}

TEST_F(UiTest, AnActionMayReplaceTheRootAndDropTheGraph) {
    auto g = ViewGraph::create();
    std::weak_ptr<ViewGraph> weak = g;
    bool ran = false;
    g->setRoot(Button("Close", [&] {
        // The owner lets go while the action is on the stack.
        g->setRoot(Text("replaced"));
        // Updating here removes the button whose action is running, so the closure has to stay
        // alive until it returns.
        g->updateIfNeeded();
        // Captured by reference, so this clears the test's own variable. The write to `ran` that
        // follows still goes through the closure's captures.
        g.reset();
        ran = true;
    }));
    g->setSize({100, 40});
    g->updateIfNeeded();
    auto keep = g;
    Inspector in(keep);
    auto button = in.findText("Close");
    // Leaves `g` as the test's own strong reference, which the action then drops in the middle of
    // the tap.
    keep.reset();
    in.tap(button);
    EXPECT_TRUE(ran);
}

} // namespace
