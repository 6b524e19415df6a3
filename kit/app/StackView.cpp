/*
 * Places its arranged children one after another along an axis and aligns them across it. Setters
 * and changes to the arranged list just ask for a layout; that pass measures the children, shrinks
 * flexible ones if room is short, then sets their frames. fittingSize adds up the same
 * measurements, spacing and insets, so it gives the size at which nothing has to shrink. Hidden
 * children take neither room nor spacing.
 */
#include "kit/app/StackView.hpp"

#include <algorithm>

namespace kit {

StackView::StackView(StackOrientation orientation) : orientation_(orientation) {}

void StackView::setOrientation(StackOrientation o) {
    orientation_ = o;
    setNeedsLayout();
}
void StackView::setAlignment(StackAlignment a) {
    alignment_ = a;
    setNeedsLayout();
}
void StackView::setSpacing(double s) {
    spacing_ = s;
    setNeedsLayout();
}
void StackView::setEdgeInsets(EdgeInsets i) {
    insets_ = i;
    setNeedsLayout();
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
    if (!view) return;
    arranged_.push_back(view);
    addSubview(std::move(view));
    setNeedsLayout();
}

void StackView::removeArrangedSubview(const View* view) {
    arranged_.erase(std::remove_if(arranged_.begin(), arranged_.end(), [view](const auto& v) { return v.get() == view; }),
                    arranged_.end());
    setNeedsLayout();
}

Size StackView::fittingSize() {
    bool vertical = orientation_ == StackOrientation::vertical;
    double along = 0, across = 0;
    int shown = 0;
    for (auto& v : arranged_) {
        if (v->isHidden()) continue;
        Size s = v->fittingSize();
        along += vertical ? s.height : s.width;
        across = std::max(across, vertical ? s.width : s.height);
        ++shown;
    }
    // Gaps lie between shown views, so three with spacing 8 add 16. Without the test, a stack
    // showing none would subtract one spacing.
    if (shown > 1) along += spacing_ * (shown - 1);
    double h = insets_.top + insets_.bottom, w = insets_.left + insets_.right;
    return vertical ? Size{across + w, along + h} : Size{along + w, across + h};
}

void StackView::layout() {
    bool vertical = orientation_ == StackOrientation::vertical;
    Rect inner{insets_.left, insets_.top, bounds().width() - insets_.left - insets_.right,
               bounds().height() - insets_.top - insets_.bottom};
    std::vector<Size> sizes;
    double total = 0;
    int shown = 0;
    for (auto& v : arranged_) {
        // Hidden views still get an entry, so that sizes and arranged_ share their indices.
        Size s = v->isHidden() ? Size{} : v->fittingSize();
        sizes.push_back(s);
        if (v->isHidden()) continue;
        total += vertical ? s.height : s.width;
        ++shown;
    }
    if (shown > 1) total += spacing_ * (shown - 1);
    // Too little room: views without a fixed size give way, the last ones first.
    double overflow = total - (vertical ? inner.height() : inner.width());
    // Testing before stepping down lets the unsigned index reach 0 and stop. With flexible lengths
    // 50 and 20 and an overflow of 30, the last view shrinks to 0 and the first to 40; fixed views
    // keep their length even if some overflow remains.
    for (std::size_t i = arranged_.size(); i-- > 0 && overflow > 0;) {
        auto& v = arranged_[i];
        if (v->isHidden() || v->fixedSize()) continue;
        // A reference into sizes, so that the placing loop below reads the shrunk length.
        double& along = vertical ? sizes[i].height : sizes[i].width;
        double give = std::min(along, overflow);
        along -= give;
        overflow -= give;
    }
    double cursor = vertical ? inner.minY() : inner.minX();
    for (std::size_t i = 0; i < arranged_.size(); ++i) {
        auto& v = arranged_[i];
        if (v->isHidden()) continue;
        Size s = sizes[i];
        double extent = vertical ? inner.width() : inner.height();
        double size = vertical ? s.width : s.height;
        if (alignment_ == StackAlignment::fill) size = extent;
        double offset = 0;
        switch (alignment_) {
        case StackAlignment::leading:
        case StackAlignment::top:
        case StackAlignment::fill: offset = 0; break;
        case StackAlignment::center: offset = (extent - size) / 2; break;
        case StackAlignment::trailing:
        case StackAlignment::bottom: offset = extent - size; break;
        }
        // A child that does not fit is squeezed to the stack's extent.
        size = std::min(size, std::max(0.0, extent));
        // An oversized child gives a negative offset: size 120 centred in extent 100 is -10,
        // raised to 0 here, so it starts at the edge with its size cut to 100.
        offset = std::max(0.0, offset);
        if (vertical) {
            v->setFrame({inner.minX() + offset, cursor, size, s.height});
            cursor += s.height + spacing_;
        } else {
            v->setFrame({cursor, inner.minY() + offset, s.width, size});
            cursor += s.width + spacing_;
        }
    }
}

} // namespace kit
