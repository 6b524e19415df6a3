#pragma once
// Places a kit view inside a declarative tree. `make` runs once per identity and may hand
// back a view that already exists (it is moved into the hosting view, not recreated);
// `update` runs on every rebuild; `dismantle` when the identity leaves the tree.

#include "kit/app/View.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace kit::ui {

struct RepresentableHooks {
    std::function<std::shared_ptr<kit::View>()> make;
    std::function<void(kit::View&)> update;
    std::function<void(kit::View&)> dismantle;
};

AnyView Representable(RepresentableHooks hooks);

template <typename V>
AnyView Representable(std::function<std::shared_ptr<V>()> make, std::function<void(V&)> update = nullptr,
                      std::function<void(V&)> dismantle = nullptr) {
    RepresentableHooks hooks;
    hooks.make = [make] { return std::static_pointer_cast<kit::View>(make()); };
    if (update) hooks.update = [update](kit::View& v) { update(static_cast<V&>(v)); };
    if (dismantle) hooks.dismantle = [dismantle](kit::View& v) { dismantle(static_cast<V&>(v)); };
    return Representable(std::move(hooks));
}

} // namespace kit::ui
