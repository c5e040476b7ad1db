// The saver's eight settings as one record: what the settings file holds in
// the saver's section, what the setup dialog shows and what a saver window
// draws with.
#pragma once

#include "platform/platform.h"

struct SaverSettingsRecord {
    INT16 Beziers;
    INT16 Symetry;
    INT16 TailLength;
    INT16 PenWidth;
    INT16 Tweak;
    INT16 Effect;
    INT16 PWProtected;
    INT16 Shifted;
};
