/*
 * Runs a slider whose value and thumb position are converted into each other: Layout turns a value
 * into the thumb's centre in pixels, and ValueFromCentre goes back. Both work on client_, which
 * the setup methods and WM_SIZE fill in, so it must be current before painting or hit testing.
 * WindowProc passes the mouse to OnPress, OnMove and OnRelease, which share dragging_, last_ and
 * dragPos_. Changes reach the owner through Notify, and Paint composes the picture in a cached
 * memory bitmap before copying it to the screen.
 */
#include "guikit/legacy/legacy_paint.h"
#include "guikit/legacy/old_fader.h"

#include <algorithm>
#include <cmath>

#include "guikit/controls/shell_values.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/legacy_hooks.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// A picture the setup names (0 for none).
bool LoadOrNone(UINT id, CDIB* into) { return id == 0 || LoadSkinResourcePicture(id, into, true); }

}  // namespace

JN_Fader::JN_Fader()
    : track_(static_cast<const CDIB*>(nullptr)),
      fill_(static_cast<const CDIB*>(nullptr)),
      thumb_(static_cast<const CDIB*>(nullptr)),
      thumbDefault_(static_cast<const CDIB*>(nullptr)),
      overlay_(static_cast<const CDIB*>(nullptr)),
      thumbAlternate_(static_cast<const CDIB*>(nullptr)) {}

JN_Fader::~JN_Fader() {
  if (memoryDC_) {
    // The DC gets its first bitmap back, since a bitmap should not be deleted while it is
    // selected.
    SelectObject(memoryDC_, oldBitmap_);
    DeleteDC(memoryDC_);
  }
  if (memoryBitmap_) DeleteObject(memoryBitmap_);
}

void JN_Fader::Setup(int id, int maximum, int defaultValue, COLORREF fill, int value, CWnd* owner, UINT thumb,
                     UINT thumbAtDefault, UINT track, int flags, UINT overlay, COLORREF fillAtDefault) {
  id_ = id;
  maximum_ = maximum;
  default_ = defaultValue;
  fillColour_ = fill;
  fillAtDefault_ = fillAtDefault;
  // The inner max keeps the clamp's range valid when the maximum is negative; the value is then 0.
  value_ = remembered_ = std::clamp(value, 0, std::max(maximum, 0));
  owner_ = owner;
  flags_ = flags;
  pageStep_ = 10;
  const bool horizontal = flags & kHorizontal;
  thumbW_ = horizontal ? 30 : 18;
  thumbH_ = horizontal ? 18 : 40;
  // A thin track without a thumb picture has a thumb of size 0, so the value can travel over the
  // full width.
  if (horizontal && (flags & kThinTrack) && thumbAtDefault == 0) thumbW_ = thumbH_ = 0;
  // A picture that fails to load ends the setup here: values and flags are already set, but the
  // window is neither moved nor measured.
  if (!LoadOrNone(thumb, &thumb_) || !LoadOrNone(thumbAtDefault, &thumbDefault_)) return;
  // The picture for the default position, when named, sets the thumb's size in place of the fixed
  // numbers above.
  if (thumbAtDefault != 0) {
    thumbW_ = thumbDefault_.GetWidth();
    thumbH_ = std::abs(thumbDefault_.GetHeight());
  }
  if (!LoadOrNone(track, &track_) || !LoadOrNone(overlay, &overlay_)) return;
  if (m_hWnd) {
    RECT r{};
    GetWindowRect(&r);
    // MoveWindow on a child expects parent coordinates, while GetWindowRect gives screen ones.
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
    if ((flags & kResizeToTrack) && track != 0)
      MoveWindow(r.left, r.top, track_.GetWidth(), std::abs(track_.GetHeight()), TRUE);
    if (track == 0 && (flags & kThinTrack)) {
      fillOn_ = true;
      MoveWindow(r.left, r.top, r.right - r.left, 10, TRUE);
    }
    // Measured after the moves above, so that Layout sees the final size.
    GetClientRect(&client_);
  }
}

