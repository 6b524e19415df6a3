#pragma once
// What the picker overlay offers: the frontmost window under the pointer that may be
// shared (never one of our own, nor one the configuration leaves out), and where its
// "Share This Window" button sits.

#include "kit/capture/ContentSharingPickerConfiguration.hpp"
#include "kit/x11/WindowList.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace kit::x11 {

bool isPickable(const WindowInfo& window, std::int32_t ownProcessID, const ContentSharingPickerConfiguration& configuration);
// `windows` front to back; `x`, `y` in root pixels.
std::optional<WindowInfo> pickableWindowAt(const std::vector<WindowInfo>& windows, int x, int y, std::int32_t ownProcessID,
                                           const ContentSharingPickerConfiguration& configuration);
// Centred on the window.
PixelRect shareButtonRect(const PixelRect& window, int buttonWidth, int buttonHeight);

} // namespace kit::x11
