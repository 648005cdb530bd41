/*
 * Runs a picture button: setup fills the images, text and flags, the window procedure turns mouse,
 * timer and focus messages into state, and Paint shows that state. Pressing takes the capture and
 * sets down_; releasing settles down_ and the toggle state before the parent is told. Paint also
 * stores the drawing rectangle, which the hit tests read on later mouse messages, so a change
 * there moves the clickable area as well. Two timers run beside this: one repeats clicks while the
 * button is held, under the control's id, the other watches for the cursor leaving.
 */
#include "guikit/legacy/legacy_paint.h"
#include "guikit/legacy/jn_unibutton.h"

#include <algorithm>
#include <cmath>

#include "guikit/controls/shell_values.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/legacy_hooks.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/legacy/skin_description.h"
#include "platform/base/textcodec.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr UINT kIdleResource = 521;
constexpr size_t kButtonText = 64;

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

JN_UniButton::JN_UniButton()
    : normal_(static_cast<const CDIB*>(nullptr)),
      disabled_(static_cast<const CDIB*>(nullptr)),
      down_image_(static_cast<const CDIB*>(nullptr)),
      spare1_(static_cast<const CDIB*>(nullptr)),
      spare2_(static_cast<const CDIB*>(nullptr)),
      hover_(static_cast<const CDIB*>(nullptr)),
      alternate_(static_cast<const CDIB*>(nullptr)) {}

JN_UniButton::~JN_UniButton() {
  if (captured_) DeleteObject(captured_);
}

void JN_UniButton::TakeFlags(int flags, const RECT* margins) {
  margins_ = margins ? *margins : RECT{};
  flags_ = flags;
  fontHeight_ = 14;
  // Ordered from the highest bit down, since the loop stops at the first match: 0x240 holds 0x200
  // and 0x40 and gives 13.
  static const int kHeights[][2] = {{0x400, 14}, {0x200, 13}, {0x100, 12}, {0x80, 11},
                                    {0x40, 10},  {0x20, 9},   {0x10, 8}};
  // With the auto-repeat and size flags sharing the word, only 0x10..0x400
  // name heights; the highest set wins.
  for (const auto& h : kHeights)
    if (flags & h[0]) {
      fontHeight_ = h[1];
      break;
    }
  downTextColour_ = 0;
  if (flags & 0x80000) downTextColour_ = 0;
  if (flags & 0x100000) downTextColour_ = 0xFFFFFF;
  if (flags & 0x200000) downTextColour_ = 0x00FF00;
  if (!font_.GetSafeHandle()) CreateButtonFont();
}

