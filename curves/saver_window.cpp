// SCREENSAVERPROC: the corner test at creation, the first-erase set-up, one
// scene tick per timer message and the teardown at destruction.
#include "curves/saver_window.h"

#include "curves/saver_state.h"
#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"
#include "random/next_random.h"
#include "settings/settings_overrides.h"

#include <memory>

namespace {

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

void SetUpDrawing(SaverState& S, HWND hwnd) {
    SaverCanvasRecord& SaverCanvas = S.SaverCanvas;
    S.drawingSetUp = true;
    SeedRandom(GetTickCount() & 0xFFFFu);
    SaverCanvas.window = hwnd;
    SaverCanvas.dc = GetDC(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    SaverCanvas.screenWidth = client.right;
    SaverCanvas.screenHeight = client.bottom;
    BlackFill(SaverCanvas);
    LoadFrameStrings();
    ReadSaverSettings(&S.SaverSettings);
    ApplySaverSettingsOverrides(S.overrides, &S.SaverSettings);
    // A hand-edited file or an option could hold values the drawing cannot take.
    ClampSaverSettings(&S.SaverSettings);
    SaverCanvas.palette = CreatePaletteState(&S.PaletteEngine, SaverCanvas.dc);
    StartCurveScene(S);
    SaverCanvas.timerMarker = SetTimer(hwnd, 0, 1, nullptr);
}

void TearDownDrawing(SaverState& S) {
    SaverCanvasRecord& SaverCanvas = S.SaverCanvas;
    BlackFill(SaverCanvas);
    DestroyPaletteState(SaverCanvas.palette);
    SaverCanvas.palette = nullptr;
    ReleaseDC(SaverCanvas.window, SaverCanvas.dc);
}

} // namespace

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        if (CursorInCorner()) return -1;
        auto state = std::make_unique<SaverState>();
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (create && create->lpCreateParams)
            state->overrides =
                *static_cast<const SaverSettingsOverrideRecord*>(create->lpCreateParams);
        SetWindowData(hwnd, std::move(state));
    }
    // Before its creation, or after a refused one, the window has no state
    // and only the default behaviour.
    SaverState* S = SaverStateOf(hwnd);
    if (!S) return SaverDefaultProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_ERASEBKGND:
        if (S->SaverCanvas.timerMarker == 0 && !S->drawingSetUp) SetUpDrawing(*S, hwnd);
        return 0;
    case WM_TIMER:
        if (S->drawingSetUp) CurveSceneTick(*S);
        return 0;
    case WM_DESTROY:
        if (S->drawingSetUp) {
            if (S->SaverCanvas.timerMarker != 0) KillTimer(hwnd, S->SaverCanvas.timerMarker);
            TearDownDrawing(*S);
            S->drawingSetUp = false;
        }
        break;
    default: break;
    }
    return SaverDefaultProc(hwnd, msg, wParam, lParam);
}
