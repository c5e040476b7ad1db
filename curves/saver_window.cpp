// SCREENSAVERPROC: the corner test at creation, the first-erase set-up, one
// scene tick per timer message and the teardown at destruction.
#include "curves/saver_window.h"

#include "curves/saver_state.h"
#include "frame/frame_run.h"
#include "frame/saver_default_proc.h"
#include "random/next_random.h"
#include "settings/settings_overrides.h"

#include <memory>
#include <vector>

namespace {

// The cursor rests in the bottom-right 30 x 30 pixels of the monitor that
// holds it.
bool CursorInCorner() {
    HWND desktop = GetDesktopWindow();
    SetCapture(desktop);
    POINT pt{};
    GetCursorPos(&pt);
    ReleaseCapture();
    RECT monitor{};
    if (!GetMonitorRect(MonitorFromPoint(pt), &monitor, nullptr)) return false;
    INT16 w = monitor.right, h = monitor.bottom;
    return pt.x > static_cast<INT16>(w - 31) && pt.y > static_cast<INT16>(h - 31);
}

// The other saver windows of the process, with their states.
std::vector<SaverState*> OtherSavers(HWND hwnd) {
    std::vector<SaverState*> out;
    HWND desktop = GetDesktopWindow();
    for (HWND h = GetWindow(desktop, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT))
        if (SaverState* S = h != hwnd ? SaverStateOf(h) : nullptr) out.push_back(S);
    return out;
}

// The saver windows of one process (one on each monitor) share one palette
// and its animation: the display's palette has room for one.
SaverState* PaletteHolder(HWND hwnd) {
    for (SaverState* S : OtherSavers(hwnd))
        if (S->drawingSetUp && S->SaverCanvas.palette && !S->paletteShared) return S;
    return nullptr;
}

void SharePalette(SaverState& S, SaverState& holder) {
    S.paletteShared = true;
    S.SaverCanvas.palette = holder.SaverCanvas.palette;
    S.PaletteEngine.previousPalette =
        SelectPalette(S.SaverCanvas.dc, holder.PaletteEngine.paletteHandle, FALSE);
    RealizePalette(S.SaverCanvas.dc);
}

// The holder's window goes while others draw with its palette: one of them
// takes the engine over, with its own DC and its own previous palette.
bool HandPaletteOn(SaverState& holder) {
    PaletteState* palette = holder.SaverCanvas.palette;
    SaverState* heir = nullptr;
    for (SaverState* S : OtherSavers(holder.SaverCanvas.window))
        if (S->paletteShared && S->SaverCanvas.palette == palette) heir = heir ? heir : S;
    if (!heir) return false;
    const HPALETTE heirsPrevious = heir->PaletteEngine.previousPalette;
    heir->PaletteEngine = holder.PaletteEngine;
    heir->PaletteEngine.previousPalette = heirsPrevious;
    heir->paletteShared = false;
    palette->engine = &heir->PaletteEngine;
    palette->hdc = heir->SaverCanvas.dc;
    holder.PaletteEngine = PaletteEngineRecord{};
    return true;
}

void SetUpDrawing(SaverState& S, HWND hwnd) {
    SaverCanvasRecord& SaverCanvas = S.SaverCanvas;
    S.drawingSetUp = true;
    // Seeded once for the process's saver windows: seeded again at the same
    // tick, a second monitor would draw the first one's curves.
    SaverState* holder = PaletteHolder(hwnd);
    if (!holder) SeedRandom(GetTickCount() & 0xFFFFu);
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
    if (holder)
        SharePalette(S, *holder);
    else
        SaverCanvas.palette = CreatePaletteState(&S.PaletteEngine, SaverCanvas.dc);
    StartCurveScene(S);
    SaverCanvas.timerMarker = SetTimer(hwnd, 0, 1, nullptr);
}

void TearDownDrawing(SaverState& S) {
    SaverCanvasRecord& SaverCanvas = S.SaverCanvas;
    BlackFill(SaverCanvas);
    const HPALETTE previous = S.PaletteEngine.previousPalette;
    if (S.paletteShared)
        SelectPalette(SaverCanvas.dc, previous, FALSE);
    else if (HandPaletteOn(S))
        SelectPalette(SaverCanvas.dc, previous, FALSE);
    else
        DestroyPaletteState(SaverCanvas.palette);
    S.paletteShared = false;
    SaverCanvas.palette = nullptr;
    ReleaseDC(SaverCanvas.window, SaverCanvas.dc);
}

} // namespace

LRESULT SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        // The corner decides whether the saver starts, so it counts for its
        // first window only: a monitor that comes later is covered anyway.
        const std::vector<SaverState*> others = OtherSavers(hwnd);
        if (others.empty() && CursorInCorner()) return -1;
        auto state = std::make_unique<SaverState>();
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (create && create->lpCreateParams)
            state->overrides =
                *static_cast<const SaverSettingsOverrideRecord*>(create->lpCreateParams);
        else if (!others.empty())
            state->overrides = others.front()->overrides;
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
