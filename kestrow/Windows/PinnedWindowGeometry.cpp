/*
 * Computes panel sizes and frames in screen points, with y growing upward. A new pin gets its size
 * from preferredInitialSize, then its place from initialFrame, which shifts the corner frame of
 * placementFrame by a cascade step. Later resizes take their bounds from resizeLimits and pass
 * them to aspectLockedContentSize. No state is kept between calls, but activeScreen and
 * screenContainingMost read the current screens, as does preferredInitialSize when no visible
 * frame is passed. Most clamps apply the lower bound first, so the upper bound wins when the two
 * conflict.
 */
#include "Windows/PinnedWindowGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace kestrow::pinned_geometry {

// preferredInitialSize and resizeLimits divide by this ratio, so an empty or non-finite content
// size has to become 1.6 here rather than reach them as zero or NaN.
double validAspectRatio(kit::Size size) {
    if (std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0) {
        return size.width / size.height;
    }
    return kFallbackAspectRatio;
}

std::optional<kit::Screen> activeScreen() {
    auto screens = kit::Screen::screens();
    kit::Point pointer = kit::mouseLocation();
    for (const auto& s : screens) {
        if (s.frame.contains(pointer)) return s;
    }
    if (auto main = kit::Screen::main()) return main;
    if (!screens.empty()) return screens.front();
    return std::nullopt;
}

kit::Rect visibleFrameOr(const std::optional<kit::Screen>& screen) {
    return screen ? screen->visibleFrame : kDefaultVisibleFrame;
}

// Width is chosen first and height follows from the ratio. Content of 1000 x 4000 with a preferred
// width of 400 on a 1440 x 900 frame gives 400 x 1600, which is over the bound of 872, so both
// sides shrink by 0.545 to 218 x 872.
kit::Size preferredInitialSize(kit::Size contentSize, std::optional<kit::Rect> visibleFrame, double preferredWidth) {
    kit::Rect visible = visibleFrame ? *visibleFrame : visibleFrameOr(activeScreen());
    double ratio = validAspectRatio(contentSize);
    double width = std::min(visible.width() - kDoubleMargin, std::max(preferredWidth, kMinimumWidth));
    double height = width / ratio;
    double bound = std::max(visible.height() - kDoubleMargin, kMinimumHeightBound);
    if (height > bound) {
        double scale = bound / height;
        width *= scale;
        height *= scale;
    }
    // Rounding each side separately can move the ratio slightly off the content's. The floor of 2
    // also catches a width that went negative on a visible frame narrower than both margins.
    return {std::max(std::round(width), kSmallestDimension), std::max(std::round(height), kSmallestDimension)};
}

kit::Rect placementFrame(PinnedWindowPlacement placement, kit::Size windowSize, kit::Rect visible, double margin) {
    // Each side is cut down on its own, so an oversized window loses its aspect ratio here.
    double width = std::min(windowSize.width, std::max(visible.width() - 2 * margin, kSmallestDimension));
    double height = std::min(windowSize.height, std::max(visible.height() - 2 * margin, kSmallestDimension));
    double left = visible.minX() + margin;
    double right = visible.maxX() - margin - width;
    double bottom = visible.minY() + margin;
    double top = visible.maxY() - margin - height;
    switch (placement) {
    case PinnedWindowPlacement::topLeft: return {left, top, width, height};
    case PinnedWindowPlacement::topRight: return {right, top, width, height};
    case PinnedWindowPlacement::bottomLeft: return {left, bottom, width, height};
    case PinnedWindowPlacement::bottomRight: return {right, bottom, width, height};
    }
    // Reached only for a value outside the four enumerators, which is placed top left.
    return {left, top, width, height};
}

// Successive pins step away from their corner and start over after six. For index 7, top right,
// 400 x 225 on a 1440 x 900 frame at the origin, the corner is (1026, 661), the offset is 7 % 6 *
// 24 = 24 and the result is (1002, 637). A negative index counts as 0.
kit::Rect initialFrame(kit::Size windowSize, kit::Rect visible, int cascadeIndex, PinnedWindowPlacement placement) {
    double offset = (std::max(cascadeIndex, 0) % kCascadeCycle) * kCascadeStep;
    kit::Rect frame = placementFrame(placement, windowSize, visible, kMargin);
    double x = frame.origin.x, y = frame.origin.y;
    switch (placement) {
    case PinnedWindowPlacement::topLeft: x += offset, y -= offset; break;
    case PinnedWindowPlacement::topRight: x -= offset, y -= offset; break;
    case PinnedWindowPlacement::bottomLeft: x += offset, y += offset; break;
    case PinnedWindowPlacement::bottomRight: x -= offset, y += offset; break;
    }
    // Lower bound first: on a visible frame too small for the panel the upper bound wins.
    x = std::min(std::max(x, visible.minX() + kMargin), visible.maxX() - kMargin - frame.width());
    y = std::min(std::max(y, visible.minY() + kMargin), visible.maxY() - kMargin - frame.height());
    return {x, y, frame.width(), frame.height()};
}

