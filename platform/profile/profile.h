// Internals of the profile (INI) file calls, for the platform and its tests.
#pragma once

#include <string>

namespace platform {

// The platform's Windows directory: $DUD_WINDIR when set and not empty, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/dud. Empty when none can be found.
std::string WindowsDirectory();

// The path a profile file name stands for: a bare name lives in the Windows
// directory; a name with a slash is taken as given.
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
    Synced,      // flushed, not yet renamed
    Renamed,     // the new file is in place
};
// Called at each stage of every replace; null switches it off.
void SetProfileStageHook(void (*hook)(ProfileStage stage));

} // namespace platform
