#pragma once
// A top-level window. The kit window keeps every property; the backend's native window
// only applies them. Frames are in global points (bottom-left origin) and include the
// title bar of titled windows, which the kit draws itself.

#include "kit/app/Animation.hpp"
#include "kit/app/Event.hpp"
#include "kit/app/Screen.hpp"
#include "kit/app/View.hpp"
#include "kit/app/WindowDelegate.hpp"
#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

namespace backend {
class WindowBackend;
}

using StyleMask = std::uint32_t;
namespace style_mask {
inline constexpr StyleMask borderless = 0;
inline constexpr StyleMask titled = 0x1;
inline constexpr StyleMask closable = 0x2;
inline constexpr StyleMask miniaturizable = 0x4;
inline constexpr StyleMask resizable = 0x8;
inline constexpr StyleMask utilityWindow = 0x10;
inline constexpr StyleMask nonactivatingPanel = 0x80;
inline constexpr StyleMask hudWindow = 0x2000;
inline constexpr StyleMask fullSizeContentView = 0x8000;
} // namespace style_mask

using WindowLevel = int;
namespace window_level {
inline constexpr WindowLevel normal = 0;
inline constexpr WindowLevel floating = 3;
inline constexpr WindowLevel tornOffMenu = 3;
inline constexpr WindowLevel modalPanel = 8;
inline constexpr WindowLevel mainMenu = 24;
inline constexpr WindowLevel status = 25;
inline constexpr WindowLevel popUpMenu = 101;
inline constexpr WindowLevel screenSaver = 1000;
} // namespace window_level

using CollectionBehavior = std::uint32_t;
namespace collection_behavior {
inline constexpr CollectionBehavior none = 0;
inline constexpr CollectionBehavior canJoinAllSpaces = 0x1;
inline constexpr CollectionBehavior moveToActiveSpace = 0x2;
inline constexpr CollectionBehavior managed = 0x4;
inline constexpr CollectionBehavior transient = 0x8;
inline constexpr CollectionBehavior stationary = 0x10;
inline constexpr CollectionBehavior participatesInCycle = 0x20;
inline constexpr CollectionBehavior ignoresCycle = 0x40;
inline constexpr CollectionBehavior fullScreenPrimary = 0x80;
inline constexpr CollectionBehavior fullScreenAuxiliary = 0x100;
inline constexpr CollectionBehavior fullScreenNone = 0x200;
} // namespace collection_behavior

enum class TitleVisibility { visible, hidden };
enum class AnimationBehavior { defaultBehavior = 0, none = 2, documentWindow = 3, utilityWindow = 4, alertPanel = 5 };
enum class TitlebarSeparatorStyle { automatic, none, line, shadow };

class Window;

// Changes a window through animations of the current group (or at once outside one).
class WindowAnimator {
public:
    explicit WindowAnimator(Window& w) : window_(w) {}
    void setFrame(Rect frame, bool display = true);
    void setAlphaValue(double alpha);

private:
    Window& window_;
};

class Window : public std::enable_shared_from_this<Window> {
public:
    // The height of the title bar the kit draws on titled windows.
    static constexpr double kTitleBarHeight = 28;

    // A window whose content rectangle (global points) is `contentRect`.
    static std::shared_ptr<Window> make(Rect contentRect, StyleMask style);
    // Subclasses are made with make<T>(…); the kit registers the window after construction.
    template <typename W, typename... A>
    static std::shared_ptr<W> make(A&&... args) {
        auto w = std::make_shared<W>(std::forward<A>(args)...);
        w->registerWindow();
        return w;
    }

