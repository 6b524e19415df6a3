/*
 * Places a video layer inside a clipping layer so that the wanted part of the source lands in the
 * view, and reports hover and clicks. Changes of crop, source size, content mode or full-source
 * display are stored and then go through applyCurrentGeometry, and layout passes end in the same
 * updateDisplayLayerFrame. The frame itself comes from displayFrame, a pure function of the stored
 * values and the bounds. Pointer events are reduced to one inside flag, while clicks matter only
 * as long as a click handler is set.
 */
#include "Capture/VideoRenderer.hpp"

#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"

#include <algorithm>
#include <cmath>

namespace kestrow {

VideoRenderer::VideoRenderer(kit::Rect frame) : kit::View(frame) {
    kit::assertMainThread();
    renderSink_ = std::make_shared<VideoRenderSink>(displayLayer_->sampleBufferRenderer());
    setWantsLayer(true);
    containerLayer_->setMasksToBounds(true);
    containerLayer_->setBackgroundColor(kit::Color::black());
    displayLayer_->setVideoGravity(kit::VideoGravity::resizeAspect);
    displayLayer_->setBackgroundColor(kit::Color::black());
    containerLayer_->addSublayer(displayLayer_);
}

void VideoRenderer::setOnSourceClick(SourceClickHandler handler) {
    kit::assertMainThread();
    onSourceClick_ = std::move(handler);
    // The pointing hand depends on whether a handler is set, so the cursor rectangles must be
    // rebuilt when it changes.
    if (auto* w = window()) w->invalidateCursorRects(this);
}

void VideoRenderer::setCropState(const CropState& crop, kit::Size sourceSize) {
    kit::assertMainThread();
    cropState_ = crop;
    // An empty or negative size keeps the last usable one, while the crop is taken either way.
    if (sourceSize.width > 0 && sourceSize.height > 0) sourceSize_ = sourceSize;
    applyCurrentGeometry();
}

void VideoRenderer::setShowsFullSource(bool shows) {
    kit::assertMainThread();
    if (shows == showsFullSource_) return;
    showsFullSource_ = shows;
    applyCurrentGeometry();
}

void VideoRenderer::setContentMode(ContentMode mode) {
    kit::assertMainThread();
    if (mode == contentMode_) return;
    contentMode_ = mode;
    applyCurrentGeometry();
}

void VideoRenderer::applyCurrentGeometry() {
    setNeedsLayout(true);
    // Applied at once as well as in the coming layout pass, so the new geometry does not wait for
    // it.
    updateDisplayLayerFrame();
}

void VideoRenderer::layout() {
    kit::View::layout();
    updateDisplayLayerFrame();
}

void VideoRenderer::updateDisplayLayerFrame() {
    kit::Transaction::begin();
    // With actions disabled, both layers take their new frames together without an implicit
    // animation.
    kit::Transaction::setDisableActions(true);
    containerLayer_->setFrame(bounds());
    displayLayer_->setFrame(displayFrame(bounds(), sourceSize_, cropState_, showsFullSource_, contentMode_));
    kit::Transaction::commit();
}

kit::Rect VideoRenderer::displayFrame(kit::Rect b, kit::Size s, const CropState& c, bool showsFullSource,
                                      ContentMode contentMode) {
    bool finite = std::isfinite(b.origin.x) && std::isfinite(b.origin.y) && std::isfinite(b.size.width) &&
                  std::isfinite(b.size.height) && std::isfinite(s.width) && std::isfinite(s.height);
    // Without a usable size no ratio can be formed, so the layer just fills the bounds.
    if (!finite || !(b.size.width > 0) || !(b.size.height > 0) || !(s.width > 0) || !(s.height > 0)) return b;

    double a = s.width / s.height;
    if (showsFullSource || c.isFull()) {
        return contentMode == ContentMode::aspectFill ? aspectFillRect(a, b) : aspectFitRect(a, b);
    }
    // Fits the crop into the bounds, then scales up to the whole source; contentMode plays no part
    // here. Take a 200 × 100 source, its top right quarter as crop (x 0.5, y 0, both sides 0.5)
    // and 100 × 50 bounds: the crop's ratio is 2, v is the full bounds, the layer becomes 200 ×
    // 100, x is -100 and y is -50. The container clips the rest.
    kit::Rect v = aspectFitRect(a * c.width() / c.height(), b);
    double layerWidth = v.width() / c.width();
    double layerHeight = v.height() / c.height();
    // The crop's origin is the source's top left; the layer's y axis points up.
    double x = v.minX() - c.x() * layerWidth;
    double y = v.minY() - (1 - c.y() - c.height()) * layerHeight;
    return {x, y, layerWidth, layerHeight};
}

kit::Rect VideoRenderer::aspectFitRect(double a, kit::Rect r) {
    // A rectangle narrower than the picture limits the width. Ratio 2 in a 100 × 100 square gives
    // 100 × 50 with y at 25, leaving bars above and below.
    if (r.width() / r.height() <= a) {
        double h = r.width() / a;
        return {r.minX(), r.midY() - h / 2, r.width(), h};
    }
    double w = a * r.height();
    return {r.midX() - w / 2, r.minY(), w, r.height()};
}

kit::Rect VideoRenderer::aspectFillRect(double a, kit::Rect r) {
    // Same test as in aspectFitRect with the branches swapped, so the picture overflows instead:
    // ratio 2 over a 100 × 100 square gives 200 × 100 with x at -50.
    if (r.width() / r.height() <= a) {
        double w = a * r.height();
        return {r.midX() - w / 2, r.minY(), w, r.height()};
    }
    double h = r.width() / a;
    return {r.minX(), r.midY() - h / 2, r.width(), h};
}

void VideoRenderer::updateTrackingAreas() {
    kit::View::updateTrackingAreas();
    // The previous area is removed first, or each update would add another one and events would
    // arrive more than once.
    if (hoverTrackingArea_) removeTrackingArea(hoverTrackingArea_);
    hoverTrackingArea_ = kit::TrackingArea::make(
        {}, kit::tracking::mouseEnteredAndExited | kit::tracking::mouseMoved | kit::tracking::activeAlways |
                kit::tracking::inVisibleRect,
        this);
    addTrackingArea(hoverTrackingArea_);
}

void VideoRenderer::mouseEntered(const kit::Event& event) {
    kit::View::mouseEntered(event);
    setPointerInside(true);
}

void VideoRenderer::mouseMoved(const kit::Event& event) {
    kit::View::mouseMoved(event);
    // A move also counts as being inside, which sets the flag right if no enter event came before
    // it.
    setPointerInside(true);
}

void VideoRenderer::mouseExited(const kit::Event& event) {
    kit::View::mouseExited(event);
    setPointerInside(false);
}

void VideoRenderer::setPointerInside(bool inside) {
    // Repeated moves stop here, so onHoverChange hears only real changes. The flag is updated
    // before the call, so the callback reads the new value.
    if (inside == isPointerInside_) return;
    isPointerInside_ = inside;
    if (onHoverChange) onHoverChange(inside);
}

// Only with a click handler does the click that activates the window also count as a click on the
// video.
bool VideoRenderer::acceptsFirstMouse(const kit::Event&) const { return static_cast<bool>(onSourceClick_); }

void VideoRenderer::mouseDown(const kit::Event& event) {
    if (!onSourceClick_) {
        kit::View::mouseDown(event);
        return;
    }
    kit::Point p = convertFromWindow(event.locationInWindow);
    kit::Rect b = bounds();
    // The view's y axis points up and the handler expects the distance from the top: in a view 200
    // high, y 150 becomes 50.
    onSourceClick_({p.x, b.height() - p.y}, b.size, std::max(event.clickCount, 1));
}

void VideoRenderer::resetCursorRects() {
    kit::View::resetCursorRects();
    if (onSourceClick_) addCursorRect(bounds(), kit::Cursor::pointingHand());
}

} // namespace kestrow
