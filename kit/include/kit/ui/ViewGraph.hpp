#pragma once
// The engine behind a hosting view: it builds the root view into a node tree, keeps view
// state, observed-object subscriptions, animations and embedded views per identity, lays
// the tree out in a given size, draws it with cairo and routes pointer and key events.
// It needs no window: a hosting view gives it a size and draws what it draws.

#include "kit/observe/Published.hpp"
#include "kit/observe/Subscription.hpp"
#include "kit/ui/Animation.hpp"
#include "kit/ui/Environment.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/State.hpp"
#include "kit/ui/View.hpp"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit::ui {

struct KeyPress {
    std::string key;  // "return", "escape", "tab", "space", or the character
    unsigned modifiers = 0;
};

// A value that moves from one number to another along an animation.
struct AnimatedValue {
    double from = 0;
    double to = 0;
    double start = 0;
    std::optional<Animation> animation;

    double value(double now) const;
    bool isRunning(double now) const;
};

// An object embedded in the tree by a representable view, kept by identity.
struct EmbeddedSlot {
    std::shared_ptr<void> object;
    std::function<void()> dismantle;
    Rect frame;
    double alpha = 1;
    bool visited = false;
};

struct Presentation {
    std::string identity;
    std::shared_ptr<Rect> anchor;  // the anchor's frame, known once it is placed
    Binding<bool> isPresented;
    std::function<AnyView()> content;
    EnvironmentValues env;
    NodePtr root;
    Rect frame;
};

class ViewGraph final : public UpdateTarget, public std::enable_shared_from_this<ViewGraph> {
public:
    static std::shared_ptr<ViewGraph> create();
    ~ViewGraph() override;

    // The root view; assigning it rebuilds the whole tree on the next update.
    void setRoot(AnyView root);
    void setSize(Size size);
    Size size() const { return size_; }
    // The system settings the tree's environment starts from.
    void setReduceMotion(bool on);
    bool reduceMotion() const { return baseEnvironment_.accessibilityReduceMotion; }
    void setBaseEnvironment(std::function<void(EnvironmentValues&)> transform);

    // Marks the tree out of date; it is rebuilt on a later loop turn (coalesced).
    void setNeedsUpdate(std::optional<Animation> animation = std::nullopt) override;
    bool needsUpdate() const { return needsUpdate_; }
    // Builds and lays out now if anything is out of date.
    void updateIfNeeded();
    // The size the root view wants when nothing is proposed.
    Size fittingSize();

    NodePtr root() const { return root_; }
    const std::vector<Presentation>& presentations() const { return presentations_; }
    const std::map<std::string, EmbeddedSlot>& embedded() const { return embedded_; }
    double now() const;
    bool hasRunningAnimations() const;

    void draw(cairo_t* cr);
    // Popovers are drawn over the tree unless the host shows them in windows of their own.
    bool drawsPresentations = true;
    // One popover with its surface, in the graph's coordinates.
    void drawPresentation(cairo_t* cr, const Presentation& presentation);
    // Writes false to every open popover's binding (a click outside them).
    void dismissPresentations();

    // Pointer and keys, in the graph's coordinates. mouseDown returns whether a gesture (or
    // an open popover) took the press.
    bool mouseDown(Point p, int clickCount = 1);
    void mouseDragged(Point p);
    void mouseUp(Point p);
    void mouseMoved(Point p);
    void mouseExited();
    bool keyDown(const KeyPress& key);

    // The nodes under a point, outermost first, ending at the node that was hit.
    std::vector<NodePtr> hitChain(Point p) const;
    NodePtr hitTest(Point p) const;
    std::optional<std::string> tooltipAt(Point p) const;
    // The identity of the node that has the key focus ("" for none).
    const std::string& focusedIdentity() const { return focused_; }

