/*
 * Shows content of any height through a fixed window that the wheel moves. The element builds a
 * new node each time, while the offset lives in the scope's state and so survives rebuilds.
 * Placement works out how far the content can move, and the wheel handler relies on that limit, so
 * scrolling does nothing before the first placement.
 */
#include "kit/ui/ScrollView.hpp"

#include "kit/base/MainThread.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kit::ui {

namespace {

class ScrollNode final : public Node {
public:
    State<double> offset;
    Interaction interact;

    Size sizeThatFits(const ProposedSize& p) override {
        // No height is proposed, so the content reports its full height instead of squeezing into
        // the window.
        Size content = children[0]->sizeThatFits({p.width, std::nullopt});
        auto finite = [](std::optional<double> v) { return v && std::isfinite(*v); };
        // A missing or infinite side falls back to the content's own, as an infinite size could
        // not be placed.
        return {finite(p.width) ? *p.width : content.width, finite(p.height) ? *p.height : content.height};
    }

    void place(const Rect& rect) override {
        frame = rect;
        Size content = children[0]->sizeThatFits({rect.width(), std::nullopt});
        maxOffset_ = std::max(0.0, content.height - rect.height());
        // Clamped for placement only; the state is not rewritten. Content of 900 in a window of
        // 300 gives a limit of 600, so a stored 700 is placed at 600.
        double o = std::clamp(offset.get(), 0.0, maxOffset_);
        children[0]->place(Rect(rect.minX(), rect.minY() - o, rect.width(), std::max(content.height, rect.height())));
    }

    void draw(cairo_t* cr, DrawContext& dc) const override {
        cairo_save(cr);
        cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
        cairo_clip(cr);
        drawChildren(cr, dc);
        cairo_restore(cr);
    }

    // Content scrolled out of view takes no clicks; the empty part of the view takes the wheel.
    bool excludes(Point p) const override { return !frame.contains(p); }
    bool hitsOwnContent(Point p) const override { return frame.contains(p); }
    std::string kind() const override { return "ScrollView"; }
    const Interaction* interaction() const override { return &interact; }

    double maxOffset() const { return maxOffset_; }

private:
    double maxOffset_ = 0;
};

class ScrollElement final : public Element {
public:
    ScrollElement(AnyView content, State<double> offset) : content_(std::move(content)), offset_(std::move(offset)) {}

    NodePtr build(BuildContext& ctx) const override {
        auto n = std::make_shared<ScrollNode>();
        n->identity = ctx.path;
        n->offset = offset_;
        BuildContext c = ctx.at("content");
        c.env.stackAxis = Axis::vertical;
        n->children = {content_.build(c)};
        // The handler is stored inside the node, so a shared pointer here would form a cycle and
        // the node would never be freed.
        std::weak_ptr<ScrollNode> weak = n;
        auto offset = offset_;
        // Positive deltas move the content down, towards its top.
        n->interact.scroll = [weak, offset](double, double dy) {
            auto node = weak.lock();
            if (!node || node->maxOffset() <= 0) return false;
            // From offset 100 a delta of 30 gives 70. At either end the result stays put, no state
            // is set, and the event still counts as handled.
            double next = std::clamp(offset.get() - dy, 0.0, node->maxOffset());
            if (next != offset.get()) offset.set(next);
            return true;
        };
        return n;
    }

private:
    AnyView content_;
    State<double> offset_;
};

struct VerticalScrollView {
    AnyView content;
    AnyView body(Scope& scope) const {
        assertMainThread();
        auto offset = scope.state(0.0);
        return AnyView(std::make_shared<ScrollElement>(content, offset));
    }
};

} // namespace

AnyView ScrollView(AnyView content) { return AnyView(VerticalScrollView{std::move(content)}); }

} // namespace kit::ui
