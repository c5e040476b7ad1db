// dud-dialog-probe: opens one of the program's dialogs on the desktop with a
// procedure of its own that writes what it sees to stdout, one line each, so
// that a test driving the dialog with real input can check what arrived.
//
//   dud-dialog-probe 2000|2003
//
// Lines written:
//   rect <id> <x> <y> <width> <height>  each control, in pixels from the
//                                       dialog window's top left corner
//                                       (frame and caption included)
//   window <x> <y> <width> <height>     the dialog's window on the screen
//   ready                               the dialog is set up
//   command <id> <notification>         every WM_COMMAND
//   hscroll <id> <code> <position>      every WM_HSCROLL, with the position
//                                       the probe then gave the bar
//   text <id> <text>, check <id> <0|1>, scroll <id> <position>
//                                       the controls' state when OK is pressed
//   result <n>                          what DialogBox answered
#include "frame/change_password.h"
#include "platform/backend/table/choose_backend.h"
#include "platform/platform.h"
#include "resources/resource_table.h"
#include "settings/setup_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

UINT g_template = 0;

constexpr INT16 kSetupBars[] = {IDC_BEZIERS_BAR, IDC_SYMMETRY_BAR, IDC_TRAIL_BAR, IDC_PEN_WIDTH_BAR,
                                IDC_DURATION_BAR};
constexpr INT16 kSetupChecks[] = {IDC_PROTECTED, IDC_SHIFTED, IDC_RAMP,  IDC_FADE,
                                  IDC_RANDOM,    IDC_SMOOTH,  IDC_COARSE};
constexpr INT16 kPasswordEdits[] = {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD};

void Line(const std::string& s) {
    std::fputs(s.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Num(long v) {
    return std::to_string(v);
}

void ReportRects(HWND dialog) {
    const DialogTemplate* t = FindDialogTemplate(g_template);
    RECT frame;
    GetWindowRect(dialog, &frame);
    for (std::size_t i = 0; t && i < t->itemCount; ++i) {
        INT16 id = t->items[i].id;
        HWND c = id == -1 ? 0 : GetDlgItem(dialog, id);
        if (!c) continue;
        RECT r;
        GetWindowRect(c, &r);
        Line("rect " + Num(id) + " " + Num(r.left - frame.left) + " " + Num(r.top - frame.top) +
             " " + Num(r.right - r.left) + " " + Num(r.bottom - r.top));
    }
    Line("window " + Num(frame.left) + " " + Num(frame.top) + " " + Num(frame.right - frame.left) +
         " " + Num(frame.bottom - frame.top));
}

// The setup dialog as a user meets it: bars with their ranges, one effect,
// a few saved selections.
void PopulateSetup(HWND dialog) {
    for (INT16 bar : kSetupBars) {
        HWND h = GetDlgItem(dialog, bar);
        SetScrollRange(h, SB_CTL, 1, 20, FALSE);
        SetScrollPos(h, SB_CTL, 10, TRUE);
    }
    CheckDlgButton(dialog, IDC_RANDOM, BST_CHECKED);
    CheckDlgButton(dialog, IDC_SHIFTED, BST_CHECKED);
    for (const char* s : {"Default", "Flasher", "Sun Flower"})
        SendDlgItemMessage(dialog, IDC_SELECTIONS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

void ReportState(HWND dialog) {
    if (g_template == IDD_CHANGE_PASSWORD) {
        for (INT16 id : kPasswordEdits) {
            char buffer[128] = {};
            GetDlgItemText(dialog, id, buffer, sizeof buffer);
            Line("text " + Num(id) + " " + buffer);
        }
        return;
    }
    for (INT16 id : kSetupChecks)
        Line("check " + Num(id) + " " + Num(IsDlgButtonChecked(dialog, id)));
    for (INT16 id : kSetupBars)
        Line("scroll " + Num(id) + " " + Num(GetScrollPos(GetDlgItem(dialog, id), SB_CTL)));
}

// The bar leaves moving to its owner, as the setup dialog's procedure does.
INT16 Scrolled(HWND bar, WPARAM code, WORD thumb) {
    INT16 pos = GetScrollPos(bar, SB_CTL);
    switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos = static_cast<INT16>(pos - 5); break;
    case SB_PAGEDOWN: pos = static_cast<INT16>(pos + 5); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = static_cast<INT16>(thumb); break;
    default: return pos;
    }
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    return GetScrollPos(bar, SB_CTL);
}

BOOL ProbeProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD lp = static_cast<DWORD>(lParam);
    switch (msg) {
    case WM_INITDIALOG:
        if (g_template == IDD_SETUP) PopulateSetup(dialog);
        ReportRects(dialog);
        Line("ready");
        return TRUE;
    case WM_COMMAND:
        Line("command " + Num(wParam) + " " + Num(HIWORD(lp)));
        if (wParam == IDOK) ReportState(dialog);
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, static_cast<INT16>(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_HSCROLL: {
        HWND bar = static_cast<HWND>(HIWORD(lp));
        INT16 pos = Scrolled(bar, wParam, LOWORD(lp));
        Line("hscroll " + Num(GetDlgCtrlID(bar)) + " " + Num(wParam) + " " + Num(pos));
        return TRUE;
    }
    default: return FALSE;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "2000") != 0 && std::strcmp(argv[1], "2003") != 0)) {
        std::fprintf(stderr, "usage: dud-dialog-probe 2000|2003\n");
        return 2;
    }
    g_template = static_cast<UINT>(std::atoi(argv[1]));
    RegisterResources(ProgramResources());
    std::string error;
    if (!platform::InstallDefaultBackend(&error)) {
        std::fprintf(stderr, "dud-dialog-probe: %s\n", error.c_str());
        return 1;
    }
    INT16 result = DialogBox(1, g_template, 0, &ProbeProc);
    Line("result " + Num(result));
    return 0;
}