    Window(Rect contentRect, StyleMask style);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Style and behaviour.
    StyleMask styleMask() const { return styleMask_; }
    // Keeps the content rectangle where it is, so the frame changes with the title bar.
    void setStyleMask(StyleMask mask);
    bool isTitled() const { return styleMask_ & style_mask::titled; }
    virtual bool isPanel() const { return false; }
    WindowLevel level() const { return level_; }
    void setLevel(WindowLevel level);
    CollectionBehavior collectionBehavior() const { return collectionBehavior_; }
    void setCollectionBehavior(CollectionBehavior behavior);
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool v) { hidesOnDeactivate_ = v; }
    bool isMovable() const { return movable_; }
    void setMovable(bool v) { movable_ = v; }
    bool isMovableByWindowBackground() const { return movableByWindowBackground_; }
    void setMovableByWindowBackground(bool v) { movableByWindowBackground_ = v; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool v);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color c);
    bool hasShadow() const { return hasShadow_; }
    void setHasShadow(bool v);
    double alphaValue() const { return alphaValue_; }
    // A direct set ends an animation of the alpha value.
    void setAlphaValue(double alpha);
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    void setIgnoresMouseEvents(bool v);
    bool acceptsMouseMovedEvents() const { return acceptsMouseMovedEvents_; }
    void setAcceptsMouseMovedEvents(bool v) { acceptsMouseMovedEvents_ = v; }
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
    void setReleasedWhenClosed(bool v) { releasedWhenClosed_ = v; }
    bool isRestorable() const { return restorable_; }
    void setRestorable(bool v) { restorable_ = v; }
    AnimationBehavior animationBehavior() const { return animationBehavior_; }
    void setAnimationBehavior(AnimationBehavior b) { animationBehavior_ = b; }
    bool preservesContentDuringLiveResize() const { return preservesContentDuringLiveResize_; }
    void setPreservesContentDuringLiveResize(bool v) { preservesContentDuringLiveResize_ = v; }

    // Title bar.
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    TitleVisibility titleVisibility() const { return titleVisibility_; }
    void setTitleVisibility(TitleVisibility v);
    bool titlebarAppearsTransparent() const { return titlebarAppearsTransparent_; }
    void setTitlebarAppearsTransparent(bool v);
    TitlebarSeparatorStyle titlebarSeparatorStyle() const { return titlebarSeparatorStyle_; }
    void setTitlebarSeparatorStyle(TitlebarSeparatorStyle s) { titlebarSeparatorStyle_ = s; }
    // The standard buttons (close, minimise, zoom) the kit draws; hidden ones are not.
    bool standardButtonsHidden() const { return standardButtonsHidden_; }
    void setStandardButtonsHidden(bool v);
    // Views laid out in the title bar, left ones from the leading edge, right ones from the
    // trailing edge, in list order.
    const std::vector<std::shared_ptr<View>>& leftTitlebarAccessories() const { return leftAccessories_; }
    const std::vector<std::shared_ptr<View>>& rightTitlebarAccessories() const { return rightAccessories_; }
    void addTitlebarAccessory(std::shared_ptr<View> view, bool trailing);
    void removeTitlebarAccessory(const View* view);
    void removeAllTitlebarAccessories();

    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id);

    // Content.
    View* contentView() const { return contentView_.get(); }
    std::shared_ptr<View> contentViewPtr() const { return contentView_; }
    // The content view fills the content rectangle.
    void setContentView(std::shared_ptr<View> view);
    std::optional<Size> contentMinSize() const { return contentMinSize_; }
    void setContentMinSize(std::optional<Size> s);
    std::optional<Size> contentMaxSize() const { return contentMaxSize_; }
    void setContentMaxSize(std::optional<Size> s);
    std::optional<Size> contentAspectRatio() const { return contentAspectRatio_; }
    void setContentAspectRatio(std::optional<Size> s);

    // Key and main.
    virtual bool canBecomeKey() const;
    virtual bool canBecomeMain() const;
    bool becomesKeyOnlyIfNeeded() const { return becomesKeyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool v) { becomesKeyOnlyIfNeeded_ = v; }
    bool worksWhenModal() const { return worksWhenModal_; }
    void setWorksWhenModal(bool v) { worksWhenModal_ = v; }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    void makeKeyWindow();
    void makeMainWindow();
    void resignKeyWindow();

    // Geometry.
    Rect frame() const { return frame_; }
    // Applies the frame exactly and reports windowDidMove / windowDidResize inside the call.
    // A direct set ends an animation of the frame.
    void setFrame(Rect frame, bool display = true);
    void setFrameOrigin(Point origin);
    void setFrameTopLeftPoint(Point topLeft);
    void setContentSize(Size size);
    // Centres the window a little above the middle of its screen's visible frame.
    void center();
    Rect contentRectForFrameRect(Rect frame) const;
    Rect frameRectForContentRect(Rect content) const;
    // The content rectangle in the window's own coordinates.
    Rect contentLayoutRect() const;
    bool inLiveResize() const { return inLiveResize_; }
    std::optional<Screen> screen() const;
    // The screen's scale; 1 when the window is on no screen.
    double backingScaleFactor() const;

    // Ordering.
    void orderFront();
    void orderFrontRegardless();
    void orderBack();
    // Hides the window; a child leaves its parent.
    void orderOut();
    void makeKeyAndOrderFront();
    bool isVisible() const { return visible_; }
    // Orders out and tells windowWillClose (inside the call). Closing twice tells once.
    void close();
    // A close as the user asks for it: windowShouldClose first.
    void performClose();
    bool isClosed() const { return closed_; }
    // Order among visible windows: higher is further front. For sorting only.
    std::uint64_t orderStamp() const { return orderStamp_; }

    // Child windows stay above their parent and move with it.
    void addChildWindow(const std::shared_ptr<Window>& child);
    void removeChildWindow(Window* child);
    std::vector<std::shared_ptr<Window>> childWindows() const;
    Window* parentWindow() const { return parent_; }

    WindowAnimator animator() { return WindowAnimator(*this); }

    // The delegate is not kept.
    void setDelegate(std::weak_ptr<WindowDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WindowDelegate> delegate() const { return delegate_.lock(); }

    // Window number the backend gave, 0 before it has one.
    std::uint32_t windowNumber() const;

    // Cursor rectangles of `view` (or of every view) are rebuilt at the next motion.
    void invalidateCursorRects(View* view = nullptr);

    // Drawing.
    void setViewsNeedDisplay();
    bool viewsNeedDisplay() const { return needsDisplay_; }
    // Draws the whole frame (background, title bar, content) at the window's size, origin
    // top-left, y down, one unit per point.
    void render(cairo_t* cr);
    // Renders into a new ARGB image at `scale` pixels per point (tests, screenshots).
    cairo_surface_t* renderToImage(double scale = 1.0);

    // Input. The backend (or a simulated user) hands every event for this window here:
    // local monitors, then the view under the pointer, then the responder chain.
    void dispatchEvent(const Event& event);
    // The responder at the end of the chain: an unhandled mouse-down on a window that is
    // movable by its background starts moving the window.
    virtual void mouseDown(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void keyDown(const Event& event);
    // The tool tip of the view under the pointer at the last motion.
    std::optional<std::string> toolTipUnderPointer() const { return toolTipUnderPointer_; }
    // Where a press at a window point starts a resize (titled, resizable windows).
    std::optional<Cursor::FramePosition> resizeEdgeAt(Point pointInWindow) const;
    static constexpr double kResizeEdgeWidth = 5;

    // Backend notifications.
    // The window manager (or the user through it) moved or resized the frame.
    void backendFrameChanged(Rect frame);
    void backendFocusChanged(bool focused);
    void backendCloseRequested();
    // The screen or its scale may have changed (screens were reconfigured).
    void screensChanged();

    backend::WindowBackend* backendWindow() const { return backend_.get(); }

    // Live resize as the kit drives it from pointer drags (and as a simulated user does).
    void beginLiveResize();
    // One step: asks windowWillResize, applies the frame, tells windowDidResize.
    void liveResizeStep(Rect proposedFrame, Cursor::FramePosition edge);
    void endLiveResize();

    // Used by the animator and the animation driver.
    void applyAnimatedFrame(Rect frame);
    void applyAnimatedAlpha(double alpha);

protected:
    void registerWindow();

private:
    friend class Application;
    void applyFrame(Rect frame, bool fromBackend);
    void setVisible(bool visible);
    void restack();
    void layoutTitlebar();
    void drawTitleBar(cairo_t* cr);
    void updateTrackingAndCursor(const Event& event);
    std::vector<View*> viewTree() const;
    View* hitView(Point pointInWindow);
    Rect contentViewFrame() const;
    void fireScreenChecks();
    void pushSizeHints();
    template <typename F>
    void tellDelegate(F&& f);

    StyleMask styleMask_;
    WindowLevel level_ = window_level::normal;
    CollectionBehavior collectionBehavior_ = collection_behavior::none;
    bool hidesOnDeactivate_ = false;
    bool movable_ = true;
    bool movableByWindowBackground_ = false;
    bool opaque_ = true;
    Color backgroundColor_ = Color::white(0.93);
    bool hasShadow_ = true;
    double alphaValue_ = 1;
    bool ignoresMouseEvents_ = false;
    bool acceptsMouseMovedEvents_ = false;
    bool releasedWhenClosed_ = true;
    bool restorable_ = true;
    AnimationBehavior animationBehavior_ = AnimationBehavior::defaultBehavior;
    bool preservesContentDuringLiveResize_ = true;
    std::string title_;
    TitleVisibility titleVisibility_ = TitleVisibility::visible;
    bool titlebarAppearsTransparent_ = false;
    TitlebarSeparatorStyle titlebarSeparatorStyle_ = TitlebarSeparatorStyle::automatic;
    bool standardButtonsHidden_ = false;
    std::vector<std::shared_ptr<View>> leftAccessories_;
    std::vector<std::shared_ptr<View>> rightAccessories_;
    std::string accessibilityLabel_;
    std::string identifier_;
    std::shared_ptr<View> contentView_;
    std::optional<Size> contentMinSize_;
    std::optional<Size> contentMaxSize_;
    std::optional<Size> contentAspectRatio_;
    bool becomesKeyOnlyIfNeeded_ = false;
    bool worksWhenModal_ = false;

    Rect frame_;
    bool inLiveResize_ = false;
    bool visible_ = false;
    bool closed_ = false;
    std::uint64_t orderStamp_ = 0;
    std::vector<std::weak_ptr<Window>> children_;
    Window* parent_ = nullptr;
    std::weak_ptr<WindowDelegate> delegate_;
    std::optional<Screen> lastScreen_;
    double lastScale_ = 0;
    bool needsDisplay_ = true;

    // Pointer state of the dispatch.
    std::weak_ptr<View> mouseDownView_;
    bool draggingWindow_ = false;
    Point dragStartMouse_;
    Point dragStartOrigin_;
    std::optional<Cursor::FramePosition> resizeEdge_;
    Rect resizeStartFrame_;
    bool pressInTitleBar_ = false;
    bool hiddenWithParent_ = false;
    bool cursorRectsValid_ = false;
    // The cursor rectangle the pointer is in: its view and index, or a resize edge.
    std::optional<std::pair<const View*, std::size_t>> cursorRectUnderPointer_;
    std::optional<Cursor::FramePosition> edgeUnderPointer_;
    std::optional<std::string> toolTipUnderPointer_;

    std::unique_ptr<backend::WindowBackend> backend_;
};

} // namespace kit
