#pragma once
// The older level meter of the rack modules (input, output, gain
// reduction): a lit and an unlit picture of the control's size, the lit
// one where the bar is; linear or in decibels, horizontal, reversed or
// from the centre, in blocks, optionally falling back slowly after a peak.
// The scaled meter maps a level in a parameter's unit through its skin
// scale.
//
// User-interface thread only.
#include "guikit/legacy/scale.h"
#include "platform/ui/ctl/afxctl.h"
#include "guikit/dib/dib.h"

namespace rx {

// Posted to the parent on every mouse move of the older controls: wParam
// the id, lParam x in the high word and y in the low word.
inline constexpr UINT WM_SKINCTRL_MOUSEMOVE = 0x51C;

class JN_PeakMeterCtrl : public CStatic {
 public:
  enum : int {
    kHorizontal = 0x1,
    kFalloff = 0x2,
    kLogarithmic = 0x4,
    kReversed = 0x8,
    kCentred = 0x10,
    kBlocks = 0x40,
  };
  static constexpr UINT kFalloffTimer = 1;
  static constexpr UINT kFalloffMs = 80;

  JN_PeakMeterCtrl();
  ~JN_PeakMeterCtrl() override;
  // Cuts both pictures at the skin rectangle; starts the falloff timer and
  // enables blocks when both cuts succeed.
  void Setup(int id, int fullScale, const CDIB* unlit, const CDIB* lit, int flags, int left, int top, int right,
             int bottom);
  void SetLevel(int level);
  void SetBlocks(int count);
  // The lit length a level gives (without blocks and falloff).
  [[nodiscard]] int PixelsOf(int level) const;
  [[nodiscard]] int Bar() const { return bar_; }
  [[nodiscard]] int Length() const { return length_; }
  // Sets the length as a size change does (tests and layouts without a window).
  void SetLength(int length);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void InvalidateStrip(int from, int to);
  void Paint(HDC dc, const RECT& paint);
  void Falloff();

  RECT client_{};
  bool log_ = false, horizontal_ = false, falloff_ = false, reversed_ = false, centred_ = false;
  int fullScale_ = 1;
  int length_ = 1;
  int bar_ = 0;
  float floor_ = -50.0f, ceiling_ = 0.0f;
  int timer_ = -1;
  int id_ = 0;
  CDIB unlit_, lit_;
  int blocks_ = -1;
};

class CScaledPeakMeter : public JN_PeakMeterCtrl, public CScale {
 public:
  // Through the scale when it is prepared; otherwise nothing.
  void SetValue(float value);
};

}  // namespace rx
