#pragma once
// Small drawing tools of the skinned controls: curves on 0..1 given by a
// kind and six parameters, a star (light flare with rays) drawn into a
// 24-bit picture and shaped by three such curves, and the one-bit shape
// mask of a non-rectangular button.
//
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

class CQV_DIB;

struct QVCurveDefinition {
  UINT kind = 3;
  int count = 6;
  float p[6] = {1.0f, 0.2f, 1.0f, 0.8f, 0.0f, 0.0f};
  int reserved[2] = {};
};

class CGuiFunction {
 public:
  CGuiFunction() = default;
  virtual ~CGuiFunction() = default;
  // Null sets the default: a smooth fall from 1 to 0.
  void SetDefinition(const QVCurveDefinition* def);
  [[nodiscard]] float Evaluate(float x) const;
  [[nodiscard]] const QVCurveDefinition& Definition() const { return def_; }

 private:
  QVCurveDefinition def_;
};

class CGuiSternPrimitive {
 public:
  CGuiSternPrimitive() = default;
  virtual ~CGuiSternPrimitive() = default;
  void SetCurves(const QVCurveDefinition* radial, const QVCurveDefinition* profile, const QVCurveDefinition* glow);
  void SetShape(int radius, int rays, float rotation);
  [[nodiscard]] BYTE PolarIntensity(float distance, float angle) const;
  [[nodiscard]] BYTE PixelIntensity(int dx, int dy) const;
  // Into 24-bit rows padded to 4 bytes, row r at r x stride; additive adds
  // to each byte, otherwise the disc becomes grey.
  void Draw(BYTE* pixels, int width, int height, int cx, int cy, int radius, int rays, float rotation,
            BOOL additive);

 private:
  BOOL additive_ = TRUE;
  int radius_ = 20;
  int rays_ = 5;
  float rotation_ = 0;
  CGuiFunction radial_, profile_, glow_;
};

class CVisibilityMask {
 public:
  CVisibilityMask() = default;
  virtual ~CVisibilityMask() { Clear(); }
  CVisibilityMask(const CVisibilityMask&) = delete;
  CVisibilityMask& operator=(const CVisibilityMask&) = delete;

  // Bits set where the colour lies within distance 32 of the pixel at key.
  BOOL Create(const CQV_DIB* picture, POINT key);
  // FALSE when a bitmap exists already (it is kept) or cannot be made.
  BOOL CreateBitmap();
  void Scale(int width, int height);
  [[nodiscard]] BOOL IsVisible(UINT x, UINT y) const;
  void Clear();

  [[nodiscard]] int RowBits() const { return rowBits_; }
  [[nodiscard]] int Rows() const { return rows_; }
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  [[nodiscard]] HBITMAP Bitmap() const { return bitmap_; }

 private:
  int rowBits_ = 0, rows_ = 0, width_ = 0, height_ = 0;
  std::vector<BYTE> bits_;
  HBITMAP bitmap_ = nullptr;
};

}  // namespace rx
