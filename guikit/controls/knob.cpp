/*
 * Turns clicks, drags and wheel messages into an integer position and draws it as a needle over a
 * copied picture. WindowProc hands presses to Press, moves during a drag to TrackMouse and wheel
 * messages to StepBy; Changed then tells the owner and repaints. NeedleTip maps the position to an
 * angle, and TrackMouse maps a pointer angle back to a position. Setup and SetValue store
 * positions unclamped, so code that uses pos_ clamps it or calculates in long long.
 */
#include "guikit/controls/knob.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "guikit/controls/control_defaults.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/framework/toolkit_state.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

double QVKnobAngleToFraction(int dx, int dy, bool fullCircle) {
  if (dx == 0 && dy == 0) return 0.5;
  // The swapped arguments and negated dy put 0 straight up and make clockwise positive, because
  // client y grows downwards.
  const double b = std::atan2(double(dx), double(-dy));
  // The factor is one over 300 degrees in radians. Pointing right gives 0.8 on the 300-degree knob
  // and 0.75 on the full circle; inside the bottom gap the result leaves 0..1, up to 1.1 straight
  // down.
  return fullCircle ? b / (2 * std::numbers::pi) + 0.5 : b * 0.19098593171027442 + 0.5;
}

CQV_Knob::CQV_Knob() : picture_(std::make_unique<CQV_DIB>()) {}
CQV_Knob::~CQV_Knob() = default;

BOOL CQV_Knob::InitFromData(CWnd* parent, UINT id, const QVKnobInitData* init) {
  if (!parent || !init) return FALSE;
  const UINT o = init->options;
  if (!AttachFromInit(parent, id, o, init->style, init->rect, QVK_OPT_MOVEWINDOW)) return FALSE;
  if (o & QVK_OPT_INIT)
    Setup(int(id), init->maximum, init->defaultValue, init->picture, init->position, parent, init->flags,
          &init->section);
  if (o & QVK_OPT_KNOBCOLOR) SetNeedleColors(init->needleColour, init->needleColourAtDefault);
  if (o & QVK_OPT_NEEDLEREDUCTION) SetNeedleReduction(init->needleReduction);
  return TRUE;
}

void CQV_Knob::Setup(int ctrlId, int maximum, int defaultValue, const CQV_DIB* picture, int pos, CWnd* owner,
                     UINT flags, const RECT* section) {
  ctrlId_ = ctrlId;
  dialog_ = owner;
  // The flags must be stored before SetBitmap runs, which reads QVK_BITMAPSIZE from them.
  flags_ = flags;
  max_ = maximum;
  pos_ = alternate_ = pos;
  default_ = defaultValue;
  SetBitmap(picture, section);
}

