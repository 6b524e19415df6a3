/*
 * Keeps a process-wide table of drawing callbacks keyed by name and draws from it, falling back to
 * built-in glyphs when a name has no usable callback. One mutex guards the table for registration,
 * lookup and drawing alike, but a callback runs after the lock is released.
 */
#include "kit/app/Symbols.hpp"

#include "kit/ui/SymbolGlyphs.hpp"

#include <map>
#include <mutex>

namespace kit {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, SymbolDrawer, std::less<>> drawers;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void registerSymbol(std::string name, SymbolDrawer drawer) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.drawers[std::move(name)] = std::move(drawer);
}

bool hasSymbol(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.drawers.find(name) != r.drawers.end() || ui::findBuiltinGlyph(name) != nullptr;
}

bool drawSymbol(cairo_t* cr, std::string_view name, Rect rect, Color color) {
    SymbolDrawer drawer;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.drawers.find(name);
        // Copied out so that the drawer runs without the lock; it can then register or draw other
        // symbols without deadlocking on the non-recursive mutex.
        if (it != r.drawers.end()) drawer = it->second;
    }
    if (!drawer) {
        // Names nobody registered draw the built-in glyph of that name, at regular weight.
        if (!ui::findBuiltinGlyph(name)) return false;
        return ui::drawBuiltinGlyph(cr, name, rect, color, 0.4);
    }
    // Cleared pixels stay inside the glyph's own group.
    cairo_save(cr);
    cairo_push_group(cr);
    drawer(cr, rect, color);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

} // namespace kit
