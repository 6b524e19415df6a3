#pragma once
// Places the pin's video renderer view in the declarative tree. The same renderer object
// serves every rebuild; the wrapper only passes its click handler on.

#include "Capture/VideoRenderer.hpp"
#include "Windows/MirrorPointerGesture.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace kestrow {

struct VideoRendererView {
    std::shared_ptr<VideoRenderer> videoRenderer;
    VideoRenderer::SourceClickHandler onSourceClick;
    std::function<void(MirrorPointerGesture, kit::Point, kit::Size)> onSourcePointerGesture;

    kit::ui::AnyView body() const;
};

struct NativePinContentView {
    std::shared_ptr<kit::View> contentView;

    kit::ui::AnyView body() const;
};

} // namespace kestrow
