/*
 * Provides the standard controls as views that create their nodes when they are built. Buttons,
 * toggles and sliders copy size, tint and enabled state from the build environment into a node,
 * which then measures, places and draws itself. Menus, pickers, tabs and forms are composed from
 * those buttons and from stacks. Values flow through bindings: a tap or drag writes to the
 * binding, and the node takes the value it draws when it is built.
 */
#include "kit/ui/Controls.hpp"

#include "Nodes.hpp"

#include <algorithm>
#include <cmath>

namespace kit::ui {

namespace {

// Weighted brightness in which green counts most and alpha is ignored. Pure red gives 0.299 and is
// dark, while pure green gives 0.587 and is not.
bool isDark(Color c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue < 0.5; }

double fontSizeFor(ControlSize s) {
    switch (s) {
    case ControlSize::mini: return 9;
    case ControlSize::small: return 11;
    case ControlSize::regular: return 13;
    case ControlSize::large: return 13;
    }
    return 13;
}

// Wraps a function as an element. The function runs at each build, not when the view is created,
// so it sees the environment and binding values of that moment.
AnyView makeElement(std::function<NodePtr(BuildContext&)> fn) {
    struct E final : Element {
        std::function<NodePtr(BuildContext&)> fn;
        NodePtr build(BuildContext& ctx) const override { return fn(ctx); }
    };
    auto e = std::make_shared<E>();
    e->fn = std::move(fn);
    return AnyView(e);
}

} // namespace

// ---- buttons ----

EdgeInsets ButtonNode::insets() const {
    // Without a bezel there is no padding, and the button is exactly as large as its label.
    if (!hasBezel()) return {};
    switch (controlSize) {
    case ControlSize::mini: return {1, 6, 1, 6};
    case ControlSize::small: return {2, 8, 2, 8};
    case ControlSize::regular: return {3, 10, 3, 10};
    case ControlSize::large: return {6, 14, 6, 14};
    }
    return {};
}

bool ButtonNode::hasBezel() const {
    return style == ButtonStyle::automatic || style == ButtonStyle::bordered || style == ButtonStyle::borderedProminent;
}

// Offers the label the proposal less the insets and adds them back to the result. A regular button
// offered a width of 100 offers its label 80, and a label 14 high gives 20, which is then raised
// to the minimum of 22. A missing dimension stays missing.
Size ButtonNode::sizeThatFits(const ProposedSize& p) {
    EdgeInsets in = insets();
    auto less = [](std::optional<double> v, double d) -> std::optional<double> {
        return v ? std::optional<double>(std::max(0.0, *v - d)) : std::nullopt;
    };
    Size label = children[0]->sizeThatFits({less(p.width, in.left + in.right), less(p.height, in.top + in.bottom)});
    Size s{label.width + in.left + in.right, label.height + in.top + in.bottom};
    if (hasBezel()) {
        double minHeight = controlSize == ControlSize::mini ? 14 : controlSize == ControlSize::small ? 18
                           : controlSize == ControlSize::regular                                  ? 22
                                                                                                  : 28;
        s.height = std::max(s.height, minHeight);
    }
    return s;
}

void ButtonNode::place(const Rect& rect) {
    frame = rect;
    EdgeInsets in = insets();
    Rect inner(rect.minX() + in.left, rect.minY() + in.top, std::max(0.0, rect.width() - in.left - in.right),
               std::max(0.0, rect.height() - in.top - in.bottom));
    // The label is measured again against the inner rectangle and centred there, as the minimum
    // height or the parent may have given the button more room than the label needs.
    children[0]->place(Alignment::center().place(children[0]->sizeThatFits(ProposedSize::of(inner.size)), inner));
}

// A bezel makes the whole frame respond, padding included. Without one, the button claims no area
// of its own here.
bool ButtonNode::hitsOwnContent(Point p) const { return hasBezel() && frame.contains(p); }

void ButtonNode::draw(cairo_t* cr, DrawContext& dc) const {
    if (!hasBezel()) {
        drawChildren(cr, dc);
        return;
    }
    cairo_save(cr);
    // A disabled button is drawn into a group and faded as one layer at the end. Fading each part
    // by itself would let the bezel show through the label.
    if (!enabled) cairo_push_group(cr);
    double radius = controlSize == ControlSize::large ? 7 : controlSize == ControlSize::regular ? 5.5 : 4.5;
    // The label colour hints at the surroundings: a light label implies a dark background and so
    // selects a translucent white fill. A destructive label counts as dark, because its red says
    // nothing about the background.
    Color labelColor = children[0]->drawnColor().value_or(colors::label);
    Color fill;
    // The order matters: prominent wins over a tinted bordered look, and the neutral fills come
    // last.
    if (isProminent) fill = tint.value_or(colors::accent);
    else if (style == ButtonStyle::bordered && tint) fill = tint->withAlpha(0.2);
    else if (style == ButtonStyle::automatic) fill = isDark(labelColor) || isDestructive ? Color::white(1, 0.92) : Color::white(1, 0.2);
    else fill = isDark(labelColor) || isDestructive ? Color::white(0, 0.08) : Color::white(1, 0.16);
    addRoundedRect(cr, frame, radius, radius, radius, radius, CornerStyle::continuous);
    cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
    cairo_fill_preserve(cr);
    if (style == ButtonStyle::automatic) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    }
    // The fill kept its path for the outline. Styles without an outline still hold that path, so
    // it is dropped before the children draw.
    cairo_new_path(cr);
    drawChildren(cr, dc);
    if (!enabled) {
        // The group has to be popped before the restore below, since cairo saves and restores must
        // nest with groups.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.45);
    }
    cairo_restore(cr);
}

