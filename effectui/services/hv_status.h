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
};
