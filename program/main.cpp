// The program: works out whether another saver runs on this display,
// installs the backend and hands the command line to the entry routine.
#include "platform/backend/table/choose_backend.h"
#include "platform/core/window_lost.h"
#include "platform/process/exit_codes.h"
#include "platform/process/instance_lock.h"
#include "platform/process/termination.h"
#include "program/entry.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>

namespace {

// The program's instance handle; the platform needs only that it is not
// none. A previous instance is reported as another nonzero handle.
constexpr HINSTANCE kInstance = 1;
constexpr HINSTANCE kPreviousInstance = 2;

// How long the saver waits for another program to let go of the keyboard
// (a menu that was open when it started), as other screen lockers do.
constexpr std::uint32_t kGrabWaitMs = 3000;

constexpr const char kUsage[] =
    "usage: dud [/s | /c]\n"
    "The Tolvar Beziers screen saver and its Bezier Setup dialog.\n"
    "\n"
    "  /s, -s, s     run the saver on every monitor; a key, a button or a pointer\n"
    "                movement ends it (after the password, when protection is on)\n"
    "  /c, -c, c     open the Bezier Setup dialog (so does no argument, or any other)\n"
    "  --help, -h    print this and exit\n"
    "  --version     print the version and exit\n"
    "\n"
    "Settings live in control.ini in $DUD_WINDIR, else ${XDG_CONFIG_HOME:-~/.config}/dud.\n"
    "Exit codes: 0 after the saver, 1 after the setup dialog, 69 no display to run on,\n"
    "73 the saver's lock cannot be had, 74 the display connection broke, 75 another\n"
    "program keeps the keyboard grabbed. For screen-saver hosts see dud-hack(6x);\n"
    "more in dud(6).\n";

} // namespace

int main(int argc, char** argv) {
    // Asking for help or the version is answered before anything else, and
    // needs no display. Only these three whole lines: every other line keeps
    // the classic meaning (the saver, else the setup dialog).
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("dud %s\n", DUD_VERSION);
        return 0;
    }
    // Typed passwords pass through this process's memory: no core dump and
    // no debugger of another process may read them.
    prctl(PR_SET_DUMPABLE, 0);
    // A closed pipe (stderr, or a socket) is an error to handle where it is
    // written, never the end of the screen lock.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread starts, so that every thread leaves the signals to
    // the watch.
    platform::WatchTerminationSignals();

    // The arguments after the program name, joined by single blanks, are the
    // one command-line text that the entry routine compares whole.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }

    std::string error;
    const bool saver = IsSaverCommandLine(commandLine.c_str());
    const platform::BackendEntry* backend = platform::ChosenBackend(&error, saver);
    if (!backend) {
        std::fprintf(stderr, "dud: %s\n", error.c_str());
        return platform::kExitNoDisplay;
    }
    // The Wayland backend shows full-screen windows only: a dialog there
    // would never appear.
    if (!saver && std::string(backend->name) == "wayland") {
        std::fprintf(stderr, "dud: the Wayland backend draws only the saver; the dialogs need X11 "
                             "(DUD_BACKEND=sdl)\n");
        return platform::kExitNoDisplay;
    }

    // Only savers take the lock: an open setup dialog must never keep the
    // screen from being blanked (and locked, with a password). A display
    // private to the process has no previous instance. The lock is settled
    // before the display is touched, so that a second saver leaves the
    // running one's display alone. A saver that cannot tell whether another
    // runs does not start: two savers would fight over the input.
    bool another = false;
    if (saver && !backend->privateDisplay) {
        std::string why;
        auto lock = platform::TakeInstanceLock(platform::CurrentDisplayName(backend->name), &why);
        if (lock == platform::InstanceLockState::Unavailable) {
            std::fprintf(stderr, "dud: no instance lock: %s\n", why.c_str());
            return platform::kExitNoLock;
        }
        another = lock == platform::InstanceLockState::HeldByAnother;
    }

    bool installed = platform::InstallChosenBackend(*backend, &error);
    // A compositor that can neither lock nor cover leaves the saver to its
    // X server, when the session has one.
    const char* display = std::getenv("DISPLAY");
    const bool viaX11 =
        !installed && std::string(backend->name) == "wayland" && display && *display;
    if (viaX11) {
        std::fprintf(stderr, "dud: %s; running through X11 (DISPLAY=%s) instead\n", error.c_str(),
                     display);
        backend = &platform::BackendTable().front();
        installed = platform::InstallChosenBackend(*backend, &error);
    }
    if (!installed) {
        if (error.empty()) error = "no display backend could be started";
        std::fprintf(stderr, "dud: %s\n", error.c_str());
        return platform::kExitNoDisplay;
    }

    // On a Wayland session the video library's windows are X11 ones, shown
    // through the compositor's X server: say so, as they cover only what
    // that server shows.
    if (std::string(backend->name) == "sdl" && !viaX11) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (wayland && *wayland && display && *display && !(driver && *driver))
            std::fprintf(stderr, "dud: running through X11 (DISPLAY=%s) on this Wayland session\n",
                         display);
    }

    // The input is the saver's before anything covers the screen: with
    // another program keeping the keyboard, typing (a password too) would
    // go there, so the saver does not start.
    platform::DesktopServices* desktop = platform::CurrentBackend().desktop();
    if (saver && !another && desktop && !desktop->holdInputForCover(kGrabWaitMs)) {
        std::fprintf(stderr, "dud: another program keeps the keyboard grabbed; the saver does "
                             "not start\n");
        return platform::kExitKeyboardTaken;
    }
    platform::SetWindowLostHandler(&SaverWindowLost);

    return SaverEntry(kInstance, another ? kPreviousInstance : 0, commandLine.c_str(),
                      SW_SHOWNORMAL);
}
