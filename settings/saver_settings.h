// The saver's eight stored settings and their store in the settings file.
#pragma once

#include "platform/platform.h"
#include "settings/saver_settings_record.h"

// Reads all eight keys of the saver's section into the record, taking each
// value as the file gives it, and a missing one as its default
// (settings/settings_table.h). The run's strings must be loaded.
void ReadSaverSettings(SaverSettingsRecord* settings);

// Stores value as unsigned decimal text under keyName. Failures are ignored.
void WriteSettingValue(LPCSTR fileName, LPCSTR sectionName, LPCSTR keyName, WORD value);

// Writes all eight settings of the record, in the order the setup dialog
// saves them (Effect before Tweak), as one replace of the file. False when
// the file was not written; GetProfileFailure tells why.
bool SaveSaverSettings(const SaverSettingsRecord* settings);

// Brings every field into the range the setup dialog allows (the table's), so that a
// hand-edited file cannot crash or hang the drawing. Values are judged as the
// unsigned numbers the file holds: one above the range becomes its maximum.
// The saver applies this to its copy; the setup dialog shows what was read.
void ClampSaverSettings(SaverSettingsRecord* settings);
