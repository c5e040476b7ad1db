/*
 * Lets one instance run per user and display, by holding an flock on a file whose name is made
 * from both. CurrentDisplayName reduces the different spellings of a display to one name,
 * InstanceLockDirectory picks a private directory, InstanceLockPath builds the file name and
 * TryInstanceLock takes the lock. TakeInstanceLock joins the last three and remembers its answer
 * for the life of the process. The lock is the flock and not the file's existence, so a file left
 * behind by an ended process blocks nobody.
 */
#include "platform/process/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Long or odd display names must not make an overlong or odd file name.
constexpr std::size_t kMaxDisplayChars = 64;

std::string Describe(const std::string& path, const char* what) {
    return path + " " + what;
}

} // namespace

// Uses lstat, so a link is judged as a link and not by its target. The mode must be exactly 0700,
// special bits included: 0755 fails, and so does 01700. why may be null.
bool IsPrivateDirectory(const std::string& path, unsigned userId, std::string* why) {
    struct stat st {};
    if (path.empty() || path[0] != '/') {
        if (why) *why = "\"" + path + "\" is not an absolute path";
        return false;
    }
    if (lstat(path.c_str(), &st) != 0) {
        if (why) *why = Describe(path, "cannot be read: ") + std::strerror(errno);
        return false;
    }
    const char* fault = nullptr;
    if (S_ISLNK(st.st_mode))
        fault = "is a symbolic link";
    else if (!S_ISDIR(st.st_mode))
        fault = "is not a directory";
    else if (st.st_uid != userId)
        fault = "belongs to another user";
    else if ((st.st_mode & 07777) != 0700)
        fault = "is open to other users (its mode is not 0700)";
    if (fault) {
        if (why) *why = Describe(path, fault);
        return false;
    }
    return true;
}

std::string InstanceLockDirectory(std::string* why, const std::string& runParent,
                                  const std::string& fallbackParent) {
    // Never taken from the environment: two savers of one user must find
    // the same lock, however each was started.
    const unsigned uid = geteuid();
    std::string run = runParent;
    while (run.size() > 1 && run.back() == '/')
        run.pop_back();
    run += '/';
    run += std::to_string(uid);
    // No reason is asked for here, as a missing run directory only means that the fallback is
    // tried. For user 1000 the choices might be /run/user/1000 and then /tmp/dud-1000.
    if (IsPrivateDirectory(run, uid, nullptr)) return run;
    std::string dir = fallbackParent;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir != "/") dir += '/';
    dir += "dud-";
    dir += std::to_string(uid);
    // Made private from the start; one that exists already must be ours and
    // private, or another user could have planted it (and links in it).
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why) *why = Describe(dir, "cannot be made: ") + std::strerror(errno);
        return "";
    }
    if (!IsPrivateDirectory(dir, uid, why)) return "";
    return dir;
}

// Replaces each character outside the plain set, '/' above all, so the display cannot lead to
// another directory. User 1000 on ":0" gets dud-1000-_0.lock.
std::string InstanceLockPath(const std::string& directory, unsigned userId,
                             const std::string& display) {
    std::string safe;
    for (char c : display) {
        if (safe.size() >= kMaxDisplayChars) break;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-';
        safe += plain ? c : '_';
    }
    if (safe.empty()) safe = "none";
    std::string dir = directory;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir != "/") dir += '/';
    return dir + "dud-" + std::to_string(userId) + "-" + safe + ".lock";
}

// With a null fd the lock is given up again before returning, so the call only tests whether it
// could be had. Otherwise the caller owns the descriptor, and closing it frees the lock.
InstanceLockState TryInstanceLock(const std::string& path, int* fd) {
    if (fd) *fd = -1;
    // O_NOFOLLOW: in a shared directory such as /tmp another user could
    // plant a link to one of our files.
    int f = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (f < 0) return InstanceLockState::Unavailable;
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the file examined is the very one that
    // gets locked.
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(f);
        return InstanceLockState::Unavailable;
    }
    int rc;
    do {
        rc = flock(f, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Kept before close, which may change errno.
        int err = errno;
        close(f);
        return err == EWOULDBLOCK ? InstanceLockState::HeldByAnother
                                  : InstanceLockState::Unavailable;
    }
    if (fd) {
        *fd = f;
    } else {
        close(f);
    }
    return InstanceLockState::Acquired;
}

