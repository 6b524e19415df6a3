#include "kit/ui/Representable.hpp"

#include "Nodes.hpp"

namespace kit::ui {

AnyView Representable(RepresentableSpec spec) {
    struct E final : Element {
        RepresentableSpec spec;
        NodePtr build(BuildContext& ctx) const override {
            auto n = std::make_shared<RepresentableNode>();
            n->identity = ctx.path;
            n->slotKey = ctx.path;
            n->graph = ctx.graph;
            EmbeddedSlot& slot = ctx.graph->embeddedSlot(ctx.path);
            if (!slot.object) {
                std::shared_ptr<kit::View> view = spec.make ? spec.make() : nullptr;
                if (!view) return n;
                slot.object = view;
                auto dismantle = spec.dismantle;
                slot.dismantle = [dismantle, view] {
                    if (dismantle) dismantle(*view);
                };
            }
            if (spec.update) spec.update(*std::static_pointer_cast<kit::View>(slot.object));
            return n;
        }
    };
    auto e = std::make_shared<E>();
    e->spec = std::move(spec);
    return AnyView(e);
}

} // namespace kit::ui
