// A backend that draws into an X window it is given (a screen-saver host's
// window, the root window) or into one window of its own. It never takes
// input: the host owns the keyboard, the pointer and locking.
#pragma once

#include "platform/backend/backend.h"

#include <memory>
#include <string>

namespace platform {

struct X11HostSpec {
    enum class Target { OwnWindow, GivenWindow, Root };
    Target target = Target::OwnWindow;
    unsigned long window = 0; // GivenWindow: the host's window
    std::string title;        // OwnWindow: its title, UTF-8
    std::string programName;  // the prefix of the one-line messages on stderr
};

class X11HostBackend : public Backend {
  public:
    // After the saver has ended: true when it ended only to start again at a
    // new scene size (the window was resized, or SIGUSR1 asked for a fresh
    // scene). The backend is then ready for the next saver window.
    virtual bool takeRestart() = 0;
    // True when the window or its display went away under the saver (the
    // one-line message has been written); false after a signal or a close.
    virtual bool lost() const = 0;
};

// Opens the display and the target window and installs the handlers for
// SIGTERM, SIGINT and SIGUSR1 and for X errors. Null with a one-line reason
// in *error when there is no display (*noDisplay set) or no usable window.
std::unique_ptr<X11HostBackend> OpenX11HostBackend(const X11HostSpec& spec, std::string* error,
                                                   bool* noDisplay);

} // namespace platform
