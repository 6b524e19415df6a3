// The pinned window's content: the two view values built from the controller's state, and
// the operations through which the session and the views change that state.

#include "Windows/PinnedWindowController.hpp"

#include "Models/PinSession.hpp"
#include "kit/app/Workspace.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"

#include <cmath>

namespace kestrow {

namespace {

// The difference is taken against the stored opacity, so a step from 0.8 to 0.8005 is dropped
// while one to 0.802 is applied. Small steps still add up, because a dropped one leaves the stored
// value as it was.
constexpr double kOpacityTolerance = 0.001;
// Wait before keyboard control asks a second time for activation and key status.
constexpr double kKeyboardControlRetrySeconds = 0.05;

// Wraps f so that it runs only while the controller is alive; after that, calling the result does
// nothing. The lock holds a strong reference for the length of the call, so the controller can't
// be destroyed halfway through f. Whatever f returns is dropped.
template <typename F>
auto weakly(std::weak_ptr<PinnedWindowController> weak, F f) {
    return [weak, f](auto&&... args) {
        if (auto self = weak.lock()) f(*self, std::forward<decltype(args)>(args)...);
    };
}

} // namespace

// The flag is read when the handler is called, not when the view is built, so a handler from an
// older view value still asks for the opposite of the current state. It only asks: the flag itself
// changes in setKeyboardControlEnabled.
std::function<void()> PinnedWindowController::keyboardToggleHandler() {
    return weakly(weak_from_this(), [](PinnedWindowController& self) {
        if (self.callbacks_.onSetKeyboardControlEnabled) {
            self.callbacks_.onSetKeyboardControlEnabled(!self.isKeyboardControlEnabled_);
        }
    });
}

// Everything here is copied at the moment of the call, handlers from callbacks_ included. A later
// change to a field or a callback reaches the window only when updateContent builds a new value.
PinnedWindowView PinnedWindowController::makeMirrorView() {
    std::weak_ptr<PinnedWindowController> weak = weak_from_this();
    PinnedWindowView v;
    v.sourceTitle = sourceTitle_;
    v.sourceKind = sourceKind_;
    v.statusText = statusText_;
    v.showsPlaceholder = showsPlaceholder_;
    v.showsScreenAccessRecovery = showsScreenAccessRecovery_;
    v.opacity = opacity_;
    v.sourceContentSize = sourceContentSize_;
    v.cropState = cropState_;
    v.cameraShape = cameraShape_;
    v.isEditingCrop = isEditingCrop_;
    v.showsPinBorder = showsPinBorder_;
    v.videoRenderer = videoRenderer_;
    v.nativeContentView = nativeContentView_;
    v.isSourceControlEnabled = isSourceControlEnabled_;
    v.isKeyboardControlEnabled = isKeyboardControlEnabled_;
    v.isVideoFocusEnabled = isVideoFocusEnabled_;
    v.isMediaModeEnabled = isMediaModeEnabled_;
    v.mediaSkipLabel = mediaSkipLabel_;
    v.zoomState = zoomState_;
    v.onToggleVideoFocus = callbacks_.onToggleVideoFocus;
    v.onToggleMediaMode = callbacks_.onToggleMediaMode;
    v.onToggleMediaPlayback = callbacks_.onToggleMediaPlayback;
    v.onSkipMedia = callbacks_.onSkipMedia;
    v.onZoomChange = callbacks_.onZoomChange;
    v.onPanZoom = callbacks_.onPanZoom;
    v.onToggleSourceControl = callbacks_.onToggleSourceControl;
    v.onCopyFromSource = callbacks_.onCopyFromSource;
    v.onPasteIntoSource = callbacks_.onPasteIntoSource;
    v.onToggleKeyboardControl = keyboardToggleHandler();
    v.onSourceClick = callbacks_.onSourceClick;
    v.onSourcePointerGesture = callbacks_.onSourcePointerGesture;
    v.onBeginCrop = callbacks_.onBeginCrop;
    // Crop and hover events go to the controller first, since it has state of its own to change.
    // They are bound weakly because the controller's own hosting view receives this value, and a
    // strong capture could keep the controller alive through it.
    v.onCancelCrop = weakly(weak, [](PinnedWindowController& self) { self.cancelCropEditing(); });
    v.onCommitCrop = weakly(weak, [](PinnedWindowController& self, CropState crop) { self.commitCropEditing(crop); });
    v.onOpacityChange = callbacks_.onOpacityChange;
    v.onOpenSystemSettings = callbacks_.onOpenSystemSettings;
    v.onChooseReplacement = callbacks_.onChooseReplacement;
    v.onClose = callbacks_.onClose;
    v.onHoverChange = weakly(weak, [](PinnedWindowController& self, bool hovering) { self.setMirrorHovering(hovering); });
    return v;
}

// A window source gets video focus, playback and zoom regardless of the native flags; other kinds
// get just what those flags grant. With nativeSupportsZoom_ false, a camera source shows no zoom
// support, while a window source still does.
PinControlShelfView PinnedWindowController::makeControlShelfView() {
    std::weak_ptr<PinnedWindowController> weak = weak_from_this();
    bool isWindow = sourceKind_ == CaptureSourceMetadata::Kind::window;
    PinControlShelfView v;
    v.sourceKind = sourceKind_;
    v.supportsVideoFocus = isWindow || nativeSupportsVideoFocus_;
    v.supportsPlayback = isWindow || nativeSupportsPlayback_;
    v.supportsZoom = isWindow || nativeSupportsZoom_;
    // Being a window doesn't count here. This is the same flag toggleAddressBar checks before it
    // forwards a request.
    v.supportsAddressBar = nativeSupportsAddressBar_;
    v.showsPlaceholder = showsPlaceholder_;
    v.opacity = opacity_;
    v.cropState = cropState_;
    v.isSourceControlEnabled = isSourceControlEnabled_;
    v.isKeyboardControlEnabled = isKeyboardControlEnabled_;
    v.isVideoFocusEnabled = isVideoFocusEnabled_;
    v.isMediaAvailable = isMediaAvailable_;
    v.isMediaModeEnabled = isMediaModeEnabled_;
    v.isAddressBarVisible = isAddressBarVisible_;
    v.cameraBackdrop = cameraBackdrop_;
    v.cameraShape = cameraShape_;
    v.zoomState = zoomState_;
    v.onToggleVideoFocus = callbacks_.onToggleVideoFocus;
    v.onToggleMediaMode = callbacks_.onToggleMediaMode;
    v.onToggleMediaPlayback = callbacks_.onToggleMediaPlayback;
    v.onZoomChange = callbacks_.onZoomChange;
    // The shelf doesn't wait for an answer, so the completion is empty; the new visibility comes
    // back through the updateContent call in toggleAddressBar.
    v.onToggleAddressBar = weakly(weak, [](PinnedWindowController& self) { self.toggleAddressBar([](bool) {}); });
    v.onPanZoom = callbacks_.onPanZoom;
    v.onToggleSourceControl = callbacks_.onToggleSourceControl;
    v.onCopyFromSource = callbacks_.onCopyFromSource;
    v.onPasteIntoSource = callbacks_.onPasteIntoSource;
    v.onToggleKeyboardControl = keyboardToggleHandler();
    v.onBeginCrop = callbacks_.onBeginCrop;
    v.onOpacityChange = callbacks_.onOpacityChange;
    v.onCameraBackdropChange = callbacks_.onCameraBackdropChange;
    v.onCameraShapeChange = callbacks_.onCameraShapeChange;
    v.onClose = callbacks_.onClose;
    v.onHoverChange = weakly(weak, [](PinnedWindowController& self, bool hovering) { self.setShelfHovering(hovering); });
    // While this is set, the shelf stays up even with the pointer outside both windows.
    v.onKeepsVisibleChange =
        weakly(weak, [](PinnedWindowController& self, bool keeps) { self.setShelfPopoverPresented(keeps); });
    return v;
}

// Pushes the current state into both windows. Neither view watches the fields, so an operation
// that changes something they show has to end here, as the setters below do.
void PinnedWindowController::updateContent() {
    kit::assertMainThread();
    hostingView_->setRootView(kit::ui::AnyView(makeMirrorView()));
    shelfHostingView_->setRootView(kit::ui::AnyView(makeControlShelfView()));
    // The shelf's size comes from the fitting size of its content, so it is measured after the new
    // root view is set. A hidden shelf is skipped, as showControlShelf measures it again anyway.
    if (isControlShelfVisible_) controlShelfPanel_->setFrame(controlShelfFrame().frame, true);
    // Each update leaves the window receiving mouse events, whatever it was set to before.
    if (panel_) panel_->setIgnoresMouseEvents(false);
}

void PinnedWindowController::setStatusText(std::string text, bool showsPlaceholder, bool showsScreenAccessRecovery) {
    kit::assertMainThread();
    // All three values must match for the update to be skipped; the same text with a different
    // placeholder flag still rebuilds the views.
    if (text == statusText_ && showsPlaceholder == showsPlaceholder_ &&
        showsScreenAccessRecovery == showsScreenAccessRecovery_) {
        return;
    }
    statusText_ = std::move(text);
    showsPlaceholder_ = showsPlaceholder;
    showsScreenAccessRecovery_ = showsScreenAccessRecovery;
    updateContent();
}

void PinnedWindowController::setOpacity(double opacity) {
    kit::assertMainThread();
    // Clamping comes before the comparison, so when the opacity already sits at a limit, a request
    // beyond it counts as no change and rebuilds nothing.
    double clamped = PinSession::clampedOpacity(opacity);
    if (std::abs(clamped - opacity_) <= kOpacityTolerance) return;
    opacity_ = clamped;
    updateContent();
}

// Sets the lasting crop and the one being displayed together, which discards whatever
// setViewportCrop had put in place.
void PinnedWindowController::setCropState(const CropState& crop, bool resizingWindow) {
    kit::assertMainThread();
    cropState_ = crop;
    viewportCropState_ = crop;
    videoRenderer_->setCropState(crop, sourceContentSize_);
    // The resize reads cropState_ for its aspect ratio, so it must follow the assignment above.
    // The constraints are updated next with the frame preserved, which keeps the size chosen here.
    if (resizingWindow) resizePanelForCrop();
    updateResizeConstraints(true);
    updateContent();
}

// Changes just what the renderer draws. cropState_ stays as it is, so the window's aspect ratio,
// its size limits and the crop shown by the views are unaffected.
void PinnedWindowController::setViewportCrop(const CropState& crop) {
    kit::assertMainThread();
    viewportCropState_ = crop;
    videoRenderer_->setCropState(crop, sourceContentSize_);
}

void PinnedWindowController::updateSource(std::string title, kit::Size contentSize) {
    kit::assertMainThread();
    sourceTitle_ = std::move(title);
    titlebarAccessory_->updateSourceTitle(sourceTitle_);
    // An empty or negative size keeps the last good one, while the title is still updated. A
    // report of 0 by 0 therefore can't reach the aspect ratio calculation.
    if (contentSize.width > 0 && contentSize.height > 0) sourceContentSize_ = contentSize;
    // The viewport crop is used rather than cropState_, so a temporary viewport survives a change
    // of title or size.
    videoRenderer_->setCropState(viewportCropState_, sourceContentSize_);
    updateResizeConstraints(true);
    updateContent();
}

void PinnedWindowController::beginCropEditing() {
    kit::assertMainThread();
    // A second call while editing does nothing, and neither does a source kind that can't be
    // cropped.
    if (!supportsCropping(sourceKind_) || isEditingCrop_) return;
    // Keyboard control is given up before editing starts. This goes through the callback so that
    // the owner of the setting learns of it too.
    if (isKeyboardControlEnabled_ && callbacks_.onSetKeyboardControlEnabled) callbacks_.onSetKeyboardControlEnabled(false);
    // Set before the shelf is hidden, so that hover events arriving from now on take the editing
    // branch in updateControlShelfVisibility and don't bring the shelf back.
    isEditingCrop_ = true;
    hideControlShelf();
    setPanelInteractionForCropEditing(true);
    videoRenderer_->setShowsFullSource(true);
    updateContent();
}

// cropState_ was never touched during editing, so turning off the full source is enough to bring
// the earlier crop back.
void PinnedWindowController::cancelCropEditing() {
    kit::assertMainThread();
    isEditingCrop_ = false;
    setPanelInteractionForCropEditing(false);
    videoRenderer_->setShowsFullSource(false);
    updateContent();
}

void PinnedWindowController::commitCropEditing(const CropState& crop) {
    kit::assertMainThread();
    isEditingCrop_ = false;
    setPanelInteractionForCropEditing(false);
    videoRenderer_->setShowsFullSource(false);
    updateContent();
    // Reported last, when editing has fully ended, so a receiver that calls setCropState straight
    // away meets the normal window state. The crop isn't stored here; until setCropState is
    // called, the earlier one stays in effect.
    if (callbacks_.onCropChange) callbacks_.onCropChange(crop);
}

void PinnedWindowController::setPanelInteractionForCropEditing(bool editing) {
    if (!panel_) return;
    // Changing the style mask can alter the frame, so it is saved here and put back afterwards;
    // otherwise the window could jump when editing starts or ends.
    kit::Rect remembered = panel_->frame();
    hostingView_->setEditingCrop(editing);
    // During editing a drag has to draw the crop, not move the window, and the edges must not
    // resize it. Both abilities return when editing ends.
    panel_->setMovableByWindowBackground(!editing);
    kit::StyleMask mask = panel_->styleMask();
    panel_->setStyleMask(editing ? mask & ~kit::style_mask::resizable : mask | kit::style_mask::resizable);
    panel_->setFrame(remembered, false);
    panel_->invalidateCursorRects(hostingView_.get());
}

// The completion may be empty. A request that can't be forwarded is answered with false at once;
// otherwise the answer comes when the callback replies.
void PinnedWindowController::toggleAddressBar(std::function<void(bool)> completion) {
    kit::assertMainThread();
    if (!nativeSupportsAddressBar_ || !callbacks_.onToggleAddressBar) {
        if (completion) completion(false);
        return;
    }
    callbacks_.onToggleAddressBar([weak = weak_from_this(), completion = std::move(completion)](bool visible) {
        // The reply may arrive after the controller is gone. Its state is then left alone, but the
        // caller still gets its answer below.
        if (auto self = weak.lock()) {
            self->isAddressBarVisible_ = visible;
            self->titlebarAccessory_->setAddressBarVisible(visible);
            self->updateContent();
        }
        if (completion) completion(visible);
    });
}

void PinnedWindowController::setKeyboardControlEnabled(bool enabled) {
    kit::assertMainThread();
    // Besides saving work, this stops a repeated enable from replacing the saved application and
    // activation policy with values taken while control was already on.
    if (enabled == isKeyboardControlEnabled_) return;
    // Stored before any window call, because resigning key further down can lead to
    // windowDidResignKey, which would ask to disable control again if the flag were still true.
    isKeyboardControlEnabled_ = enabled;
    titlebarAccessory_->setKeyboardControlEnabled(enabled);
    updateContent();
    if (!panel_) return;
    auto& app = kit::Application::shared();
    if (enabled) {
        auto front = kit::Workspace::shared().frontmostApplication();
        // Only another application is remembered. If this one is already in front, there is nobody
        // to give activation back to.
        if (front && front->processID != app.processIdentifier()) keyboardReturnApplication_ = front;
        // A nonactivating panel that becomes key only if needed would not reliably take typing, so
        // both settings are lifted for as long as control lasts.
        panel_->setStyleMask(panel_->styleMask() & ~kit::style_mask::nonactivatingPanel);
        panel_->setBecomesKeyOnlyIfNeeded(false);
        if (!app.isActive()) {
            // The policy is saved only when the application has to be activated. An accessory
            // application is made regular first, so that it can come to the front like an ordinary
            // one.
            keyboardPreviousActivationPolicy_ = app.activationPolicy();
            if (app.activationPolicy() == kit::ActivationPolicy::accessory) {
                app.setActivationPolicy(kit::ActivationPolicy::regular);
            }
        }
        app.activate();
        panel_->makeKeyAndOrderFront();
        std::weak_ptr<PinnedWindowController> weak = weak_from_this();
        std::weak_ptr<kit::Panel> panel = panel_;
        // Activation may not have finished when the first request for key status is made, so both
        // are asked for once more shortly after. The attempt is dropped if control was turned off
        // or the window went away in the meantime.
        kit::MainLoop::main().asyncAfter(kKeyboardControlRetrySeconds, [weak, panel] {
            auto self = weak.lock();
            auto p = panel.lock();
            if (!self || !p || !self->isKeyboardControlEnabled_) return;
            auto& application = kit::Application::shared();
            if (!application.isActive()) application.activate();
            p->makeKeyWindow();
        });
        return;
    }
    if (panel_->isKeyWindow()) panel_->resignKeyWindow();
    panel_->setStyleMask(panel_->styleMask() | kit::style_mask::nonactivatingPanel);
    panel_->setBecomesKeyOnlyIfNeeded(true);
    restoreApplicationAfterKeyboardControl();
}

// Undoes what enabling saved. Each saved value is cleared once used, so a second call, or one
// after an enable that saved nothing, has no effect.
void PinnedWindowController::restoreApplicationAfterKeyboardControl() {
    auto& app = kit::Application::shared();
    if (keyboardPreviousActivationPolicy_) {
        app.setActivationPolicy(*keyboardPreviousActivationPolicy_);
        keyboardPreviousActivationPolicy_.reset();
    }
    // The desktop offers no way to hand activation to another application; giving it up
    // lets the one that was in front take over again.
    if (keyboardReturnApplication_) {
        keyboardReturnApplication_.reset();
        app.deactivate();
    }
}

} // namespace kestrow