AnyView Button(const std::string& title, std::function<void()> action) {
    return Button(Text(title), std::nullopt, std::move(action));
}

AnyView Button(const std::string& title, std::optional<ButtonRole> role, std::function<void()> action) {
    return Button(Text(title), role, std::move(action));
}

AnyView Button(AnyView label, std::optional<ButtonRole> role, std::function<void()> action) {
    // Captures label, role and action by value because the element can be built long after this
    // call has returned, and more than once.
    return makeElement([=](BuildContext& ctx) {
        auto n = std::make_shared<ButtonNode>();
        n->identity = ctx.path;
        n->style = ctx.env.buttonStyle;
        n->controlSize = ctx.env.controlSize;
        n->enabled = ctx.env.isEnabled;
        n->isDestructive = role == ButtonRole::destructive;
        n->isProminent = n->style == ButtonStyle::borderedProminent;
        n->tint = ctx.env.tint;
        BuildContext c = ctx.at("label");
        c.env.stackAxis.reset();
        // The shortcut belongs to this button. Left in place, a button nested inside the label
        // would register it as well.
        c.env.shortcutKey.clear();
        c.env.shortcutModifiers = 0;
        // Replaces the font just when it is still the body default, so a font chosen by the caller
        // survives the control size.
        if (n->hasBezel() && c.env.font == Font::body()) c.env.font = Font::system(fontSizeFor(n->controlSize));
        // White on the prominent fill takes priority even for a destructive button; red comes
        // next, then the tint. Otherwise the label keeps the inherited colour.
        if (n->isProminent) c.env.foreground = colors::white;
        else if (n->isDestructive) c.env.foreground = colors::red;
        else if (n->style == ButtonStyle::bordered && n->tint) c.env.foreground = *n->tint;
        n->children = {label.build(c)};
        n->interact.isEnabled = n->enabled;
        n->interact.tap = action;
        // A disabled button registers no shortcut, so the key cannot trigger an action that a
        // click could not.
        if (!ctx.env.shortcutKey.empty() && n->enabled)
            ctx.graph->registerShortcut({ctx.env.shortcutKey, ctx.env.shortcutModifiers}, action);
        return n;
    });
}

// ---- toggles and sliders ----

Size ControlNode::sizeThatFits(const ProposedSize& p) {
    // A toggle ignores the proposal. A slider takes a finite proposed width and falls back to 120
    // for a missing or infinite one.
    if (type == Type::toggle) return {32, 18};
    double w = p.width && std::isfinite(*p.width) ? *p.width : 120;
    return {w, 20};
}

void ControlNode::draw(cairo_t* cr, DrawContext&) const {
    cairo_save(cr);
    if (!enabled) cairo_push_group(cr);
    if (type == Type::toggle) {
        // The track keeps its size and is centred, even if the frame is larger.
        Rect track = Alignment::center().place({32, 18}, frame);
        addRoundedRect(cr, track, 9, 9, 9, 9, CornerStyle::circular);
        Color c = value > 0.5 ? tint : Color::white(0, 0.12);
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
        cairo_fill(cr);
        // The knob centre sits 9 points from the end and its radius is 7.5, which leaves a rim of
        // 1.5 points.
        double knobX = value > 0.5 ? track.maxX() - 9 : track.minX() + 9;
        cairo_arc(cr, knobX, track.midY(), 7.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    } else {
        double knob = 8;
        // An empty or reversed range yields 0, which avoids dividing by zero, and values outside
        // the range are clamped to the ends.
        double fraction = upper > lower ? std::clamp((value - lower) / (upper - lower), 0.0, 1.0) : 0;
        // The track is inset by the knob radius so the knob stays within the frame at both ends. A
        // frame 116 wide has a 100 point track, and a value of 25 in 0 to 100 puts the knob 25
        // points along it.
        double x0 = frame.minX() + knob, x1 = frame.maxX() - knob, y = frame.midY();
        double kx = x0 + (x1 - x0) * fraction;
        addRoundedRect(cr, Rect(x0, y - 2, std::max(0.0, x1 - x0), 4), 2, 2, 2, 2, CornerStyle::circular);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
        cairo_fill(cr);
        addRoundedRect(cr, Rect(x0, y - 2, std::max(0.0, kx - x0), 4), 2, 2, 2, 2, CornerStyle::circular);
        cairo_set_source_rgba(cr, tint.red, tint.green, tint.blue, tint.alpha);
        cairo_fill(cr);
        cairo_arc(cr, kx, y, knob, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    }
    if (!enabled) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.45);
    }
    cairo_restore(cr);
}

