/*
 * Keeps a tree of layers with their visual properties and paints it with cairo. A parent owns its
 * sublayers, and each points back to it with a plain pointer that insertion, removal and the
 * destructor keep in step. A property change climbs to the root and runs its redraw callback.
 * Rendering switches to a y-up space and goes down the tree, painting shadow, background, own
 * drawing, sublayers and border in that order. Transactions are just a nesting depth and a flag
 * shared by the whole process.
 */
#include "kit/app/Layer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kit {

Layer::~Layer() {
    // Sublayers may live on through other owners, so their back pointers must not be left
    // dangling.
    for (auto& s : sublayers_) s->superlayer_ = nullptr;
}

void Layer::setFrame(Rect frame) {
    frame_ = frame;
    setNeedsDisplay();
}
void Layer::setMasksToBounds(bool v) {
    masksToBounds_ = v;
    setNeedsDisplay();
}
void Layer::setBackgroundColor(std::optional<Color> c) {
    backgroundColor_ = c;
    setNeedsDisplay();
}
void Layer::setCornerRadius(double r) {
    cornerRadius_ = std::max(0.0, r);
    setNeedsDisplay();
}
void Layer::setCornerCurve(CornerCurve c) {
    cornerCurve_ = c;
    setNeedsDisplay();
}
void Layer::setBorderColor(std::optional<Color> c) {
    borderColor_ = c;
    setNeedsDisplay();
}
void Layer::setBorderWidth(double w) {
    borderWidth_ = std::max(0.0, w);
    setNeedsDisplay();
}
void Layer::setShadowColor(std::optional<Color> c) {
    shadowColor_ = c;
    setNeedsDisplay();
}
void Layer::setShadowOpacity(double o) {
    shadowOpacity_ = std::clamp(o, 0.0, 1.0);
    setNeedsDisplay();
}
void Layer::setShadowRadius(double r) {
    shadowRadius_ = std::max(0.0, r);
    setNeedsDisplay();
}
void Layer::setShadowOffset(Size o) {
    shadowOffset_ = o;
    setNeedsDisplay();
}
void Layer::setOpacity(double o) {
    opacity_ = std::clamp(o, 0.0, 1.0);
    setNeedsDisplay();
}
void Layer::setHidden(bool h) {
    hidden_ = h;
    setNeedsDisplay();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    auto keep = layer;
    layer->removeFromSuperlayer();
    // Detaching may have shortened this very list: re-adding a child to a parent of three arrives
    // with index 3, but only two entries remain, so it becomes 2.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = this;
    setNeedsDisplay();
}

void Layer::removeFromSuperlayer() {
    auto* parent = superlayer_;
    if (!parent) return;
    // The parent's list may hold the last reference, and erasing it would destroy this object
    // before the lines below use it. This requires the layer to be owned by a shared_ptr.
    auto keep = shared_from_this();
    auto& list = parent->sublayers_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }), list.end());
    superlayer_ = nullptr;
    parent->setNeedsDisplay();
}

void Layer::draw(cairo_t*) const {}

// Only the root's callback runs, so one set on a sublayer stays silent as long as that layer has a
// parent.
void Layer::setNeedsDisplay() {
    const Layer* root = this;
    while (root->superlayer_) root = root->superlayer_;
    if (root->onNeedsDisplay) root->onNeedsDisplay();
}

namespace {
int gTransactionDepth = 0;
bool gDisableActions = false;
} // namespace

void Transaction::begin() { ++gTransactionDepth; }
void Transaction::commit() {
    // An unmatched commit is ignored. The flag falls back to false when the outermost transaction
    // ends; inner commits leave it as it was set.
    if (gTransactionDepth > 0 && --gTransactionDepth == 0) gDisableActions = false;
}
void Transaction::setDisableActions(bool disable) { gDisableActions = disable; }
bool Transaction::disableActions() { return gDisableActions; }
int Transaction::depth() { return gTransactionDepth; }

void addRoundedRect(cairo_t* cr, Rect r, double radius, CornerCurve curve) {
    double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
    // Half the shorter side is the most that fits: a 40 by 20 rect asked for radius 15 gets 10.
    radius = std::min(radius, std::min(w, h) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    if (curve == CornerCurve::circular) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
        cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
        cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
        cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        return;
    }
    // A continuous corner starts its bend earlier and eases into the straight edge, so
    // the curvature has no jump where the edge meets the corner.
    double e = std::min(radius * 1.28, std::min(w, h) / 2);
    // Control points lie this fraction of the way from the start of the bend to the corner: with e
    // = 10 they stop 3.6 short of it.
    double k = 0.64;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + e, y);
    cairo_line_to(cr, x + w - e, y);
    cairo_curve_to(cr, x + w - e * (1 - k), y, x + w, y + e * (1 - k), x + w, y + e);
    cairo_line_to(cr, x + w, y + h - e);
    cairo_curve_to(cr, x + w, y + h - e * (1 - k), x + w - e * (1 - k), y + h, x + w - e, y + h);
    cairo_line_to(cr, x + e, y + h);
    cairo_curve_to(cr, x + e * (1 - k), y + h, x, y + h - e * (1 - k), x, y + h - e);
    cairo_line_to(cr, x, y + e);
    cairo_curve_to(cr, x, y + e * (1 - k), x + e * (1 - k), y, x + e, y);
    cairo_close_path(cr);
}

