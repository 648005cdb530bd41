/*
 * Draws a finished surface into a window by expanding it to 32-bit rows in a temporary buffer and
 * letting GDI stretch the wanted part to the destination. The methods here are the defaults of a
 * virtual interface, so another display can replace the monitor list or the drawing.
 */
#include "platform/ui/videosurface/display_device.h"

#include <cstring>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/videosurface/pixel_rows.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

// Reports just the primary screen, placed at the origin.
std::vector<RECT> VideoDisplayDevice::Monitors() const {
  return {RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}};
}

// Each side has its own stride, so padding at the end of the surface's rows is skipped.
void SurfaceToRgb32(const SurfacePixels& p, uint8_t* dst, int dstStride) {
  if (p.format.yuy2) {
    Yuy2ToRgb32(dst, p.bits, dstStride, p.stride, p.width, p.height);
    return;
  }
  for (int r = 0; r < p.height; ++r) {
    const uint8_t* s = p.bits + static_cast<ptrdiff_t>(r) * p.stride;
    uint8_t* d = dst + static_cast<ptrdiff_t>(r) * dstStride;
    switch (p.format.bitCount) {
      case 32: std::memcpy(d, s, static_cast<size_t>(p.width) * 4); break;
      case 24:
        for (int x = 0; x < p.width; ++x) {
          d[4 * x] = s[3 * x];
          d[4 * x + 1] = s[3 * x + 1];
          d[4 * x + 2] = s[3 * x + 2];
          d[4 * x + 3] = 0;
        }
        break;
      case 16: {
        // A green mask of 0x3E0 means five bits per colour; otherwise green has six and red starts
        // one bit higher.
        const bool five = p.format.greenMask == 0x3E0;
        for (int x = 0; x < p.width; ++x) {
          // The low byte comes first in memory.
          const unsigned v = static_cast<unsigned>(s[2 * x] | s[2 * x + 1] << 8);
          const unsigned red = five ? (v >> 10) & 31 : (v >> 11) & 31;
          // The bits are shifted up without filling the low ones, so full green gives 31 << 3 =
          // 248 or 63 << 2 = 252, not 255.
          const unsigned green = five ? ((v >> 5) & 31) << 3 : ((v >> 5) & 63) << 2;
          d[4 * x] = static_cast<uint8_t>((v & 31) << 3);
          d[4 * x + 1] = static_cast<uint8_t>(green);
          d[4 * x + 2] = static_cast<uint8_t>(red << 3);
          d[4 * x + 3] = 0;
        }
        break;
      }
      // An unknown bit count gives black rows, so the buffer is defined in every case.
      default: std::memset(d, 0, static_cast<size_t>(p.width) * 4); break;
    }
  }
}

// Returns -1 for a null window, missing or empty pixels, no device context, or when GDI reports no
// rows drawn.
int VideoDisplayDevice::Present(HWND window, const RECT& destination, const SurfacePixels& pixels,
                                const RECT& source) {
  if (window == nullptr || pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0) return -1;
  std::vector<uint8_t> rgb(static_cast<size_t>(pixels.width) * 4 * static_cast<size_t>(pixels.height));
  SurfaceToRgb32(pixels, rgb.data(), pixels.width * 4);
  BITMAPINFO info{};
  info.bmiHeader.biWidth = pixels.width;
  info.bmiHeader.biHeight = -pixels.height;  // top-down as the surface keeps it
  info.bmiHeader.biBitCount = 32;
  HDC dc = GetDC(window);
  if (dc == nullptr) return -1;
  const int rows = StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                                 destination.bottom - destination.top, source.left, source.top,
                                 source.right - source.left, source.bottom - source.top, rgb.data(), &info,
                                 DIB_RGB_COLORS, SRCCOPY);
  // Released on success and failure alike, before the result is looked at.
  ReleaseDC(window, dc);
  return rows > 0 ? 0 : -1;
}

std::unique_ptr<VideoDisplayDevice> MakeWindowDisplayDevice() { return std::make_unique<VideoDisplayDevice>(); }

}  // namespace rx