AnyView Toggle(const std::string& title, Binding<bool> isOn) {
    AnyView control = makeElement([isOn, title](BuildContext& ctx) {
        auto n = std::make_shared<ControlNode>();
        n->identity = ctx.path;
        n->type = ControlNode::Type::toggle;
        n->label = title;
        n->value = isOn.get() ? 1 : 0;
        n->enabled = ctx.env.isEnabled;
        n->tint = ctx.env.tint.value_or(colors::accent);
        n->interact.isEnabled = n->enabled;
        // Reads the binding at the time of the tap, so the flip is right even if the value changed
        // after this node was built.
        n->interact.tap = [isOn] { isOn.set(!isOn.get()); };
        return n;
    });
    return HStack(VerticalAlignment::center, 8, {Text(title), Spacer(), control}).accessibilityLabel(title);
}

AnyView Slider(Binding<double> value, double lower, double upper) {
    return makeElement([=](BuildContext& ctx) {
        auto n = std::make_shared<ControlNode>();
        n->identity = ctx.path;
        n->type = ControlNode::Type::slider;
        n->value = value.get();
        n->lower = lower;
        n->upper = upper;
        n->enabled = ctx.env.isEnabled;
        n->tint = ctx.env.tint.value_or(colors::accent);
        n->interact.isEnabled = n->enabled;
        auto drag = std::make_shared<DragGesture>();
        // With no minimum distance, a press without movement already sets the value.
        drag->minimumDistance = 0;
        // The node owns the gesture through interact, so a strong reference in its callback would
        // form a cycle and leak both.
        std::weak_ptr<ControlNode> weak = n;
        drag->onChanged = [weak, value, lower, upper](const DragValue& v) {
            auto node = weak.lock();
            if (!node) return;
            // The 16 is the 8 point inset at both ends used by draw, and the two must change
            // together. In a node 116 wide, x = 58 gives (58 - 8) / 100 = 0.5, which is 5 in a
            // range from 0 to 10. The floor of 1 avoids dividing by zero in a narrow node.
            double track = std::max(1.0, node->frame.width() - 16);
            double f = std::clamp((v.location.x - 8) / track, 0.0, 1.0);
            value.set(lower + f * (upper - lower));
        };
        n->interact.drags.emplace_back(drag, false);
        return n;
    });
}

// ---- pickers and menus ----

namespace {

// Rows shown inside a menu's popover. An item without an action stands for a separator and its
// title is not shown.
struct MenuList {
    std::vector<MenuItem> items;
    Binding<bool> isPresented;
    AnyView body() const {
        Views rows;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MenuItem& item = items[i];
            if (!item.action) {
                rows.push_back(Divider());
                continue;
            }
            auto action = item.action;
            auto presented = isPresented;
            rows.push_back(Button(HStack({Text(item.title), Spacer()}).padding(Edges::horizontal(), 6).frame(FrameLimits{160, {}, infinity, {}, {}, {}, Alignment::leading()}),
                                  item.role, [action, presented] {
                                      // The menu is told to close before the action runs, so the
                                      // action starts with the presentation flag already cleared.
                                      presented.set(false);
                                      action();
                                  })
                               .buttonStyle(ButtonStyle::plain)
                               .disabled(!item.isEnabled));
        }
        return VStack(HorizontalAlignment::leading, 4, rows).fixedSize();
    }
};

// Button that opens a MenuList. Its open state is shared with the popover through a binding, so a
// choice in the list and a second click on the button both clear the same flag.
struct MenuButton {
    std::string title;
    std::vector<MenuItem> items;
    AnyView body(Scope& s) const {
        auto open = s.state(false);
        // Copied so that the popover closure does not depend on this struct still existing when it
        // runs.
        auto items = this->items;
        auto binding = open.binding();
        return Button(HStack(VerticalAlignment::center, 4, {Text(title), Image("chevron.down").font(Font::system(8, Weight::semibold))}),
                      [open] { open.set(!open.get()); })
            .popover(binding, [items, binding] { return AnyView(MenuList{items, binding}); });
    }
};

} // namespace

