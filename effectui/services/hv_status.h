#pragma once
// The status bar of the wizards: a text over a bar that shows a value in a
// range, or a marked stretch of the range (from the value to an end mark).
// User-interface thread only.
#include <string>

#include "effects/restoration/noise_sample_finder.h"
#include "platform/ui/win/cwnd.h"

class HV_Status : public CWnd, public NoiseSearchDisplay {
 public:
  HV_Status() = default;

  // A range with high below low is taken as low..low.
  void SetRange(int low, int high) override;
  void SetText(const std::string& text) override;
  // Both are clamped into the range; an end mark of -1 marks nothing.
  void SetValue(double value, double endMark) override;
  // Empty text, value at the bottom of the range, no mark.
  void Reset() override;

  [[nodiscard]] int Low() const { return low_; }
  [[nodiscard]] int High() const { return high_; }
  [[nodiscard]] const std::string& Text() const { return text_; }
  [[nodiscard]] double Value() const { return value_; }
  // -1 when nothing is marked.
  [[nodiscard]] double EndMark() const { return endMark_; }
  // The bar's filled part of a client `width`: from `*left` to `*right`.
  void BarSpan(int width, int* left, int* right) const;

  // A whole-number position (and end mark, below 0 for none), clamped into
  // the range, painted at once: a position that grew since the last paint
  // adds only the new columns of the bar.
  bool SetPos(int pos, int end);
  void SetColors(COLORREF text, COLORREF bar, COLORREF background);
  // Bit 0: paint a growing bar by its new columns only (on by default).
  void SetOptions(int options) { options_ = options; }
  // The bar columns the last paint drew (first > last when none), and
  // whether it repainted the whole control.
  [[nodiscard]] int LastPaintFirst() const { return paintedFirst_; }
  [[nodiscard]] int LastPaintLast() const { return paintedLast_; }
  [[nodiscard]] bool LastPaintFull() const { return paintedFull_; }

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  double Clamp(double v) const;
  void Redraw();

  int low_ = 0, high_ = 100;
  std::string text_;
  double value_ = 0.0;
  double endMark_ = -1.0;
  bool marked_ = false;
  double previous_ = 0.0;
  static constexpr int kNothingDrawn = static_cast<int>(0x80000000u);
  int lastColumn_ = kNothingDrawn;
  int options_ = 1;
  COLORREF textColour_ = 0xFF0000, barColour_ = 0xFF0000, background_ = 0xE0E0E0;
  int paintedFirst_ = 0, paintedLast_ = -1;
  bool paintedFull_ = false;
  bool growing_ = false;  // the next paint follows a new position
};
