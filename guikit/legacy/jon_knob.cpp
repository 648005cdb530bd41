/*
 * Draws a rotary knob and turns mouse, wheel and timer input into its value. Messages enter
 * through WindowProc: a press goes to OnPress, which starts either a drag or a single Step with a
 * repeat timer, and moves go on to OnDrag. Step, OnDrag and the double click report the new value
 * through Changed, while SetPos stays silent. One of the setup methods has to run first, as it
 * supplies the range, flags and owner that the rest reads. Paint shows either a film frame or a
 * picture with a pointer line.
 */
#include "guikit/legacy/legacy_paint.h"
#include "guikit/legacy/jon_knob.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "guikit/controls/shell_values.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/legacy_hooks.h"
#include "guikit/legacy/skin_description.h"
#include "guikit/skin/skin_elements.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// The macros keep the sign: during a capture the mouse can be left of or above the window, which
// gives negative coordinates.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The drag point is shared by all knobs, as only one is dragged at a time.
POINT& LastDragPoint() {
  static POINT point{};
  return point;
}

// The knob asks the mixer library for the angle mode; the library reads
// "Flags4" from the toolkit's copy of the shell settings.
void EnsureKnobSettingsSource() {
  // The static makes the installation happen once, on the first drag; flags4 is read anew whenever
  // the library calls the source.
  static const bool installed = [] {
    SetKnobSettingsSource([] { return QVGetShellValues().flags4; });
    return true;
  }();
  (void)installed;
}

bool HeldShift() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

CJonKnob::CJonKnob()
    : background_(static_cast<const CDIB*>(nullptr)), strip_(static_cast<const CDIB*>(nullptr)) {}

void CJonKnob::Setup(int id, short maximum, short defaultValue, int marker, short value, CWnd* owner, int flags) {
  id_ = id;
  maximum_ = maximum;
  default_ = defaultValue;
  marker_ = marker;
  // The value is stored unclamped and unreported; previous_ starts equal to it, so a double click
  // at the default has somewhere to go.
  value_ = previous_ = value;
  owner_ = owner;
  flags_ = flags;
  keepState_ = flags & kKeepWindowState;
  arrows_ = flags & kArrowZones;
  film_ = false;
}

int CJonKnob::SetupFromDIB(int id, short maximum, short defaultValue, const CDIB* source, short value, CWnd* owner,
                           int flags, int left, int top, int right, int bottom) {
  Setup(id, maximum, defaultValue, int(kOwnBackground), value, owner, flags);
  // A rectangle empty in either direction means the whole picture. The height of a DIB may be
  // negative, hence the abs.
  if (source && (left == right || top == bottom)) {
    left = top = 0;
    right = source->GetWidth();
    bottom = std::abs(source->GetHeight());
  }
  const int ok = CopySkinRect(&background_, source, left, top, right, bottom);
  // After a failed copy the knob still works, as Setup has run; it just has no background of its
  // own.
  if (!ok) background_.Free();
  return ok;
}

int CJonKnob::SetupFilmstrip(int id, short maximum, short defaultValue, const char* bitmapName, short value,
                             CWnd* owner, int flags, int columns, int rows) {
  id_ = id;
  maximum_ = maximum;
  default_ = defaultValue;
  value_ = previous_ = value;
  owner_ = owner;
  flags_ = flags;
  film_ = (flags & kFilmstrip) != 0;
  // No strip holds more frames across or down than a picture has pixels;
  // larger counts from a damaged skin must not overflow the frame count.
  columns_ = std::clamp(columns, 1, CDIB::kMaxSide);
  rows_ = std::clamp(rows, 1, CDIB::kMaxSide);
  frames_ = columns_ * rows_;
  std::unique_ptr<CDIB> picture;
  if (!LoadSkinImage(bitmapName, GetBitmapsFolder().c_str(), &picture) || !picture) return 0;
  strip_ = *picture;
  return 1;
}

void CJonKnob::SetPos(int value) {
  // The cut to 16 bits keeps the sign, so 65535 becomes -1. Nothing is clamped here;
  // PointerDegrees and FilmFrame clamp for themselves.
  value_ = int(short(value));
  if (m_hWnd) Invalidate(FALSE);
}

