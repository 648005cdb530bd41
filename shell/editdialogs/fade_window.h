#pragma once
// The fade dialog: start and end level in percent and the curve, each with
// an edit, an inverted scroll bar and preset buttons, and the gain curve
// drawn in a black area. Every drawing sets the program-wide fade
// parameters the fade kernels read, so they hold what was shown last.
//
// User-interface thread only.
#include "guikit/controls/cbeauty_dialog.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

inline constexpr UINT kFadeDialog = 115;
inline constexpr int kFadeCurveArea = 1023;

class Fade : public CBeautyDialog {
 public:
  explicit Fade(CWnd* parent = nullptr);

  int startLevel = 100;  // percent, 0 .. 200
  int endLevel = 100;
  int curve = 0;         // -100 .. 100, 0 at every start

  // The drawing area: control 1023 shrunk by a pixel, else the fixed
  // rectangle (20, 225) - (420, 425).
  [[nodiscard]] RECT CurveArea();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void EditChanged(int edit, int* value, int low, int high, int bar, int offset);
  void SetEdit(int edit, int value);
  void DrawCurve();
  void PaintCurve(HDC dc, const RECT& area);
  void SetBars();
  CScrollBar* Bar(int id);
  CScrollBar startBar_, endBar_, curveBar_;
};

// Runs the dialog with the stored levels ("FadeStartFaktor",
// "FadeEndFaktor") and keeps them on OK. IDOK or IDCANCEL.
int RunFadeDialog(CWnd* parent = nullptr);

}  // namespace rx
