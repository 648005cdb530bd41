#include "guikit/controls/gui_animation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "guikit/framework/dib.h"
#include "guikit/framework/skin_data.h"
#include "platform/image/image_ops.h"
#include "platform/ui/win/winapi.h"

namespace rx {

// --- mixers

void CGuiFadeMix::Apply(BYTE* dst, const BYTE* other, int width, int height) {
  if (!dst || !other || width <= 0 || height <= 0) return;
  if (!independent) second = 255 - first;
  const size_t n = size_t((width * 3 + 3) & ~3) * size_t(height);
  const unsigned a = unsigned(std::max(first, 0)), b = unsigned(std::max(second, 0));
  if (a + b >= 256) {
    for (size_t i = 0; i < n; ++i) dst[i] = BYTE(std::min(255u, (dst[i] * a + other[i] * b) >> 8));
  } else {
    for (size_t i = 0; i < n; ++i) dst[i] = BYTE(((dst[i] * a) >> 8) + ((other[i] * b) >> 8));
  }
}

void CGuiBlendBlit::Blit(BYTE* dst, int dstWidth, int dstHeight, const BYTE* src, int srcWidth, int srcHeight,
                         RECT r, BYTE srcWeight, BYTE dstWeight, int srcX, int srcY) {
  sourceWeight = srcWeight;
  destinationWeight = dstWeight;
  if (!dst || !src) return;
  r.right = std::min<LONG>(r.right, r.left + srcWidth);
  r.bottom = std::min<LONG>(r.bottom, r.top + srcHeight);
  const int shiftX = r.left < 0 ? -r.left : 0, shiftY = r.top < 0 ? -r.top : 0;
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, dstWidth);
  r.bottom = std::min<LONG>(r.bottom, dstHeight);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int ds = (dstWidth * 3 + 3) & ~3, ss = (srcWidth * 3 + 3) & ~3;
  const bool copy = srcWeight > 250 && dstWeight < 10;
  for (int y = r.top; y < r.bottom; ++y) {
    const int sy = srcY + shiftY + (y - r.top);
    if (sy < 0 || sy >= srcHeight) continue;
    BYTE* d = dst + size_t(y) * ds + size_t(r.left) * 3;
    const int sx0 = srcX + shiftX;
    const int count = std::min<int>(r.right - r.left, srcWidth - sx0);
    if (sx0 < 0 || count <= 0) continue;
    const BYTE* s = src + size_t(sy) * ss + size_t(sx0) * 3;
    if (copy) {
      std::memcpy(d, s, size_t(count) * 3);
      continue;
    }
    for (int i = 0; i < count * 3; ++i) {
      const unsigned t = unsigned(s[i]) * srcWeight + unsigned(d[i]) * dstWeight;
      d[i] = t > 0xFFFF ? 255 : BYTE(t >> 8);
    }
  }
}

// --- remapping tables

void CQV_IplEffectMaps::Update(int w, int h, UINT s) {
  if (NeedsRebuild() || w != width || h != height || s != strength) BuildMaps(w, h, s);
}

void CQV_IplEffectMaps::MapPointClamped(float x, float y, float* sx, float* sy) const {
  MapPoint(x, y, sx, sy);
  if (clamp) {
    *sx = *sx <= 0 ? 0 : std::min(*sx, float(width - 1));
    *sy = *sy <= 0 ? 0 : std::min(*sy, float(height - 1));
  }
}

