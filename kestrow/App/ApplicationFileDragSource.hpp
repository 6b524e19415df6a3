#pragma once
// The invisible view over the application badge that starts a file drag of the running
// bundle: at most one drag per mouse gesture, offering only a copy.

#include "kit/app/DragAndDrop.hpp"
#include "kit/app/View.hpp"
#include "kit/ui/View.hpp"

#include <filesystem>

namespace kestrow {

class ApplicationFileDragSourceNSView final : public kit::View, public kit::DraggingSource {
public:
    explicit ApplicationFileDragSourceNSView(std::filesystem::path applicationURL) : applicationURL(std::move(applicationURL)) {}

    bool acceptsFirstMouse(const kit::Event&) const override { return true; }
    void mouseDown(const kit::Event&) override;
    void mouseDragged(const kit::Event&) override;
    unsigned draggingSourceOperationMask(bool withinApplication) const override;
    void draggingSessionEnded() override;

    std::filesystem::path applicationURL;
    bool isDragging = false;
};

struct ApplicationFileDragSource {
    std::filesystem::path applicationURL;

    kit::ui::AnyView body() const;
};

} // namespace kestrow
