/*
 * Evaluates curves, turns three of them into the brightness of a star with rays, and keeps a
 * one-bit mask of the pixels close to a key colour. Draw stores the shape and curves first, then
 * asks PixelIntensity for each pixel, which converts to polar form for PolarIntensity; both use
 * whatever was set last. For the mask, Create fills the bits, CreateBitmap makes a GDI bitmap from
 * them, and Scale replaces both but does nothing until that bitmap exists.
 */
#include "guikit/controls/gui_primitives.h"

#include <algorithm>
#include <cmath>

#include "guikit/framework/dib.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

namespace {
constexpr float kTwoPi = 6.2831853f;

QVCurveDefinition Curve(UINT kind, float p0, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
  QVCurveDefinition d;
  d.kind = kind;
  d.count = 6;
  const float p[6] = {p0, p1, p2, p3, p4, p5};
  std::copy(p, p + 6, d.p);
  return d;
}
}  // namespace

void CGuiFunction::SetDefinition(const QVCurveDefinition* def) { def_ = def ? *def : QVCurveDefinition{}; }

float CGuiFunction::Evaluate(float x) const {
  const float* p = def_.p;
  switch (def_.kind) {
    case 1:
      if (x < 0) return 1;
      if (x > 1) return 0;
      return (1 - x) * (1 - x) * (1 - x) + 3 * x * (1 - x) * (1 - x) * p[0] + 3 * x * x * (1 - x) * p[1];
    case 2:
      // Falls from 1 at 0 to p1 at p0, then on to 0 at 1.
      if (x <= 0) return 1;
      if (x >= 1) return 0;
      // With p0 = 0.25 and p1 = 0.6, x = 0.625 lies on the second piece and gives 0.6 * 0.375 /
      // 0.75 = 0.3. The tests on p0 keep both divisors above zero.
      if (p[0] > 0 && x < p[0]) return 1 + x / p[0] * (p[1] - 1);
      return p[0] < 1 ? p[1] * (1 - x) / (1 - p[0]) : 0;
    case 3: {
      if (x > 1) return 0;
      if (x < 0) return 1;
      // A Bezier curve in both axes: p1 and p3 are the inner control points in x, p0, p2, p4 and
      // p5 the points in y. As x is given, t has to be searched for first.
      float t = x, s = 0.1f;
      bool up = true;
      // The search converges within a few dozen steps; the bound only
      // guards against parameters that make the x curve non-monotonic.
      for (int guard = 0; guard < 10000; ++guard) {
        const float bx = 3 * t * (1 - t) * (1 - t) * p[1] + 3 * t * t * (1 - t) * p[3] + t * t * t;
        if (std::fabs(bx - x) <= 0.001f) break;
        // Each overshoot turns the search round and cuts the step to a fifth: 0.1, -0.02, 0.004
        // and so on.
        if ((up && bx > x) || (!up && bx < x)) {
          up = !up;
          s *= -0.2f;
        }
        t = std::clamp(t + s, 0.0f, 1.0f);
      }
      return (1 - t) * (1 - t) * (1 - t) * p[0] + 3 * t * (1 - t) * (1 - t) * p[2] + 3 * t * t * (1 - t) * p[4] +
             t * t * t * p[5];
    }
    // Straight lines through (0, p0), (p1, p2), (p3, p4) and (1, p5). The tests run in ascending
    // order, so a piece of zero width is skipped before its division.
    case 4:
      if (x < 0) return p[0];
      if (x < p[1]) return p[0] + x / p[1] * (p[2] - p[0]);
      if (x < p[3]) return p[2] + (x - p[1]) / (p[3] - p[1]) * (p[4] - p[2]);
      if (x < 1) return p[4] + (x - p[3]) / (1 - p[3]) * (p[5] - p[4]);
      return p[5];
    case 5:
      return p[0];
    default:
      return 0;
  }
}

void CGuiSternPrimitive::SetCurves(const QVCurveDefinition* radial, const QVCurveDefinition* profile,
                                   const QVCurveDefinition* glow) {
  radial_.SetDefinition(radial);
  profile_.SetDefinition(profile);
  glow_.SetDefinition(glow);
}

void CGuiSternPrimitive::SetShape(int radius, int rays, float rotation) {
  radius_ = radius;
  rays_ = rays;
  rotation_ = rotation;
}

BYTE CGuiSternPrimitive::PolarIntensity(float d, float theta) const {
  if (radius_ <= 0 || rays_ <= 0) return 0;
  const float step = kTwoPi / float(rays_);
  float b = rotation_;
  // Jumps to the first ray strictly past theta. With 5 rays, rotation 0 and theta 3, step is 1.257
  // and b becomes 3.77, leaving 0.77 to the next ray and 0.487 to the previous one.
  if (b <= theta) b += step * std::floor((theta - b) / step + 1.0f);
  while (b <= theta) b += step;  // rounding of the jump
  const float R = float(radius_);
  const float f = radial_.Evaluate(d / R);
  // The profile takes arc length in units of the radius, not an angle, so a ray keeps its width on
  // the way out.
  const float g = profile_.Evaluate(d * (b - theta) / R);
  const float h = profile_.Evaluate(d * (step + theta - b) / R);
  const float e = glow_.Evaluate(d / R) + (g + h) * f;
  // Written as a negation so that NaN ends here too, before the conversion to BYTE.
  if (!(e >= 0)) return 0;
  if (e >= 1) return 255;
  return BYTE(e * 256);
}

