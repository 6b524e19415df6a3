#pragma once
// Looking into a view graph from a test: finding nodes by text, symbol or accessibility
// label, reading their frames, colours, tooltips and accessibility, acting on them
// (tap, drag, hover, keys) and rendering the graph to an image.

#include "kit/ui/ViewGraph.hpp"

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::ui {

class Inspector {
public:
    explicit Inspector(std::shared_ptr<ViewGraph> graph) : graph_(std::move(graph)) {}

    // Runs the main loop's ready work, then brings the tree up to date.
    void flush() const;

    NodePtr find(const std::function<bool(const Node&)>& predicate) const;
    std::vector<NodePtr> findAll(const std::function<bool(const Node&)>& predicate) const;
    NodePtr findText(const std::string& text) const;
    NodePtr findSymbol(const std::string& name) const;
    NodePtr findLabel(const std::string& accessibilityLabel) const;
    bool hasText(const std::string& text) const { return findText(text) != nullptr; }
    std::vector<std::string> texts() const;

    // The node and its ancestors, outermost first (empty when it is not in the tree).
    std::vector<NodePtr> ancestry(const NodePtr& node) const;
    NodePtr enclosingButton(const NodePtr& node) const;
    std::optional<std::string> tooltip(const NodePtr& node) const;
    const Accessibility* accessibility(const NodePtr& node) const;
    // The opacity the node is drawn with now: the product of its and its ancestors'.
    double opacity(const NodePtr& node) const;
    // Whether an ancestor hides the node from accessibility.
    bool isAccessibilityHidden(const NodePtr& node) const;

    // Pointer and keys; each flushes afterwards.
    void tap(const NodePtr& node) const;
    void tap(Point p) const;
    void drag(Point from, Point to, int steps = 4) const;
    void hover(Point p) const;
    void exit() const;
    bool press(const KeyPress& key) const;
    bool pressReturn() const { return press({"return", 0}); }
    bool pressEscape() const { return press({"escape", 0}); }

    // Renders the graph into a new ARGB image (transparent where nothing is drawn).
    std::shared_ptr<cairo_surface_t> render(double scale = 1) const;
    bool writePNG(const std::string& path, double scale = 1) const;
    // The colour of one pixel of a render, straight alpha, components 0…1.
    static Color pixel(cairo_surface_t* image, int x, int y);

    // A readable outline of the tree, for failure messages.
    std::string dump() const;

private:
    std::shared_ptr<ViewGraph> graph_;
};

} // namespace kit::ui
