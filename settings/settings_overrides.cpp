/*
 * Walks the settings table and copies the overrides that are set; PWProtected, whose row has none,
 * stays as read.
 */
#include "settings/settings_overrides.h"

#include "settings/settings_table.h"

void ApplySaverSettingsOverrides(const SaverSettingsOverrideRecord& o, SaverSettingsRecord* s) {
    if (!s) return;
    for (const SettingSpec& spec : SETTINGS)
        if (spec.override && o.*spec.override)
            s->*spec.field = static_cast<INT16>(*(o.*spec.override));
}
