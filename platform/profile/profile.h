// Internals of the profile (INI) file calls, for the platform and its tests.
//
// How the calls read a file: section and key names compare without regard to
// case; only the first section of a name and the first line of a key count;
// lines without "=" and comment lines (";") are skipped; values lose their
// surrounding blanks. GetPrivateProfileInt skips blanks, then reads the digits
// that follow as an unsigned number kept to 16 bits: "70000" reads as 4464,
// and text that starts with anything else, a sign included, reads as 0
// ("-5", "+5", "abc"); only an absent key gives the default.
//
// How they write: only the changed line (or one added line at the end of its
// section, or a new section at the end of the file) differs; the file's line
// endings and a missing final newline stay. Deleting a key removes every line
// of it in its section, so that it reads as absent afterwards; deleting a
// section removes every section of that name. Names or texts that would break
// the line ("\n", and "\r", "=" or "]" in a name) are refused, and so are writes
// to a file that the caller may not write to (a read-only file).
//
// How a write reaches the file: under an advisory lock beside it
// (".control.ini.lock"), the file is read once, changed in memory and
// replaced by a temporary written beside it, flushed and renamed over it, so
// that concurrent writers lose nothing and the file is always the whole old
// or the whole new state. A write through a symbolic link changes the link's
// target; owner, group and mode stay. A file that cannot be written costs
// one line on stderr and the call's failure value.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where the settings files live: $DUD_WINDIR when set and not empty, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/dud. Empty when none can be found.
std::string SettingsDirectory();

// The path a profile file name stands for: a bare name lives in the
// settings directory; a name with a slash is taken as given.
std::string ResolveProfilePath(const char* file);

// Fault injection for the atomic replace. Each fault makes the next writes
// fail at that point until it is cleared with ProfileFault::None.
enum class ProfileFault {
    None,
    CreateTemp, // the temporary file cannot be created
    Write,      // writing its contents fails (a full disk)
    Sync,       // flushing it to disk fails
    Rename,     // moving it over the old file fails
};
void SetProfileFault(ProfileFault fault);

// Points of the atomic replace at which a test may stop the process, to show
// that a crash there leaves the old file or the new one, never a mix.
enum class ProfileStage {
    TempCreated, // the temporary file exists, empty
    HalfWritten, // half of the new contents are in it
    Written,     // all of them, not yet flushed
    Synced,      // flushed, not yet named
    Linked,      // named beside the file, not yet renamed over it
    Renamed,     // the new file is in place
};
// Called at each stage of every replace; null switches it off.
void SetProfileStageHook(void (*hook)(ProfileStage stage));

// How long a write waits for another holder of the file's lock before it
// gives up (10 s); 0 or less restores that.
void SetProfileLockWait(long milliseconds);

// Several changes to one profile file made as one: at Commit the file is
// read once under its lock, the changes are applied in memory in the order
// given, and the result replaces the file once. Each change means what
// WritePrivateProfileString with the same arguments means.
class ProfileTransaction {
  public:
    explicit ProfileTransaction(const char* file);
    // Queues a change: text null deletes the key, key null the section.
    // False, with nothing queued, for a change that the call would refuse.
    bool Write(const char* section, const char* key, const char* text);
    // TRUE's meaning as the call gives it: the file holds every change.
    bool Commit();

  private:
    struct Change {
        std::string section;
        std::optional<std::string> key, text;
    };
    std::string file_;
    std::vector<Change> changes_;
};

// For tests of the read cache: the clock that tells whether a file's times
// have settled (null for the real clock), and how many parses reads took.
void SetProfileCacheClock(timespec (*now)());
unsigned long ProfileParseCount();

} // namespace platform