void CQV_IplEffectMaps::BuildMaps(int w, int h, UINT s) {
  if (w <= 0 || h <= 0) return;
  ++builds_;
  if (w != width || h != height || xTable_.empty()) {
    xTable_.assign(size_t(w) * h, 0);
    yTable_.assign(size_t(w) * h, 0);
    width = w;
    height = h;
  }
  strength = s;
  PrepareMapping();
  std::fill(xTable_.begin(), xTable_.end(), -1.0f);
  std::fill(yTable_.begin(), yTable_.end(), -1.0f);
  const int sx = std::max(1, stepX), sy = std::max(1, stepY);
  std::vector<int> rows, cols;
  for (int r = 0; r < h; r += sy) rows.push_back(r);
  if (rows.back() != h - 1) rows.push_back(h - 1);
  for (int c = 0; c < w; c += sx) cols.push_back(c);
  if (cols.back() != w - 1) cols.push_back(w - 1);
  auto at = [&](int x, int y) { return size_t(y) * w + x; };
  for (int r : rows)
    for (int c : cols) MapPointClamped(float(c), float(r), &xTable_[at(c, r)], &yTable_[at(c, r)]);
  if (sx == 1 && sy == 1) return;
  // Rows between the grid rows, at the grid columns.
  for (size_t k = 0; k + 1 < rows.size(); ++k) {
    const int top = rows[k], bottom = rows[k + 1], span = bottom - top;
    for (int i = 1; i < span; ++i)
      for (int c : cols)
        for (std::vector<float>* t : {&xTable_, &yTable_})
          (*t)[at(c, top + i)] = (*t)[at(c, top)] + float(i) * ((*t)[at(c, bottom)] - (*t)[at(c, top)]) / float(span);
  }
  // Columns between the grid columns, on every row.
  for (int y = 0; y < h; ++y)
    for (size_t k = 0; k + 1 < cols.size(); ++k) {
      const int left = cols[k], right = cols[k + 1], n = right - left;
      for (int j = 1; j < n; ++j)
        for (std::vector<float>* t : {&xTable_, &yTable_})
          (*t)[at(left + j, y)] = (*t)[at(left, y)] + float(j) * ((*t)[at(right, y)] - (*t)[at(left, y)]) / float(n);
    }
}

void CQV_IplFisheyeMaps::PrepareMapping() {
  scale = 1;
  centreX = float(width) * 0.5f;
  centreY = float(height) * 0.5f;
  radius2 = strength == 0 ? 0.0f
                          : (0.25f * (float(width) * width + float(height) * height) + 1) *
                                (99.0f / (float(strength) * float(strength)) + 1);
  float mx = 0, my = 0;
  MapPoint(0, 0, &mx, &my);
  if (centreX - mx != 0) scale = centreX / (centreX - mx);
}

void CQV_IplFisheyeMaps::MapPoint(float x, float y, float* sx, float* sy) const {
  const float dx = x - centreX, dy = y - centreY;
  const float r2 = dx * dx + dy * dy;
  float k = 1;
  if (radius2 >= 1 && radius2 > r2) k = 1 + 2 * std::sqrt(r2 / (radius2 - r2));
  *sx = centreX + dx * k * scale;
  *sy = centreY + dy * k * scale;
}

// --- base

void CGUIAnimation::Start(BYTE* w, BYTE* e, BYTE* s, int cx, int cy, UINT durationMs, int p1, int p2) {
  if (fadingOut) {
    restartPending = TRUE;
    return;
  }
  work = w;
  effect = e;
  saved = s;
  width = std::max(0, cx);
  height = std::max(0, cy);
  startTime = ::GetTickCount();
  if (work && saved) std::memcpy(saved, work, Bytes());
  SetParameters(p1, p2);
  PrepareEffect();
  fadingOut = FALSE;
  duration = durationMs;
}

BOOL CGUIAnimation::Step() {
  const UINT elapsed = UINT(::GetTickCount() - startTime);
  const BOOL finished = Render(GetLevel(), elapsed);
  if (!finished) return FALSE;
  fadingOut = FALSE;
  if (restartPending) {
    restartPending = FALSE;
    startTime = ::GetTickCount();
    return FALSE;
  }
  return TRUE;
}

void CGUIAnimation::FadeOut() {
  fadeStartLevel = GetLevel();
  startTime = ::GetTickCount();
  fadingOut = TRUE;
}