AnyView Menu(const std::string& title, std::vector<MenuItem> items) {
    return AnyView(MenuButton{title, std::move(items)}).buttonStyle(ButtonStyle::borderless);
}

// The segmented style shows one button per item with the selected one prominent. Any other style
// shows the current title on a menu button. Both write the chosen tag to the binding.
AnyView Picker(const std::string& title, Binding<std::string> selection, std::vector<PickerItem> items, PickerStyle style) {
    if (style == PickerStyle::segmented) {
        Views segments;
        for (const auto& item : items) {
            bool selected = selection.get() == item.tag;
            std::string tag = item.tag;
            segments.push_back(Button(item.title, [selection, tag] { selection.set(tag); })
                                   .buttonStyle(selected ? ButtonStyle::borderedProminent : ButtonStyle::bordered)
                                   .id(item.tag));
        }
        return HStack(VerticalAlignment::center, 2, segments).accessibilityLabel(title);
    }
    // Stays empty when the selection matches no tag, and the button then has a blank title. With
    // duplicate tags the last title is shown.
    std::string current;
    for (const auto& item : items)
        if (item.tag == selection.get()) current = item.title;
    std::vector<MenuItem> entries;
    for (const auto& item : items) {
        std::string tag = item.tag;
        // The tag is copied into the closure, as the loop variable is gone by the time the entry
        // is chosen.
        entries.push_back({item.title, [selection, tag] { selection.set(tag); }, true, std::nullopt});
    }
    return HStack(VerticalAlignment::center, 8,
                  {Text(title), Spacer(), AnyView(MenuButton{current, entries}).buttonStyle(ButtonStyle::automatic)})
        .accessibilityLabel(title)
        .accessibilityValue(current);
}

// ---- tabs and forms ----

AnyView TabView(Binding<std::string> selection, std::vector<Tab> tabs) {
    // Builds a button for each tab but inserts the content of the selected one alone. If no tag
    // matches, the content stays a default AnyView.
    Views bar;
    AnyView content;
    for (const auto& tab : tabs) {
        bool selected = selection.get() == tab.tag;
        std::string tag = tab.tag;
        bar.push_back(Button(VStack(HorizontalAlignment::center, 2, {Image(tab.systemImage).font(Font::system(18)), Text(tab.title).font(Font::caption())})
                                 .padding(Edges::horizontal(), 8)
                                 .foregroundStyle(selected ? ShapeStyle::accent() : ShapeStyle::secondary()),
                             [selection, tag] { selection.set(tag); })
                          .buttonStyle(ButtonStyle::plain)
                          .id(tab.tag));
        // Tagging the content with the tab's tag gives each tab its own identity, so switching
        // tabs is not taken for an update of the same view.
        if (selected) content = tab.content.id(tab.tag);
    }
    return VStack(HorizontalAlignment::center, 0,
                  {HStack(VerticalAlignment::center, 4, bar).padding(Edges::vertical(), 6), Divider(), content.frameMax(Alignment::top())});
}

AnyView Form(Views sections) { return VStack(HorizontalAlignment::leading, 16, std::move(sections)).padding(20); }

// Adds a heading and leaves the card itself to the overload without a title.
AnyView Section(const std::string& title, Views rows) {
    return VStack(HorizontalAlignment::leading, 6,
                  {Text(title).font(Font::headline()).foregroundStyle(ShapeStyle::secondary()), Section(std::move(rows))});
}

AnyView Section(Views rows) {
    Views separated;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Dividers go between rows, so three rows get two. Identifiers follow the position, giving
        // row0, divider1, row1 and so on, which means that inserting a row shifts the identity of
        // those after it.
        if (i > 0) separated.push_back(Divider().id("divider" + std::to_string(i)));
        separated.push_back(rows[i].padding(Edges::vertical(), 4).id("row" + std::to_string(i)));
    }
    // The unlimited maximum width lets the card fill its container, with the rows kept at the
    // leading edge. The background and outline come after the padding and frame so that they cover
    // the full card.
    return VStack(HorizontalAlignment::leading, 4, separated)
        .padding(10)
        .frame(FrameLimits{{}, {}, infinity, {}, {}, {}, Alignment::leading()})
        .background(ShapeStyle(Color::white(0, 0.03)), RoundedRectangle(8, CornerStyle::continuous))
        .overlay(RoundedRectangle(8, CornerStyle::continuous).stroke(Color::white(0, 0.08), 0.5));
}

AnyView LabeledContent(const std::string& label, AnyView content) {
    return HStack(VerticalAlignment::center, 8, {Text(label), Spacer(), content});
}

} // namespace kit::ui
