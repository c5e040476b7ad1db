// Everything one saver window draws with: its settings, canvas, scene and
// palette engine. The window holds it from its creation to its destruction,
// so two saver windows (a preview and a full screen, two monitors) never
// share a drawing.
#pragma once

#include "curves/bezier_renderer.h"
#include "curves/curve_scene.h"
#include "curves/saver_canvas.h"
#include "frame/saver_default_proc.h"
#include "palette/palette_state.h"
#include "platform/platform.h"
#include "settings/saver_settings.h"
#include "settings/settings_overrides.h"

// The default procedure's record is the base: a saver window's pointer
// reference and end request are its own too.
struct SaverState : SaverDefaultStateRecord {
    SaverSettingsRecord SaverSettings{};
    // Given at the window's creation: they replace the file's values.
    SaverSettingsOverrideRecord overrides{};
    SaverCanvasRecord SaverCanvas{};
    CurveSceneRecord CurveScene{};
    PaletteEngineRecord PaletteEngine{};
    // The drawing is set up once per window life. The timer marker alone
    // cannot say so: a refused timer leaves it 0 while the context and
    // palette are held.
    bool drawingSetUp = false;
    // Draws with the palette of another saver window of the process (one on
    // another monitor), which animates it; its own engine holds only the
    // palette its DC had before.
    bool paletteShared = false;
    // The palette step offered after every segment: PaletteTick unless a
    // test puts its own in place.
    SegmentPaletteStepProc SegmentPaletteStep = PaletteTick;
};

// The state a saver window holds, or null for any other window.
SaverState* SaverStateOf(HWND hwnd);
