// The map from xkbcommon key symbols and evdev key codes to
// virtual keys.
#include "platform/backend/wayland/wayland_keys.h"
#include "platform/api/constants.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace platform {
namespace {

// Turns a key press into one virtual key code in up to three steps. VkFromKeysym first asks
// VkFromSym about the symbol the layout produced, then VkFromPosition about the physical key, and
// falls back to kUnmappedKey. Both helpers answer 0 for "not found", so 0 is never a usable result
// in their tables. Nothing is kept between calls.
constexpr std::uint16_t kUnmappedKey = 0xFF;

// The range checks work by offset because letters, digits, function keys and keypad digits run
// consecutively in both numberings: XKB_KEY_c is 2 past XKB_KEY_a and gives 'A' + 2 = 'C'. Upper
// and lower case end at the same code, so Shift and Caps Lock don't change a letter's key.
std::uint16_t VkFromSym(xkb_keysym_t k) {
    if (k >= XKB_KEY_a && k <= XKB_KEY_z) return static_cast<std::uint16_t>('A' + (k - XKB_KEY_a));
    if (k >= XKB_KEY_A && k <= XKB_KEY_Z) return static_cast<std::uint16_t>('A' + (k - XKB_KEY_A));
    if (k >= XKB_KEY_0 && k <= XKB_KEY_9) return static_cast<std::uint16_t>('0' + (k - XKB_KEY_0));
    if (k >= XKB_KEY_F1 && k <= XKB_KEY_F24)
        return static_cast<std::uint16_t>(VK_F1 + (k - XKB_KEY_F1));
    // Keypad digits arrive as these symbols only while Num Lock is in effect; otherwise the same
    // keys send KP_Home, KP_Left and so on, which the switch maps to the navigation keys.
    if (k >= XKB_KEY_KP_0 && k <= XKB_KEY_KP_9)
        return static_cast<std::uint16_t>(VK_NUMPAD0 + (k - XKB_KEY_KP_0));
    switch (k) {
    case XKB_KEY_BackSpace: return VK_BACK;
    case XKB_KEY_Tab:
    // Shift+Tab commonly arrives as ISO_Left_Tab rather than Tab.
    case XKB_KEY_ISO_Left_Tab:
    case XKB_KEY_KP_Tab: return VK_TAB;
    case XKB_KEY_Clear: return VK_CLEAR;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return VK_RETURN;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return VK_SHIFT;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return VK_CONTROL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_ISO_Level3_Shift: return VK_MENU;
    case XKB_KEY_Pause: return VK_PAUSE;
    case XKB_KEY_Caps_Lock: return VK_CAPITAL;
    case XKB_KEY_Escape: return VK_ESCAPE;
    case XKB_KEY_space:
    case XKB_KEY_KP_Space: return VK_SPACE;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior: return VK_PRIOR;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next: return VK_NEXT;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return VK_END;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return VK_HOME;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return VK_LEFT;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return VK_UP;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return VK_RIGHT;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return VK_DOWN;
    case XKB_KEY_Select: return VK_SELECT;
    case XKB_KEY_Execute: return VK_EXECUTE;
    case XKB_KEY_Print: return VK_SNAPSHOT;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert: return VK_INSERT;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: return VK_DELETE;
    case XKB_KEY_Help: return VK_HELP;
    case XKB_KEY_Super_L: return VK_LWIN;
    case XKB_KEY_Super_R: return VK_RWIN;
    case XKB_KEY_Menu: return VK_APPS;
    case XKB_KEY_KP_Multiply: return VK_MULTIPLY;
    case XKB_KEY_KP_Add: return VK_ADD;
    case XKB_KEY_KP_Subtract: return VK_SUBTRACT;
    case XKB_KEY_KP_Decimal:
    case XKB_KEY_KP_Separator: return VK_DECIMAL;
    case XKB_KEY_KP_Divide: return VK_DIVIDE;
    case XKB_KEY_Num_Lock: return VK_NUMLOCK;
    case XKB_KEY_Scroll_Lock: return VK_SCROLL;
    // The symbol already has Shift applied, so from here both characters of a US key are listed
    // together. Shifted digits are not: '!' falls to the default and is found by position as '1'.
    case XKB_KEY_semicolon:
    case XKB_KEY_colon: return VK_OEM_1;
    case XKB_KEY_equal:
    case XKB_KEY_plus: return VK_OEM_PLUS;
    case XKB_KEY_comma:
    case XKB_KEY_less: return VK_OEM_COMMA;
    case XKB_KEY_minus:
    case XKB_KEY_underscore: return VK_OEM_MINUS;
    case XKB_KEY_period:
    case XKB_KEY_greater: return VK_OEM_PERIOD;
    case XKB_KEY_slash:
    case XKB_KEY_question: return VK_OEM_2;
    case XKB_KEY_grave:
    case XKB_KEY_asciitilde: return VK_OEM_3;
    case XKB_KEY_bracketleft:
    case XKB_KEY_braceleft: return VK_OEM_4;
    case XKB_KEY_backslash:
    case XKB_KEY_bar: return VK_OEM_5;
    case XKB_KEY_bracketright:
    case XKB_KEY_braceright: return VK_OEM_6;
    case XKB_KEY_apostrophe:
    case XKB_KEY_quotedbl: return VK_OEM_7;
    default: return 0;
    }
}

// The letter and digit keys by their place on a US keyboard.
std::uint16_t VkFromPosition(std::uint32_t code) {
    // A table rather than arithmetic, since evdev numbers follow the keyboard rows: KEY_A is next
    // to KEY_S, not KEY_B.
    static constexpr struct {
        std::uint16_t code;
        char vk;
    } kPlaces[] = {
        {KEY_Q, 'Q'}, {KEY_W, 'W'}, {KEY_E, 'E'}, {KEY_R, 'R'}, {KEY_T, 'T'}, {KEY_Y, 'Y'},
        {KEY_U, 'U'}, {KEY_I, 'I'}, {KEY_O, 'O'}, {KEY_P, 'P'}, {KEY_A, 'A'}, {KEY_S, 'S'},
        {KEY_D, 'D'}, {KEY_F, 'F'}, {KEY_G, 'G'}, {KEY_H, 'H'}, {KEY_J, 'J'}, {KEY_K, 'K'},
        {KEY_L, 'L'}, {KEY_Z, 'Z'}, {KEY_X, 'X'}, {KEY_C, 'C'}, {KEY_V, 'V'}, {KEY_B, 'B'},
        {KEY_N, 'N'}, {KEY_M, 'M'}, {KEY_1, '1'}, {KEY_2, '2'}, {KEY_3, '3'}, {KEY_4, '4'},
        {KEY_5, '5'}, {KEY_6, '6'}, {KEY_7, '7'}, {KEY_8, '8'}, {KEY_9, '9'}, {KEY_0, '0'},
    };
    for (const auto& p : kPlaces)
        if (p.code == code) return static_cast<std::uint16_t>(p.vk);
    if (code == KEY_102ND) return VK_OEM_102;
    return 0;
}

} // namespace

// The symbol goes first so that a remapped Latin layout keeps its own letters: the KEY_Q key on
// AZERTY gives 'a' and becomes 'A'. A Cyrillic letter on that key has no entry and becomes 'Q' by
// position. evdevCode must come without the 8 that xkb keycodes add, or KEY_Q (16) would be looked
// up as 24, KEY_O.
std::uint16_t VkFromKeysym(xkb_keysym_t sym, std::uint32_t evdevCode) {
    std::uint16_t vk = VkFromSym(sym);
    if (!vk) vk = VkFromPosition(evdevCode);
    return vk ? vk : kUnmappedKey;
}

} // namespace platform
