/*
 * Copies the frame's string resources into the current run's fixed buffers, from which the
 * password code and the help filter take their names. The run's instance must be set first, since
 * the resources are looked up through it.
 */
#include "frame/frame_strings.h"

#include "frame/frame_run.h"

void LoadFrameStrings() {
    FrameStringsRecord& s = CurrentRun().strings;
    const HINSTANCE instance = CurrentRun().instance;
    // Each buffer is a char array, so sizeof is its capacity in characters.
    LoadString(instance, IDS_PROTECTION_KEY, s.protectionKey, sizeof s.protectionKey);
    LoadString(instance, IDS_INI_FILE, s.iniFile, sizeof s.iniFile);
    LoadString(instance, IDS_PASSWORD_SECTION, s.passwordSection, sizeof s.passwordSection);
    LoadString(instance, IDS_PASSWORD_KEY, s.passwordKey, sizeof s.passwordKey);
    LoadString(instance, IDS_MISMATCH, s.mismatchText, sizeof s.mismatchText);
    LoadString(instance, IDS_CHANGE_PASSWORD_CAPTION, s.changePasswordCaption,
               sizeof s.changePasswordCaption);
    LoadString(instance, IDS_OLD_PASSWORD_WRONG, s.oldPasswordWrongText,
               sizeof s.oldPasswordWrongText);
    LoadString(instance, IDS_HELP_FILE, s.helpFile, sizeof s.helpFile);
    LoadString(instance, IDS_HELP_FAILED, s.helpFailedText, sizeof s.helpFailedText);
    LoadString(instance, IDS_SAVER_SECTION, s.saverSection, sizeof s.saverSection);
}
