/*
 * Builds a node tree from a root view, lays it out, draws it and routes mouse and key input to it.
 * setNeedsUpdate marks the graph and posts one update; update builds and places the tree, and
 * finishUpdate then drops the keyed records this build did not touch. Those records carry state,
 * animations and subscriptions from one tree to the next, matched by string key and a generation
 * number. Handlers can change state or release the graph, so code that runs them works on copies
 * and holds a reference to the graph. The graph must be owned by a shared_ptr.
 */
#include "kit/ui/ViewGraph.hpp"

#include "Nodes.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"

#include <algorithm>
#include <cmath>

namespace kit::ui {

// Reads the value at a given time without changing anything. Going from 0 to 10 with start 5 and
// delay 0.5, a time of 5.4 still gives 0. Progress is asked with the time past the delay, while
// isFinished is asked with the time since start. Without an animation the target applies at once.
double AnimatedValue::value(double now) const {
    if (!animation) return to;
    double elapsed = now - start - animation->delay;
    if (elapsed <= 0) return from;
    if (animation->isFinished(now - start)) return from + (to - from) * animation->progress(elapsed);
    return from + (to - from) * animation->progress(elapsed);
}

// Equal endpoints count as at rest, so a track with nowhere to go does not keep frames coming.
bool AnimatedValue::isRunning(double now) const {
    return animation && from != to && !animation->isFinished(now - start);
}

// One candidate gesture of the current press, with either drag or tap set, never both. Holding the
// node keeps its frame usable even if a rebuild replaces the tree before the button is released.
struct ViewGraph::Gesture {
    NodePtr node;
    std::shared_ptr<DragGesture> drag;
    std::function<void()> tap;
    Point start;
    bool started = false;
};

std::shared_ptr<ViewGraph> ViewGraph::create() { return std::shared_ptr<ViewGraph>(new ViewGraph()); }

ViewGraph::~ViewGraph() {
    // Slots that went away earlier were dismantled and erased by finishUpdate, so only those still
    // in use are left here.
    for (auto& [_, slot] : embedded_)
        if (slot.dismantle) slot.dismantle();
}

void ViewGraph::setRoot(AnyView root) {
    assertMainThread();
    rootView_ = std::move(root);
    setNeedsUpdate();
}

void ViewGraph::setSize(Size size) {
    // Repeated reports of the same size must not cause a rebuild.
    if (size == size_) return;
    size_ = size;
    setNeedsUpdate();
}

void ViewGraph::setReduceMotion(bool on) {
    if (baseEnvironment_.accessibilityReduceMotion == on) return;
    baseEnvironment_.accessibilityReduceMotion = on;
    setNeedsUpdate();
}

void ViewGraph::setBaseEnvironment(std::function<void(EnvironmentValues&)> transform) {
    // Changes the stored environment in place, so successive calls build on one another.
    transform(baseEnvironment_);
    setNeedsUpdate();
}

double ViewGraph::now() const { return MainLoop::main().now(); }

void ViewGraph::setNeedsUpdate(std::optional<Animation> animation) {
    // A later animation replaces a pending one, but a call without an animation leaves it in place
    // for the coming pass.
    if (animation) pendingAnimation_ = animation;
    needsUpdate_ = true;
    if (onNeedsLayout) onNeedsLayout();
    // Several requests before the main loop gets to the posted task share one update. The flag is
    // cleared before that update starts, so a request made during it posts again.
    if (updateScheduled_) return;
    updateScheduled_ = true;
    // A weak reference, so a queued task does not keep a discarded graph alive.
    std::weak_ptr<ViewGraph> weak = shared_from_this();
    MainLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->updateScheduled_ = false;
        self->updateIfNeeded();
    });
}

void ViewGraph::updateIfNeeded() {
    assertMainThread();
    // A request made while a pass runs only stays marked; the posted task picks it up afterwards.
    if (needsUpdate_ && !updating_) update();
}

Size ViewGraph::fittingSize() {
    updateIfNeeded();
    if (!root_) return {};
    // The size the content would choose with no proposal, regardless of the host's size.
    return root_->sizeThatFits(ProposedSize::unspecified());
}

