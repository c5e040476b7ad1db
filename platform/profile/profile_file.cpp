#include "platform/profile/profile_file.h"

#include "platform/profile/profile.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

ProfileFault activeFault = ProfileFault::None;
void (*stageHook)(ProfileStage) = nullptr;
// Long enough for any writer at work on a loaded machine (a write takes
// milliseconds); a holder past it is keeping the lock, not using it.
constexpr long kDefaultLockWaitMs = 10000;
long lockWaitMs = kDefaultLockWaitMs;

} // namespace

void SetProfileLockWait(long milliseconds) {
    lockWaitMs = milliseconds > 0 ? milliseconds : kDefaultLockWaitMs;
}

void SetProfileFault(ProfileFault fault) {
    activeFault = fault;
}
void SetProfileStageHook(void (*hook)(ProfileStage)) {
    stageHook = hook;
}

} // namespace platform

namespace platform::profile {

namespace {

void Reached(ProfileStage stage) {
    if (stageHook) stageHook(stage);
}

bool Faulty(ProfileFault fault) {
    if (activeFault != fault) return false;
    errno = EIO;
    return true;
}

std::string BaseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Temporaries are ".NAME." and six letters or digits.
constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = "." + base + ".";
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::strchr(kSuffixChars, name[i]) || name[i] == '\0') return false;
    return true;
}