void CJonKnob::SetColours(COLORREF pointer, COLORREF atDefault) {
  pointer_ = pointer;
  atDefault_ = atDefault;
  if (m_hWnd) Invalidate(FALSE);
}

void CJonKnob::Enable(BOOL on) {
  enabled_ = on;
  if (!m_hWnd) return;
  // With keepState_ the window stays as it is and still gets the mouse, so enabled_ is what stops
  // presses and hides the pointer.
  if (!keepState_) EnableWindow(on);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CJonKnob::Changed() {
  // Without an owner nobody hears the change; the knob still moves.
  if (owner_ && owner_->GetSafeHwnd())
    ::SendMessage(owner_->GetSafeHwnd(), WM_JONKNOB_CHANGED, WPARAM(id_), LPARAM(value_));
}

// An endless knob wraps: with maximum 100, 98 + 10 gives 8 and 0 - 1 gives 99, while exactly 100
// stays 100. Others stop at the ends, and the owner is told even if the value did not move.
void CJonKnob::Step(int delta) {
  int v = value_ + delta;
  if ((flags_ & kEndless) && maximum_ > 0) {
    while (v < 0) v += maximum_;
    while (v > maximum_) v -= maximum_;
  }
  value_ = std::clamp(v, 0, std::max(maximum_, 0));
  Changed();
  if (m_hWnd) Invalidate(FALSE);
}

double CJonKnob::PointerDegrees() const {
  // A knob without a range has no angle to divide into.
  if (maximum_ <= 0) return (flags_ & kEndless) ? 0.0 : 30.0;
  const int v = std::clamp(value_, 0, maximum_);
  // With maximum 100, value 50 gives 50 * 300 / 100 + 30 = 180, straight up; on an endless knob
  // value 25 gives 90, to the left.
  return (flags_ & kEndless) ? double(v) * 360 / maximum_ : double(v) * 300 / maximum_ + 30;
}

int CJonKnob::FilmFrame() const {
  if (maximum_ <= 0 || frames_ <= 0) return 0;
  // With 31 frames and maximum 100, value 50 shows frame 15. The maximum itself would give 31, one
  // past the last, so the next line brings it back to 30.
  int frame = int(int64_t(frames_) * std::clamp(value_, 0, maximum_) / maximum_);
  if (frame >= frames_) frame = frames_ - 1;
  return frame;
}

int CJonKnob::PointerLength(int radius) const {
  if (flags_ & kLengthFull) return radius;
  if (flags_ & kLength3) return radius - 3;
  if (flags_ & kLength6) return radius - 6;
  return radius - 11;
}

void CJonKnob::Paint(HDC dc) {
  if (IsRackControlLocked(::GetParent(m_hWnd), 0)) return;
  RECT c{};
  GetClientRect(&c);
  const int w = c.right;
  int cx = w / 2, cy = w / 2, radius = w / 2;
  CDC out;
  // The DC belongs to the caller, so both ways out below detach it before the wrapper is
  // destroyed.
  out.Attach(dc);
  if (film_) {
    if (strip_.HasBitmap() && w > 0) {
      const int frame = FilmFrame();
      const int col = frame % columns_, row = frame / columns_;
      // DrawSection counts source rows from the bottom: in a strip 120 high with w = 40, row 0
      // starts at y = 80 and row 2 at y = 0.
      const int64_t sh = std::abs(strip_.GetHeight());
      // Frames are squares of the client width, rows counted from the top;
      // a frame past the picture's edge draws nothing.
      const int64_t x = int64_t(col) * w, y = sh - int64_t(row + 1) * w;
      if (x < strip_.GetWidth() && y > -int64_t(w)) strip_.DrawSection(&out, 0, 0, w, w, int(x), int(y), FALSE);
    }
    out.Detach();
    return;
  }
  int ew = 0, eh = 0;
  // The element goes before the background, and its reported size moves the pointer's centre, as
  // it may differ from the client area.
  if (element_ && DrawSkinElement(element_, dc, 0, 0, &ew, &eh)) {
    if (ew > 0 && eh > 0) cx = ew / 2, cy = eh / 2, radius = ew / 2;
  } else if (background_.HasBitmap()) {
    if (flags_ & kKeyed) {
      background_.DrawTransparent(&out, 0, 0, 255);
    } else {
      background_.Draw(&out, 0, 0);
    }
  }
  out.Detach();
  if (!enabled_ || !IsWindowEnabled()) return;
  const double radians = PointerDegrees() * 0.017453333333333335;
  const int length = PointerLength(radius);
  HPEN pen = CreatePen(PS_SOLID, 2, value_ == default_ ? atDefault_ : pointer_);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, cx, cy, nullptr);
  // Zero degrees is straight down, so sine goes to x and cosine to y: at 180 the cosine is -1 and
  // the tip lies above the centre.
  LineTo(dc, int(cx - length * std::sin(radians)), int(cy + length * std::cos(radians)));
  SelectObject(dc, old);
  DeleteObject(pen);
}

