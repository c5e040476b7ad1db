// The saver's eight settings, one row each: how the settings file stores
// it, its default and range, the setup dialog's controls for it, its place
// in a selection and dud-hack's option for it. Reading, saving, clamping,
// the dialog, the selections, the overrides and dud-hack's command line and
// --help all go by this table.
#pragma once

#include "platform/platform.h"
#include "settings/saver_settings_record.h"
#include "settings/settings_overrides.h"
#include "settings/setup_controls.h"

#include <iterator>
#include <optional>

enum class SettingKind {
    Number, // a scroll bar and the box that shows its position
    Effect, // the five effect buttons (EFFECT_BUTTONS)
    Flag,   // a check box: 0 or 1
};

struct SettingSpec {
    // The key in the saver's section; null for the protection flag, whose
    // key is the frame's string (FrameStringsRecord::protectionKey).
    const char* key;
    INT16 SaverSettingsRecord::*field;
    SettingKind kind;
    INT16 defaultValue; // of a missing file, section or key
    // What the dialog allows and the saver clamps to.
    INT16 minimum;
    INT16 maximum;
    INT16 bar, box; // Number: the scroll bar and its box; else 0
    INT16 check;    // Flag: the check box; else 0
    // Where the setting comes in a save of all eight (Effect before Tweak).
    int savedAt;
    // Its place among a selection's values; -1 when selections leave it out.
    int selectionField;
    // dud-hack's option (a Flag has a "no-" option too) and its lines in
    // --help; null when the command line leaves the setting to the file.
    const char* option;
    const char* help;
    const char* offHelp; // the "no-" option's line
    // Where the option's value goes; null along with the option.
    std::optional<WORD> SaverSettingsOverrideRecord::*override;
};

inline constexpr SettingSpec SETTINGS[] = {
    {"Beziers", &SaverSettingsRecord::Beziers, SettingKind::Number, 1, 1, 20, IDC_BEZIERS_BAR,
     IDC_BEZIERS_BOX, 0, 0, 0, "beziers", "curve size", nullptr,
     &SaverSettingsOverrideRecord::Beziers},
    {"Symetry", &SaverSettingsRecord::Symetry, SettingKind::Number, 10, 1, 32, IDC_SYMMETRY_BAR,
     IDC_SYMMETRY_BOX, 0, 1, 1, "symmetry", "copies of the curve about the centre", nullptr,
     &SaverSettingsOverrideRecord::Symetry},
    {"TailLength", &SaverSettingsRecord::TailLength, SettingKind::Number, 100, 1, 100,
     IDC_TRAIL_BAR, IDC_TRAIL_BOX, 0, 2, 2, "trail-length",
     "trail length (at the top, nothing is erased)", nullptr,
     &SaverSettingsOverrideRecord::TailLength},
    {"PenWidth", &SaverSettingsRecord::PenWidth, SettingKind::Number, 12, 0, 200, IDC_PEN_WIDTH_BAR,
     IDC_PEN_WIDTH_BOX, 0, 3, 3, "pen-width", "pen width in pixels", nullptr,
     &SaverSettingsOverrideRecord::PenWidth},
    {"Tweak", &SaverSettingsRecord::Tweak, SettingKind::Number, 15, 1, 1000, IDC_DURATION_BAR,
     IDC_DURATION_BOX, 0, 5, 4, "palette-duration", "seconds each palette is shown", nullptr,
     &SaverSettingsOverrideRecord::Tweak},
    {"Effect", &SaverSettingsRecord::Effect, SettingKind::Effect, 4, 0, 4, 0, 0, 0, 4, 6, "effect",
     "palette effect: ramp, fade, smooth, coarse or random", nullptr,
     &SaverSettingsOverrideRecord::Effect},
    {nullptr, &SaverSettingsRecord::PWProtected, SettingKind::Flag, 0, 0, 1, 0, 0, IDC_PROTECTED, 6,
     -1, nullptr, nullptr, nullptr, nullptr},
    {"Shifted", &SaverSettingsRecord::Shifted, SettingKind::Flag, 1, 0, 1, 0, 0, IDC_SHIFTED, 7, 5,
     "shifted", "each colour channel moves at its own speed", "all colour channels move alike",
     &SaverSettingsOverrideRecord::Shifted},
};

inline constexpr int SETTING_COUNT = static_cast<int>(std::size(SETTINGS));

// How many values a selection holds.
inline constexpr int SELECTION_FIELDS = [] {
    int n = 0;
    for (const SettingSpec& s : SETTINGS)
        n += s.selectionField >= 0 ? 1 : 0;
    return n;
}();

// One row for each field of the record.
static_assert(SETTING_COUNT == sizeof(SaverSettingsRecord) / sizeof(INT16));
static_assert([] {
    for (int i = 0; i < SETTING_COUNT; ++i)
        for (int j = 0; j < i; ++j)
            if (SETTINGS[i].field == SETTINGS[j].field) return false;
    return true;
}());

// Every place of a save, and of a selection, is one setting's.
static_assert([] {
    for (int n = 0; n < SETTING_COUNT; ++n) {
        int saved = 0, selected = 0;
        for (const SettingSpec& s : SETTINGS) {
            saved += s.savedAt == n ? 1 : 0;
            selected += s.selectionField == n ? 1 : 0;
        }
        if (saved != 1 || selected != (n < SELECTION_FIELDS ? 1 : 0)) return false;
    }
    return true;
}());

// The row of a setting.
const SettingSpec& SettingOf(INT16 SaverSettingsRecord::*field);
// The row that comes at place n of a save, or among a selection's values.
const SettingSpec& SettingSavedAt(int n);
const SettingSpec& SettingInSelectionAt(int n);

// Every setting at its default.
SaverSettingsRecord DefaultSettings();
