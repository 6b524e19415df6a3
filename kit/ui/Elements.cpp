/*
 * Turns declarative view values into a tree of layout and drawing nodes. View functions and
 * modifiers only store closures in an AnyView; nodes appear when build or buildInto later runs
 * with a BuildContext. That context is copied on the way down and carries the identity path, the
 * environment, the current animation and the graph. Outer modifiers run before the views they
 * wrap, so an inner environment setting overrides an outer one. State that outlives a build sits
 * in the graph under keys made from the path plus a suffix, so changing how a path is formed makes
 * stored state and running animations unreachable.
 */
#include "Nodes.hpp"

#include "kit/ui/ViewGraph.hpp"

#include <utility>

namespace kit::ui {

namespace {

using BuildFn = std::function<NodePtr(BuildContext&)>;
using BuildIntoFn = std::function<void(BuildContext&, std::vector<NodePtr>&)>;

// build yields exactly one node, while buildInto appends as many as the view stands for, possibly
// none, to a parent's child list. Without an into function, buildInto falls back to appending the
// single node from build.
class FnElement final : public Element {
public:
    FnElement(BuildFn build, BuildIntoFn into = nullptr) : build_(std::move(build)), into_(std::move(into)) {}
    NodePtr build(BuildContext& ctx) const override { return build_(ctx); }
    void buildInto(BuildContext& ctx, std::vector<NodePtr>& out) const override {
        if (into_) into_(ctx, out);
        else out.push_back(build_(ctx));
    }

private:
    BuildFn build_;
    BuildIntoFn into_;
};

AnyView make(BuildFn build, BuildIntoFn into = nullptr) {
    return AnyView(std::make_shared<FnElement>(std::move(build), std::move(into)));
}

// The identity is copied from ctx.path at this moment, so any path suffix must be in place before
// the call.
template <typename N>
std::shared_ptr<N> node(const BuildContext& ctx) {
    auto n = std::make_shared<N>();
    n->identity = ctx.path;
    return n;
}

// Builds the view a modifier wraps, one step deeper in identity.
NodePtr inner(BuildContext& ctx, const AnyView& v) {
    // The copy leaves the caller's path alone. The added dot keeps stacked modifiers apart: for
    // two nested opacity calls at path "0", the outer one stores its value under "0#opacity" and
    // the inner one under "0.#opacity". Without it they would share one animated value.
    BuildContext c = ctx;
    c.path += ".";
    return v.build(c);
}

template <typename N>
std::shared_ptr<N> wrap(BuildContext& ctx, const AnyView& v) {
    // Goes through build rather than buildInto, so a group under a node-making modifier arrives as
    // one combined child and the modifier applies to the group as a whole.
    auto n = node<N>(ctx);
    n->children = {inner(ctx, v)};
    return n;
}

// Descriptive modifiers (help, accessibility, hover) join the effect node they sit on.
std::shared_ptr<EffectNode> describing(BuildContext& ctx, const AnyView& v) {
    NodePtr child = inner(ctx, v);
    // An existing effect node is reused unless it carries an interaction or a popover anchor. So
    // opacity followed by help yields one node, while a tap gesture followed by help yields two. A
    // reused node keeps its own identity, one dot deeper than ctx.path.
    if (auto e = std::dynamic_pointer_cast<EffectNode>(child); e && !e->interact && !e->anchor) return e;
    auto n = node<EffectNode>(ctx);
    n->children = {child};
    return n;
}

// Changes the environment for a subtree without adding a node or a path step. Both closures are
// needed: with build alone, a group inside a stack would collapse into a single child as soon as a
// font was set on it. The transform works on a copy, so siblings never see the change.
AnyView environment(const AnyView& v, std::function<void(EnvironmentValues&)> transform) {
    return make(
        [v, transform](BuildContext& ctx) {
            BuildContext c = ctx;
            transform(c.env);
            return v.build(c);
        },
        [v, transform](BuildContext& ctx, std::vector<NodePtr>& out) {
            BuildContext c = ctx;
            transform(c.env);
            v.element().buildInto(c, out);
        });
}

// Used when a group must be a single node, for example under a padding modifier, and so cannot
// spill its children into a parent's list.
NodePtr buildGroup(BuildContext& ctx, const std::vector<NodePtr>& children) {
    auto n = node<ZStackNode>(ctx);
    n->isGroup = true;
    n->children = children;
    return n;
}

} // namespace

// Asked for one node, the default view gives an EmptyNode; asked to fill a child list, it adds
// nothing, so it takes up no slot in a stack.
AnyView::AnyView() : element_(std::make_shared<FnElement>([](BuildContext& ctx) { return node<EmptyNode>(ctx); },
                                                          [](BuildContext&, std::vector<NodePtr>&) {})) {}

AnyView::AnyView(const Shape& shape) : AnyView(shape.view()) {}
AnyView::AnyView(Color color) : AnyView(Rectangle().fill(color)) {}

// ---- shapes as views ----

namespace {
AnyView shapeView(Shape shape, std::optional<ShapeStyle> style, std::optional<StrokeStyle> stroke) {
    return make([=](BuildContext& ctx) {
        auto n = node<ShapeNode>(ctx);
        n->shape = shape;
        // Kept beside the style because a style is resolved against the foreground colour, as the
        // call to resolve below does.
        n->foreground = ctx.env.foreground;
        // An explicit style wins, then a gradient inherited through foregroundStyle, then the
        // plain inherited foreground colour.
        n->style = style ? *style : (ctx.env.foregroundStyle ? *ctx.env.foregroundStyle : ShapeStyle(ctx.env.foreground));
        n->stroke = stroke;
        // Only solid colours are animated, one channel at a time under the keys "#color0" to
        // "#color3". Each channel needs its own key because the graph tracks single numbers. Other
        // style kinds leave animatedColor untouched.
        if (n->style.kind == ShapeStyle::Kind::color) {
            Color c = n->style.resolve(n->foreground);
            const double parts[] = {c.red, c.green, c.blue, c.alpha};
            for (int i = 0; i < 4; ++i)
                n->animatedColor[i] = ctx.graph->animatedValue(ctx.path + "#color" + std::to_string(i), parts[i], ctx.animation);
        }
        return n;
    });
}
} // namespace

AnyView Shape::fill(ShapeStyle style) const { return shapeView(*this, style, std::nullopt); }
AnyView Shape::stroke(ShapeStyle style, double lineWidth) const { StrokeStyle s;
    s.lineWidth = lineWidth;
    return stroke(style, s); }
AnyView Shape::stroke(ShapeStyle style, StrokeStyle s) const { return shapeView(*this, style, s); }
// Leaves the style open, so the colour is picked from the environment at build time rather than
// when the shape is created.
AnyView Shape::view() const { return shapeView(*this, std::nullopt, std::nullopt); }

// ---- primitives ----

AnyView Text(const std::string& key) { return TextVerbatim(key); }

AnyView TextVerbatim(const std::string& text) {
    return make([text](BuildContext& ctx) {
        auto n = node<TextNode>(ctx);
        // Font, line limit, alignment, digits and tracking are read from the environment during
        // the build, after all enclosing modifiers have applied their transforms.
        n->run = {text, ctx.env.resolvedFont(), ctx.env.lineLimit, ctx.env.multilineTextAlignment, ctx.env.monospacedDigit,
                   ctx.env.tracking};
        n->color = ctx.env.foreground;
        return n;
    });
}

AnyView Image(const std::string& systemName) {
    return make([systemName](BuildContext& ctx) {
        auto n = node<ImageNode>(ctx);
        n->name = systemName;
        Font f = ctx.env.resolvedFont();
        // The symbol takes its size and weight from the resolved font, so an image next to text
        // follows the same font modifiers.
        n->pointSize = f.size;
        n->weight = f.weight;
        n->color = ctx.env.foreground;
        return n;
    });
}

AnyView BitmapImage(std::shared_ptr<cairo_surface_t> image) {
    return make([image](BuildContext& ctx) {
        auto n = node<BitmapNode>(ctx);
        n->image = image;
        return n;
    });
}

AnyView Label(const std::string& title, const std::string& systemImage) {
    return HStack(VerticalAlignment::center, 5, {Image(systemImage), Text(title)});
}

AnyView Spacer(std::optional<double> minLength) {
    return make([minLength](BuildContext& ctx) {
        auto n = node<SpacerNode>(ctx);
        n->minLength = minLength.value_or(8);
        // The axis is copied as it stands and remains empty when no stack encloses the spacer or
        // when a ZStack has cleared it.
        n->axis = ctx.env.stackAxis;
        return n;
    });
}

AnyView Divider() {
    return make([](BuildContext& ctx) {
        auto n = node<DividerNode>(ctx);
        // The value is the axis of the enclosing stack, not the direction of the line. With no
        // enclosing stack it counts as vertical.
        n->stackAxis = ctx.env.stackAxis.value_or(Axis::vertical);
        return n;
    });
}

AnyView EmptyView() { return AnyView(); }
AnyView ColorView(Color color) { return AnyView(color); }

namespace {
// The path index is the child's position in the declaration, not in the output list. If child 0
// contributes no nodes now and three later, child 1 still builds under index 1 and keeps its
// state.
std::vector<NodePtr> buildChildren(BuildContext& ctx, const Views& children) {
    std::vector<NodePtr> out;
    for (std::size_t i = 0; i < children.size(); ++i) {
        BuildContext c = ctx.at(std::to_string(i));
        children[i].element().buildInto(c, out);
    }
    return out;
}

// Only the alignment across the axis matters to callers: VStack and HStack pass center for the
// other one. Spacing defaults to 8 when not given.
AnyView stack(Axis axis, HorizontalAlignment h, VerticalAlignment v, std::optional<double> spacing, Views children) {
    return make([=](BuildContext& ctx) {
        auto n = node<StackNode>(ctx);
        n->axis = axis;
        n->hAlignment = h;
        n->vAlignment = v;
        n->spacing = spacing.value_or(8);
        // The axis is set on a copy handed to the children, which is how spacers and dividers
        // below learn their direction.
        BuildContext c = ctx;
        c.env.stackAxis = axis;
        n->children = buildChildren(c, children);
        return n;
    });
}
} // namespace

AnyView VStack(HorizontalAlignment alignment, std::optional<double> spacing, Views children) {
    return stack(Axis::vertical, alignment, VerticalAlignment::center, spacing, std::move(children));
}
AnyView VStack(Views children) { return VStack(HorizontalAlignment::center, std::nullopt, std::move(children)); }
AnyView HStack(VerticalAlignment alignment, std::optional<double> spacing, Views children) {
    return stack(Axis::horizontal, HorizontalAlignment::center, alignment, spacing, std::move(children));
}
AnyView HStack(Views children) { return HStack(VerticalAlignment::center, std::nullopt, std::move(children)); }

AnyView ZStack(Alignment alignment, Views children) {
    return make([=](BuildContext& ctx) {
        auto n = node<ZStackNode>(ctx);
        n->alignment = alignment;
        BuildContext c = ctx;
        // Without this reset, a spacer or divider in here would take the axis of a stack further
        // out.
        c.env.stackAxis.reset();
        n->children = buildChildren(c, children);
        return n;
    });
}
AnyView ZStack(Views children) { return ZStack(Alignment::center(), std::move(children)); }

AnyView Group(Views children) {
    // Inside a stack the children join the parent's list directly and are spaced one by one;
    // elsewhere they are gathered into one group node. Both routes use buildChildren with the same
    // context, so child paths agree whichever is taken.
    return make([children](BuildContext& ctx) { return buildGroup(ctx, buildChildren(ctx, children)); },
                [children](BuildContext& ctx, std::vector<NodePtr>& out) {
                    for (auto& n : buildChildren(ctx, children)) out.push_back(n);
                });
}

// The two branches build under different paths, so switching the condition gives the new branch
// fresh identities even when both views are alike.
AnyView If(bool condition, AnyView then, AnyView otherwise) {
    auto branch = [=](BuildContext& ctx) {
        // Reported on every build with the path of the conditional itself, not that of the branch,
        // because the branch part is what changes when the condition flips.
        ctx.graph->noteRemovalScope(ctx.path, ctx.animation);
        return std::make_pair(ctx.at(condition ? "then" : "else"), condition ? then : otherwise);
    };
    return make(
        [branch](BuildContext& ctx) {
            auto [c, v] = branch(ctx);
            return v.build(c);
        },
        [branch](BuildContext& ctx, std::vector<NodePtr>& out) {
            auto [c, v] = branch(ctx);
            v.element().buildInto(c, out);
        });
}

// The content needs a size, which is not available during the build, so the function is stored
// with a copy of the whole context. Views it creates later can then continue from the same path
// and environment.
AnyView GeometryReader(std::function<AnyView(Size)> content) {
    return make([content](BuildContext& ctx) {
        auto n = node<GeometryNode>(ctx);
        n->content = content;
        n->context = ctx;
        n->context.env.stackAxis.reset();
        return n;
    });
}

namespace detail {
// Children are keyed by id rather than by index, so reordering, inserting or removing entries
// leaves the paths of the others intact. Ids must be unique within a group: equal ids would give
// equal paths and therefore shared state.
AnyView groupOfIdentified(std::vector<std::pair<std::string, AnyView>> children) {
    auto into = [children](BuildContext& ctx, std::vector<NodePtr>& out) {
        ctx.graph->noteRemovalScope(ctx.path, ctx.animation);
        for (const auto& [id, v] : children) {
            BuildContext c = ctx.at("#" + id);
            v.element().buildInto(c, out);
        }
    };
    return make(
        [into](BuildContext& ctx) {
            std::vector<NodePtr> out;
            into(ctx, out);
            return buildGroup(ctx, out);
        },
        into);
}
} // namespace detail

// ---- layout modifiers ----

AnyView AnyView::padding(Edges edges, double amount) const {
    // Edges that are not selected get zero, so an amount of 10 on top alone becomes the insets 10,
    // 0, 0, 0.
    return padding(EdgeInsets{edges.has(Edge::top) ? amount : 0, edges.has(Edge::leading) ? amount : 0,
                              edges.has(Edge::bottom) ? amount : 0, edges.has(Edge::trailing) ? amount : 0});
}

AnyView AnyView::padding(EdgeInsets insets) const {
    // The closure runs long after this call, so it captures a copy of the view. Using *this inside
    // the lambda would capture only a pointer to an AnyView that is often a temporary. The
    // modifiers below follow the same pattern.
    AnyView self = *this;
    return make([self, insets](BuildContext& ctx) {
        auto n = wrap<PaddingNode>(ctx, self);
        n->insets = insets;
        return n;
    });
}

AnyView AnyView::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
    FrameLimits limits;
    // Equal minimum, ideal and maximum pin the size. A dimension that was not given stays empty in
    // all three and leaves that axis unconstrained by the frame.
    limits.minWidth = limits.idealWidth = limits.maxWidth = width;
    limits.minHeight = limits.idealHeight = limits.maxHeight = height;
    limits.alignment = alignment;
    AnyView self = *this;
    return make([self, limits, width, height](BuildContext& ctx) {
        auto n = wrap<FrameNode>(ctx, self);
        n->limits = limits;
        n->graph = ctx.graph;
        // The limits hold the requested size, while width and height hold the animated value on
        // its way there. A missing dimension gets no graph entry. The overload taking FrameLimits
        // animates nothing.
        if (width) n->width = ctx.graph->animatedValue(ctx.path + "#width", *width, ctx.animation, true);
        if (height) n->height = ctx.graph->animatedValue(ctx.path + "#height", *height, ctx.animation, true);
        return n;
    });
}

