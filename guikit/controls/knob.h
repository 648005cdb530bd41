#pragma once
// The skinned rotary knob: one picture with a needle drawn over it at the
// angle of an integer value 0..maximum (300 degrees with a gap at the
// bottom, or the full circle). Turned by dragging, single clicks on either
// half, double-click (to and from the default) and the wheel; every change
// goes to the owner as WM_QVGUI_KNOBCHANGED (wParam id, lParam position).
//
// User-interface thread only.
#include <memory>

#include "guikit/controls/base_ctrl.h"
#include "guikit/framework/dib.h"

namespace rx {

enum : UINT {
  QVK_OPT_NONE = 0,
  QVK_OPT_SUBCLASS = 0x1,
  QVK_OPT_CREATE = 0x2,
  QVK_OPT_MOVEWINDOW = 0x4,
  QVK_OPT_INIT = 0x8,
  QVK_OPT_KNOBCOLOR = 0x10,
  QVK_OPT_NEEDLEREDUCTION = 0x20,
};
enum : UINT {
  QVK_FLG_NONE = 0,
  QVK_TRANSPARENT = 0x1,
  QVK_360DEGREES = 0x2,
  QVK_MOUSEROTATE = 0x10,
  QVK_BITMAPSIZE = 0x20,
  QVK_DEFAULT_FLAGS = 0,
  QVK_VELDEFAULT_FLAGS = 0x10,
};

inline constexpr UINT WM_QVGUI_KNOBCHANGED = 0x9004;
inline constexpr int kQVKnobWheelStep = 10;

struct QVKnobInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  UINT xflags = 0;
  int maximum = 0;
  int position = 0;
  int defaultValue = 0;
  const CQV_DIB* picture = nullptr;
  RECT section{};
  // A new record is all zero: a skin that sets the colour or reduction
  // option without its keys gets black needles reaching the edge, not the
  // knob's own look.
  COLORREF needleColour = 0;
  COLORREF needleColourAtDefault = 0;
  int needleReduction = 0;
};

// The fraction of the knob's travel a pointer offset from the centre stands
// for: 0.5 straight up, clockwise increasing.
[[nodiscard]] double QVKnobAngleToFraction(int dx, int dy, bool fullCircle);

class CQV_Knob : public CBaseCtrl {
 public:
  CQV_Knob();
  ~CQV_Knob() override;

  BOOL InitFromData(CWnd* parent, UINT id, const QVKnobInitData* init);
  void Setup(int ctrlId, int maximum, int defaultValue, const CQV_DIB* picture, int pos, CWnd* owner, UINT flags,
             const RECT* section);
  void SetBitmap(const CQV_DIB* source, const RECT* section);
  void SetPos(int pos, BOOL force);
  [[nodiscard]] int GetPos() const { return pos_; }
  [[nodiscard]] int GetMax() const { return max_; }
  void SetNeedleColors(COLORREF normal, COLORREF atDefault);
  int SetNeedleReduction(int pixels);
  // The toolkit-wide switch for turning knobs around their centre.
  virtual int IsMouseRotationEnabled();

  void SetValue(float value, int, int) override;
  float GetValue(int, int) override { return float(pos_); }

  // Where the needle tip of the current position lies (client pixels).
  [[nodiscard]] POINT NeedleTip() const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] bool PaintsItself() const override { return true; }
  void PaintControl(HDC dc) override;
  [[nodiscard]] bool TakesMouse() const override { return true; }

 private:
  void TrackMouse(POINT p);
  void Press(POINT p);
  void StepBy(int delta);
  void Changed(bool send);
  [[nodiscard]] int Clamp(long long v) const { return v < 0 ? 0 : (v > max_ ? max_ : int(v)); }

  int ctrlId_ = 0;
  CWnd* dialog_ = nullptr;
  UINT flags_ = 0;
  bool dragging_ = false;
  int max_ = 0, pos_ = 0, default_ = 0, alternate_ = 0;
  POINT last_{};
  int rotaryState_ = 0;  // 0 tracking, 1 just pressed, 2 pointer moved by the knob
  std::unique_ptr<CQV_DIB> picture_;
  COLORREF needle_ = RGB(255, 255, 255);
  COLORREF needleAtDefault_ = RGB(160, 160, 160);
  RECT section_{};
  int needleReduction_ = 6;
};

}  // namespace rx
