/*
 * Scrolls ten stacked rows with wheel events and checks where they end up, which view a click
 * would find and whether the wheel was taken at all. The fixture's show builds the graph and must
 * run before scroll, which sends its events to that graph and flushes, so that frames read
 * afterwards are current.
 */
#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Inspection.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/ViewGraph.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace kit::ui;

namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override { kit::MainLoop::main().reset(); }

    // Ten rows of 20 points in a view `height` tall.
    Inspector show(double height, const std::string& marker = "") {
        // The marker becomes part of the row texts, so rows from different builds can be told
        // apart.
        Views rows;
        for (int i = 0; i < 10; ++i) rows.push_back(TextVerbatim("row" + std::to_string(i) + marker).frame(100, 20));
        graph = ViewGraph::create();
        graph->setRoot(ScrollView(VStack(HorizontalAlignment::leading, 0, rows)));
        graph->setSize({100, height});
        Inspector in(graph);
        in.flush();
        return in;
    }
    // Returns whether the scroll view used the event. The pointer is placed at (50, 10), over the
    // content.
    bool scroll(Inspector& in, double dy) {
        bool taken = graph->scrollWheel({50, 10}, 0, dy);
        in.flush();
        return taken;
    }
    std::shared_ptr<ViewGraph> graph;
};

TEST_F(ScrollViewTest, TheWheelMovesTallContentWithinItsEnds) {
    auto in = show(100);
    // Texts sit centred in their 20-point rows.
    double top = in.findText("row0")->frame.minY();
    struct Case {
        const char* name;
        double dy;
        double row0;
    } cases[] = {
        {"towards the end", -30, -30},
        {"past the end stops at the last row", -1000, -100},
        {"back towards the top", 40, -60},
        {"past the top stops at the first row", 1000, 0},
    };
    // The cases build on one another. Ten rows make 200 points in a view of 100, so the offset
    // stays between 0 and -100: -30, then -1030 held at -100, then -60, then 940 held at 0.
    for (const auto& c : cases) {
        EXPECT_TRUE(scroll(in, c.dy)) << c.name;
        EXPECT_EQ(in.findText("row0")->frame.minY() - top, c.row0) << c.name;
    }
    // Rows scrolled out of view take no clicks.
    scroll(in, -1000);
    EXPECT_NE(graph->hitTest({50, 5}), in.findText("row0"));
    // Scrolled by 100, the point y = 5 lies at 105 in the content, inside row5, which covers 100
    // to 120.
    EXPECT_EQ(graph->hitTest({50, 5}), in.findText("row5"));
}

TEST_F(ScrollViewTest, ContentThatFitsLeavesTheWheelToOthers) {
    auto in = show(300);
    double top = in.findText("row0")->frame.minY();
    // The 200 points of rows fit in 300, so there is nothing to scroll and the event is reported
    // as not taken.
    EXPECT_FALSE(scroll(in, -50));
    EXPECT_EQ(in.findText("row0")->frame.minY(), top);
}

TEST_F(ScrollViewTest, ThePositionSurvivesARebuild) {
    auto in = show(100);
    double top = in.findText("row0")->frame.minY();
    scroll(in, -50);
    Views rows;
    for (int i = 0; i < 10; ++i) rows.push_back(TextVerbatim("row" + std::to_string(i) + "b").frame(100, 20));
    // The texts differ but the structure is the same, so the new tree takes over the offset of
    // -50.
    graph->setRoot(ScrollView(VStack(HorizontalAlignment::leading, 0, rows)));
    in.flush();
    EXPECT_EQ(in.findText("row0b")->frame.minY() - top, -50);
}

} // namespace
