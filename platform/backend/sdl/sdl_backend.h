// The desktop backend on SDL2, for the table of backends.
#pragma once

#include "platform/backend/backend.h"

#include <memory>
#include <string>

namespace platform {

// Starts SDL's video on the desktop the environment points at; null, with a
// one-line message in *error, when it cannot.
std::unique_ptr<Backend> MakeSdlBackend(std::string* error);

} // namespace platform