namespace {

void setColor(cairo_t* cr, Color c, double alphaFactor = 1) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alphaFactor);
}

// Draws `layer` in a y-up user space whose origin is the layer's own bottom-left corner.
void renderUp(const Layer& layer, cairo_t* cr, bool applyOpacity = true) {
    if (layer.isHidden() || (applyOpacity && layer.opacity() <= 0)) return;
    Rect b = layer.bounds();
    // A partly transparent layer is painted whole into a group and then blended once, so its
    // overlapping parts do not show through each other.
    bool group = applyOpacity && layer.opacity() < 1;

    if (layer.shadowColor() && layer.shadowOpacity() > 0 && (layer.backgroundColor() || !layer.sublayers().empty())) {
        // A soft shadow of the layer's outline: a few widening, fading rings.
        double r = layer.shadowRadius();
        Size off = layer.shadowOffset();
        int rings = r > 0 ? 4 : 1;
        for (int i = rings; i >= 1; --i) {
            // With radius 8 the four rings grow by 8, 6, 4 and 2, the widest first. Each has a
            // quarter of the alpha, so they build up towards the middle and fade outwards.
            double grow = r * i / rings;
            addRoundedRect(cr, b.offsetBy(off.width, off.height).insetBy(-grow, -grow), layer.cornerRadius() + grow,
                           layer.cornerCurve());
            setColor(cr, *layer.shadowColor(), layer.shadowOpacity() * layer.opacity() / rings);
            cairo_fill(cr);
        }
    }

    cairo_save(cr);
    if (group) cairo_push_group(cr);
    // The clip holds for the background, own drawing, sublayers and border; the shadow is already
    // painted and so is not cut off.
    if (layer.masksToBounds()) {
        addRoundedRect(cr, b, layer.cornerRadius(), layer.cornerCurve());
        cairo_clip(cr);
    }
    if (auto bg = layer.backgroundColor()) {
        addRoundedRect(cr, b, layer.cornerRadius(), layer.cornerCurve());
        setColor(cr, *bg);
        cairo_fill(cr);
    }
    {
        cairo_save(cr);
        // A layer's own drawing expects y to run down from the top left corner, so the space is
        // flipped back for this call alone.
        cairo_translate(cr, 0, b.height());
        cairo_scale(cr, 1, -1);
        layer.draw(cr);
        cairo_restore(cr);
    }
    for (const auto& sub : layer.sublayers()) {
        cairo_save(cr);
        cairo_translate(cr, sub->frame().minX(), sub->frame().minY());
        renderUp(*sub, cr);
        cairo_restore(cr);
    }
    if (auto border = layer.borderColor(); border && layer.borderWidth() > 0) {
        double w = layer.borderWidth();
        // A stroke is centred on its path, so moving in by half the width keeps it inside the
        // bounds: width 2 and radius 10 give inset 1 and radius 9.
        addRoundedRect(cr, b.insetBy(w / 2, w / 2), std::max(0.0, layer.cornerRadius() - w / 2), layer.cornerCurve());
        cairo_set_line_width(cr, w);
        setColor(cr, *border);
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, layer.opacity());
    }
    cairo_restore(cr);
}

} // namespace

void renderLayer(const Layer& layer, cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 0, layer.bounds().height());
    cairo_scale(cr, 1, -1);
    renderUp(layer, cr);
    cairo_restore(cr);
}

namespace detail {
void renderLayerIgnoringOpacity(const Layer& layer, cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 0, layer.bounds().height());
    cairo_scale(cr, 1, -1);
    // The false applies to this layer alone; its sublayers are rendered with their own opacity.
    renderUp(layer, cr, false);
    cairo_restore(cr);
}
} // namespace detail

cairo_surface_t* renderLayerToImage(const Layer& layer, double scale) {
    // Part pixels round up and an empty layer still gets one pixel: 10.2 units at scale 2 give 21.
    int w = std::max(1, static_cast<int>(std::ceil(layer.bounds().width() * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(layer.bounds().height() * scale)));
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    renderLayer(layer, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

Color pixelAt(cairo_surface_t* image, int x, int y) {
    cairo_surface_flush(image);
    int w = cairo_image_surface_get_width(image);
    int h = cairo_image_surface_get_height(image);
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::clear();
    auto* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    auto px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    double a = ((px >> 24) & 0xff) / 255.0;
    if (a == 0) return Color::clear();
    // ARGB32 stores colour already multiplied by alpha, so dividing undoes it: red 64 at alpha 128
    // comes out as 0.5. Zero alpha has returned above, which keeps the division valid.
    double r = ((px >> 16) & 0xff) / 255.0 / a;
    double g = ((px >> 8) & 0xff) / 255.0 / a;
    double b = (px & 0xff) / 255.0 / a;
    return {std::min(1.0, r), std::min(1.0, g), std::min(1.0, b), a};
}

} // namespace kit