int CGUIAnimation::GetLevel() const {
  const unsigned elapsed = unsigned(::GetTickCount() - startTime);
  const unsigned T = std::max(1u, duration);  // a zero duration would divide by zero
  if (fadingOut) return std::max(0, fadeStartLevel - int(std::min<unsigned long long>(
                                                         0x7FFFFFFF, (unsigned long long)elapsed * 255 / T)));
  if (elapsed < T) return int((unsigned long long)elapsed * 255 / T);
  const unsigned e = unsigned((unsigned long long)(elapsed - T) % (2ull * T));
  // The blit kind takes its minimum from the caller: kept to a level.
  const int low = std::clamp(minimumLevel, 0, 255);
  const unsigned span = unsigned(255 - low);
  if (e < T) return 255 - int((unsigned long long)span * e / T);
  return low + int((unsigned long long)(e - T) * span / T);
}

BOOL CGUIAnimation::Render(int level, UINT) {
  mixer.first = level;
  if (work && effect && saved) {
    std::memcpy(work, effect, Bytes());
    mixer.Apply(work, saved, width, height);
  }
  return (level < 1 && fadingOut) ? TRUE : FALSE;
}

void CGUIAnimation::CopySavedToWork() {
  if (work && saved) std::memcpy(work, saved, Bytes());
}

// --- kinds

void CFCAnimation::PrepareEffect() {
  if (!effect || !saved) return;
  const int stride = Stride();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const BYTE* s = saved + size_t(y) * stride + size_t(x) * 3;
      BYTE* d = effect + size_t(y) * stride + size_t(x) * 3;
      const BYTE b0 = s[0], b1 = s[1], b2 = s[2];
      d[0] = b2;
      d[1] = b0;
      d[2] = b1;
    }
}

void CFisheyeAnimation::PrepareEffect() {
  if (!effect || !saved || width <= 0 || height <= 0) return;
  maps.Update(width, height, strength);
  std::memcpy(effect, saved, Bytes());
  platform::RemapLinear24(saved, maps.XTable(), maps.YTable(), effect, width, height);
}

BOOL CFisheyeAnimation::Render(int level, UINT elapsedMs) {
  if (elapsedMs >= duration && !fadingOut) level = 255;
  return CGUIAnimation::Render(level, elapsedMs);
}

namespace {

struct SparkleImages {
  std::mutex lock;
  int users = 0;
  std::unique_ptr<CQV_DIB> images[3];
};

SparkleImages& Sparkles() {
  static SparkleImages shared;
  return shared;
}

}  // namespace

CSparkleAnimation::CSparkleAnimation(int v) : variant(v) {
  minimumLevel = 0;
  SparkleImages& s = Sparkles();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.users++ == 0) {
    // From the program's own pictures, whatever the current folder is.
    const char* names[3] = {"Palette/blend1.jpg", "Palette/blend2.jpg", "Palette/blend3.jpg"};
    for (int i = 0; i < 3; ++i) {
      auto d = std::make_unique<CQV_DIB>();
      s.images[i] = d->LoadFile((GetBitmapsFolder() + names[i]).c_str()) ? std::move(d) : nullptr;
    }
  }
  const int index = (variant == 2) ? 1 : (variant == 3) ? 2 : 0;
  image = s.images[index].get();
}

CSparkleAnimation::~CSparkleAnimation() {
  SparkleImages& s = Sparkles();
  std::lock_guard<std::mutex> guard(s.lock);
  if (--s.users == 0)
    for (auto& i : s.images) i.reset();
}

void CSparkleAnimation::PrepareEffect() {
  if (!image || image->IsEmpty() || image->Width() >= width || image->Height() >= height) {
    active = FALSE;
    return;
  }
  x = int(std::trunc(double(std::rand() % 32768) * (width - image->Width()) / 32767.0));
  y = int(std::trunc(double(std::rand() % 32768) * (height - image->Height()) / 32767.0));
  lastMove = ::GetTickCount();
  active = TRUE;
}

BOOL CSparkleAnimation::Render(int level, UINT) {
  if (!active) return TRUE;
  if (::GetTickCount() - lastMove > 2 * duration) PrepareEffect();
  if (!active) return TRUE;
  CopySavedToWork();
  int v = level;
  if (level > 128 && work && image->BitCount() == 24) {
    v = 2 * level - 256;
    const RECT r{x, y, x + image->Width(), y + image->Height()};
    blit.Blit(work, width, height, image->GetRow(image->Height() - 1), image->Width(), image->Height(), r,
              BYTE(std::clamp(v, 0, 255)), 255, 0, 0);
  }
  return (fadingOut && v < 5) ? TRUE : FALSE;
}

