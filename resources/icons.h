// The program's icons.
#pragma once

#include "platform/platform.h"

#include <span>

// The program's icon resource.
constexpr UINT IDI_PROGRAM = 102;

std::span<const IconResource> ProgramIcons();