std::string TemporaryName(const std::string& base) {
    static unsigned long long counter = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long v = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^
                           static_cast<unsigned long long>(getpid()) << 20 ^ ++counter * 40503u;
    std::string name = "." + base + ".";
    for (std::size_t i = 0; i < kSuffixLength; ++i, v /= sizeof kSuffixChars - 1)
        name += kSuffixChars[v % (sizeof kSuffixChars - 1)];
    return name;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Gives the unnamed temporary a name beside the file.
bool LinkTemporary(int fd, int dfd, const std::string& base, std::string* name) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = TemporaryName(base);
        if (linkat(AT_FDCWD, proc, dfd, name->c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno == ENOENT && linkat(fd, "", dfd, name->c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

int CreateNamedTemporary(int dfd, const std::string& base, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = TemporaryName(base);
        int fd =
            openat(dfd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// One try at the replace; unnamed asks for a temporary without a name.
enum class Outcome { Done, Failed, NoUnnamed };
Outcome TryReplace(int dfd, const std::string& base, std::string_view data, const struct stat* old,
                   bool unnamed, std::string* why) {
    std::string name;
    int fd = -1;
    if (Faulty(ProfileFault::CreateTemp)) {
        *why = Reason("cannot create a temporary file");
        return Outcome::Failed;
    }
    if (unnamed) {
        fd = openat(dfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return Outcome::NoUnnamed;
    } else {
        fd = CreateNamedTemporary(dfd, base, &name);
        if (fd < 0) {
            *why = Reason("cannot create a temporary file");
            return Outcome::Failed;
        }
    }
    Reached(ProfileStage::TempCreated);
    bool ok = true;
    if (old) {
        // Owner and group stay; a write by the superuser must not hand the
        // user's file to it. Where this cannot be done, the rest still can.
        if (old->st_uid != geteuid() || old->st_gid != getegid())
            (void)!fchown(fd, old->st_uid, old->st_gid);
    }
    ok = fchmod(fd, old ? old->st_mode & 07777 : 0600) == 0;
    if (!ok) *why = Reason("cannot set the mode");
    auto wrote = [&](std::string_view part) {
        if (!Faulty(ProfileFault::Write) && WriteAll(fd, part)) return true;
        *why = Reason("cannot write");
        return false;
    };
    ok = ok && wrote(data.substr(0, data.size() / 2));
    if (ok) Reached(ProfileStage::HalfWritten);
    ok = ok && wrote(data.substr(data.size() / 2));
    if (ok) Reached(ProfileStage::Written);
    if (ok && (Faulty(ProfileFault::Sync) || fsync(fd) != 0)) {
        *why = Reason("cannot flush to disk");
        ok = false;
    }
    if (ok) Reached(ProfileStage::Synced);
    if (ok && unnamed && !LinkTemporary(fd, dfd, base, &name)) {
        close(fd);
        return Outcome::NoUnnamed;
    }
    if (ok) Reached(ProfileStage::Linked);
    if (close(fd) != 0 && ok) {
        *why = Reason("cannot write");
        ok = false;
    }
    if (ok &&
        (Faulty(ProfileFault::Rename) || renameat(dfd, name.c_str(), dfd, base.c_str()) != 0)) {
        *why = Reason("cannot replace the file");
        ok = false;
    }
    if (!ok) {
        if (!name.empty()) unlinkat(dfd, name.c_str(), 0);
        return Outcome::Failed;
    }
    // The rename itself reaches the disk with the directory.
    fsync(dfd);
    Reached(ProfileStage::Renamed);
    return Outcome::Done;
}

} // namespace

ReadResult ReadWholeFile(const std::string& path, std::string* out, struct stat* st,
                         std::string* why) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        *why = Reason("cannot open");
        return ReadResult::Failed;
    }
    struct stat own;
    if (!st) st = &own;
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) ||
        static_cast<std::size_t>(st->st_size) > kMaxFileBytes) {
        *why = S_ISDIR(st->st_mode)    ? "it is a directory"
               : !S_ISREG(st->st_mode) ? "it is not a regular file"
                                       : "it is larger than 16 MiB";
        close(fd);
        return ReadResult::Failed;
    }
    out->reserve(static_cast<std::size_t>(st->st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            *why = Reason("cannot read");
            close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out->append(buf, static_cast<std::size_t>(n));
        if (out->size() > kMaxFileBytes) {
            *why = "it is larger than 16 MiB";
            close(fd);
            return ReadResult::Failed;
        }
    }
    close(fd);
    return ReadResult::Ok;
}

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteTarget(const std::string& path, std::string* target) {
    std::string p = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = p; // a file, or nothing yet: the write creates it
            return true;
        }
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        ssize_t n = readlink(p.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return false;
        std::string next(link.data(), static_cast<std::size_t>(n));
        if (next.empty()) return false;
        p = next.front() == '/' ? next : DirectoryOf(p) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

namespace {

// A wait for the lock that the caller may give up. The thread sleeps in a
// blocking flock on a descriptor of the lock's own open file, so it is queued
// by the kernel and takes the lock the moment the holder lets go, however
// loaded the machine is. A caller that gives up leaves the thread to it: its
// descriptor is closed as soon as it gets the lock, which lets go again.
struct LockWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int error = 0;
};

void WaitForLock(std::shared_ptr<LockWait> wait, int fd) {
    int error = 0;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
    }
    std::lock_guard<std::mutex> hold(wait->mutex);
    wait->finished = true;
    wait->error = error;
    // Both descriptors share one open file and its lock: closing this one
    // keeps the lock while the caller's stays open, and lets go of it when
    // the caller has already closed its own.
    close(fd);
    wait->done.notify_all();
}

} // namespace

ProfileLock::ProfileLock(const std::string& target) {
    const std::string dir = DirectoryOf(target);
    // Built by appending: GCC 12 warns falsely on a literal + string here.
    std::string name = ".";
    name.append(BaseName(target)).append(".lock");
    const std::string path = dir + "/" + name;
    fd_ =
        open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    // A lock is taken just as well through a descriptor open for reading.
    if (fd_ < 0 && errno == EACCES) {
        fd_ = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        // No lock file to read: the first refusal, to create one, is the cause.
        if (fd_ < 0 && errno == ENOENT) errno = EACCES;
    }
    if (fd_ < 0) {
        why_ = Reason(std::string("cannot create or open its lock file ").append(name).c_str());
        return;
    }
    struct stat st, dst;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = std::string("its lock file ").append(name).append(" is not a regular file");
        return;
    }
    // The superuser's lock file in a user's directory stays usable by that user.
    if (geteuid() == 0 && st.st_uid == 0 && stat(dir.c_str(), &dst) == 0 && dst.st_uid != 0)
        (void)!fchown(fd_, dst.st_uid, dst.st_gid);

    int error = 0;
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
    }
    error = errno;
    if (error == EWOULDBLOCK) {
        int waiterFd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (waiterFd < 0) {
            why_ = Reason("cannot wait for its lock");
            return;
        }
        auto wait = std::make_shared<LockWait>();
        try {
            std::thread(WaitForLock, wait, waiterFd).detach();
        } catch (const std::system_error&) {
            close(waiterFd);
            why_ = "cannot wait for its lock: no thread to wait on";
            return;
        }
        std::unique_lock<std::mutex> hold(wait->mutex);
        if (!wait->done.wait_for(hold, std::chrono::milliseconds(lockWaitMs),
                                 [&] { return wait->finished; })) {
            why_ = std::string("another program has held its lock file ")
                       .append(name)
                       .append(" for ")
                       .append(lockWaitMs % 1000 == 0 ? std::to_string(lockWaitMs / 1000) + " s"
                                                      : std::to_string(lockWaitMs) + " ms");
            return; // the destructor closes ours; the thread's goes when it is done
        }
        error = wait->error;
        if (error == 0) {
            held_ = true;
            return;
        }
    }
    if (error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) {
        held_ = true; // a file system without locks: as good as it gets
        return;
    }
    errno = error;
    why_ = Reason(std::string("cannot lock its lock file ").append(name).c_str());
}

ProfileLock::~ProfileLock() {
    if (fd_ >= 0) close(fd_); // closing lets go of the lock
}

void RemoveStaleTemporaries(const std::string& target) {
    const std::string base = BaseName(target);
    DIR* d = opendir(DirectoryOf(target).c_str());
    if (!d) return;
    const int dfd = dirfd(d);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!IsTemporaryName(name, base)) continue;
        struct stat st;
        if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlinkat(dfd, name.c_str(), 0);
    }
    closedir(d);
}

bool ReplaceFile(const std::string& target, std::string_view data, const struct stat* old,
                 std::string* why) {
    const std::string base = BaseName(target);
    int dfd = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        *why = Reason("cannot open its directory");
        return false;
    }
    Outcome outcome = TryReplace(dfd, base, data, old, true, why);
    if (outcome == Outcome::NoUnnamed) outcome = TryReplace(dfd, base, data, old, false, why);
    close(dfd);
    return outcome == Outcome::Done;
}

} // namespace platform::profile