AnyView AnyView::frame(FrameLimits limits) const {
    AnyView self = *this;
    return make([self, limits](BuildContext& ctx) {
        auto n = wrap<FrameNode>(ctx, self);
        n->limits = limits;
        return n;
    });
}

AnyView AnyView::frameMax(Alignment alignment) const {
    FrameLimits limits;
    // Only the maximums are set; minimum and ideal sizes keep their defaults.
    limits.maxWidth = limits.maxHeight = infinity;
    limits.alignment = alignment;
    return frame(limits);
}

AnyView AnyView::fixedSize(bool horizontal, bool vertical) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<FixedSizeNode>(ctx, self);
        n->horizontal = horizontal;
        n->vertical = vertical;
        return n;
    });
}

AnyView AnyView::offset(double x, double y) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<OffsetNode>(ctx, self);
        // Each coordinate has its own key, since one key holds one number. position, by contrast,
        // sets its point directly without animation.
        n->dx = ctx.graph->animatedValue(ctx.path + "#dx", x, ctx.animation);
        n->dy = ctx.graph->animatedValue(ctx.path + "#dy", y, ctx.animation);
        return n;
    });
}

AnyView AnyView::position(double x, double y) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<PositionNode>(ctx, self);
        n->position = {x, y};
        return n;
    });
}

