// The map from X key symbols to virtual keys, with the key's
// place on the keyboard where its symbol says nothing (other alphabets).
#include "platform/backend/sdl/x11_keys.h"
#include "platform/api/constants.h"

#include <X11/keysym.h>

namespace platform {
namespace {

// A key with no virtual-key code of its own still ends the saver.
constexpr std::uint16_t kUnmappedKey = 0xFF;

std::uint16_t FromSymbol(unsigned long k) {
    if (k >= XK_a && k <= XK_z) return static_cast<std::uint16_t>('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z) return static_cast<std::uint16_t>('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9) return static_cast<std::uint16_t>('0' + (k - XK_0));
    if (k >= XK_F1 && k <= XK_F24) return static_cast<std::uint16_t>(VK_F1 + (k - XK_F1));
    if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<std::uint16_t>(VK_NUMPAD0 + (k - XK_KP_0));
    switch (k) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return VK_TAB;
    case XK_Clear: return VK_CLEAR;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Escape: return VK_ESCAPE;
    case XK_space:
    case XK_KP_Space: return VK_SPACE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Select: return VK_SELECT;
    case XK_Execute: return VK_EXECUTE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Help: return VK_HELP;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    case XK_Menu: return VK_APPS;
    // The keypad's digits whatever Num Lock says, as its keys are labelled.
    case XK_KP_Insert: return VK_NUMPAD0;
    case XK_KP_End: return VK_NUMPAD0 + 1;
    case XK_KP_Down: return VK_NUMPAD0 + 2;
    case XK_KP_Next: return VK_NUMPAD0 + 3;
    case XK_KP_Left: return VK_NUMPAD0 + 4;
    case XK_KP_Begin: return VK_NUMPAD0 + 5;
    case XK_KP_Right: return VK_NUMPAD0 + 6;
    case XK_KP_Home: return VK_NUMPAD0 + 7;
    case XK_KP_Up: return VK_NUMPAD0 + 8;
    case XK_KP_Prior: return VK_NUMPAD0 + 9;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Delete:
    case XK_KP_Decimal:
    case XK_KP_Separator: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_semicolon: return VK_OEM_1;
    case XK_equal:
    case XK_plus: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    default: return 0;
    }
}

// Letters and digits of layouts whose keys make other characters (é, ß,
// Cyrillic letters) by the key's place: the server's key codes on Linux are
// the kernel's plus 8.
std::uint16_t FromPlace(unsigned keycode) {
    static const char kRows[][14] = {
        "1234567890", // codes 10 to 19
        "QWERTYUIOP", // 24 to 33
        "ASDFGHJKL",  // 38 to 46
        "ZXCVBNM",    // 52 to 58
    };
    static const unsigned kFirst[] = {10, 24, 38, 52};
    for (int row = 0; row < 4; ++row) {
        unsigned i = keycode - kFirst[row];
        if (keycode >= kFirst[row] && i < sizeof kRows[row] && kRows[row][i] != '\0')
            return static_cast<std::uint16_t>(kRows[row][i]);
    }
    if (keycode == 94) return VK_OEM_102;
    return 0;
}

} // namespace

std::uint16_t VkFromXKey(unsigned long keysym, unsigned long shifted, unsigned keycode) {
    std::uint16_t vk = FromSymbol(keysym);
    if (!vk) vk = FromSymbol(shifted);
    if (!vk) vk = FromPlace(keycode);
    return vk ? vk : kUnmappedKey;
}

} // namespace platform
