// The program's string table.
#pragma once

#include "platform/platform.h"

#include <span>

std::span<const StringResource> ProgramStrings();
