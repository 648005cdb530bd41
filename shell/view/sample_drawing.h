#pragma once
// Drawing into a wave project's samples with the mouse. In the wave
// drawing mode the stroke becomes the waveform; in the volume drawing mode
// the samples under it are multiplied by a gain from the pointer's height
// (the lane's middle unity, its top double, its bottom silence). A press
// at more than 8 samples a pixel only zooms in to 8. The samples the stroke
// changes are kept beforehand, so that a stroke the undo history does not
// keep can still be taken back when it ends.
//
// User-interface thread.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

inline constexpr int kDrawSamplesPerPixel = 8;
inline constexpr int kUndoFunctionDrawWave = 62;
inline constexpr int kUndoFunctionDrawVolume = 63;
inline constexpr int kTextDrawingFinished = 169;  // "Drawing finished\nShall the new Wave shape be taken over?"
inline constexpr int kTextTakeOver = 170;
inline constexpr int kTextUndo = 171;
inline constexpr int kTextDrawCurves = 561;  // "Draw curves", a wave view's step

// 1 when drawing began (or the press zoomed), 0 when nothing happened.
// The status line of a drawn point: "P: position   value" with the value
// as a volume in dB.
void ShowDrawPositionStatus(ProjektInfo* project, int64_t position, int32_t value);

// A wave view (of an arrangement) goes to the functions below.
int BeginSampleDrawing(ProjektInfo* project, int32_t x, int32_t y);
void DrawSamples(ProjektInfo* project, int32_t x, int32_t y);
void EndSampleDrawing(ProjektInfo* project);

// A wave view draws into a render of its section (8000 samples wider on
// each side) that replaces the objects there; the stroke is one step of
// the arrangement's history, "Draw curves". Where the history keeps no
// steps the user is asked at the end, and "Undo" puts the objects back.
int BeginSampleDrawingInVipView(ProjektInfo* view, int32_t x, int32_t y);
void DrawSamplesInVipView(ProjektInfo* view, int32_t x, int32_t y);
void EndSampleDrawingInVipView(ProjektInfo* view);
// A position of the view in the frames of the render being drawn, -1
// outside the render's object (or with no stroke running).
[[nodiscard]] int64_t MapToRenderedWave(ProjektInfo* view, int64_t position);

}  // namespace rx