void ViewGraph::update() {
    auto self = shared_from_this();  // an action run below may drop the last owner
    updating_ = true;
    // Cleared before building, so a request raised during the build survives for the next pass.
    needsUpdate_ = false;
    // Build services stamp the records they touch with this number, and finishUpdate removes those
    // with an older one.
    ++generation_;
    // Last pass's identities are what isNewIdentity compares against to tell arrivals from views
    // that were already there.
    previousIdentities_ = std::move(identities_);
    identities_.clear();
    shortcuts_.clear();
    pendingPresentations_.clear();
    removalScopes_.clear();
    for (auto& [_, slot] : embedded_) slot.visited = false;

    BuildContext ctx;
    ctx.graph = this;
    ctx.env = baseEnvironment_;
    ctx.animation = pendingAnimation_;
    // An animation belongs to one pass only; later changes without one must not inherit it.
    pendingAnimation_.reset();
    root_ = rootView_.build(ctx);
    layout();
    finishUpdate();
}

void ViewGraph::layout() {
    // The root takes the size it chooses, centred in the host.
    Size chosen = root_->sizeThatFits(ProposedSize::of(size_));
    root_->place(Alignment::center().place(chosen, Rect(0, 0, size_.width, size_.height)));
    presentations_.clear();
    // A popover's content may present a popover of its own.
    for (std::size_t i = 0; i < pendingPresentations_.size(); ++i) {
        // A copy, because building the content can append to this vector and move its elements.
        // The index loop likewise picks up entries added on the way.
        Presentation p = pendingPresentations_[i];
        BuildContext ctx;
        ctx.graph = this;
        ctx.env = p.env;
        // The content starts its own layout, so it must not act as if it stood inside the
        // presenter's stack.
        ctx.env.stackAxis.reset();
        ctx.path = p.identity;
        p.root = p.content().build(ctx);
        Size s = p.root->sizeThatFits(ProposedSize::unspecified());
        Rect anchor = p.anchor ? *p.anchor : Rect();
        // Centred under the anchor with a gap of 6. An anchor spanning x 100 to 140 with its
        // bottom at 50 and content 80 wide give x = 120 - 40 = 80 and y = 56.
        p.frame = Rect(anchor.midX() - s.width / 2, anchor.maxY() + 6, s.width, s.height);
        p.root->place(p.frame);
        presentations_.push_back(std::move(p));
    }
}

void ViewGraph::noteRemovalScope(const std::string& path, const std::optional<Animation>& animation) {
    removalScopes_[path] = animation;
}

void ViewGraph::registerTransition(const std::string& key, NodePtr node, Transition removal) {
    // Refreshed whenever a build registers the key again. The stored node outlives its tree, which
    // lets startGhosts animate it once the key stops being registered.
    transitions_[key] = {std::move(node), std::move(removal), generation_};
}

// Turns transitions whose key was not registered in this pass into ghosts: nodes outside the tree
// that play their removal and are drawn over it. An entry leaves the map either way, so a removal
// plays at most once.
void ViewGraph::startGhosts() {
    double t = now();
    for (auto it = transitions_.begin(); it != transitions_.end();) {
        if (it->second.generation == generation_) {
            ++it;
            continue;
        }
        // The animation of the closest place that dropped this identity.
        std::optional<Animation> animation;
        std::size_t best = 0;
        for (const auto& [path, a] : removalScopes_) {
            // The longest matching prefix wins: for key "abc", scope "ab" beats scope "a". A
            // nearer scope without an animation also wins, and the view then vanishes at once.
            // Comparing with >= lets an empty path match as the widest scope.
            if (path.size() >= best && it->first.compare(0, path.size(), path) == 0) {
                best = path.size();
                animation = a;
            }
        }
        auto effect = std::dynamic_pointer_cast<EffectNode>(it->second.node);
        if (animation && effect) {
            std::vector<Transition> parts;
            // Combined transitions may nest, so they are unfolded into single parts. A
            // std::function is used because the lambda has to call itself.
            std::function<void(const Transition&)> flatten = [&](const Transition& x) {
                if (x.kind == Transition::Kind::combined) {
                    for (auto& p : x.parts) flatten(p);
                } else {
                    parts.push_back(x);
                }
            };
            flatten(it->second.removal);
            // All parts share the start time and animation, so fade, move and scale run together.
            auto leaving = [&](double from, double to) {
                return std::make_shared<AnimatedValue>(AnimatedValue{from, to, t, animation});
            };
            for (const auto& part : parts) {
                if (part.kind == Transition::Kind::opacity) effect->opacity = leaving(1, 0);
                else if (part.kind == Transition::Kind::move) {
                    effect->moveEdge = part.edge;
                    effect->moveFraction = leaving(0, 1);
                } else if (part.kind == Transition::Kind::scale) effect->scale = leaving(1, part.scale);
            }
            effect->hitTesting = false;
            ghosts_.push_back({effect, t, *animation});
        }
        it = transitions_.erase(it);
    }
}

