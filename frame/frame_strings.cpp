#include "frame/frame_strings.h"

FrameStringsRecord FrameStrings{};
HINSTANCE FrameInstance = 0;

void LoadFrameStrings() {
    LoadString(FrameInstance, IDS_PROTECTION_KEY, FrameStrings.protectionKey,
               sizeof FrameStrings.protectionKey);
    LoadString(FrameInstance, IDS_INI_FILE, FrameStrings.iniFile, sizeof FrameStrings.iniFile);
    LoadString(FrameInstance, IDS_PASSWORD_SECTION, FrameStrings.passwordSection,
               sizeof FrameStrings.passwordSection);
    LoadString(FrameInstance, IDS_PASSWORD_KEY, FrameStrings.passwordKey,
               sizeof FrameStrings.passwordKey);
    LoadString(FrameInstance, IDS_MISMATCH, FrameStrings.mismatchText,
               sizeof FrameStrings.mismatchText);
    LoadString(FrameInstance, IDS_CHANGE_PASSWORD_CAPTION, FrameStrings.changePasswordCaption,
               sizeof FrameStrings.changePasswordCaption);
    LoadString(FrameInstance, IDS_OLD_PASSWORD_WRONG, FrameStrings.oldPasswordWrongText,
               sizeof FrameStrings.oldPasswordWrongText);
    LoadString(FrameInstance, IDS_HELP_FILE, FrameStrings.helpFile, sizeof FrameStrings.helpFile);
    LoadString(FrameInstance, IDS_HELP_FAILED, FrameStrings.helpFailedText,
               sizeof FrameStrings.helpFailedText);
    LoadString(FrameInstance, IDS_SAVER_SECTION, FrameStrings.saverSection,
               sizeof FrameStrings.saverSection);
}
