#pragma once
// The curve window the rack modules show spectra in: up to five curves of
// values spread evenly over the x range, drawn over a background cut from a
// skin picture between the y range's ends (values outside stop at the
// edge). As much of the window as the rack modules need: no drawing by the
// user yet. User-interface thread only.
#include <string>
#include <vector>

#include "platform/ui/ctl/afxctl.h"
#include "shell/view/dib/dib.h"

class HV_Freehand : public CStatic {
 public:
  static constexpr int kCurves = 5;
  HV_Freehand() = default;
  ~HV_Freehand() override = default;

  // The axes and the background: the picture's part at `rect` (picture
  // coordinates), kept as a copy.
  void Setup(int mode, int flags, double xMinimum, double xMaximum, double yMinimum, double yMaximum,
             const rx::CDIB* background, const RECT& rect);
  // A curve's colour, scale factor (values are multiplied by it) and name.
  void SetCurveLegend(int curve, int flag, COLORREF colour, float factor, const char* name, const char* description);
  // Grid steps of the x and y axis (0: none).
  void SetGrid(double xStep, double yStep);
  // Request 1 copies the curve into `values` (up to count); a request with
  // bit 0x02 or 0x20 makes the first `count` values the curve and repaints
  // it; other requests move nothing. The number of values moved.
  int CurveData(int curve, int request, float* values, int count);
  [[nodiscard]] const std::vector<float>& Curve(int curve) const { return curves_[Valid(curve) ? curve : 0].values; }
  [[nodiscard]] int Redraws() const { return redraws_; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Line {
    COLORREF colour = RGB(255, 255, 255);
    float factor = 1.0f;
    std::string name;
    std::vector<float> values;
  };
  static bool Valid(int curve) { return curve >= 0 && curve < kCurves; }
  void Paint(HDC dc);

  Line curves_[kCurves];
  rx::CDIB background_;
  double x0_ = 0, x1_ = 1, y0_ = 0, y1_ = 1;
  double xStep_ = 0, yStep_ = 0;
  int redraws_ = 0;
  bool setUp_ = false;
};
