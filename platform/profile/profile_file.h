// The file side of profile writes and reads: reading a file whole, the
// advisory lock beside it, the atomic replace, and the temporaries that a
// killed write can leave.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform::profile {

// Larger files are not ours to load into memory: they read as missing and
// are never rewritten.
constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

enum class ReadResult { Ok, Missing, Failed };

// Reads a regular file whole, with the status of what was opened. Anything
// else (a directory, a pipe, a device, a file too large) is refused without
// waiting on it; *why says why.
ReadResult ReadWholeFile(const std::string& path, std::string* out, struct stat* st,
                         std::string* why);

std::string DirectoryOf(const std::string& path);

// The file a write goes to: the end of the path's chain of symbolic links,
// which need not exist yet, so that a link stays a link. False for a chain
// that does not end.
bool WriteTarget(const std::string& path, std::string* target);

// Holds the advisory lock ".NAME.lock" beside a file while it lives, so that
// the read-modify-write of one process never overlaps another's. Waits in
// the lock's own queue for another holder, for a bounded time, never for ever.
class ProfileLock {
  public:
    explicit ProfileLock(const std::string& target);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool held() const { return held_; }
    const std::string& why() const { return why_; }

  private:
    int fd_ = -1;
    bool held_ = false;
    std::string why_;
};

// Removes what killed writes left beside the file: regular files of our own
// named as our temporaries. Only under the lock, when no writer is at work.
void RemoveStaleTemporaries(const std::string& target);

// Replaces the file with data: a temporary beside it is written, flushed to
// disk and renamed over it, so that the path holds the old contents or the
// new, never a mix. The temporary has no name until its contents are on
// disk, where the file system allows. A file we create is for its owner
// only; an existing one (old is its status) keeps its mode, owner and group.
bool ReplaceFile(const std::string& target, std::string_view data, const struct stat* old,
                 std::string* why);

} // namespace platform::profile
