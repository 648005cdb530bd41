#pragma once
// Frames of a linked video on the screen: the thumbnails of an
// arrangement's video strip that follow the visible section, the frames at
// the range's ends in the strip's header rectangles, and the current frame
// fitted into the video window. Frames come from the internal decoders or
// the AVI frame engine; a place without a frame is painted dark grey.
//
// User-interface thread (the video window's frame work calls the decoding
// half, PrepareWindowFrame, under its frame lock).
#include <cstdint>
#include <vector>

#include "engine/core/records.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/videosurface/ddraw_window.h"
#include "platform/video/video_decoder.h"

namespace rx {

// The strip's thumbnails: each t wide at the strip's height, one pixel
// apart, as many as fit (the internal decoders); the AVI engine's are
// (int)(frame width × scale + 1) wide without the gap.
struct StripGeometry {
  int width = 0;  // of one frame
  int step = 0;   // from one frame's left to the next
  int count = 0;
};
[[nodiscard]] StripGeometry DecoderStripGeometry(int areaWidth, int areaHeight, int frameWidth, int frameHeight);
[[nodiscard]] StripGeometry AviStripGeometry(int areaWidth, int areaHeight, int frameWidth, int frameHeight);

// The video window's frame, fitted into the area: full width and centred
// vertically when the area is narrower than the frame at full height,
// else full height and centred horizontally. Empty when nothing fits.
[[nodiscard]] RECT FitFrame(const RECT& area, int frameWidth, int frameHeight);

// A decoded frame as a 24-bit bottom-up DIB (B, G, R; rows padded to 4).
struct FrameDib {
  BITMAPINFOHEADER header{};
  std::vector<uint8_t> pixels;
};
void ToFrameDib(const video::RgbFrame& frame, FrameDib* dib);

// One frame into the rectangle: through the surface when it is given and
// active (its failure falls back to GDI), else stretched by GDI; no frame
// paints dark grey (and tells an active overlay that its key is gone).
void DrawFrameDib(HDC dc, const RECT& rect, const FrameDib* frame, CDirectDrawWindow* surface);

// The frames of the project's video into an area: position -1 along the
// strip (one frame per thumbnail at the position under it), else the frame
// at the position; window: the video window (one frame, fitted); second:
// the range end's header (one frame flush right when the area is narrower
// than a frame). The time of the last frame drawn in milliseconds, or 0.
int DrawVideoFrames(HDC dc, ProjektInfo* project, const ViewMapping* mapping, int64_t position, const RECT& area,
                    bool window, bool second, CDirectDrawWindow* surface = nullptr);

// The strip and the header frames of an arrangement into its window (dc
// null: the window's own).
void DrawVideoTrack(ProjektInfo* project, bool strip, int64_t position1, int64_t position2, HDC dc);

}  // namespace rx