// Both limits lie on the content's ratio. A ratio of 1.6 on a 1440 x 900 frame leaves 1412 x 872,
// so the maximum is 1395.2 x 872 and the minimum 180 x 112.5.
ResizeLimits resizeLimits(kit::Size contentSize, kit::Rect visible) {
    double ratio = validAspectRatio(contentSize);
    double availableWidth = std::max(visible.width() - kDoubleMargin, kSmallestDimension);
    double availableHeight = std::max(visible.height() - kDoubleMargin, kSmallestDimension);
    double maxWidth = std::min(ratio * availableHeight, availableWidth);
    // Capped by the maximum so that minimum never exceeds maximum on a small screen or with very
    // tall content.
    double minWidth = std::min(maxWidth, kMinimumWidth);
    return {{minWidth, minWidth / ratio}, {maxWidth, maxWidth / ratio}};
}

kit::Size aspectLockedContentSize(kit::Size proposed, kit::Size current, const ResizeLimits& limits, double ratio) {
    // Dividing by at least 1 keeps a zero current size from producing infinity or NaN.
    double widthChange = std::abs(proposed.width - current.width) / std::max(current.width, 1.0);
    double heightChange = std::abs(proposed.height - current.height) / std::max(current.height, 1.0);
    // From 320 x 200 to a proposed 330 x 240 at ratio 1.6, height changed by 20% and width by 3%,
    // so the width becomes 384. On a tie the width leads.
    double width = heightChange > widthChange ? proposed.height * ratio : proposed.width;
    width = std::min(std::max(width, limits.minimum.width), limits.maximum.width);
    return {width, width / ratio};
}

kit::Rect snappedFrame(kit::Rect frame, kit::Rect visible, double margin, double threshold) {
    if (frame.width() > visible.width() || frame.height() > visible.height()) return frame;
    double x = frame.minX(), y = frame.minY();
    double left = visible.minX() + margin, right = visible.maxX() - margin - frame.width();
    double bottom = visible.minY() + margin, top = visible.maxY() - margin - frame.height();
    // The left line is tested first and wins when both are in reach. With the visible frame at 0,
    // margin 14 and threshold 18, an x from -4 to 32 inclusive lands on 14. The y axis is handled
    // separately, so a corner can snap on both.
    if (std::abs(x - left) <= threshold) x = left;
    else if (std::abs(x - right) <= threshold) x = right;
    if (std::abs(y - bottom) <= threshold) y = bottom;
    else if (std::abs(y - top) <= threshold) y = top;
    return {x, y, frame.width(), frame.height()};
}

kit::Rect frameKeepingTopAndCentre(kit::Rect current, kit::Size newSize, kit::Rect visible) {
    double x = current.midX() - newSize.width / 2;
    double y = current.maxY() - newSize.height;
    // A size larger than the visible frame ends flush with its right and top edges and runs over
    // on the left and bottom.
    x = std::min(std::max(x, visible.minX()), visible.maxX() - newSize.width);
    y = std::min(std::max(y, visible.minY()), visible.maxY() - newSize.height);
    return {x, y, newSize.width, newSize.height};
}

// The largest overlap wins, and a rectangle that overlaps nothing goes to the frame nearest its
// centre. Ties go to the earlier frame in both passes.
std::optional<std::size_t> screenIndexContainingMost(kit::Rect rect, const std::vector<kit::Rect>& frames) {
    if (frames.empty()) return std::nullopt;
    std::size_t best = 0;
    double bestArea = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        double area = 0;
        if (rect.intersects(frames[i])) {
            kit::Rect overlap = rect.intersection(frames[i]);
            area = std::max(overlap.width(), 0.0) * std::max(overlap.height(), 0.0);
        }
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (bestArea > 0) return best;
    if (frames.size() == 1) return 0;
    kit::Point centre{rect.midX(), rect.midY()};
    double bestDistance = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Zero while the centre lies within the frame's horizontal span, otherwise the gap to the
        // nearer side: a centre at 1500 beside a frame spanning 0 to 1440 gives 60. Squared
        // distances are enough for comparing.
        double dx = std::max({frames[i].minX() - centre.x, 0.0, centre.x - frames[i].maxX()});
        double dy = std::max({frames[i].minY() - centre.y, 0.0, centre.y - frames[i].maxY()});
        double distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

std::optional<kit::Screen> screenContainingMost(kit::Rect rect) {
    auto screens = kit::Screen::screens();
    std::vector<kit::Rect> frames;
    frames.reserve(screens.size());
    // Pushed in the order of screens, so the index found in frames is valid for screens too.
    for (const auto& s : screens) frames.push_back(s.frame);
    if (auto index = screenIndexContainingMost(rect, frames)) return screens[*index];
    return std::nullopt;
}

} // namespace kestrow::pinned_geometry