// Gives one name to the spellings of one X display: ":0.1", "unix:0" and "localhost:00" all become
// ":0", while "tcp/Other:0" becomes "other:0" unless that is this host. What does not parse comes
// back unchanged.
std::string CanonicalXDisplay(const std::string& display, const std::string& hostName) {
    std::string rest = display;
    std::string protocol;
    // "protocol/host:N" names the transport; a leading '/' is a socket path.
    std::size_t slash = rest.find('/');
    // The last colon, because an IPv6 host has colons of its own: "::1:0" is host "::1", number 0.
    std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return display;
    if (slash != std::string::npos && slash != 0 && slash < colon) {
        protocol = rest.substr(0, slash);
        rest.erase(0, slash + 1);
        // Moves the colon along with the erased prefix: in "unix/box:0" it goes from 8 to 8 - 5 =
        // 3.
        colon -= slash + 1;
    }
    std::string host = rest.substr(0, colon);
    std::string number = rest.substr(colon + 1);
    // ":0" and ":0.0" are the same display; only the screen differs.
    if (std::size_t dot = number.find('.'); dot != std::string::npos) number.erase(dot);
    // At most nine digits, so stoul cannot overflow; going through a number drops leading zeros.
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return display;
    number = std::to_string(std::stoul(number));
    std::string lower = host;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string me = hostName;
    for (char& c : me)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool local = lower.empty() || lower == "unix" || lower == "localhost" ||
                       lower == "127.0.0.1" || lower == "::1" || lower == "[::1]" ||
                       (!me.empty() && lower == me) ||
                       ((protocol == "unix" || protocol == "local") && lower.front() != '/');
    if (local) return ":" + number;
    return lower + ":" + number;
}

std::string CurrentDisplayName(const std::string& backendName) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        // Zeroed and filled to one byte less than its size, so even a cut-off host name stays
        // terminated.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
        return CanonicalXDisplay(display, host);
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') {
        // A relative name is a socket in the runtime directory; the socket
        // file itself is the display, whatever path leads to it.
        std::string path = wayland;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (path[0] != '/' && runtime && *runtime) path = std::string(runtime) + "/" + path;
        struct stat st {};
        if (path[0] == '/' && stat(path.c_str(), &st) == 0)
            return "wayland-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
        return wayland;
    }
    return backendName;
}

InstanceLockState TakeInstanceLock(const std::string& display, std::string* why) {
    // Decided once, by the first call's display; later calls ignore theirs. Trying again would
    // open the file anew, and flock would then refuse this process because of its own lock.
    static std::optional<InstanceLockState> decided;
    static std::string decidedWhy;
    if (!decided) {
        std::string dir = InstanceLockDirectory(&decidedWhy);
        if (dir.empty()) {
            decided = InstanceLockState::Unavailable;
        } else {
            std::string path = InstanceLockPath(dir, geteuid(), display);
            // The descriptor stays open, and so the lock held, until the
            // process ends.
            int fd = -1;
            decided = TryInstanceLock(path, &fd);
            if (*decided == InstanceLockState::Unavailable)
                decidedWhy = path + " cannot be used as a lock (a link, not a plain file of ours, "
                                    "or not writable)";
        }
    }
    if (why) *why = decidedWhy;
    return *decided;
}

// Asking also claims: if the lock is free, this process holds it from now on. A lock that is
// unavailable counts as no other instance.
bool AnotherInstanceRuns(const std::string& display) {
    return TakeInstanceLock(display, nullptr) == InstanceLockState::HeldByAnother;
}

} // namespace platform
