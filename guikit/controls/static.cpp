/*
 * Runs a label window that keeps its own text, colours, fonts and picture and paints them itself.
 * Setup applies an option record, with Init at its centre, and later setters change single fields,
 * many of them ending in Repaint. WindowProc routes WM_PAINT to Paint, which normally composes
 * background, icon and text off screen and copies the result to the window. Refresh decides
 * whether a text scrolls and starts the timer that moves it. The current colour and font are
 * pointers into member slots, so a slot's new value shows at the next paint without being selected
 * again.
 */
#include "guikit/controls/static.h"

#include <algorithm>
#include <cstring>

#include "guikit/controls/control_defaults.h"
#include "guikit/framework/window_placement.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Longest text kept, in characters. Buffers for window text are one larger, so 2047 characters and
// the terminator fit.
constexpr size_t kMaxDrawn = 2047;

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

// Measures one unwrapped line in whatever font is selected into dc, so callers select theirs
// first.
SIZE TextSize(HDC dc, const std::string& text) {
  SIZE s{};
  GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &s);
  return s;
}

}  // namespace

// ---- listener registry -------------------------------------------------------

void CQV_StaticListenerAccu::StaticPaint(CQV_Sender* s, CDC* dc) {
  // Each event passes Broadcast its own bit: 0x1, 0x2, 0x4 or 0x8. Plain notifications answer
  // false, and the result of Broadcast is dropped.
  Broadcast<CQV_StaticListener>(0x1, [&](CQV_StaticListener* l) {
    l->OnStaticPaint(s, dc);
    return false;
  });
}

// Turns each listener's BOOL into a bool for Broadcast, whose result tells OfferText whether the
// text has already been drawn.
BOOL CQV_StaticListenerAccu::StaticDrawText(CQV_Sender* s, CDC* dc, const char* text, RECT* rect, void* where,
                                            BOOL textOut) {
  return Broadcast<CQV_StaticListener>(
             0x2, [&](CQV_StaticListener* l) { return l->OnStaticDrawText(s, dc, text, rect, where, textOut) != 0; })
             ? TRUE
             : FALSE;
}

void CQV_StaticListenerAccu::StaticLButtonDown(CQV_Sender* s, UINT flags, POINT* point) {
  Broadcast<CQV_StaticListener>(0x4, [&](CQV_StaticListener* l) {
    l->OnStaticLButtonDown(s, flags, point);
    return false;
  });
}

void CQV_StaticListenerAccu::StaticLButtonUp(CQV_Sender* s, UINT flags, POINT* point) {
  Broadcast<CQV_StaticListener>(0x8, [&](CQV_StaticListener* l) {
    l->OnStaticLButtonUp(s, flags, point);
    return false;
  });
}

// ---- the static ----------------------------------------------------------------

CQV_Static::CQV_Static() : currentFont_(&fonts_[0]), currentColour_(&normalColour_) {}

// WM_DESTROY clears captionDialog_, so this matters when a registration is still open at
// destruction. A null pointer casts to null and is skipped.
CQV_Static::~CQV_Static() {
  if (auto* registry = dynamic_cast<CQV_BeautyDialogDesignerListenerAccu*>(captionDialog_))
    registry->RemoveListener(this);
}

