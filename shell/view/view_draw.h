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
inline constexpr uint32_t kViewOpt2OriginalTimeLabel = 0x10;
inline constexpr uint32_t kViewOpt2TrackColour = 0x20;

// The object colour table (index taken modulo 16).
[[nodiscard]] COLORREF GetObjectColourTableEntry(int n);
// Project flags (pi_Flags) that take the scaling switch elsewhere.
inline constexpr uint32_t kPiPlainDisplay = 0x20000;
inline constexpr uint32_t kPiPanesHeldScale = 0x100000;
// The program-wide switches of the plain display; bit 0x1 scales its lanes
// to the visible objects.
inline constexpr uint32_t kPlainDisplayAutoScale = 0x1;
[[nodiscard]] uint32_t& PlainDisplaySwitches();
// "Flags3" bit 0x20: projects with held panes scale automatically.
inline constexpr uint32_t kFlags3AutoScale = 0x20;
// True when the lanes scale to the visible objects: by the window's set,
// else by the plain display's switch (project flag 0x20000), else by
// "Flags3" 0x20 (project flag 0x100000).
[[nodiscard]] bool IsAutoScaleOn(const ProjektInfo* project);

// True when the window's set lays time out downwards: every primitive
// below exchanges x and y then (without a project, never).
[[nodiscard]] bool IsTransposed(const ProjektInfo* project);
[[nodiscard]] RECT ViewToDevice(const RECT& r, const ProjektInfo* project);
void ViewMoveTo(HDC dc, int x, int y, const ProjektInfo* project);
void ViewLineTo(HDC dc, int x, int y, const ProjektInfo* project);
// A line of one point is drawn one pixel long.
void DrawViewLine(HDC dc, int x0, int y0, int x1, int y1, const ProjektInfo* project);
// A solid rectangle left..right-1, top..bottom-1 in the colour.
void FillRectWithColour(const ProjektInfo* project, HDC dc, int left, int top, int right, int bottom, COLORREF colour);
// One pixel wide from y1, y2 - y1 high (one pixel when they are equal).
void FillViewColumn(HDC dc, int x, int y1, int y2, COLORREF colour, const ProjektInfo* project);
// The GDI rectangle in the DC's pen and brush.
void ViewRectangle(HDC dc, const RECT& r, const ProjektInfo* project);
// Inverts the rectangle; twice gives the picture back.
void ViewInvertRect(HDC dc, const RECT& r, const ProjektInfo* project);
// `length` characters of the text at (x, y) in the DC's font and alignment.
void ViewTextOut(HDC dc, int x, int y, const char* text, int length, const ProjektInfo* project);

// Not transposed: every second pixel black from yFrom while below yTo.
void DrawDottedColumn(HDC dc, int x, int yFrom, int yTo);
// Four pixels black, four skipped, from yFrom while below yTo.
void DrawDashedColumn(HDC dc, int x, int yFrom, int yTo);

// Inverts left..right+1, top..bottom+1 (both edges included); the window's
// own DC when `dc` is null. Nothing for a reversed rectangle or a project
// without a window.
void InvertViewRect(const ProjektInfo* project, int left, int top, int right, int bottom, HDC dc);

// The seven view fonts: 0 the normal view font, 1 the bold one, 4 the label
// font of surround lanes; the others are not made (null). The normal and
// bold fonts are the settings' view font once the user chose one, else
// the face the view's DC starts with.
inline constexpr int kViewFontCount = 7;
[[nodiscard]] HFONT GetViewFont(int index);

// The extent of the text in font 1 (bold) or 0.
void MeasureViewText(SIZE* size, HDC dc, const char* text, bool bold);

// Options of the fitted texts.
inline constexpr int kFitHalfColour = 0x1;      // main colour halved, light doubled
inline constexpr int kFitSwapColours = 0x2;     // main and light exchanged
inline constexpr int kFitLightIsColour = 0x4;   // main halved, light the colour itself
inline constexpr int kFitFirstPassOnly = 0x8;   // also exchanges main and light
inline constexpr int kFitSmallFont = 0x10;
inline constexpr int kFitAlignRight = 0x20;
inline constexpr int kFitCentre = 0x40;
inline constexpr int kFitOpaque = 0x80;
inline constexpr int kFitBoxCentred = 0x100;    // plain fitted text: centred in (x, y, maxWidth, height)
inline constexpr int kFitBoxed = 0x200;         // two-pass text: drawn into its box, centred vertically
inline constexpr int kFitAlternativeFont = 0x400;
inline constexpr int kFitSkinFont = 0x800;
// Plain fitted text that is too wide ends in "..." after the characters
// that fit with it, so that a cut text reads as cut.
inline constexpr int kFitEllipsis = 0x1000;
// A label "what: name" too wide for its box shows "what" alone when that
// fits: a device's number reads better than a name cut after two letters.
inline constexpr int kFitLabelHead = 0x2000;

// The text shortened from its end until narrower than `maxWidth` (nothing
// when only a leading space is left), drawn twice for a raised look: the
// light colour a pixel down and right, then the main colour. `font` 0..6
// picks a view font when it exists; else the options choose. Background,
// raster operation, colours, alignment and font are put back. The size of
// the text drawn, (0, 0) when nothing.
SIZE DrawFittedTextEx(const ProjektInfo* project, HDC dc, int x, int y, const char* text, int maxWidth, int height,
                      COLORREF colour, int options, COLORREF backColour, int font);
// One pass, transparent, the font as above (a negative height picks the
// small font). The width of the last text measured.
int DrawFittedText(const ProjektInfo* project, HDC dc, int x, int y, const char* text, int maxWidth, int height,
                   COLORREF colour, int options, int font);
// A transparent text in the bold (negative `bold`) or normal view font.
// Needs a window (or a DC).
void DrawPlainViewText(const ProjektInfo* project, HDC dc, int x, int y, const char* text, int bold, COLORREF colour);

// Inverts what lies in one rectangle and not in the other (both normalised):
// moving an inverted mark from `before` to `after` touches only the pixels
// that change. Doing it twice gives the picture back.
void InvertRectDifference(HDC dc, const RECT& before, const RECT& after);

}  // namespace rx
