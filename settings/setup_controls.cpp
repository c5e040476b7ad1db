#include "settings/setup_controls.h"

WORD CheckedEffect(HWND dialog) {
    WORD effect = 4;
    for (WORD code = 0; code < 5; ++code)
        if (IsDlgButtonChecked(dialog, EFFECT_BUTTONS[code])) effect = code;
    return effect;
}
