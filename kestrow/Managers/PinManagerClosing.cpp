// How pins leave the manager: closing one or all, stopping everything before quitting, and
// keeping a pin that lost screen access while its capture stops.

#include "Managers/PinManager.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

namespace {

// Stops never fail, but a close must clear its entries whatever its stop threw.
kit::Async<void> awaitQuietly(kit::Task<> task) {
    // The task is a parameter by value, so it lives in this coroutine and its map entry may be
    // erased during the wait.
    try {
        auto waiting = task.value();
        co_await waiting;
    } catch (...) {
    }
}

// Holding the session by value keeps the pin alive until its capture has stopped, even after the
// list has let go of it.
kit::Async<void> stopQuietly(std::shared_ptr<PinSession> session) {
    try {
        auto stopping = session->stopCapture();
        co_await stopping;
    } catch (...) {
    }
}

// Takes a snapshot because tasks erase their own map entries as they finish. Iterating over the
// map itself across a co_await would leave an invalid iterator.
std::vector<kit::Task<>> tasksOf(const std::map<kit::Uuid, kit::Task<>>& tasks) {
    std::vector<kit::Task<>> result;
    result.reserve(tasks.size());
    for (const auto& [id, task] : tasks) result.push_back(task);
    return result;
}

} // namespace

void PinManager::closeSession(const kit::Uuid& id) {
    kit::assertMainThread();
    if (closingSessionIDs_.count(id)) return;
    auto session = listedSession(id);
    if (!session) return;
    // Recorded before the window closes, so a further close request during closeWindow returns at
    // the check above.
    closingSessionIDs_.insert(id);
    session->closeWindow();

    auto sessions = activeSessions_.get();
    std::erase_if(sessions, [&id](const auto& listed) { return listed->id() == id; });
    activeSessions_ = std::move(sessions);
    // During closeAllSessions this is skipped. Closing four pins would otherwise apply profiles
    // for three, two and one along the way.
    if (!isClosingAllSessions_) rebalanceCapturePerformance();

    std::optional<kit::Task<>> pending;
    if (auto it = permissionLossTasks_.find(id); it != permissionLossTasks_.end()) pending = it->second;
    std::weak_ptr<PinManager> weakSelf = weak_from_this();
    // Tasks never start inline, so the entry exists before the task can finish and remove it.
    stoppingTasks_[id] = kit::Task<>::run([session, pending, weakSelf, id]() -> kit::Async<void> {
        // A running permission-loss stop is the pin's one stop; wait for it instead.
        if (pending) {
            auto waiting = awaitQuietly(*pending);
            co_await waiting;
        } else {
            auto stopping = stopQuietly(session);
            co_await stopping;
        }
        // The manager is locked only after the wait, so a running stop does not keep it alive. If
        // it is gone, there are no entries left to clear.
        if (auto self = weakSelf.lock()) self->permissionLossTasks_.erase(id);
        if (auto self = weakSelf.lock()) self->finishClosingSession(id);
    });
    // The stop task is already stored, so closing the last pin still reports live capture
    // resources here. finishClosingSession publishes again once the stop is done.
    publishCaptureActivity();
}

void PinManager::finishClosingSession(const kit::Uuid& id) {
    closingSessionIDs_.erase(id);
    stoppingTasks_.erase(id);
    publishCaptureActivity();
}

void PinManager::closeAllSessions() {
    kit::assertMainThread();
    // The ids are collected first because each closeSession replaces the list.
    std::vector<kit::Uuid> ids;
    for (const auto& session : activeSessions_.get()) ids.push_back(session->id());
    isClosingAllSessions_ = true;
    for (const auto& id : ids) closeSession(id);
    isClosingAllSessions_ = false;
    rebalanceCapturePerformance();
}

kit::Async<void> PinManager::stopAllSessions() {
    kit::assertMainThread();
    // Keeps the manager alive across the waits below, as the stop tasks hold it only weakly.
    auto self = shared_from_this();
    if (layoutTask_) {
        layoutTask_->cancel();
        layoutTask_.reset();
    }
    closeAllSessions();
    for (const auto& task : tasksOf(stoppingTasks_)) {
        auto waiting = awaitQuietly(task);
        co_await waiting;
    }
    for (const auto& task : tasksOf(permissionLossTasks_)) {
        auto waiting = awaitQuietly(task);
        co_await waiting;
    }
    activeSessions_ = {};
    closingSessionIDs_.clear();
    stoppingTasks_.clear();
    permissionLossTasks_.clear();
    publishCaptureActivity();
}

// Each task removes its own entry before it ends, so the maps drain as the snapshots are awaited.
// Stops added during a round are missing from its snapshots, and the loop condition picks them up
// for the next one.
kit::Async<void> PinManager::waitForPendingCaptureStops() {
    kit::assertMainThread();
    auto self = shared_from_this();
    while (!stoppingTasks_.empty() || !permissionLossTasks_.empty()) {
        auto stops = tasksOf(stoppingTasks_);
        auto losses = tasksOf(permissionLossTasks_);
        for (const auto& task : stops) {
            auto waiting = awaitQuietly(task);
            co_await waiting;
        }
        for (const auto& task : losses) {
            auto waiting = awaitQuietly(task);
            co_await waiting;
        }
    }
}

void PinManager::suspendCaptureAfterPermissionLoss(const std::shared_ptr<PinSession>& session) {
    auto id = session->id();
    // A second permission failure while the first stop is running must not start another.
    if (permissionLossTasks_.count(id)) return;
    // The status has to change before the rebalance at the end, which leaves this pin out because
    // of it.
    session->markScreenAccessRemoved();
    notifyObservers();
    std::weak_ptr<PinManager> weakSelf = weak_from_this();
    permissionLossTasks_[id] = kit::Task<>::run([session, weakSelf, id]() -> kit::Async<void> {
        auto stopping = stopQuietly(session);
        co_await stopping;
        // The entry goes before publishing, so a suspended pin alone no longer counts as live
        // capture.
        if (auto self = weakSelf.lock()) self->permissionLossTasks_.erase(id);
        if (auto self = weakSelf.lock()) self->publishCaptureActivity();
    });
    publishCaptureActivity();
    rebalanceCapturePerformance();
}

} // namespace kestrow
