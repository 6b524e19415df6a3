#pragma once
// The content of a popover window: it draws one open popover of a view graph and passes
// the pointer and keys back to that graph in the graph's coordinates.

#include "kit/app/View.hpp"
#include "kit/ui/ViewGraph.hpp"

#include <memory>
#include <string>

namespace kit::ui {

class PopoverContentView final : public kit::View {
public:
    PopoverContentView(std::weak_ptr<ViewGraph> graph, std::string identity);

    bool isFlipped() const override { return true; }
    void draw(cairo_t* cr) override;
    void updateTrackingAreas() override;
    void viewDidMoveToWindow() override { updateTrackingAreas(); }
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void mouseMoved(const Event& event) override;
    void mouseEntered(const Event& event) override { mouseMoved(event); }
    void mouseExited(const Event& event) override;
    void keyDown(const Event& event) override;

private:
    const Presentation* presentation(const ViewGraph& g) const;
    std::optional<Point> graphPoint(const Event& event) const;

    std::weak_ptr<ViewGraph> graph_;
    std::string identity_;
    std::shared_ptr<TrackingArea> trackingArea_;
};

} // namespace kit::ui