void JN_Fader::SetupFromPictures(int id, int maximum, int defaultValue, int value, CWnd* owner,
                                 const CDIB* trackSource, const CDIB* thumbStrip, int flags, int left, int top,
                                 int right, int bottom, int thumbWidth, int thumbHeight) {
  id_ = id;
  maximum_ = maximum;
  default_ = defaultValue;
  value_ = remembered_ = std::clamp(value, 0, std::max(maximum, 0));
  owner_ = owner;
  flags_ = flags;
  thumbW_ = thumbWidth;
  thumbH_ = thumbHeight;
  pageStep_ = 10;
  if (!CopySkinRect(&track_, trackSource, left, top, right, bottom)) track_.Free();
  // A stretched thumb comes from the same rectangle as the track, and there are no separate
  // pictures for the default and alternate states.
  if (flags & kThumbStretched) {
    if (!CopySkinRect(&thumb_, thumbStrip, left, top, right, bottom)) thumb_.Free();
  } else {
    const bool horizontal = flags & kHorizontal;
    // The strip holds the normal, default and alternate thumbs one after another, side by side for
    // a horizontal fader and stacked for a vertical one. With left = 0 and a width of 30 the
    // horizontal cuts start at 0, 30 and 60.
    const int dx = horizontal ? thumbWidth : 0, dy = horizontal ? 0 : thumbHeight;
    CDIB* cuts[] = {&thumb_, &thumbDefault_, &thumbAlternate_};
    for (int i = 0; i < 3; ++i) {
      const int l = left + i * dx, t = top + i * dy;
      // A cut that fails leaves its picture empty, and Paint then falls back to the normal thumb.
      if (!CopySkinRect(cuts[i], thumbStrip, l, t, l + thumbWidth, t + thumbHeight)) cuts[i]->Free();
    }
  }
  // The size comes from the given rectangle, not from the window, until a WM_SIZE measures it
  // again.
  client_ = RECT{0, 0, right - left, bottom - top};
}

// Without a rectangle the cut is the window's own place in its owner, so a picture of the whole
// panel lines up with the fader. The fill is switched on even if the copy fails.
void JN_Fader::SetFillPicture(const CDIB* picture, const RECT* rect) {
  RECT r{};
  if (rect) {
    r = *rect;
  } else if (m_hWnd) {
    GetWindowRect(&r);
    if (HWND owner = OwnerWindow()) {
      POINT tl{r.left, r.top}, br{r.right, r.bottom};
      ::ScreenToClient(owner, &tl);
      ::ScreenToClient(owner, &br);
      r = RECT{tl.x, tl.y, br.x, br.y};
    }
  }
  if (!CopySkinRect(&fill_, picture, r.left, r.top, r.right, r.bottom)) fill_.Free();
  fillOn_ = true;
  Redraw();
}

void JN_Fader::SetFill(BOOL on) {
  if (fillOn_ == bool(on)) return;
  fillOn_ = on;
  Redraw();
}

void JN_Fader::SetThumbSize(int width, int height) {
  thumbW_ = width;
  thumbH_ = height;
}

void JN_Fader::SetSnap(BOOL on, int step, int tolerance) {
  // A step of 0 or less turns snapping off, because ValueFromCentre divides by the step.
  snap_ = on && step > 0;
  snapStep_ = step;
  snapTolerance_ = tolerance;
}

// The thumb's centre travels from half to length. A horizontal fader 200 wide with a 30 pixel
// thumb has half = 15 and length = 185, so value 50 of 100 sits at 15 + 170 * 50 / 100 = 100.
// Vertical faders have the maximum at the top. The 64-bit product keeps large maxima from
// overflowing.
JN_Fader::Geometry JN_Fader::Layout(int value) const {
  Geometry g;
  const bool horizontal = flags_ & kHorizontal;
  const int size = horizontal ? client_.right - client_.left : client_.bottom - client_.top;
  g.half = (horizontal ? thumbW_ : thumbH_) / 2;
  g.length = size - g.half;
  if (maximum_ <= 0) {
    g.centre = g.length;
  } else if (horizontal) {
    g.centre = g.half + int(int64_t(g.length - g.half) * value / maximum_);
  } else {
    g.centre = g.half + int(int64_t(maximum_ - value) * (g.length - g.half) / maximum_);
  }
  return g;
}

