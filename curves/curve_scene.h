// The moving curve: control points that drift and bounce a little beyond the
// screen, a lagging copy that erases the oldest frame, a colour index that
// walks up and down the animated palette, and a random scene length.
#pragma once

#include "platform/platform.h"

constexpr int kScenePoints = 210;     // capacity of each point array
constexpr int kColourTop = 234;       // highest palette entry the colour walk reaches
constexpr INT16 kNoEraserTrail = 300; // trails of this many frames or more never erase

struct CurveSceneRecord {
    INT16 beziers;     // B
    INT16 pointCount;  // N = 2 B + 4
    INT16 symmetry;    // S
    INT16 trailFrames; // T = 3 x TailLength
    INT16 penWidth;    // W
    INT16 step;        // M, pixels per tick on each axis
    float angleStep;   // 6.2832 / S
    INT16 centreX, centreY;
    INT16 xMinimum, xLimit;
    INT16 yMinimum, yLimit;
    POINT points[kScenePoints];
    POINT directions[kScenePoints];
    POINT eraserPoints[kScenePoints];
    POINT eraserDirections[kScenePoints];
    INT16 colourIndex;
    INT16 colourStep;
    INT16 trailCounter;
    DWORD sceneStart;    // tick count read at the scene start
    DWORD sceneDeadline; // sceneStart + the scene length, a 32-bit sum
    WORD restart;
    DWORD paletteTickInterval; // 30..49 ms
};

struct SaverState;

// Starts a scene from the state's SaverSettings and SaverCanvas; hands the
// palette engine its parameters and has it generate a new palette.
void StartCurveScene(SaverState& S);
// One animation tick: colour step, motion, frame, eraser frame, scene end.
void CurveSceneTick(SaverState& S);
// The motion rule for the first N points with the scene's step and bounds.
void MovePoints(const CurveSceneRecord& CurveScene, POINT* points, POINT* directions);
// True once the scene's length has run out at tick count now. Measured as
// time since the scene start, so a deadline whose sum wrapped past zero is
// still a full scene length away.
bool SceneTimeIsUp(const CurveSceneRecord& CurveScene, DWORD now);
