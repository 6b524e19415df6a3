#pragma once
// A layer: a rectangle with a background, rounded corners, a shadow, opacity and ordered
// sublayers, drawn with cairo. Frames are in the superlayer's coordinates with y up; they
// may be larger than the superlayer and have negative origins. Layers never animate.

#include "kit/base/Color.hpp"
#include "kit/base/Geometry.hpp"

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

enum class CornerCurve { circular, continuous };

class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> make() { return std::make_shared<Layer>(); }
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame);
    // Always at the origin: layers are placed by their frame alone.
    Rect bounds() const { return {0, 0, frame_.width(), frame_.height()}; }

    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool v);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> c);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    CornerCurve cornerCurve() const { return cornerCurve_; }
    void setCornerCurve(CornerCurve c);
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> c);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);

    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r);
    // y up, as the frame.
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size o);

    double opacity() const { return opacity_; }
    void setOpacity(double o);
    bool isHidden() const { return hidden_; }
    void setHidden(bool h);
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Sublayers draw in order, later ones on top.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();
    Layer* superlayer() const { return superlayer_; }

    // Own content, drawn above the background and below the sublayers. The context's
    // origin is the layer's top-left corner with y down, one unit per point.
    virtual void draw(cairo_t* cr) const;

    // Asks whoever hosts the tree (a view's window) to draw it again.
    void setNeedsDisplay();
    // Set by the host of a root layer; reached from any layer of the tree.
    std::function<void()> onNeedsDisplay;

private:
    Rect frame_;
    bool masksToBounds_ = false;
    std::optional<Color> backgroundColor_;
    double cornerRadius_ = 0;
    CornerCurve cornerCurve_ = CornerCurve::circular;
    std::optional<Color> borderColor_;
    double borderWidth_ = 0;
    std::optional<Color> shadowColor_;
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    Size shadowOffset_{0, -3};
    double opacity_ = 1;
    bool hidden_ = false;
    std::string name_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
};

// Groups layer changes. Layers have no implicit animations, so this only keeps the shape
// of code that batches changes; commits may nest.
class Transaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    static bool disableActions();
    static int depth();
};

// Adds the outline of a rounded rectangle (y-down or y-up, as the context is) to the path.
void addRoundedRect(cairo_t* cr, Rect rect, double radius, CornerCurve curve);

// Draws `layer` and its sublayers. The context's origin is the top-left corner of the
// layer's bounds with y down; the layer's own frame origin is ignored.
void renderLayer(const Layer& layer, cairo_t* cr);

namespace detail {
// As renderLayer, without the root's own opacity (a view applies it to its whole tree).
void renderLayerIgnoringOpacity(const Layer& layer, cairo_t* cr);
} // namespace detail

// Renders a layer tree into a new ARGB image of its bounds at `scale` pixels per point.
cairo_surface_t* renderLayerToImage(const Layer& layer, double scale = 1.0);

// Reads one pixel of an ARGB image surface as a straight-alpha colour (tests).
Color pixelAt(cairo_surface_t* image, int x, int y);

} // namespace kit
