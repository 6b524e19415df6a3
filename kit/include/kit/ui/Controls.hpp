#pragma once
// Controls: buttons (roles, styles, sizes, shortcuts), toggles, sliders, pickers, menus,
// tab views and forms. They follow the control settings of their environment.

#include "kit/ui/View.hpp"

#include <string>
#include <utility>
#include <vector>

namespace kit::ui {

enum class ButtonRole { destructive, cancel };

AnyView Button(const std::string& title, std::function<void()> action);
AnyView Button(const std::string& title, std::optional<ButtonRole> role, std::function<void()> action);
AnyView Button(AnyView label, std::optional<ButtonRole> role, std::function<void()> action);
inline AnyView Button(AnyView label, std::function<void()> action) {
    return Button(std::move(label), std::nullopt, std::move(action));
}

// A switch.
AnyView Toggle(const std::string& title, Binding<bool> isOn);
// A continuous slider over [lower, upper]; every movement writes the binding.
AnyView Slider(Binding<double> value, double lower, double upper);

enum class PickerStyle { popUp, segmented };
struct PickerItem {
    std::string tag;
    std::string title;
};
AnyView Picker(const std::string& title, Binding<std::string> selection, std::vector<PickerItem> items,
               PickerStyle style = PickerStyle::popUp);

// A button that opens a list of its items (buttons and dividers).
struct MenuItem {
    std::string title;
    std::function<void()> action;  // none: a separator
    bool isEnabled = true;
    std::optional<ButtonRole> role;
};
AnyView Menu(const std::string& title, std::vector<MenuItem> items);

struct Tab {
    std::string tag;
    std::string title;
    std::string systemImage;
    AnyView content;
};
AnyView TabView(Binding<std::string> selection, std::vector<Tab> tabs);

// A grouped form: its sections stack vertically in rounded boxes.
AnyView Form(Views sections);
AnyView Section(const std::string& title, Views rows);
AnyView Section(Views rows);
AnyView LabeledContent(const std::string& label, AnyView content);

} // namespace kit::ui
