/*
 * Hands a save panel to the installed presenter, or cancels it from the main loop when there is
 * none; finish delivers the response, at most once for each begin.
 */
#include "kit/app/SavePanel.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/dispatch/MainLoop.hpp"

namespace kit {

namespace {
SavePanel::Presenter& presenter() {
    static SavePanel::Presenter p;
    return p;
}
} // namespace

void SavePanel::setPresenter(Presenter p) { presenter() = std::move(p); }

void SavePanel::beginSheetModalForWindow(std::shared_ptr<Window> window, std::function<void(ModalResponse)> completion) {
    sheetParent_ = window;
    isSheet_ = true;
    begin(std::move(completion));
}

void SavePanel::beginWithCompletionHandler(std::function<void(ModalResponse)> completion) {
    sheetParent_.reset();
    isSheet_ = false;
    begin(std::move(completion));
}

void SavePanel::begin(std::function<void(ModalResponse)> completion) {
    assertMainThread();
    // An empty function becomes a no-op, since finish takes an empty completion_ to mean already
    // answered.
    completion_ = completion ? std::move(completion) : [](ModalResponse) {};
    if (presenter()) {
        presenter()(shared_from_this());
        return;
    }
    // The cancel is posted so that it arrives after begin has returned; the weak pointer means a
    // panel released by then gets no answer.
    std::weak_ptr<SavePanel> weak = weak_from_this();
    MainLoop::main().post([weak] {
        if (auto self = weak.lock()) self->finish(modal_response::cancel, std::nullopt);
    });
}

void SavePanel::finish(ModalResponse response, std::optional<std::filesystem::path> url) {
    assertMainThread();
    if (!completion_) return;
    auto completion = std::move(completion_);
    // A moved-from function may still test as set, so it is cleared by hand, and before the call,
    // so the completion can begin the panel again.
    completion_ = nullptr;
    url_ = response == modal_response::ok ? std::move(url) : std::nullopt;
    completion(response);
}

} // namespace kit
