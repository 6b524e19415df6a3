/*
 * Describes one pin as plain values, shared content views and a set of callbacks, from which
 * body() builds the view tree. State comes in through the fields, and requests go back out through
 * the std::function members: a crop, for example, arrives as cropState and leaves as the argument
 * of onCommitCrop. body() and its helpers are const, so they leave the fields as they were given,
 * but zoomState points to an object shared with its other holders.
 */
#pragma once
// The root view of a pin's panel: the live mirror at the pin's opacity over a black
// backdrop, the placeholder while the pin is not live, the crop editor while cropping,
// the border and the pin's outline, which also clips and bounds the hit area.

#include "Capture/VideoRenderer.hpp"
#include "Models/CameraPinShape.hpp"
#include "Models/CaptureSourceMetadata.hpp"
#include "Models/CropState.hpp"
#include "Windows/LiveZoomState.hpp"
#include "Windows/MirrorPointerGesture.hpp"
#include "kit/app/View.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrow {

struct PinnedWindowView {
    // With no constructor and no private data the struct is an aggregate. Designated initializers
    // must follow the field order here, so moving a field can break code that fills the struct
    // that way.
    std::string sourceTitle;
    CaptureSourceMetadata::Kind sourceKind = CaptureSourceMetadata::Kind::window;
    std::string statusText;
    bool showsPlaceholder = false;
    bool showsScreenAccessRecovery = false;
    double opacity = 1.0;
    kit::Size sourceContentSize;
    CropState cropState;
    CameraPinShape cameraShape = CameraPinShape::circle;
    bool isEditingCrop = false;
    bool showsPinBorder = true;
    std::shared_ptr<VideoRenderer> videoRenderer;
    std::shared_ptr<kit::View> nativeContentView;
    bool isSourceControlEnabled = false;
    bool isKeyboardControlEnabled = false;
    bool isVideoFocusEnabled = false;
    bool isMediaModeEnabled = false;
    std::optional<std::string> mediaSkipLabel;
    std::shared_ptr<LiveZoomState> zoomState;
    // The callbacks start out empty, and calling an empty std::function throws
    // std::bad_function_call, so test one before the call unless it is known to be set.
    std::function<void()> onToggleVideoFocus;
    std::function<void()> onToggleMediaMode;
    std::function<void()> onToggleMediaPlayback;
    std::function<void()> onSkipMedia;
    std::function<void(double)> onZoomChange;
    std::function<void(double, double)> onPanZoom;
    std::function<void()> onToggleSourceControl;
    std::function<void()> onCopyFromSource;
    std::function<void()> onPasteIntoSource;
    std::function<void()> onToggleKeyboardControl;
    std::function<void(kit::Point, kit::Size, int)> onSourceClick;
    std::function<void(MirrorPointerGesture, kit::Point, kit::Size)> onSourcePointerGesture;
    std::function<void()> onBeginCrop;
    std::function<void()> onCancelCrop;
    std::function<void(CropState)> onCommitCrop;
    std::function<void(double)> onOpacityChange;
    std::function<void()> onOpenSystemSettings;
    std::function<void()> onChooseReplacement;
    std::function<void()> onClose;
    std::function<void(bool)> onHoverChange;

    kit::ui::AnyView body(kit::ui::Scope& scope) const;

    struct Border {
        kit::Color color;
        double width = 1;
        bool operator==(const Border&) const = default;
    };
    Border border() const;
    kit::ui::Shape pinContentShape() const;
    // Static, so it cannot read a pin's fields; callers must handle the empty optional.
    static std::optional<kit::ui::Animation> interfaceAnimation(bool reduceMotion);

private:
    kit::ui::AnyView videoSurface() const;
    kit::ui::AnyView placeholder() const;
};

} // namespace kestrow
