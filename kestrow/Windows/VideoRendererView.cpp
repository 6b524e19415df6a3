/*
 * Wraps an existing view object as a node of the declarative tree, or yields an empty view when
 * the pointer is null.
 */
#include "Windows/VideoRendererView.hpp"

#include "kit/ui/Representable.hpp"

namespace kestrow {

using namespace kit::ui;

AnyView VideoRendererView::body() const {
    auto renderer = videoRenderer;
    auto click = onSourceClick;
    if (!renderer) return EmptyView();
    // The lambdas capture copies, not this, so they do not depend on the struct's lifetime.
    return Representable<VideoRenderer>([renderer] { return renderer; },
                                        [click](VideoRenderer& view) { view.setOnSourceClick(click); },
                                        [](VideoRenderer& view) { view.setOnSourceClick(nullptr); });
}

AnyView NativePinContentView::body() const {
    auto view = contentView;
    if (!view) return EmptyView();
    return Representable<kit::View>([view] { return view; });
}

} // namespace kestrow
