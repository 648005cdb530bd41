#pragma once
// Conversions between pixels and sample positions or sample values of one
// display pane. Every drawing and mouse path goes through these so that the
// whole program rounds and clamps alike.
#include <cstdint>

#include "engine/core/records.h"

namespace rx {

int64_t PixelToPosition(const ViewMapping* m, int32_t x);
int32_t PositionToPixel(const ViewMapping* m, int64_t p);
int32_t PositionToPixelInset(const ViewMapping* m, int64_t p, int32_t inset);
// 0x8000000000000000 when the result does not fit.
int64_t PositionToPixelUnclamped(const ViewMapping* m, int32_t p);
int64_t PixelsToLength(const ViewMapping* m, int64_t dx);
int64_t LengthToPixels(const ViewMapping* m, int64_t n);
long double LengthToPixelsExact(const ViewMapping* m, int64_t n);
float PixelYToValue(const ViewMapping* m, int32_t y);
int32_t ValueToPixelY(const ViewMapping* m, float v);
int32_t ValueToPixelYHalf(const ViewMapping* m, float v, int lower);
int32_t ValueSpanToPixels(const ViewMapping* m, float span);

// The lane under a window point: every track keeps one mapping per pane
// (si_Views), whose rectangle is where the lane is drawn. The mapping
// under the point (null none), with its pane and track index when asked;
// the track index under the point (-1 none). A point on the border
// between two lanes belongs to the upper one; a folded track, or a lane
// of no height, is never hit.
const ViewMapping* FindPaneMappingAt(const ProjektInfo* project, int32_t x, int32_t y, int* paneIndex = nullptr,
                                     int* trackIndex = nullptr);
int TrackIndexAt(const ProjektInfo* project, int32_t x, int32_t y);
// Only the vertical test, in one pane: the track whose lane spans y (-1).
int GetTrackAtY(const ProjektInfo* project, int pane, int32_t y);

}  // namespace rx
