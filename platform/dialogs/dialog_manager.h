// The dialog manager's internals: dialog windows made from templates, the
// modal loop and the default dialog behaviour that the controls rely on.
#pragma once

#include "platform/core/window.h"

#include <vector>

namespace platform {

inline constexpr const char* kDialogClass = "Dialog";

// What a dialog window keeps besides the core's record.
struct DialogData : WindowExtension {
    DLGPROC proc = nullptr;
    bool ended = false;
    INT16 result = 0;
    WORD defId = IDOK;
    HWND savedFocus = 0; // the control that had the focus when it was deactivated
    bool initialising = true;
};

// Registers the dialog and control classes and the frame drawing; safe to
// call again at any time.
void EnsureDialogSystem();

// The dialog data of a dialog window, or null for any other window.
DialogData* DialogDataOf(HWND hwnd);

// Dialog units to pixels with the dialog font's base units.
INT16 DialogUnitsX(int du);
INT16 DialogUnitsY(int du);

// Creates a dialog from a template, owned by owner, runs it modally and
// answers the EndDialog value, or -1 when it cannot be created. The message
// filter sees every message of the loop first with filterCode.
INT16 RunModalDialog(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                     LPARAM init, INT16 filterCode);

// The control of the dialog that a window belongs to (a combo box for its
// edit field), or 0 when the window is not inside the dialog.
HWND DialogControlOf(HWND dialog, HWND hwnd);

// Moves the focus to a control the way the keyboard does: an edit field has
// its text selected.
void FocusDialogControl(HWND dialog, HWND control);

// The frame and caption drawing of our top-level windows.
void InstallNonClientHooks();

} // namespace platform
