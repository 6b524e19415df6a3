#pragma once
// The application's item in the menu bar: a small label view and the menu it opens. The
// menu is a value tree built anew each time it opens and whenever an observed object
// changes while it is open. A chosen command runs after the menu has closed, on a later
// loop turn, since it may open an alert or a panel. While a modal alert runs, the item
// takes no clicks. On the real desktop the item is a small always-on-top button window at
// the top right of the primary screen's work area; the menu is a kit window beneath it.

#include "kit/app/Event.hpp"
#include "kit/observe/Published.hpp"
#include "kit/observe/Subscription.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Window;

namespace ui {
class HostingView;
}

struct MenuKeyEquivalent {
    std::string key;  // one lower-case character
    std::uint32_t modifiers = 0;  // modifier_flags
    bool operator==(const MenuKeyEquivalent&) const = default;
    // "⌃⌥⇧⌘" order, then the key in upper case.
    std::string displayText() const;
};

struct StatusMenuItem {
    enum class Kind { text, command, submenu, divider };
    enum class TextStyle { body, headline, secondary };

    Kind kind = Kind::command;
    std::string title;
    std::optional<std::string> systemImage;
    std::optional<MenuKeyEquivalent> keyEquivalent;
    bool isEnabled = true;
    bool isDestructive = false;
    TextStyle textStyle = TextStyle::body;
    // A text item's second line, in the secondary style.
    std::string secondaryText;
    // A stable identity among siblings (a pin's UUID); the title when empty.
    std::string id;
    std::vector<StatusMenuItem> children;
    std::function<void()> action;

    static StatusMenuItem text(std::string title, TextStyle style = TextStyle::body,
                               std::optional<std::string> systemImage = {});
    static StatusMenuItem command(std::string title, std::optional<std::string> systemImage, std::function<void()> action);
    static StatusMenuItem submenu(std::string title, std::optional<std::string> systemImage,
                                  std::vector<StatusMenuItem> children);
    static StatusMenuItem divider();

    StatusMenuItem withKeyEquivalent(std::string key, std::uint32_t modifiers) &&;
    StatusMenuItem destructive() &&;
    StatusMenuItem disabled(bool isDisabled = true) &&;
    StatusMenuItem withID(std::string identity) &&;
    StatusMenuItem withSecondaryText(std::string text) &&;

    const std::string& identity() const { return id.empty() ? title : id; }
};
using StatusMenu = std::vector<StatusMenuItem>;

class StatusItem final : public std::enable_shared_from_this<StatusItem> {
public:
    static constexpr double kButtonSize = 28;
    static constexpr double kMenuWidth = 280;

    static std::shared_ptr<StatusItem> make(std::function<ui::AnyView()> label, std::function<StatusMenu()> menu);
    ~StatusItem();
    StatusItem(const StatusItem&) = delete;
    StatusItem& operator=(const StatusItem&) = delete;

    // Label and open menu follow the object's changes on a later loop turn.
    void observe(const ObservableObject& object);

    // The label as it stands now.
    ui::AnyView label() const { return label_(); }
    // A host of the label, kept up to date; it is what the status button shows.
    const std::shared_ptr<ui::HostingView>& labelView() const { return labelView_; }

    bool isMenuOpen() const { return isMenuOpen_; }
    // Opens the menu (no effect while an alert runs); returns the evaluated tree.
    const StatusMenu& openMenu();
    void closeMenu();
    const StatusMenu& menu() const { return menu_; }
    // The item at a path of titles (or identities) in the open menu.
    const StatusMenuItem* item(const std::vector<std::string>& path) const;
    // Chooses the command at `path`: the menu closes, the action runs on a later turn.
    // False when the menu is not open or the path names no enabled command.
    bool click(const std::vector<std::string>& path);
    // A key press while the menu is open: a matching key equivalent chooses its command.
    bool pressKey(const std::string& key, std::uint32_t modifiers);

    // The always-on-top button window; shows it at the top right of the main screen.
    void showStatusButton();
    const std::shared_ptr<Window>& statusButtonWindow() const { return buttonWindow_; }
    // The windows of the open menu, the top level first.
    const std::vector<std::shared_ptr<Window>>& menuWindows() const { return menuWindows_; }

private:
    StatusItem(std::function<ui::AnyView()> label, std::function<StatusMenu()> menu);
    void scheduleUpdate();
    void update();
    void rebuildMenuWindows();
    void rebuildButton();
    void openSubmenu(std::size_t level, const std::vector<std::string>& path);
    void choose(const StatusMenuItem& item);
    ui::AnyView menuView(const StatusMenu& items, std::size_t level, const std::vector<std::string>& parentPath);

    std::function<ui::AnyView()> label_;
    std::function<StatusMenu()> build_;
    StatusMenu menu_;
    bool isMenuOpen_ = false;
    bool updateScheduled_ = false;
    std::vector<Subscription> observations_;
    std::shared_ptr<ui::HostingView> labelView_;
    std::shared_ptr<Window> buttonWindow_;
    std::vector<std::shared_ptr<Window>> menuWindows_;
    std::vector<std::vector<std::string>> openSubmenuPaths_;
};

} // namespace kit
