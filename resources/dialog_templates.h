// The program's dialog templates.
#pragma once

#include "platform/platform.h"

#include <span>

std::span<const DialogTemplate> ProgramDialogTemplates();
