// What the drawing needs for the saver window's life.
#pragma once

#include "platform/platform.h"

struct PaletteState;

struct SaverCanvasRecord {
    HWND window;
    HDC dc;
    INT16 screenWidth;
    INT16 screenHeight;
    PaletteState* palette;
    UINT timerMarker;
};

// Fills the whole screen rectangle black on the held device context.
void BlackFill(const SaverCanvasRecord& SaverCanvas);
