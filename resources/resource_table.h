// The program's resource table: its dialog templates, strings and icons,
// which every program of ours registers with the platform at start.
#pragma once

#include "platform/platform.h"

const ResourceTable& ProgramResources();
