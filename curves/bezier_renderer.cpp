// Flattening of cubic segments by repeated linear interpolation, the turned
// copies of the curve, and the palette steps between segments.
#include "curves/bezier_renderer.h"

#include "curves/saver_state.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr WORD kMaxDegree = 16;
}

INT16 TruncateToInt16(float value) {
    // Out-of-range and NaN values are brought to the 32-bit range first; the
    // 16-bit result then wraps as a 16-bit store would.
    if (!(value == value)) return 0;
    // The largest float below 2^31, since converting anything higher would be undefined. NaN had
    // to be caught first because it fails both comparisons.
    if (value >= 2147483520.0f) value = 2147483520.0f;
    if (value <= -2147483648.0f) value = -2147483648.0f;
    auto whole = static_cast<std::int32_t>(value);
    // Keeps the low 16 bits: 40000 becomes -25536.
    return static_cast<INT16>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(whole)));
}

// Both coordinates are read before either is written, because each result needs both. With y
// growing downward a positive angle turns counter-clockwise: (100, 0) turned a quarter goes to (0,
// -100).
void TurnPoint(POINT* point, float angle) {
    float fx = static_cast<float>(point->x);
    float fy = static_cast<float>(point->y);
    float cs = static_cast<float>(std::cos(static_cast<double>(angle)));
    float sn = static_cast<float>(std::sin(static_cast<double>(angle)));
    float tx = cs * fx + sn * fy;
    float ty = cs * fy - sn * fx;
    point->x = TruncateToInt16(tx);
    point->y = TruncateToInt16(ty);
}

// Works in place: as k rises, work[k + 1] still holds the previous level's value when work[k]
// needs it. The caller supplies levels + 1 pairs and weights that sum to 24, and finds the point
// in work[0]. With one level, weights 18 and 6 and x values 0 and 48, work[0].x becomes 288 / 24 =
// 12.
void InterpolationStep(FloatPair* work, INT16 a, INT16 b, INT16 levels) {
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    for (INT16 level = levels; level >= 1; --level) {
        for (INT16 k = 0; k < level; ++k) {
            work[k].x = kInterpolationScale * (fa * work[k].x + fb * work[k + 1].x);
            work[k].y = kInterpolationScale * (fa * work[k].y + fb * work[k + 1].y);
        }
    }
}

WORD FlattenBezier(HDC hdc, const POINT* points, DWORD n, WORD d) {
    if (d == 0 || d > kMaxDegree || !points) return 0;
    HGLOBAL block =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>((d + 1) * sizeof(FloatPair)));
    if (!block) return 0;
    auto* work = static_cast<FloatPair*>(GlobalLock(block));
    if (!work) {
        GlobalFree(block);
        return 0;
    }
    MoveToEx(hdc, points[0].x, points[0].y, nullptr);
    // Neighbouring segments share an end point, so 7 points of degree 3 hold (7 - 1) / 3 = 2. The
    // zero test keeps the unsigned n - 1 from wrapping.
    DWORD segments = n == 0 ? 0 : (n - 1) / d;
    for (DWORD m = 0; m < segments; ++m) {
        const POINT* p = points + m * d;
        for (INT16 j = 0; j <= kFlattenSteps; ++j) {
            // InterpolationStep overwrites the buffer, so the control points are loaded anew for
            // each step.
            for (WORD k = 0; k <= d; ++k) {
                work[k].x = static_cast<float>(p[k].x);
                work[k].y = static_cast<float>(p[k].y);
            }
            InterpolationStep(work, static_cast<INT16>(kFlattenSteps - j), j,
                              static_cast<INT16>(d));
            LineTo(hdc, TruncateToInt16(work[0].x), TruncateToInt16(work[0].y));
        }
    }
    GlobalUnlock(block);
    GlobalFree(block);
    return 1;
}

// Segments start two points apart but use four points each: with 5 beziers they take points 0 to
// 3, 2 to 5 and 4 to 7.
void RenderCurve(SaverState& S, const POINT* points) {
    const CurveSceneRecord& scene = S.CurveScene;
    const SaverCanvasRecord& SaverCanvas = S.SaverCanvas;
    const SegmentPaletteStepProc SegmentPaletteStep = S.SegmentPaletteStep;
    const HDC hdc = SaverCanvas.dc;
    if (scene.symmetry == 1) {
        for (INT16 i = 0; i < scene.beziers; i = static_cast<INT16>(i + 2)) {
            FlattenBezier(hdc, points + i, 4, 3);
            SegmentPaletteStep(SaverCanvas.palette, scene.paletteTickInterval);
        }
        return;
    }
    POINT turned[kScenePoints];
    for (INT16 k = 0; k < scene.symmetry; ++k) {
        const float angle = static_cast<float>(k) * scene.angleStep;
        for (INT16 j = 0; j < scene.pointCount; ++j) {
            // Each copy is turned from the original points, so truncation does not build up from
            // copy to copy. TurnPoint turns about the origin, hence the centre is taken off first
            // and put back after.
            turned[j].x = static_cast<INT16>(points[j].x - scene.centreX);
            turned[j].y = static_cast<INT16>(points[j].y - scene.centreY);
            TurnPoint(&turned[j], angle);
            turned[j].x = static_cast<INT16>(turned[j].x + scene.centreX);
            turned[j].y = static_cast<INT16>(turned[j].y + scene.centreY);
        }
        for (INT16 i = 0; i < scene.beziers; i = static_cast<INT16>(i + 2)) {
            FlattenBezier(hdc, turned + i, 4, 3);
            SegmentPaletteStep(SaverCanvas.palette, scene.paletteTickInterval);
        }
    }
}
