#pragma once
// Places that accept dragged file URLs. A view keeps its DropTarget alive for as long as it
// is on screen; the manager holds targets weakly and finds them by name for the backend
// (or the simulated user) that carries the drag.

#include <filesystem>
#include <functional>
#include <memory>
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

class DragManager {
public:
    static DragManager& shared();

    // Registering the same target again does nothing.
    void registerDropTarget(const std::shared_ptr<DropTarget>& target);
    // The live target with that name, last registered first.
    std::shared_ptr<DropTarget> target(const std::string& name) const;

private:
    DragManager() = default;
    mutable std::vector<std::weak_ptr<DropTarget>> targets_;
};

} // namespace kit
