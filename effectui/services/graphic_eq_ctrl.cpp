/*
 * Keeps a row of points, each with a value and the y that shows it, and converts between the two.
 * Place turns a value into y after a set, a resize or a double click; ReadBack turns a dragged y
 * into a value and posts it to the parent. Setup has to come before SetPoint and SetValue, which
 * ignore indexes until it has run. SetPoint and SetValue post nothing, so a parent can set values
 * without hearing its own changes.
 */
#include "effectui/services/graphic_eq_ctrl.h"

#include <algorithm>
#include <cmath>

#include "effects/compute/spline.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/gdi/cdc_window.h"

BEGIN_MESSAGE_MAP(CGraphicEQCtrl, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CGraphicEQCtrl::Setup(int count, COLORREF curveColour) {
  curveColour_ = curveColour;
  points_.assign(static_cast<size_t>(std::max(count, 0)), EqPoint{});
  // Measured before points are placed, since Place works from client_. Without a window the old
  // rectangle stays and OnSize places the points later.
  UpdateClient();
  setUp_ = true;
}

void CGraphicEQCtrl::Setup(const rx::CQV_DIB* skin, const char* section, const char* key, int count,
                           COLORREF curveColour) {
  background_.Free();
  RECT r{};
  // A failed cut may not leave a half-made picture: an empty background_ is what makes OnPaint
  // fill the window plainly.
  if (skin && !skin->IsEmpty() && rx::GetSkinRect(section, key, &r) == 1 &&
      !rx::CropDIB(&background_, *skin, r.left, r.top, r.right, r.bottom))
    background_.Free();
  Setup(count, curveColour);
}

void CGraphicEQCtrl::Setup(const rx::CDIB* normal, const rx::CDIB* lit, const RECT& rect, int count,
                           COLORREF lineColour) {
  (void)lit;
  background_.Free();
  picture_.Free();
  if (!normal || !rx::CopySkinRect(&picture_, normal, rect.left, rect.top, rect.right, rect.bottom)) picture_.Free();
  Setup(count, lineColour);
}

void CGraphicEQCtrl::Enable(BOOL on) {
  enabled_ = on != FALSE;
  // Disabling in mid-drag must give the mouse back, as OnLButtonUp does nothing once dragging_ is
  // false.
  if (!enabled_ && dragging_) {
    dragging_ = false;
    ReleaseCapture();
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CGraphicEQCtrl::UpdateClient() {
  if (GetSafeHwnd()) GetClientRect(&client_);
}

void CGraphicEQCtrl::SetPoint(int index, int x, int minimum, int maximum, int value) {
  if (!Valid(index)) return;
  EqPoint& p = points_[index];
  p.x = x;
  p.minimum = minimum;
  // Keeps the range at least 1 wide, since Place divides by it: 5..5 becomes 5..6.
  p.maximum = maximum > minimum ? maximum : minimum + 1;
  p.value = p.def = value;
  Place(index);
}

void CGraphicEQCtrl::SetValue(int index, int value) {
  if (!Valid(index) || points_[index].value == value) return;
  EqPoint& p = points_[index];
  p.value = std::clamp(value, p.minimum, p.maximum);
  Place(index);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CGraphicEQCtrl::ShowCurve() {
  curveShown_ = true;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CGraphicEQCtrl::HideCurve() {
  curveShown_ = false;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CGraphicEQCtrl::Place(int index) {
  EqPoint& p = points_[index];
  const int height = client_.bottom - client_.top;
  // The minimum lies at the bottom edge and the maximum at the top. In a client 200 high, value 25
  // of 0..100 gives y = 200 - 50 = 150, and ReadBack turns 150 into 50 * 100 / 200 = 25 again.
  p.y = client_.bottom - static_cast<int>(static_cast<double>(p.value - p.minimum) / (p.maximum - p.minimum) * height);
}

void CGraphicEQCtrl::ReadBack(int index) {
  EqPoint& p = points_[index];
  const int height = client_.bottom - client_.top;
  if (height <= 0) return;
  p.value = p.minimum + (client_.bottom - p.y) * (p.maximum - p.minimum) / height;
  if (GetSafeHwnd()) Invalidate(FALSE);
  Notify(index);
}

void CGraphicEQCtrl::Notify(int index) {
  // Posted, not sent: the parent handles it after the mouse handler has returned, so GetValue may
  // by then give a newer value.
  if (CWnd* parent = GetParent())
    parent->PostMessage(kChangedMessage, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(index));
}

int CGraphicEQCtrl::PointAt(int x) const {
  const int n = static_cast<int>(points_.size());
  if (n == 0) return -1;
  if (n == 1) return 0;
  const int x0 = points_[0].x, x1 = points_[1].x;
  if (x1 == x0) return 0;
  // The spacing of the first two points is taken for the whole row. With points at 20, 40 and 60,
  // x = 29 gives 0.95, point 0, and x = 31 gives 1.05, point 1.
  return std::clamp(static_cast<int>((x - x0 / 2.0) / (x1 - x0)), 0, n - 1);
}

void CGraphicEQCtrl::OnSize(UINT, int, int) {
  UpdateClient();
  // Placed anew from the values, not scaled from the old y, so repeated resizing adds no rounding
  // drift.
  for (int i = 0; setUp_ && i < static_cast<int>(points_.size()); ++i) Place(i);
}

void CGraphicEQCtrl::OnLButtonDown(UINT, CPoint at) {
  if (!setUp_ || !enabled_ || points_.empty()) return;
  SetCapture();
  Notify(-1);
  dragging_ = true;
  const int i = PointAt(at.x);
  points_[i].y = std::clamp(static_cast<int>(at.y), static_cast<int>(client_.top), static_cast<int>(client_.bottom) - 1);
  ReadBack(i);
}

void CGraphicEQCtrl::OnMouseMove(UINT, CPoint at) {
  if (!dragging_) return;
  const int x = std::clamp(static_cast<int>(at.x), static_cast<int>(client_.left), static_cast<int>(client_.right) - 1);
  const int y = std::clamp(static_cast<int>(at.y), static_cast<int>(client_.top), static_cast<int>(client_.bottom) - 1);
  // The point is looked up on each move, so one drag across the window sets several points in
  // turn.
  const int i = PointAt(x);
  if (points_[i].y == y) return;
  points_[i].y = y;
  ReadBack(i);
}

void CGraphicEQCtrl::OnLButtonUp(UINT, CPoint) {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture();
  Notify(-1);
}

void CGraphicEQCtrl::OnLButtonDblClk(UINT, CPoint at) {
  if (!setUp_ || !enabled_ || points_.empty()) return;
  const int i = PointAt(at.x);
  // The first click of the pair has already moved the point; this puts the default back. No drag
  // starts here, so the button-up that follows is ignored.
  points_[i].value = points_[i].def;
  Place(i);
  if (GetSafeHwnd()) Invalidate(FALSE);
  Notify(i);
}

void CGraphicEQCtrl::OnPaint() {
  CPaintDC dc(this);
  if (picture_.HasBitmap())
    picture_.Draw(&dc, 0, 0);
  else if (background_.IsEmpty())
    dc.FillSolidRect(&client_, RGB(24, 24, 24));
  else
    background_.Draw(dc.GetSafeHdc(), 0, 0);
  if (!setUp_ || !enabled_ || !curveShown_ || points_.size() < 2) return;
  CPen curve(PS_SOLID, 2, curveColour_);
  CPen* old = dc.SelectObject(&curve);
  std::vector<CSpline::Point> knots;
  for (const EqPoint& p : points_) knots.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  CSpline spline;
  if (spline.SetPoints(static_cast<int>(knots.size()), knots.data())) {
    dc.MoveTo(points_.front().x, points_.front().y);
    for (int x = points_.front().x; x <= points_.back().x; ++x)
      dc.LineTo(x, static_cast<int>(std::lround(spline.Evaluate(x))));
  }
  CPen marks(PS_SOLID, 1, RGB(255, 0, 0));
  dc.SelectObject(&marks);
  for (const EqPoint& p : points_) {
    // LineTo leaves out its end pixel, so the cross runs from 2 before to 2 after the point, cut
    // at the window's edges.
    dc.MoveTo(std::max(static_cast<int>(client_.left), p.x - 2), p.y);
    dc.LineTo(std::min(p.x + 3, static_cast<int>(client_.right) - 1), p.y);
    dc.MoveTo(p.x, std::max(static_cast<int>(client_.top), p.y - 2));
    dc.LineTo(p.x, std::min(p.y + 3, static_cast<int>(client_.bottom) - 1));
  }
  // The pens are destroyed on return and must not be selected then; old is the pen from before
  // both of them.
  dc.SelectObject(old);
}
