// SCREENSAVERPROC: the corner test at creation, the first-erase set-up, one
// scene tick per timer message and the teardown at destruction.
#include "curves/saver_window.h"

#include "curves/bezier_renderer.h"
#include "curves/curve_scene.h"
#include "curves/next_random.h"
#include "curves/saver_canvas.h"
#include "frame/frame_strings.h"
#include "frame/saver_default_proc.h"
#include "palette/palette_state.h"
#include "settings/saver_settings.h"
#include "settings/settings_overrides.h"

namespace {

// The drawing is set up once per window life. The timer marker alone cannot
// say so: a refused timer leaves it 0 while the context and palette are held.
bool drawingSetUp = false;

// The cursor rests in the bottom-right 30 x 30 pixels of the screen.
bool CursorInCorner() {
    HWND desktop = GetDesktopWindow();
    HDC hdc = GetDC(desktop);
    SetCapture(desktop);
    POINT pt{};
    GetCursorPos(&pt);
    ReleaseCapture();
    INT16 w = GetDeviceCaps(hdc, HORZRES);
    INT16 h = GetDeviceCaps(hdc, VERTRES);
    bool inCorner = pt.x > static_cast<INT16>(w - 31) && pt.y > static_cast<INT16>(h - 31);
    ReleaseDC(desktop, hdc);
    return inCorner;
}

void SetUpDrawing(HWND hwnd) {
    drawingSetUp = true;
    SeedRandom(GetTickCount() & 0xFFFFu);
    SaverCanvas.window = hwnd;
    SaverCanvas.dc = GetDC(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    SaverCanvas.screenWidth = client.right;
    SaverCanvas.screenHeight = client.bottom;
    BlackFill();
    LoadFrameStrings();
    ReadSaverSettings();
    ApplySaverSettingsOverrides(&SaverSettings);
    // A hand-edited file or an option could hold values the drawing cannot take.
    ClampSaverSettings(&SaverSettings);
    SaverCanvas.palette = CreatePaletteState(SaverCanvas.dc);
    StartCurveScene();
    SaverCanvas.timerMarker = SetTimer(hwnd, 0, 1, nullptr);
}

void TearDownDrawing() {
    BlackFill();
    DestroyPaletteState(SaverCanvas.palette);
    SaverCanvas.palette = nullptr;
    ReleaseDC(SaverCanvas.window, SaverCanvas.dc);
}

} // namespace

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        if (CursorInCorner()) return -1;
        break;
    case WM_ERASEBKGND:
        if (SaverCanvas.timerMarker == 0 && !drawingSetUp) SetUpDrawing(hwnd);
        return 0;
    case WM_TIMER:
        if (drawingSetUp) CurveSceneTick();
        return 0;
    case WM_DESTROY:
        if (drawingSetUp) {
            if (SaverCanvas.timerMarker != 0) KillTimer(hwnd, SaverCanvas.timerMarker);
            TearDownDrawing();
            drawingSetUp = false;
        }
        break;
    default: break;
    }
    return SaverDefaultProc(hwnd, msg, wParam, lParam);
}

void ResetSaverWindow() {
    drawingSetUp = false;
    SaverCanvas = SaverCanvasRecord{};
    CurveScene = CurveSceneRecord{};
    SegmentPaletteStep = PaletteTick;
}
