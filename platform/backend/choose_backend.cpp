// The backend chosen at start: the desktop through SDL unless DUD_BACKEND
// asks for the headless one. Apart from the rest so that tests and tools,
// which install their own, need no SDL.
#include "platform/backend/backend.h"
#include "platform/backend/headless.h"

#include <cstdlib>
#include <cstring>

namespace platform {

bool InstallDefaultBackend(std::string* error) {
    const char* choice = std::getenv("DUD_BACKEND");
    if (choice && std::strcmp(choice, "headless") == 0) {
        InstallBackend(std::make_unique<HeadlessBackend>(640, 480, 0));
        return true;
    }
    if (choice && *choice && std::strcmp(choice, "sdl") != 0) {
        if (error)
            *error = std::string("unknown DUD_BACKEND \"") + choice + "\" (use sdl or headless)";
        return false;
    }
    std::string why;
    auto sdl = MakeSdlBackend(&why);
    if (!sdl) {
        if (error) *error = why.empty() ? "cannot open the display" : why;
        return false;
    }
    InstallBackend(std::move(sdl));
    return true;
}

} // namespace platform
