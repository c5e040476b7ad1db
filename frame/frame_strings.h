// The frame's texts, loaded from the string resources into fixed buffers.
#pragma once

#include "platform/platform.h"

struct FrameStringsRecord {
    char protectionKey[22];
    char iniFile[13];
    char passwordSection[22];
    char passwordKey[16];
    char mismatchText[255];
    char changePasswordCaption[30];
    char oldPasswordWrongText[255];
    char saverSection[40];
    char helpFailedText[255];
    char helpFile[13];
};

// String resource numbers of the frame's texts.
enum FrameStringId : UINT {
    IDS_PROTECTION_KEY = 1000,
    IDS_INI_FILE = 1001,
    IDS_PASSWORD_SECTION = 1002,
    IDS_PASSWORD_KEY = 1003,
    IDS_MISMATCH = 1004,
    IDS_CHANGE_PASSWORD_CAPTION = 1005,
    IDS_OLD_PASSWORD_WRONG = 1006,
    IDS_SAVER_SECTION = 1007,
    IDS_HELP_FAILED = 1008,
    IDS_HELP_FILE = 1009,
    // Not loaded into the run's strings: each is loaded where it is shown.
    IDS_SETTINGS_NOT_SAVED = 1010,
    IDS_SETTINGS_UNREADABLE = 1011,
    IDS_SELECTION_NOT_SAVED = 1012,
    IDS_PASSWORD_NOT_SAVED = 1013,
    IDS_SELECTIONS_FULL = 1014,
    IDS_GUESS_WAIT = 1015,
};

// Loads all ten texts of the run under way (FrameRun::strings) with its
// instance.
void LoadFrameStrings();