void CJonKnob::OnPress(POINT p) {
  LastDragPoint() = p;
  // The first press of a double click passes here too, so this saves the value to which a later
  // double click returns. Values within 1 of the default are not worth saving.
  if (std::abs(value_ - default_) > 1) previous_ = value_;
  SetCapture();
  RECT c{};
  GetClientRect(&c);
  // The arrow zones are the two lower corners. In a 40 x 40 knob (5, 30) steps down, since 30 > 40
  // + 5 - 18, and (35, 30) steps up, since 30 > 80 - 35 - 18.
  if (arrows_ && p.y > c.bottom - c.left + p.x - 18) {
    stepDown_ = true;
  } else if (arrows_ && p.y > c.right + c.bottom - p.x - 18) {
    stepDown_ = false;
  } else {
    dragging_ = true;
    phase_ = 1;
    return;
  }
  Step(stepDown_ ? -1 : 1);
  interval_ = 400;
  SetTimer(UINT_PTR(id_), interval_, nullptr);
}

void CJonKnob::OnDrag(POINT p, WPARAM keys) {
  EnsureKnobSettingsSource();
  RECT c{};
  GetClientRect(&c);
  if (IsKnobAngleModeOn() && (flags_ & kAngle) && maximum_ > 0) {
    const int h = c.bottom;
    const double fraction = double(value_) / maximum_;
    // The first move puts the cursor on the pointer's tip, so that the value does not jump to
    // wherever the knob was pressed. Phase 2 then swallows one move, and following starts after
    // it.
    if (phase_ == 1) {
      // These angles run counter-clockwise from the right: a plain knob goes from 240 degrees
      // through 90 at half range to -60, matching PointerDegrees.
      const double angle = (flags_ & kEndless) ? (3 - 4 * fraction) * 1.5707963267948966
                                               : (4 - 5 * fraction) * 1.0471975511965976;
      const int length = h / 2 - 1;
      POINT tip{int(h / 2 + length * std::cos(angle)), int(h / 2 - length * std::sin(angle))};
      ClientToScreen(&tip);
      SetCursorPos(tip.x, tip.y);
      phase_ = 2;
      return;
    }
    if (phase_ == 2) {
      phase_ = 0;
      return;
    }
    const double f = KnobFractionFromOffset(p.x - c.left - h / 2, p.y - c.top - h / 2, (flags_ & kEndless) ? 1 : 0);
    // A jump of half the range or more is dropped, so crossing the gap at the bottom cannot flip a
    // plain knob from 0.05 to 0.95.
    if ((flags_ & kEndless) || std::fabs(f - fraction) < 0.5) value_ = int(f * maximum_);
  } else {
    // Right and up both increase: 20 pixels add 20, or 2 with Shift and 200 with Control, before
    // the clamp.
    double delta = (p.x - LastDragPoint().x) + (LastDragPoint().y - p.y);
    if (keys & MK_SHIFT) {
      delta *= 0.1;
    } else if (keys & MK_CONTROL) {
      delta *= 10;
    }
    value_ += int(delta);
  }
  LastDragPoint() = p;
  value_ = std::clamp(value_, 0, std::max(maximum_, 0));
  Changed();
  if (flags_ & kRepaintNow) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  } else {
    Invalidate(FALSE);
  }
}

