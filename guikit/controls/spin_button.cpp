/*
 * Wraps the platform's up-down control so that its two halves can be drawn from pictures. Setup
 * stores the flags, measures the halves and then fits each picture to its half, so the halves must
 * be known before a picture is set. With the owner-drawn flag, mouse and timer messages change the
 * pressed and hover bits, each change invalidates the window, and painting picks a picture for
 * each half from those bits. Clicks still go on to the platform control, which does the actual
 * stepping.
 */
#include "guikit/controls/spin_button.h"

#include <algorithm>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {
// Bits of state_; pressed and hover are kept apart, so a half can carry both at once.
constexpr UINT kUpPressed = 0x1, kDownPressed = 0x2, kOverUp = 0x4, kOverDown = 0x8;
}

// The order of steps matters: the window must exist and have its place before SetSkinFlags
// measures it, and SetImage needs the measured halves. Options that set pictures without ever
// running the init step leave both halves empty, and SetImage then stores no picture.
BOOL CQV_SpinButtonCtrl::InitFromData(CWnd* dialog, UINT id, const QVSpinInitData* init) {
  if (!dialog || !init) return FALSE;
  const BYTE o = init->options;
  if ((o & QVSP_OPT_SUBCLASS) && !SubclassDlgItem(id, dialog)) return FALSE;
  if ((o & QVSP_OPT_CREATE) && !Create(init->style, init->rect, dialog, id)) return FALSE;
  if ((o & QVSP_OPT_MOVEWINDOW) && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                   init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (o & QVSP_OPT_INIT) SetSkinFlags(init->flags, &init->correction);
  if (o & QVSP_OPT_SETDIBS)
    for (int i = 0; i < QVSP_SLOTS; ++i) (void)SetImage(i, init->pictures[i], &init->sources[i], &init->borders[i]);
  return TRUE;
}

void CQV_SpinButtonCtrl::SetSkinFlags(UINT flags, const RECT* c) {
  flags_ = flags;
  HWND h = GetSafeHwnd();
  if (!h) return;
  // The correction is relative to the current place, so each call with a non-zero one grows the
  // window again. For example, 10,20,30,60 with 1,2,3,4 becomes 9,18,33,64.
  if (c && (c->left || c->top || c->right || c->bottom)) {
    RECT r{};
    ::GetWindowRect(h, &r);
    if (HWND parent = ::GetParent(h)) {
      ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r.left));
      ::ScreenToClient(parent, reinterpret_cast<POINT*>(&r.right));
    }
    r = RECT{r.left - c->left, r.top - c->top, r.right + c->right, r.bottom + c->bottom};
    ::SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (flags_ & QVSP_FLAG_NOOVERLAP) {
    if (CWnd* buddy = GetBuddy(); buddy && buddy->GetSafeHwnd()) {
      RECT b{}, own{};
      ::GetWindowRect(buddy->GetSafeHwnd(), &b);
      ::GetWindowRect(h, &own);
      const DWORD style = DWORD(::GetWindowLong(h, GWL_STYLE));
      // Screen coordinates: a buddy spanning 100 to 200 with a right-aligned spin at 182 to 200
      // gets a region 82 wide. The system owns the region once it is set.
      const LONG right = (style & UDS_ALIGNRIGHT) ? std::min(b.right, own.left) : b.right;
      const LONG left = (style & UDS_ALIGNLEFT) ? std::max(b.left, own.right) : b.left;
      ::SetWindowRgn(buddy->GetSafeHwnd(), ::CreateRectRgn(0, 0, right - left, b.bottom - b.top), FALSE);
    }
  }
  ::GetClientRect(h, &client_);
  // An odd row goes to the lower half: a height of 25 gives 12 rows up and 13 down.
  const int half = (client_.bottom - client_.top) / 2;
  up_ = RECT{client_.left, client_.top, client_.right, client_.top + half};
  down_ = RECT{client_.left, client_.top + half, client_.right, client_.bottom};
}

// A null sourceRect reuses the section stored for the slot. An index out of range, a null source
// or an empty half returns TRUE and leaves the picture as it was.
BOOL CQV_SpinButtonCtrl::SetImage(int index, const CQV_DIB* source, const RECT* sourceRect, const RECT* borders) {
  if (index < 0 || index >= QVSP_SLOTS) return TRUE;
  const RECT previous = sources_[index];
  if (sourceRect) sources_[index] = *sourceRect;
  const RECT& s = sources_[index];
  if (source && (s.left < 0 || s.top < 0 || s.right > source->Width() || s.bottom > source->Height())) {
    sources_[index] = previous;
    return FALSE;
  }
  // Even slots belong to the up half, odd ones to the down half.
  const RECT& area = (index % 2 == 0) ? up_ : down_;
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (!source || w <= 0 || h <= 0) return TRUE;
  auto fitted = std::make_unique<CQV_DIB>();
  const RECT margins = borders ? *borders : RECT{};
  if (!fitted->CopyNineSlice(*source, s, margins, w, h, 0x1, nullptr, 1)) return FALSE;
  pictures_[index] = std::move(fitted);
  return TRUE;
}

