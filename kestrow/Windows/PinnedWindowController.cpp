/*
 * Builds, shows and closes a pin's panel. Construction has two stages: the constructor makes the
 * renderer, relay, views and shelf panel, then finishConstruction() makes the main panel and wires
 * whatever needs a weak pointer to the controller, which is available only after make_shared
 * returns. Handlers set here hold the shared hover relay or a weak pointer, so they do not keep
 * the controller alive. close() takes things down in order: tasks, mouse monitor, shelf, then main
 * panel.
 */
#include "Windows/PinnedWindowController.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

namespace {

// Cameras alone are borderless, so they get neither a title bar nor system resizing. Url pins lack
// nonactivatingPanel, so a click on one can activate the application.
kit::StyleMask styleMaskFor(CaptureSourceMetadata::Kind kind) {
    using namespace kit::style_mask;
    switch (kind) {
    case CaptureSourceMetadata::Kind::window:
    case CaptureSourceMetadata::Kind::file: return titled | resizable | nonactivatingPanel;
    case CaptureSourceMetadata::Kind::url: return titled | resizable;
    case CaptureSourceMetadata::Kind::camera: return borderless | nonactivatingPanel;
    }
    return titled | resizable | nonactivatingPanel;
}

} // namespace

std::shared_ptr<PinnedWindowController> PinnedWindowController::make(Configuration configuration, Callbacks callbacks) {
    // Copied out first, because the second stage needs them after configuration has been moved
    // away.
    kit::Size initialSize = configuration.initialSize;
    int cascadeIndex = configuration.cascadeIndex;
    PinnedWindowPlacement placement = configuration.initialPlacement;
    auto controller = std::make_shared<PinnedWindowController>(std::move(configuration), std::move(callbacks));
    controller->finishConstruction(initialSize, cascadeIndex, placement);
    return controller;
}

// The parameter c is the constructor's own copy, so its title and native view can be moved out.
// The body must therefore read the members, such as sourceTitle_, and not c.
PinnedWindowController::PinnedWindowController(Configuration c, Callbacks callbacks)
    : callbacks_(std::move(callbacks)), showsPinBorder_(c.showsPinBorder), sourceKind_(c.sourceKind),
      nativeContentView_(std::move(c.nativeContentView)), nativeSupportsVideoFocus_(c.nativeSupportsVideoFocus),
      nativeSupportsPlayback_(c.nativeSupportsPlayback), nativeSupportsZoom_(c.nativeSupportsZoom),
      nativeSupportsAddressBar_(c.nativeSupportsAddressBar), sourceTitle_(std::move(c.sourceTitle)),
      cameraBackdrop_(c.cameraBackdrop), cameraShape_(c.cameraShape), sourceContentSize_(c.sourceContentSize) {
    kit::assertMainThread();
    bool isCamera = sourceKind_ == CaptureSourceMetadata::Kind::camera;

    videoRenderer_ = std::make_shared<VideoRenderer>(kit::Rect{});
    zoomState_ = std::make_shared<LiveZoomState>();
    // weak_from_this() is still empty here, so handlers capture the relay, whose controller is
    // filled in later.
    hoverRelay_ = std::make_shared<PinnedWindowHoverRelay>();
    videoRenderer_->onHoverChange = [relay = hoverRelay_](bool hovering) { relay->mirrorHoverChanged(hovering); };
    if (isCamera) videoRenderer_->setContentMode(VideoRenderer::ContentMode::aspectFill);

    titlebarAccessory_ = CaptureTitlebarAccessoryController::make(
        sourceTitle_, sourceKind_ == CaptureSourceMetadata::Kind::window, nativeSupportsAddressBar_,
        callbacks_.onShowSourceWindow, callbacks_.onToggleParkSource,
        [relay = hoverRelay_](std::function<void(bool)> completion) { relay->toggleAddressBar(std::move(completion)); });
    if (sourceKind_ == CaptureSourceMetadata::Kind::url || sourceKind_ == CaptureSourceMetadata::Kind::file) {
        closeTitlebarAccessory_ = std::make_shared<CaptureCloseTitlebarAccessoryController>(callbacks_.onClose);
    }

    // The view values get their handlers once the controller can be held weakly.
    hostingView_ = std::make_shared<PinnedWindowHostingView>();
    hostingView_->onHoverChange = [relay = hoverRelay_](bool hovering) { relay->mirrorHoverChanged(hovering); };
    // With no system frame to grab, a camera pin is resized by the hosting view's own mouse
    // handling.
    if (isCamera) {
        hostingView_->setUsesManualFrameResize(true);
        hostingView_->setWantsLayer(true);
    }
    shelfHostingView_ = std::make_shared<PinnedControlShelfHostingView>();
    shelfHostingView_->onHoverChange = [relay = hoverRelay_](bool hovering) { relay->shelfHoverChanged(hovering); };
    controlShelfPanel_ = PinnedControlShelfPanel::make();
}

