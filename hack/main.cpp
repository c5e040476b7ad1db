// dud-hack: the saver's animation for the screen-saver hosts (XScreenSaver,
// xsecurelock, xfce4-screensaver) and for trying it in a window. It runs
// the saver exactly as `dud /s` does, on a backend that draws into a window
// it is given, with settings from control.ini unless the command line
// gives them.
#include "hack/hack_options.h"
#include "hack/hack_run.h"
#include "platform/backend/wayland/wayland_backend.h"
#include "platform/backend/x11host/x11_host_backend.h"
#include "resources/resource_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sysexits.h>

namespace {

constexpr HINSTANCE kInstance = 1;
constexpr UINT kSaverNameString = 1;

// Hands the exit code back, so that main can report and leave in one return statement.
int Fail(const std::string& why, int code) {
    std::fprintf(stderr, "dud-hack: %s\n", why.c_str());
    return code;
}

} // namespace

// Settles options, then target, then backend, and runs the saver on the first backend that opens.
// Help and version leave before the environment is looked at, so a bad $XSCREENSAVER_WINDOW cannot
// stop them.
int main(int argc, char** argv) {
    HackOptions options;
    std::string error;
    if (!ParseHackOptions(argc - 1, argv + 1, &options, &error)) return Fail(error, 2);
    if (options.action == HackOptions::Action::Help) {
        std::fputs(HackUsage().c_str(), stdout);
        return 0;
    }
    if (options.action == HackOptions::Action::Version) {
        std::printf("dud-hack %s\n", DUD_VERSION);
        return 0;
    }
    HackTarget target;
    if (!ChooseHackTarget(options, std::getenv("XSCREENSAVER_WINDOW"), &target, &error))
        return Fail(error, 2);
    // Must come before a backend is opened and before DISPLAY is read below, so that the fallback
    // test and the messages see the name given.
    if (!options.display.empty()) setenv("DISPLAY", options.display.c_str(), 1);

    // Filled in before Wayland is tried, because a failed Wayland start may fall through to X11.
    platform::X11HostSpec spec;
    spec.programName = "dud-hack";
    spec.window = target.window;
    spec.target =
        target.kind == HackTarget::Kind::GivenWindow ? platform::X11HostSpec::Target::GivenWindow
        : target.kind == HackTarget::Kind::Root      ? platform::X11HostSpec::Target::Root
                                                     : platform::X11HostSpec::Target::OwnWindow;
    char name[64] = "";
    // The resources must be registered before LoadString can find the title among them.
    RegisterResources(ProgramResources());
    LoadString(kInstance, kSaverNameString, name, sizeof name);
    spec.title = name;

    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* socket = std::getenv("WAYLAND_SOCKET");
    const bool onWayland = wayland && *wayland;
    // error is still empty here, as the two calls above write it only when they fail. So after a
    // false answer a non-empty error means -wallpaper was refused, and an empty one means X11.
    if (DrawsOnWayland(options, target, wayland, socket, &error)) {
        platform::WaylandSpec wspec;
        wspec.programName = "dud-hack";
        wspec.role = options.wallpaper ? platform::WaylandSpec::Role::Wallpaper
                                       : platform::WaylandSpec::Role::Overlay;
        if (const char* only = std::getenv("SWAYLOCK_PLUGIN_OUTPUT_NAME")) wspec.onlyOutput = only;
        bool noCompositor = false;
        auto wl = platform::OpenWaylandBackend(wspec, &error, &noCompositor);
        const char* display = std::getenv("DISPLAY");
        if (wl) {
            // Taken before the move: wl is empty afterwards, and both the restart callback and
            // lost() still need the backend.
            platform::WaylandBackend* host = wl.get();
            platform::InstallBackend(std::move(wl));
            INT16 code =
                RunHackSaver(kInstance, options.overrides, [host] { return host->takeRestart(); });
            return host->lost() ? 1 : code;
        }
        // A compositor without layer surfaces still has its X server, when
        // the session has one.
        if (noCompositor || options.wallpaper || (socket && *socket) || !display || !*display)
            return Fail(error, EX_UNAVAILABLE);
        // Reached only with a non-empty DISPLAY, no -wallpaper and no socket; control then leaves
        // this block and opens the X11 backend below.
        std::fprintf(stderr, "dud-hack: %s; running through X11 (DISPLAY=%s) instead\n",
                     error.c_str(), display);
    } else if (!error.empty()) {
        return Fail(error, 2);
    } else if (onWayland && spec.target != platform::X11HostSpec::Target::GivenWindow) {
        std::fprintf(stderr, "dud-hack: running through X11 (DISPLAY=%s) on this Wayland session\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    }

    bool noDisplay = false;
    auto backend = platform::OpenX11HostBackend(spec, &error, &noDisplay);
    // On a Wayland session the absence of X11 is the useful thing to say, so this text replaces
    // the backend's error.
    if (!backend && noDisplay && onWayland)
        return Fail("no display to run on: this Wayland session offers no X11 (DISPLAY is not set)",
                    EX_UNAVAILABLE);
    if (!backend) return Fail(error, noDisplay ? EX_UNAVAILABLE : 1);
    platform::X11HostBackend* host = backend.get();
    platform::InstallBackend(std::move(backend));

    INT16 code = RunHackSaver(kInstance, options.overrides, [host] { return host->takeRestart(); });
    // A lost window or display overrides the saver's own exit code.
    return host->lost() ? 1 : code;
}
