// The saver's eight stored settings and their store in the settings file.
#pragma once

#include "platform/platform.h"
#include "settings/saver_settings_record.h"

// Defaults of a missing file, section or key.
constexpr INT16 kDefaultBeziers = 1;
constexpr INT16 kDefaultSymetry = 10;
constexpr INT16 kDefaultTailLength = 100;
constexpr INT16 kDefaultPenWidth = 12;
constexpr INT16 kDefaultTweak = 15;
constexpr INT16 kDefaultEffect = 4;
constexpr INT16 kDefaultPWProtected = 0;
constexpr INT16 kDefaultShifted = 1;

// Reads all eight keys of the saver's section into the record, taking each
// value as the file gives it. The run's strings must be loaded.
void ReadSaverSettings(SaverSettingsRecord* settings);

// Stores value as unsigned decimal text under keyName. Failures are ignored.
void WriteSettingValue(LPCSTR fileName, LPCSTR sectionName, LPCSTR keyName, WORD value);

// Writes all eight settings of the record, in the order the setup dialog
// saves them (Effect before Tweak), as one replace of the file. False when
// the file was not written; GetProfileFailure tells why.
bool SaveSaverSettings(const SaverSettingsRecord* settings);

// Brings every field into the range the setup dialog allows, so that a
// hand-edited file cannot crash or hang the drawing. Values are judged as the
// unsigned numbers the file holds: one above the range becomes its maximum.
// The saver applies this to its copy; the setup dialog shows what was read.
void ClampSaverSettings(SaverSettingsRecord* settings);
