/*
 * Keeps a pin's state in private fields behind read-only accessors, and makes view values from it
 * for the two hosting views. Input arrives on three paths: hover through the relay, raw mouse
 * events through the local monitor, and window changes through the delegate overrides. Instances
 * have to come from make(), because the second construction stage needs a shared_ptr to exist.
 * After that show() brings the pin up, and close() removes the monitor and closes both panels.
 */
#pragma once
// The controller of one pin's floating panel: it owns the panel, the hosted mirror and
// shelf views, the video renderer, the title-bar accessories, the control shelf panel and
// the local mouse monitor that feeds the shelf's hover state. The pin's session drives it
// through its operations; every user action goes back through the callbacks it was built
// with. Main thread only.

#include "Capture/VideoRenderer.hpp"
#include "Models/CameraBackdrop.hpp"
#include "Models/CameraPinShape.hpp"
#include "Models/CaptureSourceMetadata.hpp"
#include "Models/CropState.hpp"
#include "Windows/CaptureCloseTitlebarAccessoryController.hpp"
#include "Windows/CaptureTitlebarAccessoryController.hpp"
#include "Windows/LiveZoomState.hpp"
#include "Windows/MirrorPointerGesture.hpp"
#include "Windows/PinControlShelfView.hpp"
#include "Windows/PinnedControlShelfHostingView.hpp"
#include "Windows/PinnedControlShelfPanel.hpp"
#include "Windows/PinnedWindowGeometry.hpp"
#include "Windows/PinnedWindowHostingView.hpp"
#include "Windows/PinnedWindowHoverRelay.hpp"
#include "Windows/PinnedWindowPlacement.hpp"
#include "Windows/PinnedWindowView.hpp"
#include "kit/app/Application.hpp"
#include "kit/app/Event.hpp"
#include "kit/app/EventMonitor.hpp"
#include "kit/app/Panel.hpp"
#include "kit/app/WindowDelegate.hpp"
#include "kit/capture/ShareableWindow.hpp"
#include "kit/dispatch/Task.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrow {

