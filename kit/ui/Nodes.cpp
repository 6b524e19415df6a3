/*
 * Implements layout and drawing for the node tree. A parent passes a proposed size down through
 * sizeThatFits(), the child answers with the size it wants, and place() then fixes its frame. An
 * absent dimension asks for the ideal size, zero for the smallest and infinity for the largest.
 * The frames are in one shared coordinate space, so draw() uses them directly after placement.
 * Animations are read at the graph's time in layout and at the context's time in drawing.
 */
#include "Nodes.hpp"

#include "kit/ui/Symbols.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kit::ui {

// ---- base ----

void Node::place(const Rect& rect) {
    // By default the children are stacked in the same rectangle; containers with a layout of their
    // own override this.
    frame = rect;
    for (auto& c : children) c->place(rect);
}

std::vector<Node*> Node::drawingOrder() const {
    std::vector<Node*> order;
    order.reserve(children.size());
    for (auto& c : children) order.push_back(c.get());
    // The sort is stable, so equal z-indexes keep child order: indexes 0, 1, 0 draw as first,
    // third, second. What is drawn last ends on top.
    std::stable_sort(order.begin(), order.end(), [](Node* a, Node* b) { return a->zIndex() < b->zIndex(); });
    return order;
}

void Node::drawChildren(cairo_t* cr, DrawContext& dc) const {
    for (Node* c : drawingOrder()) c->draw(cr, dc);
}

void Node::draw(cairo_t* cr, DrawContext& dc) const { drawChildren(cr, dc); }

// ---- styles ----

Color resolveStyle(const ShapeStyle& style, const EnvironmentValues& env) { return style.resolve(env.foreground); }

