#pragma once
// The crop editor's arithmetic: where the source sits in the editor, where a crop sits on
// it, and the crops a move or a handle drag gives.

#include "Models/CropState.hpp"
#include "Windows/CropHandle.hpp"
#include "kit/base/Geometry.hpp"

namespace kestrow::CropGeometry {

// The rectangle the whole source fills inside `bounds`, centred, aspect kept.
kit::Rect sourceRect(const kit::Rect& bounds, kit::Size sourceSize);
kit::Rect selectionRect(const CropState& crop, const kit::Rect& sourceRect);
CropState moved(const CropState& crop, kit::Size translation, const kit::Rect& sourceRect);
CropState resized(const CropState& crop, CropHandle handle, kit::Size translation, const kit::Rect& sourceRect);

} // namespace kestrow::CropGeometry
