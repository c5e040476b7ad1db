// The program: works out whether another saver runs on this display,
// installs the backend and hands the command line to the entry routine.
#include "frame/entry.h"
#include "platform/backend/choose_backend.h"
#include "platform/process/instance_lock.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sysexits.h>

namespace {

// The program's instance handle; the platform needs only that it is not
// none. A previous instance is reported as another nonzero handle.
constexpr HINSTANCE kInstance = 1;
constexpr HINSTANCE kPreviousInstance = 2;

} // namespace

int main(int argc, char** argv) {
    // Typed passwords pass through this process's memory: no core dump and
    // no debugger of another process may read them.
    prctl(PR_SET_DUMPABLE, 0);

    // The arguments after the program name, joined by single blanks, are the
    // one command-line text that the entry routine compares whole.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }

    std::string error;
    const platform::BackendEntry* backend = platform::ChosenBackend(&error);
    if (!backend) {
        std::fprintf(stderr, "dud: %s\n", error.c_str());
        return EX_UNAVAILABLE;
    }

    // Only savers take the lock: an open setup dialog must never keep the
    // screen from being blanked (and locked, with a password). A display
    // private to the process has no previous instance. The lock is settled
    // before the display is touched, so that a second saver leaves the
    // running one's display alone.
    bool another = IsSaverCommandLine(commandLine.c_str()) && !backend->privateDisplay &&
                   platform::AnotherInstanceRuns(platform::CurrentDisplayName(backend->name));

    if (!platform::InstallChosenBackend(*backend, &error)) {
        if (error.empty()) error = "no display backend could be started";
        std::fprintf(stderr, "dud: %s\n", error.c_str());
        return EX_UNAVAILABLE;
    }

    return SaverEntry(kInstance, another ? kPreviousInstance : 0, commandLine.c_str(),
                      SW_SHOWNORMAL);
}
