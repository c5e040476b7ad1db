// The program's string resources.
#include "resources/string_table.h"

#include "frame/frame_strings.h"

namespace {
// Not all of these are texts to show: the file, section and key names say where settings are
// stored, so changing one would leave existing settings unfound. Texts with %s or %d are format
// strings, whose arguments must keep their number, order and type; the four that report a failed
// read or save take two strings, first the file and then the reason. LoadString cuts a text to the
// caller's buffer, so check that buffer before making a text longer.
constexpr StringResource kStrings[] = {
    {1, "Tolvar Beziers"}, // the saver's name
    {IDS_PROTECTION_KEY, "PWProtected"},
    {IDS_INI_FILE, "control.ini"},
    {IDS_PASSWORD_SECTION, "ScreenSaver"},
    {IDS_PASSWORD_KEY, "Password"},
    {IDS_MISMATCH,
     "The values for New Password and Retype New Password do not match.\n\nTry again."},
    {IDS_CHANGE_PASSWORD_CAPTION, "Change Password"},
    {IDS_OLD_PASSWORD_WRONG,
     "The value for Old Password is not correct.\n\nCheck your screen-saver password, and "
     "then try again."},
    {IDS_SAVER_SECTION, "ScreenSaver.Bez"},
    {IDS_HELP_FAILED,
     "Not enough memory to start Help.\n\nQuit one or more applications to increase "
     "available memory, and then try again."},
    {IDS_HELP_FILE, "control.hlp"},
    {IDS_SETTINGS_NOT_SAVED,
     "The settings could not be saved to %s:\n%s.\n\nThe file is unchanged. Correct the cause "
     "and choose OK in the dialog again, or choose Cancel to close it without saving."},
    {IDS_SETTINGS_UNREADABLE,
     "The settings cannot be read from %s:\n%s.\n\nThe dialog shows the default settings. "
     "Nothing can be saved until the file can be read."},
    {IDS_SELECTION_NOT_SAVED,
     "The selections could not be saved to %s:\n%s.\n\nThe file and the list are unchanged."},
    {IDS_PASSWORD_NOT_SAVED,
     "The password could not be saved to %s:\n%s.\n\nThe stored password is unchanged."},
    {IDS_SELECTIONS_FULL,
     "The list holds %d selections, as many as it can. Delete a selection before you save "
     "another."},
    // The wrong-password notice's caption while the next guess must wait.
    {IDS_GUESS_WAIT, "Try again in %d s"},
};
} // namespace

// The count comes from the array, so a new row needs no change here.
std::span<const StringResource> ProgramStrings() {
    return kStrings;
}
