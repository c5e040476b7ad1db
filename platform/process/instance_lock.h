// One saver per user and display: a lock on a file that the kernel drops
// when the process ends, however it ends, so a crash never leaves a stale
// lock behind.
#pragma once

#include <string>

namespace platform {

enum class InstanceLockState {
    Acquired,      // this process holds the lock
    HeldByAnother, // another process of this user on this display holds it
    Unavailable,   // the lock file cannot be used; nothing is known of others
};

// Where the lock file lives: $XDG_RUNTIME_DIR when it names an absolute
// directory, else /tmp.
std::string InstanceLockDirectory();

// The lock file for a user and a display name (such as ":0" or "wayland-0");
// characters that cannot stand in a file name are replaced.
std::string InstanceLockPath(const std::string& directory, unsigned userId,
                             const std::string& display);

// Tries to take the lock on the file at path without waiting. On Acquired,
// *fd (when given) is the open descriptor that holds it; closing it releases
// the lock. A path that is a symbolic link, not a regular file or owned by
// someone else is Unavailable.
InstanceLockState TryInstanceLock(const std::string& path, int* fd);

// The desktop display this process shows on, as the lock names it:
// $DISPLAY (without its screen number), else $WAYLAND_DISPLAY, else the
// backend's name.
std::string CurrentDisplayName(const std::string& backendName);

// Takes the lock of this user and display for the rest of the process;
// answers true when another process already holds it. Later calls answer
// the first call's outcome.
bool AnotherInstanceRuns(const std::string& display);

} // namespace platform
