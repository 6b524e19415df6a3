/*
 * Draws the renderer's current sample into the layer, cropped to its clean aperture and placed by
 * the video gravity. A new sample triggers the renderer's callback, which posts a redraw to the
 * main loop; draw() then fetches whatever sample is current. displayedPictureRect() shares the
 * same placement helpers, so it reports the rectangle that draw() paints.
 */
#include "kit/media/SampleBufferDisplayLayer.hpp"

#include "kit/dispatch/MainLoop.hpp"

namespace kit {

namespace {

// The part of the buffer meant to be seen, in its pixels (y down).
Rect sourceRect(const SampleBuffer& sample) {
    const auto& buffer = *sample.imageBuffer();
    Rect whole{0, 0, double(buffer.width()), double(buffer.height())};
    const auto& description = sample.formatDescription();
    if (!description || !description->cleanAperture()) return whole;
    Rect r = description->cleanAperture()->rectInBuffer(buffer.width(), buffer.height()).intersection(whole);
    // An aperture that misses the buffer entirely is ignored, and the whole picture is shown.
    return r.isEmpty() ? whole : r;
}

Rect placed(Rect source, Rect bounds, VideoGravity gravity) {
    // Also keeps zero sizes away from the divisions below.
    if (gravity == VideoGravity::resize || source.width() <= 0 || source.height() <= 0 || bounds.isEmpty()) {
        return bounds;
    }
    double aspect = source.width() / source.height();
    // A 200x100 source in 100x100 bounds has aspect 2, so the bounds are not wider. resizeAspect
    // then fits the width and gives 100x50, centred at y = 25; the filling gravity fits the height
    // and gives 200x100, starting at x = -50.
    bool boundsWider = bounds.width() / bounds.height() > aspect;
    bool fitHeight = gravity == VideoGravity::resizeAspect ? boundsWider : !boundsWider;
    double w = fitHeight ? bounds.height() * aspect : bounds.width();
    double h = fitHeight ? bounds.height() : bounds.width() / aspect;
    return {bounds.midX() - w / 2, bounds.midY() - h / 2, w, h};
}

} // namespace

std::shared_ptr<SampleBufferDisplayLayer> SampleBufferDisplayLayer::make() {
    auto layer = std::make_shared<SampleBufferDisplayLayer>();
    std::weak_ptr<SampleBufferDisplayLayer> weak = layer;
    // The callbacks share the flag but hold the layer weakly, so a queued redraw does not keep the
    // layer alive.
    auto pending = layer->redrawPending_;
    layer->renderer_->setOnDisplayedSampleChange([weak, pending] {
        // One request in flight is enough: the redraw shows whatever is latest by then.
        if (pending->exchange(true)) return;
        MainLoop::main().post([weak, pending] {
            // Cleared before the redraw is requested, so a sample arriving from here on can post
            // another one.
            pending->store(false);
            if (auto strong = weak.lock()) strong->setNeedsDisplay();
        });
    });
    return layer;
}

void SampleBufferDisplayLayer::setVideoGravity(VideoGravity gravity) {
    videoGravity_ = gravity;
    setNeedsDisplay();
}

std::optional<Rect> SampleBufferDisplayLayer::displayedPictureRect() const {
    auto sample = renderer_->displayedSample();
    if (!sample || !sample->imageBuffer()) return std::nullopt;
    return placed(sourceRect(*sample), bounds(), videoGravity_);
}

void SampleBufferDisplayLayer::draw(cairo_t* cr) const {
    // This reference must last until the painting is done, because cairo reads the buffer's memory
    // in place without copying it.
    auto sample = renderer_->displayedSample();
    if (!sample || !sample->imageBuffer()) return;
    const auto& buffer = sample->imageBuffer();
    Rect source = sourceRect(*sample);
    Rect target = placed(source, bounds(), videoGravity_);
    if (target.isEmpty()) return;

    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(buffer->baseAddress()), CAIRO_FORMAT_ARGB32, buffer->width(), buffer->height(),
        static_cast<int>(buffer->bytesPerRow()));
    // A sub-surface keeps the filter from blending in pixels outside the aperture.
    cairo_surface_t* cropped =
        cairo_surface_create_for_rectangle(image, source.minX(), source.minY(), source.width(), source.height());

    cairo_save(cr);
    // The padded pattern set below extends the edge pixels without limit, so this clip is what
    // confines the paint to the target.
    cairo_rectangle(cr, target.minX(), target.minY(), target.width(), target.height());
    cairo_clip(cr);
    cairo_translate(cr, target.minX(), target.minY());
    cairo_scale(cr, target.width() / source.width(), target.height() / source.height());
    cairo_set_source_surface(cr, cropped, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);

    cairo_surface_destroy(cropped);
    cairo_surface_destroy(image);
}

} // namespace kit
