/*
 * Collects the save panels that are presented and acts out drags onto named drop targets.
 */
#include "kit/sim/SimSavePanels.hpp"

namespace kit::sim {

SimSavePanels::SimSavePanels() {
    SavePanel::setPresenter([this](const std::shared_ptr<SavePanel>& panel) { presented_.push_back(panel); });
}

// The presenter captured this object's address, so it must be cleared before the object goes away.
SimSavePanels::~SimSavePanels() { SavePanel::setPresenter(nullptr); }

bool SimDragManager::hover(const std::string& name, bool inside) {
    auto target = DragManager::shared().target(name);
    if (!target) return false;
    if (target->setTargeted) target->setTargeted(inside);
    return true;
}

bool SimDragManager::drop(const std::string& name, const std::vector<std::filesystem::path>& urls) {
    auto target = DragManager::shared().target(name);
    if (!target) return false;
    if (target->setTargeted) target->setTargeted(true);
    // A target without a performDrop handler refuses the drop. Targeting is switched off
    // afterwards whether or not the drop was accepted.
    bool accepted = target->performDrop && target->performDrop(urls);
    if (target->setTargeted) target->setTargeted(false);
    return accepted;
}

} // namespace kit::sim