// enable_shared_from_this supplies the weak pointer that the relay, the delegate, the monitor and
// the resize handler hold. On an object not owned by a shared_ptr that pointer would be empty, and
// events would be dropped silently.
class PinnedWindowController final : public kit::WindowDelegate,
                                     public std::enable_shared_from_this<PinnedWindowController> {
public:
    // Moved in once at construction, with no setter. A std::function left empty throws
    // std::bad_function_call when invoked, so test a member before calling it.
    struct Callbacks {
        std::function<void()> onClose;
        std::function<void()> onBeginCrop;
        std::function<void(CropState)> onCropChange;
        std::function<void(double)> onOpacityChange;
        std::function<void(CameraBackdrop)> onCameraBackdropChange;
        std::function<void(CameraPinShape)> onCameraShapeChange;
        std::function<void()> onToggleVideoFocus;
        std::function<void()> onToggleMediaMode;
        std::function<void()> onToggleMediaPlayback;
        std::function<void()> onSkipMedia;
        std::function<void(double)> onZoomChange;
        // Called with a completion that takes the new visibility.
        std::function<void(std::function<void(bool)>)> onToggleAddressBar;
        std::function<void(double, double)> onPanZoom;
        // This and onToggleParkSource are given to the title-bar accessory at construction.
        std::function<void()> onShowSourceWindow;
        std::function<void()> onToggleParkSource;
        std::function<void()> onToggleSourceControl;
        std::function<void()> onCopyFromSource;
        std::function<void()> onPasteIntoSource;
        std::function<void(bool)> onSetKeyboardControlEnabled;
        std::function<void(kit::Point, kit::Size, int)> onSourceClick;
        // A gesture holds no position, so a point and a size come with it.
        std::function<void(MirrorPointerGesture, kit::Point, kit::Size)> onSourcePointerGesture;
        std::function<void(const kit::Event&, bool)> onSourceKeyEvent;
        std::function<void()> onOpenSystemSettings;
        std::function<void()> onChooseReplacement;
        std::function<void(kit::Rect, double)> onFrameChange;
    };

    // Passed by value and consumed: the constructor moves the title and native view out, while
    // make() keeps the size, cascade index and placement for the second stage.
    struct Configuration {
        std::string sourceTitle;
        CaptureSourceMetadata::Kind sourceKind = CaptureSourceMetadata::Kind::window;
        kit::Size sourceContentSize;
        std::shared_ptr<kit::View> nativeContentView;
        bool nativeSupportsVideoFocus = false;
        bool nativeSupportsPlayback = false;
        bool nativeSupportsZoom = false;
        bool nativeSupportsAddressBar = false;
        kit::Size initialSize;
        int cascadeIndex = 0;
        PinnedWindowPlacement initialPlacement = PinnedWindowPlacement::topRight;
        bool showsPinBorder = true;
        CameraBackdrop cameraBackdrop = CameraBackdrop::none;
        CameraPinShape cameraShape = CameraPinShape::circle;
    };

    // Stands in for the panel's scale while there is no panel.
    static constexpr double kDefaultBackingScaleFactor = 2.0;
    static constexpr double kShelfAutoHideCheckSeconds = 1.2;
    static constexpr double kShelfInteractionHoldSeconds = 8;
    static constexpr double kShelfShowSeconds = 0.16;
    static constexpr double kShelfHideSeconds = 0.12;
    static constexpr double kShelfSlideDistance = 7;
    static constexpr double kShelfOverlap = 1;
    static constexpr kit::Size kShelfMinimumSize{180, 44};
    static constexpr double kShelfFallbackArea = 200;
    // Set on the panel in finishConstruction(), before updateResizeConstraints() is first called.
    static constexpr kit::Size kInitialContentMinSize{200, 112};
    // Button presses, moves and scrolls only; drags and releases do not reach handleMouseEvent()
    // through the monitor.
    static constexpr kit::EventMask kMonitoredEvents = kit::event_mask::leftMouseDown | kit::event_mask::rightMouseDown |
                                                       kit::event_mask::mouseMoved | kit::event_mask::scrollWheel;

    // Builds the panel (placed, not shown) and everything in it.
    static std::shared_ptr<PinnedWindowController> make(Configuration configuration, Callbacks callbacks);
    // Public because std::make_shared must reach it, but it leaves panel_ null; use make() to get
    // a working controller.
    PinnedWindowController(Configuration configuration, Callbacks callbacks);
    ~PinnedWindowController() override;
    // A copy would hold the same monitor token and remove it a second time.
    PinnedWindowController(const PinnedWindowController&) = delete;
    PinnedWindowController& operator=(const PinnedWindowController&) = delete;

    // Geometry helpers, usable without a window.
    static std::optional<kit::Screen> activeScreen() { return pinned_geometry::activeScreen(); }
    // The visible frame may be absent here; initialFrame() and resizeLimits() need an actual one.
    static kit::Size preferredInitialSize(kit::Size contentSize, std::optional<kit::Rect> visibleFrame,
                                          double preferredWidth) {
        return pinned_geometry::preferredInitialSize(contentSize, visibleFrame, preferredWidth);
    }
    static kit::Rect initialFrame(kit::Size windowSize, kit::Rect visibleFrame, int cascadeIndex,
                                  PinnedWindowPlacement placement) {
        return pinned_geometry::initialFrame(windowSize, visibleFrame, cascadeIndex, placement);
    }
    static pinned_geometry::ResizeLimits resizeLimits(kit::Size contentSize, kit::Rect visibleFrame) {
        return pinned_geometry::resizeLimits(contentSize, visibleFrame);
    }

    // Fields.
    const Callbacks& callbacks() const { return callbacks_; }
    bool showsPinBorder() const { return showsPinBorder_; }
    CaptureSourceMetadata::Kind sourceKind() const { return sourceKind_; }
    const std::shared_ptr<kit::View>& nativeContentView() const { return nativeContentView_; }
    bool nativeSupportsVideoFocus() const { return nativeSupportsVideoFocus_; }
    bool nativeSupportsPlayback() const { return nativeSupportsPlayback_; }
    bool nativeSupportsZoom() const { return nativeSupportsZoom_; }
    bool nativeSupportsAddressBar() const { return nativeSupportsAddressBar_; }
    // Made in the constructor, so it is not null even before the panel exists; the same holds for
    // the shelf view and panel, the relay, the renderer, the zoom state and the title-bar
    // accessory.
    const std::shared_ptr<PinnedWindowHostingView>& hostingView() const { return hostingView_; }
    const std::shared_ptr<PinnedControlShelfHostingView>& shelfHostingView() const { return shelfHostingView_; }
    const std::shared_ptr<PinnedControlShelfPanel>& controlShelfPanel() const { return controlShelfPanel_; }
    const std::shared_ptr<PinnedWindowHoverRelay>& hoverRelay() const { return hoverRelay_; }
    const std::shared_ptr<VideoRenderer>& videoRenderer() const { return videoRenderer_; }
    const std::shared_ptr<LiveZoomState>& zoomState() const { return zoomState_; }
    const std::shared_ptr<CaptureTitlebarAccessoryController>& titlebarAccessory() const { return titlebarAccessory_; }
    // Null for window and camera pins; test it before use.
    const std::shared_ptr<CaptureCloseTitlebarAccessoryController>& closeTitlebarAccessory() const {
        return closeTitlebarAccessory_;
    }
    const std::string& sourceTitle() const { return sourceTitle_; }
    const std::string& statusText() const { return statusText_; }
    bool showsPlaceholder() const { return showsPlaceholder_; }
    bool showsScreenAccessRecovery() const { return showsScreenAccessRecovery_; }
    double opacity() const { return opacity_; }
    const CropState& cropState() const { return cropState_; }
    CameraBackdrop cameraBackdrop() const { return cameraBackdrop_; }
    CameraPinShape cameraShape() const { return cameraShape_; }
    bool isEditingCrop() const { return isEditingCrop_; }
    bool isSourceControlEnabled() const { return isSourceControlEnabled_; }
    bool isKeyboardControlEnabled() const { return isKeyboardControlEnabled_; }
    bool isVideoFocusEnabled() const { return isVideoFocusEnabled_; }
    bool isMediaAvailable() const { return isMediaAvailable_; }
    bool isMediaModeEnabled() const { return isMediaModeEnabled_; }
    const std::optional<std::string>& mediaSkipLabel() const { return mediaSkipLabel_; }
    double zoomScale() const { return zoomScale_; }
    bool isAddressBarVisible() const { return isAddressBarVisible_; }
    const CropState& viewportCropState() const { return viewportCropState_; }
    const std::optional<kit::Size>& focusedNativeContentSize() const { return focusedNativeContentSize_; }
    const std::optional<kit::RunningApplicationInfo>& keyboardReturnApplication() const {
        return keyboardReturnApplication_;
    }
    const std::optional<kit::ActivationPolicy>& keyboardPreviousActivationPolicy() const {
        return keyboardPreviousActivationPolicy_;
    }
    kit::Size sourceContentSize() const { return sourceContentSize_; }
    bool isApplyingSnappedFrame() const { return isApplyingSnappedFrame_; }
    bool isPerformingManualResize() const { return isPerformingManualResize_; }
    bool restoreShelfAfterManualResize() const { return restoreShelfAfterManualResize_; }
    bool isMirrorHovering() const { return isMirrorHovering_; }
    bool isShelfHovering() const { return isShelfHovering_; }
    bool isShelfPopoverPresented() const { return isShelfPopoverPresented_; }
    bool isControlShelfVisible() const { return isControlShelfVisible_; }
    const kit::Task<>& shelfDismissTask() const { return shelfDismissTask_; }
    const kit::Task<>& shelfInteractionHoldTask() const { return shelfInteractionHoldTask_; }
    std::optional<kit::EventMonitor::Token> mouseEventMonitor() const { return mouseEventMonitor_; }

    // The panel (the window controller's window).
    const std::shared_ptr<kit::Panel>& window() const { return panel_; }
    std::shared_ptr<VideoRenderSink> renderSink() const { return videoRenderer_->renderSink(); }
    double backingScaleFactor() const;

    // Showing and closing.
    void show();
    // show() does not bring the mouse monitor back, so closing is the last step in a controller's
    // use.
    void close();

    // Content updates and operations.
    void updateContent();
    void setStatusText(std::string text, bool showsPlaceholder, bool showsScreenAccessRecovery);
    void setOpacity(double opacity);
    void setCropState(const CropState& crop, bool resizingWindow);
    void setViewportCrop(const CropState& crop);
    void updateSource(std::string title, kit::Size contentSize);
    void beginCropEditing();
    void cancelCropEditing();
    void commitCropEditing(const CropState& crop);
    // The completion is taken by value, so it can be moved on to a handler that finishes later.
    void toggleAddressBar(std::function<void(bool)> completion);
    void setKeyboardControlEnabled(bool enabled);

    // The view values the hosting views show now.
    PinnedWindowView makeMirrorView();
    // The result holds plain copies of the fields, so it must be built again after they change;
    // only the zoom state is shared live.
    PinControlShelfView makeControlShelfView();

    // Geometry.
    kit::Size effectiveContentSize() const;
    kit::Size resizeContentSize() const;
    void updateResizeConstraints(bool preservingFrame);
    // A member named move hides std::move inside the class, so the standard one has to be written
    // with its qualifier.
    void move(PinnedWindowPlacement placement);
    void resizePanelForCrop();
    void applyMagneticSnappingIfNeeded();
    void reportFrame();

    // Control shelf and hover.
    void setMirrorHovering(bool hovering);
    // The shelf's hosting view sends true for each mouse move, so equal values in a row are normal
    // input.
    void setShelfHovering(bool hovering);
    void setShelfPopoverPresented(bool presented);
    void updateControlShelfVisibility();
    void showControlShelf();
    void hideControlShelf();
    void hideControlShelfImmediately();
    void positionControlShelf(bool animated);
    // The side travels with the frame, so a caller need not work it out again from the rectangles.
    struct ShelfPlacement {
        kit::Rect frame;
        bool appearsBelow = true;
    };
    ShelfPlacement controlShelfFrame();
    void scheduleControlShelfAutoHideCheck();
    void holdShelfForInteraction();
    // Gets a const event and returns nothing, so it can react to a press or a move but not swallow
    // it.
    void handleMouseEvent(const kit::Event& event);
    // Called with true when a drag on a frame edge starts and false when it ends. The constructor
    // turns this kind of resize on for camera pins only.
    void manualResizeStateChanged(bool active);

    // Window delegate.
    kit::Size windowWillResize(kit::Window& window, kit::Size frameSize) override;
    // The panel is given its delegate as a weak pointer, so these calls stop once the controller
    // is gone.
    void windowDidMove(kit::Window& window) override;
    void windowDidResize(kit::Window& window) override;
    void windowDidEndLiveResize(kit::Window& window) override;
    void windowDidChangeBackingProperties(kit::Window& window) override;
    void windowDidChangeScreen(kit::Window& window) override;
    void windowDidResignKey(kit::Window& window) override;

private:
    // Run once, by make(); a second run would build another panel and install another monitor.
    void finishConstruction(kit::Size initialSize, int cascadeIndex, PinnedWindowPlacement placement);
    // Works from the active screen and not from the panel, which does not exist yet when
    // finishConstruction() first needs the rectangle.
    kit::Rect placementVisibleFrame() const;
    void setPanelInteractionForCropEditing(bool editing);
    void restoreApplicationAfterKeyboardControl();
    std::function<void()> keyboardToggleHandler();
    // Static and given a weak pointer by value, so a waiting task does not keep the controller
    // alive; it has to lock the pointer again after a wait before touching the controller.
    static kit::Async<void> runAutoHideCheck(std::weak_ptr<PinnedWindowController> controller);
    static kit::Async<void> runInteractionHold(std::weak_ptr<PinnedWindowController> controller);

    // Declaration order matters: members are initialized in this order and destroyed backwards, so
    // the reference to the panel is dropped before those to the views and the relay.
    Callbacks callbacks_;
    bool showsPinBorder_;
    CaptureSourceMetadata::Kind sourceKind_;
    std::shared_ptr<kit::View> nativeContentView_;
    // These flags have no default, so a new one must be added to the constructor's list or it
    // stays indeterminate.
    bool nativeSupportsVideoFocus_;
    bool nativeSupportsPlayback_;
    bool nativeSupportsZoom_;
    bool nativeSupportsAddressBar_;
    // Shared with the panel, which takes it as its content view.
    std::shared_ptr<PinnedWindowHostingView> hostingView_;
    std::shared_ptr<PinnedControlShelfHostingView> shelfHostingView_;
    std::shared_ptr<PinnedControlShelfPanel> controlShelfPanel_;
    // The handlers that capture the relay share ownership of it, so it can outlive the controller
    // and refers back to it weakly.
    std::shared_ptr<PinnedWindowHoverRelay> hoverRelay_;
    std::shared_ptr<VideoRenderer> videoRenderer_;
    std::shared_ptr<LiveZoomState> zoomState_;
    std::shared_ptr<CaptureTitlebarAccessoryController> titlebarAccessory_;
    std::shared_ptr<CaptureCloseTitlebarAccessoryController> closeTitlebarAccessory_;
    std::string sourceTitle_;
    std::string statusText_ = "Starting live mirror…";
    bool showsPlaceholder_ = true;
    bool showsScreenAccessRecovery_ = false;
    double opacity_ = 1.0;
    // Starts full, so the shelf of a new window pin first offers Crop instead of Edit Crop.
    CropState cropState_ = CropState::full();
    CameraBackdrop cameraBackdrop_;
    CameraPinShape cameraShape_;
    bool isEditingCrop_ = false;
    bool isSourceControlEnabled_ = false;
    bool isKeyboardControlEnabled_ = false;
    bool isVideoFocusEnabled_ = false;
    bool isMediaAvailable_ = false;
    bool isMediaModeEnabled_ = false;
    std::optional<std::string> mediaSkipLabel_;
    double zoomScale_ = 1.0;
    // Starts true for every kind of pin; nativeSupportsAddressBar_ tells whether there is an
    // address bar at all.
    bool isAddressBarVisible_ = true;
    CropState viewportCropState_ = CropState::full();
    std::optional<kit::Size> focusedNativeContentSize_;
    std::optional<kit::RunningApplicationInfo> keyboardReturnApplication_;
    std::optional<kit::ActivationPolicy> keyboardPreviousActivationPolicy_;
    kit::Size sourceContentSize_;
    bool isApplyingSnappedFrame_ = false;
    bool isPerformingManualResize_ = false;
    bool restoreShelfAfterManualResize_ = false;
    // Mirror and shelf are tracked apart, because moving from one to the other arrives as two
    // events, one from each view.
    bool isMirrorHovering_ = false;
    bool isShelfHovering_ = false;
    bool isShelfPopoverPresented_ = false;
    bool isControlShelfVisible_ = false;
    // Both tasks are cancelled in close() and again in the destructor, so a pin dropped without
    // close() leaves no wait pending.
    kit::Task<> shelfDismissTask_;
    kit::Task<> shelfInteractionHoldTask_;
    // Empty after close(), which is how the destructor knows there is nothing left to remove.
    std::optional<kit::EventMonitor::Token> mouseEventMonitor_;

    // Null until finishConstruction() and kept after close(), so a non-null pointer does not mean
    // the pin is open.
    std::shared_ptr<kit::Panel> panel_;
    // Remembers where a slide ends and when, since the shelf's current frame may still be on its
    // way there.
    struct ShelfSlide {
        kit::Rect target;
        double endTime = 0;
    };
    std::optional<ShelfSlide> shelfSlide_;
};

} // namespace kestrow