namespace {
AnyView layer(const AnyView& self, const AnyView& content, Alignment alignment, bool isBackground) {
    return make([=](BuildContext& ctx) {
        auto n = node<LayerNode>(ctx);
        n->alignment = alignment;
        n->isBackground = isBackground;
        BuildContext c = ctx;
        // The suffix separates the attached content from the wrapped view, which gets a dot
        // instead. At path "0" these are "0~overlay" and "0.".
        c.path += isBackground ? "~background" : "~overlay";
        c.env.stackAxis.reset();
        // The wrapped view is the first child and the attached content the second, for overlays
        // and backgrounds alike; only isBackground tells them apart. The wrapped view is built
        // from ctx and so still sees the stack axis that was cleared for the content.
        n->children = {inner(ctx, self), content.build(c)};
        return n;
    });
}
} // namespace

AnyView AnyView::overlay(AnyView content, Alignment alignment) const { return layer(*this, content, alignment, false); }
AnyView AnyView::background(AnyView content, Alignment alignment) const { return layer(*this, content, alignment, true); }
AnyView AnyView::background(ShapeStyle style, Shape in) const { return layer(*this, in.fill(style), {}, true); }

AnyView AnyView::zIndex(double z) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->z = z;
        return n;
    });
}

// Adds no node, only a path step. A new value moves everything below to new paths, so state and
// animations stored under the old value are not picked up again.
AnyView AnyView::id(const std::string& value) const {
    AnyView self = *this;
    auto at = [value](BuildContext& ctx) {
        ctx.graph->noteRemovalScope(ctx.path, ctx.animation);
        BuildContext c = ctx;
        c.path += "#" + value;
        return c;
    };
    return make(
        [self, at](BuildContext& ctx) {
            BuildContext c = at(ctx);
            return self.build(c);
        },
        [self, at](BuildContext& ctx, std::vector<NodePtr>& out) {
            BuildContext c = at(ctx);
            self.element().buildInto(c, out);
        });
}

