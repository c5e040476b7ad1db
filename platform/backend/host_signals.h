// The signals of a program that draws for a host (dud-hack, on X11 or
// Wayland): SIGTERM and SIGINT end it at once, within a second even when its
// display has stopped answering; SIGUSR1 asks for a fresh scene. Each one
// wakes the event wait through a pipe; a broken connection is reported by
// its backend, not by a silent death on SIGPIPE.
#pragma once

#include <string>

namespace platform {

// Makes the pipe (once) and installs the handlers; false, with one line in
// *error, when the pipe cannot be had.
bool InstallHostSignals(std::string* error);

// Only the pipe, for a program whose signals are handled elsewhere.
bool MakeHostWakePipe(std::string* error);

// The pipe's end to wait on beside the display's connection, and emptying
// it once it is readable.
int HostWakeFd();
void DrainHostWake();

// Writes to the pipe; safe in a signal handler and from another thread.
void WakeHost();

// SIGTERM or SIGINT came.
bool HostQuitRequested();
// SIGUSR1 came since the last call.
bool TakeHostRestartRequest();
// SIGUSR1 came and has not been taken.
bool HostRestartPending();

} // namespace platform
