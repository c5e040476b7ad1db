/*
 * Carries settings to and from the setup dialog's controls, with the kind in each table row
 * choosing how. The controls hold the only state here, so reading gives what they can show, not
 * what was last passed in.
 */
#include "settings/setup_controls.h"

#include "settings/settings_table.h"

WORD CheckedEffect(HWND dialog) {
    WORD effect = 4;
    for (WORD code = 0; code < 5; ++code)
        if (IsDlgButtonChecked(dialog, EFFECT_BUTTONS[code])) effect = code;
    return effect;
}

INT16 SettingInControls(HWND dialog, const SettingSpec& setting) {
    switch (setting.kind) {
    // The number box is not read, so its text has no part in the result.
    case SettingKind::Number: return GetScrollPos(GetDlgItem(dialog, setting.bar), SB_CTL);
    case SettingKind::Effect: return static_cast<INT16>(CheckedEffect(dialog));
    case SettingKind::Flag: return IsDlgButtonChecked(dialog, setting.check) ? 1 : 0;
    }
    return 0;
}

SaverSettingsRecord SettingsInControls(HWND dialog) {
    SaverSettingsRecord settings{};
    for (const SettingSpec& s : SETTINGS)
        settings.*s.field = SettingInControls(dialog, s);
    return settings;
}

void ShowSettingInControls(HWND dialog, const SettingSpec& setting, WORD value) {
    switch (setting.kind) {
    case SettingKind::Number:
        SetScrollPos(GetDlgItem(dialog, setting.bar), SB_CTL, static_cast<INT16>(value), TRUE);
        SetDlgItemInt(dialog, setting.box, value, FALSE);
        break;
    case SettingKind::Effect:
        // A code above 4 matches no button and clears all five, which CheckedEffect then reads as
        // 4.
        for (WORD code = 0; code < 5; ++code)
            CheckDlgButton(dialog, EFFECT_BUTTONS[code],
                           value == code ? BST_CHECKED : BST_UNCHECKED);
        break;
    case SettingKind::Flag:
        CheckDlgButton(dialog, setting.check, value != 0 ? BST_CHECKED : BST_UNCHECKED);
        break;
    }
}