void setSourceStyle(cairo_t* cr, const ShapeStyle& style, Color foreground, const Rect& rect) {
    // Unit points scale with the rectangle: (0.5, 1) in a 100 by 40 rectangle at (10, 20) becomes
    // (60, 60).
    auto point = [&](UnitPoint u) { return Point{rect.minX() + u.x * rect.width(), rect.minY() + u.y * rect.height()}; };
    cairo_pattern_t* pattern = nullptr;
    if (style.kind == ShapeStyle::Kind::linearGradient) {
        Point a = point(style.start), b = point(style.end);
        pattern = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
    } else if (style.kind == ShapeStyle::Kind::radialGradient) {
        Point c = point(style.center);
        pattern = cairo_pattern_create_radial(c.x, c.y, style.startRadius, c.x, c.y, style.endRadius);
    }
    if (pattern) {
        // The style's opacity is folded into each stop, since the pattern has no opacity of its
        // own.
        for (const auto& s : style.stops)
            cairo_pattern_add_color_stop_rgba(pattern, s.location, s.color.red, s.color.green, s.color.blue,
                                              s.color.alpha * style.opacity);
        cairo_set_source(cr, pattern);
        // The context holds its own reference to the pattern, so this one can be released at once.
        cairo_pattern_destroy(pattern);
        return;
    }
    Color c = style.resolve(foreground);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// ---- leaves ----

Size TextNode::sizeThatFits(const ProposedSize& p) {
    // Only the width matters to text.
    return cache.get({p.width, std::nullopt}, [&] { return measureText(run, p.width); });
}

void TextNode::draw(cairo_t* cr, DrawContext&) const { drawText(cr, run, frame, color); }

Size ImageNode::sizeThatFits(const ProposedSize&) {
    // A square that ignores the proposal: a point size of 15 gives a side of 18.
    double side = std::round(pointSize * 1.2);
    return {side, side};
}

void ImageNode::draw(cairo_t* cr, DrawContext&) const { drawSymbol(cr, name, frame, color, weight); }

Size BitmapNode::sizeThatFits(const ProposedSize& p) {
    double w = image ? cairo_image_surface_get_width(image.get()) : 0;
    double h = image ? cairo_image_surface_get_height(image.get()) : 0;
    // A missing image takes no space, and the divisions below never see a zero.
    if (w <= 0 || h <= 0) return {};
    bool fw = p.width && std::isfinite(*p.width), fh = p.height && std::isfinite(*p.height);
    if (!fw && !fh) return {w, h};
    // The tighter limit sets the scale, and a missing one counts as infinite. A 200 by 100 image
    // offered a width of 100 and no height scales by 0.5 to 100 by 50.
    double scale = std::min(fw ? *p.width / w : infinity, fh ? *p.height / h : infinity);
    return {w * scale, h * scale};
}

void BitmapNode::draw(cairo_t* cr, DrawContext&) const {
    if (!image || frame.isEmpty()) return;
    double w = cairo_image_surface_get_width(image.get()), h = cairo_image_surface_get_height(image.get());
    if (w <= 0 || h <= 0) return;
    // Fits the image inside the frame and centres it: 100 by 50 in an 80 by 80 frame becomes 80 by
    // 40, with 20 free above and below.
    double scale = std::min(frame.width() / w, frame.height() / h);
    cairo_save(cr);
    cairo_translate(cr, frame.midX() - w * scale / 2, frame.midY() - h * scale / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    // The filter belongs to the source pattern, so it must be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

Size ShapeNode::sizeThatFits(const ProposedSize& p) {
    // A shape has no natural size, so an absent or infinite dimension becomes 10. Negative
    // proposals become 0.
    auto dim = [](std::optional<double> v) { return v && std::isfinite(*v) ? std::max(0.0, *v) : 10.0; };
    return {dim(p.width), dim(p.height)};
}

void ShapeNode::draw(cairo_t* cr, DrawContext& dc) const {
    cairo_save(cr);
    // The current path isn't covered by cairo_save, so leftovers from earlier drawing are cleared
    // here.
    cairo_new_path(cr);
    shape.addPath(cr, frame);
    ShapeStyle s = style;
    // The first channel stands for the four, which must be set together. The animated colour
    // replaces the whole style, a gradient included.
    if (animatedColor[0])
        s = ShapeStyle(Color{animatedColor[0]->value(dc.now), animatedColor[1]->value(dc.now), animatedColor[2]->value(dc.now),
                             animatedColor[3]->value(dc.now)});
    setSourceStyle(cr, s, foreground, frame);
    if (stroke) {
        cairo_set_line_width(cr, stroke->lineWidth);
        cairo_set_miter_limit(cr, stroke->miterLimit);
        if (!stroke->dash.empty())
            cairo_set_dash(cr, stroke->dash.data(), static_cast<int>(stroke->dash.size()), stroke->dashPhase);
        cairo_stroke(cr);
    } else {
        // Filling uses the shape's own rule, because even-odd and winding differ on where nested
        // outlines leave holes.
        cairo_set_fill_rule(cr, shape.isEvenOdd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

bool ShapeNode::hitsOwnContent(Point p) const {
    // A stroked shape is hit on its line, not in the empty area it encloses.
    if (stroke) return shape.strokeContains(p, frame, *stroke);
    return shape.contains(p, frame);
}

Size SpacerNode::sizeThatFits(const ProposedSize& p) {
    Axis a = axis.value_or(Axis::vertical);
    // Takes what is offered but not less than the minimum: with a minimum of 8, an offer of 0
    // gives 8 and 50 gives 50. An infinite offer is returned as infinite, which makes a stack
    // treat the spacer as its most flexible child.
    auto along = [&](std::optional<double> v) { return v ? std::max(minLength, *v) : minLength; };
    // Without a known axis there is no direction to grow in.
    if (!axis) return {0, 0};
    return a == Axis::horizontal ? Size{along(p.width), 0} : Size{0, along(p.height)};
}

Size DividerNode::sizeThatFits(const ProposedSize& p) {
    auto fill = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 0.0; };
    // The line runs across the stack, so in a horizontal stack it is 1 wide and as high as
    // offered. An absent or infinite length counts as 0, so a divider doesn't stretch a stack that
    // is asked for its ideal size.
    if (stackAxis == Axis::horizontal) return {1, fill(p.height)};
    return {fill(p.width), 1};
}

void DividerNode::draw(cairo_t* cr, DrawContext&) const {
    cairo_save(cr);
    Color c = colors::separator;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- stacks ----

namespace {
// These helpers let one stack algorithm serve both directions: main runs along the stack and cross
// runs over it, and make() turns the pair back into width and height.
double mainOf(Axis a, Size s) { return a == Axis::vertical ? s.height : s.width; }
double crossOf(Axis a, Size s) { return a == Axis::vertical ? s.width : s.height; }
std::optional<double> mainOf(Axis a, const ProposedSize& p) { return a == Axis::vertical ? p.height : p.width; }
std::optional<double> crossOf(Axis a, const ProposedSize& p) { return a == Axis::vertical ? p.width : p.height; }
ProposedSize make(Axis a, std::optional<double> main, std::optional<double> cross) {
    return a == Axis::vertical ? ProposedSize{cross, main} : ProposedSize{main, cross};
}
} // namespace

// Measuring and placing often ask for the same proposal, and a miss measures each live child up to
// three times. The cache relies on the children giving the same answer to the same proposal.
std::vector<Size> StackNode::sizes(const ProposedSize& p) {
    for (const auto& [q, s] : sizeCache_)
        if (q == p) return s;
    auto s = computeSizes(p);
    sizeCache_.emplace_back(p, s);
    return s;
}

// Shares the main axis among the children, least flexible first. With 300 wide, spacing 10, fixed
// children of 50 and 100 and one that stretches, 280 is left to share. The first is offered a
// third and takes 50, the second is offered half of 230 and takes 100, and the last gets the
// remaining 130.
std::vector<Size> StackNode::computeSizes(const ProposedSize& p) {
    std::vector<Size> result(children.size());
    std::vector<std::size_t> live;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!children[i]->isEmpty()) live.push_back(i);
    // Must come before the spacing is computed, as subtracting 1 from an unsigned zero would wrap
    // round.
    if (live.empty()) return result;
    double totalSpacing = spacing * double(live.size() - 1);
    auto cross = crossOf(axis, p);
    auto main = mainOf(axis, p);
    // With no length to share out, the children are asked for their ideal length and no second
    // round is needed.
    if (!main) {
        for (auto i : live) result[i] = children[i]->sizeThatFits(make(axis, std::nullopt, cross));
        return result;
    }
    struct Flex {
        std::size_t index;
        double flexibility;
    };
    std::vector<Flex> order;
    for (auto i : live) {
        // The gap between the answers to zero and to infinity is the child's flexibility; a fixed
        // child gives 0.
        double lo = mainOf(axis, children[i]->sizeThatFits(make(axis, 0.0, cross)));
        double hi = mainOf(axis, children[i]->sizeThatFits(make(axis, infinity, cross)));
        order.push_back({i, hi - lo});
    }
    // Rigid children go first so that what they leave unused passes to the flexible ones. Ties
    // keep child order.
    std::stable_sort(order.begin(), order.end(), [](const Flex& a, const Flex& b) { return a.flexibility < b.flexibility; });
    double remaining = std::max(0.0, *main - totalSpacing);
    std::size_t left = order.size();
    for (const auto& f : order) {
        // A child may take more than it was offered and push the remainder below zero; later
        // children are then offered 0, not a negative length.
        double offer = std::max(0.0, remaining / double(left));
        Size s = children[f.index]->sizeThatFits(make(axis, offer, cross));
        result[f.index] = s;
        remaining -= mainOf(axis, s);
        --left;
    }
    return result;
}

Size StackNode::sizeThatFits(const ProposedSize& p) {
    auto s = sizes(p);
    double main = 0, cross = 0;
    int live = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Empty children add neither length nor spacing, matching computeSizes().
        if (children[i]->isEmpty()) continue;
        main += mainOf(axis, s[i]);
        cross = std::max(cross, crossOf(axis, s[i]));
        ++live;
    }
    if (live > 1) main += spacing * (live - 1);
    return axis == Axis::vertical ? Size{cross, main} : Size{main, cross};
}

void StackNode::place(const Rect& rect) {
    frame = rect;
    // Measured again for the final rectangle, which may differ from the size the stack asked for.
    auto s = sizes(ProposedSize::of(rect.size));
    double cursor = axis == Axis::vertical ? rect.minY() : rect.minX();
    bool first = true;
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto& c = children[i];
        if (c->isEmpty()) {
            // An empty child gets a zero-sized frame at the corner, so it doesn't keep an old one.
            c->place(Rect(rect.minX(), rect.minY(), 0, 0));
            continue;
        }
        // Spacing goes between live children, not before the first. From y 0, heights 20 and 30
        // with spacing 8 start at 0 and 28.
        if (!first) cursor += spacing;
        first = false;
        Size cs = s[i];
        Rect r;
        if (axis == Axis::vertical) {
            double x = rect.minX();
            if (hAlignment == HorizontalAlignment::center) x = rect.midX() - cs.width / 2;
            else if (hAlignment == HorizontalAlignment::trailing) x = rect.maxX() - cs.width;
            r = Rect(x, cursor, cs.width, cs.height);
            cursor += cs.height;
        } else {
            double y = rect.minY();
            if (vAlignment == VerticalAlignment::center) y = rect.midY() - cs.height / 2;
            else if (vAlignment == VerticalAlignment::bottom) y = rect.maxY() - cs.height;
            r = Rect(cursor, y, cs.width, cs.height);
            cursor += cs.width;
        }
        c->place(r);
    }
}

Size ZStackNode::sizeThatFits(const ProposedSize& p) {
    Size result;
    for (auto& c : children) {
        if (c->isEmpty()) continue;
        // The children don't share space: each sees the whole proposal, and the largest width and
        // height win, possibly from different children.
        Size s = c->sizeThatFits(p);
        result.width = std::max(result.width, s.width);
        result.height = std::max(result.height, s.height);
    }
    return result;
}

void ZStackNode::place(const Rect& rect) {
    frame = rect;
    // Each child is measured against the final rectangle and aligned in it separately.
    for (auto& c : children) c->place(alignment.place(c->sizeThatFits(ProposedSize::of(rect.size)), rect));
}

bool ZStackNode::isEmpty() const {
    // This is also true with no children at all, so an outer stack gives such a node no spacing.
    return std::all_of(children.begin(), children.end(), [](const NodePtr& c) { return c->isEmpty(); });
}

// ---- frames and wrappers ----

FrameLimits FrameNode::current() const {
    // An animated dimension replaces minimum, ideal and maximum with its value at this moment, so
    // the frame has a fixed size at each instant and layout depends on time. Without a graph the
    // time is 0.
    FrameLimits s = limits;
    double t = graph ? graph->now() : 0;
    if (width) s.minWidth = s.idealWidth = s.maxWidth = width->value(t);
    if (height) s.minHeight = s.idealHeight = s.maxHeight = height->value(t);
    return s;
}

ProposedSize FrameNode::childProposal(const FrameLimits& limits, const ProposedSize& p) const {
    auto dim = [](std::optional<double> v, std::optional<double> lo, std::optional<double> ideal,
                  std::optional<double> hi) -> std::optional<double> {
        // An absent proposal becomes the ideal size, which may itself be absent. Otherwise the
        // value is limited, with the minimum applied last so that it wins over a smaller maximum.
        if (!v) return ideal;
        double r = *v;
        if (hi) r = std::min(r, *hi);
        if (lo) r = std::max(r, *lo);
        return r;
    };
    return {dim(p.width, limits.minWidth, limits.idealWidth, limits.maxWidth),
            dim(p.height, limits.minHeight, limits.idealHeight, limits.maxHeight)};
}

Size FrameNode::sizeThatFits(const ProposedSize& p) {
    FrameLimits limits = current();
    Size child = children[0]->sizeThatFits(childProposal(limits, p));
    auto dim = [](std::optional<double> proposed, double c, std::optional<double> lo, std::optional<double> ideal,
                  std::optional<double> hi) {
        // With no limits on this axis the frame takes the child's size.
        if (!lo && !hi) return c;
        double pv = proposed ? *proposed : ideal.value_or(c);
        // With both limits the proposal decides and the child's size matters only when proposal
        // and ideal are both absent. The upper bound is raised to the lower one because std::clamp
        // requires them in order.
        if (lo && hi) return std::clamp(pv, *lo, std::max(*lo, *hi));
        // With only a minimum the frame can shrink below the child but not grow past it. For a
        // child of 100 and a minimum of 50, offers of 30, 80 and 200 give 50, 80 and 100.
        if (lo) return pv < c ? std::max(pv, *lo) : std::max(c, *lo);
        // With only a maximum the frame can grow past the child. For a child of 100 and a maximum
        // of 150, offers of 80 and 200 give 100 and 150.
        return pv > c ? std::min(pv, *hi) : std::min(c, *hi);
    };
    return {dim(p.width, child.width, limits.minWidth, limits.idealWidth, limits.maxWidth),
            dim(p.height, child.height, limits.minHeight, limits.idealHeight, limits.maxHeight)};
}

void FrameNode::place(const Rect& rect) {
    frame = rect;
    FrameLimits limits = current();
    // The child is measured within the limits and then aligned, so it may be smaller or larger
    // than the frame around it.
    Size child = children[0]->sizeThatFits(childProposal(limits, ProposedSize::of(rect.size)));
    children[0]->place(limits.alignment.place(child, rect));
}

Size PaddingNode::sizeThatFits(const ProposedSize& p) {
    // An absent dimension stays absent, so the child still reports its ideal size. An offer of 100
    // with insets of 8 on both sides becomes 84, and a child answering 60 makes the node 76 wide.
    auto less = [](std::optional<double> v, double d) -> std::optional<double> {
        if (!v) return std::nullopt;
        return std::max(0.0, *v - d);
    };
    Size c = children[0]->sizeThatFits({less(p.width, insets.left + insets.right), less(p.height, insets.top + insets.bottom)});
    return {c.width + insets.left + insets.right, c.height + insets.top + insets.bottom};
}

void PaddingNode::place(const Rect& rect) {
    frame = rect;
    // The child gets the space inside the insets, held at zero when they are larger than the
    // rectangle.
    children[0]->place(Rect(rect.minX() + insets.left, rect.minY() + insets.top,
                            std::max(0.0, rect.width() - insets.left - insets.right),
                            std::max(0.0, rect.height() - insets.top - insets.bottom)));
}

// The first child alone sets the size; the second is the background or overlay and doesn't affect
// layout around the node.
Size LayerNode::sizeThatFits(const ProposedSize& p) { return children[0]->sizeThatFits(p); }

void LayerNode::place(const Rect& rect) {
    frame = rect;
    children[0]->place(rect);
    // The layer is offered the content's final size, so a shape used as background fills it.
    children[1]->place(alignment.place(children[1]->sizeThatFits(ProposedSize::of(rect.size)), rect));
}

std::vector<Node*> LayerNode::drawingOrder() const {
    // The order depends on the layer's role, not on z-indexes.
    if (isBackground) return {children[1].get(), children[0].get()};
    return {children[0].get(), children[1].get()};
}

void OffsetNode::place(const Rect& rect) {
    // The frame is placed at the animation's target while the parent's layout stays unaware of the
    // shift.
    frame = rect.offsetBy(dx->to, dy->to);
    children[0]->place(frame);
}

void OffsetNode::draw(cairo_t* cr, DrawContext& dc) const {
    // The frame already includes the target, so only the difference is added while drawing: moving
    // from 0 to 40, a current value of 10 gives -30. It reaches 0 when the animation ends.
    double ax = dx->value(dc.now) - dx->to, ay = dy->value(dc.now) - dy->to;
    cairo_save(cr);
    cairo_translate(cr, ax, ay);
    children[0]->draw(cr, dc);
    cairo_restore(cr);
}

Size PositionNode::sizeThatFits(const ProposedSize& p) {
    Size c = children[0]->sizeThatFits(p);
    // Fills a finite proposal, which gives the position an area to refer to; otherwise it takes
    // the child's size.
    return {p.width && std::isfinite(*p.width) ? *p.width : c.width, p.height && std::isfinite(*p.height) ? *p.height : c.height};
}

void PositionNode::place(const Rect& rect) {
    frame = rect;
    Size c = children[0]->sizeThatFits(ProposedSize::of(rect.size));
    // The position names the child's centre relative to the rectangle: (50, 20) with a 30 by 10
    // child gives an origin of (35, 15).
    children[0]->place(Rect(rect.minX() + position.x - c.width / 2, rect.minY() + position.y - c.height / 2, c.width, c.height));
}

Size FixedSizeNode::sizeThatFits(const ProposedSize& p) {
    // Leaving out a dimension asks for the ideal size there, so text with a fixed width doesn't
    // wrap.
    return children[0]->sizeThatFits({horizontal ? std::nullopt : p.width, vertical ? std::nullopt : p.height});
}

void FixedSizeNode::place(const Rect& rect) {
    frame = rect;
    ProposedSize p{horizontal ? std::nullopt : std::optional<double>(rect.width()),
                   vertical ? std::nullopt : std::optional<double>(rect.height())};
    // Must ask with the same absent dimensions as sizeThatFits(). A child larger than the
    // rectangle overflows equally on both sides.
    children[0]->place(Alignment::center().place(children[0]->sizeThatFits(p), rect));
}

Size GeometryNode::sizeThatFits(const ProposedSize& p) {
    // The content isn't consulted, because it doesn't exist until place() knows the size.
    auto dim = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 10.0; };
    return {dim(p.width), dim(p.height)};
}

void GeometryNode::place(const Rect& rect) {
    frame = rect;
    // The content depends on the final size, so it is built here and replaces the earlier child on
    // each placement. The context uses the same key each time.
    BuildContext c = context.at("content");
    AnyView view = content(rect.size);
    children = {view.build(c)};
    Size s = children[0]->sizeThatFits(ProposedSize::of(rect.size));
    children[0]->place(Rect(rect.origin, s));
}

// ---- effects ----

void EffectNode::place(const Rect& rect) {
    frame = rect;
    // The place this points to receives the frame at each placement, so its other holders can read
    // where the node ended up.
    if (anchor) *anchor = rect;
    children[0]->place(rect);
}

namespace {

// Three box blurs of the alpha channel approximate a gaussian of the given sigma.
void blurAlpha(cairo_surface_t* surface, double sigma) {
    // The radius is at least 1, so even a tiny sigma blurs a little.
    int r = std::max(1, static_cast<int>(std::round(sigma)));
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Kept as doubles so the six passes don't add up rounding errors.
    std::vector<double> a(std::size_t(w) * h), tmp(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a[std::size_t(y) * w + x] = data[y * stride + x * 4 + 3];
    // Averages a window of 2r+1 values along each row or column, with a running sum so the cost
    // doesn't grow with the radius. Values outside the image count as 0. With r 1 the row 0, 0,
    // 90, 0, 0 becomes 0, 30, 30, 30, 0.
    auto pass = [&](std::vector<double>& src, std::vector<double>& dst, bool horizontal) {
        int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            double sum = 0;
            auto at = [&](int i) -> double& { return horizontal ? src[std::size_t(j) * w + i] : src[std::size_t(i) * w + j]; };
            auto out = [&](int i) -> double& { return horizontal ? dst[std::size_t(j) * w + i] : dst[std::size_t(i) * w + j]; };
            for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
            for (int i = 0; i < n; ++i) {
                out(i) = sum / (2 * r + 1);
                // After position i is written, the window moves on: the value at i+r+1 enters and
                // the one at i-r leaves.
                int add = i + r + 1, sub = i - r;
                if (add < n) sum += at(add);
                if (sub >= 0) sum -= at(sub);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        // The two directions swap the buffers, so each round ends with its result in a.
        pass(a, tmp, true);
        pass(tmp, a, false);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char v = static_cast<unsigned char>(std::clamp(a[std::size_t(y) * w + x], 0.0, 255.0));
            unsigned char* px = data + y * stride + x * 4;
            // Colour equal to alpha keeps the pixels valid as premultiplied data; the shadow uses
            // only the alpha.
            px[0] = px[1] = px[2] = px[3] = v;
        }
    cairo_surface_mark_dirty(surface);
}

} // namespace

void EffectNode::draw(cairo_t* cr, DrawContext& dc) const {
    double alpha = opacity ? opacity->value(dc.now) : 1.0;
    // A fully transparent node skips its whole subtree, shadow included.
    if (alpha <= 0) return;
    cairo_save(cr);
    if (scale) {
        double s = scale->value(dc.now);
        double ax = frame.minX() + scaleAnchor.x * frame.width(), ay = frame.minY() + scaleAnchor.y * frame.height();
        // Moving the anchor to the origin, scaling and moving back keeps the anchor point in
        // place.
        cairo_translate(cr, ax, ay);
        cairo_scale(cr, s, s);
        cairo_translate(cr, -ax, -ay);
    }
    if (moveFraction) {
        // A fraction of 1 shifts the node by its full width or height past the chosen edge, and 0
        // leaves it in its place.
        double f = moveFraction->value(dc.now);
        double dx = moveEdge == Edge::leading ? -frame.width() : moveEdge == Edge::trailing ? frame.width() : 0;
        double dy = moveEdge == Edge::top ? -frame.height() : moveEdge == Edge::bottom ? frame.height() : 0;
        cairo_translate(cr, dx * f, dy * f);
    }
    // The subtree is drawn into a group and faded as one picture. Fading the children one by one
    // would let overlapping ones show through each other.
    bool group = alpha < 1;
    if (group) cairo_push_group(cr);
    if (clip) {
        cairo_new_path(cr);
        clip->addPath(cr, frame);
        cairo_set_fill_rule(cr, clip->isEvenOdd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr, clipAntialiased ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_clip(cr);
        // The setting applies to later drawing as well, so it is put back once the clip is made.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    }
    if (shadow && shadow->color.alpha > 0) {
        double sx = 1, sy = 0;
        // Finds how many device pixels a unit covers, so the shadow is rendered at the output's
        // resolution. Using the length of the vector keeps this right under rotation, and the
        // lower bound keeps the later division away from zero.
        cairo_user_to_device_distance(cr, &sx, &sy);
        double scaleFactor = std::max(0.01, std::hypot(sx, sy));
        // Room for the blur to spread beyond the frame: a radius of 6 adds 14 on each side.
        double pad = std::ceil(shadow->radius * 2) + 2;
        Rect region = frame.insetBy(-pad, -pad);
        int w = std::max(1, static_cast<int>(std::ceil(region.width() * scaleFactor)));
        int h = std::max(1, static_cast<int>(std::ceil(region.height() * scaleFactor)));
        // Limits the memory for the temporary image. Beyond the limit the shadow is left out and
        // the content is still drawn.
        if (std::size_t(w) * std::size_t(h) < 64u * 1024u * 1024u) {
            cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* c2 = cairo_create(img);
            cairo_scale(c2, scaleFactor, scaleFactor);
            cairo_translate(c2, -region.minX(), -region.minY());
            drawChildren(c2, dc);
            cairo_destroy(c2);
            // Half the radius serves as sigma, in image pixels: a radius of 8 at scale 2 gives 8.
            if (shadow->radius > 0) blurAlpha(img, shadow->radius * scaleFactor / 2);
            cairo_save(cr);
            cairo_translate(cr, region.minX() + shadow->x, region.minY() + shadow->y);
            cairo_scale(cr, 1 / scaleFactor, 1 / scaleFactor);
            cairo_set_source_rgba(cr, shadow->color.red, shadow->color.green, shadow->color.blue, shadow->color.alpha);
            // The image acts as a stencil for the shadow colour, so the content's own colours
            // don't show. It is painted before the children and lies beneath them.
            cairo_mask_surface(cr, img, 0, 0);
            cairo_restore(cr);
            cairo_surface_destroy(img);
        }
    }
    drawChildren(cr, dc);
    if (group) {
        // Popping the group also drops the clip set inside it. The result must be painted before
        // the final restore removes the scale and shift.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

bool EffectNode::excludes(Point p) const {
    if (clip && !clip->contains(p, frame)) return true;
    if (contentShape && !contentShape->contains(p, frame)) return true;
    // Uses the animation's target, so a node that is fading out stops taking hits at once.
    if (opacity && opacity->to <= 0) return true;
    return false;
}

// With a content shape, gaps between the children count as hits too.
bool EffectNode::hitsWholeShape(Point p) const { return contentShape && contentShape->contains(p, frame); }

// ---- embedded ----

Size RepresentableNode::sizeThatFits(const ProposedSize& p) {
    auto dim = [](std::optional<double> v) { return v && std::isfinite(*v) ? *v : 10.0; };
    return {dim(p.width), dim(p.height)};
}

void RepresentableNode::place(const Rect& rect) {
    frame = rect;
    // The frame is handed to the graph's slot, where HostingView::syncEmbeddedViews() picks it up
    // for the real view.
    graph->embeddedSlot(slotKey).frame = rect;
}

void RepresentableNode::draw(cairo_t* cr, DrawContext&) const {
    auto it = graph->embedded().find(slotKey);
    // Draws nothing until the slot exists and a host has installed the drawing hook.
    if (it == graph->embedded().end() || !graph->drawEmbedded) return;
    cairo_save(cr);
    // The embedded view draws with its own code, so it is confined to the frame.
    cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_clip(cr);
    graph->drawEmbedded(cr, it->second.object, frame);
    cairo_restore(cr);
}

} // namespace kit::ui
