// Implements: a host program's signals and the pipe that wakes its wait.
#include "platform/backend/host_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The quit and restart handlers set a flag and write a byte to a pipe, so a wait on its read end
// returns and ordinary code can look at the flags. The quit flag stays set; taking a restart
// request clears that one.
constexpr unsigned kSignalGraceSeconds = 1;

int g_wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t g_quitSignal = 0;
volatile std::sig_atomic_t g_restartSignal = 0;

extern "C" void OnHostQuitSignal(int) {
    g_quitSignal = 1;
    // Unless the process ends first, SIGALRM runs OnHostGraceOver.
    alarm(kSignalGraceSeconds);
    WakeHost();
}

extern "C" void OnHostGraceOver(int) {
    // Skips exit handlers and static destructors, which are not safe to run from a signal handler.
    _exit(0);
}

extern "C" void OnHostRestartSignal(int) {
    g_restartSignal = 1;
    WakeHost();
}

} // namespace

bool MakeHostWakePipe(std::string* error) {
    // Non-blocking, so draining stops when empty and a full pipe cannot stall a handler.
    if (g_wakePipe[0] < 0 && pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool InstallHostSignals(std::string* error) {
    if (!MakeHostWakePipe(error)) return false;
    // Zero flags leave out SA_RESTART, so interrupted blocking calls can fail with EINTR.
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnHostQuitSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = OnHostRestartSignal;
    sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = OnHostGraceOver;
    sigaction(SIGALRM, &sa, nullptr);
    sa.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &sa, nullptr);
    return true;
}

int HostWakeFd() {
    return g_wakePipe[0];
}

void DrainHostWake() {
    char drain[64];
    while (g_wakePipe[0] >= 0 && read(g_wakePipe[0], drain, sizeof drain) > 0) {
    }
}

void WakeHost() {
    // A handler must not change the errno of the code it interrupted.
    int saved = errno;
    if (g_wakePipe[1] >= 0) {
        [[maybe_unused]] ssize_t n = write(g_wakePipe[1], "!", 1);
    }
    errno = saved;
}

bool HostQuitRequested() {
    return g_quitSignal != 0;
}

bool TakeHostRestartRequest() {
    if (!g_restartSignal) return false;
    // Several signals before this point count as one request.
    g_restartSignal = 0;
    return true;
}

bool HostRestartPending() {
    return g_restartSignal != 0;
}

} // namespace platform
