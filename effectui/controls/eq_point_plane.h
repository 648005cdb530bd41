#pragma once
// A field of up to ten movable points in a two-dimensional value plane,
// each drawn as a small picture (the parametric equaliser's bands: frequency
// against gain). Points are dragged, reset by a double click, turned by the
// wheel or typed into a small value dialog; every change is posted to the
// parent as WM_POINTFIELD_CHANGED (wParam the point, or -1) and the parent
// reads the points back.
//
// User-interface thread only.
#include <cstdint>

#include "guikit/controls/cbeauty_dialog.h"
#include "platform/ui/ctl/afxctl.h"

namespace rx {

inline constexpr UINT WM_POINTFIELD_CHANGED = 1142;
inline constexpr UINT WM_POINTFIELD_WHEEL = 0x4E0;  // the toolkit's forwarded wheel turn

struct PointValue {
  float x = 0.0f;
  float y = 0.0f;
};

class CPointField : public CStatic {
 public:
  static constexpr int kMaxPoints = 10;
  static constexpr int kTextSize = 20;  // 19 characters and the end
  enum : int {
    kNoInfo = 0x02,
    kTallInfo = 0x10,
    kRightClickInput = 0x20,
    kDoubleClickReset = 0x40,
    kKeepX = 0x80,
    kKeepY = 0x100,
  };
  struct Point {
    float x = 0, y = 0;
    float defaultX = 0, defaultY = 0;
    int bitmapIndex = 0;
    int hidden = 0;
    int wheel = 0;
    char name[kTextSize] = {};
    char xLabel[kTextSize] = {};
    char yLabel[kTextSize] = {};
    char xText[kTextSize] = {};
    char yText[kTextSize] = {};
    uint8_t selected = 0;
  };
  using DrawCallback = void (*)(CWnd* owner, HDC dc);

  CPointField(CWnd* owner, DrawCallback callback);
  ~CPointField() override;

  // The plot area becomes the host's rectangle in this control's client
  // coordinates; the ranges its width and height until set.
  void AttachToHost(CWnd* host, int spare, int flags, int transparency);
  // The pictures of the points (slot i takes bitmaps[i]; null slots are
  // skipped; the field does not own them). count, or 0 when one cannot be
  // read.
  int LoadPointBitmaps(const HBITMAP* bitmaps, int count);
  void SetXRange(float minimum, float maximum, int flag, int spare);
  void SetYRange(float minimum, float maximum, int mappingValid, int spare);
  // The new point's index (visible, values clamped), -1 when ten exist.
  [[nodiscard]] int AddPoint(int bitmapIndex, PointValue value);
  void SetDefault(int index, PointValue value);
  void SetWheel(int index, int value);
  [[nodiscard]] int GetWheel(int index) const;
  void SetPointTexts(int index, const char* name, const char* xLabel, const char* yLabel, COLORREF infoFill,
                     COLORREF infoText);
  void SetPointValueTexts(int index, float x, float y);
  void SetPoint(int index, PointValue value);
  // Clamps and stores the values first; (0, 0) outside the points.
  [[nodiscard]] PointValue GetPoint(int index);
  void SetHidden(int index, bool hidden);
  void SetAxisTexts(const char* xName, const char* yName, const char* xUnit, const char* yUnit);
  void SetFlags(int flags) { flags_ = flags; }

  [[nodiscard]] POINT ValueToPixel(PointValue v) const;
  [[nodiscard]] PointValue PixelToValue(POINT p) const;
  // The nearest visible point within the hit radius (the lower index of
  // equally near ones), -1 when none; moves the cursor onto it and gives
  // its screen position in *where.
  int HitTest(POINT* where);
  [[nodiscard]] int Count() const { return count_ < 0 ? 0 : count_; }
  [[nodiscard]] const Point& PointAt(int index) const { return points_[index]; }
  [[nodiscard]] int DragIndex() const { return dragIndex_; }
  [[nodiscard]] const RECT& PlotRect() const { return plotRect_; }
  void SetPlotRect(const RECT& r) { plotRect_ = r; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  virtual bool DrawBackground(HDC) { return false; }
  virtual bool DrawForeground(HDC) { return false; }
  virtual bool AcceptPointValue(int, PointValue) { return true; }
  // index, or -1 on a press and -2 on a release.
  virtual bool PointChanged(int) { return true; }
  virtual void DrawPointInfo(HDC dc);
  // The value dialog at a screen position; false after Cancel.
  virtual bool EditPointValues(POINT screen, PointValue* value);

 private:
  struct Picture {
    HBITMAP bitmap = nullptr;
    int halfWidth = 0, halfHeight = 0;
  };
  void Notify(int index);
  void Paint(HDC dc);
  void EndDrag(bool release);
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  PointValue Clamped(PointValue v) const;

  CWnd* owner_;
  DrawCallback callback_;
  Point points_[kMaxPoints];
  int count_ = -1;
  int dragIndex_ = -1;
  float xMin_ = 0, xMax_ = 100, yMin_ = 0, yMax_ = 100;
  int mappingValid_ = 1;
  RECT plotRect_{0, 0, 100, 100};
  int hitRadius_ = 100;
  Picture pictures_[kMaxPoints];
  int flags_ = 0;
  COLORREF infoFill_ = 0xFFFFFF, infoText_ = 0xFFFFFF;
  int transparency_ = -1;
  char axisTexts_[4][10] = {"IN:", "OUT:", "[apples]", "[pears]"};
};

// The small dialog that takes exact values of a point: template 617, the
// values in 1066 and 102, the axis texts beside them.
class CValueInput : public CBeautyDialog {
 public:
  static constexpr UINT kTemplate = 617;
  static constexpr UINT kBeautyFlags = 0x1C000;
  CValueInput(CWnd* parent, POINT screen, PointValue value, const char (*axisTexts)[10]);
  [[nodiscard]] PointValue Value() const { return value_; }
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  POINT screen_;
  PointValue value_;
  char texts_[4][10] = {};
};
// Puts template 617 into the program's resources (once).
void RegisterValueInputTemplate();

}  // namespace rx