void JN_UniButton::CreateButtonFont() {
  font_.DeleteObject();
  font_.CreateFont(fontHeight_, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
}

BOOL JN_UniButton::SetupFromResources(int id, UINT normal, UINT down, const char* text, int flags, UINT spare1,
                                      UINT spare2, UINT disabled, UINT alternateDown, const RECT* margins) {
  // kPassive is masked out here, so a button set up from resources reacts to presses;
  // SetupFromDIBs keeps the flag.
  TakeFlags(flags & ~kPassive, margins);
  id_ = id;
  idleSuppressed_ = normal == kIdleResource;
  if (!LoadSkinResourcePicture(normal, &normal_, true)) return FALSE;
  // An empty disabled_ makes Paint grey the normal picture instead.
  if (disabled && !LoadSkinResourcePicture(disabled, &disabled_, true)) disabled_.Free();
  noDownImage_ = down == 0;
  if (down && !LoadSkinResourcePicture(down, &down_image_, true)) return TRUE;
  if (alternateDown && !LoadSkinResourcePicture(alternateDown, &alternate_, false)) return TRUE;
  if (spare1 && !LoadSkinResourcePicture(spare1, &spare1_, false)) return TRUE;
  if (spare2 && !LoadSkinResourcePicture(spare2, &spare2_, false)) return TRUE;
  SetText(text);
  if (!hasText_ && (flags & kWindowText) && m_hWnd) {
    char window[kButtonText] = {};
    ::GetWindowText(m_hWnd, window, int(kButtonText));
    SetText(window);
  }
  if (flags & kSizeToImage) drawRect_ = RECT{0, 0, normal_.GetWidth(), std::abs(normal_.GetHeight())};
  return TRUE;
}

void JN_UniButton::SetupFromDIBs(int id, const CDIB* normal, const CDIB* down, const char* text, int flags,
                                 const CDIB* spare1, const CDIB* spare2, const CDIB* disabled, int left, int top,
                                 int right, int bottom, const RECT* margins) {
  TakeFlags(flags, margins);
  id_ = id;
  auto cut = [&](CDIB* into, const CDIB* from) {
    if (!from || !CopySkinRect(into, from, left, top, right, bottom)) into->Free();
  };
  cut(&normal_, normal);
  cut(&down_image_, down);
  noDownImage_ = !down_image_.HasBitmap();
  cut(&spare1_, spare1);
  cut(&spare2_, spare2);
  // The normal picture stands in for a missing disabled one, and Paint then draws it as it is,
  // without greying.
  cut(&disabled_, disabled ? disabled : normal);
  SetText(text);
  if (!hasText_ && (flags & kWindowText) && m_hWnd) {
    char window[kButtonText] = {};
    ::GetWindowText(m_hWnd, window, int(kButtonText));
    SetText(window);
  }
  // Without a picture the rectangle is 1 by 1 rather than empty, as Inside takes an empty one to
  // mean the whole client area.
  if (flags & kSizeToImage)
    drawRect_ = normal_.HasBitmap() ? RECT{0, 0, normal_.GetWidth(), std::abs(normal_.GetHeight())} : RECT{0, 0, 1, 1};
}

void JN_UniButton::SetHoverImage(const CDIB* source, int left, int top, int right, int bottom) {
  if (!source) return;
  hasHover_ = CopySkinRect(&hover_, source, left, top, right, bottom) == 1;
}

// Sets the shown and the logical state together and sends the parent nothing. Any value but 0
// counts as checked; without kToggle the call has no effect.
void JN_UniButton::SetCheck(int state) {
  if (!(flags_ & kToggle)) return;
  down_ = toggleState_ = state != 0;
  if (m_hWnd) Invalidate(FALSE);
}

// -1 tells a button without kToggle from an unchecked one; BM_GETCHECK answers 0 for both.
int JN_UniButton::GetCheck() const { return (flags_ & kToggle) ? (toggleState_ ? 1 : 0) : -1; }

void JN_UniButton::SetAlternateDown(BOOL on) {
  alternateDown_ = on;
  if (m_hWnd) Invalidate(FALSE);
}

void JN_UniButton::SetText(const char* text) {
  if (!text || !*text) {
    text_.clear();
    hasText_ = false;
  } else {
    text_ = text;
    text_.resize(platform::Utf8CutLength(text_, kButtonText - 1));
    hasText_ = true;
  }
  if (m_hWnd) Invalidate(FALSE);
}

COLORREF JN_UniButton::SetTextColor(COLORREF colour) {
  const COLORREF before = textColour_;
  textColour_ = colour;
  if (m_hWnd) Invalidate(FALSE);
  return before;
}

int JN_UniButton::SetFontHeight(int height) {
  const int before = fontHeight_;
  fontHeight_ = height;
  CreateButtonFont();
  if (m_hWnd) Invalidate(FALSE);
  return before;
}

// The right and bottom edges lie outside: a rectangle from 0 to 20 takes x = 19 but not 20. Before
// a paint or setup has stored a rectangle, the client area counts.
bool JN_UniButton::Inside(POINT p) const {
  RECT r = drawRect_;
  if (r.right <= r.left || r.bottom <= r.top) GetClientRect(&r);
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool JN_UniButton::CursorOverButton() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  HWND under = ::WindowFromPoint(cursor);
  // Another window lying on top ends the test, even inside the rectangle. The parent is accepted
  // as well as the button, and the rectangle then decides.
  if (under && under != m_hWnd && under != ::GetParent(m_hWnd)) return false;
  ::ScreenToClient(m_hWnd, &cursor);
  return Inside(cursor);
}

// The id goes into the low word and the code into the high one, so id 7 with code 2 gives
// 0x00020007. A sent command returns after the parent has handled it; a posted one waits in the
// queue.
void JN_UniButton::Command(UINT code, bool post) {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  if (post) {
    ::PostMessage(parent, WM_COMMAND, MAKEWPARAM(id_, code), LPARAM(m_hWnd));
  } else {
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id_, code), LPARAM(m_hWnd));
  }
}

