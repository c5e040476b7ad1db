#include "settings/setup_dialog.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "frame/change_password.h"
#include "frame/frame_run.h"
#include "frame/settings_failure.h"
#include "settings/saved_selections.h"
#include "settings/saver_settings.h"
#include "settings/settings_table.h"

namespace {

// What the dialog keeps while it is open, held by its window: the settings
// it shows, and two of its buttons.
struct SetupDialogState : WindowData {
    SaverSettingsRecord settings{};
    HWND setPasswordButton = 0;
    HWND okButton = 0;
};

// The dialog's state, or null before its initialisation.
SetupDialogState* StateOf(HWND dialog) {
    return dynamic_cast<SetupDialogState*>(GetWindowData(dialog));
}

// Posted at the end of the initialisation, so that a message about the
// settings file comes over the dialog once it is shown and focused.
constexpr UINT kCheckSettingsFile = WM_USER + 100;

// The dialog's own caption heads its messages.
void ShowNotSaved(HWND dialog, UINT textId) {
    char caption[64];
    GetWindowText(dialog, caption, sizeof caption);
    ShowSettingsNotSaved(dialog, textId, caption);
}

INT16 BarPosition(HWND dialog, INT16 bar) {
    return GetScrollPos(GetDlgItem(dialog, bar), SB_CTL);
}

void InitDialog(HWND dialog) {
    SetWindowData(dialog, std::make_unique<SetupDialogState>());
    SetupDialogState* state = StateOf(dialog);
    if (!state) return;
    SetupDialogState& S = *state;
    LoadFrameStrings();
    ReadSaverSettings(&S.settings);
    LoadSelections(GetDlgItem(dialog, IDC_SELECTIONS));
    ShowVideoModeText(GetDlgItem(dialog, IDC_VIDEO_MODE));

    // A hand-edited flag other than 0 or 1 counts as set; kept as 1 so that
    // each click of the box turns it over.
    if (S.settings.PWProtected != 0) S.settings.PWProtected = 1;
    for (const SettingSpec& setting : SETTINGS) {
        if (setting.kind == SettingKind::Number)
            SetScrollRange(GetDlgItem(dialog, setting.bar), SB_CTL, setting.minimum,
                           setting.maximum, FALSE);
        ShowSettingInControls(dialog, setting, static_cast<WORD>(S.settings.*setting.field));
    }

    S.setPasswordButton = GetDlgItem(dialog, IDC_SET_PASSWORD);
    EnableWindow(S.setPasswordButton, S.settings.PWProtected != 0);
    S.okButton = GetDlgItem(dialog, IDOK);
    PostMessage(dialog, kCheckSettingsFile, 0, 0);
}

void Scroll(HWND dialog, WPARAM code, LPARAM lParam) {
    HWND bar = static_cast<HWND>(HIWORD(static_cast<DWORD>(lParam)));
    bool ours = false;
    for (const SettingSpec& s : SETTINGS)
        ours = ours || (s.kind == SettingKind::Number && GetDlgItem(dialog, s.bar) == bar);
    if (!ours || bar == 0) return;

    int pos = GetScrollPos(bar, SB_CTL);
    INT16 minimum = 0, maximum = 0;
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: pos -= 1; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: pos += 1; break;
    case SB_THUMBPOSITION: pos = static_cast<INT16>(LOWORD(static_cast<DWORD>(lParam))); break;
    case SB_TOP: pos = minimum; break;
    case SB_BOTTOM: pos = maximum; break;
    default: break; // SB_THUMBTRACK, SB_ENDSCROLL and the rest keep the position
    }
    if (pos < minimum) pos = minimum;
    if (pos > maximum) pos = maximum;
    SetScrollPos(bar, SB_CTL, static_cast<INT16>(pos), TRUE);

    for (const SettingSpec& s : SETTINGS)
        if (s.kind == SettingKind::Number)
            SetDlgItemInt(dialog, s.box, static_cast<UINT>(BarPosition(dialog, s.bar)), FALSE);
}

void SaveAndClose(HWND dialog) {
    const SaverSettingsRecord settings = SettingsInControls(dialog);
    // A write that failed keeps the dialog open: OK again retries, Cancel
    // gives up, and nothing the user chose is lost in between.
    if (!SaveSaverSettings(&settings)) {
        ShowNotSaved(dialog, IDS_SETTINGS_NOT_SAVED);
        return;
    }
    EndDialog(dialog, TRUE);
}

