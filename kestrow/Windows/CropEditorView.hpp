#pragma once
// The crop editor over a pin: it dims the source outside the selection, draws the selection
// with a thirds grid, moves it or resizes it by eight handles, and ends with Reset, Cancel
// or Done. It edits its own copy of the crop; only Done hands the copy on.

#include "Models/CropState.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrow {

class CropEditorView {
public:
    CropEditorView(kit::Size sourceSize, CropState initialCrop, std::string statusText, bool showsPlaceholder,
                   std::function<void()> onCancel, std::function<void(CropState)> onDone);

    kit::ui::AnyView body(kit::ui::Scope& scope) const;

    kit::Size sourceSize;
    std::string statusText;
    bool showsPlaceholder;
    std::function<void()> onCancel;
    std::function<void(CropState)> onDone;

private:
    CropState initialCrop_;

    kit::ui::AnyView excludedArea(const kit::Rect& sourceRect, const kit::Rect& selectionRect) const;
    kit::ui::AnyView cropGrid(const kit::Rect& selectionRect) const;
    kit::ui::DragGesture moveGesture(const kit::Rect& sourceRect, kit::ui::State<CropState> crop,
                                     kit::ui::State<std::optional<CropState>> moveStart) const;
    kit::ui::AnyView editorChrome(kit::ui::State<CropState> crop) const;
};

} // namespace kestrow