    // Told when the graph wants to be drawn again / rebuilt (a host schedules it).
    std::function<void()> onNeedsDisplay;
    std::function<void()> onNeedsLayout;
    // Draws an embedded object (a host's subview) at its frame; none draws nothing there.
    std::function<void(cairo_t*, const std::shared_ptr<void>&, const Rect&)> drawEmbedded;

    // ---- used while building ----
    std::shared_ptr<void> stateSlot(const std::string& key, const std::function<std::shared_ptr<void>()>& make);
    void observe(const std::string& key, const ObservableObject& object);
    // Stores `value` under `key`; true when an earlier update stored a different one.
    bool valueChanged(const std::string& key, const std::any& value, const AnyView::AnyEquals& equals,
                      std::any* previous = nullptr);
    // `affectsLayout`: the tree is laid out again on every tick while the value moves.
    std::shared_ptr<AnimatedValue> animatedValue(const std::string& key, double target,
                                                 const std::optional<Animation>& animation, bool affectsLayout = false);
    bool isNewIdentity(const std::string& key);
    void afterUpdate(std::function<void()> action);
    void registerLifecycle(const std::string& key, std::function<void()> onDisappear);
    void registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> action);
    void registerPresentation(Presentation p);
    EmbeddedSlot& embeddedSlot(const std::string& key);
    // Subtrees under `path` that leave in this update leave with `animation`.
    void noteRemovalScope(const std::string& path, const std::optional<Animation>& animation);
    // A node with a transition; when its identity leaves under an animation it is drawn
    // leaving (a ghost) until the animation ends.
    void registerTransition(const std::string& key, NodePtr node, Transition removal);

private:
    ViewGraph() = default;
    void update();
    void layout();
    void finishUpdate();
    void scheduleTick();
    struct Gesture;
    void dispatchHover(Point p, bool inside);
    std::vector<NodePtr> chainAt(Point p) const;

    AnyView rootView_;
    NodePtr root_;
    Size size_;
    EnvironmentValues baseEnvironment_;
    bool needsUpdate_ = true;
    bool updateScheduled_ = false;
    bool updating_ = false;
    std::optional<Animation> pendingAnimation_;
    unsigned generation_ = 0;

    struct StateSlot {
        std::shared_ptr<void> box;
        unsigned generation = 0;
    };
    std::unordered_map<std::string, StateSlot> states_;
    struct StoredValue {
        std::any value;
        unsigned generation = 0;
    };
    std::unordered_map<std::string, StoredValue> values_;
    struct Track {
        std::shared_ptr<AnimatedValue> value;
        unsigned generation = 0;
        bool affectsLayout = false;
    };
    bool hasRunningLayoutAnimations() const;
    void relayout();
    std::unordered_map<std::string, Track> tracks_;
    struct Observation {
        Subscription subscription;
        const ObservableObject* object = nullptr;
        unsigned generation = 0;
    };
    std::unordered_map<std::string, Observation> observations_;
    std::set<std::string> identities_, previousIdentities_;
    struct Lifecycle {
        std::function<void()> onDisappear;
        unsigned generation = 0;
    };
    std::unordered_map<std::string, Lifecycle> lifecycles_;
    std::vector<std::function<void()>> afterUpdate_;
    std::vector<std::pair<KeyboardShortcut, std::function<void()>>> shortcuts_;
    std::vector<Presentation> presentations_, pendingPresentations_;
    std::map<std::string, EmbeddedSlot> embedded_;
    std::map<std::string, std::optional<Animation>> removalScopes_;
    struct TransitionEntry {
        NodePtr node;
        Transition removal;
        unsigned generation = 0;
    };
    std::map<std::string, TransitionEntry> transitions_;
    struct Ghost {
        NodePtr node;
        double start = 0;
        Animation animation;
    };
    std::vector<Ghost> ghosts_;
    void startGhosts();

    std::vector<std::shared_ptr<Gesture>> gestures_;
    std::set<std::string> hovered_;
    std::string focused_;
    bool tickScheduled_ = false;
    bool layoutWasMoving_ = false;
};

} // namespace kit::ui
