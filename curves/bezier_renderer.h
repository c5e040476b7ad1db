// Draws one frame of the curve scene: ceil(B / 2) cubic Bezier segments per
// copy, in S copies turned about the screen centre, each segment flattened
// into 24 lines, with a palette step offered after every segment.
#pragma once

#include "platform/platform.h"

constexpr int kFlattenSteps = 24;
constexpr float kInterpolationScale = 1.0f / 24.0f;

struct PaletteState;
// The palette step offered after every segment: PaletteTick unless a test
// puts its own in place.
using SegmentPaletteStepProc = void (*)(PaletteState* state, DWORD intervalMs);

struct SaverState;
// Draws a frame from a control-point array with the pen selected in the
// saver canvas's device context, with the scene's symmetry.
void RenderCurve(SaverState& S, const POINT* points);

// Turns (x, y), given relative to the centre, by angle radians in place.
void TurnPoint(POINT* point, float angle);

// Draws the Bezier segments of degree d held in n points as one polyline per
// segment run: as many whole segments as the points hold ((n - 1) / d, which
// is n / d for the renderer's n = 4, d = 3). Answers 1 when it has drawn, 0
// when the degree is unusable (0 or above 16) or no work buffer was had.
WORD FlattenBezier(HDC hdc, const POINT* points, DWORD n, WORD d);

struct FloatPair {
    float x, y;
};
// The de Casteljau step with integer weights a and b over levels levels.
void InterpolationStep(FloatPair* work, INT16 a, INT16 b, INT16 levels);

// Float to signed 16-bit by truncation toward zero, wrapping like a 16-bit
// store (never undefined for values outside the range).
INT16 TruncateToInt16(float value);
