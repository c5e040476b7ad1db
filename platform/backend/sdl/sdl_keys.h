// The SDL backend's keyboard: SDL's key codes to the platform's virtual keys.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace platform {

// The virtual key (VK_*) of a key event: by the key's symbol, else by its
// position; a key with neither still answers a nonzero code, so that any key
// ends the saver.
std::uint16_t VkFromKey(const SDL_Keysym& key);

} // namespace platform
