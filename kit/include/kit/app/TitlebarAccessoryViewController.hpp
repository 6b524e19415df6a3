#pragma once
// Owns one view shown in a window's title bar, at its leading (left) or trailing (right)
// end. Replacing the view swaps it in the title bar it is shown in.

#include "kit/app/View.hpp"
#include "kit/app/Window.hpp"

#include <memory>

namespace kit {

enum class TitlebarLayoutAttribute { left, right };

class TitlebarAccessoryViewController {
public:
    virtual ~TitlebarAccessoryViewController();

    TitlebarLayoutAttribute layoutAttribute() const { return layoutAttribute_; }
    void setLayoutAttribute(TitlebarLayoutAttribute attribute) { layoutAttribute_ = attribute; }
    const std::shared_ptr<View>& view() const { return view_; }
    void setView(std::shared_ptr<View> view);

    // Shows the view in `window`'s title bar (after the accessories already there).
    void addTo(Window& window);
    void removeFromWindow();
    Window* window() const { return window_.lock().get(); }

private:
    TitlebarLayoutAttribute layoutAttribute_ = TitlebarLayoutAttribute::left;
    std::shared_ptr<View> view_;
    std::weak_ptr<Window> window_;
};

} // namespace kit
