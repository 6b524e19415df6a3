#pragma once
// Shows a symbol glyph by name, tinted; an unknown name shows an empty image.

#include "kit/app/Font.hpp"
#include "kit/app/View.hpp"

#include <optional>
#include <string>

namespace kit {

class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});

    const std::optional<std::string>& symbolName() const { return symbolName_; }
    // None, or a name without a glyph, leaves the image empty.
    void setSymbolName(std::optional<std::string> name);
    bool hasImage() const;
    // The glyph's size and weight (as for text).
    double symbolPointSize() const { return pointSize_; }
    FontWeight symbolWeight() const { return weight_; }
    void setSymbolConfiguration(double pointSize, FontWeight weight);
    std::optional<Color> contentTintColor() const { return tint_; }
    void setContentTintColor(std::optional<Color> color);

    std::optional<Size> intrinsicContentSize() const override;
    void draw(cairo_t* cr) override;

private:
    std::optional<std::string> symbolName_;
    double pointSize_ = 13;
    FontWeight weight_ = FontWeight::regular;
    std::optional<Color> tint_;
};

} // namespace kit
