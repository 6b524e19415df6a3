/*
 * Wraps a kit::View in a node while the graph's slot for the build path keeps the view itself, so
 * rebuilding at the same path reuses it: make runs once, update on each build.
 */
#include "kit/ui/Representable.hpp"

#include "Nodes.hpp"

namespace kit::ui {

AnyView Representable(RepresentableHooks hooks) {
    struct E final : Element {
        RepresentableHooks hooks;
        NodePtr build(BuildContext& ctx) const override {
            auto n = std::make_shared<RepresentableNode>();
            n->identity = ctx.path;
            n->slotKey = ctx.path;
            n->graph = ctx.graph;
            EmbeddedSlot& slot = ctx.graph->embeddedSlot(ctx.path);
            if (!slot.object) {
                std::shared_ptr<kit::View> view = hooks.make ? hooks.make() : nullptr;
                if (!view) return n;
                slot.object = view;
                auto dismantle = hooks.dismantle;
                // Captures copies of the hook and the view, so cleanup still works after this
                // element is gone.
                slot.dismantle = [dismantle, view] {
                    if (dismantle) dismantle(*view);
                };
            }
            if (hooks.update) hooks.update(*std::static_pointer_cast<kit::View>(slot.object));
            return n;
        }
    };
    auto e = std::make_shared<E>();
    e->hooks = std::move(hooks);
    return AnyView(e);
}

} // namespace kit::ui