// ---- drawing modifiers ----

AnyView AnyView::opacity(double value) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->opacity = ctx.graph->animatedValue(ctx.path + "#opacity", value, ctx.animation);
        return n;
    });
}

AnyView AnyView::foregroundStyle(ShapeStyle style) const {
    return environment(*this, [style](EnvironmentValues& env) {
        // Only gradients are kept as a style. A solid style clears an inherited gradient, which
        // would otherwise win over the new colour in shapeView. The foreground colour is updated
        // in both cases because text and images read only that.
        bool gradient = style.kind == ShapeStyle::Kind::linearGradient || style.kind == ShapeStyle::Kind::radialGradient;
        env.foregroundStyle = gradient ? std::optional<ShapeStyle>(style) : std::nullopt;
        env.foreground = style.resolve(env.foreground);
    });
}

AnyView AnyView::tint(std::optional<Color> color) const {
    return environment(*this, [color](EnvironmentValues& env) { env.tint = color; });
}
AnyView AnyView::font(Font f) const {
    return environment(*this, [f](EnvironmentValues& env) {
        env.font = f;
        // Drops a weight inherited from further out, so the font's own weight applies. A weight
        // set on a view further inside is applied after this and stays.
        env.fontWeight.reset();
    });
}
AnyView AnyView::fontWeight(Weight w) const {
    return environment(*this, [w](EnvironmentValues& env) { env.fontWeight = w; });
}
AnyView AnyView::lineLimit(std::optional<int> lines) const {
    return environment(*this, [lines](EnvironmentValues& env) { env.lineLimit = lines; });
}
AnyView AnyView::multilineTextAlignment(TextAlignment a) const {
    return environment(*this, [a](EnvironmentValues& env) { env.multilineTextAlignment = a; });
}
AnyView AnyView::monospacedDigit() const {
    return environment(*this, [](EnvironmentValues& env) { env.monospacedDigit = true; });
}

