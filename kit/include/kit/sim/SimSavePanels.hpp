#pragma once
// Save panels and drops for tests: every save panel shown is recorded and waits until the
// test ends it; drops go to a named drop target as a user's drag would.

#include "kit/app/DragAndDrop.hpp"
#include "kit/app/SavePanel.hpp"

#include <memory>
#include <vector>

namespace kit::sim {

class SimSavePanels {
public:
    SimSavePanels();
    ~SimSavePanels();
    SimSavePanels(const SimSavePanels&) = delete;
    SimSavePanels& operator=(const SimSavePanels&) = delete;

    const std::vector<std::shared_ptr<SavePanel>>& presented() const { return presented_; }
    std::shared_ptr<SavePanel> last() const { return presented_.empty() ? nullptr : presented_.back(); }

private:
    std::vector<std::shared_ptr<SavePanel>> presented_;
};

// A drag carrying file URLs over the application's drop targets.
class SimDragManager {
public:
    // False when no target has that name.
    bool hover(const std::string& target, bool inside = true);
    // Hovers, drops and ends the drag; returns whether the target accepted it.
    bool drop(const std::string& target, const std::vector<std::filesystem::path>& urls);

};

} // namespace kit::sim