int CQV_SpinButtonCtrl::HitTest(const POINT* p) const {
  POINT at{};
  if (p) {
    at = *p;
  } else {
    ::GetCursorPos(&at);
    if (GetSafeHwnd()) ::ScreenToClient(GetSafeHwnd(), &at);
  }
  // PtInRect leaves out the right and bottom edges, so the row where the halves meet counts as
  // down.
  if (::PtInRect(&up_, at)) return 1;
  if (::PtInRect(&down_, at)) return 2;
  return 0;
}

void CQV_SpinButtonCtrl::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
  // At least 1 by 1, so a bitmap can be made even before the client area has been measured.
  const int w = std::max<LONG>(1, client_.right), h = std::max<LONG>(1, client_.bottom);
  HDC layer = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = ::SelectObject(layer, bitmap);
  // Pressed outranks hover: state 0x5 draws QVSP_UP_PRESSED.
  const int upSlot = (state_ & kUpPressed) ? QVSP_UP_PRESSED : (state_ & kOverUp) ? QVSP_UP_HOVER : QVSP_UP;
  const int downSlot =
      (state_ & kDownPressed) ? QVSP_DOWN_PRESSED : (state_ & kOverDown) ? QVSP_DOWN_HOVER : QVSP_DOWN;
  if (pictures_[upSlot]) pictures_[upSlot]->Draw(layer, up_.left, up_.top);
  if (pictures_[downSlot]) pictures_[downSlot]->Draw(layer, down_.left, down_.top);
  ::BitBlt(dc, 0, 0, w, h, layer, 0, 0, SRCCOPY);
  ::SelectObject(layer, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(layer);
  ::EndPaint(GetSafeHwnd(), &ps);
}

void CQV_SpinButtonCtrl::OnMouseMove(POINT p) {
  // While the timer runs, OnHoverTick alone tracks the hover; this method only starts it.
  if (hoverTimer_) return;
  const int hit = HitTest(&p);
  const UINT before = state_;
  if (hit == 1) {
    if (state_ & kOverUp) return;
    state_ = (state_ & ~kOverDown) | kOverUp;
  } else if (hit == 2) {
    if (state_ & kOverDown) return;
    state_ = (state_ & ~kOverUp) | kOverDown;
  } else {
    if (!(state_ & (kOverUp | kOverDown))) return;
    state_ &= ~(kOverUp | kOverDown);
  }
  if (state_ & (kOverUp | kOverDown)) hoverTimer_ = UINT(SetTimer(kQVSpinHoverTimer, kQVSpinHoverPeriodMs));
  if (state_ != before) Invalidate(FALSE);
}

void CQV_SpinButtonCtrl::OnHoverTick() {
  // Asks for the cursor position because no mouse move arrives once the pointer has left the
  // window. The timer keeps running while the pointer changes halves and stops when it is outside
  // both.
  const int hit = HitTest(nullptr);
  if ((hit == 1 && (state_ & kOverUp)) || (hit == 2 && (state_ & kOverDown))) return;
  if (hit == 1 || hit == 2) {
    state_ = (state_ & ~(kOverUp | kOverDown)) | (hit == 1 ? kOverUp : kOverDown);
  } else {
    state_ &= ~(kOverUp | kOverDown);
    KillTimer(kQVSpinHoverTimer);
    hoverTimer_ = 0;
  }
  Invalidate(FALSE);
}

LRESULT CQV_SpinButtonCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!(flags_ & QVSP_FLAG_OWNERDRAWN)) return CSpinButtonCtrl::WindowProc(msg, wParam, lParam);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_LBUTTONDOWN: {
      const int hit = HitTest(&p);
      if (hit == 1) state_ |= kUpPressed;
      if (hit == 2) state_ |= kDownPressed;
      // Capture brings the button release here even when the pointer has left the window.
      SetCapture();
      Invalidate(FALSE);
      break;
    }
    case WM_LBUTTONUP:
      // Both bits go, since the release may land on the other half or outside.
      state_ &= ~(kUpPressed | kDownPressed);
      ::ReleaseCapture();
      Invalidate(FALSE);
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(p);
      break;
    case WM_TIMER:
      if (wParam == kQVSpinHoverTimer) {
        OnHoverTick();
        return 0;
      }
      // Other timer ids pass on to the platform control.
      break;
    default:
      break;
  }
  return CSpinButtonCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
