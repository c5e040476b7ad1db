#include "platform/process/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsUsableDirectory(const char* path) {
    if (path == nullptr || path[0] != '/') return false;
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Long or odd display names must not make an overlong or odd file name.
constexpr std::size_t kMaxDisplayChars = 64;

} // namespace

std::string InstanceLockDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsUsableDirectory(runtime)) return runtime;
    return "/tmp";
}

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

InstanceLockState TryInstanceLock(const std::string& path, int* fd) {
    if (fd) *fd = -1;
    // O_NOFOLLOW: in a shared directory such as /tmp another user could
    // plant a link to one of our files.
    int f = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (f < 0) return InstanceLockState::Unavailable;
    struct stat st {};
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(f);
        return InstanceLockState::Unavailable;
    }
    int rc;
    do {
        rc = flock(f, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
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

std::string CurrentDisplayName(const std::string& backendName) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        // ":0" and ":0.0" are the same display; only the screen differs.
        std::string name = display;
        std::size_t colon = name.rfind(':');
        std::size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
        if (colon != std::string::npos && dot != std::string::npos) name.erase(dot);
        return name;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') return wayland;
    return backendName;
}

bool AnotherInstanceRuns(const std::string& display) {
    static int decided = -1; // -1 not asked yet, else the answer
    if (decided >= 0) return decided != 0;
    std::string path = InstanceLockPath(InstanceLockDirectory(), geteuid(), display);
    int fd = -1;
    // The descriptor stays open, and so the lock held, until the process
    // ends. A lock that cannot be used at all never keeps the saver from
    // starting.
    decided = TryInstanceLock(path, &fd) == InstanceLockState::HeldByAnother ? 1 : 0;
    return decided != 0;
}

} // namespace platform