// Closes a pass in two stages: first it removes records that were not touched, collecting their
// callbacks, and then it runs those callbacks once the maps are consistent. It relies on the
// reference held by update, since a callback may release the last other owner.
void ViewGraph::finishUpdate() {
    startGhosts();
    std::vector<std::function<void()>> disappeared;
    std::erase_if(states_, [&](const auto& kv) { return kv.second.generation != generation_; });
    std::erase_if(values_, [&](const auto& kv) { return kv.second.generation != generation_; });
    std::erase_if(tracks_, [&](const auto& kv) { return kv.second.generation != generation_; });
    std::erase_if(observations_, [&](const auto& kv) { return kv.second.generation != generation_; });
    for (auto it = lifecycles_.begin(); it != lifecycles_.end();) {
        if (it->second.generation != generation_) {
            if (it->second.onDisappear) disappeared.push_back(it->second.onDisappear);
            it = lifecycles_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::function<void()>> dismantles;
    for (auto it = embedded_.begin(); it != embedded_.end();) {
        if (!it->second.visited) {
            if (it->second.dismantle) dismantles.push_back(it->second.dismantle);
            it = embedded_.erase(it);
        } else {
            ++it;
        }
    }
    // Reset before the callbacks, otherwise an update they ask for would be refused as nested.
    updating_ = false;
    // Callbacks run after the pass, so they may rebuild, close windows or drop this graph.
    for (auto& d : dismantles) d();
    for (auto& d : disappeared) d();
    // Taken out first, so an action queued by one of these callbacks waits in a fresh list instead
    // of changing the one being walked.
    auto actions = std::move(afterUpdate_);
    afterUpdate_.clear();
    for (auto& a : actions) a();
    scheduleTick();
    if (onNeedsDisplay) onNeedsDisplay();
}

bool ViewGraph::hasRunningAnimations() const {
    double t = now();
    for (const auto& g : ghosts_)
        if (!g.animation.isFinished(t - g.start)) return true;
    return std::any_of(tracks_.begin(), tracks_.end(), [t](const auto& kv) { return kv.second.value->isRunning(t); });
}

// Keeps at most one tick pending, about 16.7 ms ahead. Each tick schedules the next, and the chain
// ends by itself when no track or ghost is running.
void ViewGraph::scheduleTick() {
    if (tickScheduled_ || !hasRunningAnimations()) return;
    tickScheduled_ = true;
    std::weak_ptr<ViewGraph> weak = shared_from_this();
    MainLoop::main().asyncAfter(1.0 / 60, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->tickScheduled_ = false;
        // One more layout once the frames stopped, so they end exactly where they go.
        bool moving = self->hasRunningLayoutAnimations();
        if (moving || self->layoutWasMoving_) self->relayout();
        self->layoutWasMoving_ = moving;
        if (self->onNeedsDisplay) self->onNeedsDisplay();
        self->scheduleTick();
    });
}

// Separates animations that move frames from those that only change how things are painted; the
// latter need a redraw but no layout.
bool ViewGraph::hasRunningLayoutAnimations() const {
    double t = now();
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [t](const auto& kv) { return kv.second.affectsLayout && kv.second.value->isRunning(t); });
}

