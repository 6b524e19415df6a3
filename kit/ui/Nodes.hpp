/*
 * Declares the tree that layout, drawing and hit testing walk. A parent passes a size proposal
 * down through sizeThatFits and gets a size back, then place hands a node its final rectangle, and
 * drawing and hit tests work from the resulting frame. Several wrapper nodes keep their view in
 * children[0] and pass questions on to it without checking that it exists, so that child must be
 * set before they are used. Text and stack nodes hold remembered sizes until invalidateLayout.
 * Values that animate sit behind shared pointers beside the plain settings.
 */
#pragma once
// The node kinds the built-in views build.

#include "TextLayout.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewGraph.hpp"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kit::ui {

void setSourceStyle(cairo_t* cr, const ShapeStyle& style, Color foreground, const Rect& rect);
Color resolveStyle(const ShapeStyle& style, const EnvironmentValues& env);

// Takes the same default size whatever is proposed. Callers tell it from a view that merely
// measured to nothing by asking isEmpty().
class EmptyNode final : public Node {
public:
    Size sizeThatFits(const ProposedSize&) override { return {}; }
    bool isEmpty() const override { return true; }
    std::string kind() const override { return "Empty"; }
};

// Sizes a node already worked out for a proposal during this layout (nodes do not change
// between layouts, so the answers hold for the node's life).
class SizeCache {
public:
    // Scans the entries in order and runs compute only when no equal proposal is found. Asking
    // twice for a width of 200 with no height measures once: the first call stores the pair and
    // the second returns it. Proposals that do not compare equal get entries of their own.
    template <typename F>
    Size get(const ProposedSize& p, F&& compute) {
        for (const auto& [q, s] : entries_)
            if (q == p) return s;
        Size s = compute();
        // Stored only once compute has returned, so a compute that throws leaves no entry behind
        // and the next call tries again.
        entries_.emplace_back(p, s);
        return s;
    }

private:
    std::vector<std::pair<ProposedSize, Size>> entries_;

public:
    void clear() { entries_.clear(); }
};

class TextNode final : public Node {
public:
    TextRun run;
    Color color;
    Size sizeThatFits(const ProposedSize& p) override;
    void invalidateLayout() override { cache.clear(); }
    // Sizes depend on the run, so code that changes run after a measurement has to call
    // invalidateLayout(), or a size worked out for the old text stays in here.
    SizeCache cache;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    // The whole frame counts as a hit, including gaps between letters and the room beside short
    // lines.
    bool hitsOwnContent(Point p) const override { return frame.contains(p); }
    std::string kind() const override { return "Text"; }
    std::string text() const override { return run.text; }
    std::optional<Color> drawnColor() const override { return color; }
};

class ImageNode final : public Node {
public:
    std::string name;
    double pointSize = 13;
    Weight weight = Weight::regular;
    Color color;
    Size sizeThatFits(const ProposedSize&) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    // Only the frame is tested, so the transparent parts of a symbol take clicks too.
    bool hitsOwnContent(Point p) const override { return frame.contains(p); }
    std::string kind() const override { return "Image"; }
    std::string symbolName() const override { return name; }
    std::optional<Color> drawnColor() const override { return color; }
};

class BitmapNode final : public Node {
public:
    // cairo_surface_t is an opaque type that delete cannot free, so the pointer has to be created
    // with a deleter such as cairo_surface_destroy. Nodes that share an image then release it with
    // the last owner.
    std::shared_ptr<cairo_surface_t> image;
    Size sizeThatFits(const ProposedSize& p) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    bool hitsOwnContent(Point p) const override { return frame.contains(p); }
    std::string kind() const override { return "Bitmap"; }
};

class ShapeNode final : public Node {
public:
    Shape shape;
    ShapeStyle style;
    Color foreground;
    std::optional<StrokeStyle> stroke;
    // A plain colour moving to its new value, component by component.
    std::array<std::shared_ptr<AnimatedValue>, 4> animatedColor;
    Size sizeThatFits(const ProposedSize& p) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    bool hitsOwnContent(Point p) const override;
    std::string kind() const override { return "Shape"; }
    // Works from the style and foreground alone and does not read animatedColor, so during a
    // colour change it reports the resolved style rather than the shade in between.
    std::optional<Color> drawnColor() const override { return style.resolve(foreground); }
};

