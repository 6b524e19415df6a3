#pragma once
// The buttons the onboarding cards share: cancel first (Escape), the prominent primary
// last (Return), 12 apart in a row.

#include "kit/ui/View.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace kestrow::onboarding {

kit::ui::AnyView buttonRow(kit::ui::Views buttons);
kit::ui::AnyView cancelButton(const std::string& title, std::function<void()> action);
// Bordered-prominent, default action; regular size unless `large`.
kit::ui::AnyView primaryButton(const std::string& title, std::function<void()> action, bool large = false);
kit::ui::AnyView plainButton(const std::string& title, std::function<void()> action);

// Where the running copy lives: the main bundle, or the executable's folder outside one.
std::filesystem::path runningApplicationPath();

} // namespace kestrow::onboarding
