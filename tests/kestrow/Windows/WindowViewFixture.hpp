/*
 * Call show first: it builds the graph and returns an inspector on it. replace and advanceTo then
 * change the root view or the clock under that same graph, so replace needs a graph from an
 * earlier show.
 */
#pragma once
// Hosts a pinned-window view in a view graph of a given size, on a fresh main loop.

#include "kit/dispatch/MainLoop.hpp"
#include "kit/ui/Inspection.hpp"
#include "kit/ui/ViewGraph.hpp"

#include <gtest/gtest.h>

namespace kestrow::testing {

class WindowViewTest : public ::testing::Test {
protected:
    void SetUp() override { kit::MainLoop::main().reset(); }
    void TearDown() override {
        graph.reset();
        kit::MainLoop::main().reset();
    }

    kit::ui::Inspector show(kit::ui::AnyView view, kit::Size size) {
        graph = kit::ui::ViewGraph::create();
        graph->setRoot(std::move(view));
        graph->setSize(size);
        graph->updateIfNeeded();
        return kit::ui::Inspector(graph);
    }
    void replace(kit::ui::AnyView view) {
        graph->setRoot(std::move(view));
        kit::ui::Inspector(graph).flush();
    }
    // Takes an absolute time, while the loop's advance takes a step: with now at 0.5,
    // advanceTo(0.75) advances by 0.25.
    void advanceTo(double t) { kit::MainLoop::main().advance(t - kit::MainLoop::main().now()); }

    std::shared_ptr<kit::ui::ViewGraph> graph;
};

// Each channel must be within tolerance, alpha included: by default 0.50 and 0.51 match, 0.50 and
// 0.53 don't.
inline bool near(kit::Color a, kit::Color b, double tolerance = 0.02) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

} // namespace kestrow::testing
