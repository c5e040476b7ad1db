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

// True when path is a directory of userId's own that nobody else can use:
// not a symbolic link, owned by userId, mode exactly 0700. Else false, with
// the reason in *why (when given).
bool IsPrivateDirectory(const std::string& path, unsigned userId, std::string* why);

// Where the lock file lives, the same for every process of the user whatever
// its environment: <runParent>/<uid> when it is a private directory of ours
// (the login manager makes it), else <fallbackParent>/dud-<uid>, made 0700
// when missing and then checked the same way. Empty, with the reason in *why,
// when neither can be used.
std::string InstanceLockDirectory(std::string* why = nullptr,
                                  const std::string& runParent = "/run/user",
                                  const std::string& fallbackParent = "/tmp");

// The lock file for a user and a display name (such as ":0" or "wayland-0");
// characters that cannot stand in a file name are replaced.
std::string InstanceLockPath(const std::string& directory, unsigned userId,
                             const std::string& display);

// Tries to take the lock on the file at path without waiting. On Acquired,
// *fd (when given) is the open descriptor that holds it; closing it releases
// the lock. A path that is a symbolic link, not a regular file or owned by
// someone else is Unavailable.
InstanceLockState TryInstanceLock(const std::string& path, int* fd);

// The desktop display this process shows on, as the lock names it, one name
// however it is spelled: $DISPLAY without its screen number, with a display
// on this machine reduced to ":N" (":N", ":N.0", "unix:N", "localhost:N",
// "unix/:N" and this host's name are one display); else the Wayland socket
// ($WAYLAND_DISPLAY, relative to $XDG_RUNTIME_DIR), named by its file's
// identity; else the backend's name.
std::string CurrentDisplayName(const std::string& backendName);

// The lock's name for an X display name, as CurrentDisplayName gives it;
// hostName is this machine's name.
std::string CanonicalXDisplay(const std::string& display, const std::string& hostName);

// Takes the lock of this user and display for the rest of the process:
// Acquired, HeldByAnother (another saver runs), or Unavailable with the
// reason in *why. Later calls answer the first call's outcome.
InstanceLockState TakeInstanceLock(const std::string& display, std::string* why);

// TakeInstanceLock answered HeldByAnother.
bool AnotherInstanceRuns(const std::string& display);

} // namespace platform
