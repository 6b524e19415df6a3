/*
 * Keeps an alert's buttons and runs it modally through the backend, while a stack of sessions
 * decides which window may take input. runModal() pushes an entry for as long as the backend call
 * lasts, and setTopmostAlertWindow() fills in the window of the innermost alert.
 */
#include "kit/app/Alert.hpp"

#include "kit/backend/AlertBackend.hpp"
#include "kit/base/MainThread.hpp"

#include <vector>

namespace kit {

namespace {

// The window of each running alert, innermost last; null for alerts without one.
std::vector<Window*>& sessions() {
    static std::vector<Window*> s;
    return s;
}

class Session {
public:
    Session() { sessions().push_back(nullptr); }
    ~Session() { sessions().pop_back(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

} // namespace

const AlertButton& Alert::addButtonWithTitle(std::string title) {
    AlertButton button;
    // Responses count up from the first button's value, so the third button gets that value plus
    // 2.
    button.response = modal_response::alertFirstButtonReturn + ModalResponse(buttons_.size());
    // The first button takes Return even when it is titled "Cancel"; a later "Cancel" takes
    // Escape.
    if (buttons_.empty()) {
        button.keyEquivalent = "\r";
    } else if (title == "Cancel") {
        button.keyEquivalent = "\x1b";
    }
    button.title = std::move(title);
    buttons_.push_back(std::move(button));
    return buttons_.back();
}

std::optional<ModalResponse> Alert::responseForKeyEquivalent(std::string_view key) const {
    for (const auto& b : buttons_) {
        if (b.keyEquivalent == key) return b.response;
    }
    return std::nullopt;
}

std::optional<ModalResponse> Alert::responseForButtonTitled(std::string_view title) const {
    for (const auto& b : buttons_) {
        if (b.title == title) return b.response;
    }
    return std::nullopt;
}

ModalResponse Alert::runModal() {
    assertMainThread();
    // The destructor pops the entry, also when the backend throws.
    Session session;
    return backend::currentAlertBackend().runModal(*this);
}

int Alert::modalDepth() { return int(sessions().size()); }

bool Alert::acceptsInput(const Window& window) {
    const auto& s = sessions();
    // While the innermost entry is still null, no window accepts input.
    return s.empty() || s.back() == &window;
}

void Alert::setTopmostAlertWindow(Window* window) {
    if (!sessions().empty()) sessions().back() = window;
}

} // namespace kit
