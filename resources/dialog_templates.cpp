// The dialog templates as data.
#include "resources/dialog_templates.h"

#include <iterator>

namespace {

constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;
constexpr DWORD kPassword = WS_BORDER | WS_TABSTOP | ES_PASSWORD;
constexpr DWORD kNumberBox = WS_BORDER | WS_DISABLED;

constexpr DialogItemTemplate kPromptItems[] = {
    {-1, "Static",
     "The screen saver you are using is password protected.  You must type in the screen saver "
     "password to turn off the screen saver.",
     31, 3, 140, 40, kLabel},
    {103, "Static", "Password:", 31, 45, 40, 14, kLabel},
    {107, "Edit", "", 71, 45, 80, 14, kPassword},
    {1, "Button", "OK", 31, 66, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {2, "Button", "Cancel", 111, 66, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {108, "Static", "", 3, 3, 32, 32, SS_ICON},
};

constexpr DialogItemTemplate kWrongPasswordItems[] = {
    {108, "Static", "", 3, 3, 0, 0, SS_ICON},
    {-1, "Static", "Incorrect password;\n\nCheck your screen saver password and try again.", 40, 3,
     130, 40, kLabel},
    {1, "Button", "OK", 70, 50, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};

constexpr DialogItemTemplate kChangePasswordItems[] = {
    {100, "Static", "&Old Password:", 4, 3, 80, 14, kLabel},
    {104, "Edit", "", 84, 3, 80, 14, kPassword},
    {101, "Static", "&New Password:", 4, 21, 80, 14, kLabel},
    {105, "Edit", "", 84, 21, 80, 14, kPassword},
    {102, "Static", "&Retype New Password:", 4, 39, 80, 14, kLabel},
    {106, "Edit", "", 84, 39, 80, 14, kPassword},
    {1, "Button", "OK", 4, 59, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {109, "Button", "&Help", 64, 59, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {2, "Button", "Cancel", 124, 59, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr DialogItemTemplate kSetupItems[] = {
    {102, "Edit", "", 152, 32, 26, 12, kNumberBox},
    {103, "Edit", "", 152, 48, 26, 12, kNumberBox},
    {1005, "Edit", "", 152, 64, 26, 12, kNumberBox | ES_AUTOHSCROLL},
    {1, "Button", "OK", 239, 6, 46, 26, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {2, "Button", "Cancel", 239, 36, 46, 26, BS_PUSHBUTTON | WS_TABSTOP},
    {1007, "ScrollBar", "", 70, 32, 78, 12, SBS_HORZ},
    {1008, "ScrollBar", "", 70, 48, 78, 12, SBS_HORZ},
    {1009, "ScrollBar", "", 70, 64, 78, 12, SBS_HORZ},
    {-1, "Button", "Control Settings", 4, 2, 180, 96, BS_GROUPBOX},
    {-1, "Button", "Password Options", 188, 136, 97, 47, BS_GROUPBOX},
    {109, "Button", "&Set Password...", 193, 163, 86, 15, BS_PUSHBUTTON | WS_TABSTOP},
    {108, "Button", "&Password Protected", 195, 145, 77, 16, BS_AUTOCHECKBOX | WS_TABSTOP},
    {104, "Edit", "", 152, 16, 26, 12, kNumberBox},
    {1010, "ScrollBar", "", 70, 16, 78, 12, SBS_HORZ},
    {1006, "Edit", "", 152, 80, 26, 12, kNumberBox | ES_AUTOHSCROLL},
    {1011, "ScrollBar", "", 70, 80, 78, 12, SBS_HORZ},
    {-1, "Button", "Effects", 188, 2, 48, 130, BS_GROUPBOX},
    {1012, "Button", "Ramp", 194, 15, 40, 16, BS_AUTORADIOBUTTON},
    {1013, "Button", "Fade", 194, 34, 40, 16, BS_AUTORADIOBUTTON},
    {1014, "Button", "Random", 194, 91, 40, 16, BS_AUTORADIOBUTTON},
    {1016, "Button", "Smooth", 194, 53, 40, 16, BS_AUTORADIOBUTTON},
    {1017, "Button", "Coarse", 194, 72, 40, 16, BS_AUTORADIOBUTTON},
    {1018, "Button", "Shifted", 194, 110, 38, 13, BS_AUTOCHECKBOX | WS_TABSTOP},
    {1019, "ComboBox", "", 9, 111, 170, 132, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
    {-1, "Button", "Save/Restore Control Settings", 4, 98, 180, 49, BS_GROUPBOX},
    {1021, "Button", "Save Selection", 9, 129, 84, 12, BS_PUSHBUTTON | WS_TABSTOP},
    {1022, "Edit", "", 3, 152, 180, 31, WS_BORDER | ES_MULTILINE | ES_READONLY},
    {1023, "Button", "Delete Selection", 96, 129, 84, 12, BS_PUSHBUTTON | WS_TABSTOP},
    {-1, "Static", "Beziers", 9, 17, 55, 12, SS_RIGHT},
    {-1, "Static", "Symmetry", 9, 33, 55, 12, SS_RIGHT},
    {-1, "Static", "Trail Length", 9, 49, 55, 12, SS_RIGHT},
    {-1, "Static", "Pen Width ", 9, 65, 55, 12, SS_RIGHT | WS_GROUP},
    {-1, "Static", "Palette Duration", 9, 81, 55, 12, SS_RIGHT | WS_GROUP},
};

constexpr DialogTemplate kTemplates[] = {
    {kPasswordPromptTemplate, kModal, 0, 0, 170, 96, "", "MS Sans Serif", 8, kPromptItems,
     std::size(kPromptItems)},
    {kWrongPasswordTemplate, kModal, 8, 16, 174, 79, "", "MS Sans Serif", 8, kWrongPasswordItems,
     std::size(kWrongPasswordItems)},
    {kChangePasswordTemplate, kModal, 8, 16, 174, 79, "Change Password", "MS Sans Serif", 8,
     kChangePasswordItems, std::size(kChangePasswordItems)},
    {kSetupTemplate, kModal | WS_VISIBLE, 34, 32, 289, 187, "Bezier Setup", "Helv", 8, kSetupItems,
     std::size(kSetupItems)},
};

constexpr const DialogTemplate* kAll[] = {&kTemplates[0], &kTemplates[1], &kTemplates[2],
                                          &kTemplates[3]};

} // namespace

const DialogTemplate* FindDialogTemplate(UINT id) {
    for (const DialogTemplate& t : kTemplates)
        if (t.id == id) return &t;
    return nullptr;
}

const DialogTemplate* const* AllDialogTemplates(std::size_t* count) {
    if (count) *count = std::size(kAll);
    return kAll;
}
