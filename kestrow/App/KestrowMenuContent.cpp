/*
 * Turns the current pins, shortcut and settings into menu items. The body joins the header and the
 * pins submenu, which in turn builds one submenu per session. Titles, checkmarks and disabled
 * states are read while building, whereas the commands act later: those that need a manager hold
 * it weakly, look it up when chosen and do nothing if it is gone. Building and commands both
 * assert the main thread.
 */
#include "App/KestrowMenuContent.hpp"

#include "App/AboutKestrow.hpp"
#include "App/AppState.hpp"
#include "App/UserFacingWindowPresenter.hpp"
#include "Managers/HotKeyManager.hpp"
#include "Managers/PinManager.hpp"
#include "Managers/SettingsStore.hpp"
#include "Models/PinSession.hpp"

#include "kit/app/Application.hpp"
#include "kit/app/Event.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/foundation/Bundle.hpp"

#include <cctype>
#include <cmath>

namespace kestrow {

using kit::StatusMenuItem;
namespace flags = kit::modifier_flags;

// Gives the modifiers alone, which is why the two option-shift choices share a case; the letter
// comes from the hot-key manager's shortcut. The return after the switch covers a value outside
// the listed enumerators.
std::uint32_t KestrowMenuContent::pinShortcutModifiers(GlobalShortcutPreference shortcut) {
    switch (shortcut) {
    case GlobalShortcutPreference::optionShiftP:
    case GlobalShortcutPreference::optionShiftL:
        return flags::option | flags::shift;
    case GlobalShortcutPreference::controlOptionP:
        return flags::control | flags::option;
    }
    return flags::option | flags::shift;
}

// The cast truncates instead of rounding: 0.25 gives "25%", but 0.29 would give "28%", because its
// binary product falls just short of 29. Keep this in mind when adding a preset.
std::string KestrowMenuContent::opacityTitle(double preset) {
    return std::to_string(static_cast<int>(preset * 100)) + "%";
}

std::string KestrowMenuContent::aboutTitle(const kit::Bundle& bundle) {
    return "About " + bundle.displayName().value_or("Kestrow");
}

kit::StatusMenu KestrowMenuContent::body() const {
    kit::assertMainThread();
    // Weak, so that a menu which is still held somewhere does not keep the manager alive.
    std::weak_ptr<HotKeyManager> hotKeys = hotKeyManager;
    const auto& shortcut = hotKeyManager->pinShortcut().get();
    std::string key;
    // The key is lowered here and Shift is passed separately as a modifier. The cast to unsigned
    // char is needed because std::tolower is undefined for negative values other than EOF.
    for (char c : shortcut.key) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Copied so that the command does not refer back to this object, which may be gone when the
    // item is chosen.
    auto open = openSettings;
    return {
        statusHeader(),
        StatusMenuItem::divider(),
        StatusMenuItem::command("Pin a Window…", "plus.rectangle.on.rectangle",
                                [hotKeys] {
                                    kit::assertMainThread();
                                    if (auto manager = hotKeys.lock()) manager->performPinShortcut();
                                })
            .withKeyEquivalent(key, pinShortcutModifiers(appState->settingsStore()->globalShortcut().get())),
        activePinsMenu(),
        StatusMenuItem::divider(),
        StatusMenuItem::command("Settings…", "gearshape",
                                [open] {
                                    kit::assertMainThread();
                                    // Calling an empty std::function would throw, so a function
                                    // that does nothing takes its place.
                                    UserFacingWindowPresenter::presentSettings(open ? open : [] {});
                                }),
        StatusMenuItem::command(aboutTitle(kit::Bundle::main()), std::nullopt,
                                [] {
                                    kit::assertMainThread();
                                    AboutKestrow::present(kit::Application::shared(), kit::Bundle::main());
                                }),
        StatusMenuItem::command("Quit Kestrow", std::nullopt,
                                [] {
                                    kit::assertMainThread();
                                    kit::Application::shared().terminate();
                                })
            .withKeyEquivalent("q", flags::command),
    };
}

// Without pins the header teaches the shortcut; otherwise it gives the count, with its own wording
// for one. Both forms carry the same id.
StatusMenuItem KestrowMenuContent::statusHeader() const {
    auto count = pinManager->activeSessions()->size();
    if (count == 0) {
        std::string hint = "Press " + hotKeyManager->pinShortcut().get().displayName() + " to pin any Mac window.";
        return StatusMenuItem::text("Nothing pinned", StatusMenuItem::TextStyle::headline).withSecondaryText(hint).withID("header");
    }
    std::string title = count == 1 ? std::string("1 pin active") : std::to_string(count) + " pins active";
    return StatusMenuItem::text(title, StatusMenuItem::TextStyle::body, "record.circle.fill").withID("header");
}

// The submenu appears even without pins. It then holds a single line of text, and the divider and
// Close All Pins are left out.
StatusMenuItem KestrowMenuContent::activePinsMenu() const {
    const auto& sessions = pinManager->activeSessions().get();
    std::vector<StatusMenuItem> items;
    if (sessions.empty()) {
        items.push_back(StatusMenuItem::text("Nothing pinned"));
    } else {
        for (const auto& session : sessions) items.push_back(pinMenu(session));
        items.push_back(StatusMenuItem::divider());
        std::weak_ptr<PinManager> pins = pinManager;
        items.push_back(StatusMenuItem::command("Close All Pins", std::nullopt,
                                                [pins] {
                                                    kit::assertMainThread();
                                                    if (auto manager = pins.lock()) manager->closeAllSessions();
                                                })
                            .destructive());
    }
    return StatusMenuItem::submenu("Active Pins", std::nullopt, std::move(items));
}

// The commands hold the session's id and not the session, so a menu that is still open does not
// keep a closed pin alive. What happens with an id that no longer exists is up to the manager.
StatusMenuItem KestrowMenuContent::pinMenu(const std::shared_ptr<PinSession>& session) const {
    std::weak_ptr<PinManager> pins = pinManager;
    const kit::Uuid id = session->id();
    // Works in two steps: calling forPin stores the action, and the function it returns runs when
    // the item is chosen. Every command of this pin thus gets the same thread check and manager
    // lookup.
    auto forPin = [pins, id](std::function<void(PinManager&, const kit::Uuid&)> act) {
        return [pins, id, act] {
            kit::assertMainThread();
            if (auto manager = pins.lock()) act(*manager, id);
        };
    };
    const auto& source = session->source().get();
    // Lost screen access shows in three places: a warning line at the top, a disabled crop command
    // and a warning symbol on the submenu itself.
    const bool removed = session->status().get() == PinSessionStatus::screenAccessRemoved;
    std::vector<StatusMenuItem> items;
    if (removed) {
        items.push_back(StatusMenuItem::text("Screen access was removed", StatusMenuItem::TextStyle::body,
                                             "exclamationmark.triangle.fill"));
        items.push_back(StatusMenuItem::divider());
    }
    items.push_back(StatusMenuItem::command("Show", std::nullopt,
                                            forPin([](PinManager& m, const kit::Uuid& i) { m.showSession(i); })));
    // Capturing by reference works because corner is called only within this function; the
    // commands it returns hold their own copies of the manager pointer, id and placement.
    auto corner = [&](const char* title, PinnedWindowPlacement placement) {
        return StatusMenuItem::command(title, std::nullopt, forPin([placement](PinManager& m, const kit::Uuid& i) {
                                           m.moveSession(i, placement);
                                       }));
    };
    items.push_back(StatusMenuItem::submenu("Move to Corner", std::nullopt,
                                            {corner("Move to Top Left", PinnedWindowPlacement::topLeft),
                                             corner("Move to Top Right", PinnedWindowPlacement::topRight),
                                             corner("Move to Bottom Left", PinnedWindowPlacement::bottomLeft),
                                             corner("Move to Bottom Right", PinnedWindowPlacement::bottomRight)}));
    items.push_back(StatusMenuItem::divider());
    // A source kind that cannot be cropped has no crop item at all, while lost access leaves the
    // item visible but disabled.
    if (supportsCropping(source.kind)) {
        items.push_back(StatusMenuItem::command(session->cropState().get().isFull() ? "Crop…" : "Edit Crop…", std::nullopt,
                                                forPin([](PinManager& m, const kit::Uuid& i) { m.beginCropEditing(i); }))
                            .disabled(removed));
    }
    std::vector<StatusMenuItem> opacities;
    const double opacity = session->opacity().get();
    for (double preset : PinSession::opacityPresets) {
        std::optional<std::string> mark;
        // Compared with a tolerance because a stored opacity need not equal the preset exactly:
        // 0.745 still marks a preset of 0.75, while 0.73 does not.
        if (std::abs(opacity - preset) < 0.01) mark = "checkmark";
        opacities.push_back(StatusMenuItem::command(opacityTitle(preset), mark,
                                                    forPin([preset](PinManager& m, const kit::Uuid& i) {
                                                        m.setOpacity(preset, i);
                                                    })));
    }
    items.push_back(StatusMenuItem::submenu("Opacity", std::nullopt, std::move(opacities)));
    items.push_back(StatusMenuItem::command("Close Pin", std::nullopt,
                                            forPin([](PinManager& m, const kit::Uuid& i) { m.closeSession(i); }))
                        .destructive());
    // Both arms are made std::string so that the conditional has one type.
    std::string symbol = removed ? std::string("exclamationmark.triangle.fill") : std::string(systemImage(source.kind));
    // The id tells apart pins whose sources share a display name.
    return StatusMenuItem::submenu(source.displayName, symbol, std::move(items)).withID(id.uuidString());
}

} // namespace kestrow