int JN_Fader::ThumbCentre() const { return Layout(value_).centre; }
int JN_Fader::TrackLength() const { return Layout(value_).length; }

// Along the track the thumb follows its centre; across it the thumb is put in the middle of the
// client area.
RECT JN_Fader::ThumbRect() const {
  const Geometry g = Layout(value_);
  const int w = client_.right - client_.left, h = client_.bottom - client_.top;
  if (flags_ & kHorizontal) {
    const int left = client_.left + g.centre - g.half, top = client_.top + (h - thumbH_) / 2;
    return RECT{left, top, left + thumbW_, top + thumbH_};
  }
  const int top = client_.top + g.centre - g.half, left = client_.left + (w - thumbW_) / 2;
  return RECT{left, top, left + thumbW_, top + thumbH_};
}

// The inverse of Layout: with half = 15 and length = 185, centre 100 gives 100 * 85 / 170 = 50.
int JN_Fader::ValueFromCentre(double centre) const {
  const Geometry g = Layout(value_);
  // A track no longer than half a thumb has no travel: it stays at 0.
  const int travel = g.length - g.half;
  if (travel <= 0 || maximum_ <= 0) return 0;
  int v = int(double(maximum_) * (centre - g.half) / travel);
  if (!(flags_ & kHorizontal)) v = maximum_ - v;
  v = std::clamp(v, 0, maximum_);
  // With step 25 and tolerance 3, 48 snaps to 50 but 40 stays, being 10 away. The second clamp is
  // needed because the nearest step can lie above the maximum.
  if (snap_) {
    const int nearest = int(std::lround(double(v) / snapStep_)) * snapStep_;
    if (std::abs(nearest - v) <= snapTolerance_) v = std::clamp(nearest, 0, maximum_);
  }
  return v;
}

HWND JN_Fader::OwnerWindow() const {
  if (owner_ && owner_->GetSafeHwnd()) return owner_->GetSafeHwnd();
  return m_hWnd ? ::GetParent(m_hWnd) : nullptr;
}

// Sends two messages, and the owner handles both before this returns. The scroll message has just
// 16 bits for the value; the second one carries it whole, with the fader's id.
void JN_Fader::Notify(int code) {
  HWND owner = OwnerWindow();
  if (!owner) return;
  const bool vertical = !(flags_ & kHorizontal) || (flags_ & kVerticalMessages);
  ::SendMessage(owner, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, value_), LPARAM(m_hWnd));
  ::SendMessage(owner, vertical ? WM_JNFADER_VCHANGED : WM_JNFADER_HCHANGED, WPARAM(id_), LPARAM(value_));
}

void JN_Fader::SetPos(int value, BOOL notify) {
  // While the user drags, values from outside are ignored, so they cannot pull the thumb away. A
  // value above the maximum is dropped, not clamped, and an unchanged one sends no message.
  if (dragging_ || value > maximum_ || value == value_) return;
  value_ = value;
  if (m_hWnd) Invalidate(FALSE);
  if (notify) Notify(0);
}

// Unlike SetPos this clamps, tells nobody and also works during a drag.
void JN_Fader::SetPosQuiet(int value) {
  value = std::clamp(value, 0, std::max(maximum_, 0));
  if (value == value_) return;
  value_ = value;
  if (m_hWnd) Invalidate(FALSE);
}

void JN_Fader::MoveBy(int delta) {
  const int v = std::clamp(value_ + delta, 0, std::max(maximum_, 0));
  // At either end nothing changes, so no notification goes out.
  if (v != value_) SetPos(v, TRUE);
}

void JN_Fader::Enable(BOOL on) {
  enabled_ = on;
  if (!m_hWnd) return;
  // With kNoEnableCall the window itself stays as it is, and only the drawing shows the state.
  if (!(flags_ & kNoEnableCall)) EnableWindow(on);
  Redraw();
}

void JN_Fader::Redraw() {
  if (!m_hWnd) return;
  if (flags_ & kRepaintNow) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  } else {
    Invalidate(FALSE);
  }
}

