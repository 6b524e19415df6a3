#pragma once
// Lays its arranged views out in a row or a column, in order, with fixed spacing and edge
// insets; hidden views take no room. Each view keeps its fitting size across the stack's
// axis and is aligned within the stack's other extent.

#include "kit/app/View.hpp"

namespace kit {

enum class StackOrientation { horizontal, vertical };
// Leading / trailing and top / bottom for the cross axis of vertical and horizontal stacks.
enum class StackAlignment { leading, center, trailing, top, bottom, fill };

class StackView : public View {
public:
    explicit StackView(StackOrientation orientation = StackOrientation::horizontal);

    StackOrientation orientation() const { return orientation_; }
    void setOrientation(StackOrientation o);
    StackAlignment alignment() const { return alignment_; }
    void setAlignment(StackAlignment a);
    double spacing() const { return spacing_; }
    void setSpacing(double s);
    EdgeInsets edgeInsets() const { return insets_; }
    void setEdgeInsets(EdgeInsets i);

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(std::shared_ptr<View> view);
    void removeArrangedSubview(const View* view);

    // Columns grow from the top.
    bool isFlipped() const override { return true; }
    void layout() override;
    Size fittingSize() override;
    std::optional<Size> intrinsicContentSize() const override { return std::nullopt; }

private:
    StackOrientation orientation_;
    StackAlignment alignment_ = StackAlignment::center;
    double spacing_ = 8;
    EdgeInsets insets_;
    std::vector<std::shared_ptr<View>> arranged_;
};

} // namespace kit
