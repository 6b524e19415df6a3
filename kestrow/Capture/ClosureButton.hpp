#pragma once
// A push button that is its own target and runs a stored callback when clicked.

#include "kit/app/Button.hpp"

#include <functional>
#include <string>

namespace kestrow {

class ClosureButton final : public kit::Button {
public:
    // A zero frame; the action runs on the main thread when the button is clicked.
    ClosureButton(std::string title, std::function<void()> action);

    void performClosure();

private:
    std::function<void()> closure_;
};

} // namespace kestrow
