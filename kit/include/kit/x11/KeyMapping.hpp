#pragma once
// X keysyms as the kit's key events carry them: the layout-independent key codes the
// application compares against, and the typed characters as UTF-8.

#include <xcb/xproto.h>

#include <cstdint>
#include <string>

namespace kit::x11 {

// 0xFFFF for keys the kit has no code for.
std::uint16_t keyCodeForKeysym(xcb_keysym_t keysym);
std::string charactersForKeysym(xcb_keysym_t keysym);

} // namespace kit::x11
