#include "guikit/controls/colour_table.h"

#include <algorithm>

#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

IMPLEMENT_DYNAMIC(CQV_FarbTafelCtrl, CCmdTarget)

CQV_FarbTafelCtrl::CQV_FarbTafelCtrl() { pen_.CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); }

BOOL CQV_FarbTafelCtrl::InitFromData(const QVFarbTafelInitData* init) {
  if (!init) return FALSE;
  if (!GetSafeHwnd()) {
    if (init->options & QVFTC_OPTION_CREATE) {
      if (!init->parent || !CreateEx(init->exStyle, "Static", "", init->style, init->rect, init->parent, init->id))
        return FALSE;
      SetOwner(init->parent);
    } else if (init->options & QVFTC_OPTION_SUBCLASS) {
      if (!init->parent || !SubclassDlgItem(init->id, init->parent)) return FALSE;
      SetOwner(init->parent);
    }
    if (GetSafeHwnd()) TakeClientArea();
  }
  if ((init->options & QVFTC_OPTION_MOVEWINDOW) && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                   init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if ((init->options & QVFTC_OPTION_INIT) && !SetChart(init->chart, &init->source, init->flags)) return FALSE;
  return TRUE;
}

BOOL CQV_FarbTafelCtrl::SetChart(const CQV_DIB* picture, const RECT* source, UINT flags) {
  flags_ = flags;
  pen_.DeleteObject();
  pen_.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  const BOOL ok = SetChartPicture(picture, source);
  if ((flags_ & QVFTC_FLAG_BITMAPSIZE) && !chart_.IsEmpty() && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, chart_.Width(), chart_.Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return ok;
}

BOOL CQV_FarbTafelCtrl::SetChartPicture(const CQV_DIB* picture, const RECT* source) {
  const RECT previous = source_;
  if (source) source_ = *source;
  if (!picture || picture->IsEmpty() || source_.left < 0 || source_.top < 0 || source_.right > picture->Width() ||
      source_.bottom > picture->Height() || source_.right < source_.left || source_.bottom < source_.top) {
    source_ = previous;
    return FALSE;
  }
  chart_.Free();
  return chart_.CopySection(*picture, source_) ? TRUE : FALSE;
}

void CQV_FarbTafelCtrl::SetRanges(int xMinimum, int xMaximum, int xDefault, int yMinimum, int yMaximum,
                                  int yDefault) {
  xMin_ = xMinimum;
  xMax_ = xMaximum;
  xDefault_ = xDefault;
  yMin_ = yMinimum;
  yMax_ = yMaximum;
  yDefault_ = yDefault;
  SetCrosshairFromValues();
}

void CQV_FarbTafelCtrl::SetValues(int x, int y) {
  x_ = x;
  y_ = y;
  SetCrosshairFromValues();
}

void CQV_FarbTafelCtrl::Post() {
  if (CWnd* parent = GetParent(); parent && parent->GetSafeHwnd())
    parent->PostMessage(WM_QVFTC_CHANGED, reinterpret_cast<WPARAM>(this), 0);
}

void CQV_FarbTafelCtrl::UpdateValuesFromCrosshair() {
  const RECT& a = area_;
  // Wide 64-bit products: a large range times a large area must not wrap.
  int x = x_, y = y_;
  if (a.right != a.left)
    x = int(xMin_ + (long long)(xMax_ - xMin_) * (crossX_ - a.left) / (a.right - a.left));
  if (a.bottom != a.top)
    y = int(yMin_ + (long long)(a.bottom - crossY_) * (yMax_ - yMin_) / (a.bottom - a.top));
  if (GetSafeHwnd()) Invalidate(FALSE);
  if (x != x_ || y != y_) Post();
  x_ = x;
  y_ = y;
}

void CQV_FarbTafelCtrl::SetCrosshairFromValues() {
  const RECT& a = area_;
  if (xMax_ != xMin_)
    crossX_ = a.left + int(double(x_ - xMin_) / double(xMax_ - xMin_) * double(a.right - a.left));
  if (yMax_ != yMin_)
    crossY_ = a.bottom - int(double(y_ - yMin_) / double(yMax_ - yMin_) * double(a.bottom - a.top));
  if (GetSafeHwnd()) Invalidate(FALSE);
}

POINT CQV_FarbTafelCtrl::ClampToArea(POINT p) const {
  // max before min: an empty area pins to its left/top edge.
  p.x = std::max<LONG>(area_.left, std::min<LONG>(p.x, area_.right - 1));
  p.y = std::max<LONG>(area_.top, std::min<LONG>(p.y, area_.bottom - 1));
  return p;
}

void CQV_FarbTafelCtrl::TakeClientArea() { ::GetClientRect(GetSafeHwnd(), &area_); }

void CQV_FarbTafelCtrl::PaintControl(HDC dc) {
  if (!chart_.IsEmpty()) chart_.Draw(dc, 0, 0);
  const POINT c = ClampToArea(POINT{crossX_, crossY_});
  HGDIOBJ old = ::SelectObject(dc, pen_.GetSafeHandle());
  ::MoveToEx(dc, std::max<LONG>(area_.left, c.x - 2), c.y, nullptr);
  ::LineTo(dc, std::min<LONG>(c.x + 2, area_.right - 1), c.y);
  ::MoveToEx(dc, c.x, std::max<LONG>(area_.top, c.y - 2), nullptr);
  ::LineTo(dc, c.x, std::min<LONG>(c.y + 2, area_.bottom - 1));
  ::SelectObject(dc, old);
}

LRESULT CQV_FarbTafelCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetCapture();
      crossX_ = p.x;
      crossY_ = p.y;
      dragging_ = TRUE;
      UpdateValuesFromCrosshair();
      Invalidate(FALSE);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        const POINT q = ClampToArea(p);
        if (q.x == crossX_ && q.y == crossY_) return 0;
        crossX_ = q.x;
        crossY_ = q.y;
        UpdateValuesFromCrosshair();
      }
      return 0;
    case WM_LBUTTONUP:
      dragging_ = FALSE;
      ::ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      x_ = xDefault_;
      y_ = yDefault_;
      SetCrosshairFromValues();
      Post();
      return 0;
    case WM_SIZE: {
      const LRESULT r = CBaseCtrl::WindowProc(msg, wParam, lParam);
      TakeClientArea();
      return r;
    }
    case WM_DESTROY: {
      const LRESULT r = CBaseCtrl::WindowProc(msg, wParam, lParam);
      pen_.DeleteObject();
      return r;
    }
    default:
      break;
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