void CContourAnimation::PrepareEffect() {
  if (!effect || !saved) return;
  std::memcpy(effect, saved, Bytes());
  platform::Dilate3x3_24(effect, effect, width, height);
}

void QVChangeHls(BYTE hls[3], int hueShift, int lightness, int saturation) {
  int h = (int(hls[0]) + hueShift / 2) % 180;
  if (h < 0) h += 180;
  hls[0] = BYTE(h);
  hls[1] = BYTE(std::clamp(int(hls[1]) + lightness, 0, 255));
  hls[2] = BYTE(std::clamp(int(hls[2]) + saturation, 0, 255));
}

void CHlsAnimation::PrepareEffect() {
  if (!work || !effect || !saved) return;
  platform::RgbToHls24(saved, work, width, height);
  const int stride = Stride();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) QVChangeHls(work + size_t(y) * stride + size_t(x) * 3, hueShift, lightness, saturation);
  platform::HlsToRgb24(work, effect, width, height);
}

void CHueSatAnimation::SetParameters(int p1, int p2) {
  hueShift = p1;
  saturation = p2;
  if (p1 == 0 && p2 == 0) hueShift = -30, saturation = -20;
}

void CLightSatAnimation::SetParameters(int p1, int p2) {
  lightness = p1;
  saturation = p2;
  if (p1 == 0 && p2 == 0) lightness = -20, saturation = 30;
}

void CLightHueAnimation::SetParameters(int p1, int p2) {
  lightness = p1;
  hueShift = p2;
  if (p1 == 0 && p2 == 0) lightness = 100, hueShift = -30;
}

void CStarAnimation::PrepareEffect() {
  minimumLevel = 64;
  lastMove = ::GetTickCount();
  x = int(std::trunc(double(std::rand() % 32768) * width / 32767.0));
  y = int(std::trunc(double(std::rand() % 32768) * height / 32767.0));
  maximumRadius = 15;
  angle = 0;
}

BOOL CStarAnimation::Render(int level, UINT) {
  if (::GetTickCount() - lastMove > 2 * duration) {
    x = int(std::trunc(double(std::rand() % 32768) * width / 32767.0));
    y = int(std::trunc(double(std::rand() % 32768) * height / 32767.0));
    lastMove = ::GetTickCount();
  }
  CopySavedToWork();
  if (level >= 193 && work) {
    angle += 0.0942f;
    if (angle >= 1.0471976f) angle -= 1.0471976f;
    const int radius = (level - 192) * 15 / 64;
    if (radius > 0) star.Draw(work, width, height, x, y, radius, 6, angle, TRUE);
  }
  return (fadingOut && level < 5) ? TRUE : FALSE;
}

void CBlitAnimation::SetParameters(int p1, int p2) {
  mode = p1;
  if (mode > 0) minimumLevel = p2;
}

BOOL CBlitAnimation::Render(int level, UINT elapsedMs) {
  if (mode != 0 && mode != 1) return TRUE;
  if (mode == 0 && elapsedMs >= duration && !fadingOut) level = 255;
  return CGUIAnimation::Render(level, elapsedMs);
}

std::unique_ptr<CGUIAnimation> QVCreateGuiAnimation(int kind) {
  switch (kind) {
    case 1: return std::make_unique<CFCAnimation>();
    case 3: return std::make_unique<CSparkleAnimation>(1);
    case 4: return std::make_unique<CSparkleAnimation>(2);
    case 5: return std::make_unique<CSparkleAnimation>(3);
    case 6: return std::make_unique<CContourAnimation>();
    case 7: return std::make_unique<CHueSatAnimation>();
    case 8: return std::make_unique<CStarAnimation>();
    case 9: return std::make_unique<CLightSatAnimation>();
    case 10: return std::make_unique<CLightHueAnimation>();
    case 11: return std::make_unique<CBlitAnimation>();
    default: return std::make_unique<CFisheyeAnimation>();
  }
}

}  // namespace rx