// The list shows what the file holds: a change that could not be saved is
// taken back.
void SaveSelection(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SELECTIONS);
    LRESULT added = ComposeSelection(dialog);
    if (added == CB_ERRSPACE) {
        char format[255], text[300], caption[64];
        LoadString(CurrentRun().instance, IDS_SELECTIONS_FULL, format, sizeof format);
        wsprintf(text, format, CB_MAXENTRIES);
        GetWindowText(dialog, caption, sizeof caption);
        MessageBox(dialog, text, caption, MB_OK | MB_ICONHAND);
        return;
    }
    if (RewriteSelections(dialog)) return;
    if (added >= 0) SendMessage(list, CB_DELETESTRING, static_cast<WPARAM>(added), 0);
    ShowNotSaved(dialog, IDS_SELECTION_NOT_SAVED);
}

void RemoveSelection(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_SELECTIONS);
    char removed[SELECTION_TEXT_MAX + 1];
    LRESULT at = DeleteSelection(dialog, removed);
    if (RewriteSelections(dialog)) return;
    if (at >= 0)
        SendMessage(list, CB_INSERTSTRING, static_cast<WPARAM>(at),
                    reinterpret_cast<LPARAM>(removed));
    ShowNotSaved(dialog, IDS_SELECTION_NOT_SAVED);
}

void CheckSettingsFile(HWND dialog) {
    char caption[64];
    GetWindowText(dialog, caption, sizeof caption);
    ShowSettingsUnreadable(dialog, caption);
}

void FlipProtection(HWND dialog) {
    SetupDialogState* state = StateOf(dialog);
    if (!state) return;
    SetupDialogState& S = *state;
    S.settings.PWProtected = static_cast<INT16>(S.settings.PWProtected ^ 1);
    CheckDlgButton(dialog, IDC_PROTECTED, static_cast<UINT>(S.settings.PWProtected));
    EnableWindow(S.setPasswordButton, S.settings.PWProtected != 0);
}

void ChangePassword(HWND dialog) {
    const HINSTANCE instance = CurrentRun().instance;
    DLGPROC proc = MakeProcInstance(DLGCHANGEPASSWORD, instance);
    if (proc == nullptr) return;
    DialogBox(instance, IDD_CHANGE_PASSWORD, dialog, proc);
    FreeProcInstance(proc);
    if (const SetupDialogState* state = StateOf(dialog))
        SendMessage(dialog, WM_NEXTDLGCTL, state->okButton, TRUE);
}

} // namespace

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return TRUE; // the platform focuses the first tab stop, OK
    case WM_HSCROLL: Scroll(dialog, wParam, lParam); return FALSE;
    case WM_COMMAND:
        switch (static_cast<INT16>(wParam)) {
        case IDOK: SaveAndClose(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, FALSE); return TRUE;
        case IDC_PROTECTED: FlipProtection(dialog); return FALSE;
        case IDC_SET_PASSWORD: ChangePassword(dialog); return FALSE;
        case IDC_SELECTIONS:
            if (HIWORD(static_cast<DWORD>(lParam)) == CBN_SELCHANGE) ApplySelection(dialog);
            return FALSE;
        case IDC_SAVE_SELECTION: SaveSelection(dialog); return FALSE;
        case IDC_DELETE_SELECTION: RemoveSelection(dialog); return FALSE;
        default: return FALSE;
        }
    case kCheckSettingsFile: CheckSettingsFile(dialog); return TRUE;
    default: return FALSE;
    }
}

WORD PrepareSetupDialog(HINSTANCE) {
    return 1;
}

void FormatVideoModeText(INT16 bitsPerPixel, INT16 planes, char (&text)[VIDEO_MODE_TEXT_SIZE]) {
    int depth = bitsPerPixel * planes;
    if (depth < 0) depth = 0;
    if (depth >= 32) {
        // 2 to the power 32 and beyond is no longer a 32-bit count.
        std::strcpy(text, "You are running in a video mode of more than four billion colors.  "
                          "Some animation features are available only in 256 color video "
                          "modes.  Please consult the docs for more info.");
        return;
    }
    DWORD colours = DWORD{1} << depth;
    if (colours == 256) {
        std::strcpy(text, "All screen saver features are fully functional in this video mode.");
        return;
    }
    wsprintf(text,
             "You are running in a %lu color video mode.  Some animation features are "
             "available only in 256 color video modes.  Please consult the docs for more info.",
             colours);
}

void ShowVideoModeText(HWND edit) {
    HDC screen = GetDC(0);
    INT16 bits = GetDeviceCaps(screen, BITSPIXEL);
    INT16 planes = GetDeviceCaps(screen, PLANES);
    char text[VIDEO_MODE_TEXT_SIZE];
    FormatVideoModeText(bits, planes, text);
    SetWindowText(edit, text);
    ReleaseDC(0, screen);
}
