#pragma once
// Small drawing steps the engine's graph painters share: the rounding of
// mapped positions to pixels, lines and texts, and the place of a bin on a
// logarithmic axis.
//
// User-interface thread only.
#include "effects/dsp/graph_mapping.h"
#include "platform/ui/gdi/gdi.h"

namespace graph_steps {

// Positions far outside any window are limited before the cast: an
// infinite or huge value would be undefined as an int.
int Trunc(float v);
int RoundAway(float v);
int RoundUp(float v);
// Selects obj unless it is null (the current object stays).
void Select(HDC dc, HGDIOBJ obj);
void Line(HDC dc, int xa, int ya, int xb, int yb);
void Text(HDC dc, int x, int y, const char* s);
// The offset of a bin from the left edge on a logarithmic axis of width W.
float Pos(const GraphMapping& m, float bin, float W, int32_t N);

}  // namespace graph_steps
