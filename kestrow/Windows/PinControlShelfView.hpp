/*
 * Holds a plain snapshot of a pin's state plus the callbacks for the shelf's controls. body()
 * turns the snapshot into views; clicks go out through the callbacks and do not change these
 * fields, so the owner has to supply a new value to show a new state. The zoom state is the
 * exception: it is shared and observed.
 */
#pragma once
// The content of a pin's control shelf: crop (window pins only), opacity with its popover,
// a divider and close, on a translucent strip.

#include "Models/CameraBackdrop.hpp"
#include "Models/CameraPinShape.hpp"
#include "Models/CaptureSourceMetadata.hpp"
#include "Models/CropState.hpp"
#include "Windows/LiveZoomState.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace kestrow {

struct PinControlShelfView {
    CaptureSourceMetadata::Kind sourceKind = CaptureSourceMetadata::Kind::window;
    bool supportsVideoFocus = false;
    bool supportsPlayback = false;
    bool supportsZoom = false;
    bool supportsAddressBar = false;
    bool showsPlaceholder = false;
    double opacity = 1.0;
    CropState cropState;
    bool isSourceControlEnabled = false;
    bool isKeyboardControlEnabled = false;
    bool isVideoFocusEnabled = false;
    bool isMediaAvailable = false;
    bool isMediaModeEnabled = false;
    bool isAddressBarVisible = false;
    CameraBackdrop cameraBackdrop = CameraBackdrop::none;
    CameraPinShape cameraShape = CameraPinShape::circle;
    // May be null; body() observes it only when it is set.
    std::shared_ptr<LiveZoomState> zoomState;
    std::function<void()> onToggleVideoFocus;
    std::function<void()> onToggleMediaMode;
    std::function<void()> onToggleMediaPlayback;
    std::function<void(double)> onZoomChange;
    std::function<void()> onToggleAddressBar;
    std::function<void(double, double)> onPanZoom;
    std::function<void()> onToggleSourceControl;
    std::function<void()> onCopyFromSource;
    std::function<void()> onPasteIntoSource;
    std::function<void()> onToggleKeyboardControl;
    std::function<void()> onBeginCrop;
    // Handed to the popover, which calls it with a clamped value for each preset click or slider
    // move.
    std::function<void(double)> onOpacityChange;
    std::function<void(CameraBackdrop)> onCameraBackdropChange;
    std::function<void(CameraPinShape)> onCameraShapeChange;
    std::function<void()> onClose;
    std::function<void(bool)> onHoverChange;
    // Gets true when the opacity popover opens and false when it closes, so the shelf can be kept
    // up meanwhile.
    std::function<void(bool)> onKeepsVisibleChange;

    // The popover's open flag lives in the scope, not in this struct, which is why body() can be
    // const.
    kit::ui::AnyView body(kit::ui::Scope& scope) const;

    static kit::ui::Shape controlShelfShape();

private:
    kit::ui::AnyView standardActionStrip(const kit::ui::State<bool>& showsOpacityControl) const;
    kit::ui::AnyView opacityControl(const kit::ui::State<bool>& showsOpacityControl) const;
    void reportKeepsVisible(bool showsOpacityControl) const;
};

} // namespace kestrow
