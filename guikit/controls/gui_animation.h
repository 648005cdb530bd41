#pragma once
// Visual effects of skinned push buttons on mouse-over: the button's
// picture fades into an altered version of itself (recoloured, magnified,
// outlined, sparkling, a rotating star, a second picture), pulses while the
// mouse stays and fades back when it leaves. The button hands three 24-bit
// bottom-up buffers of its own (work, effect, saved; rows padded to 4
// bytes) and steps the animation from a timer; the animation never owns
// pixel memory.
//
// User-interface thread only; the sparkle pictures are shared between
// animations under one lock.
#include <memory>
#include <vector>

#include "guikit/controls/gui_primitives.h"
#include "guikit/framework/allocator.h"

namespace rx {

class CQV_DIB;

class CGuiVidMixEff {
 public:
  virtual ~CGuiVidMixEff() = default;
  virtual void Apply(BYTE* dst, const BYTE* other, int width, int height) = 0;
};

class CGuiFadeMix : public CGuiVidMixEff {
 public:
  explicit CGuiFadeMix(int level) : first(level % 256), second(255 - level % 256) {}
  void Apply(BYTE* dst, const BYTE* other, int width, int height) override;
  int first, second;
  BOOL independent = FALSE;
};

class CGuiBlendBlit {
 public:
  // 24-bit rows padded to 4 bytes; the rectangle is limited to the source
  // and clipped to the destination.
  void Blit(BYTE* dst, int dstWidth, int dstHeight, const BYTE* src, int srcWidth, int srcHeight, RECT rect,
            BYTE srcWeight, BYTE dstWeight, int srcX, int srcY);
  BYTE sourceWeight = 255;
  BYTE destinationWeight = 0;
};

// Coordinate tables for remapping, exact on a grid and interpolated between.
class CQV_IplEffectMaps {
 public:
  CQV_IplEffectMaps() = default;
  virtual ~CQV_IplEffectMaps() = default;
  void Update(int width, int height, UINT strength);
  void BuildMaps(int width, int height, UINT strength);
  void MapPointClamped(float x, float y, float* sx, float* sy) const;
  [[nodiscard]] const float* XTable() const { return xTable_.data(); }
  [[nodiscard]] const float* YTable() const { return yTable_.data(); }
  [[nodiscard]] int Builds() const { return builds_; }

  UINT strength = 0;
  int width = 0, height = 0;
  int stepX = 10, stepY = 10;
  BOOL clamp = TRUE;

 protected:
  [[nodiscard]] virtual BOOL NeedsRebuild() const { return FALSE; }
  virtual void PrepareMapping() {}
  virtual void MapPoint(float x, float y, float* sx, float* sy) const {
    *sx = x;
    *sy = y;
  }

 private:
  std::vector<float> xTable_, yTable_;
  int builds_ = 0;
};

class CQV_IplFisheyeMaps : public CQV_IplEffectMaps {
 public:
  float unused = 0.9f;
  float radius2 = 0;
  float centreX = 0, centreY = 0;
  float scale = 1;

 protected:
  void PrepareMapping() override;
  void MapPoint(float x, float y, float* sx, float* sy) const override;
};

class CGUIAnimation : public CQVGUINoBcAllocer<12> {
 public:
  CGUIAnimation() = default;
  virtual ~CGUIAnimation() = default;

  void Start(BYTE* work, BYTE* effect, BYTE* saved, int width, int height, UINT durationMs, int param1,
             int param2);
  // TRUE when the animation has finished.
  BOOL Step();
  virtual void FadeOut();
  [[nodiscard]] virtual BOOL IsFullyShown() const { return mixer.first >= 255; }
  [[nodiscard]] BOOL IsFadingOut() const { return fadingOut; }
  void Reset() { fadingOut = restartPending = FALSE; }
  virtual BOOL Render(int level, UINT elapsedMs);
  virtual void PrepareEffect() {}
  [[nodiscard]] virtual int GetLevel() const;
  virtual void SetParameters(int, int) {}

  CGuiFadeMix mixer{255};
  BYTE* work = nullptr;
  BYTE* effect = nullptr;
  BYTE* saved = nullptr;
  int width = 0, height = 0;
  DWORD startTime = 0;
  UINT duration = 500;
  BOOL fadingOut = FALSE;
  int fadeStartLevel = 0;
  int minimumLevel = 180;
  BOOL restartPending = FALSE;

 protected:
  [[nodiscard]] int Stride() const { return (width * 3 + 3) & ~3; }
  [[nodiscard]] size_t Bytes() const { return size_t(Stride()) * size_t(height); }
  void CopySavedToWork();
};

class CFCAnimation : public CGUIAnimation {
 public:
  void PrepareEffect() override;
};

class CFisheyeAnimation : public CGUIAnimation {
 public:
  void PrepareEffect() override;
  BOOL Render(int level, UINT elapsedMs) override;
  CQV_IplFisheyeMaps maps;
  UINT strength = 2;
};

class CSparkleAnimation : public CGUIAnimation {
 public:
  explicit CSparkleAnimation(int variant);
  ~CSparkleAnimation() override;
  void PrepareEffect() override;
  BOOL Render(int level, UINT elapsedMs) override;
  // The shared image of the variant (null when it did not load).
  [[nodiscard]] const CQV_DIB* Image() const { return image; }
  // Tests and the benchmark give their own picture; not owned.
  void SetImage(const CQV_DIB* picture) { image = picture; }

  CGuiBlendBlit blit;
  int x = 0, y = 0;
  DWORD lastMove = 0;
  BOOL active = FALSE;
  const CQV_DIB* image = nullptr;
  int variant;
};

class CContourAnimation : public CGUIAnimation {
 public:
  CContourAnimation() { minimumLevel = 0; }
  void PrepareEffect() override;
};

// The three kinds working on hue, lightness and saturation.
class CHlsAnimation : public CGUIAnimation {
 public:
  void PrepareEffect() override;
  int hueShift = 0, lightness = 0, saturation = 0;
};

class CHueSatAnimation : public CHlsAnimation {
 public:
  void SetParameters(int p1, int p2) override;
};
class CLightSatAnimation : public CHlsAnimation {
 public:
  void SetParameters(int p1, int p2) override;
};
class CLightHueAnimation : public CHlsAnimation {
 public:
  void SetParameters(int p1, int p2) override;
};

class CStarAnimation : public CGUIAnimation {
 public:
  void PrepareEffect() override;
  BOOL Render(int level, UINT elapsedMs) override;
  CGuiSternPrimitive star;
  int maximumRadius = 15;
  int x = 0, y = 0;
  float angle = 0;
  DWORD lastMove = 0;
};

class CBlitAnimation : public CGUIAnimation {
 public:
  void SetParameters(int p1, int p2) override;
  BOOL Render(int level, UINT elapsedMs) override;
  int mode = 0;
};

// The class of the button's animation-type setting (1..11; unknown kinds
// are the fisheye).
[[nodiscard]] std::unique_ptr<CGUIAnimation> QVCreateGuiAnimation(int kind);

// One hue, lightness and saturation change of an HLS pixel (hue 0..179).
void QVChangeHls(BYTE hls[3], int hueShift, int lightness, int saturation);

}  // namespace rx
