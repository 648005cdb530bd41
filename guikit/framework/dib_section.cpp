/*
 * Gives the caller a 32-bit bitmap together with a pointer to its pixel memory, or neither: on
 * failure the result and *pixels are both null.
 */
#include "guikit/framework/dib_section.h"

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"

namespace rx {

HBITMAP CreateTopDownSection32(HDC dc, int width, int height, uint32_t** pixels) {
  *pixels = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A handle without pixel memory is of no use to the caller, so it is deleted here.
  if (section == nullptr || bits == nullptr) {
    if (section) ::DeleteObject(section);
    return nullptr;
  }
  *pixels = static_cast<uint32_t*>(bits);
  return section;
}

}  // namespace rx
