// The Wayland backend's keyboard: xkbcommon key symbols to the platform's
// virtual keys.
#pragma once

#include <cstdint>
#include <xkbcommon/xkbcommon.h>

namespace platform {

// The virtual key (VK_*) of a key: by its symbol, else by its position
// (evdev key code) for layouts whose letter keys give other characters; a
// key with neither still answers a nonzero code, so that any key ends the
// saver.
std::uint16_t VkFromKeysym(xkb_keysym_t sym, std::uint32_t evdevCode);

} // namespace platform