void CQV_Knob::SetBitmap(const CQV_DIB* source, const RECT* section) {
  // With a null source the new section is still kept, for a later call that passes none. A section
  // reaching outside the source is rolled back and the current picture stays.
  const RECT old = section_;
  if (section) section_ = *section;
  if (!source) return;
  if (section_.left < 0 || section_.top < 0 || section_.right > source->Width() ||
      section_.bottom > source->Height()) {
    section_ = old;
    return;
  }
  picture_->Free();
  picture_->CopySection(*source, section_);
  if ((flags_ & QVK_BITMAPSIZE) && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, picture_->Width(), picture_->Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQV_Knob::SetPos(int pos, BOOL force) {
  if (pos == pos_ && !force) return;
  pos_ = Clamp(pos);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CQV_Knob::SetNeedleColors(COLORREF normal, COLORREF atDefault) {
  needle_ = normal;
  needleAtDefault_ = atDefault;
}

int CQV_Knob::SetNeedleReduction(int pixels) {
  const int old = needleReduction_;
  needleReduction_ = pixels;
  return old;
}

int CQV_Knob::IsMouseRotationEnabled() { return QVGUIUtils().KnobOption(); }

void CQV_Knob::SetValue(float value, int, int) {
  pos_ = QVValueToPosition(value);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// A send returns after the owner has handled the change; a post returns at once, so a drag does
// not wait for the owner's work.
void CQV_Knob::Changed(bool send) {
  if (send) {
    if (dialog_) dialog_->SendMessage(WM_QVGUI_KNOBCHANGED, WPARAM(ctrlId_), LPARAM(pos_));
  } else if (dialog_ && dialog_->GetSafeHwnd()) {
    dialog_->PostMessage(WM_QVGUI_KNOBCHANGED, WPARAM(ctrlId_), LPARAM(pos_));
  }
  if (GetSafeHwnd()) Invalidate(TRUE);
}

POINT CQV_Knob::NeedleTip() const {
  RECT client{};
  if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
  const int width = client.right - client.left;
  const bool full = (flags_ & QVK_360DEGREES) != 0;
  // Degrees run clockwise from straight down, so the partial knob covers 30 to 330. With maximum
  // 100, position 50 gives 30 + 150 = 180, which is straight up.
  double degrees = full ? 0 : 30;
  if (max_ > 0) degrees += (full ? 360.0 : 300.0) * Clamp(pos_) / max_;
  const double a = degrees * 0.017453333333333335;
  const int c = width / 2;
  const int r = width / 2 - needleReduction_;
  return POINT{int(c - r * std::sin(a)), int(c + r * std::cos(a))};
}

void CQV_Knob::PaintControl(HDC dc) {
  if (!picture_->IsEmpty()) {
    if (flags_ & QVK_TRANSPARENT)
      picture_->DrawTransparent(dc, 0, 0);
    else
      picture_->Draw(dc, 0, 0);
  }
  if (GetStyle() & WS_DISABLED) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int c = (client.right - client.left) / 2;
  const POINT tip = NeedleTip();
  HPEN pen = ::CreatePen(PS_SOLID, 2, pos_ == default_ ? needleAtDefault_ : needle_);
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, c, c, nullptr);
  ::LineTo(dc, tip.x, tip.y);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void CQV_Knob::Press(POINT p) {
  SetFocus();
  last_ = p;
  // The first click of a double-click has already moved the position by one, hence the tolerance.
  // With default 50 and position 80, the press remembers 80 and the double-click goes to 50; the
  // next press gives 49 or 51 without touching the memory, and that double-click returns to 80.
  if (std::llabs(static_cast<long long>(pos_) - default_) > 1) alternate_ = pos_;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  pos_ = Clamp(static_cast<long long>(pos_) + (p.x > (client.right - client.left) / 2 ? 1 : -1));
  Changed(false);
  SetCapture();
  dragging_ = true;
  rotaryState_ = 1;
}

void CQV_Knob::TrackMouse(POINT p) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int e = (client.bottom - client.top) / 2;
  const bool full = (flags_ & QVK_360DEGREES) != 0;
  if (IsMouseRotationEnabled() && (flags_ & QVK_MOUSEROTATE) && max_ > 0) {
    // The first move after a press puts the pointer on the needle, so the value does not jump to
    // wherever the knob was pressed.
    if (rotaryState_ == 1) {
      const double f = double(pos_) / max_;
      // This angle runs counter-clockwise from the right: the partial knob goes from 240 degrees
      // through 90 to -60, the full one from 270 to -90.
      const double angle = full ? (3 - 4 * f) * std::numbers::pi / 2 : (4 - 5 * f) * std::numbers::pi / 3;
      POINT target{client.left + e + int((e - 1) * std::cos(angle)), client.top + e - int((e - 1) * std::sin(angle))};
      ClientToScreen(&target);
      // A system that refuses to move the pointer only costs the jump onto
      // the needle; the next move is swallowed either way.
      ::SetCursorPos(target.x, target.y);
      rotaryState_ = 2;
      return;
    }
    if (rotaryState_ == 2) {
      rotaryState_ = 0;
      return;
    }
    const double fraction = QVKnobAngleToFraction(p.x - client.left - e, p.y - client.top - e, full);
    // On the partial knob a jump of half the travel or more is ignored, so dragging across the gap
    // does not flip the value from one end to the other.
    if (full || std::fabs(fraction - double(pos_) / max_) < 0.5) pos_ = int(fraction * max_);
  } else {
    // Right and up both increase: 3 pixels right and 2 up add 5. WindowProc updates last_ after
    // each call, so a move adds just its own distance.
    pos_ = Clamp(static_cast<long long>(pos_) + (p.x - last_.x) + (last_.y - p.y));
    return;
  }
  pos_ = Clamp(pos_);
}

void CQV_Knob::StepBy(int delta) {
  // Wide and by remainder: a position set from outside may lie far beyond
  // the range, where one full turn at a time would take billions of turns.
  long long v = static_cast<long long>(pos_) + delta;
  if ((flags_ & QVK_360DEGREES) && max_ > 0) {
    // With maximum 100, -5 becomes 95 and 105 becomes 5, while 0 and 100 both remain reachable.
    if (v < 0) v = (v % max_ + max_) % max_;  // into 0 .. max - 1
    if (v > max_) v = (v - 1) % max_ + 1;     // into 1 .. max
  }
  pos_ = Clamp(v);
  Changed(true);
}

LRESULT CQV_Knob::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN:
      Press(p);
      break;
    case WM_MOUSEMOVE:
      if (dragging_ && (wParam & MK_LBUTTON)) {
        TrackMouse(p);
        last_ = p;
        Changed(false);
      } else if (!dragging_ && dialog_ && QVGetMouseMoveReporting() && dialog_->GetSafeHwnd()) {
        // The low word carries y and the high word x, the reverse of the system's mouse messages.
        dialog_->PostMessage(WM_QVGUI_CTRLMOUSEMOVE, ctrlId_, MAKELPARAM(p.y, p.x));
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        if (GetCapture() == this) ::ReleaseCapture();
        dragging_ = false;
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      const int width = client.right - client.left;
      // In the outer quarters a double-click counts as another press, so fast clicking keeps
      // stepping; the middle half switches to or from the default.
      if (p.x < width / 4 || p.x > 3 * width / 4) {
        Press(p);
        return 0;
      }
      pos_ = std::llabs(static_cast<long long>(pos_) - default_) <= 1 ? alternate_ : default_;
      Changed(false);
      return 0;
    }
    case WM_RBUTTONDOWN:
      Changed(false);
      break;
    case WM_QVGUI_MOUSEWHEEL: {
      const int step = (::GetKeyState(VK_SHIFT) & 0x8000) ? 1 : kQVKnobWheelStep;
      // The cast brings back the sign that LOWORD drops; only the sign is used, not the size of
      // the turn.
      const short delta = static_cast<short>(LOWORD(wParam));
      if (delta > 0) StepBy(step);
      if (delta < 0) StepBy(-step);
      return 1;
    }
    case WM_ENABLE:
      Invalidate(TRUE);
      break;
    default:
      break;
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
