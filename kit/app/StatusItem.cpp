/*
 * Shows a status button on the desktop and a menu with nested submenus. The menu comes from a
 * callback that runs when it opens, and again on an update while it is open; menu_ holds the
 * latest result. Items are found in it by a path of titles or identities, not by stored pointers,
 * so paths outlast a rebuild. Both click and pressKey end in choose, which closes the menu and
 * posts the action. Changes in observed objects are gathered into one posted update.
 */
#include "kit/app/StatusItem.hpp"

#include "kit/app/Alert.hpp"
#include "kit/app/Screen.hpp"
#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"
#include "kit/foundation/Text.hpp"
#include "kit/ui/HostingView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Style.hpp"

#include <cctype>

namespace kit {

using namespace ui;

std::string MenuKeyEquivalent::displayText() const {
    std::string text;
    // The symbols come in a fixed order, whatever order the caller combined the flags in: control
    // and command with the key s read ⌃⌘S.
    if (modifiers & modifier_flags::control) text += "⌃";
    if (modifiers & modifier_flags::option) text += "⌥";
    if (modifiers & modifier_flags::shift) text += "⇧";
    if (modifiers & modifier_flags::command) text += "⌘";
    for (char c : key) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

StatusMenuItem StatusMenuItem::text(std::string title, TextStyle style, std::optional<std::string> systemImage) {
    StatusMenuItem item;
    item.kind = Kind::text;
    item.title = std::move(title);
    item.textStyle = style;
    item.systemImage = std::move(systemImage);
    item.isEnabled = false;
    return item;
}

StatusMenuItem StatusMenuItem::command(std::string title, std::optional<std::string> systemImage,
                                       std::function<void()> action) {
    StatusMenuItem item;
    item.title = std::move(title);
    item.systemImage = std::move(systemImage);
    item.action = std::move(action);
    return item;
}

StatusMenuItem StatusMenuItem::submenu(std::string title, std::optional<std::string> systemImage,
                                       std::vector<StatusMenuItem> children) {
    StatusMenuItem item;
    item.kind = Kind::submenu;
    item.title = std::move(title);
    item.systemImage = std::move(systemImage);
    item.children = std::move(children);
    return item;
}

StatusMenuItem StatusMenuItem::divider() {
    StatusMenuItem item;
    item.kind = Kind::divider;
    item.isEnabled = false;
    return item;
}

// Like the other modifiers below, it works on a temporary and moves the item along, so calls can
// be chained after a factory. The key must be given in lower case, because pressKey lowers what
// was typed and then compares for equality.
StatusMenuItem StatusMenuItem::withKeyEquivalent(std::string key, std::uint32_t modifiers) && {
    keyEquivalent = MenuKeyEquivalent{std::move(key), modifiers};
    return std::move(*this);
}
StatusMenuItem StatusMenuItem::destructive() && {
    isDestructive = true;
    return std::move(*this);
}
StatusMenuItem StatusMenuItem::disabled(bool isDisabled) && {
    isEnabled = !isDisabled;
    return std::move(*this);
}
StatusMenuItem StatusMenuItem::withSecondaryText(std::string text) && {
    secondaryText = std::move(text);
    return std::move(*this);
}
StatusMenuItem StatusMenuItem::withID(std::string identity) && {
    id = std::move(identity);
    return std::move(*this);
}

std::shared_ptr<StatusItem> StatusItem::make(std::function<AnyView()> label, std::function<StatusMenu()> menu) {
    auto item = std::shared_ptr<StatusItem>(new StatusItem(std::move(label), std::move(menu)));
    std::weak_ptr<StatusItem> weak = item;
    item->labelView_->setRootView(AnyView(HStack({AnyView(item->label_())})));
    return item;
}

StatusItem::StatusItem(std::function<AnyView()> label, std::function<StatusMenu()> menu)
    : label_(std::move(label)), build_(std::move(menu)),
      labelView_(std::make_shared<HostingView>(AnyView(), Rect{0, 0, kButtonSize, kButtonSize})) {}

StatusItem::~StatusItem() {
    for (auto& w : menuWindows_) w->close();
    if (buttonWindow_) buttonWindow_->close();
}

void StatusItem::observe(const ObservableObject& object) {
    // Held weakly, so that observing an object does not keep this item alive.
    std::weak_ptr<StatusItem> weak = weak_from_this();
    observations_.push_back(object.objectWillChange.connect([weak] {
        if (auto self = weak.lock()) self->scheduleUpdate();
    }));
}

// Observed objects announce a change before they store it, so the rebuild waits a turn.
void StatusItem::scheduleUpdate() {
    // Several changes in one turn lead to a single rebuild.
    if (updateScheduled_) return;
    updateScheduled_ = true;
    std::weak_ptr<StatusItem> weak = weak_from_this();
    MainLoop::main().post([weak] {
        if (auto self = weak.lock()) self->update();
    });
}

void StatusItem::update() {
    assertMainThread();
    // Cleared before the callbacks run, so a change they cause schedules another update instead of
    // being lost.
    updateScheduled_ = false;
    labelView_->setRootView(label_());
    if (buttonWindow_) rebuildButton();
    if (isMenuOpen_) {
        // The open submenu paths are kept, so the rebuilt menu shows the same submenus as long as
        // their items can still be found.
        menu_ = build_();
        rebuildMenuWindows();
    }
}

const StatusMenu& StatusItem::openMenu() {
    assertMainThread();
    // While an alert runs modally nothing is built or opened, and the caller gets the menu as it
    // was last built.
    if (Alert::isRunningModal()) return menu_;
    menu_ = build_();
    isMenuOpen_ = true;
    openSubmenuPaths_.clear();
    // Without a button no window is made here, yet the menu counts as open and can be used through
    // click and pressKey.
    if (buttonWindow_) rebuildMenuWindows();
    return menu_;
}

void StatusItem::closeMenu() {
    assertMainThread();
    isMenuOpen_ = false;
    openSubmenuPaths_.clear();
    // The member list is emptied before the first window closes, so code that runs during a close
    // finds no stale windows there.
    auto windows = std::move(menuWindows_);
    menuWindows_.clear();
    for (auto& w : windows) w->close();
}

// Goes down one level for each name, taking the first item whose title or identity matches and
// passing over dividers: the path Export, PDF looks for PDF among the children of Export. An empty
// path or a missing name gives null. The pointer leads into menu_, so it must not be kept across a
// rebuild.
const StatusMenuItem* StatusItem::item(const std::vector<std::string>& path) const {
    const StatusMenu* level = &menu_;
    const StatusMenuItem* found = nullptr;
    for (const auto& name : path) {
        found = nullptr;
        for (const auto& candidate : *level) {
            if (candidate.kind != StatusMenuItem::Kind::divider && (candidate.title == name || candidate.identity() == name)) {
                found = &candidate;
                break;
            }
        }
        if (!found) return nullptr;
        level = &found->children;
    }
    return found;
}

bool StatusItem::click(const std::vector<std::string>& path) {
    assertMainThread();
    if (!isMenuOpen_ || Alert::isRunningModal()) return false;
    const StatusMenuItem* target = item(path);
    // Text rows and submenus cannot be chosen, nor can a disabled command; the caller sees false
    // and the menu stays open.
    if (!target || target->kind != StatusMenuItem::Kind::command || !target->isEnabled) return false;
    choose(*target);
    return true;
}

// The action is copied first and posted last, so it runs from the main loop with the menu already
// closed. The copy also keeps it valid should menu_, which the item lies in, be rebuilt before
// then.
void StatusItem::choose(const StatusMenuItem& item) {
    auto action = item.action;
    closeMenu();
    if (action) MainLoop::main().post(std::move(action));
}

namespace {

// Searches depth first and returns the first match in menu order, also inside submenus that are
// not open. Modifiers must match exactly, so command with shift does not trigger a shortcut that
// asks for command alone.
const StatusMenuItem* findKey(const StatusMenu& items, const std::string& key, std::uint32_t modifiers) {
    for (const auto& item : items) {
        if (item.kind == StatusMenuItem::Kind::command && item.isEnabled && item.keyEquivalent &&
            item.keyEquivalent->key == key && item.keyEquivalent->modifiers == modifiers) {
            return &item;
        }
        if (item.kind == StatusMenuItem::Kind::submenu) {
            if (auto* found = findKey(item.children, key, modifiers)) return found;
        }
    }
    return nullptr;
}

// Bits outside these four are dropped before that exact comparison, as they would otherwise make a
// shortcut miss.
constexpr std::uint32_t kRelevantModifiers =
    modifier_flags::shift | modifier_flags::control | modifier_flags::option | modifier_flags::command;

} // namespace

bool StatusItem::pressKey(const std::string& key, std::uint32_t modifiers) {
    assertMainThread();
    if (!isMenuOpen_) return false;
    // Comes before the search, so a command with this key could not be reached while the menu is
    // open.
    if (key == "escape") {
        closeMenu();
        return true;
    }
    std::string lower;
    for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto* found = findKey(menu_, lower, modifiers & kRelevantModifiers);
    if (!found) return false;
    choose(*found);
    return true;
}

// MARK: The windows of the real desktop

void StatusItem::showStatusButton() {
    assertMainThread();
    if (!buttonWindow_) {
        buttonWindow_ = Window::make(Rect{0, 0, kButtonSize, kButtonSize}, style_mask::borderless);
        buttonWindow_->setLevel(window_level::status);
        buttonWindow_->setReleasedWhenClosed(false);
        rebuildButton();
    }
    Rect visible = Screen::main() ? Screen::main()->visibleFrame : Rect{0, 0, 1440, 900};
    // Screen y grows upwards, so maxY is the top edge; the button sits 4 units in from the top and
    // from the right.
    buttonWindow_->setFrame(Rect{visible.maxX() - kButtonSize - 4, visible.maxY() - kButtonSize - 4, kButtonSize, kButtonSize});
    buttonWindow_->orderFrontRegardless();
}

void StatusItem::rebuildButton() {
    std::weak_ptr<StatusItem> weak = weak_from_this();
    auto content = ZStack({AnyView(Rectangle()).foregroundStyle(ShapeStyle(Color::white(0.12, 0.85))),
                           label_().foregroundStyle(ShapeStyle(Color::white(1)))})
                       .frame(kButtonSize, kButtonSize)
                       .contentShape(Rectangle())
                       .onTapGesture([weak] {
                           // The item owns the window that shows this content, so a strong capture
                           // here would let the two keep each other alive.
                           auto self = weak.lock();
                           if (!self) return;
                           if (self->isMenuOpen_) {
                               self->closeMenu();
                           } else {
                               self->openMenu();
                           }
                       });
    auto host = std::make_shared<HostingView>(content, Rect{0, 0, kButtonSize, kButtonSize});
    buttonWindow_->setContentView(host);
}

// Turns one menu level into rows; level is 0 for the root, and parentPath names the items that
// lead to this one. A tappable row captures its full path rather than a pointer, because menu_ may
// be rebuilt between drawing and the tap.
AnyView StatusItem::menuView(const StatusMenu& items, std::size_t level, const std::vector<std::string>& parentPath) {
    std::weak_ptr<StatusItem> weak = weak_from_this();
    Views rows;
    for (const auto& item : items) {
        if (item.kind == StatusMenuItem::Kind::divider) {
            rows.push_back(Divider().padding(Edges::vertical(), 4));
            continue;
        }
        // Rows without an icon get an empty cell of the same size, so that titles line up.
        auto icon = item.systemImage ? Image(*item.systemImage).frame(16, 16) : AnyView(Spacer()).frame(16, 16);
        AnyView title = TextVerbatim(item.title);
        if (item.textStyle == StatusMenuItem::TextStyle::headline) title = title.font(Font::headline());
        if (item.textStyle == StatusMenuItem::TextStyle::secondary) title = title.foregroundStyle(ShapeStyle::secondary());
        if (item.isDestructive) title = title.foregroundStyle(ShapeStyle(colors::red));
        if (!item.secondaryText.empty()) {
            title = VStack(HorizontalAlignment::leading, 2,
                           {title, TextVerbatim(item.secondaryText).foregroundStyle(ShapeStyle::secondary())});
        }
        Views cells{icon, title, Spacer()};
        if (item.keyEquivalent) cells.push_back(TextVerbatim(item.keyEquivalent->displayText()).foregroundStyle(ShapeStyle::secondary()));
        if (item.kind == StatusMenuItem::Kind::submenu) cells.push_back(Image("chevron.right").frame(10, 10));
        auto row = HStack(VerticalAlignment::center, 6, std::move(cells)).padding(Edges::horizontal(), 10).padding(Edges::vertical(), 3);
        std::vector<std::string> path = parentPath;
        path.push_back(item.identity());
        if (item.kind == StatusMenuItem::Kind::command && item.isEnabled) {
            row = row.contentShape(Rectangle()).onTapGesture([weak, path] {
                if (auto self = weak.lock()) self->click(path);
            });
        } else if (item.kind == StatusMenuItem::Kind::submenu) {
            row = row.contentShape(Rectangle()).onTapGesture([weak, level, path] {
                if (auto self = weak.lock()) self->openSubmenu(level + 1, path);
            });
        } else if (item.kind == StatusMenuItem::Kind::command) {
            // Just disabled commands get here: they are dimmed and get no tap handler.
            row = row.opacity(0.4);
        }
        rows.push_back(row.id(item.identity()));
    }
    return VStack(HorizontalAlignment::leading, 0, std::move(rows))
        .padding(Edges::vertical(), 5)
        .frame(FrameLimits{kMenuWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, Alignment{}})
        .background(ShapeStyle::of(Material::regular), RoundedRectangle(6));
}

void StatusItem::openSubmenu(std::size_t level, const std::vector<std::string>& path) {
    // Drops the submenu at this level and any deeper ones before adding the new path: with two
    // open, level 1 clears both and leaves only the new one. The level must be at least 1, or the
    // unsigned subtraction wraps.
    openSubmenuPaths_.resize(level - 1);
    openSubmenuPaths_.push_back(path);
    rebuildMenuWindows();
}

void StatusItem::rebuildMenuWindows() {
    for (auto& w : menuWindows_) w->close();
    menuWindows_.clear();
    if (!isMenuOpen_) return;
    Rect visible = Screen::main() ? Screen::main()->visibleFrame : Rect{0, 0, 1440, 900};
    double right = visible.maxX() - 4;
    double top = buttonWindow_ ? buttonWindow_->frame().minY() - 2 : visible.maxY();
    std::vector<const StatusMenu*> levels{&menu_};
    for (const auto& path : openSubmenuPaths_) {
        const auto* found = item(path);
        // After a rebuild the item may be gone or of another kind; this level and deeper ones are
        // then not shown.
        if (!found || found->kind != StatusMenuItem::Kind::submenu) break;
        levels.push_back(&found->children);
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // There is at most one more level than there are open paths, so i - 1 stays in range.
        std::vector<std::string> parent = i == 0 ? std::vector<std::string>{} : openSubmenuPaths_[i - 1];
        auto host = std::make_shared<HostingView>(menuView(*levels[i], i, parent));
        Size size = host->fittingSize();
        // Menus open leftwards from the button, each submenu to the left of its parent.
        right -= i == 0 ? 0 : kMenuWidth + 2;
        // right and top give the window's upper right corner, and since y grows upwards the height
        // is taken off top. Submenus share the top edge of the root menu.
        auto window = Window::make(Rect{right - size.width, top - size.height, size.width, size.height}, style_mask::borderless);
        window->setLevel(window_level::popUpMenu);
        window->setReleasedWhenClosed(false);
        window->setContentView(host);
        window->orderFrontRegardless();
        menuWindows_.push_back(window);
    }
}

} // namespace kit
