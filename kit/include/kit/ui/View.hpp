#pragma once
// Declarative views: values whose body builds a node tree. A view is an AnyView (or any
// struct with a `body()` / `body(Scope&)` member); modifiers return new views. Identity is
// structural: a child's position in its parent, If branches, ForEach ids and `.id(value)`.

#include "kit/observe/Published.hpp"
#include "kit/ui/Animation.hpp"
#include "kit/ui/Environment.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/State.hpp"
#include "kit/ui/Style.hpp"

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace kit::ui {

class ViewGraph;

struct BuildContext {
    ViewGraph* graph = nullptr;
    std::string path;
    EnvironmentValues env;
    // The animation of this build's changes; none = changes are instant.
    std::optional<Animation> animation;

    BuildContext at(const std::string& component) const {
        BuildContext c = *this;
        c.path += "/" + component;
        return c;
    }
};

class Element {
public:
    virtual ~Element() = default;
    virtual NodePtr build(BuildContext& ctx) const = 0;
    // What this element adds to a stack: one node, or a group's own list.
    virtual void buildInto(BuildContext& ctx, std::vector<NodePtr>& out) const { out.push_back(build(ctx)); }
};

class Scope;

class AnyView;
template <typename V>
concept ScopedComposite = requires(const V& v, Scope& s) {
    { v.body(s) } -> std::convertible_to<AnyView>;
};
template <typename V>
concept PlainComposite = requires(const V& v) {
    { v.body() } -> std::convertible_to<AnyView>;
};

struct DragValue {
    Point startLocation;  // in the gesture's view, origin top left
    Point location;
    Size translation;
};

struct DragGesture {
    double minimumDistance = 10;
    std::function<void(const DragValue&)> onChanged;
    std::function<void(const DragValue&)> onEnded;
};

enum class EventModifier : unsigned { none = 0, shift = 1, control = 2, option = 4, command = 8 };
struct KeyboardShortcut {
    std::string key;  // "return", "escape", or a character
    unsigned modifiers = 0;
    static KeyboardShortcut defaultAction() { return {"return", 0}; }
    static KeyboardShortcut cancelAction() { return {"escape", 0}; }
    bool operator==(const KeyboardShortcut&) const = default;
};

struct Transition {
    enum class Kind { identity, opacity, move, scale, asymmetric, combined };
    Kind kind = Kind::identity;
    Edge edge = Edge::leading;
    double scale = 0;
    std::vector<Transition> parts;  // combined: all; asymmetric: insertion, removal

    static Transition identity() { return {}; }
    static Transition opacity() { return {Kind::opacity, Edge::leading, 0, {}}; }
    static Transition move(Edge e) { return {Kind::move, e, 0, {}}; }
    static Transition scaled(double s = 0) { return {Kind::scale, Edge::leading, s, {}}; }
    static Transition asymmetric(Transition insertion, Transition removal) {
        return {Kind::asymmetric, Edge::leading, 0, {std::move(insertion), std::move(removal)}};
    }
    Transition combined(Transition other) const { return {Kind::combined, Edge::leading, 0, {*this, std::move(other)}}; }
};

struct FrameLimits {
    std::optional<double> minWidth, idealWidth, maxWidth;
    std::optional<double> minHeight, idealHeight, maxHeight;
    Alignment alignment;
};
inline constexpr double infinity = std::numeric_limits<double>::infinity();

class AnyView {
public:
    AnyView();  // draws nothing and takes no space
    explicit AnyView(std::shared_ptr<const Element> element) : element_(std::move(element)) {}
    AnyView(const Shape& shape);  // NOLINT: a shape is a view filled with the foreground
    AnyView(Color color);         // NOLINT: a colour is a view that fills its space
    template <ScopedComposite V>
    AnyView(V view);  // NOLINT
    template <PlainComposite V>
        requires(!ScopedComposite<V>)
    AnyView(V view);  // NOLINT

    const Element& element() const { return *element_; }
    NodePtr build(BuildContext& ctx) const { return element_->build(ctx); }

    // Layout.
    AnyView padding(double amount = 8) const { return padding(Edges::all(), amount); }
    AnyView padding(Edges edges, double amount = 8) const;
    AnyView padding(EdgeInsets insets) const;
    AnyView frame(std::optional<double> width, std::optional<double> height, Alignment alignment = {}) const;
    AnyView frame(FrameLimits limits) const;
    AnyView frameMax(Alignment alignment = {}) const;  // maxWidth and maxHeight infinite
    AnyView fixedSize(bool horizontal = true, bool vertical = true) const;
    AnyView offset(double x, double y) const;
    AnyView position(double x, double y) const;
    AnyView overlay(AnyView content, Alignment alignment = {}) const;
    AnyView background(AnyView content, Alignment alignment = {}) const;
    AnyView background(ShapeStyle style, Shape in) const;
    AnyView background(ShapeStyle style) const { return background(style, Rectangle()); }
    AnyView zIndex(double z) const;
    AnyView id(const std::string& value) const;
    template <typename T>
    AnyView id(const T& value) const {
        std::ostringstream s;
        s << value;
        return id(s.str());
    }

    // Drawing.
    AnyView opacity(double value) const;
    AnyView foregroundStyle(ShapeStyle style) const;
    AnyView foregroundColor(Color c) const { return foregroundStyle(c); }
    AnyView tint(std::optional<Color> color) const;
    AnyView font(Font font) const;
    AnyView fontWeight(Weight weight) const;
    AnyView lineLimit(std::optional<int> lines) const;
    AnyView multilineTextAlignment(TextAlignment alignment) const;
    AnyView monospacedDigit() const;
    // Extra space between characters, in points (negative tightens).
    AnyView tracking(double points) const;
    // Content runs under the title bar: the kit draws its title bar over the content anyway.
    AnyView ignoresSafeArea() const { return *this; }
    AnyView shadow(Color color, double radius, double x = 0, double y = 0) const;
    AnyView scaleEffect(double scale, UnitPoint anchor = {}) const;
    AnyView clipShape(Shape shape, bool antialiased = true) const;
    AnyView clipped() const { return clipShape(Rectangle()); }

    // Hit testing.
    AnyView contentShape(Shape shape) const;
    AnyView allowsHitTesting(bool enabled) const;

    // Controls and environment.
    AnyView disabled(bool isDisabled) const;
    AnyView controlSize(ControlSize size) const;
    AnyView buttonStyle(ButtonStyle style) const;
    AnyView keyboardShortcut(KeyboardShortcut shortcut) const;
    AnyView keyboardShortcut(const std::string& key, unsigned modifiers = 0) const {
        return keyboardShortcut(KeyboardShortcut{key, modifiers});
    }
    AnyView transformEnvironment(std::function<void(EnvironmentValues&)> transform) const;
    AnyView reduceMotion(bool on) const {
        return transformEnvironment([on](EnvironmentValues& e) { e.accessibilityReduceMotion = on; });
    }

    // Help and accessibility.
    AnyView help(const std::string& tooltip) const;
    AnyView accessibilityLabel(const std::string& label) const;
    AnyView accessibilityValue(const std::string& value) const;
    AnyView accessibilityHint(const std::string& hint) const;
    AnyView accessibilityHidden(bool hidden = true) const;
    AnyView accessibilityElement(Accessibility::Children children) const;

    // Interaction.
    AnyView onHover(std::function<void(bool)> action) const;
    AnyView onTapGesture(std::function<void()> action, int count = 1) const;
    AnyView gesture(DragGesture drag) const;
    AnyView simultaneousGesture(DragGesture drag) const;
    AnyView popover(Binding<bool> isPresented, std::function<AnyView()> content) const;
    // Takes the focus when pressed and then receives the keys no shortcut took.
    AnyView onKeyPress(std::function<bool(const std::string& key, unsigned modifiers)> action) const;

    // Lifecycle.
    AnyView onAppear(std::function<void()> action) const;
    AnyView onDisappear(std::function<void()> action) const;
    // Runs `action` after an update in which `value` differs from the previous update's.
    template <typename V>
    AnyView onChange(const V& value, std::function<void()> action) const {
        return onChangeAny(std::any(value), equalsFn<V>(), std::move(action));
    }
    template <typename V>
    AnyView onChange(const V& value, std::function<void(const V&, const V&)> action) const {
        return onChangeAny(std::any(value), equalsFn<V>(), [action](const std::any& o, const std::any& n) {
            action(std::any_cast<const V&>(o), std::any_cast<const V&>(n));
        });
    }

    // Animation.
    template <typename V>
    AnyView animation(std::optional<Animation> animation, const V& value) const {
        return animationAny(animation, std::any(value), equalsFn<V>());
    }
    AnyView transition(Transition t) const;

    using AnyEquals = std::function<bool(const std::any&, const std::any&)>;
    AnyView onChangeAny(std::any value, AnyEquals equals, std::function<void()> action) const;
    AnyView onChangeAny(std::any value, AnyEquals equals, std::function<void(const std::any&, const std::any&)> action) const;
    AnyView animationAny(std::optional<Animation> animation, std::any value, AnyEquals equals) const;

private:
    template <typename V>
    static AnyEquals equalsFn() {
        return [](const std::any& a, const std::any& b) { return std::any_cast<const V&>(a) == std::any_cast<const V&>(b); };
    }
    std::shared_ptr<const Element> element_;
};

using Views = std::vector<AnyView>;

// What a composite's body reads from the graph: its state, observed objects, environment.
class Scope {
public:
    explicit Scope(BuildContext& ctx) : ctx_(ctx) {}

    // State slots are matched by the order of these calls in the body.
    template <typename T>
    State<T> state(T initial);
    // Rebuilds this view (lazily, on a later loop turn) whenever the object will change.
    void observe(const ObservableObject& object);
    const EnvironmentValues& environment() const { return ctx_.env; }
    double now() const;
    BuildContext& context() { return ctx_; }

private:
    BuildContext& ctx_;
    int nextSlot_ = 0;
};

// Primitives.
AnyView Text(const std::string& key);  // a localizable key: its English text is the key
AnyView TextVerbatim(const std::string& text);
AnyView Image(const std::string& systemName);
// A bitmap, scaled to fit the space it is offered with its aspect kept.
AnyView BitmapImage(std::shared_ptr<cairo_surface_t> image);
AnyView Label(const std::string& title, const std::string& systemImage);
AnyView Spacer(std::optional<double> minLength = std::nullopt);
AnyView Divider();
AnyView EmptyView();
// A colour that fills the space it is offered.
AnyView ColorView(Color color);

AnyView VStack(HorizontalAlignment alignment, std::optional<double> spacing, Views children);
AnyView VStack(Views children);
AnyView HStack(VerticalAlignment alignment, std::optional<double> spacing, Views children);
AnyView HStack(Views children);
AnyView ZStack(Alignment alignment, Views children);
AnyView ZStack(Views children);
// Children placed by their parent as if they were listed in its place.
AnyView Group(Views children);
AnyView If(bool condition, AnyView then, AnyView otherwise = AnyView());
AnyView GeometryReader(std::function<AnyView(Size)> content);

template <typename Item>
AnyView ForEach(const std::vector<Item>& items, std::function<std::string(const Item&)> id,
                std::function<AnyView(const Item&)> content);

// ---- implementation details of the templates ----

namespace detail {
AnyView groupOfIdentified(std::vector<std::pair<std::string, AnyView>> children);
std::shared_ptr<void> stateSlot(ViewGraph& graph, const std::string& key, const std::function<std::shared_ptr<void>()>& make,
                                std::weak_ptr<UpdateTarget>& target);
std::weak_ptr<UpdateTarget> updateTarget(ViewGraph& graph);

template <typename V>
class CompositeElement final : public Element {
public:
    explicit CompositeElement(V v) : view_(std::move(v)) {}
    NodePtr build(BuildContext& ctx) const override {
        BuildContext inner = ctx.at(typeid(V).name());
        Scope scope(inner);
        AnyView body = makeBody(scope);
        return body.build(inner);
    }
    void buildInto(BuildContext& ctx, std::vector<NodePtr>& out) const override {
        BuildContext inner = ctx.at(typeid(V).name());
        Scope scope(inner);
        AnyView body = makeBody(scope);
        body.element().buildInto(inner, out);
    }

private:
    AnyView makeBody(Scope& scope) const {
        if constexpr (ScopedComposite<V>) return view_.body(scope);
        else return view_.body();
    }
    V view_;
};
} // namespace detail

template <ScopedComposite V>
AnyView::AnyView(V view) : element_(std::make_shared<detail::CompositeElement<V>>(std::move(view))) {}
template <PlainComposite V>
    requires(!ScopedComposite<V>)
AnyView::AnyView(V view) : element_(std::make_shared<detail::CompositeElement<V>>(std::move(view))) {}

template <typename T>
State<T> Scope::state(T initial) {
    std::string key = ctx_.path + "$" + std::to_string(nextSlot_++) + typeid(T).name();
    std::weak_ptr<UpdateTarget> target = detail::updateTarget(*ctx_.graph);
    auto slot = detail::stateSlot(
        *ctx_.graph, key, [&] { return std::static_pointer_cast<void>(std::make_shared<kit::ui::detail::StateBox<T>>(initial)); },
        target);
    auto box = std::static_pointer_cast<kit::ui::detail::StateBox<T>>(slot);
    box->target = target;
    return State<T>(box);
}

template <typename Item>
AnyView ForEach(const std::vector<Item>& items, std::function<std::string(const Item&)> id,
                std::function<AnyView(const Item&)> content) {
    std::vector<std::pair<std::string, AnyView>> children;
    for (const auto& item : items) children.emplace_back(id(item), content(item));
    return detail::groupOfIdentified(std::move(children));
}

} // namespace kit::ui