void JN_Fader::Paint(HDC dc) {
  if (IsRackControlLocked(::GetParent(m_hWnd), id_)) return;
  const int w = client_.right - client_.left, h = client_.bottom - client_.top;
  if (w <= 0 || h <= 0) return;
  // The bitmap is made at the first paint and kept until WM_SIZE drops it. It is made compatible
  // with dc, since a new memory DC would yield a monochrome one.
  if (!memoryDC_) {
    memoryDC_ = CreateCompatibleDC(dc);
    memoryBitmap_ = CreateCompatibleBitmap(dc, w, h);
    oldBitmap_ = SelectObject(memoryDC_, memoryBitmap_);
  }
  CDC memory;
  memory.Attach(memoryDC_);
  const Geometry g = Layout(value_);
  const bool horizontal = flags_ & kHorizontal;
  if (!(flags_ & kTransparent)) {
    if (track_.HasBitmap()) {
      const int tw = (flags_ & kPictureSize) ? track_.GetWidth() : w;
      const int th = (flags_ & kPictureSize) ? std::abs(track_.GetHeight()) : h;
      track_.DrawStretched(&memory, 0, 0, tw, th, 0, 0, track_.GetWidth(), std::abs(track_.GetHeight()));
    }
    if (fillOn_) {
      // The fill runs between the default position and the thumb. When the default lies at the
      // start of the travel, the fill begins at the very edge: with half = 15 and the thumb at 100
      // it covers 0 to 100, not 15 to 100.
      int d = Layout(default_).centre;
      if (d == g.half) d = 0;
      const int a = std::min(d, g.centre), b = std::max(d, g.centre);
      if (fill_.HasBitmap() && b > a) {
        const int fh = std::abs(fill_.GetHeight());
        if (horizontal) {
          fill_.DrawSection(&memory, a, 0, b - a, fh, a, 0, FALSE);
        } else {
          // Source rows count from the bottom: for a fill 200 high shown from 50 to 120, the
          // section starts at 200 - 120 = 80.
          fill_.DrawSection(&memory, 0, a, fill_.GetWidth(), b - a, 0, fh - b, FALSE);
        }
      } else if (!fill_.HasBitmap() && horizontal && (flags_ & kThinTrack)) {
        const COLORREF frame = ((flags_ & kRedAtLeft) && g.centre <= 1) ? 0x0D0DF0 : 0x323232;
        // A fillAtDefault_ of -1 means there is no separate colour for the default position.
        const COLORREF bar = (d == g.centre && fillAtDefault_ != COLORREF(-1)) ? fillAtDefault_ : fillColour_;
        auto fillRect = [&](RECT r, COLORREF c) {
          HBRUSH brush = CreateSolidBrush(c);
          ::FillRect(memoryDC_, &r, brush);
          DeleteObject(brush);
        };
        fillRect(RECT{0, 0, w, h}, frame);
        // The frame colour was painted over everything, so staying one pixel inside leaves it
        // visible as a border.
        fillRect(RECT{1, 1, std::max(1, g.centre), h - 1}, bar);
        fillRect(RECT{std::max(1, g.centre), 1, w - 1, h - 1}, 0xBEBEBE);
        if (flags_ & kRedMarker) {
          // The marker tapers away from the centre: at a height of 10 its columns are 8, 6, 4 and
          // 2 pixels high on both sides.
          for (int i = 0; i < 4; ++i) {
            fillRect(RECT{g.centre - i, 1 + i, g.centre - i + 1, h - 1 - i}, 0x0000FF);
            fillRect(RECT{g.centre + i, 1 + i, g.centre + i + 1, h - 1 - i}, 0x0000FF);
          }
        } else if (g.centre != d && g.centre != 0) {
          fillRect(RECT{g.centre, 1, g.centre + 1, h - 1}, 0);
        }
      }
    }
  }
  // The alternate picture goes first, then the one for the default value; an empty picture gives
  // way to the next choice.
  CDIB* thumb = alternate_ && thumbAlternate_.HasBitmap() ? &thumbAlternate_
                : (value_ == default_ && thumbDefault_.HasBitmap()) ? &thumbDefault_
                                                                      : &thumb_;
  const RECT t = ThumbRect();
  if (thumb->HasBitmap()) {
    if (flags_ & kThumbStretched) {
      thumb->DrawSection(&memory, t.left, t.top, thumbW_, thumbH_, 0, 0, FALSE);
    } else {
      thumb->Draw(&memory, t.left, t.top);
    }
    if (!enabled_ && overlay_.HasBitmap()) overlay_.DrawTransparent(&memory, t.left, t.top, 255);
  }
  // Detached so that the wrapper's end does not touch the cached DC, which the next paint uses
  // again.
  memory.Detach();
  BitBlt(dc, 0, 0, w, h, memoryDC_, 0, 0, SRCCOPY);
}

