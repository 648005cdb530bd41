#pragma once
// Off-screen drawing layers and the nine-slice drawing routines. A layer is a
// memory device context with its own bitmap, covering a rectangle of the
// device it was made from (pixel (x, y) of the layer is pixel (x, y) of that
// device), with a constant alpha used when it is blended into another layer.
//
// User-interface thread only.
#include "guikit/framework/dib.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/wintypes.h"

namespace rx {

class CQVDCLayer {
 public:
  CQVDCLayer() = default;
  CQVDCLayer(const CQVDCLayer& other);
  // A layer of the picture's size with the picture drawn at (0, 0).
  CQVDCLayer(const CQV_DIB& picture, int alpha);
  // Opaque; magenta pixels of the picture are left out.
  CQVDCLayer(const CQV_DIB& picture, bool transparent);
  // Opaque; the device's pixels copied when asked.
  CQVDCLayer(HDC dc, const RECT& rect, bool copy);
  // Alpha -1 means 255; pixels always copied.
  CQVDCLayer(HDC dc, const RECT& rect, int alpha);
  CQVDCLayer& operator=(const CQVDCLayer&) = delete;
  virtual ~CQVDCLayer();

  // Replace the surface in place. False when it cannot be made (no device,
  // empty rectangle): the layer is then not valid.
  bool Recreate(HDC dc, const RECT& rect, int alpha, bool copy);
  bool RecreateFrom(HDC dc, const RECT& rect) { return Recreate(dc, rect, 255, true); }

  // This layer receives the other: copied when opaque, blended with the
  // other's alpha otherwise; a layer of alpha 0 takes no blended pixels.
  void Blend(const CQVDCLayer& other);
  // Copies the rectangle to the same place of the target.
  BOOL Draw(HDC target, const RECT& rect) const;
  // The other layer's surface onto this one at (0, 0), magenta left out.
  void DrawTransparentOnto(const CQVDCLayer& other);

  [[nodiscard]] const RECT* GetRect() const { return valid_ ? &rect_ : nullptr; }
  [[nodiscard]] bool IsValid() const { return valid_; }
  [[nodiscard]] int GetAlpha() const { return alpha_; }
  void SetAlpha(int alpha) { alpha_ = alpha < 0 ? 255 : alpha; }
  void SetOrigin(int x, int y) { origin_ = POINT{x, y}; }
  [[nodiscard]] HDC GetDC() const { return dc_; }

 private:
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  int alpha_ = 0;
  RECT rect_{};
  bool valid_ = false;
  POINT origin_{};
};

// Copies the source from its corner, source size, leaving out the key colour.
BOOL TransparentBlit(HDC target, const RECT& to, HDC source, const RECT& from, COLORREF key);
// The section repeated (0x2 across, 0x4 down) and/or stretched (0x1) into
// the target, else copied 1:1 and cropped. False for empty rectangles.
BOOL TileOrStretchBlt(HDC target, const RECT& to, HDC source, const RECT& from, UINT mode, DWORD rop);
// As TileOrStretchBlt, but the fixed part of the source keeps its size and
// the rest is shared out around it in proportion.
void StretchAroundFixed(HDC target, const RECT& to, HDC source, const RECT& from, const RECT& fixed, UINT mode,
                        DWORD rop);
// Nine slices: edges (bottom, right, top, left), corners 1:1, then the
// centre, or its fill colour. Mode 8 leaves a part out.
void DrawSlices(HDC target, const RECT& to, HDC source, const QVGenericDrawInfo& info);
// The same through a work layer put onto the target with the info's
// transparent colour left out.
void DrawSlicesTransparent(HDC target, const RECT& to, HDC source, const QVGenericDrawInfo& info);
void DrawDescription(HDC target, const RECT& to, HDC source, const QVGenericDrawInfo& info);

// The layer's blend without the system function: every byte of the 32-bit
// surfaces mixed as alpha x other + (255 - alpha) x this, rounded.
void BlendBytes(uint8_t* into, const uint8_t* from, size_t bytes, int alpha);

}  // namespace rx
