#pragma once
// Builds the options of the standard About panel from the bundle's information (name,
// credits, version, build, icon) and opens it through the window presenter.

#include "kit/app/Application.hpp"
#include "kit/app/AttributedString.hpp"
#include "kit/foundation/Bundle.hpp"

namespace kestrow {

class AboutKestrow {
public:
    AboutKestrow() = delete;

    static void present(kit::Application& application, const kit::Bundle& bundle);
    // "Picture-in-Picture for any Mac window." in the small system font, the secondary
    // label colour, centred.
    static kit::AttributedString credits();
};

} // namespace kestrow