void JN_Fader::OnPress(POINT p, bool shift) {
  (void)shift;
  if (IsRackControlLocked(::GetParent(m_hWnd), id_)) return;
  const bool horizontal = flags_ & kHorizontal;
  last_ = p;
  // A spring fader can be gripped anywhere. A horizontal one jumps to the press: x = 92 on a
  // length of 185 with maximum 100 gives 49. The owner hears JNBN_PUSHED here, and values follow
  // with the moves.
  if (flags_ & kSpring) {
    SetCapture();
    dragging_ = true;
    const int length = Layout(value_).length;
    if (horizontal && length > 0) value_ = std::clamp(int(double(p.x) / length * maximum_), 0, maximum_);
    dragPos_ = Layout(value_).centre;
    Redraw();
    if (HWND owner = OwnerWindow()) ::SendMessage(owner, WM_COMMAND, MAKEWPARAM(id_, JNBN_PUSHED), LPARAM(m_hWnd));
    return;
  }
  RECT t = ThumbRect();
  // Thin thumbs are hit 3 pixels around them.
  if ((horizontal ? thumbW_ : thumbH_) < 7) {
    if (horizontal) t.left -= 3, t.right += 3;
    else t.top -= 3, t.bottom += 3;
  }
  const bool onThumb = p.x >= t.left && p.x < t.right && p.y >= t.top && p.y < t.bottom;
  // On a thin track a press anywhere starts a drag, without moving the value.
  if (onThumb || (flags_ & kThinTrack)) {
    SetCapture();
    dragging_ = true;
    // Dragging starts from the thumb's centre, not from the mouse, so gripping the thumb off
    // centre does not shift it.
    dragPos_ = Layout(value_).centre;
    return;
  }
  const int centre = Layout(value_).centre;
  const int dead = thumbH_ / 2;
  const int along = horizontal ? p.x : p.y;
  if (std::abs(along - centre) <= dead) return;
  // A press beside the thumb moves one page towards the mouse; on a vertical fader up means more.
  const bool increase = horizontal ? along > centre : along < centre;
  MoveBy(increase ? pageStep_ : -pageStep_);
  OnUserValue();
}

void JN_Fader::OnMove(POINT p, bool shift) {
  // The parent hears of moves even when nothing is being dragged.
  PostSkinMouseMove(m_hWnd, id_, MAKELPARAM(p.x, p.y));
  if (!dragging_) return;
  const bool horizontal = flags_ & kHorizontal;
  double delta = horizontal ? p.x - last_.x : p.y - last_.y;
  if (horizontal && (flags_ & kThinTrack)) delta += last_.y - p.y;
  // dragPos_ keeps fractions, so ten moves of one pixel with Shift add up to one whole pixel.
  if (shift) delta *= 0.1;
  last_ = p;
  const Geometry g = Layout(value_);
  // Holding the position within the travel lets the thumb turn back at once after an overshoot.
  // The inner max keeps the range valid on a track shorter than the thumb.
  dragPos_ = std::clamp(dragPos_ + delta, double(g.half), double(std::max(g.half, g.length)));
  const int v = ValueFromCentre(dragPos_);
  int code = 0;
  const bool atHigh = dragPos_ >= g.length, atLow = dragPos_ <= g.half;
  // The ends swap for a vertical fader, whose maximum is at the low pixel end.
  if (horizontal) code = atHigh ? kAtMaximumEnd : atLow ? kAtMinimumEnd : 0;
  else code = atLow ? kAtMaximumEnd : atHigh ? kAtMinimumEnd : 0;
  // Set directly, because SetPos refuses changes while dragging_ is true.
  value_ = v;
  Redraw();
  Notify(code);
  OnUserValue();
}