AnyView AnyView::tracking(double points) const {
    return environment(*this, [points](EnvironmentValues& env) { env.tracking = points; });
}

AnyView AnyView::shadow(Color color, double radius, double x, double y) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->shadow = EffectNode::ShadowStyle{color, radius, x, y};
        return n;
    });
}

AnyView AnyView::scaleEffect(double scale, UnitPoint anchor) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->scale = ctx.graph->animatedValue(ctx.path + "#scale", scale, ctx.animation);
        n->scaleAnchor = anchor;
        return n;
    });
}

AnyView AnyView::clipShape(Shape shape, bool antialiased) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->clip = shape;
        n->clipAntialiased = antialiased;
        return n;
    });
}

AnyView AnyView::contentShape(Shape shape) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->contentShape = shape;
        return n;
    });
}

AnyView AnyView::allowsHitTesting(bool enabled) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->hitTesting = enabled;
        return n;
    });
}

// ---- environment ----

AnyView AnyView::disabled(bool isDisabled) const {
    // Combined with the inherited value, so disabled(false) inside a disabled container cannot
    // re-enable anything: false && true is still false.
    return environment(*this, [isDisabled](EnvironmentValues& env) { env.isEnabled = env.isEnabled && !isDisabled; });
}
AnyView AnyView::controlSize(ControlSize size) const {
    return environment(*this, [size](EnvironmentValues& env) { env.controlSize = size; });
}
AnyView AnyView::buttonStyle(ButtonStyle style) const {
    return environment(*this, [style](EnvironmentValues& env) { env.buttonStyle = style; });
}
AnyView AnyView::keyboardShortcut(KeyboardShortcut shortcut) const {
    return environment(*this, [shortcut](EnvironmentValues& env) {
        env.shortcutKey = shortcut.key;
        env.shortcutModifiers = shortcut.modifiers;
    });
}
AnyView AnyView::transformEnvironment(std::function<void(EnvironmentValues&)> transform) const {
    return environment(*this, std::move(transform));
}

