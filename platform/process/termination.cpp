#include "platform/process/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Long enough for windows to be destroyed, the desktop given back and the
// exit's own work done (a sanitizer build checks for leaks then, about a
// second on a loaded machine); short enough that a stuck program is gone
// before a session manager gives up.
constexpr long kGraceMs = 5000;

std::atomic<bool> g_requested{false};
std::atomic<void (*)()> g_wake{nullptr};

sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void* Watch(void*) {
    sigset_t set = TerminationSignals();
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    g_requested = true;
    if (auto wake = g_wake.load()) wake();
    // A second signal, or the grace period, ends the process as it is. No
    // destructor runs: one of them may be what is stuck.
    timespec grace{kGraceMs / 1000, (kGraceMs % 1000) * 1000000L};
    while (sigtimedwait(&set, nullptr, &grace) < 0 && errno == EINTR) {
    }
    _exit(128 + sig);
}

} // namespace

void WatchTerminationSignals() {
    static bool started = false;
    if (started) return;
    started = true;
    sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &Watch, nullptr) == 0) {
        pthread_detach(thread);
    } else {
        // Without the thread the signals keep their usual effect.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void SetTerminationWake(void (*wake)()) {
    g_wake = wake;
}

bool TerminationRequested() {
    return g_requested;
}

} // namespace platform
