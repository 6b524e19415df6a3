/*
 * Lays out the crop editor from the size it is offered: first the source rectangle, then the
 * selection on it, and from these two the shade, grid, move area and handles. The working crop
 * sits in one view state, which the handles, the move gesture and Reset write and Done reads. It
 * is kept as fractions of the source, while drags arrive as distances on screen, so each change
 * goes through CropGeometry.
 */
#include "Windows/CropEditorView.hpp"

#include "Windows/CropGeometry.hpp"
#include "Windows/CropHandleView.hpp"
#include "kit/app/Cursor.hpp"
#include "kit/ui/Controls.hpp"

namespace kestrow {

using namespace kit::ui;
using kit::Color;
using kit::Rect;

CropEditorView::CropEditorView(kit::Size sourceSize, CropState initialCrop, std::string statusText, bool showsPlaceholder,
                               std::function<void()> onCancel, std::function<void(CropState)> onDone)
    : sourceSize(sourceSize), statusText(std::move(statusText)), showsPlaceholder(showsPlaceholder),
      onCancel(std::move(onCancel)), onDone(std::move(onDone)), initialCrop_(initialCrop) {}

// Both rectangles share one path, and the fill leaves the selection out as a hole, so only the
// source around it darkens. Hit testing is off so the shade takes no drags.
AnyView CropEditorView::excludedArea(const Rect& sourceRect, const Rect& selectionRect) const {
    return Path().addRect(sourceRect).addRect(selectionRect).shape(true).fill(Color::white(0, 0.58)).allowsHitTesting(false);
}

AnyView CropEditorView::cropGrid(const Rect& r) const {
    Path grid;
    grid.addRect(r);
    // Lines at one and two thirds each way: a selection 300 wide starting at x 30 gets vertical
    // lines at 130 and 230.
    for (double f : {1.0 / 3, 2.0 / 3}) {
        grid.move({r.minX() + r.width() * f, r.minY()}).line({r.minX() + r.width() * f, r.maxY()});
        grid.move({r.minX(), r.minY() + r.height() * f}).line({r.maxX(), r.minY() + r.height() * f});
    }
    return grid.shape().stroke(Color::white(1, 0.82), 1).shadow(Color::white(0, 0.65), 1).allowsHitTesting(false);
}

DragGesture CropEditorView::moveGesture(const Rect& sourceRect, State<CropState> crop,
                                        State<std::optional<CropState>> moveStart) const {
    DragGesture drag;
    // A distance of zero starts the drag at the press, without a threshold to cross first.
    drag.minimumDistance = 0;
    drag.onChanged = [crop, moveStart, sourceRect](const DragValue& v) {
        // Only the first change of a drag finds this empty; later ones keep the stored start.
        if (!moveStart.get()) moveStart.set(crop.get());
        // Always from the crop the drag began with, so rounding does not pile up.
        crop.set(CropGeometry::moved(*moveStart.get(), v.translation, sourceRect));
    };
    // Clearing the start lets the next drag begin from the crop as it then stands; otherwise the
    // selection would jump back to where the previous drag began.
    drag.onEnded = [moveStart](const DragValue&) { moveStart.set(std::nullopt); };
    return drag;
}

AnyView CropEditorView::editorChrome(State<CropState> crop) const {
    AnyView badge = Label("Crop", "crop")
                        .font(Font::system(11, Weight::semibold))
                        .foregroundStyle(ShapeStyle::primary())
                        .padding(Edges::horizontal(), 10)
                        .frame(std::nullopt, 30)
                        .background(ShapeStyle::of(Material::regular), Capsule(CornerStyle::continuous))
                        .overlay(Capsule(CornerStyle::continuous).stroke(ShapeStyle::primary().withOpacity(0.12), 0.5))
                        .accessibilityLabel("Crop mode");
    // Local copies let the button actions own their callbacks instead of reaching through this
    // view, which may be gone by the time of a click.
    auto cancel = onCancel;
    auto done = onDone;
    // Reset changes only the working crop and calls neither callback, so the user can still cancel
    // afterwards or go on editing.
    AnyView bar = HStack(VerticalAlignment::center, 8,
                         {Button(Label("Reset", "arrow.counterclockwise"), [crop] { crop.set(CropState::full()); }).help("Reset Crop"),
                          Spacer(),
                          Button("Cancel",
                                 [cancel] {
                                     if (cancel) cancel();
                                 }),
                          Button("Done",
                                 [crop, done] {
                                     // The crop is read from the state at the click, so it
                                     // includes the last drag.
                                     if (done) done(crop.get());
                                 })
                              .buttonStyle(ButtonStyle::borderedProminent)
                              .keyboardShortcut(KeyboardShortcut::defaultAction())})
                      .buttonStyle(ButtonStyle::bordered)
                      .controlSize(ControlSize::small)
                      .padding(8)
                      .background(ShapeStyle::of(Material::regular), RoundedRectangle(10, CornerStyle::continuous))
                      .overlay(RoundedRectangle(10, CornerStyle::continuous).stroke(ShapeStyle::primary().withOpacity(0.12), 0.5));
    return VStack({HStack({Spacer(), badge}), Spacer(), bar});
}

AnyView CropEditorView::body(Scope& scope) const {
    auto crop = scope.state(initialCrop_);
    auto moveStart = scope.state<std::optional<CropState>>(std::nullopt);
    // The layout closure keeps its own copy of the view, so it does not depend on this object's
    // lifetime.
    CropEditorView self = *this;
    return GeometryReader([self, crop, moveStart](kit::Size size) {
               Rect source = CropGeometry::sourceRect(Rect(0, 0, size.width, size.height), self.sourceSize);
               // Derived from the crop on each layout and never stored, so a resize of the editor
               // moves the selection along with the source.
               Rect selection = CropGeometry::selectionRect(crop.get(), source);
               std::vector<CropHandle> handles(CropHandle::allCases().begin(), CropHandle::allCases().end());
               // The raw names differ for all eight handles and do not depend on the crop, which
               // gives each handle a steady identity while a drag changes the selection.
               AnyView handleViews = ForEach<CropHandle>(
                   handles, [](const CropHandle& h) { return std::string(h.rawValue()); },
                   [crop, source, selection](const CropHandle& h) {
                       kit::Point p = h.point(selection);
                       // The handle receives the crop as a value and reports a new one through the
                       // callback; writing that to the state feeds the next layout.
                       return AnyView(CropHandleView{h, crop.get(), source, selection, [crop](CropState c) { crop.set(c); }})
                           .position(p.x, p.y)
                           .zIndex(2);
                   });
               // The fill is all but invisible, and the content shape makes the full rectangle
               // take the drag. The area has the selection's size and is placed by its centre.
               AnyView moveArea = Rectangle()
                                      .fill(Color::white(1, 0.001))
                                      .frame(selection.width(), selection.height())
                                      .contentShape(Rectangle())
                                      .simultaneousGesture(self.moveGesture(source, crop, moveStart))
                                      .onHover([](bool inside) { (inside ? kit::Cursor::openHand() : kit::Cursor::arrow()).set(); })
                                      .accessibilityLabel("Move crop selection")
                                      .position(selection.midX(), selection.midY());
               // The handles ask for zIndex 2 and the toolbar layer for 1, so a handle stays
               // within reach where it overlaps the toolbar or the move area.
               return ZStack({self.excludedArea(source, selection), self.cropGrid(selection), moveArea, handleViews,
                              self.editorChrome(crop).padding(10).zIndex(1)});
           })
        .accessibilityElement(Accessibility::Children::contain)
        .accessibilityLabel("Crop editor");
}

} // namespace kestrow
