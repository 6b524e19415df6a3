/*
 * Keeps the registered drop targets and at most one dragging session. Targets and the session's
 * source are held weakly, so registering a target does not keep it alive.
 */
#include "kit/app/DragAndDrop.hpp"

#include "kit/base/MainThread.hpp"

#include <algorithm>

namespace kit {

DragManager& DragManager::shared() {
    static DragManager manager;
    return manager;
}

void DragManager::registerDropTarget(const std::shared_ptr<DropTarget>& target) {
    assertMainThread();
    std::erase_if(targets_, [](const std::weak_ptr<DropTarget>& t) { return t.expired(); });
    for (const auto& t : targets_)
        if (t.lock() == target) return;
    targets_.push_back(target);
}

std::shared_ptr<DropTarget> DragManager::target(const std::string& name) const {
    // Searches from the newest entry, so of two live targets with the same name the later one
    // wins.
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (auto t = it->lock(); t && t->name == name) return t;
    return nullptr;
}

void DragManager::beginDraggingSession(std::vector<DraggingItem> items, std::weak_ptr<DraggingSource> source) {
    assertMainThread();
    // Replaces a session still open without telling its source.
    session_ = Session{std::move(items), std::move(source)};
    ++sessionsBegun_;
}

const std::vector<DraggingItem>& DragManager::draggedItems() const {
    static const std::vector<DraggingItem> none;
    return session_ ? session_->items : none;
}

std::shared_ptr<DraggingSource> DragManager::draggingSource() const { return session_ ? session_->source.lock() : nullptr; }

void DragManager::endDraggingSession() {
    assertMainThread();
    if (!session_) return;
    auto source = session_->source.lock();
    // Cleared before the source is told, so the source sees no session and can begin another from
    // its callback.
    session_.reset();
    if (source) source->draggingSessionEnded();
}

} // namespace kit
