#pragma once
// One handle of the crop editor: a dot on the selection inside an invisible hit target;
// dragging it resizes the crop from where the drag began.

#include "Models/CropState.hpp"
#include "Windows/CropHandle.hpp"
#include "kit/ui/View.hpp"

#include <functional>

namespace kestrow {

struct CropHandleView {
    CropHandle handle;
    CropState crop;
    kit::Rect sourceRect;
    kit::Rect selectionRect;
    std::function<void(CropState)> onChange;

    kit::ui::AnyView body(kit::ui::Scope& scope) const;
};

} // namespace kestrow