void JN_Fader::NotifyRelease() {
  HWND parent = ::GetParent(m_hWnd);
  const bool vertical = !(flags_ & kHorizontal) || (flags_ & kVerticalMessages);
  if (parent) {
    ::SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(4, value_), LPARAM(m_hWnd));
    ::PostMessage(parent, WM_LBUTTONUP, 0, MAKELPARAM(last_.x, last_.y));
  }
  if (HWND owner = OwnerWindow()) ::SendMessage(owner, WM_COMMAND, MAKEWPARAM(id_, JNBN_RELEASED), LPARAM(m_hWnd));
}

void JN_Fader::OnRelease() {
  if (!dragging_) return;
  // Cleared first: ReleaseCapture sends WM_CAPTURECHANGED at once, and SetPos below would
  // otherwise ignore the return to the default.
  dragging_ = false;
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  NotifyRelease();
  if (flags_ & kSpring) SetPos(default_, TRUE);
}

void JN_Fader::OnDoubleClick(POINT p) {
  const RECT t = ThumbRect();
  const bool onThumb = p.x >= t.left && p.x < t.right && p.y >= t.top && p.y < t.bottom;
  if (onThumb || (flags_ & kThinTrack)) {
    // At the default the remembered value comes back; anywhere else the present value is
    // remembered and the default is set.
    if (value_ == default_) {
      SetPos(remembered_, TRUE);
    } else {
      remembered_ = value_;
      SetPos(default_, TRUE);
    }
    OnUserValue();
  }
  if (HWND parent = ::GetParent(m_hWnd)) ::PostMessage(parent, WM_LBUTTONDBLCLK, 0, MAKELPARAM(p.x, p.y));
}

LRESULT JN_Fader::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandleSkinPaint(m_hWnd, msg, [this](HDC dc, const RECT&) { Paint(dc); }, &painted)) return painted;
  switch (msg) {
    case WM_SIZE:
      // The cached bitmap has the old size, so it is dropped and the next paint makes a new one.
      GetClientRect(&client_);
      if (memoryDC_) {
        SelectObject(memoryDC_, oldBitmap_);
        DeleteDC(memoryDC_);
        DeleteObject(memoryBitmap_);
        memoryDC_ = nullptr;
        memoryBitmap_ = nullptr;
      }
      break;
    case WM_LBUTTONDOWN:
      OnPress(PointOf(lParam), (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_MOUSEMOVE:
      OnMove(PointOf(lParam), (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_LBUTTONUP:
      OnRelease();
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to something else ends the drag without the release messages.
      if (dragging_ && HWND(lParam) != m_hWnd) dragging_ = false;
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(PointOf(lParam));
      return 0;
    case WM_RBUTTONUP:
      if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, WM_SKINCTRL_RBUTTONUP, WPARAM(id_), LPARAM(value_));
      return 0;
    case WM_QVGUI_MOUSEWHEEL: {
      const int step = ShiftHeld() ? 1 : 10;
      // The cast through 32 bits restores the sign of a delta held in a wider unsigned wParam.
      const int delta = int(int32_t(wParam));
      if (delta > 0) MoveBy(step);
      if (delta < 0) MoveBy(-step);
      OnUserValue();
      return 0;
    }
    case WM_TIMER:
      // Each tick switches the alternate thumb on or off, which makes the thumb blink if there is
      // such a picture.
      alternate_ = !alternate_;
      Invalidate(FALSE);
      return 0;
    case WM_KEYDOWN:
      // Bit 30 is set when the key was already down, so auto-repeated presses are not passed on.
      if (!(lParam & (1 << 30)))
        if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, msg, wParam, lParam);
      return 0;
    case WM_KEYUP:
      if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, msg, wParam, lParam);
      return 0;
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}

float CScaledFader::GetValue() const {
  const int centre = ThumbCentre();
  // Until the scale is prepared, the result is the thumb's centre in pixels.
  return IsPrepared() ? ValueAt(centre) : float(centre);
}

}  // namespace rx
