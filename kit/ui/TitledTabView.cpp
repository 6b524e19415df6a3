/*
 * Wraps a tab view so that it holds its own selection and shows the selected tab's title as the
 * window title. Each build finds the title and passes it to an invisible background view, which
 * can reach the window.
 */
#include "kit/ui/TitledTabView.hpp"

#include "kit/app/Window.hpp"
#include "kit/base/MainThread.hpp"
#include "kit/ui/Representable.hpp"

#include <memory>
#include <string>
#include <utility>

namespace kit::ui {

namespace {

// Draws nothing; it only knows which window the tab view is in.
class WindowTitleView final : public kit::View {
public:
    void setTitle(std::string title) {
        title_ = std::move(title);
        apply();
    }
    // Covers a title that was set before the view had a window.
    void viewDidMoveToWindow() override { apply(); }

private:
    void apply() const {
        if (auto* w = window(); w && w->title() != title_) w->setTitle(title_);
    }
    std::string title_;
};

struct SelfSelectingTabView {
    std::vector<Tab> tabs;

    AnyView body(Scope& scope) const {
        assertMainThread();
        auto selection = scope.state(tabs.empty() ? std::string() : tabs.front().tag);
        std::string title;
        // No match leaves the title empty; with duplicate tags the last one wins.
        for (const auto& tab : tabs)
            if (tab.tag == selection.get()) title = tab.title;
        auto titler = Representable<WindowTitleView>([] { return std::make_shared<WindowTitleView>(); },
                                                     [title](WindowTitleView& v) { v.setTitle(title); });
        return TabView(selection.binding(), tabs).background(titler);
    }
};

} // namespace

AnyView TabView(std::vector<Tab> tabs) { return AnyView(SelfSelectingTabView{std::move(tabs)}); }

} // namespace kit::ui
