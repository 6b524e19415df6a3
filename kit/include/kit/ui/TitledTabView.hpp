#pragma once
// A tab view that keeps its own selection (the first tab to begin with) and, while it is in
// a window, titles that window with the selected tab's label, as a preferences window does.

#include "kit/ui/Controls.hpp"

#include <vector>

namespace kit::ui {

AnyView TabView(std::vector<Tab> tabs);

} // namespace kit::ui
