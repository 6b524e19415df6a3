/*
 * Makes the shared onboarding buttons, each with its action wrapped in the same guard, and finds
 * the folder of the running copy. Actions are moved through the builder into the guard, which then
 * owns them.
 */
#include "App/OnboardingButtons.hpp"

#include "kit/base/MainThread.hpp"
#include "kit/foundation/Bundle.hpp"
#include "kit/ui/Controls.hpp"

#include <system_error>

namespace kestrow::onboarding {

using namespace kit::ui;

namespace {
// Buttons run on the main thread; so must whatever they call.
std::function<void()> guarded(std::function<void()> action) {
    // An empty action is allowed: the button then does nothing when pressed, where calling the
    // empty std::function would throw.
    return [action = std::move(action)] {
        kit::assertMainThread();
        if (action) action();
    };
}
} // namespace

AnyView buttonRow(Views buttons) { return HStack(VerticalAlignment::center, 12, std::move(buttons)); }

AnyView cancelButton(const std::string& title, std::function<void()> action) {
    return Button(title, guarded(std::move(action))).keyboardShortcut(KeyboardShortcut::cancelAction());
}

AnyView primaryButton(const std::string& title, std::function<void()> action, bool large) {
    return Button(title, guarded(std::move(action)))
        .buttonStyle(ButtonStyle::borderedProminent)
        .controlSize(large ? ControlSize::large : ControlSize::regular)
        .keyboardShortcut(KeyboardShortcut::defaultAction());
}

AnyView plainButton(const std::string& title, std::function<void()> action) { return Button(title, guarded(std::move(action))); }

std::filesystem::path runningApplicationPath() {
    if (auto path = kit::Bundle::main().bundlePath()) return *path;
    // The error-code overload reports an unreadable link without throwing. The result is then an
    // empty path, which callers have to be ready for.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace kestrow::onboarding
