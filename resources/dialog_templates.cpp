// The dialog templates as data.
#include "resources/dialog_templates.h"

#include "frame/change_password.h"
#include "frame/password_prompt.h"
#include "settings/setup_dialog.h"

#include <iterator>

namespace {

// Leaves out WS_VISIBLE, which only the setup template adds for itself.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// WS_GROUP makes each such label start a new group, so arrow keys do not run on from the controls
// before it.
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;
// ES_PASSWORD keeps the typed characters from being shown; WS_TABSTOP lets Tab reach the box.
constexpr DWORD kPassword = WS_BORDER | WS_TABSTOP | ES_PASSWORD;
// Disabled, so the box shows a number but takes neither focus nor typing.
constexpr DWORD kNumberBox = WS_BORDER | WS_DISABLED;

// Item order is also the Tab order: the password box is the first tab stop, then OK, then Cancel.
// OK is the default button, so Enter in the box chooses it. The columns line up by sums: the label
// ends at 31 + 40 = 71, where the box starts, and the box ends at 71 + 80 = 151, as Cancel does.
constexpr DialogItemTemplate kPromptItems[] = {
    {-1, "Static",
     "The screen saver you are using is password protected.  You must type in the screen saver "
     "password to turn off the screen saver.",
     31, 3, 140, 40, kLabel},
    {IDC_PROMPT_LABEL, "Static", "Password:", 31, 45, 40, 14, kLabel},
    {IDC_PROMPT_PASSWORD, "Edit", "", 71, 45, 80, 14, kPassword},
    {IDOK, "Button", "OK", 31, 66, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "Button", "Cancel", 111, 66, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_PROMPT_ICON, "Static", "", 3, 3, 32, 32, SS_ICON},
};

// The icon may have a size of 0 by 0, since an SS_ICON control takes its size from its icon.
constexpr DialogItemTemplate kWrongPasswordItems[] = {
    {IDC_PROMPT_ICON, "Static", "", 3, 3, 0, 0, SS_ICON},
    {-1, "Static", "Incorrect password;\n\nCheck your screen saver password and try again.", 40, 3,
     130, 40, kLabel},
    {IDOK, "Button", "OK", 70, 50, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

// Each label must stay directly before its box: a static control cannot take the focus, so its
// mnemonic (Alt+O, Alt+N, Alt+R) passes it to the next control that can.
constexpr DialogItemTemplate kChangePasswordItems[] = {
    {IDC_OLD_LABEL, "Static", "&Old Password:", 4, 3, 80, 14, kLabel},
    {IDC_OLD_PASSWORD, "Edit", "", 84, 3, 80, 14, kPassword},
    {IDC_NEW_LABEL, "Static", "&New Password:", 4, 21, 80, 14, kLabel},
    {IDC_NEW_PASSWORD, "Edit", "", 84, 21, 80, 14, kPassword},
    {IDC_RETYPE_LABEL, "Static", "&Retype New Password:", 4, 39, 80, 14, kLabel},
    {IDC_RETYPE_PASSWORD, "Edit", "", 84, 39, 80, 14, kPassword},
    {IDOK, "Button", "OK", 4, 59, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDC_PASSWORD_HELP, "Button", "&Help", 64, 59, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "Button", "Cancel", 124, 59, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The five effect buttons must stay in one group, with no WS_GROUP between them, because an
// automatic radio button clears the others of its group. Arrow keys follow the order here, so
// Random comes before Smooth although it is drawn lower. The slider rows are 16 units apart, each
// with its label at 9, bar at 70 and box at 152. The height of 132 for the combo box includes its
// opened list, which is why 111 + 132 passes the dialog's 187.
constexpr DialogItemTemplate kSetupItems[] = {
    {IDC_SYMMETRY_BOX, "Edit", "", 152, 32, 26, 12, kNumberBox},
    {IDC_TRAIL_BOX, "Edit", "", 152, 48, 26, 12, kNumberBox},
    {IDC_PEN_WIDTH_BOX, "Edit", "", 152, 64, 26, 12, kNumberBox | ES_AUTOHSCROLL},
    {IDOK, "Button", "OK", 239, 6, 46, 26, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {IDCANCEL, "Button", "Cancel", 239, 36, 46, 26, BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_SYMMETRY_BAR, "ScrollBar", "", 70, 32, 78, 12, SBS_HORZ},
    {IDC_TRAIL_BAR, "ScrollBar", "", 70, 48, 78, 12, SBS_HORZ},
    {IDC_PEN_WIDTH_BAR, "ScrollBar", "", 70, 64, 78, 12, SBS_HORZ},
    {-1, "Button", "Control Settings", 4, 2, 180, 96, BS_GROUPBOX},
    {-1, "Button", "Password Options", 188, 136, 97, 47, BS_GROUPBOX},
    {IDC_SET_PASSWORD, "Button", "&Set Password...", 193, 163, 86, 15, BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_PROTECTED, "Button", "&Password Protected", 195, 145, 77, 16,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDC_BEZIERS_BOX, "Edit", "", 152, 16, 26, 12, kNumberBox},
    {IDC_BEZIERS_BAR, "ScrollBar", "", 70, 16, 78, 12, SBS_HORZ},
    {IDC_DURATION_BOX, "Edit", "", 152, 80, 26, 12, kNumberBox | ES_AUTOHSCROLL},
    {IDC_DURATION_BAR, "ScrollBar", "", 70, 80, 78, 12, SBS_HORZ},
    {-1, "Button", "Effects", 188, 2, 48, 130, BS_GROUPBOX},
    {IDC_RAMP, "Button", "Ramp", 194, 15, 40, 16, BS_AUTORADIOBUTTON},
    {IDC_FADE, "Button", "Fade", 194, 34, 40, 16, BS_AUTORADIOBUTTON},
    {IDC_RANDOM, "Button", "Random", 194, 91, 40, 16, BS_AUTORADIOBUTTON},
    {IDC_SMOOTH, "Button", "Smooth", 194, 53, 40, 16, BS_AUTORADIOBUTTON},
    {IDC_COARSE, "Button", "Coarse", 194, 72, 40, 16, BS_AUTORADIOBUTTON},
    {IDC_SHIFTED, "Button", "Shifted", 194, 110, 38, 13, BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDC_SELECTIONS, "ComboBox", "", 9, 111, 170, 132,
     CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
    {-1, "Button", "Save/Restore Control Settings", 4, 98, 180, 49, BS_GROUPBOX},
    {IDC_SAVE_SELECTION, "Button", "Save Selection", 9, 129, 84, 12, BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_VIDEO_MODE, "Edit", "", 3, 152, 180, 31, WS_BORDER | ES_MULTILINE | ES_READONLY},
    {IDC_DELETE_SELECTION, "Button", "Delete Selection", 96, 129, 84, 12,
     BS_PUSHBUTTON | WS_TABSTOP},
    {-1, "Static", "Beziers", 9, 17, 55, 12, SS_RIGHT},
    {-1, "Static", "Symmetry", 9, 33, 55, 12, SS_RIGHT},
    {-1, "Static", "Trail Length", 9, 49, 55, 12, SS_RIGHT},
    {-1, "Static", "Pen Width ", 9, 65, 55, 12, SS_RIGHT | WS_GROUP},
    {-1, "Static", "Palette Duration", 9, 81, 55, 12, SS_RIGHT | WS_GROUP},
};

// One row for each dialog, with its item count taken by std::size so that it follows the item
// table when that grows. Positions and sizes are dialog units, which scale with the font named in
// the row, so a change of font resizes the whole dialog. The setup items end at 285 across and 183
// down, which leaves a margin of 4 inside 289 by 187.
constexpr DialogTemplate kTemplates[] = {
    {IDD_PASSWORD_PROMPT, kModal, 0, 0, 170, 96, "", "MS Sans Serif", 8, kPromptItems,
     std::size(kPromptItems)},
    {IDD_WRONG_PASSWORD, kModal, 8, 16, 174, 79, "", "MS Sans Serif", 8, kWrongPasswordItems,
     std::size(kWrongPasswordItems)},
    {IDD_CHANGE_PASSWORD, kModal, 8, 16, 174, 79, "Change Password", "MS Sans Serif", 8,
     kChangePasswordItems, std::size(kChangePasswordItems)},
    {IDD_SETUP, kModal | WS_VISIBLE, 34, 32, 289, 187, "Bezier Setup", "Helv", 8, kSetupItems,
     std::size(kSetupItems)},
};

} // namespace

// The span refers to constant tables of static storage, so it stays valid for the whole run;
// ProgramResources relies on that when it keeps only the address and count.
std::span<const DialogTemplate> ProgramDialogTemplates() {
    return kTemplates;
}
