#pragma once
// The window in which the rack's equaliser module shows its band gains as
// points joined by a smooth curve and lets the user drag them; it also
// serves as a generic editor of n points. Every change posts message 1279
// to the parent: wParam the control object, lParam the point index (-1 at
// the start and the end of a drag). User-interface thread only.
#include <vector>

#include "guikit/framework/dib.h"
#include "platform/ui/win/cwnd.h"
#include "guikit/dib/dib.h"

class CGraphicEQCtrl : public CWnd {
 public:
  static constexpr UINT kChangedMessage = 1279;
  CGraphicEQCtrl() = default;

  // Point count and curve colour, on a plain background.
  void Setup(int count, COLORREF curveColour);
  // The same on a background cut out of the skin picture where the skin
  // description's key of the section places the window; the window stays
  // plain when the picture or the key is missing or the cut fails.
  void Setup(const rx::CQV_DIB* skin, const char* section, const char* key, int count, COLORREF curveColour);
  // The rack module's form: the background is the normal picture's part
  // at `rect` (rack picture coordinates); the lit picture is kept for the
  // pressed look. The window is not moved.
  void Setup(const rx::CDIB* normal, const rx::CDIB* lit, const RECT& rect, int count, COLORREF lineColour);
  [[nodiscard]] const rx::CQV_DIB& Background() const { return background_; }
  [[nodiscard]] const rx::CDIB& PictureBackground() const { return picture_; }
  // A disabled display ignores the mouse and draws no curve.
  void Enable(BOOL on);
  [[nodiscard]] bool IsEnabled() const { return enabled_; }
  // x position, range and value (also the value a double click restores).
  void SetPoint(int index, int x, int minimum, int maximum, int value);
  void SetValue(int index, int value);
  int GetValue(int index) const { return Valid(index) ? points_[index].value : 0; }
  int GetPointY(int index) const { return Valid(index) ? points_[index].y : 0; }
  void ShowCurve();
  void HideCurve();

  // The point under an x position (limited to the points).
  int PointAt(int x) const;

 protected:
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint at);
  void OnMouseMove(UINT flags, CPoint at);
  void OnLButtonUp(UINT flags, CPoint at);
  void OnLButtonDblClk(UINT flags, CPoint at);
  DECLARE_MESSAGE_MAP()

 private:
  struct EqPoint {
    int x = 0, y = 0;
    int value = 0, minimum = 0, maximum = 1, def = 0;
  };
  bool Valid(int index) const { return setUp_ && index >= 0 && index < static_cast<int>(points_.size()); }
  void Place(int index);
  void ReadBack(int index);
  void Notify(int index);
  void UpdateClient();

  std::vector<EqPoint> points_;
  rx::CQV_DIB background_;
  rx::CDIB picture_;
  RECT client_{0, 0, 0, 0};
  COLORREF curveColour_ = 0;
  bool setUp_ = false;
  bool dragging_ = false;
  bool curveShown_ = true;
  bool enabled_ = true;
};