BYTE CGuiSternPrimitive::PixelIntensity(int dx, int dy) const {
  const float d = std::sqrt(float(dx) * dx + float(dy) * dy);
  // Offsets are whole numbers, so this is the centre pixel alone, where the angle has no meaning.
  if (d < 0.1f) return 255;
  float theta = std::atan2(float(dy), float(dx));
  if (theta < 0) theta += kTwoPi;
  return PolarIntensity(d, theta);
}

void CGuiSternPrimitive::Draw(BYTE* pixels, int width, int height, int cx, int cy, int radius, int rays,
                              float rotation, BOOL additive) {
  additive_ = additive;
  SetShape(radius, rays, rotation);
  // These may be locals because SetDefinition copies them. A ray drops to a tenth of its peak
  // within 0.1 radius; the glow ends at 0.4 radius.
  const QVCurveDefinition radial = Curve(1, 1.0f, 0.0f);
  const QVCurveDefinition profile = Curve(4, 1.0f, 0.1f, 0.1f, 0.9f, 0.01f, 0.0f);
  const QVCurveDefinition glow = Curve(4, 0.7f, 0.2f, 0.1f, 0.4f, 0.0f, 0.0f);
  SetCurves(&radial, &profile, &glow);
  if (!pixels || width <= 0 || height <= 0 || radius <= 0) return;
  const int stride = (width * 3 + 3) & ~3;
  // The bounds clip the square around the centre to the picture. Its corners beyond the radius get
  // intensity 0, which leaves them alone when additive and blackens them otherwise.
  for (int dy = std::max(-radius, -cy); dy < std::min(radius, height - cy); ++dy)
    for (int dx = std::max(-radius, -cx); dx < std::min(radius, width - cx); ++dx) {
      const BYTE v = PixelIntensity(dx, dy);
      BYTE* px = pixels + size_t(cy + dy) * stride + size_t(cx + dx) * 3;
      for (int k = 0; k < 3; ++k) px[k] = additive ? BYTE(std::min(255, px[k] + v)) : v;
    }
}

BOOL CVisibilityMask::Create(const CQV_DIB* picture, POINT key) {
  if (!bits_.empty()) Clear();
  if (!picture || picture->IsEmpty()) return FALSE;
  width_ = picture->Width();
  height_ = std::abs(picture->Height());
  // GDI wants rows of one-bit bitmaps padded to 16 bits: a width of 20 takes 32.
  rowBits_ = (width_ + 15) / 16 * 16;
  rows_ = height_;
  bits_.assign((size_t(rowBits_) * rows_ + 7) / 8, 0);
  const COLORREF k = picture->GetPixel(key.x, key.y);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const COLORREF c = picture->GetPixel(x, y);
      const int dr = int(GetRValue(c)) - GetRValue(k), dg = int(GetGValue(c)) - GetGValue(k),
                db = int(GetBValue(c)) - GetBValue(k);
      // Squared distance, so no root is needed: 18 off in every channel gives 972 and matches, 19
      // gives 1083 and does not.
      if (dr * dr + dg * dg + db * db < 1024) {
        const size_t index = size_t(y) * rowBits_ + x;
        bits_[index / 8] |= BYTE(0x80 >> (index % 8));
      }
    }
  return TRUE;
}

BOOL CVisibilityMask::CreateBitmap() {
  if (bitmap_) return FALSE;
  if (bits_.empty()) return FALSE;
  bitmap_ = ::CreateBitmap(rowBits_, rows_, 1, 1, bits_.data());
  return bitmap_ ? TRUE : FALSE;
}

void CVisibilityMask::Scale(int w, int h) {
  if (!bitmap_ || w <= 0 || h == 0) return;
  const int height = std::abs(h);
  const int rowBits = (w + 15) / 16 * 16;
  std::vector<BYTE> bits((size_t(rowBits) * height + 7) / 8, 0);
  for (int i = 0; i < height; ++i)
    for (int j = 0; j < rowBits; ++j)
      if (IsVisible(UINT(j * width_ / w), UINT(height_ * i / height))) {
        const size_t index = size_t(i) * rowBits + j;
        bits[index / 8] |= BYTE(0x80 >> (index % 8));
      }
  // Made before the old bitmap is deleted, so a failure leaves the mask unchanged. Scaling again
  // starts from the scaled bits, and detail once lost does not return.
  HBITMAP bitmap = ::CreateBitmap(rowBits, height, 1, 1, bits.data());
  if (!bitmap) return;
  ::DeleteObject(bitmap_);
  bitmap_ = bitmap;
  bits_ = std::move(bits);
  width_ = w;
  height_ = height;
  rowBits_ = rowBits;
  rows_ = height;
}

BOOL CVisibilityMask::IsVisible(UINT x, UINT y) const {
  // Negative coordinates arrive as huge unsigned values and fail here. The test uses width_, not
  // rowBits_, to shut out the padding.
  if (bits_.empty() || x >= UINT(width_) || y >= UINT(height_)) return FALSE;
  const size_t index = size_t(y) * rowBits_ + x;
  return (bits_[index / 8] & (0x80 >> (index % 8))) ? TRUE : FALSE;
}

void CVisibilityMask::Clear() {
  bits_.clear();
  if (bitmap_) ::DeleteObject(bitmap_);
  bitmap_ = nullptr;
  rowBits_ = rows_ = width_ = height_ = 0;
}

}  // namespace rx
