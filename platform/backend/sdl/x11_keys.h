// The map from X key symbols and key codes to virtual keys, for the keys
// read from the cover's own grab (cover_guard.cpp).
#pragma once

#include <cstdint>

namespace platform {

// keysym is the key's symbol without modifiers (its first level), shifted
// the key's symbol with them, keycode the server's code of the key.
std::uint16_t VkFromXKey(unsigned long keysym, unsigned long shifted, unsigned keycode);

} // namespace platform
