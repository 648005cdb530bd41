#pragma once
// One fade side drawn into a rectangle, as the crossfade editor previews
// it: left at the fade's start, right at its end, bottom at gain 0, top at
// full gain. The curve is the mix's own fade formula for the side's shape
// and cosine flag, so what the preview shows is what is heard.
//
// User-interface thread (the drawing); the points are pure.
#include <vector>

#include "engine/edit/crossfade_ops.h"
#include "platform/ui/win/winapi.h"

namespace rx {

// The preview's vertices, one per pixel column from left to right - 1
// inclusive; `fadeIn` picks the rising side. Nothing for an empty rectangle.
[[nodiscard]] std::vector<POINT> FadePreviewPoints(const FadeShapeSettings& side, bool fadeIn, int left, int right,
                                                   int top, int bottom);

// Pens of the preview: the curve and, dimmed, a side without an object and
// the offset marks.
inline constexpr COLORREF kFadePreviewPen = 0x0000FF00;
inline constexpr COLORREF kFadePreviewDimPen = 0x00009900;
// DrawFadePreview's mode bits.
inline constexpr unsigned kPreviewFadeIn = 0x1;
inline constexpr unsigned kPreviewDim = 0x2;

// Draws the side of `mode` (bit 0 the fade-in) over what the caller
// painted; with `offsetRatio` not negative a line marks the fade's offset
// (dotted for the fade-in, dashed for the fade-out).
void DrawFadePreview(const FadeShapeSettings& fadeOut, const FadeShapeSettings& fadeIn, unsigned mode, HDC dc,
                     int left, int right, int top, int bottom, double offsetRatio);

// Where the offset mark of a side stands: x of the line.
[[nodiscard]] int FadeOffsetMarkX(bool fadeIn, int left, int right, double offsetRatio);

}  // namespace rx
