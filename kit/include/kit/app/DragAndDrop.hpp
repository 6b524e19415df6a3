#pragma once
// Places that accept dragged file URLs. A view keeps its DropTarget alive for as long as it
// is on screen; the manager holds targets weakly and finds them by name for the backend
// (or the simulated user) that carries the drag.

#include "kit/base/Geometry.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct DropTarget {
    std::string name;
    // Told true while a drag hovers, false when it leaves or ends.
    std::function<void(bool)> setTargeted;
    // The dropped URLs; returns whether the drop is accepted.
    std::function<bool(const std::vector<std::filesystem::path>&)> performDrop;
};

namespace drag_operation {
inline constexpr unsigned none = 0;
inline constexpr unsigned copy = 1;
} // namespace drag_operation

// One dragged file: its URL on the pasteboard and the image shown under the pointer.
struct DraggingItem {
    std::filesystem::path url;
    Rect draggingFrame;  // in the source view
    std::string imagePath;  // the file whose icon is drawn
};

class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    virtual unsigned draggingSourceOperationMask(bool withinApplication) const = 0;
    virtual void draggingSessionEnded() {}
};

class DragManager {
public:
    static DragManager& shared();

    // Starts carrying `items` for `source` (held weakly) until endDraggingSession().
    void beginDraggingSession(std::vector<DraggingItem> items, std::weak_ptr<DraggingSource> source);
    bool isDragging() const { return session_.has_value(); }
    const std::vector<DraggingItem>& draggedItems() const;
    std::shared_ptr<DraggingSource> draggingSource() const;
    int sessionsBegun() const { return sessionsBegun_; }
    // Ends the drag and tells its source.
    void endDraggingSession();

    // Registering the same target again does nothing.
    void registerDropTarget(const std::shared_ptr<DropTarget>& target);
    // The live target with that name, last registered first.
    std::shared_ptr<DropTarget> target(const std::string& name) const;

private:
    DragManager() = default;
    struct Session {
        std::vector<DraggingItem> items;
        std::weak_ptr<DraggingSource> source;
    };
    std::optional<Session> session_;
    int sessionsBegun_ = 0;
    mutable std::vector<std::weak_ptr<DropTarget>> targets_;
};

} // namespace kit
