#pragma once
// Where a pin's panel goes and how large it may be: first size and frame, corner frames,
// resize limits, aspect-locked resize steps, edge snapping and the screen a frame belongs
// to. Pure functions of their arguments (screen points, origin bottom left), except the
// two that read the current screens.

#include "Windows/PinnedWindowPlacement.hpp"
#include "kit/app/Screen.hpp"
#include "kit/base/Geometry.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrow::pinned_geometry {

inline constexpr double kMargin = 14;
inline constexpr double kDoubleMargin = 28;
inline constexpr double kFallbackAspectRatio = 1.6;
inline constexpr double kMinimumWidth = 180;
inline constexpr double kMinimumHeightBound = 112;
inline constexpr double kSmallestDimension = 2;
inline constexpr double kCascadeStep = 24;
inline constexpr int kCascadeCycle = 6;
inline constexpr double kSnapThreshold = 18;
inline constexpr double kMoveAnimationSeconds = 0.16;
inline constexpr kit::Rect kDefaultVisibleFrame{0, 0, 1440, 900};

struct ResizeLimits {
    kit::Size minimum;
    kit::Size maximum;
    bool operator==(const ResizeLimits&) const = default;
};

// Width over height, or the fallback when either side is not a finite positive number.
double validAspectRatio(kit::Size size);

// The screen under the pointer, else the main screen, else the first, else none.
std::optional<kit::Screen> activeScreen();
// The visible frame of `screen`, or the default one when there is none.
kit::Rect visibleFrameOr(const std::optional<kit::Screen>& screen);

kit::Size preferredInitialSize(kit::Size contentSize, std::optional<kit::Rect> visibleFrame, double preferredWidth);
kit::Rect placementFrame(PinnedWindowPlacement placement, kit::Size windowSize, kit::Rect visibleFrame, double margin);
kit::Rect initialFrame(kit::Size windowSize, kit::Rect visibleFrame, int cascadeIndex, PinnedWindowPlacement placement);
ResizeLimits resizeLimits(kit::Size contentSize, kit::Rect visibleFrame);

// The content size a user resize step ends at: the axis that changed more (relative to
// the current size) leads, the other follows the ratio, within the width limits.
kit::Size aspectLockedContentSize(kit::Size proposed, kit::Size current, const ResizeLimits& limits, double ratio);

// The frame pulled onto the margin lines it is within `threshold` of; unchanged when it
// does not fit inside the visible frame.
kit::Rect snappedFrame(kit::Rect frame, kit::Rect visibleFrame, double margin, double threshold);

// A frame of `newSize` that keeps the top edge and horizontal centre of `current`, pushed
// back inside the visible frame (no margin).
kit::Rect frameKeepingTopAndCentre(kit::Rect current, kit::Size newSize, kit::Rect visibleFrame);

std::optional<std::size_t> screenIndexContainingMost(kit::Rect rect, const std::vector<kit::Rect>& frames);
std::optional<kit::Screen> screenContainingMost(kit::Rect rect);

} // namespace kestrow::pinned_geometry