class SpacerNode final : public Node {
public:
    double minLength = 8;
    std::optional<Axis> axis;
    Size sizeThatFits(const ProposedSize& p) override;
    bool isSpacer() const override { return true; }
    std::string kind() const override { return "Spacer"; }
};

class DividerNode final : public Node {
public:
    Axis stackAxis = Axis::vertical;
    Size sizeThatFits(const ProposedSize& p) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    std::string kind() const override { return "Divider"; }
};

class StackNode final : public Node {
public:
    Axis axis = Axis::vertical;
    HorizontalAlignment hAlignment = HorizontalAlignment::center;
    VerticalAlignment vAlignment = VerticalAlignment::center;
    double spacing = 8;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    std::string kind() const override { return axis == Axis::vertical ? "VStack" : "HStack"; }
    // The stack's own sizes are derived from its children, so both have to go together: this
    // clears the stack's list and then runs the base class step. Leaving out the base call would
    // skip whatever invalidation Node does for the tree.
    void invalidateLayout() override {
        sizeCache_.clear();
        Node::invalidateLayout();
    }

private:
    std::vector<Size> sizes(const ProposedSize& p);
    std::vector<Size> computeSizes(const ProposedSize& p);
    // One proposal maps to a list of sizes rather than to a single size, which is why SizeCache
    // does not fit here.
    std::vector<std::pair<ProposedSize, std::vector<Size>>> sizeCache_;
};

class ZStackNode final : public Node {
public:
    Alignment alignment;
    // Groups and ZStacks share this class; kind() uses the flag to report which of the two it is.
    bool isGroup = false;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    bool isEmpty() const override;
    std::string kind() const override { return isGroup ? "Group" : "ZStack"; }
};

class FrameNode final : public Node {
public:
    FrameLimits limits;
    // Fixed frames whose sides move with an animation.
    std::shared_ptr<AnimatedValue> width, height;
    // Borrowed, not owned: the node does not keep the graph alive, so the graph has to outlive
    // every use of this pointer. It is null until someone sets it.
    ViewGraph* graph = nullptr;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    std::string kind() const override { return "Frame"; }

private:
    FrameLimits current() const;
    ProposedSize childProposal(const FrameLimits& limits, const ProposedSize& p) const;
};

class PaddingNode final : public Node {
public:
    EdgeInsets insets;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    std::string kind() const override { return "Padding"; }
};

// children[0] is the view; children[1] the overlay or background sized to it.
class LayerNode final : public Node {
public:
    Alignment alignment;
    bool isBackground = false;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    std::vector<Node*> drawingOrder() const override;
    // The stacking order comes from the main view alone, so a z index set inside the overlay or
    // background does not move the pair. With no children the answer is 0 instead of a read past
    // the end.
    double zIndex() const override { return children.empty() ? 0 : children[0]->zIndex(); }
    std::string kind() const override { return isBackground ? "Background" : "Overlay"; }
};

class OffsetNode final : public Node {
public:
    std::shared_ptr<AnimatedValue> dx, dy;
    // The child's size is returned unchanged, so an offset moves what is seen without changing the
    // room a parent sets aside for it.
    Size sizeThatFits(const ProposedSize& p) override { return children[0]->sizeThatFits(p); }
    void place(const Rect& rect) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    // Passed through so that a z index set on the wrapped view still reaches the container
    // outside; PositionNode does the same.
    double zIndex() const override { return children[0]->zIndex(); }
    std::string kind() const override { return "Offset"; }
};

class PositionNode final : public Node {
public:
    Point position;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    double zIndex() const override { return children[0]->zIndex(); }
    std::string kind() const override { return "Position"; }
};

class FixedSizeNode final : public Node {
public:
    bool horizontal = true, vertical = true;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    std::string kind() const override { return "FixedSize"; }
};

class GeometryNode final : public Node {
public:
    // The view depends on a size, so this cannot be called until one is known. The build context
    // is held by value next to it and stays available after the build that created the node.
    std::function<AnyView(Size)> content;
    BuildContext context;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    std::string kind() const override { return "GeometryReader"; }
};

