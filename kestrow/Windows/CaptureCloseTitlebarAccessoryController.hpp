#pragma once
// The red close button at the right of the title bar of url and file pins.

#include "Windows/TitlebarSymbolButton.hpp"
#include "kit/app/TitlebarAccessoryViewController.hpp"

#include <functional>
#include <memory>

namespace kestrow {

class CaptureCloseTitlebarAccessoryController : public kit::TitlebarAccessoryViewController {
public:
    explicit CaptureCloseTitlebarAccessoryController(std::function<void()> onClose);
    ~CaptureCloseTitlebarAccessoryController() override;
    CaptureCloseTitlebarAccessoryController(const CaptureCloseTitlebarAccessoryController&) = delete;
    CaptureCloseTitlebarAccessoryController& operator=(const CaptureCloseTitlebarAccessoryController&) = delete;

    std::function<void()> onClose;
    TitlebarSymbolButton& closeButton() const { return *button_; }
    void closePin();

private:
    std::shared_ptr<TitlebarSymbolButton> button_;
};

} // namespace kestrow
