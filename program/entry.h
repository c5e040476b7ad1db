// The program's entry routine and its two run modes.
#pragma once

#include "platform/platform.h"
#include "settings/settings_overrides.h"

// Runs the program once, inside a run record of its own (frame/frame_run.h);
// a saver window it makes draws with the overrides given. Answers the process exit code: 0
// after saver mode, 1 after setup mode (0 when the setup dialog's procedure
// instance cannot be made). The show state is not used.
// hostLocks: the host that runs this saver locks the screen itself
// (dud-hack), so a settings file that cannot be read costs one line and the
// defaults; for the saver of its own, which alone knows whether a password
// is asked for, it keeps the saver from starting.
INT16 SaverEntry(HINSTANCE instance, HINSTANCE previousInstance, LPCSTR commandLine,
                 INT16 showState, const SaverSettingsOverrideRecord& overrides = {},
                 bool hostLocks = false);

// True when the whole command-line text selects saver mode ("/s", "-s" or
// "s", without regard to case).
bool IsSaverCommandLine(LPCSTR commandLine);

// The saver window's class, registered by CreateSaverWindow.
inline constexpr char SAVER_CLASS_NAME[] = "WindowsScreenSaverClass";

// Registers the saver window class and creates the full-screen topmost
// window, which draws with the overrides in place of the file's settings;
// nonzero when the saver window exists. Refuses at once when a previous
// instance runs.
WORD CreateSaverWindow(HINSTANCE instance, HINSTANCE previousInstance,
                       const SaverSettingsOverrideRecord& overrides = {});

// Runs the setup dialog (template 2003), owned by the active window when
// owned is set; answers the exit code of setup mode.
INT16 RunSetupDialog(HINSTANCE instance, BOOL owned);

// Another program took a window of this program off the desktop, and the
// platform has put it back. The saver goes on while protected (no program
// but the password ends it) and ends as after a key when not; other windows
// go on.
void SaverWindowLost(HWND window);

// The exit code of saver mode, and of setup mode after the dialog.
constexpr INT16 SAVER_EXIT_CODE = 0;
constexpr INT16 SETUP_EXIT_CODE = 1;
// Saver mode with a settings file that exists but cannot be read: the saver
// does not start (the usual sysexits number for an unreadable input).
constexpr INT16 SETTINGS_UNREADABLE_EXIT_CODE = 66;
