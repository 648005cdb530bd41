#pragma once
// The drawing primitives every project-window drawing goes through: lines,
// filled rectangles, texts cut to a width and inverted marks. They take the
// project last so that a transposed layout could swap the axes in one
// place. User-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/ui/wintypes.h"

namespace rx {

// Views option words of the window's option set (first word).
inline constexpr uint32_t kViewOptObjectWaves = 0x1;
inline constexpr uint32_t kViewOptNameLabel = 0x2;
inline constexpr uint32_t kViewOptFileLabel = 0x4;
inline constexpr uint32_t kViewOptGroupLabel = 0x8;
inline constexpr uint32_t kViewOptFilledObjects = 0x10;
inline constexpr uint32_t kViewOptRectified = 0x20;
inline constexpr uint32_t kViewOptTrackSeparators = 0x1000;
inline constexpr uint32_t kViewOptStereoSplit = 0x2000;  // a stereo wave: each channel in its own half
inline constexpr uint32_t kViewOptNoStateText = 0x4000;
inline constexpr uint32_t kViewOptTransposed = 0x80;
inline constexpr uint32_t kViewOptLineMode = 0x100000;
inline constexpr uint32_t kViewOptOutlineOnly = 0x200000;
inline constexpr uint32_t kViewOptRedBlueObjects = 0x400000;
inline constexpr uint32_t kViewOptBareObjectWaves = 0x800000;  // object waves without their fades
inline constexpr uint32_t kViewOptCrossfadeHatching = 0x1000000;
inline constexpr uint32_t kViewOptGroupColours = 0x2000000;
inline constexpr uint32_t kViewOptColourWave = 0x10000000;
// The second word.
inline constexpr uint32_t kViewOpt2WaveOutline = 0x2;
inline constexpr uint32_t kViewOpt2AutoScale = 0x8;
inline constexpr uint32_t kViewOpt2TrackColour = 0x20;

// The object colour table (index taken modulo 16).
[[nodiscard]] COLORREF GetObjectColourTableEntry(int n);
// True when the window's set scales its lanes to the visible objects.
[[nodiscard]] bool IsAutoScaleOn(const ProjektInfo* project);

// True when the window's set lays time out downwards: every primitive
// below exchanges x and y then (without a project, never).
[[nodiscard]] bool IsTransposed(const ProjektInfo* project);
[[nodiscard]] RECT ViewToDevice(const RECT& r, const ProjektInfo* project);
void ViewMoveTo(HDC dc, int x, int y, const ProjektInfo* project);
void ViewLineTo(HDC dc, int x, int y, const ProjektInfo* project);
// A line of one point is drawn one pixel long.
void DrawViewLine(HDC dc, int x0, int y0, int x1, int y1, const ProjektInfo* project);
void FillViewRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour, const ProjektInfo* project);
// One pixel wide from y1, y2 - y1 high (one pixel when they are equal).
void FillViewColumn(HDC dc, int x, int y1, int y2, COLORREF colour, const ProjektInfo* project);
// The GDI rectangle in the DC's pen and brush.
void ViewRectangle(HDC dc, const RECT& r, const ProjektInfo* project);
// Inverts the rectangle; twice gives the picture back.
void ViewInvertRect(HDC dc, const RECT& r, const ProjektInfo* project);
// The text at (x, y), cut at the last whole character that fits in
// `maxWidth` pixels (nothing when not one fits, or when a leading space is
// all that would be left). Transparent background.
void DrawFittedText(HDC dc, const char* text, int x, int y, int maxWidth, COLORREF colour,
                    const ProjektInfo* project);
// Inverts what lies in one rectangle and not in the other (both normalised):
// moving an inverted mark from `before` to `after` touches only the pixels
// that change. Doing it twice gives the picture back.
void InvertRectDifference(HDC dc, const RECT& before, const RECT& after);

}  // namespace rx
