// The backend on a Wayland compositor, through libwayland-client: one
// surface per output showing the saver's scene, followed as outputs come
// and go. What the surfaces are depends on the program and the compositor:
// - the saver (`dud /s`): lock surfaces of ext-session-lock-v1 where it is
//   offered (the session stays locked until the saver ends); else overlay
//   layer surfaces with the keyboard, and the input inhibitor where it is
//   offered; else nothing (the caller falls back to X11);
// - dud-hack: overlay or bottom-layer (wallpaper) surfaces without input,
//   or, as a lock screen's guest on WAYLAND_SOCKET, one layer surface per
//   output it is given (only the named one when an output is named).
#pragma once

#include "platform/backend/backend.h"

#include <memory>
#include <string>

namespace platform {

struct WaylandSpec {
    enum class Role { Saver, Overlay, Wallpaper };
    Role role = Role::Saver;
    std::string programName = "dud"; // the prefix of its one-line messages
    std::string onlyOutput;          // draw on this output only (its name), when not empty
};

class WaylandBackend : public Backend {
  public:
    // dud-hack's restarts and losses, as X11HostBackend has them: true after
    // the saver ended only to start again (SIGUSR1, a new scene size).
    virtual bool takeRestart() = 0;
    // True when the compositor went away under the saver (the one-line
    // message has been written).
    virtual bool lost() const = 0;
};

// Connects to the compositor of WAYLAND_SOCKET or WAYLAND_DISPLAY and makes
// ready for the role. Null with a one-line reason in *error when there is
// no compositor (*noCompositor set) or it offers nothing the role can use.
std::unique_ptr<WaylandBackend> OpenWaylandBackend(const WaylandSpec& spec, std::string* error,
                                                   bool* noCompositor);

// The saver's backend for the table of backends.
std::unique_ptr<Backend> MakeWaylandBackend(std::string* error);

} // namespace platform
