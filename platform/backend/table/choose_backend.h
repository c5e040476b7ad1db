// The table of backends a program can run on, and the choice among them at
// start. Each backend's own folder provides its factory; only the table's
// file names them all.
#pragma once

#include "platform/backend/backend.h"

#include <memory>
#include <span>
#include <string>

namespace platform {

struct BackendEntry {
    const char* name; // as DUD_BACKEND gives it
    // True when the display is this process's alone (no other program sees
    // it), so that nothing on it is shared with another instance.
    bool privateDisplay;
    // Null, with a one-line message in *error, when the backend cannot start.
    std::unique_ptr<Backend> (*make)(std::string* error);
};

// Every backend; the first is the default.
std::span<const BackendEntry> BackendTable();

// The entry DUD_BACKEND names; when it is unset or empty, the Wayland one for
// a program that covers the screen on a Wayland session, else the default.
// Null, with a one-line message in *error, when it names none.
const BackendEntry* ChosenBackend(std::string* error, bool coversScreen);

// Starts the backend of entry and installs it. False, with a one-line
// message in *error, when it cannot start (no display, for example).
bool InstallChosenBackend(const BackendEntry& entry, std::string* error);

// ChosenBackend, then InstallChosenBackend.
bool InstallDefaultBackend(std::string* error);

} // namespace platform
