// The saver's eight settings in the saver's section of the settings file.
#include "settings/saver_settings.h"

#include "frame/frame_run.h"
#include "settings/settings_table.h"

namespace {

LPCSTR KeyOf(const SettingSpec& s) {
    return s.key ? s.key : CurrentRun().strings.protectionKey;
}

INT16 ReadOne(LPCSTR key, INT16 defaultValue) {
    return static_cast<INT16>(GetPrivateProfileInt(CurrentRun().strings.saverSection, key,
                                                   defaultValue, CurrentRun().strings.iniFile));
}

// Judged as the unsigned number the file holds, so that 40000 is too large
// rather than negative.
INT16 Clamp(INT16 value, INT16 low, INT16 high) {
    WORD v = static_cast<WORD>(value);
    if (v < static_cast<WORD>(low)) return low;
    if (v > static_cast<WORD>(high)) return high;
    return value;
}

} // namespace

void ReadSaverSettings(SaverSettingsRecord* settings) {
    if (!settings) return;
    for (const SettingSpec& s : SETTINGS)
        settings->*s.field = ReadOne(KeyOf(s), s.defaultValue);
}

void WriteSettingValue(LPCSTR fileName, LPCSTR sectionName, LPCSTR keyName, WORD value) {
    char text[8];
    wsprintf(text, "%u", static_cast<unsigned>(value));
    WritePrivateProfileString(sectionName, keyName, text, fileName);
}

bool SaveSaverSettings(const SaverSettingsRecord* settings) {
    if (!settings) return false;
    LPCSTR file = CurrentRun().strings.iniFile;
    LPCSTR section = CurrentRun().strings.saverSection;
    // All eight in one replace of the file: never a mix of old and new.
    if (!BeginProfileTransaction(file)) return false;
    for (int n = 0; n < SETTING_COUNT; ++n) {
        const SettingSpec& s = SettingSavedAt(n);
        WriteSettingValue(file, section, KeyOf(s), static_cast<WORD>(settings->*s.field));
    }
    return CommitProfileTransaction() != FALSE;
}

void ClampSaverSettings(SaverSettingsRecord* settings) {
    if (!settings) return;
    for (const SettingSpec& s : SETTINGS)
        settings->*s.field = Clamp(settings->*s.field, s.minimum, s.maximum);
}
