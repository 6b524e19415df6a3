/*
 * Checks that one view body can observe several objects and is run again when either of them
 * changes. The body registers its objects as it runs, so the first flush must come before the
 * changes.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Inspection.hpp"
#include "kit/ui/ViewGraph.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace kit::ui;

namespace {

class Counter final : public kit::ObservableObject {
public:
    // Tied to its owner, so assigning a value notifies whoever observes the Counter.
    kit::Published<int> value{*this, 0};
};

class ObservationTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }
};

TEST_F(ObservationTest, ABodyFollowsEveryObjectItObserves) {
    struct Sum {
        Counter* a;
        Counter* b;
        AnyView body(Scope& s) const {
            s.observe(*a);
            s.observe(*b);
            return TextVerbatim(std::to_string(a->value.get() + b->value.get()));
        }
    };
    // Declared before the graph, so they outlive the view that points at them.
    Counter a, b;
    auto graph = ViewGraph::create();
    graph->setRoot(AnyView(Sum{&a, &b}));
    graph->setSize({100, 20});
    Inspector in(graph);
    in.flush();
    a.value = 1;
    in.flush();
    EXPECT_TRUE(in.hasText("1"));
    b.value = 10;
    in.flush();
    EXPECT_TRUE(in.hasText("11"));
    // The rebuild that `b` caused must have kept `a` observed: 2 + 10 = 12.
    a.value = 2;
    in.flush();
    EXPECT_TRUE(in.hasText("12"));
}

} // namespace