void ViewGraph::relayout() {
    // A pending update lays everything out anyway, and a running one must not be entered again.
    if (!root_ || updating_ || needsUpdate_) return;
    auto self = shared_from_this();
    updating_ = true;
    root_->invalidateLayout();
    pendingPresentations_.clear();
    for (const auto& p : presentations_) pendingPresentations_.push_back(p);
    layout();
    updating_ = false;
}

// ---- build-time services ----

std::shared_ptr<void> ViewGraph::stateSlot(const std::string& key, const std::function<std::shared_ptr<void>()>& make) {
    // make runs only the first time a key is seen. Later builds get the same box back, which is
    // how state outlives the nodes; a pass that skips the key discards it.
    auto& slot = states_[key];
    slot.generation = generation_;
    if (!slot.box) slot.box = make();
    return slot.box;
}

void ViewGraph::observe(const std::string& key, const ObservableObject& object) {
    auto& o = observations_[key];
    o.generation = generation_;
    // The same object, compared by address, keeps its live subscription, so rebuilding does not
    // reconnect each time.
    if (o.object == &object && o.subscription.isActive()) return;
    o.object = &object;
    // The observed object may outlive the graph, so its signal holds only a weak reference.
    std::weak_ptr<ViewGraph> weak = shared_from_this();
    o.subscription = object.objectWillChange.connect([weak] {
        if (auto self = weak.lock()) self->setNeedsUpdate();
    });
}

// Stores the new value and tells whether it differs from the stored one. The first sighting is not
// a change and leaves previous untouched; 3 followed by 5 returns true with previous set to 3.
bool ViewGraph::valueChanged(const std::string& key, const std::any& value, const AnyView::AnyEquals& equals,
                             std::any* previous) {
    auto it = values_.find(key);
    bool changed = false;
    if (it != values_.end()) {
        changed = !equals(it->second.value, value);
        if (previous) *previous = it->second.value;
        it->second.value = value;
        it->second.generation = generation_;
    } else {
        values_[key] = {value, generation_};
    }
    return changed;
}

// A key's first appearance starts at rest on its target, so nothing animates in from zero. Later
// calls return the same object, and a new target is written into it, so holders of the pointer
// follow the change.
std::shared_ptr<AnimatedValue> ViewGraph::animatedValue(const std::string& key, double target,
                                                        const std::optional<Animation>& animation, bool affectsLayout) {
    auto& t = tracks_[key];
    t.generation = generation_;
    t.affectsLayout = affectsLayout;
    double at = now();
    if (!t.value) {
        t.value = std::make_shared<AnimatedValue>();
        t.value->from = t.value->to = target;
        t.value->start = at;
    } else if (t.value->to != target) {
        // Starting from the value on screen avoids a jump: a run from 0 to 100 that has reached 40
        // and is sent to 10 goes from 40 to 10. Without an animation both ends become the target.
        double current = t.value->value(at);
        *t.value = AnimatedValue{animation ? current : target, target, at, animation};
    }
    return t.value;
}

// True once for a key that was absent from the previous pass.
bool ViewGraph::isNewIdentity(const std::string& key) {
    // A second look in the same pass (a layout with moving frames) is not an arrival.
    if (!identities_.insert(key).second) return false;
    return !previousIdentities_.count(key);
}

// Queued until the end of a pass. The call does not request one, so an action added outside a pass
// waits for the next update.
void ViewGraph::afterUpdate(std::function<void()> action) { afterUpdate_.push_back(std::move(action)); }

void ViewGraph::registerLifecycle(const std::string& key, std::function<void()> onDisappear) {
    // Replaced on each registration, so the callback that finally runs comes from the last build
    // that contained the view.
    lifecycles_[key] = {std::move(onDisappear), generation_};
}

