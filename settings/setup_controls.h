// The setup dialog's resource and control numbers, and what the dialog and
// the selections both read from its controls.
#pragma once

#include "platform/platform.h"
#include "settings/saver_settings_record.h"

struct SettingSpec;

// Dialog resource of the setup dialog.
constexpr UINT IDD_SETUP = 2003;

// Control ids of the setup dialog.
enum SetupControlId : INT16 {
    IDC_SYMMETRY_BOX = 102,
    IDC_TRAIL_BOX = 103,
    IDC_BEZIERS_BOX = 104,
    IDC_PROTECTED = 108,
    IDC_SET_PASSWORD = 109,
    IDC_PEN_WIDTH_BOX = 1005,
    IDC_DURATION_BOX = 1006,
    IDC_SYMMETRY_BAR = 1007,
    IDC_TRAIL_BAR = 1008,
    IDC_PEN_WIDTH_BAR = 1009,
    IDC_BEZIERS_BAR = 1010,
    IDC_DURATION_BAR = 1011,
    IDC_RAMP = 1012,
    IDC_FADE = 1013,
    IDC_RANDOM = 1014,
    IDC_SMOOTH = 1016,
    IDC_COARSE = 1017,
    IDC_SHIFTED = 1018,
    IDC_SELECTIONS = 1019,
    IDC_SAVE_SELECTION = 1021,
    IDC_VIDEO_MODE = 1022,
    IDC_DELETE_SELECTION = 1023,
};

// The effect buttons in the order of their codes 0 to 4: Ramp, Fade,
// Smooth, Coarse, Random.
inline constexpr INT16 EFFECT_BUTTONS[5] = {IDC_RAMP, IDC_FADE, IDC_SMOOTH, IDC_COARSE, IDC_RANDOM};

// The effect code the buttons stand for: the last checked one in code order
// wins, and with none checked it is 4.
WORD CheckedEffect(HWND dialog);

// A setting as its controls show it: the scroll bar's position, 1 for a
// ticked check box, the checked effect.
INT16 SettingInControls(HWND dialog, const SettingSpec& setting);
// Every setting as the controls show it.
SaverSettingsRecord SettingsInControls(HWND dialog);
// Shows a value in the setting's controls: the bar's position and the box
// with the value itself (even one the bar cannot show), the check box
// ticked for any nonzero value, the effect button of that code.
void ShowSettingInControls(HWND dialog, const SettingSpec& setting, WORD value);
