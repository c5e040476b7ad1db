// The map from SDL key symbols and scancodes to virtual keys.
#include "platform/backend/sdl/sdl_keys.h"
#include "platform/api/constants.h"

namespace platform {
namespace {

// A key with no virtual-key code of its own still ends the saver.
constexpr std::uint16_t kUnmappedKey = 0xFF;

// Turns an SDL key event into one virtual-key code in up to three steps: the symbol the layout
// produces, then the physical position, then a fixed nonzero code. Zero is the internal sign for
// "no match" that moves a key on to the next step, so it never leaves VkFromKey.
std::uint16_t VkFromKeycode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint16_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<std::uint16_t>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<std::uint16_t>(VK_F1 + (k - SDLK_F1));
    // SDL numbers F13 to F24 apart from F1 to F12, so one range cannot span both.
    if (k >= SDLK_F13 && k <= SDLK_F24) return static_cast<std::uint16_t>(VK_F13 + (k - SDLK_F13));
    // SDL puts keypad 0 after keypad 9, so 0 has its own case below. Keypad 3 is 2 past SDLK_KP_1
    // and gives VK_NUMPAD0 + 3.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB:
    case SDLK_KP_TAB: return VK_TAB;
    case SDLK_CLEAR:
    case SDLK_KP_CLEAR: return VK_CLEAR;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    // Left and right Shift, Ctrl and Alt each merge into one code; the two GUI keys stay apart.
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE:
    case SDLK_KP_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_SELECT: return VK_SELECT;
    case SDLK_EXECUTE: return VK_EXECUTE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HELP: return VK_HELP;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION:
    case SDLK_MENU: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL:
    case SDLK_KP_COMMA: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS:
    case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

// Layouts whose keys produce other characters (é, ß, Cyrillic letters)
// still have the usual key positions: fall back to those.
std::uint16_t VkFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<std::uint16_t>('A' + (s - SDL_SCANCODE_A));
    // Scancodes run 1 to 9 and then 0, unlike the characters, so 0 is tested apart. On a French
    // layout the key giving é has no match by symbol; its scancode is SDL_SCANCODE_2, so it
    // becomes '1' + 1, which is '2'.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<std::uint16_t>('1' + (s - SDL_SCANCODE_1));
    if (s == SDL_SCANCODE_0) return '0';
    if (s == SDL_SCANCODE_NONUSBACKSLASH) return VK_OEM_102;
    // Other positions go back through the current layout's symbol, and may still give 0.
    return VkFromKeycode(SDL_GetKeyFromScancode(s));
}

} // namespace

std::uint16_t VkFromKey(const SDL_Keysym& key) {
    // The symbol goes first so that the layout decides: the key at the US Q position on a French
    // keyboard gives 'A', not 'Q'.
    std::uint16_t vk = VkFromKeycode(key.sym);
    if (!vk) vk = VkFromScancode(key.scancode);
    return vk ? vk : kUnmappedKey;
}

} // namespace platform