void ViewGraph::registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> action) {
    // Order matters: keyDown searches from the back, so the shortcut registered last wins.
    shortcuts_.emplace_back(shortcut, std::move(action));
}

// Collected during the build and turned into placed trees by layout, which also handles those
// registered while it builds another popover.
void ViewGraph::registerPresentation(Presentation p) { pendingPresentations_.push_back(std::move(p)); }

EmbeddedSlot& ViewGraph::embeddedSlot(const std::string& key) {
    auto& slot = embedded_[key];
    // Marks the slot as in use. Slots still unmarked when the pass ends are dismantled.
    slot.visited = true;
    return slot;
}

// ---- drawing ----

void ViewGraph::draw(cairo_t* cr) {
    updateIfNeeded();
    if (!root_) return;
    // One time for the whole frame, so nodes sharing an animation are drawn at the same point of
    // it.
    DrawContext dc{*this, now()};
    root_->draw(cr, dc);
    std::erase_if(ghosts_, [&](const Ghost& g) { return g.animation.isFinished(dc.now - g.start); });
    // Views on their way out are drawn over the tree until their transition ends.
    for (const auto& g : ghosts_) g.node->draw(cr, dc);
    if (drawsPresentations)
        for (const auto& p : presentations_) drawPresentation(cr, p);
}

void ViewGraph::drawPresentation(cairo_t* cr, const Presentation& p) {
    DrawContext dc{*this, now()};
    cairo_save(cr);
    Rect f = p.frame;
    // The popover's own surface: a translucent panel with a soft edge.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    // One unit larger on each side, with radius 11 around the panel's 10, so the rim keeps an even
    // width around the corners.
    addRoundedRect(cr, f.insetBy(-1, -1), 11, 11, 11, 11, CornerStyle::continuous);
    cairo_fill(cr);
    Color m = materialColor(Material::thick);
    cairo_set_source_rgba(cr, m.red, m.green, m.blue, 0.98);
    addRoundedRect(cr, f, 10, 10, 10, 10, CornerStyle::continuous);
    cairo_fill(cr);
    cairo_restore(cr);
    p.root->draw(cr, dc);
}

void ViewGraph::dismissPresentations() {
    auto self = shared_from_this();
    // Copied because setting a binding can lead to a rebuild that replaces the list. The popovers
    // go away when a later pass no longer registers them.
    auto open = presentations_;
    for (auto& p : open) p.isPresented.set(false);
}

// ---- hit testing ----

namespace {
// Depth-first search that leaves the path from the root to the innermost hit node in chain.
// Children are tried in reverse drawing order, so what is painted on top wins and nothing beneath
// it is looked at. A node joins the chain before its children are tried and is removed if neither
// they nor it are hit. A node that excludes the point rules out its whole subtree.
bool hit(const NodePtr& n, Point p, std::vector<NodePtr>& chain) {
    if (!n->allowsHitTesting() || n->excludes(p)) return false;
    chain.push_back(n);
    auto order = n->drawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // The drawing order holds raw pointers, so the owning pointer is looked up among the
        // children.
        for (auto& c : n->children)
            if (c.get() == *it) {
                if (hit(c, p, chain)) return true;
                break;
            }
    }
    if (n->hitsOwnContent(p) || n->hitsWholeShape(p)) return true;
    chain.pop_back();
    return false;
}
} // namespace

std::vector<NodePtr> ViewGraph::chainAt(Point p) const {
    std::vector<NodePtr> chain;
    for (auto it = presentations_.rbegin(); it != presentations_.rend(); ++it) {
        if (it->frame.contains(p)) {
            // A popover covers what lies behind its whole frame: if nothing inside is hit, its
            // root alone forms the chain. The latest popover is tried first.
            if (!hit(it->root, p, chain)) chain.push_back(it->root);
            return chain;
        }
    }
    if (root_) hit(root_, p, chain);
    return chain;
}

std::vector<NodePtr> ViewGraph::hitChain(Point p) const { return chainAt(p); }

NodePtr ViewGraph::hitTest(Point p) const {
    auto chain = chainAt(p);
    return chain.empty() ? nullptr : chain.back();
}

