#pragma once
// What the display offers the video surface: the pixel format of its
// primary surface, whether it keys overlays by a destination colour, the
// monitors, and the presentation of a finished surface into a window. The
// surface computes everything else itself; tests put in a display of their
// own (other pixel formats, failing presents).
//
// Present runs on the user-interface thread; the queries on any thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

struct SurfacePixelFormat {
  bool yuy2 = false;         // the four-character format "YUY2", else RGB
  int bitCount = 32;         // RGB: 16, 24 or 32 (others cannot be drawn)
  uint32_t greenMask = 0xFF00;
};

// A surface's pixels as the surface keeps them: top-down rows.
struct SurfacePixels {
  SurfacePixelFormat format;
  int width = 0;
  int height = 0;
  int stride = 0;
  const uint8_t* bits = nullptr;
};

class VideoDisplayDevice {
 public:
  virtual ~VideoDisplayDevice() = default;
  // 0, or the failure code that the surface's initialisation returns.
  virtual int Open() { return 0; }
  [[nodiscard]] virtual bool CanKeyOverlays() const { return true; }
  [[nodiscard]] virtual SurfacePixelFormat PrimaryFormat() const { return {}; }
  // The formats of the surfaces in the surface's modes: 2 and 4 take the
  // primary's, 8 YUY2.
  [[nodiscard]] virtual bool SupportsYuy2() const { return true; }
  // The monitors' rectangles in screen coordinates, the primary first.
  [[nodiscard]] virtual std::vector<RECT> Monitors() const;
  // Draws the source part of the pixels into the destination (client
  // coordinates of the window), stretched to it. 0 on success.
  virtual int Present(HWND window, const RECT& destination, const SurfacePixels& pixels, const RECT& source);
  // Surfaces lost to the system (a mode change); Restore gives them back.
  [[nodiscard]] virtual bool SurfacesLost() const { return false; }
  virtual bool RestoreSurfaces() { return false; }
};

// The display of the program's windows.
[[nodiscard]] std::unique_ptr<VideoDisplayDevice> MakeWindowDisplayDevice();

// Converts any surface format into top-down 32-bit B, G, R, 0 rows for the
// window: what a screen does with a surface it shows.
void SurfaceToRgb32(const SurfacePixels& pixels, uint8_t* dst, int dstStride);

}  // namespace rx
