#pragma once
// A chart picture (usually a colour table) with a small cross-hair the user
// places with the mouse. The cross-hair maps to two integer values, one per
// axis (the vertical one grows upwards); each change is posted to the parent
// as WM_QVFTC_CHANGED with the control in wParam, and the parent reads the
// values back.
//
// User-interface thread only.
#include "guikit/controls/base_ctrl.h"
#include "guikit/framework/allocator.h"
#include "guikit/framework/dib.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

inline constexpr UINT WM_QVFTC_CHANGED = 0x9022;

enum : UINT {
  QVFTC_FLAG_NONE = 0,
  QVFTC_FLAG_BITMAPSIZE = 0x1,  // the window takes the chart's size
};
enum : BYTE {
  QVFTC_OPTION_NONE = 0,
  QVFTC_OPTION_CREATE = 0x1,
  QVFTC_OPTION_SUBCLASS = 0x2,
  QVFTC_OPTION_MOVEWINDOW = 0x4,
  QVFTC_OPTION_INIT = 0x8,
};

struct QVFarbTafelInitData {
  BYTE options = QVFTC_OPTION_NONE;
  RECT rect{};
  CWnd* parent = nullptr;
  UINT id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  const CQV_DIB* chart = nullptr;  // not owned
  RECT source{};
  UINT flags = 0;
};

class CQV_FarbTafelCtrl : public CQVGUIAllocer<CBaseCtrl, 19> {
  DECLARE_DYNAMIC(CQV_FarbTafelCtrl)

 public:
  CQV_FarbTafelCtrl();
  ~CQV_FarbTafelCtrl() override = default;

  // FALSE when the window could not be made or taken over, or the chart
  // could not be set.
  [[nodiscard]] BOOL InitFromData(const QVFarbTafelInitData* init);
  // Stores the flags and sets the picture; with QVFTC_FLAG_BITMAPSIZE the
  // window takes the chart's size.
  BOOL SetChart(const CQV_DIB* picture, const RECT* source, UINT flags);
  // FALSE, previous chart and rectangle kept, when the section does not lie
  // inside the picture.
  BOOL SetChartPicture(const CQV_DIB* picture, const RECT* source);

  // The two value ranges with their defaults (double click returns there);
  // the cross-hair follows the current values.
  void SetRanges(int xMinimum, int xMaximum, int xDefault, int yMinimum, int yMaximum, int yDefault);
  void SetValues(int x, int y);
  [[nodiscard]] int GetXValue() const { return x_; }
  [[nodiscard]] int GetYValue() const { return y_; }
  [[nodiscard]] POINT Crosshair() const { return POINT{crossX_, crossY_}; }
  [[nodiscard]] const RECT& ActiveArea() const { return area_; }
  [[nodiscard]] const CQV_DIB& Chart() const { return chart_; }
  [[nodiscard]] const RECT& SourceRect() const { return source_; }
  [[nodiscard]] UINT GetFlags() const { return flags_; }

  // Values from the cross-hair; posts the change when one differs. An area
  // of no width or height keeps the values.
  void UpdateValuesFromCrosshair();
  // The cross-hair from the values; an empty range keeps the cross-hair on
  // that axis.
  void SetCrosshairFromValues();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] bool TakesMouse() const override { return true; }
  [[nodiscard]] bool PaintsItself() const override { return true; }
  void PaintControl(HDC dc) override;

 private:
  void Post();
  void TakeClientArea();
  [[nodiscard]] POINT ClampToArea(POINT p) const;

  int xMin_ = 0, xMax_ = 100, xDefault_ = 0;
  int yMin_ = 0, yMax_ = 100, yDefault_ = 0;
  int x_ = 0, y_ = 0;
  BOOL dragging_ = FALSE;
  CPen pen_;
  RECT area_{};
  int crossX_ = 0, crossY_ = 0;
  CQV_DIB chart_;
  RECT source_{};
  UINT flags_ = QVFTC_FLAG_NONE;
};

}  // namespace rx