std::optional<std::string> ViewGraph::tooltipAt(Point p) const {
    auto chain = chainAt(p);
    // Searched from the innermost node outwards, so the most specific tooltip wins.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto t = (*it)->tooltip()) return t;
    return std::nullopt;
}

// ---- events ----

namespace {
// Start and location are relative to the node's origin, while the translation is a plain
// difference. With origin (10, 20), start (15, 30) and pointer (25, 30), they are (5, 10), (15,
// 10) and (10, 0).
DragValue dragValue(const NodePtr& n, Point start, Point p) {
    Point o = n->frame.origin;
    return {{start.x - o.x, start.y - o.y}, {p.x - o.x, p.y - o.y}, {p.x - start.x, p.y - start.y}};
}
} // namespace

// Decides which gestures take part in this press and returns whether the tree took it. Only the
// innermost node with an exclusive gesture competes for the press; simultaneous drags from the
// whole chain join in beside it.
bool ViewGraph::mouseDown(Point p, int clickCount) {
    assertMainThread();
    auto self = shared_from_this();
    updateIfNeeded();
    // A press whose release never arrived must not leak into this one.
    gestures_.clear();
    if (!presentations_.empty()) {
        bool inside = std::any_of(presentations_.begin(), presentations_.end(), [p](const Presentation& x) { return x.frame.contains(p); });
        if (!inside) {
            // A click outside a popover only closes it.
            auto open = presentations_;
            for (auto& x : open) x.isPresented.set(false);
            return true;
        }
    }
    auto chain = chainAt(p);
    focused_.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Interaction* i = (*it)->interaction();
        if (i && i->key && i->isEnabled) {
            // Kept as an identity, not a node, so focus survives rebuilds. Pressing where no
            // enabled node handles keys clears it.
            focused_ = (*it)->identity;
            break;
        }
    }
    if (chain.empty()) return false;
    bool claimed = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Interaction* i = (*it)->interaction();
        if (!i) continue;
        // A tap, or a drag not marked simultaneous, makes a node exclusive.
        bool exclusive = i->tap || std::any_of(i->drags.begin(), i->drags.end(), [](const auto& d) { return !d.second; });
        if (!exclusive) continue;
        claimed = true;  // a disabled control still keeps the press from what lies behind
        if (i->isEnabled) {
            // With a tapCount of 2, the first click queues no tap but still claims the press; the
            // second click queues it.
            if (i->tap && (i->tapCount <= 1 || clickCount >= i->tapCount)) gestures_.push_back(std::make_shared<Gesture>(Gesture{*it, nullptr, i->tap, p}));
            for (auto& [d, simultaneous] : i->drags)
                if (!simultaneous) gestures_.push_back(std::make_shared<Gesture>(Gesture{*it, d, nullptr, p}));
        }
        break;
    }
    for (auto& n : chain) {
        const Interaction* i = n->interaction();
        if (!i || !i->isEnabled) continue;
        for (auto& [d, simultaneous] : i->drags)
            if (simultaneous) gestures_.push_back(std::make_shared<Gesture>(Gesture{n, d, nullptr, p}));
    }
    auto active = gestures_;
    for (auto& g : active) {
        // With no distance to cover, the drag begins on the press itself and reports a zero
        // translation.
        if (g->drag && g->drag->minimumDistance <= 0) {
            g->started = true;
            if (g->drag->onChanged) g->drag->onChanged(dragValue(g->node, g->start, p));
        }
    }
    // A press no gesture took goes on to whoever is behind the tree (a window drag).
    return claimed || !active.empty();
}

void ViewGraph::mouseDragged(Point p) {
    assertMainThread();
    auto self = shared_from_this();
    auto active = gestures_;
    for (auto& g : active) {
        if (!g->drag) continue;
        // With a minimum of 10, moving from (0, 0) to (6, 8) covers exactly 10 and starts the
        // drag. It then stays started even if the pointer comes back.
        if (!g->started && std::hypot(p.x - g->start.x, p.y - g->start.y) >= g->drag->minimumDistance) g->started = true;
        if (g->started && g->drag->onChanged) g->drag->onChanged(dragValue(g->node, g->start, p));
    }
}

