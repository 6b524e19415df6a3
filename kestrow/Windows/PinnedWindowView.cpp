/*
 * Builds a pin's content as layers: black backing, video or native view, placeholder and crop
 * editor, all cut to one shape. body derives the shape, border and animation from the view's
 * fields on each evaluation, and the only state it keeps itself is whether a camera pin is
 * hovered. User actions leave through the callbacks, which are copied into the handlers.
 */
#include "Windows/PinnedWindowView.hpp"

#include "Windows/CameraResizeHandles.hpp"
#include "Windows/CropEditorView.hpp"
#include "Windows/VideoRendererView.hpp"
#include "kit/ui/Controls.hpp"

namespace kestrow {

using namespace kit::ui;
using Kind = CaptureSourceMetadata::Kind;

// No value means changes apply without animation, which is how body honours the reduced motion
// setting.
std::optional<Animation> PinnedWindowView::interfaceAnimation(bool reduceMotion) {
    if (reduceMotion) return std::nullopt;
    return Animation::easeOut(0.18);
}

Shape PinnedWindowView::pinContentShape() const {
    if (sourceKind == Kind::camera) {
        if (cameraShape == CameraPinShape::circle) return Circle();
        return RoundedRectangle(42, CornerStyle::continuous);
    }
    return UnevenRoundedRectangle(0, 12, 12, 0, CornerStyle::continuous);
}

// The order of the tests is the priority: keyboard control shows its accent border even on a
// camera pin, and a camera pin has a border whatever showsPinBorder says.
PinnedWindowView::Border PinnedWindowView::border() const {
    if (isKeyboardControlEnabled) return {colors::accent, 2};
    if (sourceKind == Kind::camera) return {kit::Color::white(1, 0.28), 1};
    if (showsPinBorder) return {kit::Color::white(1, 0.2), 1};
    return {kit::Color::white(1, 0), 1};
}

AnyView PinnedWindowView::videoSurface() const {
    // A native content view takes precedence over the renderer. Its help text says website for a
    // url source and file for any other kind.
    AnyView content = nativeContentView
                          ? AnyView(NativePinContentView{nativeContentView}).help(std::string("Pinned ") + (sourceKind == Kind::url ? "website" : "file"))
                          : AnyView(VideoRendererView{videoRenderer, nullptr, nullptr});
    return content.frameMax();
}

AnyView PinnedWindowView::placeholder() const {
    AnyView buttons;
    if (showsScreenAccessRecovery) {
        // The buttons capture copies of the callbacks rather than this, so a press does not depend
        // on this view value still existing.
        auto close = onClose;
        auto settings = onOpenSystemSettings;
        buttons = HStack(VerticalAlignment::center, 8,
                         {Button("Close Pin", ButtonRole::destructive,
                                 [close] {
                                     if (close) close();
                                 }),
                          Button("Open System Settings",
                                 [settings] {
                                     if (settings) settings();
                                 })
                              .buttonStyle(ButtonStyle::borderedProminent)});
    } else if (statusText == "Source window unavailable") {
        auto choose = onChooseReplacement;
        buttons = Button("Choose Replacement Window",
                         [choose] {
                             if (choose) choose();
                         })
                      .buttonStyle(ButtonStyle::borderedProminent);
    }
    // Repeats the conditions of the branches above; a new branch with buttons must be added here
    // too or they stay hidden.
    bool hasButtons = showsScreenAccessRecovery || statusText == "Source window unavailable";
    return VStack(HorizontalAlignment::center, 10,
                  {Image("rectangle.on.rectangle.slash").font(Font::system(28, Weight::light)),
                   TextVerbatim(sourceTitle).font(Font::headline()).lineLimit(1),
                   TextVerbatim(statusText).font(Font::caption()).foregroundStyle(ShapeStyle::secondary()),
                   If(hasButtons, buttons.controlSize(ControlSize::small).padding(Edges::of(Edge::top), 4))})
        .foregroundStyle(colors::white)
        .frameMax();
}

AnyView PinnedWindowView::body(Scope& scope) const {
    auto isCameraHovered = scope.state(false);
    if (zoomState) scope.observe(*zoomState);
    auto animation = interfaceAnimation(scope.environment().accessibilityReduceMotion);
    Shape shape = pinContentShape();
    Border b = border();
    bool isCamera = sourceKind == Kind::camera;
    // The editor needs both the editing flag and a source kind that can be cropped; otherwise it
    // stays an empty view.
    bool showsEditor = isEditingCrop && supportsCropping(sourceKind);

    AnyView editor;
    if (showsEditor)
        editor = AnyView(CropEditorView(sourceContentSize, cropState, statusText, showsPlaceholder, onCancelCrop, onCommitCrop));
    AnyView handles = AnyView(CameraResizeHandles{}).transition(Transition::opacity()).allowsHitTesting(false).accessibilityHidden(true);
    auto hoverChange = onHoverChange;

    StrokeStyle stroke;
    stroke.lineWidth = b.width;
    // Later entries lie on top. Opacity is applied to the backing and the video only, so the
    // placeholder and crop editor stay fully visible on a faded pin. The resize handles are
    // overlaid after clipShape, so a circular camera pin does not cut them off.
    return ZStack({ColorView(kit::Color::black()).opacity(opacity).animation(animation, opacity),
                   videoSurface().opacity(opacity).animation(animation, opacity), If(showsPlaceholder, placeholder()),
                   If(showsEditor, editor)})
        .overlay(shape.stroke(b.color, stroke))
        .clipShape(shape)
        .overlay(If(isCamera && isCameraHovered.get(), handles))
        .contentShape(shape)
        .animation(animation, mediaSkipLabel)
        .animation(animation, isCameraHovered.get())
        .onHover([isCamera, isCameraHovered, hoverChange](bool hovering) {
            // Only camera pins store the hover, as only they show handles. The outside callback
            // gets the change for every kind of source.
            if (isCamera) isCameraHovered.set(hovering);
            if (hoverChange) hoverChange(hovering);
        })
        .onDisappear([] {});
}

} // namespace kestrow