void JN_UniButton::StopRepeat() {
  KillTimer(UINT_PTR(id_));
  // The next auto-repeat must start slowly again, and WM_TIMER counts down from this value.
  interval_ = kFirstRepeatMs;
}

void JN_UniButton::StopHover() {
  hovering_ = false;
  if (leaveTimer_) {
    KillTimer(kLeaveTimer);
    leaveTimer_ = false;
  }
}

void JN_UniButton::DrawFocusMarks(HDC dc, const RECT& r) {
  // Corner brackets 1 pixel inside, each arm a sixth of the side.
  const int left = r.left + 1, top = r.top + 1, right = r.right - 2, bottom = r.bottom - 2;
  // A rectangle of 60 by 30 gets arms 10 and 5 pixels long.
  const int armX = (r.right - r.left) / 6, armY = (r.bottom - r.top) / 6;
  HPEN pen = CreatePen(PS_SOLID, 2, 0xFFFFFF);
  HGDIOBJ old = SelectObject(dc, pen);
  const POINT corners[4][3] = {
      {{left, top + armY}, {left, top}, {left + armX, top}},
      {{right - armX, top}, {right, top}, {right, top + armY}},
      {{right, bottom - armY}, {right, bottom}, {right - armX, bottom}},
      {{left + armX, bottom}, {left, bottom}, {left, bottom - armY}},
  };
  for (const auto& arm : corners) {
    MoveToEx(dc, arm[0].x, arm[0].y, nullptr);
    LineTo(dc, arm[1].x, arm[1].y);
    LineTo(dc, arm[2].x, arm[2].y);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Picks the rectangle first, then the picture by state, then puts marks and text on top in a back
// buffer. kDirect skips the buffer and draws one picture straight to the window, with no text or
// marks, and nothing while disabled.
void JN_UniButton::Paint(HDC dc) {
  if (IsRackControlLocked(::GetParent(m_hWnd), id_)) return;
  RECT c{};
  GetClientRect(&c);
  if (c.right <= 0 || c.bottom <= 0) return;
  // A rectangle of an image's size in the client area, at its left or
  // right and top or bottom as the anchor flags say.
  auto anchored = [&](const CDIB& image) {
    const int w = image.GetWidth(), h = std::abs(image.GetHeight());
    const int left = (flags_ & kAnchorRight) ? c.right - w : 0, top = (flags_ & kAnchorBottom) ? c.bottom - h : 0;
    return RECT{left, top, left + w, top + h};
  };
  CDC out;
  out.Attach(dc);
  if (flags_ & kDirect) {
    drawRect_ = anchored(normal_);
    if (enabled_) {
      CDIB* image = down_ ? ((alternateDown_ && alternate_.HasBitmap()) ? &alternate_ : &down_image_)
                          : ((hovering_ && hasHover_) ? &hover_ : &normal_);
      image->DrawTransparent(&out, drawRect_.left, drawRect_.top, 255);
    }
    out.Detach();
    return;
  }
  RECT r = c;
  if (flags_ & kSizeToImage) {
    r = drawRect_;
  } else if ((flags_ & kTransparent) && down_image_.HasBitmap()) {
    // The client area cut to the down image's size.
    r = anchored(down_image_);
    IntersectRect(&r, &r, &c);
  }
  drawRect_ = r;
  const int drawW = r.right - r.left, drawH = r.bottom - r.top;
  auto copyCaptured = [&](HDC to) {
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ was = SelectObject(from, captured_);
    BitBlt(to, 0, 0, capturedSize_.cx, capturedSize_.cy, from, 0, 0, SRCCOPY);
    SelectObject(from, was);
    DeleteDC(from);
  };
  if ((flags_ & kTransparent) && !captured_ && drawW > 0 && drawH > 0) {
    // Once: what the parent shows at the button's place, put on the window
    // at the client origin.
    captured_ = CaptureParentPixels(m_hWnd, drawW, drawH);
    capturedSize_ = SIZE{drawW, drawH};
    if (captured_) copyCaptured(dc);
  }
  // The buffer spans the whole client area, so drawing uses client coordinates; only r is copied
  // out at the end.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, c.right, c.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  CDC back;
  back.Attach(memory);
  // The back buffer starts from the parent's pixels, so that where the
  // pictures leave the drawing rectangle uncovered (no idle picture, a
  // smaller one) every later paint keeps the parent showing through.
  if (captured_) copyCaptured(memory);
  // Disabled comes before pressed, and pressed before hover, so a button that is down never shows
  // the hover picture.
  if (!enabled_) {
    if (disabled_.HasBitmap()) disabled_.Draw(&back, 0, 0);
    else normal_.DrawGrey(&back, 0, 0);
  } else if (!down_) {
    // Hover is tested before the suppressed idle picture, so such a button still shows its hover
    // picture under the cursor.
    if (hovering_ && hasHover_) hover_.Draw(&back, 0, 0);
    else if (!((flags_ & kTransparent) && idleSuppressed_)) normal_.Draw(&back, 0, 0);
  } else if (alternateDown_ && alternate_.HasBitmap()) {
    alternate_.Draw(&back, 0, 0);
  } else if (noDownImage_) {
    normal_.Draw(&back, 0, 0);
    RECT edge = r;
    DrawEdge(memory, &edge, EDGE_SUNKEN, BF_RECT);
  } else {
    down_image_.Draw(&back, 0, 0);
  }
  if (enabled_ && focusShown_) DrawFocusMarks(memory, r);
  if (enabled_ && hasText_) {
    SetBkMode(memory, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(memory, font_.GetSafeHandle());
    RECT t{r.left + margins_.left, r.top + margins_.top, r.right - margins_.right, r.bottom - margins_.bottom};
    // For 100 pixels between the margins the limit is 95. ShortenToWidth already cuts at the width
    // it is given, so the 1 added lets a text of exactly 95 pixels stay whole.
    const int limit = int(std::lround(0.95 * (t.right - t.left)));
    const std::string text = ShortenToWidth(memory, text_, limit + 1);
    SIZE s{};
    GetTextExtentPoint32(memory, text.c_str(), int(text.size()), &s);
    const int x = t.left + (t.right - t.left) / 2 - s.cx / 2, y = t.top + (t.bottom - t.top) / 2 - s.cy / 2 + 1;
    const COLORREF colour = (down_ && (flags_ & kDownTextColour)) ? downTextColour_ : textColour_;
    if (flags_ & kTextRect) {
      // Into a rectangle, so several lines can show; a down button may push
      // the text in by 2 pixels at top and bottom for each drawing.
      RECT box{x, y, t.right, t.bottom};
      auto drawInto = [&](COLORREF textColour) {
        // box is shared by both calls, so with a shadow the white text starts 2 pixels lower and
        // the coloured one 4.
        if (down_ && (flags_ & kTextShift)) box.top += 2, box.bottom -= 2;
        ::SetTextColor(memory, textColour);
        DrawText(memory, text.c_str(), -1, &box, 0);
      };
      if (flags_ & kShadow) drawInto(0xFFFFFF);
      drawInto(colour);
    } else {
      if (flags_ & kShadow) {
        ::SetTextColor(memory, 0xFFFFFF);
        TextOut(memory, x, y, text.c_str(), int(text.size()));
      }
      ::SetTextColor(memory, colour);
      TextOut(memory, x - 1, y - 1, text.c_str(), int(text.size()));
    }
    SelectObject(memory, oldFont);
  }
  back.Detach();
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  out.Detach();
}

LRESULT JN_UniButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT painted = 0;
  if (HandleSkinPaint(m_hWnd, msg, [this](HDC dc, const RECT&) { Paint(dc); }, &painted)) return painted;
  switch (msg) {
    case WM_SETTEXT:
      SetText(reinterpret_cast<const char*>(lParam));
      return 1;
    case BM_SETCHECK:
      if (wParam == 0 || wParam == 1) SetCheck(int(wParam));
      return 0;
    case BM_GETCHECK:
      return toggleState_ ? 1 : 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click is handled as a press as well: it sends JNBN_PUSHED and
    // then BN_DOUBLECLICKED, but starts no repeat.
    case WM_LBUTTONDBLCLK: {
      const POINT p = PointOf(lParam);
      if (IsRackControlLocked(::GetParent(m_hWnd), id_) || !Inside(p) || (flags_ & kPassive)) return 0;
      SetCapture();
      tracking_ = true;
      down_ = true;
      // Repainted at once, because Command does not return until the parent has handled the press.
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      Command(JNBN_PUSHED);
      if (msg == WM_LBUTTONDBLCLK) {
        Command(BN_DOUBLECLICKED);
      } else if (flags_ & kFastRepeat) {
        // interval_ has to match the running timer, as WM_TIMER works out the next delay from it.
        interval_ = kFastRepeatMs;
        SetTimer(UINT_PTR(id_), kFastRepeatMs, nullptr);
      } else if (flags_ & kAutoRepeat) {
        SetTimer(UINT_PTR(id_), kFirstRepeatMs, nullptr);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (IsRackControlLocked(::GetParent(m_hWnd), id_) || !tracking_) return 0;
      const bool inside = Inside(PointOf(lParam));
      StopRepeat();
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure
      // while the release is still being handled.
      tracking_ = false;
      if (::GetCapture() == m_hWnd) ReleaseCapture();
      // A release inside flips the toggle, one outside returns to the state before the press: a
      // checked button let go outside stays down.
      if (flags_ & kToggle) {
        if (inside) toggleState_ = !toggleState_;
        down_ = toggleState_;
      } else {
        down_ = false;
      }
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      if (inside) {
        // State and picture are settled by now, so a parent that asks GetCheck from its handler
        // gets the new value. A release outside sends neither code.
        Command(JNBN_RELEASED);
        Command(BN_CLICKED);
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
      if (Inside(PointOf(lParam))) {
        SetCapture();
        trackingRight_ = true;
      }
      return 0;
    case WM_RBUTTONUP:
      if (trackingRight_) {
        trackingRight_ = false;
        if (::GetCapture() == m_hWnd) ReleaseCapture();
        if (Inside(PointOf(lParam))) Command(2);
      }
      return 0;
    case WM_MOUSEMOVE: {
      const POINT p = PointOf(lParam);
      // Both are needed: a mouse button pressed elsewhere and dragged over this control must not
      // push it down.
      const bool held = (wParam & MK_LBUTTON) != 0 && tracking_;
      if (Inside(p) && CursorOverButton()) {
        if (held) {
          down_ = true;
        } else if (hasHover_ && !hovering_) {
          // Enter: hover without taking the capture; the leave check ends it.
          hovering_ = true;
          SetTimer(kLeaveTimer, kLeaveCheckMs, nullptr);
          leaveTimer_ = true;
        }
      } else if (held && !toggleState_) {
        // Dragged out, an unchecked button comes up and goes down again on return; a checked
        // toggle stays down.
        down_ = false;
      }
      InvalidateRect(&drawRect_, FALSE);
      PostSkinMouseMove(m_hWnd, id_, lParam);
      break;
    }
    case WM_CAPTURECHANGED:
      // lParam names the window that gains the capture, so taking it again for this window changes
      // nothing.
      if (HWND(lParam) != m_hWnd) {
        tracking_ = false;
        StopHover();
        StopRepeat();
        Invalidate(FALSE);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kLeaveTimer) {
        // Polling is needed, as no mouse move arrives once the cursor is over another window.
        if (!CursorOverButton()) {
          StopHover();
          Invalidate(FALSE);
        }
        return 0;
      }
      if (wParam == UINT_PTR(id_) && (flags_ & (kAutoRepeat | kFastRepeat))) {
        Command(BN_CLICKED, true);
        KillTimer(UINT_PTR(id_));
        // The delay shrinks by 1 ms a tick and jumps at four marks: 160 down to 151, then 110 to
        // 101, 70 to 66, 45 to 26, and from 20 on down until it stays at 0. The test for 1 keeps
        // the unsigned value from wrapping. A fast repeat enters at 30, so it goes to 26 and then
        // to 20.
        UINT next = interval_ >= 1 ? interval_ - 1 : 0;
        if (next == 150) next = 110;
        else if (next == 100) next = 70;
        else if (next == 65) next = 45;
        else if (next == 25) next = 20;
        interval_ = next;
        SetTimer(UINT_PTR(id_), interval_, nullptr);
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (flags_ & kFocusMarks) {
        focusShown_ = msg == WM_SETFOCUS;
        Invalidate(FALSE);
      }
      if (msg == WM_KILLFOCUS) StopRepeat();
      break;
    case WM_ENABLE:
      enabled_ = wParam != 0;
      Invalidate(FALSE);
      break;
    case WM_DESTROY:
      StopHover();
      StopRepeat();
      break;
    default:
      break;
  }
  return CStatic::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
