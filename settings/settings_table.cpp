/*
 * Searches the settings table row by row for a field or a place, and builds a record from its
 * defaults.
 */
#include "settings/settings_table.h"

const SettingSpec& SettingOf(INT16 SaverSettingsRecord::*field) {
    for (const SettingSpec& s : SETTINGS)
        if (s.field == field) return s;
    return SETTINGS[0]; // every field has its row
}

const SettingSpec& SettingSavedAt(int n) {
    for (const SettingSpec& s : SETTINGS)
        if (s.savedAt == n) return s;
    return SETTINGS[0];
}

const SettingSpec& SettingInSelectionAt(int n) {
    for (const SettingSpec& s : SETTINGS)
        if (s.selectionField == n) return s;
    // An n of 7 or more gets the Beziers row, while -1 finds the protection flag's row above.
    return SETTINGS[0];
}

SaverSettingsRecord DefaultSettings() {
    SaverSettingsRecord d{};
    for (const SettingSpec& s : SETTINGS)
        d.*s.field = s.defaultValue;
    return d;
}
