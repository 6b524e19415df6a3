#include "Capture/ClosureButton.hpp"

#include "kit/base/MainThread.hpp"

namespace kestrow {

ClosureButton::ClosureButton(std::string title, std::function<void()> action)
    : kit::Button(kit::Rect{}), closure_(std::move(action)) {
    setTitle(std::move(title));
    // The button owns its action, so the captured pointer never outlives it.
    setAction([this] { performClosure(); });
}

void ClosureButton::performClosure() {
    kit::assertMainThread();
    if (closure_) {
        auto closure = closure_;
        closure();
    }
}

} // namespace kestrow
