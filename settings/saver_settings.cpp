// The saver's eight settings in the saver's section of the settings file.
#include "settings/saver_settings.h"

#include "frame/frame_run.h"

namespace {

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
    SaverSettingsRecord& SaverSettings = *settings;
    SaverSettings.Beziers = ReadOne("Beziers", kDefaultBeziers);
    SaverSettings.Symetry = ReadOne("Symetry", kDefaultSymetry);
    SaverSettings.TailLength = ReadOne("TailLength", kDefaultTailLength);
    SaverSettings.PenWidth = ReadOne("PenWidth", kDefaultPenWidth);
    SaverSettings.Tweak = ReadOne("Tweak", kDefaultTweak);
    SaverSettings.Effect = ReadOne("Effect", kDefaultEffect);
    SaverSettings.PWProtected = ReadOne(CurrentRun().strings.protectionKey, kDefaultPWProtected);
    SaverSettings.Shifted = ReadOne("Shifted", kDefaultShifted);
}

void WriteSettingValue(LPCSTR fileName, LPCSTR sectionName, LPCSTR keyName, WORD value) {
    char text[8];
    wsprintf(text, "%u", static_cast<unsigned>(value));
    WritePrivateProfileString(sectionName, keyName, text, fileName);
}

bool SaveSaverSettings(const SaverSettingsRecord* settings) {
    if (!settings) return false;
    const SaverSettingsRecord& SaverSettings = *settings;
    LPCSTR file = CurrentRun().strings.iniFile;
    LPCSTR section = CurrentRun().strings.saverSection;
    // All eight in one replace of the file: never a mix of old and new.
    if (!BeginProfileTransaction(file)) return false;
    WriteSettingValue(file, section, "Beziers", static_cast<WORD>(SaverSettings.Beziers));
    WriteSettingValue(file, section, "Symetry", static_cast<WORD>(SaverSettings.Symetry));
    WriteSettingValue(file, section, "TailLength", static_cast<WORD>(SaverSettings.TailLength));
    WriteSettingValue(file, section, "PenWidth", static_cast<WORD>(SaverSettings.PenWidth));
    WriteSettingValue(file, section, "Effect", static_cast<WORD>(SaverSettings.Effect));
    WriteSettingValue(file, section, "Tweak", static_cast<WORD>(SaverSettings.Tweak));
    WriteSettingValue(file, section, CurrentRun().strings.protectionKey,
                      static_cast<WORD>(SaverSettings.PWProtected));
    WriteSettingValue(file, section, "Shifted", static_cast<WORD>(SaverSettings.Shifted));
    return CommitProfileTransaction() != FALSE;
}

void ClampSaverSettings(SaverSettingsRecord* s) {
    if (!s) return;
    s->Beziers = Clamp(s->Beziers, 1, 20);
    s->Symetry = Clamp(s->Symetry, 1, 32);
    s->TailLength = Clamp(s->TailLength, 1, 100);
    s->PenWidth = Clamp(s->PenWidth, 0, 200);
    s->Tweak = Clamp(s->Tweak, 1, 1000);
    s->Effect = Clamp(s->Effect, 0, 4);
    s->PWProtected = Clamp(s->PWProtected, 0, 1);
    s->Shifted = Clamp(s->Shifted, 0, 1);
}