// ---- help and accessibility ----

namespace {
// The node passed to apply may already hold descriptions from inner modifiers, so apply should
// touch only its own fields.
AnyView describe(const AnyView& self, std::function<void(EffectNode&)> apply) {
    return make([self, apply](BuildContext& ctx) {
        auto n = describing(ctx, self);
        apply(*n);
        return n;
    });
}
// Creates the record on first use and then returns the same one, which lets a label and a hint set
// by separate modifiers end up together.
Accessibility& access(EffectNode& n) {
    if (!n.access) n.access = Accessibility{};
    return *n.access;
}
} // namespace

AnyView AnyView::help(const std::string& tooltip) const {
    return describe(*this, [tooltip](EffectNode& n) {
        // Inner modifiers are applied first, so when several tooltips land on one node the
        // innermost is kept. The accessibility setters overwrite instead, and there the outermost
        // wins.
        if (!n.help) n.help = tooltip;
    });
}
AnyView AnyView::accessibilityLabel(const std::string& label) const {
    return describe(*this, [label](EffectNode& n) { access(n).label = label; });
}
AnyView AnyView::accessibilityValue(const std::string& value) const {
    return describe(*this, [value](EffectNode& n) { access(n).value = value; });
}
AnyView AnyView::accessibilityHint(const std::string& hint) const {
    return describe(*this, [hint](EffectNode& n) { access(n).hint = hint; });
}
AnyView AnyView::accessibilityHidden(bool hidden) const {
    return describe(*this, [hidden](EffectNode& n) { access(n).hidden = hidden; });
}
AnyView AnyView::accessibilityElement(Accessibility::Children children) const {
    return describe(*this, [children](EffectNode& n) {
        access(n).children = children;
        access(n).isElement = true;
    });
}

