// The table of backends and the choice at start: the desktop through SDL
// unless DUD_BACKEND asks for another. Built with the backends it names, so
// that tests and tools, which install their own, need none of them.
#include "platform/backend/table/choose_backend.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/wayland/wayland_backend.h"
#include "platform/process/exit_codes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::unique_ptr<Backend> MakeHeadlessBackend(std::string*) {
    auto backend = std::make_unique<HeadlessBackend>(640, 480, 0);
    // Nothing can type into a display of the process's own: a program that
    // waits there for input with no timer running (a dialog) would wait for
    // ever.
    backend->onStall([] {
        std::fprintf(stderr, "dud: the headless backend has no input to answer a dialog with\n");
        std::exit(kExitNoDisplay);
    });
    return backend;
}

constexpr BackendEntry kBackends[] = {
    {"sdl", false, &MakeSdlBackend},
    {"headless", true, &MakeHeadlessBackend},
    {"wayland", false, &MakeWaylandBackend},
};

} // namespace

std::span<const BackendEntry> BackendTable() {
    return kBackends;
}

const BackendEntry* ChosenBackend(std::string* error, bool coversScreen) {
    const char* choice = std::getenv("DUD_BACKEND");
    if (!choice || !*choice) {
        // The saver covers a Wayland session's outputs itself; everything
        // else opens X11 windows.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        choice = coversScreen && wayland && *wayland ? "wayland" : BackendTable().front().name;
    }
    std::string names;
    for (const BackendEntry& entry : BackendTable()) {
        if (std::strcmp(choice, entry.name) == 0) return &entry;
        names += names.empty() ? entry.name : std::string(" or ") + entry.name;
    }
    if (error) *error = std::string("unknown DUD_BACKEND \"") + choice + "\" (use " + names + ")";
    return nullptr;
}

bool InstallChosenBackend(const BackendEntry& entry, std::string* error) {
    std::string why;
    auto backend = entry.make(&why);
    if (!backend) {
        if (error) *error = why.empty() ? "cannot open the display" : why;
        return false;
    }
    InstallBackend(std::move(backend));
    return true;
}

bool InstallDefaultBackend(std::string* error) {
    const BackendEntry* entry = ChosenBackend(error, false);
    return entry && InstallChosenBackend(*entry, error);
}

} // namespace platform
