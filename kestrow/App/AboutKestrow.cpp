/*
 * Turns the bundle's optional details into options for the About panel and hands them to the
 * window presenter, leaving unset what the bundle lacks.
 */
#include "App/AboutKestrow.hpp"

#include "App/UserFacingWindowPresenter.hpp"

#include "kit/app/AboutPanel.hpp"
#include "kit/app/Font.hpp"
#include "kit/base/MainThread.hpp"

namespace kestrow {

kit::AttributedString AboutKestrow::credits() {
    kit::AttributedString text;
    text.string = "Picture-in-Picture for any Mac window.";
    text.font = kit::Font::system(kit::Font::smallSystemFontSize());
    text.foregroundColor = kit::system_color::secondaryLabel;
    text.alignment = kit::TextAlignment::center;
    return text;
}

void AboutKestrow::present(kit::Application& application, const kit::Bundle& bundle) {
    kit::assertMainThread();
    auto shortVersion = bundle.shortVersionString();
    auto build = bundle.version();
    // The display name wins over the bundle name, and the literal is used when both are missing.
    std::string name = bundle.displayName().value_or(bundle.name().value_or("Kestrow"));

    kit::AboutPanelOptions options;
    options.applicationName = name;
    options.credits = credits();
    if (auto icon = application.applicationIconImage()) options.applicationIcon = icon;
    // A missing or empty version leaves its option unset, so no bare "Version " appears. "1.2"
    // becomes "Version 1.2", while the build below is passed on unchanged.
    if (shortVersion && !shortVersion->empty()) options.applicationVersion = "Version " + *shortVersion;
    if (build && !build->empty()) options.version = *build;

    UserFacingWindowPresenter::presentAbout(application, options.applicationName.value_or("Kestrow"), options);
}

} // namespace kestrow