// ---- interaction ----

namespace {
// Every call wraps the view in a new EffectNode holding one Interaction, so stacked gestures do
// not overwrite each other.
AnyView interacting(const AnyView& self, std::function<void(Interaction&)> apply) {
    return make([self, apply](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        n->interact = Interaction{};
        // Taken from the environment around the modifier. Calling disabled(true) after
        // onTapGesture switches the tap off, while calling it before affects only the view inside.
        n->interact->isEnabled = ctx.env.isEnabled;
        apply(*n->interact);
        return n;
    });
}
} // namespace

AnyView AnyView::onHover(std::function<void(bool)> action) const {
    return interacting(*this, [action](Interaction& i) { i.hover = action; });
}
AnyView AnyView::onTapGesture(std::function<void()> action, int count) const {
    return interacting(*this, [action, count](Interaction& i) {
        i.tap = action;
        i.tapCount = count;
    });
}
AnyView AnyView::gesture(DragGesture drag) const {
    // The gesture is allocated once, outside the build closure, so repeated builds of this view
    // value share one object. The flag stored with it is false here and true for a simultaneous
    // gesture.
    auto g = std::make_shared<DragGesture>(std::move(drag));
    return interacting(*this, [g](Interaction& i) { i.drags.emplace_back(g, false); });
}
AnyView AnyView::simultaneousGesture(DragGesture drag) const {
    auto g = std::make_shared<DragGesture>(std::move(drag));
    return interacting(*this, [g](Interaction& i) { i.drags.emplace_back(g, true); });
}

AnyView AnyView::onKeyPress(std::function<bool(const std::string&, unsigned)> action) const {
    return interacting(*this, [action](Interaction& i) { i.key = action; });
}

AnyView AnyView::popover(Binding<bool> isPresented, std::function<AnyView()> content) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        // The rectangle is shared between the node and the presentation, so a position written
        // through one is seen through the other. It is created even while the popover is closed,
        // which also stops describing from merging into this node.
        n->anchor = std::make_shared<Rect>();
        // A presentation is registered only in builds where the binding is true. The content
        // function is passed along without being called, together with the environment at this
        // point so the popover can inherit it.
        if (isPresented.get()) {
            Presentation p;
            p.identity = ctx.path + "~popover";
            p.anchor = n->anchor;
            p.isPresented = isPresented;
            p.content = content;
            p.env = ctx.env;
            ctx.graph->registerPresentation(std::move(p));
        }
        return n;
    });
}

// ---- lifecycle ----

AnyView AnyView::onAppear(std::function<void()> action) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        NodePtr n = inner(ctx, self);
        // The child is built first, so appear actions of inner views are queued ahead of this one.
        // afterUpdate puts the action off until the tree is complete, since it may change state
        // that the build is still reading.
        if (ctx.graph->isNewIdentity(ctx.path + "#appear")) ctx.graph->afterUpdate(action);
        return n;
    });
}

AnyView AnyView::onDisappear(std::function<void()> action) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        NodePtr n = inner(ctx, self);
        // Handed to the graph on every build, because once the view is gone there is no build left
        // that could supply the action.
        ctx.graph->registerLifecycle(ctx.path + "#disappear", action);
        return n;
    });
}

AnyView AnyView::onChangeAny(std::any value, AnyEquals equals, std::function<void()> action) const {
    return onChangeAny(std::move(value), std::move(equals), [action](const std::any&, const std::any&) { action(); });
}

AnyView AnyView::onChangeAny(std::any value, AnyEquals equals,
                             std::function<void(const std::any&, const std::any&)> action) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        NodePtr n = inner(ctx, self);
        std::any previous;
        // valueChanged also fills in the earlier value. Both values are captured by copy because
        // the action runs after this closure has returned.
        if (ctx.graph->valueChanged(ctx.path + "#change", value, equals, &previous))
            ctx.graph->afterUpdate([action, previous, value] { action(previous, value); });
        return n;
    });
}