// Finishes started drags first and then runs taps, which count only if the release is still within
// the node's frame. The list is emptied beforehand, so handlers see no press in progress.
void ViewGraph::mouseUp(Point p) {
    assertMainThread();
    auto self = shared_from_this();
    auto active = std::move(gestures_);
    gestures_.clear();
    for (auto& g : active) {
        if (g->drag && g->started && g->drag->onEnded) g->drag->onEnded(dragValue(g->node, g->start, p));
    }
    for (auto& g : active) {
        if (g->tap && g->node->frame.contains(p)) g->tap();
    }
}

// Compares the hover-sensitive nodes under the pointer with those hovered before and reports only
// the differences, exits before entries. The whole chain counts, so a container stays hovered
// while the pointer is over its child.
void ViewGraph::dispatchHover(Point p, bool inside) {
    std::map<std::string, std::function<void(bool)>> now;
    if (inside) {
        for (auto& n : chainAt(p)) {
            const Interaction* i = n->interaction();
            if (i && i->hover) now[n->identity] = i->hover;
        }
    }
    // Calls are collected first, because a handler may rebuild the tree or re-enter while hovered_
    // is being walked.
    std::vector<std::function<void()>> calls;
    for (auto it = hovered_.begin(); it != hovered_.end();) {
        if (!now.count(*it)) {
            // The handler of the current tree, if the node is still there.
            std::function<void(bool)> handler;
            std::vector<Node*> stack;
            if (root_) stack.push_back(root_.get());
            for (auto& pr : presentations_) stack.push_back(pr.root.get());
            while (!stack.empty() && !handler) {
                Node* n = stack.back();
                stack.pop_back();
                if (n->identity == *it && n->interaction() && n->interaction()->hover) handler = n->interaction()->hover;
                for (auto& c : n->children) stack.push_back(c.get());
            }
            if (handler) calls.push_back([handler] { handler(false); });
            it = hovered_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [id, handler] : now) {
        if (hovered_.insert(id).second) calls.push_back([handler = handler] { handler(true); });
    }
    for (auto& c : calls) c();
}

void ViewGraph::mouseMoved(Point p) {
    assertMainThread();
    auto self = shared_from_this();
    updateIfNeeded();
    dispatchHover(p, true);
}

void ViewGraph::mouseExited() {
    assertMainThread();
    auto self = shared_from_this();
    // The point is not used when inside is false; the call simply ends whatever was hovered.
    dispatchHover({}, false);
}

// Tries three takers in turn: escape closes the latest popover, then a shortcut with exactly the
// same key and modifiers, then the focused node. Only the last can decline, through its handler's
// return value.
bool ViewGraph::keyDown(const KeyPress& key) {
    assertMainThread();
    auto self = shared_from_this();
    updateIfNeeded();
    if (key.key == "escape" && !presentations_.empty()) {
        auto open = presentations_;
        open.back().isPresented.set(false);
        return true;
    }
    // A copy, since the action may trigger a pass that clears the original list.
    auto shortcuts = shortcuts_;
    for (auto it = shortcuts.rbegin(); it != shortcuts.rend(); ++it) {
        if (it->first.key == key.key && it->first.modifiers == key.modifiers) {
            it->second();
            return true;
        }
    }
    if (focused_.empty()) return false;
    // The focused node of the current tree, if it is still there.
    std::vector<NodePtr> stack;
    if (root_) stack.push_back(root_);
    for (auto& pr : presentations_) stack.push_back(pr.root);
    while (!stack.empty()) {
        NodePtr n = stack.back();
        stack.pop_back();
        if (n->identity == focused_ && n->interaction() && n->interaction()->key) {
            auto handler = n->interaction()->key;
            return handler(key.key, key.modifiers);
        }
        for (auto& c : n->children) stack.push_back(c);
    }
    return false;
}

} // namespace kit::ui
