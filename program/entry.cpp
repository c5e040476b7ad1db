#include "program/entry.h"

#include "curves/saver_window.h"
#include "frame/frame_run.h"
#include "frame/help_filter.h"
#include "frame/password.h"
#include "frame/saver_default_proc.h"
#include "frame/saver_monitors.h"
#include "resources/icons.h"
#include "resources/resource_table.h"
#include "settings/setup_dialog.h"

#include <cstdio>

namespace {

constexpr UINT kSaverClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;

bool IsOneOf(LPCSTR text, LPCSTR a, LPCSTR b, LPCSTR c) {
    return lstrcmpi(text, a) == 0 || lstrcmpi(text, b) == 0 || lstrcmpi(text, c) == 0;
}

} // namespace

bool IsSaverCommandLine(LPCSTR commandLine) {
    return commandLine != nullptr && IsOneOf(commandLine, "/s", "-s", "s");
}

WORD CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance,
                       const SaverSettingsOverrideRecord& overrides) {
    if (previousInstance != 0) return 0;

    WNDCLASS wc{};
    wc.style = kSaverClassStyle;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, IDI_PROGRAM);
    wc.hCursor = 0;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = SAVER_CLASS_NAME;
    if (RegisterClass(&wc) == 0) return 0;

    // The primary monitor's window first: its creation decides, by the
    // pointer's corner, whether the saver starts at all. Then one on every
    // other monitor, before anything is drawn.
    HWND& saverWindow = CurrentRun().saverWindow;
    saverWindow = CreateWindowEx(WS_EX_TOPMOST, SAVER_CLASS_NAME, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
                                 instance, const_cast<SaverSettingsOverrideRecord*>(&overrides));
    if (saverWindow == 0) return 0;
    FitSaverWindowsToMonitors(saverWindow);
    return 1;
}

void SaverWindowLost(HWND window) {
    if (!FrameRunUnderWay() || window == 0 || SaverProtected()) return;
    for (HWND saver : SaverWindows())
        if (saver == window) PostMessage(window, WM_CLOSE, 0, 0);
}

INT16 RunSetupDialog(HINSTANCE instance, BOOL owned) {
    DLGPROC proc = MakeProcInstance(SCREENSAVERCONFIGUREDIALOG, instance);
    if (proc == nullptr) return 0;
    HWND owner = owned ? GetActiveWindow() : 0;
    if (PrepareSetupDialog(instance) != 0) DialogBox(instance, IDD_SETUP, owner, proc);
    FreeProcInstance(proc);
    return SETUP_EXIT_CODE;
}

INT16 SaverEntry(HINSTANCE instance, HINSTANCE previousInstance, LPCSTR commandLine,
                 INT16 showState, const SaverSettingsOverrideRecord& overrides, bool hostLocks) {
    (void)showState;
    FrameRun run(instance);
    RegisterResources(ProgramResources());

    // Nothing registers for pen input: this system has no pen extension.

    LoadString(instance, IDS_SAVER_SECTION, run.strings.saverSection,
               sizeof run.strings.saverSection);
    InstallHelpFilter();

    if (commandLine == nullptr) commandLine = "";
    INT16 exitCode;
    if (IsSaverCommandLine(commandLine)) {
        exitCode = SAVER_EXIT_CODE;
        // Decided now, before any input can ask, and kept for the whole run.
        // A saver that cannot tell whether it must ask for a password does
        // not start: ending on the first key would unlock a screen whose
        // user asked for protection.
        // Under a host that locks the screen itself the defaults do, with a
        // line that says so.
        bool refused = false;
        if (!LatchSaverProtection()) {
            char path[600], reason[200];
            GetProfileFailure(path, sizeof path, reason, sizeof reason);
            refused = !hostLocks;
            std::fprintf(stderr, "%s: cannot read the settings from %s: %s; %s\n",
                         hostLocks ? "dud-hack" : "dud", path, reason,
                         hostLocks ? "the defaults are used"
                                   : "the saver does not start, as it cannot tell whether a "
                                     "password is asked for");
            if (refused) exitCode = SETTINGS_UNREADABLE_EXIT_CODE;
        }
        if (!refused && CreateSaverWindow(instance, previousInstance, overrides)) {
            MSG msg{};
            while (GetMessage(&msg, 0, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            exitCode = static_cast<INT16>(msg.wParam);
            // The saver ended on one monitor: its windows on the others go too.
            for (HWND saver : SaverWindows())
                DestroyWindow(saver);
        }
    } else if (IsOneOf(commandLine, "/c", "-c", "c")) {
        exitCode = RunSetupDialog(instance, TRUE);
    } else {
        exitCode = RunSetupDialog(instance, FALSE);
    }

    RemoveHelpFilter();
    return exitCode;
}