LRESULT CJonKnob::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandleSkinPaint(m_hWnd, msg, [this](HDC dc, const RECT&) { Paint(dc); }, &painted)) return painted;
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (enabled_) OnPress(PointOf(lParam));
      break;
    case WM_MOUSEMOVE:
      if (dragging_ && (wParam & MK_LBUTTON) && ::GetCapture() == m_hWnd) OnDrag(PointOf(lParam), wParam);
      break;
    case WM_LBUTTONUP:
      if (enabled_) {
        if (::GetCapture() == m_hWnd) ReleaseCapture();
        KillTimer(UINT_PTR(id_));
        interval_ = 1000;
        dragging_ = false;
        if (HWND parent = ::GetParent(m_hWnd)) ::PostMessage(parent, WM_LBUTTONUP, wParam, lParam);
      }
      break;
    case WM_LBUTTONDBLCLK: {
      if (!enabled_) break;
      const POINT p = PointOf(lParam);
      RECT c{};
      GetClientRect(&c);
      // Fast clicks near the sides arrive as double clicks; treating them as presses keeps the
      // arrows stepping. Only the middle half toggles between default and previous value.
      if (p.x < c.right / 4 || p.x > 3 * c.right / 4) {
        OnPress(p);
        break;
      }
      value_ = std::abs(value_ - default_) < 2 ? previous_ : default_;
      Changed();
      Invalidate(FALSE);
      if (HWND parent = ::GetParent(m_hWnd)) ::PostMessage(parent, WM_LBUTTONDBLCLK, wParam, lParam);
      break;
    }
    case WM_RBUTTONDOWN:
      return 0;
    case WM_RBUTTONUP:
      if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, WM_JONKNOB_RBUTTONUP, WPARAM(id_), LPARAM(value_));
      return 0;
    case WM_QVGUI_MOUSEWHEEL: {
      const int step = HeldShift() ? 1 : 10;
      const int delta = int(int32_t(wParam));
      if (delta > 0) Step(step);
      if (delta < 0) Step(-step);
      return 1;
    }
    case WM_TIMER:
      if (wParam == UINT_PTR(id_)) {
        Step(stepDown_ ? -1 : 1);
        KillTimer(UINT_PTR(id_));
        // The first repeat comes after 400 ms, the next after 100, then 99, 98 and so on down to
        // 10.
        interval_ = std::clamp<UINT>(interval_ - 1, 10, 100);
        SetTimer(UINT_PTR(id_), interval_, nullptr);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Capture went to another window or to none, so the drag and the repeat end here even
      // without a button release.
      if (HWND(lParam) != m_hWnd) {
        KillTimer(UINT_PTR(id_));
        interval_ = 1000;
        dragging_ = false;
      }
      break;
    case WM_KILLFOCUS:
      KillTimer(UINT_PTR(id_));
      break;
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}

void ApplySkinKnobColours(CJonKnob* knob, const char* section, const char* prefix, COLORREF pointer,
                          COLORREF atDefault) {
  if (!knob || !prefix) return;
  const std::string p = prefix;
  auto colour = [&](const std::string& key, size_t limit, COLORREF fallback) {
    int v[4];
    // The limits keep the whole key within 254 characters (249 + 5 or 243 + 11). A longer prefix
    // counts as a missing entry, and each colour falls back on its own.
    if (p.size() >= limit || !GetSkinValues(section, key.c_str(), v)) return fallback;
    for (int i = 0; i < 3; ++i)
      if (v[i] < 0 || v[i] > 255) return fallback;
    return COLORREF(RGB(v[0], v[1], v[2]));
  };
  knob->SetColours(colour(p + "Color", 250, pointer), colour(p + "ColorDefPos", 244, atDefault));
}

}  // namespace rx
