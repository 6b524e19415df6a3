/*
 * Builds the shortcut picker and the registration status from two sources. The picker reads and
 * writes the preference in the store, while the badge shows the shortcut and result held by the
 * hot-key manager. A choice thus travels through the store to the manager and returns here because
 * both are observed.
 */
#include "Settings/ShortcutsSettingsView.hpp"

#include "Settings/ShortcutBadge.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"

#include <string>
#include <vector>

namespace kestrow {

using namespace kit::ui;

AnyView ShortcutsSettingsView::body(Scope& scope) const {
    kit::assertMainThread();
    scope.observe(*settingsStore);
    scope.observe(*hotKeyManager);
    auto store = settingsStore;

    // Each item is identified by its raw value, the same text that the binding below returns and
    // looks up.
    std::vector<PickerItem> items;
    for (GlobalShortcutPreference shortcut : allCases<GlobalShortcutPreference>())
        items.push_back({std::string(rawValue(shortcut)), displayName(shortcut)});
    Binding<std::string> selection([store] { return std::string(rawValue(store->globalShortcut().get())); },
                                   [store](const std::string& raw) {
                                       // A text that names no case is ignored, leaving the stored
                                       // shortcut as it was.
                                       if (auto shortcut = fromRawValue<GlobalShortcutPreference>(raw))
                                           store->setGlobalShortcut(*shortcut);
                                   });

    // The badge takes its keys from the manager, not from the picker's selection, so keys and
    // registration result describe the same shortcut.
    return ScrollView(Form({Section("Global Shortcuts",
                         {Picker("Pin a Window", selection, items)
                              .accessibilityHint("Choose the shortcut that opens Apple’s window picker"),
                          LabeledContent("Registration status", AnyView(ShortcutBadge{hotKeyManager->pinShortcut().get(),
                                                                                      hotKeyManager->isRegistered().get()})),
                          Text("Shortcuts work from any app. Kestrow does not need Accessibility or Input Monitoring access.")
                              .foregroundStyle(ShapeStyle::secondary())})}))
        .padding();
}

} // namespace kestrow