// Applies the options in a fixed order, because later steps read or overwrite what earlier ones
// set. Subclassing or creation comes first, since the window steps are skipped without a handle.
BOOL CQV_Static::Setup(CWnd* parent, UINT id, const QVStaticInitData* init) {
  if (!parent || !init) return FALSE;
  const UINT o = init->options;
  if ((o & QVS_OPT_SUBCLASS) && !SubclassDlgItem(id, parent)) return FALSE;
  if ((o & QVS_OPT_CREATE) && !Create("", init->style, &init->rect, parent, id)) return FALSE;
  HWND hwnd = GetSafeHwnd();
  // The new extended bits are added to those the window has; none are cleared.
  if ((o & QVS_OPT_STYLEEX) && hwnd)
    ::SetWindowLongPtr(hwnd, GWL_EXSTYLE, ::GetWindowLongPtr(hwnd, GWL_EXSTYLE) | LONG_PTR(init->exStyle));
  // The window takes its place before Init, because a generic picture is built to the client size
  // found there. The borders set next are needed by that same build.
  if ((o & QVS_OPT_MOVEWINDOW) && hwnd)
    ::SetWindowPos(hwnd, nullptr, init->rect.left, init->rect.top, W(init->rect), H(init->rect),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (o & (QVS_OPT_PREGENERIC | QVS_OPT_PREGENERICSTRUCT))
    SetGenericBorders(init->genericBorders.left, init->genericBorders.top, init->genericBorders.right,
                      init->genericBorders.bottom, init->genericMode);
  // Init overwrites the normal, active and background colours and both fonts, so the options for
  // these must follow it or their values would be lost.
  if (o & QVS_OPT_INIT)
    Init(id, init->text.substr(0, kMaxDrawn).c_str(), init->fontHeight, init->colour, init->flags, init->picture,
         &init->section);
  if (o & QVS_OPT_BKGCOLOR) SetBackgroundColor(init->backgroundColour);
  if (o & QVS_OPT_SETFONT) SetFonts(&init->font, 3);
  if (o & QVS_OPT_SETTEXTOFFSET) SetTextOffset(&init->textOffset);
  if (o & QVS_OPT_DISABLEDCOLOR) disabledColour_ = init->disabledColour;
  if (o & QVS_OPT_ACTIVECOLOR) activeColour_ = init->activeColour;
  if (o & QVS_OPT_SETACTIVE) SetActive(TRUE);
  if (o & QVS_OPT_MINTEXTEXT) SetMinTextExtent(init->minTextExtent);
  if (o & QVS_OPT_MAXTEXTEXT) SetMaxTextExtent(init->maxTextExtent);
  // Needs the text, font, offset and both extents already in place, as all of them enter the
  // measured size.
  if (o & QVS_OPT_CENTERTOMINEXT) FitToText(TRUE);
  ApplyIconInit(init->icon, o & QVS_OPT_SETICONDIB, o & QVS_OPT_SETICONINDEX, o & QVS_OPT_SETICONOFFSET,
                o & QVS_OPT_SETICONANIMATION, o & QVS_OPT_STARTICONANIMATION);
  if (o & QVS_OPT_SETDRAWTEXTFLAGS) SetDrawTextFormat(init->drawTextFormat, FALSE);
  // Picks up a window that is already disabled, for which no WM_ENABLE may arrive. It comes last
  // because it depends on disabledColour_ and active_.
  if (hwnd) SetDisabledLook((::GetWindowLong(hwnd, GWL_STYLE) & WS_DISABLED) != 0);
  return TRUE;
}

void CQV_Static::Init(UINT id, const char* text, int fontHeight, COLORREF colour, UINT flags,
                      const CQV_DIB* picture, const RECT* section) {
  fontHeight_ = fontHeight;
  flags_ = flags;
  id_ = id;
  normalColour_ = activeColour_ = colour;
  backgroundColour_ = 0xC8D0D4;
  // look_ is a repacked copy of the flags. Bits 0x1 to 0x40 keep their position, higher ones do
  // not: 0x80 is left, 0x100 right, 0x200 path text, 0x400 multi-line. Flags 0xA20 (truncate,
  // right, multi-line) become 0x520, so QVS_ constants above 0x40 must be tested against flags_,
  // not look_.
  look_ = (flags & QVS_GETTEXT ? 0x1 : 0) | (flags & 0x7E);
  // Centre stores no bit: it is what remains when neither 0x80 nor 0x100 is set. It is tested
  // first, so it wins if several alignments are given.
  if (flags & QVS_TEXTALIGN_CENTER) {
  } else if (flags & QVS_TEXTALIGN_LEFT) {
    look_ |= 0x80;
  } else if (flags & QVS_TEXTALIGN_RIGHT) {
    look_ |= 0x100;
  }
  if (flags & QVS_DRAW_PATH_TEXT) look_ |= 0x200;
  if (flags & QVS_MULTILINE) look_ |= 0x400;
  // A given text wins over the window's own. If neither source applies, text_ keeps its former
  // value.
  if (text && *text) {
    text_ = std::string(text).substr(0, kMaxDrawn);
  } else if ((flags & QVS_GETTEXT) && GetSafeHwnd()) {
    char buffer[kMaxDrawn + 1] = {};
    ::GetWindowText(GetSafeHwnd(), buffer, sizeof buffer);
    text_ = buffer;
  }
  // A caption static takes the dialog's title over either text above, then registers to follow
  // title and activation changes. captionDialog_ is remembered only after registering, so it marks
  // a registration to undo.
  if ((flags & QVS_CAPTIONSTATIC) && GetParent()) {
    char buffer[kMaxDrawn + 1] = {};
    ::GetWindowText(GetParent()->GetSafeHwnd(), buffer, sizeof buffer);
    text_ = buffer;
    SetActive(TRUE);
    if (auto* registry = dynamic_cast<CQV_BeautyDialogDesignerListenerAccu*>(GetParent())) {
      registry->AddListener(this, kQVDD_DialogTextChanged | kQVDD_DialogActivate);
      captionDialog_ = GetParent();
    }
  }
  // SetPicture reads flags_, which is why the flags are stored first. An empty section leaves the
  // current picture alone.
  if (picture && section && W(*section) > 0 && H(*section) > 0) SetPicture(picture, section);
  // Stands in for the client area until Paint stores the real one, so the Refresh below compares
  // the text with the section's width.
  drawRect_ = RECT{0, 0, W(section_), H(section_)};
  snapshot_.reset();
  MakeFonts();
  SetEnableMode(0);
  Refresh();
}

// Gives the normal and active slots the same font. The CFont objects are reused and only their
// handles replaced, so currentFont_ stays valid.
void CQV_Static::MakeFonts() {
  LOGFONT f;
  QVGetDefaultFont(&f);
  f.lfHeight = fontHeight_;
  f.lfWeight = 700;
  for (CFont& font : fonts_) {
    font.DeleteObject();
    font.CreateFontIndirect(&f);
  }
}

void CQV_Static::Repaint(bool erase) {
  if (!GetSafeHwnd()) return;
  ::InvalidateRect(GetSafeHwnd(), nullptr, erase ? TRUE : FALSE);
  // UpdateWindow makes the paint happen before this returns; otherwise it waits for the message
  // queue.
  if (flags_ & QVS_UPDATE_WINDOW) ::UpdateWindow(GetSafeHwnd());
}

void CQV_Static::SetText(const char* text) {
  text_ = std::string(text ? text : "").substr(0, kMaxDrawn);
  Refresh();
}

// size counts the terminator: "Caption" with size 5 yields "Capt" and returns 4.
int CQV_Static::GetText(char* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  const int n = std::min<int>(int(text_.size()), size - 1);
  std::memcpy(buffer, text_.data(), size_t(n));
  buffer[n] = '\0';
  return n;
}

COLORREF CQV_Static::SetColor(COLORREF colour, UINT mask) {
  COLORREF previous = 0xFFFFFFFF;
  bool repaint = false;
  // Slots are handled in the order active, normal, disabled, each overwriting previous: mask 3
  // returns the old normal colour. A repaint is needed only if the slot in use changed.
  auto set = [&](COLORREF* slot) {
    previous = *slot;
    *slot = colour;
    repaint |= slot == currentColour_;
  };
  if (mask & 2) set(&activeColour_);
  if (mask & 1) set(&normalColour_);
  if (mask & 4) set(&disabledColour_);
  if (repaint) Repaint(false);
  return previous;
}

// Accepts a single mask bit only; a combination such as 3 gives 0xFFFFFFFF.
COLORREF CQV_Static::GetColor(UINT mask) const {
  if (mask == 1) return normalColour_;
  if (mask == 2) return activeColour_;
  if (mask == 4) return disabledColour_;
  return 0xFFFFFFFF;
}

void CQV_Static::SetBackgroundColor(COLORREF colour) {
  backgroundColour_ = colour;
  Repaint(false);
}

// Mask 1 is the normal font, 2 the active one, 3 both. Nothing is repainted here, so the change
// shows at the next paint.
void CQV_Static::SetFonts(const LOGFONT* font, UINT mask) {
  if (!font) return;
  for (int i = 0; i < 2; ++i) {
    if (!(mask & (1u << i))) continue;
    fonts_[i].DeleteObject();
    fonts_[i].CreateFontIndirect(font);
  }
}

int CQV_Static::GetFontInfo(LOGFONT* out, int which) const {
  if (!out || (which != 1 && which != 2)) return 0;
  const CFont& font = fonts_[which - 1];
  if (!font.GetSafeHandle()) return 0;
  return font.GetLogFont(out);
}

// An unchanged state returns early, sparing a repaint when a dialog reports the same activation
// again.
void CQV_Static::SetActive(BOOL active) {
  if ((active != FALSE) == active_) return;
  active_ = active != FALSE;
  currentColour_ = active_ ? &activeColour_ : &normalColour_;
  currentFont_ = &fonts_[active_ ? 1 : 0];
  Repaint(true);
}

// A disabled colour of 0xFFFFFFFF means none is set, and the control then looks the same enabled
// or disabled. Re-enabling picks the slots from active_, so the earlier look returns.
void CQV_Static::SetDisabledLook(BOOL disabled) {
  if (disabledColour_ == 0xFFFFFFFF) return;
  if (disabled) {
    currentColour_ = &disabledColour_;
    currentFont_ = &fonts_[0];
  } else if (!active_) {
    currentColour_ = &normalColour_;
    currentFont_ = &fonts_[0];
  } else {
    currentColour_ = &activeColour_;
    currentFont_ = &fonts_[1];
  }
  Repaint(true);
}

RECT CQV_Static::SetTextOffset(const RECT* offset) {
  const RECT old = textOffset_;
  if (offset) textOffset_ = *offset;
  return old;
}

SIZE CQV_Static::SetMinTextExtent(SIZE extent) {
  const SIZE old = minTextExtent_;
  minTextExtent_ = extent;
  return old;
}

SIZE CQV_Static::SetMaxTextExtent(SIZE extent) {
  const SIZE old = maxTextExtent_;
  maxTextExtent_ = extent;
  return old;
}

// Format -1 means no override and lets DrawTextInto choose from look_.
int CQV_Static::SetDrawTextFormat(int format, BOOL redraw) {
  const int old = drawTextFormat_;
  drawTextFormat_ = format;
  if (redraw) Repaint(false);
  return old;
}

// Only stores the values; they take effect at the next BuildGeneric. Mode 0 keeps the present
// direction.
void CQV_Static::SetGenericBorders(int left, int top, int right, int bottom, int mode) {
  genericBorders_ = RECT{left, top, right, bottom};
  if (mode != 0) genericMode_ = mode;
}

// Stretches a section in one direction by copying its two borders unchanged and filling the gap
// from a line one pixel thick. The other dimension stays that of the section. picture_ is replaced
// only on success, but callers put the result in pictureValid_, so after a failure the old image
// is kept yet not drawn.
bool CQV_Static::BuildGeneric(const CQV_DIB& source, const RECT& s, int width, int height) {
  const RECT& b = genericBorders_;
  CQV_DIB result, part;
  if (genericMode_ == QVS_GENERIC_HORIZONTAL) {
    // With a section 30 wide, borders of 10 and a width of 100, the middle is 80: column 10 fills
    // x 10 to 89 and the right border lands at 90. Less than one pixel of middle is refused.
    const int middle = width - b.left - b.right;
    if (middle < 1 || !result.Create(width, H(s), 24)) return false;
    CQV_DIB strip;
    if (b.left > 0 && (!strip.CopySection(source, RECT{s.left, s.top, s.left + b.left, s.bottom}) ||
                       !strip.CopyTo(&result, 0, 0)))
      return false;
    if (!part.CopyScaled(source, RECT{s.left + b.left, s.top, s.left + b.left + 1, s.bottom}, middle, H(s),
                         QVDIB_IMG_TILEX, 1) ||
        !part.CopyTo(&result, b.left, 0))
      return false;
    if (b.right > 0 && (!strip.CopySection(source, RECT{s.right - b.right, s.top, s.right, s.bottom}) ||
                        !strip.CopyTo(&result, width - b.right, 0)))
      return false;
  } else if (genericMode_ == QVS_GENERIC_VERTICAL) {
    // The same scheme turned by 90 degrees: top and bottom strips are kept and the row just below
    // the top border fills the middle.
    const int middle = height - b.top - b.bottom;
    if (middle < 1 || !result.Create(W(s), height, 24)) return false;
    CQV_DIB strip;
    if (b.top > 0 && (!strip.CopySection(source, RECT{s.left, s.top, s.right, s.top + b.top}) ||
                      !strip.CopyTo(&result, 0, 0)))
      return false;
    if (!part.CopyScaled(source, RECT{s.left, s.top + b.top, s.right, s.top + b.top + 1}, W(s), middle,
                         QVDIB_IMG_TILEY, 1) ||
        !part.CopyTo(&result, 0, b.top))
      return false;
    if (b.bottom > 0 && (!strip.CopySection(source, RECT{s.left, s.bottom - b.bottom, s.right, s.bottom}) ||
                         !strip.CopyTo(&result, 0, height - b.bottom)))
      return false;
  } else {
    return false;
  }
  *picture_ = result;
  return true;
}

// Without a section the previous one is applied to the new picture. A rejected section returns
// before pictureValid_ is touched, so the old picture goes on being drawn.
BOOL CQV_Static::SetPicture(const CQV_DIB* picture, const RECT* section) {
  if (!picture || picture->IsEmpty()) return FALSE;
  const RECT old = section_;
  if (section) section_ = *section;
  if (section_.left < 0 || section_.top < 0 || section_.right > picture->Width() ||
      section_.bottom > picture->Height()) {
    section_ = old;
    return FALSE;
  }
  if (!picture_) picture_ = std::make_unique<CQV_DIB>();
  RECT client{};
  if (GetSafeHwnd()) ::GetClientRect(GetSafeHwnd(), &client);
  // A generic picture is built to the client size. Without a window that is 0 by 0, and the build
  // fails with the default borders.
  if (flags_ & QVS_GENERIC_GRAPHICS) {
    const CQV_DIB source(*picture);
    pictureValid_ = BuildGeneric(source, section_, W(client), H(client));
  } else {
    pictureValid_ = picture_->CopySection(*picture, section_);
  }
  if (pictureValid_ && GetSafeHwnd() && (flags_ & (QVS_BITMAP_SIZE | QVS_BITMAP_SIZE_CENTERED))) {
    RECT window;
    ::GetWindowRect(GetSafeHwnd(), &window);
    // GetWindowRect gives screen coordinates, while SetWindowPos expects a child's position
    // relative to its parent.
    QVGUIScreenToParent(GetSafeHwnd(), &window);
    const int w = picture_->Width(), h = picture_->Height();
    if (flags_ & QVS_BITMAP_SIZE_CENTERED)
      ::SetWindowPos(GetSafeHwnd(), nullptr, window.left + (W(window) - w) / 2, window.top + (H(window) - h) / 2, 0, 0,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    else
      ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  return pictureValid_ ? TRUE : FALSE;
}

// Returns the size the text wants in the current font, including offsets and limits, or 0 by 0
// without a window.
SIZE CQV_Static::MeasureContent() {
  SIZE size{};
  if (!GetSafeHwnd()) return size;
  HDC dc = ::GetDC(GetSafeHwnd());
  HGDIOBJ old = currentFont_->GetSafeHandle() ? SelectObject(dc, currentFont_->GetSafeHandle()) : nullptr;
  if (flags_ & QVS_MULTILINE) {
    // Wraps at the maximum width, or at 10000 when none is set. The format values match those in
    // DrawTextInto, so measuring and drawing break lines alike.
    RECT r{0, 0, maxTextExtent_.cx > 0 ? maxTextExtent_.cx : 10000, 0};
    ::DrawText(dc, text_.c_str(), int(text_.size()), &r, DT_CALCRECT | ((flags_ & QVS_NO_PREFIX) ? 0x850u : 0x50u));
    size = SIZE{W(r), H(r)};
  } else {
    size = TextSize(dc, text_);
  }
  if (old) SelectObject(dc, old);
  ::ReleaseDC(GetSafeHwnd(), dc);
  size.cx += textOffset_.left + textOffset_.right;
  size.cy += textOffset_.top + textOffset_.bottom;
  // The maximum is applied before the minimum, so the minimum wins in a conflict: 150 plus offsets
  // 5 and 5 is 160, a maximum of 120 cuts it to 120, and a minimum of 140 raises it to 140. A
  // maximum of 0 means no limit.
  if (maxTextExtent_.cx > 0) size.cx = std::min(size.cx, maxTextExtent_.cx);
  if (maxTextExtent_.cy > 0) size.cy = std::min(size.cy, maxTextExtent_.cy);
  size.cx = std::max(size.cx, minTextExtent_.cx);
  size.cy = std::max(size.cy, minTextExtent_.cy);
  return size;
}

void CQV_Static::FitToText(BOOL keepCentre) {
  if (!GetSafeHwnd()) return;
  const SIZE size = MeasureContent();
  RECT window;
  ::GetWindowRect(GetSafeHwnd(), &window);
  QVGUIScreenToParent(GetSafeHwnd(), &window);
  // Half the difference is added to the position: a window 100 wide at 20 with content 60 wide
  // moves to 40, and its centre stays at 70.
  if (keepCentre)
    ::SetWindowPos(GetSafeHwnd(), nullptr, window.left + (W(window) - size.cx) / 2,
                 window.top + (H(window) - size.cy) / 2, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  else
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

// Restarts scrolling from the beginning if the text is wider than drawRect_, otherwise stops it
// and repaints. Call it after a change of text or width.
void CQV_Static::Refresh() {
  HWND hwnd = GetSafeHwnd();
  if (!hwnd || text_.empty()) return;
  if ((look_ & QVS_SCROLL_STRING) && W(drawRect_) > 2) {
    if (scrollTimerId_) ::KillTimer(hwnd, scrollTimerId_);
    scrollTimerId_ = 0;
    scrollWidth_ = 0;
    scrollOffset_ = 0;
    HDC dc = ::GetDC(hwnd);
    HGDIOBJ old = currentFont_->GetSafeHandle() ? SelectObject(dc, currentFont_->GetSafeHandle()) : nullptr;
    const SIZE size = TextSize(dc, text_);
    if (old) SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    if (size.cx > W(drawRect_)) {
      scrollWidth_ = size.cx;
      scrollLastTime_ = GetTickCount();
      // The timer carries the control's id, which WM_TIMER compares with wParam. The text already
      // on screen is repainted when the first step is due.
      scrollTimerId_ = UINT(::SetTimer(hwnd, id_, kQVStaticScrollPeriodMs, nullptr));
      return;
    }
  }
  Repaint(false);
}

void CQV_Static::OnScrollTick() {
  const DWORD now = GetTickCount();
  // Unsigned subtraction keeps the interval right when the tick count wraps. Until the sum exceeds
  // the pause, ticks only add time; after that each moves the text by one pixel.
  scrollElapsed_ += int(now - scrollLastTime_);
  scrollLastTime_ = now;
  if (scrollElapsed_ <= kQVStaticScrollPauseMs) return;
  ++scrollOffset_;
  // A text 300 wide in a control 100 wide runs to offset 299 and then jumps to -100, which places
  // it just beyond the right edge. Setting the elapsed time to the full pause makes it move on
  // without waiting again.
  if (scrollOffset_ >= scrollWidth_) {
    scrollOffset_ = drawRect_.left - drawRect_.right;  // re-enter from the right edge
    scrollElapsed_ = kQVStaticScrollPauseMs;
  }
  Repaint(false);
}

bool CQV_Static::OfferText(HDC dc, const std::string& text, RECT* rect, void* where, BOOL textOut) {
  CQV_Sender sender(this, reinterpret_cast<void*>(uintptr_t(id_)));
  return StaticDrawText(&sender, CDC::FromHandle(dc), text.c_str(), rect, where, textOut) != FALSE;
}

// Draws the text in one of four ways, the first that applies: an explicit format, path text,
// multi-line, or a positioned single line. Only the last one scrolls or has a shadow.
void CQV_Static::DrawTextInto(HDC dc) {
  RECT r{drawRect_.left + textOffset_.left, drawRect_.top + textOffset_.top, drawRect_.right - textOffset_.right,
         drawRect_.bottom - textOffset_.bottom};
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = currentFont_->GetSafeHandle() ? SelectObject(dc, currentFont_->GetSafeHandle()) : nullptr;
  std::string text = text_.substr(0, kMaxDrawn);
  if (look_ & QVS_TRUNCATE_STRING) {
    // Never fewer than three characters, and a text that fits stays whole.
    while (TextSize(dc, text).cx >= W(r) && W(r) != 0 && text.size() >= 4) {
      // Each pass loses one character: "Settings" becomes "Sett...", then "Set...". At least four
      // characters are required, so three remain after the pop for the dots to replace.
      text.pop_back();
      text.replace(text.size() - 3, 3, "...");
    }
  }
  const SIZE size = TextSize(dc, text);
  // Centres the line and lowers it by one pixel: height 20 and text height 14 give 10 - 7 + 1 = 4.
  int y = r.top + H(r) / 2 - size.cy / 2 + 1;
  int x = (r.left + r.right) / 2;
  UINT align = TA_CENTER;
  // x and align go together, as TextOut treats x as the left edge, centre or right edge according
  // to the alignment set.
  if (look_ & 0x80) x = r.left, align = TA_LEFT;
  else if (look_ & 0x100) x = r.right, align = TA_RIGHT;
  ::SetTextColor(dc, *currentColour_);
  // Listeners get the rectangle itself, so one that declines may still have changed where DrawText
  // puts the text.
  auto drawFormatted = [&](UINT format) {
    if (OfferText(dc, text, &r, reinterpret_cast<void*>(uintptr_t(format)), FALSE)) return;
    ::DrawText(dc, text.c_str(), int(text.size()), &r, format);
  };
  if (drawTextFormat_ != -1) {
    drawFormatted(UINT(drawTextFormat_));
  } else if (look_ & 0x200) {
    drawFormatted((look_ & 0x80) ? 0x4024u : (look_ & 0x100) ? 0x4026u : 0x4025u);
  } else if (look_ & 0x400) {
    UINT format = (flags_ & QVS_NO_PREFIX) ? 0x850u : 0x50u;
    if (look_ & 0x100) {
      format |= DT_RIGHT;
    } else if (!(look_ & 0x80)) {
      // With neither a left nor a right bit, a control set up with QVS_GETTEXT follows its window
      // style; others are centred.
      if (look_ & 0x1) {
        const LONG style = ::GetWindowLong(GetSafeHwnd(), GWL_STYLE);
        format |= (style & SS_RIGHT) ? DT_RIGHT : (style & SS_CENTER) ? DT_CENTER : 0;
      } else {
        format |= DT_CENTER;
      }
    }
    drawFormatted(format);
  } else {
    // Scrolling needs left alignment because the offset counts from the text's left edge; offset
    // 30 starts it 30 pixels left of the rectangle.
    if (scrollTimerId_) x = r.left - scrollOffset_, align = TA_LEFT;
    SetTextAlign(dc, align);
    if (look_ & QVS_3DTEXT) {
      // The shadow goes first so the text covers it. Listeners are asked separately for each,
      // hence twice per paint.
      POINT shadow{x + 1, y + 1};
      if (!OfferText(dc, text, &r, &shadow, TRUE)) {
        ::SetTextColor(dc, 0xFFFFFF);
        TextOut(dc, shadow.x, shadow.y, text.c_str(), int(text.size()));
        ::SetTextColor(dc, *currentColour_);
      }
    }
    POINT at{x, y};
    // The point is read after the offer, so a listener can move the text and still leave the
    // drawing to the control.
    if (!OfferText(dc, text, &r, &at, TRUE)) TextOut(dc, at.x, at.y, text.c_str(), int(text.size()));
  }
  if (oldFont) SelectObject(dc, oldFont);
}

void CQV_Static::Paint() {
  HWND hwnd = GetSafeHwnd();
  PAINTSTRUCT ps;
  HDC paint = BeginPaint(hwnd, &ps);
  ::GetClientRect(hwnd, &drawRect_);
  CQV_Sender sender(this, reinterpret_cast<void*>(uintptr_t(id_)));
  // Draws straight onto the window, leaving what is there; neither background nor icon is drawn in
  // this mode.
  if (flags_ & QVS_NO_BACKGRND) {
    DrawTextInto(paint);
    StaticPaint(&sender, CDC::FromHandle(paint));
    EndPaint(hwnd, &ps);
    return;
  }
  CQVDCLayer layer(paint, RECT{0, 0, drawRect_.right, drawRect_.bottom}, false);
  // EndPaint is needed here too: it closes the BeginPaint that validated the window.
  if (!layer.IsValid()) {
    EndPaint(hwnd, &ps);
    return;
  }
  HDC dc = layer.GetDC();
  // Captured at the first paint that needs it and reused until Init, the resize of a generic
  // picture or WM_DESTROY drops it.
  if ((look_ & QVS_SCAN_BACKGRND) && !snapshot_ && GetParent()) {
    // What the parent shows under the control, in the control's coordinates.
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    ::ScreenToClient(GetParent()->GetSafeHwnd(), &origin);
    HDC parentDC = ::GetDC(GetParent()->GetSafeHwnd());
    snapshot_ = std::make_unique<CQVDCLayer>(parentDC, RECT{0, 0, drawRect_.right, drawRect_.bottom}, false);
    BitBlt(snapshot_->GetDC(), 0, 0, drawRect_.right, drawRect_.bottom, parentDC, origin.x, origin.y, SRCCOPY);
    ::ReleaseDC(GetParent()->GetSafeHwnd(), parentDC);
  }
  if ((look_ & QVS_SCAN_BACKGRND) && snapshot_) {
    BitBlt(dc, 0, 0, drawRect_.right, drawRect_.bottom, snapshot_->GetDC(), 0, 0, SRCCOPY);
  } else if (look_ & (QVS_BLACK_BACKGRND | QVS_USER_BACKGRND)) {
    HBRUSH brush = CreateSolidBrush((look_ & QVS_BLACK_BACKGRND) ? 0 : backgroundColour_);
    ::FillRect(dc, &drawRect_, brush);
    DeleteObject(brush);
  } else if (pictureValid_) {
    if (flags_ & QVS_TRANSPARENT_BACKGRND) picture_->DrawTransparent(dc, 0, 0);
    else picture_->DrawStretched(dc, 0, 0, W(drawRect_), H(drawRect_), RECT{0, 0, picture_->Width(), picture_->Height()},
                                 SRCCOPY);
  } else {
    ::FillRect(dc, &drawRect_, reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  }
  if ((::GetWindowLong(hwnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    if (HICON icon = reinterpret_cast<HICON>(::SendMessage(hwnd, STM_GETICON, 0, 0))) {
      // Centred by the system icon size: width 100 and an icon of 32 give 50 - 16 - 1 = 33.
      // Without the style the icon is scaled to the whole control.
      if (::GetWindowLong(hwnd, GWL_STYLE) & SS_CENTERIMAGE)
        ::DrawIcon(dc, W(drawRect_) / 2 - GetSystemMetrics(SM_CXICON) / 2 - 1,
                 H(drawRect_) / 2 - GetSystemMetrics(SM_CYICON) / 2 - 1, icon);
      else
        DrawIconEx(dc, 0, 0, icon, W(drawRect_), H(drawRect_), 0, nullptr, DI_NORMAL);
    }
  }
  DrawIcon(CDC::FromHandle(dc));
  DrawTextInto(dc);
  // Listeners paint last, over icon and text, but before the copy, so their output reaches the
  // window in the same step.
  StaticPaint(&sender, CDC::FromHandle(dc));
  BitBlt(paint, 0, 0, drawRect_.right, drawRect_.bottom, dc, 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
}

void CQV_Static::OnDialogTextChanged(CQV_Sender*, CWnd* dialog) {
  if (!dialog || !dialog->GetSafeHwnd()) return;
  char buffer[kMaxDrawn + 1] = {};
  ::GetWindowText(dialog->GetSafeHwnd(), buffer, sizeof buffer);
  SetText(buffer);
}

void CQV_Static::OnDialogActivate(CQV_Sender*, CWnd*, UINT state, CWnd*, BOOL) {
  SetActive(state == WA_ACTIVE || state == WA_CLICKACTIVE);
}

LRESULT CQV_Static::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = GetSafeHwnd();
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased; Paint covers it in one copy, which avoids flicker.
      return 1;
    case WM_TIMER:
      // Scrolling and the animated icon share WM_TIMER, so the icon code is given every timer id,
      // including the scroll timer's.
      if (scrollTimerId_ && wParam == WPARAM(id_)) OnScrollTick();
      OnIconTimer(int(wParam));
      break;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      LRESULT result = 1;
      // Only QVS_DONT_SET_HWND_TEXT without QVS_SET_HWND_TEXT keeps the text from the window
      // itself. The control's copy is updated either way, and 1 reports success.
      if (!((flags_ & QVS_DONT_SET_HWND_TEXT) && !(flags_ & QVS_SET_HWND_TEXT)))
        result = CBaseCtrl::WindowProc(msg, wParam, lParam);
      SetText(text);
      return result;
    }
    case WM_GETFONT:
      if (fonts_[0].GetSafeHandle()) return reinterpret_cast<LRESULT>(fonts_[0].GetSafeHandle());
      break;
    case WM_ENABLE: {
      const LRESULT result = CBaseCtrl::WindowProc(msg, wParam, lParam);
      SetDisabledLook(wParam == FALSE);
      return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      const LRESULT result = CBaseCtrl::WindowProc(msg, wParam, lParam);
      // The macros keep the sign, so a position left of or above the control stays negative.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      CQV_Sender sender(this, reinterpret_cast<void*>(uintptr_t(id_)));
      if (msg == WM_LBUTTONDOWN) StaticLButtonDown(&sender, UINT(wParam), &p);
      else StaticLButtonUp(&sender, UINT(wParam), &p);
      return result;
    }
    case WM_MOUSEMOVE:
      // Posted, not sent, so the owner handles it later. The y position goes in the low word and x
      // in the high word, the reverse of WM_MOUSEMOVE.
      if (QVGetMouseMoveReporting() && Owner() && Owner()->GetSafeHwnd())
        ::PostMessage(Owner()->GetSafeHwnd(), WM_QVGUI_CTRLMOUSEMOVE, WPARAM(id_),
                      MAKELPARAM(HIWORD(lParam), LOWORD(lParam)));
      break;
    case WM_SIZE: {
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      // Tiny sizes, such as a collapsed window, keep the old picture, as a failed build would lose
      // it. With borders of 10 and 10 the width must be at least 22.
      if ((flags_ & QVS_GENERIC_GRAPHICS) && picture_ && pictureValid_ &&
          w > genericBorders_.left + genericBorders_.right + 1 && h > genericBorders_.top + genericBorders_.bottom + 1) {
        // The built picture can serve as its own source, since its borders and the line beside
        // them are still where BuildGeneric looks.
        const CQV_DIB source(*picture_);
        pictureValid_ = BuildGeneric(source, RECT{0, 0, source.Width(), source.Height()}, w, h);
        drawRect_ = RECT{0, 0, w, h};
        snapshot_.reset();
      }
      const LRESULT result = CBaseCtrl::WindowProc(msg, wParam, lParam);
      Refresh();
      return result;
    }
    case WM_DESTROY:
      if (scrollTimerId_ && hwnd) ::KillTimer(hwnd, scrollTimerId_);
      scrollTimerId_ = 0;
      // Unregisters while the dialog pointer is still known; clearing it below keeps the
      // destructor from using it again.
      if (auto* registry = dynamic_cast<CQV_BeautyDialogDesignerListenerAccu*>(captionDialog_))
        registry->RemoveListener(this);
      captionDialog_ = nullptr;
      snapshot_.reset();
      break;
    default:
      break;
  }
  return CBaseCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