AnyView AnyView::animationAny(std::optional<Animation> animation, std::any value, AnyEquals equals) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        BuildContext c = ctx;
        // The animation replaces the inherited one only in a build where the value changed, and
        // only for the subtree. In other builds the inherited animation passes through. An empty
        // animation on a change turns animation off below this point.
        if (ctx.graph->valueChanged(ctx.path + "#animation", value, equals)) c.animation = animation;
        return inner(c, self);
    });
}

AnyView AnyView::transition(Transition t) const {
    AnyView self = *this;
    return make([=](BuildContext& ctx) {
        auto n = wrap<EffectNode>(ctx, self);
        // The answer is fetched once and reused, so all parts of the transition agree on whether
        // this is an insertion.
        bool inserted = ctx.graph->isNewIdentity(ctx.path + "#transition");
        // An asymmetric transition with exactly two parts uses the first for insertion and the
        // second for removal. Otherwise one transition serves both directions.
        bool asymmetric = t.kind == Transition::Kind::asymmetric && t.parts.size() == 2;
        Transition insertion = asymmetric ? t.parts[0] : t;
        ctx.graph->registerTransition(ctx.path + "#transition", n, asymmetric ? t.parts[1] : t);
        std::vector<Transition> parts;
        // Expands nested combinations into a flat list; a combination of opacity with a combined
        // move and scale gives three parts. It is a std::function so that it can call itself by
        // name.
        std::function<void(const Transition&)> flatten = [&](const Transition& x) {
            if (x.kind == Transition::Kind::combined) {
                for (auto& p : x.parts) flatten(p);
            } else {
                parts.push_back(x);
            }
        };
        flatten(insertion);
        for (const auto& part : parts) {
            // The kind is part of the key so that parts animate independently. Two parts of the
            // same kind within one transition share a key.
            std::string key = ctx.path + "#transition-" + std::to_string(static_cast<int>(part.kind));
            if (part.kind == Transition::Kind::opacity) {
                // On insertion the first call places the value at its start without animation and
                // the second sends it to rest, here from 0 to 1. The order matters, as the start
                // value must be in place before the animated change. Later builds pass only the
                // resting value. Move runs from 1 to 0 and scale from part.scale to 1 in the same
                // way.
                n->opacity = ctx.graph->animatedValue(key, inserted ? 0 : 1, std::nullopt);
                if (inserted) n->opacity = ctx.graph->animatedValue(key, 1, ctx.animation);
            } else if (part.kind == Transition::Kind::move) {
                n->moveEdge = part.edge;
                n->moveFraction = ctx.graph->animatedValue(key, inserted ? 1 : 0, std::nullopt);
                if (inserted) n->moveFraction = ctx.graph->animatedValue(key, 0, ctx.animation);
            } else if (part.kind == Transition::Kind::scale) {
                n->scale = ctx.graph->animatedValue(key, inserted ? part.scale : 1, std::nullopt);
                if (inserted) n->scale = ctx.graph->animatedValue(key, 1, ctx.animation);
            }
        }
        return n;
    });
}

// ---- scope ----

void Scope::observe(const ObservableObject& object) {
    // Keyed by the object too: a body may observe several objects at once.
    std::ostringstream key;
    // The address also gives a replacement object a key of its own when the path has not changed.
    key << ctx_.path << "#observe" << static_cast<const void*>(&object);
    ctx_.graph->observe(key.str(), object);
}
double Scope::now() const { return ctx_.graph->now(); }

namespace detail {
// Slots are type-erased, so a caller must read a slot back as the type its make function created
// for that key.
std::shared_ptr<void> stateSlot(ViewGraph& graph, const std::string& key, const std::function<std::shared_ptr<void>()>& make,
                                std::weak_ptr<UpdateTarget>&) {
    return graph.stateSlot(key, make);
}
std::weak_ptr<UpdateTarget> updateTarget(ViewGraph& graph) {
    // Returned as a weak pointer so that holders do not keep the graph alive. The graph must
    // already be owned by a shared_ptr, or shared_from_this throws.
    return std::static_pointer_cast<UpdateTarget>(graph.shared_from_this());
}
} // namespace detail

} // namespace kit::ui
