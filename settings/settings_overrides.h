// Settings given for one saver run in place of what the file holds (the host
// front end takes them from its command line). They replace the values read,
// before the saver clamps them, and are never written to the file.
#pragma once

#include "settings/saver_settings_record.h"

#include <optional>

struct SaverSettingsOverrideRecord {
    std::optional<WORD> Beziers;
    std::optional<WORD> Symetry;
    std::optional<WORD> TailLength;
    std::optional<WORD> PenWidth;
    std::optional<WORD> Tweak;
    std::optional<WORD> Effect;
    std::optional<WORD> Shifted;
};

// Replaces each field of settings that the overrides set.
void ApplySaverSettingsOverrides(const SaverSettingsOverrideRecord& overrides,
                                 SaverSettingsRecord* settings);
