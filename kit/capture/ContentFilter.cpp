/*
 * Builds immutable, shared content filters, either for a single window or from explicit parts.
 */
#include "kit/capture/ContentFilter.hpp"

namespace kit {

std::shared_ptr<const ContentFilter> ContentFilter::forWindow(ShareableWindow window, double pointPixelScale) {
    // The rectangle takes the window's size but starts at zero, so a window at (300, 200) still
    // gives origin (0, 0). It is computed before the window is moved away.
    Rect rect{0, 0, window.frame.width(), window.frame.height()};
    std::vector<ShareableWindow> windows{std::move(window)};
    return std::shared_ptr<const ContentFilter>(
        new ContentFilter(ContentFilterStyle::window, rect, pointPixelScale, std::move(windows)));
}

std::shared_ptr<const ContentFilter> ContentFilter::make(ContentFilterStyle style, Rect contentRect, double pointPixelScale,
                                                         std::vector<ShareableWindow> includedWindows) {
    return std::shared_ptr<const ContentFilter>(
        new ContentFilter(style, contentRect, pointPixelScale, std::move(includedWindows)));
}

} // namespace kit
