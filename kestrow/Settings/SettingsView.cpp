/*
 * Assembles the three settings tabs and passes each the shared managers it needs, so that all of
 * them work on the same store and permission state. The registration view sits in the background,
 * where it reaches the window without taking part in the layout.
 */
#include "Settings/SettingsView.hpp"

#include "Settings/GeneralSettingsView.hpp"
#include "Settings/PrivacySettingsView.hpp"
#include "Settings/SettingsWindowRegistrationView.hpp"
#include "Settings/ShortcutsSettingsView.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/ui/TitledTabView.hpp"

namespace kestrow {

using namespace kit::ui;

const std::vector<std::string>& SettingsView::privacyPromises() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> promises = {
        "record your screen", "save captured frames", "upload your screen", "analyse your window contents",
        "send captured content anywhere",
    };
    return promises;
}

AnyView SettingsView::body(Scope& scope) const {
    kit::assertMainThread();
    // These four must be non-null. The camera manager is left out because it may be null; the
    // Privacy tab tests it before observing.
    scope.observe(*settingsStore);
    scope.observe(*permissionManager);
    scope.observe(*hotKeyManager);
    scope.observe(*sourceInteractionManager);

    // The members are filled by position. The two callbacks have the same type, so swapping them
    // would compile and exchange their buttons' actions.
    PrivacySettingsView privacy{permissionManager, sourceInteractionManager, cameraPermissionManager,
                                onOpenSystemSettings, onShowWelcomeAgain, privacyPromises()};
    return TabView({
                       {"general", "General", "gearshape", AnyView(GeneralSettingsView{settingsStore})},
                       {"privacy", "Privacy", "hand.raised", AnyView(privacy)},
                       {"shortcuts", "Shortcuts", "keyboard", AnyView(ShortcutsSettingsView{settingsStore, hotKeyManager})},
                   })
        .frame(kWidth, kHeight)
        .background(AnyView(SettingsWindowRegistrationView{}));
}

} // namespace kestrow