// Modifiers that change how a subtree is drawn, hit or described, but not its layout.
class EffectNode final : public Node {
public:
    std::shared_ptr<AnimatedValue> opacity;
    std::shared_ptr<AnimatedValue> scale;
    UnitPoint scaleAnchor;
    // A move transition: the fraction of its own size the subtree is shifted towards `moveEdge`.
    std::shared_ptr<AnimatedValue> moveFraction;
    Edge moveEdge = Edge::leading;
    struct ShadowStyle {
        Color color;
        double radius = 0, x = 0, y = 0;
    };
    std::optional<ShadowStyle> shadow;
    std::optional<Shape> clip;
    bool clipAntialiased = true;
    std::optional<Shape> contentShape;
    // Three states: unset and true both let allowsHitTesting() answer true, and only an explicit
    // false turns it off.
    std::optional<bool> hitTesting;
    std::optional<double> z;
    std::optional<std::string> help;
    std::optional<Accessibility> access;
    std::optional<Interaction> interact;
    std::shared_ptr<Rect> anchor;  // popover anchor

    // Forwarded untouched, so scaling, shadows and move transitions do not alter the size reported
    // to the parent.
    Size sizeThatFits(const ProposedSize& p) override { return children[0]->sizeThatFits(p); }
    void place(const Rect& rect) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    bool excludes(Point p) const override;
    bool hitsWholeShape(Point p) const override;
    bool allowsHitTesting() const override { return hitTesting.value_or(true); }
    // An explicit value wins even when it is 0: with z set to 0 around a child at 3 the answer is
    // 0, while with z unset it is 3.
    double zIndex() const override { return z ? *z : children[0]->zIndex(); }
    bool isEmpty() const override { return children[0]->isEmpty(); }
    // Forwarded with isEmpty() so that putting an effect around a spacer or an empty view does not
    // hide what it is from the parent.
    bool isSpacer() const override { return children[0]->isSpacer(); }
    std::string kind() const override { return "Effect"; }
    std::optional<std::string> tooltip() const override { return help; }
    // Points into this node's own optional, so the result is good only while the node lives and
    // access is not reset. Null means that this node adds no description; interaction() follows
    // the same rule.
    const Accessibility* accessibility() const override { return access ? &*access : nullptr; }
    const Interaction* interaction() const override { return interact ? &*interact : nullptr; }
    // Reads the animation at the given time, so the answer can differ from one call to the next.
    // Without an opacity value the subtree counts as fully opaque, 1.
    double presentedOpacity(double now) const override { return opacity ? opacity->value(now) : 1; }
};

class ButtonNode final : public Node {
public:
    ButtonStyle style = ButtonStyle::automatic;
    ControlSize controlSize = ControlSize::regular;
    bool isDestructive = false;
    bool isProminent = false;
    bool enabled = true;
    std::optional<Color> tint;
    Interaction interact;

    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    bool hitsOwnContent(Point p) const override;
    std::string kind() const override { return "Button"; }
    bool isEnabled() const override { return enabled; }
    // Never null, even for a disabled button; the disabled state is told by isEnabled(), so code
    // that runs an action has to ask both.
    const Interaction* interaction() const override { return &interact; }
    EdgeInsets insets() const;
    bool hasBezel() const;
};

// Toggles and sliders draw themselves.
class ControlNode final : public Node {
public:
    // The type decides how value is read and which name kind() gives, so it has to be set together
    // with value.
    enum class Type { toggle, slider } type = Type::toggle;
    std::string label;
    double value = 0;  // toggle: 0 or 1; slider: the value
    double lower = 0, upper = 1;
    bool enabled = true;
    Color tint = colors::accent;
    Interaction interact;

    Size sizeThatFits(const ProposedSize& p) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    bool hitsOwnContent(Point p) const override { return frame.contains(p); }
    std::string kind() const override { return type == Type::toggle ? "Toggle" : "Slider"; }
    std::string text() const override { return label; }
    bool isEnabled() const override { return enabled; }
    const Interaction* interaction() const override { return &interact; }
};

class RepresentableNode final : public Node {
public:
    // Key of the graph's embedded slot that owns the hosted view. The node itself holds no pointer
    // to that view, so a rebuilt node with the same key finds the same one.
    std::string slotKey;
    ViewGraph* graph = nullptr;
    Size sizeThatFits(const ProposedSize& p) override;
    void place(const Rect& rect) override;
    void draw(cairo_t* cr, DrawContext& dc) const override;
    bool hitsOwnContent(Point p) const override { return frame.contains(p); }
    std::string kind() const override { return "Representable"; }
};

} // namespace kit::ui
