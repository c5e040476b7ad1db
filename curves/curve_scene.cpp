// The curve scene: its start, the tick, and the motion of the points.
#include "curves/curve_scene.h"

#include "curves/saver_state.h"
#include "random/next_random.h"

#include <cstdint>

namespace {

constexpr float kFullTurn = 6.2832f;

INT16 Wrap16(std::int32_t v) {
    return static_cast<INT16>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

// A draw mod a span that a tiny screen could make zero or negative.
INT16 DrawWithin(INT16 span) {
    INT16 d = NextRandom();
    return span > 0 ? static_cast<INT16>(d % span) : 0;
}

// Moves one coordinate; at a bound it stays put and turns.
void MoveAxis(INT16* value, INT16* direction, INT16 step, INT16 minimum, INT16 limit) {
    INT16 next = Wrap16(*value + *direction * step);
    if (next >= limit || next < minimum)
        *direction = static_cast<INT16>(-*direction);
    else
        *value = next;
}

// Draws one frame with a new solid pen of the scene's width, then puts the
// stock black pen back and deletes the new one. A pen that cannot be made
// draws nothing (its frame is skipped, the motion goes on as usual).
void DrawWithPen(SaverState& S, COLORREF colour, POINT* points, POINT* directions) {
    const CurveSceneRecord& s = S.CurveScene;
    HPEN pen = CreatePen(PS_SOLID, s.penWidth, colour);
    if (pen) SelectObject(S.SaverCanvas.dc, pen);
    MovePoints(s, points, directions);
    if (pen) {
        RenderCurve(S, points);
        SelectObject(S.SaverCanvas.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

} // namespace

void MovePoints(const CurveSceneRecord& s, POINT* points, POINT* directions) {
    for (INT16 i = 0; i < s.pointCount; ++i) {
        MoveAxis(&points[i].x, &directions[i].x, s.step, s.xMinimum, s.xLimit);
        MoveAxis(&points[i].y, &directions[i].y, s.step, s.yMinimum, s.yLimit);
    }
}

bool SceneTimeIsUp(const CurveSceneRecord& s, DWORD now) {
    return static_cast<DWORD>(now - s.sceneStart) >
           static_cast<DWORD>(s.sceneDeadline - s.sceneStart);
}

void StartCurveScene(SaverState& S) {
    CurveSceneRecord& s = S.CurveScene;
    const SaverSettingsRecord& set = S.SaverSettings;
    const SaverCanvasRecord& SaverCanvas = S.SaverCanvas;
    // The random numbers are drawn in this order: another order would make
    // every scene different.

    // The curve settings. The arrays hold 210 points: B is kept at most 103
    // even if the settings were not brought into range.
    s.beziers = set.Beziers < 0 ? 0 : (set.Beziers > 103 ? 103 : set.Beziers);
    s.pointCount = static_cast<INT16>(2 * s.beziers + 4);
    s.symmetry = set.Symetry;
    s.trailFrames = Wrap16(3 * set.TailLength);
    s.penWidth = set.PenWidth;

    // The palette's duration and Shifted.
    PaletteState* palette = SaverCanvas.palette;
    if (palette) {
        palette->durationMs = static_cast<DWORD>(1000u * static_cast<DWORD>(set.Tweak));
        palette->shifted = static_cast<WORD>(set.Shifted);
    }

    // The scene length, 10 to 49 seconds.
    INT16 seconds = static_cast<INT16>(NextRandom() % 40 + 10);
    s.sceneStart = GetTickCount();
    s.sceneDeadline = s.sceneStart + static_cast<DWORD>(seconds) * 1000u;

    // The step, 1 to W / 4 + 4.
    s.step = static_cast<INT16>(DrawWithin(static_cast<INT16>((s.penWidth >> 2) + 4)) + 1);

    // The palette engine's parameters for this scene and a new palette.
    ChoosePaletteMode(palette, set.Effect, palette ? palette->shifted : 0);
    SetRampFactors(palette, 0.6f, 0.2f);
    SetChannelBound(palette, static_cast<INT16>(NextRandom() % (s.beziers + 10) + 6));
    GeneratePalette(palette);

    // The turn between neighbouring copies.
    s.angleStep = kFullTurn / static_cast<float>(s.symmetry);

    // Trail counter, centre and bounds.
    s.trailCounter = 0;
    const INT16 w = SaverCanvas.screenWidth, h = SaverCanvas.screenHeight;
    s.centreX = static_cast<INT16>(w >> 1);
    s.centreY = static_cast<INT16>(h >> 1);
    s.xMinimum = Wrap16(-40 - s.penWidth);
    s.xLimit = Wrap16(w + s.penWidth + 40);
    s.yMinimum = Wrap16(-40 - s.penWidth);
    s.yLimit = Wrap16(h + s.penWidth + 40);

    // Control points on the screen, with random diagonal directions.
    for (INT16 i = 0; i < s.pointCount; ++i) {
        s.points[i].x = static_cast<INT16>(DrawWithin(static_cast<INT16>(w - 10)) + 5);
        s.points[i].y = static_cast<INT16>(DrawWithin(static_cast<INT16>(h - 10)) + 5);
        s.directions[i].x = (NextRandom() & 1) ? -1 : 1;
        s.directions[i].y = (NextRandom() & 1) ? -1 : 1;
    }

    // The eraser starts as an exact copy.
    for (INT16 i = 0; i < s.pointCount; ++i) {
        s.eraserPoints[i] = s.points[i];
        s.eraserDirections[i] = s.directions[i];
    }

    // Colour walk, restart flag and the palette tick interval.
    s.colourStep = 1;
    s.colourIndex = 0;
    s.restart = 0;
    s.paletteTickInterval = static_cast<DWORD>(NextRandom() % 20 + 30);
}

void CurveSceneTick(SaverState& S) {
    CurveSceneRecord& s = S.CurveScene;
    // The colour walks 1..234..0 and back.
    s.colourIndex = static_cast<INT16>(s.colourIndex + s.colourStep);
    if (s.colourIndex == kColourTop || s.colourIndex == 0)
        s.colourStep = static_cast<INT16>(-s.colourStep);

    // The frame in the palette entry of the colour index.
    DrawWithPen(S, PALETTEINDEX(static_cast<WORD>(s.colourIndex)), s.points, s.directions);

    // The eraser, T + 1 ticks behind, in black.
    if (s.trailFrames < kNoEraserTrail && s.trailCounter > s.trailFrames)
        DrawWithPen(S, RGB(0, 0, 0), s.eraserPoints, s.eraserDirections);
    else
        s.trailCounter = Wrap16(s.trailCounter + 1);

    // The scene's end: clear the screen and start anew.
    if (SceneTimeIsUp(s, GetTickCount())) s.restart = 1;
    if (s.restart) {
        BlackFill(S.SaverCanvas);
        StartCurveScene(S);
    }
}
