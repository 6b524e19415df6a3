#pragma once
// What a capture stream shows: one desktop-independent window (the only style this
// application accepts), or a display or application as the picker may report them.
// Immutable and shared; compared by identity where the application needs identity.

#include "kit/base/Geometry.hpp"
#include "kit/capture/ShareableWindow.hpp"

#include <memory>
#include <vector>

namespace kit {

enum class ContentFilterStyle { none, window, display, application };

class ContentFilter {
public:
    // A filter for exactly one window, independent of the desktop it is on.
    static std::shared_ptr<const ContentFilter> forWindow(ShareableWindow window, double pointPixelScale = 1.0);
    // Any style with explicit values (the picker and tests build displays and applications).
    static std::shared_ptr<const ContentFilter> make(ContentFilterStyle style, Rect contentRect, double pointPixelScale,
                                                     std::vector<ShareableWindow> includedWindows);

    ContentFilterStyle style() const { return style_; }
    // The content's rectangle in points; its size is what the application uses.
    Rect contentRect() const { return contentRect_; }
    // Pixels per point of the content; may be non-finite when the source reports nothing.
    double pointPixelScale() const { return pointPixelScale_; }
    // The windows the filter includes (one for a window filter).
    const std::vector<ShareableWindow>& includedWindows() const { return includedWindows_; }

private:
    ContentFilter(ContentFilterStyle style, Rect contentRect, double scale, std::vector<ShareableWindow> windows)
        : style_(style), contentRect_(contentRect), pointPixelScale_(scale), includedWindows_(std::move(windows)) {}

    ContentFilterStyle style_;
    Rect contentRect_;
    double pointPixelScale_;
    std::vector<ShareableWindow> includedWindows_;
};

using ContentFilterRef = std::shared_ptr<const ContentFilter>;

} // namespace kit
