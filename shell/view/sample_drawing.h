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
inline constexpr int kMsgReadOnlyProject = 21369;
inline constexpr int kTextDrawingFinished = 169;  // "Drawing finished\nShall the new Wave shape be taken over?"
inline constexpr int kTextTakeOver = 170;
inline constexpr int kTextUndo = 171;

// 1 when drawing began (or the press zoomed), 0 when nothing happened.
int BeginSampleDrawing(ProjektInfo* project, int32_t x, int32_t y);
void DrawSamples(ProjektInfo* project, int32_t x, int32_t y);
void EndSampleDrawing(ProjektInfo* project);

}  // namespace rx
