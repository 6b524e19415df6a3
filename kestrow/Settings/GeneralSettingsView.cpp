/*
 * Builds the General form over the settings store, giving each control a binding that reads the
 * current value from the store and writes a change straight back. No setting is copied into the
 * view, so the store stays the one place that holds them. Observing the store ties this body to
 * later changes, including those its own controls make.
 */
#include "Settings/GeneralSettingsView.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/foundation/Text.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/ScrollView.hpp"

#include <string>
#include <vector>

namespace kestrow {

using namespace kit::ui;

namespace {

template <typename E>
std::vector<PickerItem> itemsOf() {
    std::vector<PickerItem> items;
    // The first text identifies the item and must stay the raw value, because `rawValueBinding`
    // reports and looks up the selection by that text. Items follow the order of `RawValueCases`.
    for (E value : allCases<E>()) items.push_back({std::string(rawValue(value)), std::string(displayName(value))});
    return items;
}

// A picker selects by the case's raw value; a text that names no case changes nothing.
template <typename E>
Binding<std::string> rawValueBinding(std::function<E()> get, std::function<void(E)> set) {
    return Binding<std::string>([get] { return std::string(rawValue(get())); },
                                [set](const std::string& raw) {
                                    if (auto value = fromRawValue<E>(raw)) set(*value);
                                });
}

} // namespace

AnyView GeneralSettingsView::body(Scope& scope) const {
    kit::assertMainThread();
    scope.observe(*settingsStore);
    // The closures below capture this shared pointer rather than the view, so they keep the store
    // alive and don't depend on how long the view value lasts.
    auto store = settingsStore;

    double opacity = store->defaultOpacity().get();
    // Formatted once per call of `body`, so the label and the accessibility value agree; the
    // slider's lower bound of 0.25 keeps users from choosing a fully transparent default.
    std::string percent = kit::percentString(opacity);
    Binding<double> opacityBinding([store] { return store->defaultOpacity().get(); },
                                   [store](const double& v) { store->setDefaultOpacity(v); });
    auto opacityRow = LabeledContent(
        "Default opacity",
        HStack(VerticalAlignment::center, 12,
               {Slider(opacityBinding, 0.25, 1.0)
                    .frame(kSliderWidth, std::nullopt)
                    .accessibilityLabel("Default opacity")
                    .accessibilityValue(percent),
                TextVerbatim(percent).monospacedDigit().frame(kPercentWidth, std::nullopt, Alignment::trailing())}));

    // The enumeration is named explicitly because it can't be deduced from lambdas passed as
    // `std::function` parameters.
    auto size = rawValueBinding<PinSizePreference>([store] { return store->defaultPinSize().get(); },
                                                   [store](PinSizePreference v) { store->setDefaultPinSize(v); });
    auto corner = rawValueBinding<PinnedWindowPlacement>(
        [store] { return store->preferredScreenCorner().get(); },
        [store](PinnedWindowPlacement v) { store->setPreferredScreenCorner(v); });
    Binding<bool> border([store] { return store->showsPinBorder().get(); },
                         [store](const bool& v) { store->setShowsPinBorder(v); });

    return ScrollView(Form({Section("New Pins", {opacityRow, Picker("Default size", size, itemsOf<PinSizePreference>()),
                                      Picker("Preferred corner", corner, itemsOf<PinnedWindowPlacement>())}),
                 Section("Appearance", {Toggle("Show a subtle border", border)})}))
        .padding();
}

} // namespace kestrow