void PinnedWindowController::finishConstruction(kit::Size initialSize, int cascadeIndex,
                                                PinnedWindowPlacement placement) {
    bool isCamera = sourceKind_ == CaptureSourceMetadata::Kind::camera;
    kit::Rect visible = placementVisibleFrame();

    panel_ = kit::Panel::make({{0, 0}, initialSize}, styleMaskFor(sourceKind_));
    // Placement uses the size the panel reports, as its frame can be larger than initialSize once
    // a title bar is counted.
    panel_->setFrame(initialFrame(panel_->frame().size, visible, cascadeIndex, placement), false);

    panel_->setLevel(kit::window_level::floating);
    panel_->setCollectionBehavior(kit::collection_behavior::canJoinAllSpaces |
                                  kit::collection_behavior::fullScreenAuxiliary);
    panel_->setFloatingPanel(true);
    // A url pin can take key focus on any click; the other kinds do so only when the clicked view
    // needs it.
    panel_->setBecomesKeyOnlyIfNeeded(sourceKind_ != CaptureSourceMetadata::Kind::url);
    panel_->setWorksWhenModal(true);
    panel_->setHidesOnDeactivate(false);
    panel_->setMovableByWindowBackground(true);
    panel_->setOpaque(false);
    panel_->setBackgroundColor(kit::Color::clear());
    panel_->setHasShadow(true);

    if (isCamera) {
        panel_->setTitle("Camera Pin");
    } else {
        panel_->setTitle("Kestrow");
        panel_->setTitleVisibility(kit::TitleVisibility::hidden);
        panel_->setTitlebarAppearsTransparent(false);
        panel_->setTitlebarSeparatorStyle(kit::TitlebarSeparatorStyle::line);
        titlebarAccessory_->addTo(*panel_);
        if (closeTitlebarAccessory_) closeTitlebarAccessory_->addTo(*panel_);
        panel_->setStandardButtonsHidden(true);
    }

    panel_->setContentMinSize(kInitialContentMinSize);
    panel_->setAnimationBehavior(kit::AnimationBehavior::utilityWindow);
    panel_->setAcceptsMouseMovedEvents(true);
    panel_->setPreservesContentDuringLiveResize(isCamera);
    panel_->setContentView(hostingView_);
    controlShelfPanel_->applySettings(shelfHostingView_);

    // Works only because make() already holds the controller in a shared_ptr. The controller owns
    // the objects that get these captures, so strong ones would form a cycle.
    std::weak_ptr<PinnedWindowController> weak = weak_from_this();
    // Connected before the root views are set, since hover and address-bar handlers go through the
    // relay.
    hoverRelay_->controller = weak;
    hostingView_->setRootView(kit::ui::AnyView(makeMirrorView()));
    shelfHostingView_->setRootView(kit::ui::AnyView(makeControlShelfView()));
    hostingView_->onManualResizeStateChange = [weak](bool active) {
        if (auto self = weak.lock()) self->manualResizeStateChanged(active);
    };

    panel_->addChildWindow(controlShelfPanel_);
    // Attaching a child can bring it on screen, so the shelf is ordered out at once.
    controlShelfPanel_->orderOut();
    panel_->setDelegate(weak);

    // The handler only watches: it returns each event unchanged, so normal delivery goes on even
    // when the controller is gone.
    mouseEventMonitor_ = kit::EventMonitor::addLocalMonitorForEvents(
        kMonitoredEvents, [weak](const kit::Event& event) -> std::optional<kit::Event> {
            if (auto self = weak.lock()) self->handleMouseEvent(event);
            return event;
        });

    // Runs last, when panel, frame and delegate are set; true asks it to keep the frame chosen
    // above.
    updateResizeConstraints(true);
}

// Covers a controller dropped without close(). After close() the token is empty, so the monitor is
// not removed twice.
PinnedWindowController::~PinnedWindowController() {
    if (mouseEventMonitor_) kit::EventMonitor::removeMonitor(*mouseEventMonitor_);
    shelfDismissTask_.cancel();
    shelfInteractionHoldTask_.cancel();
}

kit::Rect PinnedWindowController::placementVisibleFrame() const {
    return pinned_geometry::visibleFrameOr(activeScreen());
}

// Before finishConstruction() there is no panel, and the default of 2.0 is returned.
double PinnedWindowController::backingScaleFactor() const {
    return panel_ ? panel_->backingScaleFactor() : kDefaultBackingScaleFactor;
}

void PinnedWindowController::show() {
    kit::assertMainThread();
    if (!panel_) return;
    panel_->makeKeyAndOrderFront();
    panel_->setIgnoresMouseEvents(false);
    // Also brings the pin to the front while another application is active.
    panel_->orderFrontRegardless();
}

void PinnedWindowController::close() {
    kit::assertMainThread();
    // Pending shelf tasks are cancelled first, so that neither acts on the panels while they are
    // being closed.
    shelfDismissTask_.cancel();
    shelfDismissTask_ = {};
    shelfInteractionHoldTask_.cancel();
    shelfInteractionHoldTask_ = {};
    if (mouseEventMonitor_) {
        kit::EventMonitor::removeMonitor(*mouseEventMonitor_);
        mouseEventMonitor_.reset();
    }
    isControlShelfVisible_ = false;
    controlShelfPanel_->orderOut();
    // The shelf is detached before either window closes, and only if this panel is still its
    // parent.
    if (panel_ && controlShelfPanel_->parentWindow() == panel_.get()) panel_->removeChildWindow(controlShelfPanel_.get());
    controlShelfPanel_->close();
    if (panel_) panel_->close();
}

} // namespace kestrow
