#include "frame/settings_failure.h"

#include "frame/frame_run.h"

namespace {

// The texts hold the file, then the reason; a path longer than this is cut
// so that the message stays within what wsprintf formats.
constexpr int kPathShown = 600;
constexpr int kTextBytes = 1024; // wsprintf's own limit

void ShowFailure(HWND owner, UINT textId, LPCSTR caption) {
    char path[kPathShown + 1];
    char reason[200];
    GetProfileFailure(path, sizeof path, reason, sizeof reason);
    char format[255];
    LoadString(CurrentRun().instance, textId, format, sizeof format);
    char text[kTextBytes];
    wsprintf(text, format, path, reason);
    MessageBox(owner, text, caption, MB_OK | MB_ICONHAND);
}

} // namespace

void ShowSettingsNotSaved(HWND owner, UINT textId, LPCSTR caption) {
    ShowFailure(owner, textId, caption);
}

bool ShowSettingsUnreadable(HWND owner, LPCSTR caption) {
    if (CheckProfileFile(CurrentRun().strings.iniFile) != PROFILE_UNREADABLE) return false;
    ShowFailure(owner, IDS_SETTINGS_UNREADABLE, caption);
    return true;
}
