// The setup dialog's resource and control numbers, and what the dialog and
// the selections both read from its controls.
#pragma once

#include "platform/platform.h"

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

// The five numeric settings in the order the dialog and the selections
// handle them: Beziers, Symmetry, Trail Length, Pen Width, Palette Duration.
struct NumericControl {
    INT16 bar;
    INT16 box;
    INT16 minimum;
    INT16 maximum;
};
inline constexpr NumericControl NUMERIC_CONTROLS[5] = {
    {IDC_BEZIERS_BAR, IDC_BEZIERS_BOX, 1, 20},     {IDC_SYMMETRY_BAR, IDC_SYMMETRY_BOX, 1, 32},
    {IDC_TRAIL_BAR, IDC_TRAIL_BOX, 1, 100},        {IDC_PEN_WIDTH_BAR, IDC_PEN_WIDTH_BOX, 0, 200},
    {IDC_DURATION_BAR, IDC_DURATION_BOX, 1, 1000},
};

// The effect buttons in the order of their codes 0 to 4: Ramp, Fade,
// Smooth, Coarse, Random.
inline constexpr INT16 EFFECT_BUTTONS[5] = {IDC_RAMP, IDC_FADE, IDC_SMOOTH, IDC_COARSE, IDC_RANDOM};

// The effect code the buttons stand for: the last checked one in code order
// wins, and with none checked it is 4.
WORD CheckedEffect(HWND dialog);
