#pragma once
// Shared helpers of the drawing tests: a plain image surface with a DC on it.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/surface.h"

namespace gditest {

inline uint32_t Raw(const QImage& img, int x, int y) {
  return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x];
}
// The pixel as a colour value (red in the low byte).
inline COLORREF At(const QImage& img, int x, int y) {
  const uint32_t p = Raw(img, x, y);
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(64, 48, QImage::Format_RGB32); }
  void TearDown() override {
    if (dc_) ReleaseSurfaceDC(dc_);
  }
  void Make(int w, int h, QImage::Format format, POINT origin = {0, 0}, HRGN clip = nullptr) {
    if (dc_) ReleaseSurfaceDC(dc_);
    img_ = QImage(w, h, format);
    img_.fill(0xFFFFFFFFu);
    dc_ = CreateSurfaceDC(&img_, origin, clip);
    ASSERT_NE(dc_, nullptr);
  }
  COLORREF Px(int x, int y) const { return At(img_, x, y); }

  QImage img_;
  HDC dc_ = nullptr;
};

}  // namespace gditest
