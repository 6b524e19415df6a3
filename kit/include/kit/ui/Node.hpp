#pragma once
// The node tree a view value builds: what is laid out, drawn, hit-tested and inspected.
// Frames are in the coordinates of the hosting view (origin top left, y down).

#include "kit/ui/Environment.hpp"
#include "kit/ui/Shape.hpp"

#include <cairo.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::ui {

class ViewGraph;
class Node;
using NodePtr = std::shared_ptr<Node>;

// A size offered to a view; an unset dimension asks for the view's ideal size.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;
    static ProposedSize unspecified() { return {}; }
    static ProposedSize of(Size s) { return {s.width, s.height}; }
    bool operator==(const ProposedSize&) const = default;
};

struct Accessibility {
    std::optional<std::string> label;
    std::optional<std::string> value;
    std::optional<std::string> hint;
    bool hidden = false;
    enum class Children { none, contain, combine, ignore };
    Children children = Children::none;
    bool isElement = false;  // an accessibilityElement(children:) container
};

struct DragGesture;

// What a node does with the pointer.
struct Interaction {
    std::function<void()> tap;
    int tapCount = 1;
    std::vector<std::pair<std::shared_ptr<DragGesture>, bool>> drags;  // gesture, simultaneous
    std::function<void(bool)> hover;
    // Keys while this node has the focus (it takes it when pressed); true when handled.
    std::function<bool(const std::string& key, unsigned modifiers)> key;
    bool isEnabled = true;
};

struct DrawContext {
    ViewGraph& graph;
    double now;
};

class Node {
public:
    virtual ~Node() = default;

    std::string identity;
    std::vector<NodePtr> children;
    Rect frame;

    // Layout: the size this node takes for a proposal, then its final place.
    virtual Size sizeThatFits(const ProposedSize& proposal) = 0;
    virtual void place(const Rect& rect);
    virtual void draw(cairo_t* cr, DrawContext& dc) const;
    // Forgets sizes worked out before, for a layout with moving frames.
    virtual void invalidateLayout() {
        for (auto& c : children) c->invalidateLayout();
    }

    // Hit testing: whether the point lands on this node's own content (not its children).
    virtual bool hitsOwnContent(Point) const { return false; }
    // Whether points outside this shape miss the whole subtree (clips and content shapes).
    virtual bool excludes(Point) const { return false; }
    virtual bool allowsHitTesting() const { return true; }
    // A content shape makes the node hit wherever its shape is, children or not.
    virtual bool hitsWholeShape(Point) const { return false; }

    virtual double zIndex() const { return 0; }
    virtual bool isEmpty() const { return false; }
    virtual bool isSpacer() const { return false; }

    // Inspection.
    virtual std::string kind() const = 0;
    virtual std::string text() const { return {}; }
    virtual std::string symbolName() const { return {}; }
    // The colour the node draws its content in, where it has one.
    virtual std::optional<Color> drawnColor() const { return std::nullopt; }
    virtual std::optional<std::string> tooltip() const { return std::nullopt; }
    virtual const Accessibility* accessibility() const { return nullptr; }
    virtual bool isEnabled() const { return true; }
    virtual const Interaction* interaction() const { return nullptr; }
    // The opacity this node applies to its subtree at time `now` (animations included).
    virtual double presentedOpacity(double) const { return 1; }

    // Children in drawing order (z-index, then position).
    virtual std::vector<Node*> drawingOrder() const;
    void drawChildren(cairo_t* cr, DrawContext& dc) const;
};

} // namespace kit::ui
