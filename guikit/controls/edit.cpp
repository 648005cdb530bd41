/*
 * Extends the standard edit control into a field for numbers with limits, steps, units, its own
 * colours, a picture background, frames and a level bar. Keys, wheel and drag work out a new value
 * from the text, write it back with SetText and then notify, at once or merged by a timer. The
 * window text is the working copy, read with GetText, while value_ holds the last committed or
 * stepped value and serves as the fallback for unreadable text. SetText marks its own changes, so
 * the control's EN_CHANGE is not taken for typing. WM_NCCALCSIZE records the margins that all the
 * drawing outside the client area relies on.
 */
#include "guikit/controls/edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/controls/color_frame.h"
#include "guikit/controls/control_defaults.h"
#include "guikit/controls/gdi_helpers.h"
#include "guikit/controls/scroll_bar.h"

namespace rx {
namespace {

// The high bit of GetKeyState means "down", as of the message being handled.
bool Held(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// A double from the start of the text (leading blanks skipped, the rest
// ignored); false when there is none. "nan" and "inf" are words, not
// values: a parameter must never become one.
bool ReadNumber(const std::string& text, double* out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  // On failure *out stays untouched, so callers choose their own fallback. "  3.5 dB" gives 3.5;
  // "dB" gives false.
  if (end == begin || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  // The search goes on behind the inserted text, so a replacement that contains the pattern cannot
  // loop. `what` must not be empty.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The format must consume exactly one double. SetFormat and the unit code therefore pass theirs
// through QVSafeValueFormat first. Longer output is cut at 511 characters.
std::string PrintWith(const std::string& format, double v) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format.c_str(), v);
  return buffer;
}

}  // namespace

std::string QVSafeValueFormat(const char* format) {
  static const std::string kFallback = "%.2f";
  if (!format) return kFallback;
  const std::string f(format);
  if (f.size() > 19) return kFallback;
  int conversions = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    // A doubled percent sign prints one character and takes no argument, so it is skipped and not
    // counted.
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0", f[j])) ++j;
    // Width and precision of at most two digits: printf builds a huge
    // width or precision in memory before it truncates the text.
    auto digits = [&] {
      const size_t from = j;
      while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
      // No digits at all also passes, so "%f" and "%.f" are accepted, while "%100f" is not.
      return j - from <= 2;
    };
    if (!digits()) return kFallback;
    if (j < f.size() && f[j] == '.') {
      ++j;
      if (!digits()) return kFallback;
    }
    // Length modifiers such as the "l" in "%lf" end up here too and give the fallback.
    if (j >= f.size() || !std::strchr("feEgG", f[j])) return kFallback;
    ++conversions;
    i = j;
  }
  return conversions == 1 ? f : kFallback;
}

CQV_Edit::CQV_Edit(CWnd* owner, UINT flags, UINT xflags) : owner_(owner), flags_(flags), xflags_(xflags) {
  // Every field starts with the toolkit-wide colours that the main window
  // set from its skin.
  const QVEditDefaults& defaults = QVGetEditDefaults();
  likeStaticBackground_ = defaults.background;
  background_ = defaults.secondBackground;
  likeStaticText_ = ::GetSysColor(COLOR_BTNTEXT);
  SetDragCursors(defaults.cursors[0], defaults.cursors[1], defaults.cursors[2]);
}

CQV_Edit::~CQV_Edit() {
  // In the which arguments 0 is the horizontal bar, 1 the vertical one and 3 both.
  DestroyScrollBars(3);
  if (backgroundBrush_) ::DeleteObject(backgroundBrush_);
  if (likeStaticBrush_) ::DeleteObject(likeStaticBrush_);
  FreeBitmapBrush();
}

void CQV_Edit::SetDragCursors(short plain, short withCtrl, short withShift) {
  cursors_[0] = plain;
  cursors_[1] = withCtrl;
  cursors_[2] = withShift;
}

// True means that a drag is going on. WM_SETCURSOR then stops there, or the control would put its
// own cursor back.
bool CQV_Edit::UpdateDragCursor() {
  if (!Float() || !mouseDown_) return false;
  // The same keys as the modified step: Ctrl before Shift.
  int which = 0;
  if (Held(VK_CONTROL)) which = 1;
  else if (Held(VK_SHIFT) && !(flags_ & QVE_DONT_HANDLE_SHIFT)) which = 2;
  // An entry of -1 leaves the cursor as it is. The cast through uint16_t keeps a negative short
  // from being sign-extended beyond the range of an integer resource id.
  if (cursors_[which] != -1) {
    if (HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), uintptr_t(uint16_t(cursors_[which]))))
      ::SetCursor(cursor);
  }
  return true;
}

BOOL CQV_Edit::SetBackgroundDib(BOOL apply, const CQV_DIB* dib, const RECT* section, const QVGenericDrawInfo* info) {
  if (!dib || dib->IsEmpty()) return FALSE;
  if (section && (section->left < 0 || section->top < 0 || section->right > dib->Width() ||
                  section->bottom > dib->Height() || section->right <= section->left ||
                  section->bottom <= section->top))
    return FALSE;
  // The drawing info is kept even when `apply` is not 1; in that case the picture stays as it was
  // and the answer is FALSE.
  if (info) backgroundDraw_ = *info;
  if (apply != 1) return FALSE;
  const bool copied = section ? backgroundDib_.CopySection(*dib, *section) : backgroundDib_.CopySection(
                                                                                 *dib, RECT{0, 0, dib->Width(), dib->Height()});
  if (!copied) return FALSE;
  // The cached brush shows the old picture, so it must go before the repaint asks for one.
  FreeBitmapBrush();
  if ((flags_ & QVE_BITMAPSIZE) && GetSafeHwnd())
    SetWindowPos(nullptr, 0, 0, backgroundDib_.Width(), backgroundDib_.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (GetSafeHwnd()) Invalidate(TRUE);
  return TRUE;
}

RECT CQV_Edit::ScrollBarPlace(int which) const {
  RECT window{}, client{};
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  // The strip between the client edge and the window edge, where the control's own bar would sit:
  // with the client ending at 300 and the window at 316, the vertical bar is 16 wide. The result
  // is in the parent's coordinates, because the bar is the edit's sibling.
  RECT r = which == 1 ? RECT{client.right, client.top, window.right, client.bottom}
                      : RECT{client.left, client.bottom, client.right, window.bottom};
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  return r;
}

// The returned bar may not have a window yet; CreateScrollBar makes that. Null for any index but 0
// and 1, or when there is no bar and `create` is FALSE.
CQV_ScrollBar* CQV_Edit::GetScrollBar(int which, BOOL create) {
  if (which != 0 && which != 1) return nullptr;
  if (!scrollBars_[which] && create) scrollBars_[which] = std::make_unique<CQV_ScrollBar>();
  return scrollBars_[which].get();
}

CQV_ScrollBar* CQV_Edit::CreateScrollBar(int which, const QVScrollBarInitData* init, DWORD style, UINT flags) {
  CQV_ScrollBar* bar = GetScrollBar(which, TRUE);
  CWnd* parent = GetParent();
  // The bar object is returned even when its window could not be made, so a caller has to test the
  // handle, not the pointer.
  if (!bar || !parent || !GetSafeHwnd()) return bar;
  // A bar that already has a window keeps it, and `init`, `style` and `flags` are then ignored.
  if (!bar->GetSafeHwnd()) {
    if (init) {
      if (!bar->InitFromData(parent, 0, init)) return bar;
    } else {
      const RECT at = ScrollBarPlace(which);
      if (!bar->Create(style | WS_CHILD | WS_VISIBLE | (which == 1 ? SBS_VERT : 0), at, parent, 0)) return bar;
      // The bar shows the edit's state; it does not move on its own.
      bar->SetFlags(flags | QVSB_FLAG_NOINTERNALUPDATE);
    }
  }
  bar->SetOwner(this);
  return bar;
}

void CQV_Edit::SyncScrollBars(int which) {
  if (!GetSafeHwnd()) return;
  const int bars[2] = {SB_HORZ, SB_VERT};
  for (int i = 0; i < 2; ++i) {
    if (!(which == 3 || which == i) || !scrollBars_[i] || !scrollBars_[i]->GetSafeHwnd()) continue;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // Fails when the edit has no scroll bar of that direction; the toolkit bar then keeps its
    // state.
    if (!::GetScrollInfo(GetSafeHwnd(), bars[i], &info)) continue;
    // SIF_ALL also asks for the track position, which is not handed on to the bar.
    info.fMask = SIF_POS | SIF_PAGE | SIF_RANGE;
    scrollBars_[i]->SetScrollInfo(&info, TRUE);
  }
}

void CQV_Edit::DestroyScrollBars(int which) {
  for (int i = 0; i < 2; ++i) {
    if (!(which == 3 || which == i) || !scrollBars_[i]) continue;
    if (scrollBars_[i]->GetSafeHwnd()) scrollBars_[i]->DestroyWindow();
    scrollBars_[i].reset();
  }
}

void CQV_Edit::FreeBitmapBrush() {
  if (bitmapBrush_) ::DeleteObject(bitmapBrush_);
  if (bitmapBrushBitmap_) ::DeleteObject(bitmapBrushBitmap_);
  bitmapBrush_ = nullptr;
  bitmapBrushBitmap_ = nullptr;
}

HBRUSH CQV_Edit::BitmapBrush() {
  // Both halves must be there: WM_SIZE drops only the bitmap, and that alone forces a rebuild.
  // FreeBitmapBrush then deletes the brush left over.
  if (bitmapBrushBitmap_ && bitmapBrush_) return bitmapBrush_;
  FreeBitmapBrush();
  RECT client{};
  GetClientRect(&client);
  // A size of 0 would make GDI return a 1 x 1 monochrome bitmap.
  const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and would yield
  // another one.
  bitmapBrushBitmap_ = ::CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  if (!memory || !bitmapBrushBitmap_) {
    if (memory) ::DeleteDC(memory);
    FreeBitmapBrush();
    return nullptr;
  }
  HGDIOBJ old = ::SelectObject(memory, bitmapBrushBitmap_);
  // The part of the picture that lies under the client area.
  QVGenericDrawInfo inner = backgroundDraw_;
  // PaintDibBorder draws the same picture over the whole window, so the client gets just the part
  // inside the margins and the two meet. A 100 x 30 picture with margins of 2 gives the source
  // (2,2)-(98,28).
  inner.source = RECT{ncMargins_.left, ncMargins_.top, backgroundDib_.Width() - ncMargins_.right,
                      backgroundDib_.Height() - ncMargins_.bottom};
  // Margins that leave nothing of the picture fall back to the whole of it.
  if (inner.source.right <= inner.source.left || inner.source.bottom <= inner.source.top)
    inner.source = RECT{0, 0, backgroundDib_.Width(), backgroundDib_.Height()};
  backgroundDib_.DrawDescription(memory, RECT{0, 0, w, h}, inner);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  bitmapBrush_ = ::CreatePatternBrush(bitmapBrushBitmap_);
  return bitmapBrush_;
}

// ---- listener registry -------------------------------------------------------

void CQV_EditListenerAccu::BroadcastValueChanged(CQV_Sender* s) {
  // Each broadcast names its event by one bit: value changed 0x1, text set 0x2, focus gained 0x4,
  // enabled 0x8, destroyed 0x10, focus lost 0x20.
  Broadcast<CQV_EditListener>(0x1, [&](CQV_EditListener* l) {
    l->ValueChanged(s);
    return false;
  });
}

void CQV_EditListenerAccu::BroadcastTextSet(CQV_Sender* s) {
  Broadcast<CQV_EditListener>(0x2, [&](CQV_EditListener* l) {
    l->TextSet(s);
    return false;
  });
}

void CQV_EditListenerAccu::BroadcastSetFocus(CQV_Sender* s) {
  Broadcast<CQV_EditListener>(0x4, [&](CQV_EditListener* l) {
    l->SetFocus(s);
    return false;
  });
}

void CQV_EditListenerAccu::BroadcastEnable(CQV_Sender* s, BOOL enabled) {
  Broadcast<CQV_EditListener>(0x8, [&](CQV_EditListener* l) {
    l->Enable(s, enabled);
    return false;
  });
}

void CQV_EditListenerAccu::BroadcastDestroy(CQV_Sender* s) {
  Broadcast<CQV_EditListener>(0x10, [&](CQV_EditListener* l) {
    l->Destroy(s);
    return false;
  });
}

void CQV_EditListenerAccu::BroadcastKillFocus(CQV_Sender* s) {
  Broadcast<CQV_EditListener>(0x20, [&](CQV_EditListener* l) {
    l->KillFocus(s);
    return false;
  });
}

// The second part of the sender is the control id, or 0 while there is no window.
CQV_Sender CQV_Edit::OwnSender() {
  return CQV_Sender(this, reinterpret_cast<void*>(intptr_t(GetSafeHwnd() ? GetDlgCtrlID() : 0)));
}

// Applies the parts of `init` that its option bits select. The window comes first, by subclassing
// or creation, since most later steps need a handle; failure there returns FALSE with nothing else
// applied. The scroll bars come last because SetFlags destroys them, and the colour frame follows
// the flags because SetFlags may replace it with a plain one.
BOOL CQV_Edit::InitFromData(CWnd* dialog, UINT id, const QVEditInitData* init) {
  if (!dialog || !init) return FALSE;
  const UINT o = init->options;
  if ((o & QVE_OPT_SUBCLASS) && !SubclassDlgItem(id, dialog)) return FALSE;
  if ((o & QVE_OPT_CREATE) && !Create(init->style, init->rect, dialog, id)) return FALSE;
  if ((o & QVE_OPT_MOVEWINDOW) && GetSafeHwnd())
    SetWindowPos(nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                 init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (o & QVE_OPT_INIT) SetValueRange(init->step, init->maximum, init->minimum, init->flags, nullptr, init->xflags);
  if (o & QVE_OPT_INITFLAGS) SetFlags(init->flags, init->xflags);
  if (o & QVE_OPT_CUSTOMCOLORS)
    SetColors(init->backgroundColour, init->textColour, init->surroundColour, COLORREF(-1));
  if (o & QVE_OPT_COLORFRAME) CreateColorFrame(init->frame);
  if (o & QVE_OPT_BACKGROUND) {
    const RECT& s = init->backgroundSection;
    // An all-zero section stands for the whole picture.
    const bool whole = s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0;
    SetBackgroundDib(TRUE, init->background, whole ? nullptr : &s, &init->backgroundDraw);
  }
  if (o & QVE_OPT_ACTIVEBORDER) SetActiveBorder(init->activeBorder);
  if (o & QVE_OPT_LEVELDISPLAY) SetLevelDisplay(init->level);
  if (o & QVE_OPT_FORMATSTRING) SetFormat(init->format.c_str());
  if (o & QVE_OPT_FONTINDIRECT) SetFontIndirect(&init->font);
  if ((o & QVE_OPT_HIDESCROLLBARS) && GetSafeHwnd()) {
    const UINT use = xflags_ & QVE_XFLG_USEQVSCROLLBARS;
    if (use == QVE_XFLG_USEQVSCROLLBARS) ShowScrollBar(SB_BOTH, FALSE);
    else if (use == QVE_XFLG_USEQVSCROLLBARH) ShowScrollBar(SB_HORZ, FALSE);
    else if (use == QVE_XFLG_USEQVSCROLLBARV) ShowScrollBar(SB_VERT, FALSE);
  }
  const UINT barOptions[2] = {QVE_OPT_QVSCROLLBARH, QVE_OPT_QVSCROLLBARV};
  for (int which = 0; which < 2; ++which) {
    if (!(o & barOptions[which])) continue;
    // A local copy, so the caller's scroll bar data is not changed by the additions below.
    QVScrollBarInitData block;
    if (init->scrollBar[which]) block = *init->scrollBar[which];
    const bool place = (o & QVE_OPT_CREATEQVSCROLLBARS) != 0;
    if (place) {
      const RECT at = ScrollBarPlace(which);
      const RECT& d = init->scrollBarOffset[which];
      // The offsets are added edge by edge to the computed strip, so a right offset of -2 makes
      // the bar two pixels narrower.
      block.rect = RECT{at.left + d.left, at.top + d.top, at.right + d.right, at.bottom + d.bottom};
      block.style |= init->scrollBarStyle[which] | WS_CHILD | WS_VISIBLE | (which == 1 ? SBS_VERT : 0);
      block.mask |= QVSB_OPT_CREATE | QVSB_OPT_INIT;
      block.flags |= init->scrollBarFlags[which] | QVSB_FLAG_NOINTERNALUPDATE;
    }
    CreateScrollBar(which, (init->scrollBar[which] || place) ? &block : nullptr, init->scrollBarStyle[which],
                    init->scrollBarFlags[which]);
  }
  // New bars start out with the range and position that the edit has at this moment.
  SyncScrollBars(3);
  return TRUE;
}

void CQV_Edit::SetValueRange(float step, float maximum, float minimum, UINT flags, CFont* font, UINT xflags) {
  SetFlags(flags, xflags);
  // The value in hand is not clamped to the new limits here; GetValue clamps what it reads from
  // the text, and CommitText or the next step brings value_ into range.
  step_ = step;
  maximum_ = maximum;
  minimum_ = minimum;
  if (font && GetSafeHwnd()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
}

void CQV_Edit::SetFlags(UINT flags, UINT xflags) {
  // QVE_XFLG_ADDFLAGS merges only the first set of flags; the extended flags are replaced either
  // way.
  flags_ = (xflags & QVE_XFLG_ADDFLAGS) ? (flags_ | flags) : flags;
  xflags_ = xflags;
  // A drag in progress ends here, since the new flags may give the mouse another meaning.
  mouseDown_ = false;
  // 0x30 is the Up bit 0x10 and the Down bit 0x20 from the table in HandleKey. Clearing
  // QVE_DONT_HANDLE_UP_DOWN later does not set them again here.
  if (flags_ & QVE_DONT_HANDLE_UP_DOWN) handledKeys_ &= ~0x30u;
  if (flags_ & QVE_BORDER_OWNERDRAWN) {
    CreateColorFrame(nullptr);
    if (xflags_ & QVE_XFLG_NOBORDERRESIZE) {
      // Nothing moves; SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, which is where the
      // border margins take effect.
      if (GetSafeHwnd()) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else {
      GrowWindow(borderMargins_);
    }
  }
  UpdateEditFrame();
  // Toolkit bars do not survive a change of flags, so they have to be created after it.
  DestroyScrollBars(3);
}

void CQV_Edit::GrowWindow(const RECT& d) {
  if (!GetSafeHwnd()) return;
  RECT r{};
  GetWindowRect(&r);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  // The window grows outward by the same margins that WM_NCCALCSIZE takes off again, so the text
  // area keeps its size and place. An 80 x 20 field with margins of 2 becomes 84 x 24.
  SetWindowPos(nullptr, r.left - d.left, r.top - d.top, r.right - r.left + d.left + d.right,
               r.bottom - r.top + d.top + d.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CQV_Edit::SetActiveBorder(const QVEditActiveBorder& border) {
  activeBorder_ = border;
  SetBorderMargins(&border.indent);
}

void CQV_Edit::SetBorderMargins(const RECT* margins) {
  if (!margins) return;
  const RECT old = borderMargins_;
  borderMargins_ = *margins;
  // Without an owner-drawn border or a window the margins are only remembered; SetFlags uses them
  // when the border is switched on.
  if (!(flags_ & QVE_BORDER_OWNERDRAWN) || !GetSafeHwnd()) return;
  if (xflags_ & QVE_XFLG_NOBORDERRESIZE)
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    GrowWindow(RECT{margins->left - old.left, margins->top - old.top, margins->right - old.right,
                    margins->bottom - old.bottom});
}

void CQV_Edit::ShowActiveFrame(BOOL on) {
  const UINT before = runtime_;
  runtime_ = on ? (runtime_ | QVE_RUNTIME_HAS_ACTIVEFRAME) : (runtime_ & ~QVE_RUNTIME_HAS_ACTIVEFRAME);
  if (runtime_ != before && GetSafeHwnd()) PaintNonClient();
}

CQV_ColorFrame* CQV_Edit::CreateColorFrame(const CQV_ColorFrame* tmpl) {
  // Replaces the earlier frame, so a pointer returned by a previous call is no longer valid. The
  // template is only read, and the edit owns the result.
  frame_ = std::make_unique<CQV_ColorFrame>();
  if (tmpl) {
    frame_->SetFlags(tmpl->GetFlags());
    for (int i = 0; i < CQV_ColorFrame::kColourCount; ++i) frame_->SetColor(i, tmpl->GetColor(i), FALSE);
    const RECT& m = tmpl->Margins();
    frame_->SetGraphics(tmpl->Graphics().picture, &tmpl->Graphics().section, m.left, m.top, m.right, m.bottom);
    frame_->SetGraphic(tmpl->Graphic().picture, &tmpl->Graphic().section, tmpl->GraphicMode());
  } else {
    frame_->SetFlags(QVCOLF_FLG_EDIT | QVCOLF_FLG_NOCAPTION);
  }
  return frame_.get();
}

// Sets the text colours on the DC and picks the background brush: like-static colours first, then
// the picture, then the plain background colour. The brush stays the edit's property and may be
// deleted at the next request, so it must not be kept. COLORREF(-1) means "not set" throughout.
HBRUSH CQV_Edit::CtlColor(HDC dc) {
  if (background_ != COLORREF(-1) && text_ != COLORREF(-1)) ::SetTextColor(dc, text_);
  const bool readOnly = (GetStyle() & ES_READONLY) != 0;
  // A focused field looks like a normal edit so that the user sees it can be typed in; a read-only
  // one keeps the static look even then.
  if ((flags_ & QVE_LIKE_STATIC) && (!focused_ || readOnly)) {
    if (likeStaticText_ != COLORREF(-1)) ::SetTextColor(dc, likeStaticText_);
    if (likeStaticBackground_ != COLORREF(-1)) {
      ::SetBkColor(dc, likeStaticBackground_);
      if (likeStaticBrush_) ::DeleteObject(likeStaticBrush_);
      // The gaps of a hatch brush are filled with the DC's background colour, set just above to
      // the same colour as the lines, so the result looks solid.
      likeStaticBrush_ = ::CreateHatchBrush(HS_CROSS, likeStaticBackground_);
      return likeStaticBrush_;
    }
  }
  if (background_ != COLORREF(-1)) {
    ::SetBkColor(dc, background_);
    if (backgroundBrush_) ::DeleteObject(backgroundBrush_);
    backgroundBrush_ = ::CreateHatchBrush(HS_CROSS, background_);
  }
  // May be null when no background colour was ever set; OnChildNotify then leaves the colours to
  // the default handling.
  if (backgroundDib_.IsEmpty()) return backgroundBrush_;
  // Text over the picture: a transparent text background where no colour
  // brush covers it, or where redrawn characters would smear otherwise.
  if (!backgroundBrush_ || (xflags_ & QVE_XFLG_FIXSMEAREDCHARS)) ::SetBkMode(dc, TRANSPARENT);
  return BitmapBrush();
}

void CQV_Edit::DrawLevelBar(HDC dc, const RECT& window) {
  const int w = window.right - window.left, h = window.bottom - window.top;
  // The strip right under the client area, level_.offset high, in window coordinates.
  // WM_NCCALCSIZE reserves it for an owner-drawn border.
  const RECT area{ncMargins_.left, h - ncMargins_.bottom, w - ncMargins_.right, h - ncMargins_.bottom + level_.offset};
  QVFillSolid(dc, area, level_.background);
  double numerator = levelValue_, denominator = levelRange_;
  // A range of 0 means that the bar shows the field's own value between its limits instead of a
  // level set from outside.
  if (levelRange_ == 0) {
    double v = 0;
    if (!ReadNumber(GetText().c_str(), &v)) v = 0;
    numerator = v - minimum_;
    denominator = double(maximum_) - minimum_;
  }
  const int areaWidth = area.right - area.left;
  // For limits -12 to 12, a value of -6 and a strip 200 wide: 200 * 6 / 24 = 50 pixels. Equal
  // limits give no bar instead of a division by zero.
  int bar = denominator != 0 ? int(std::trunc(std::trunc(areaWidth * numerator) / denominator)) : 0;
  bar = std::clamp(bar, 0, std::max(areaWidth, 0));
  QVFillSolid(dc, RECT{area.left, area.top, area.left + bar, area.top + level_.width}, level_.colour);
}

void CQV_Edit::SetLevel(float level, float range) {
  // A positive range is stored, a negative one returns to showing the field's own value, and 0
  // keeps the range in force.
  if (range > 0)
    levelRange_ = range;
  else if (range < 0)
    levelRange_ = 0;
  levelValue_ = level;
  // The bar lies in the non-client area under the text.
  if (GetSafeHwnd() && (flags_ & QVE_LEVELDISPLAY)) RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void CQV_Edit::PaintDibBorder() {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT window{};
  GetWindowRect(&window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  ::ExcludeClipRect(dc, ncMargins_.left, ncMargins_.top, w - ncMargins_.right, h - ncMargins_.bottom);
  // The client area was cut out of the clip region above, so the text is not painted over;
  // BitmapBrush supplies the picture there.
  backgroundDib_.DrawDescription(dc, RECT{0, 0, w, h}, backgroundDraw_);
  ::ReleaseDC(m_hWnd, dc);
}

void CQV_Edit::PaintNonClient() {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT window{};
  GetWindowRect(&window);
  const int w = window.right - window.left, h = window.bottom - window.top;
  RECT client{ncMargins_.left, ncMargins_.top, w - ncMargins_.right, h - ncMargins_.bottom};
  // The client area ends above the level strip, so the rectangle is extended for the frame to
  // enclose both.
  if (flags_ & QVE_LEVELDISPLAY) client.bottom += level_.offset;
  if ((runtime_ & QVE_RUNTIME_HAS_EDITFRAME) && frame_) frame_->DrawFrame(dc, &client, GetExStyle(), TRUE);
  if (runtime_ & QVE_RUNTIME_HAS_ACTIVEFRAME) {
    const RECT all{0, 0, w, h};
    const int lengths[2] = {activeBorder_.edgeX, activeBorder_.edgeY};
    CQV_ColorFrame::DrawCornerMarks(dc, &all, activeBorder_.width, lengths, activeBorder_.colour);
  }
  // Drawn last, so the frame cannot cover the bar.
  if (flags_ & QVE_LEVELDISPLAY) DrawLevelBar(dc, window);
  ::ReleaseDC(m_hWnd, dc);
}

int CQV_Edit::SetFormat(const char* format) {
  format_ = QVSafeValueFormat(format);
  // The length with the terminating zero, of the format really stored, which may be the fallback:
  // a rejected format returns 5 for "%.2f".
  return int(format_.size()) + 1;
}

void CQV_Edit::SetColors(COLORREF background, COLORREF text, COLORREF likeStaticBackground,
                         COLORREF likeStaticText) {
  // These two are replaced even by -1, which unsets them, whereas -1 for the like-static pair
  // means "keep".
  background_ = background;
  text_ = text;
  if (likeStaticBackground != COLORREF(-1)) likeStaticBackground_ = likeStaticBackground;
  if (likeStaticText != COLORREF(-1)) likeStaticText_ = likeStaticText;
}

void CQV_Edit::SetFontIndirect(const LOGFONT* font) {
  if (!font) return;
  // The edit has to own the font, because WM_SETFONT passes a handle and makes no copy.
  font_ = std::make_unique<CFont>();
  if (font_->CreateFontIndirect(font) && GetSafeHwnd())
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_->GetSafeHandle()), TRUE);
}

const QVEditUnitTable* CQV_Edit::SetUnitTable(const QVEditUnitTable* table) {
  const QVEditUnitTable* previous = units_;
  // Only the pointer is kept, so the table must outlive its use here. The text on show is not
  // rewritten.
  units_ = table;
  return previous;
}

double CQV_Edit::Clamp(double v) const {
  // kQVEditNoBound marks a missing limit and is never compared as a number.
  if (minimum_ != kQVEditNoBound && v < minimum_) v = minimum_;
  if (maximum_ != kQVEditNoBound && v > maximum_) v = maximum_;
  return v;
}

std::string CQV_Edit::Print(double v) const { return PrintWith(format_, v); }

double CQV_Edit::ModifiedStep() const {
  // Ctrl wins when both keys are held, in step with UpdateDragCursor. With a step of 0.5 and
  // coarse_ at 10, Ctrl gives 5.
  if (Held(VK_CONTROL)) return double(step_) * coarse_;
  if (Held(VK_SHIFT) && !(flags_ & QVE_DONT_HANDLE_SHIFT)) return double(step_) / fine_;
  return step_;
}

// Turns a plain number into its display text. With the template "<STR>" and an entry of value 0
// and text "Off", "0.00" is shown as "Off". The match is exact and the first entry wins; a number
// without an entry, or a text that is no number, comes back unchanged.
std::string CQV_Edit::Expand(const std::string& text) const {
  double v = 0;
  if (!units_ || !ReadNumber(text, &v)) return text;
  const std::string format = QVSafeValueFormat(units_->valueFormat.c_str());
  for (const QVEditUnitEntry& e : units_->entries)
    if (e.value == v)
      return Replace(Replace(units_->templateText, "<VAL>", PrintWith(format, e.value)), "<STR>", e.text);
  return text;
}

// The way back from Expand: turns what the field shows into a number text that the rest of the
// class can read. With the entry 0 "Off" and the format "%.2f", "off" becomes "0.00". Unknown
// words are returned as they are, and callers then use their fallback.
std::string CQV_Edit::Normalize(const std::string& text) const {
  if (!units_) return text;
  const std::string format = QVSafeValueFormat(units_->valueFormat.c_str());
  double v = 0;
  if (ReadNumber(text, &v)) return PrintWith(format, v);
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return text;
  // When no blank follows, the length is very large and substr stops at the end of the text.
  const std::string word = text.substr(start, text.find_first_of(" \t", start) - start);
  for (const QVEditUnitEntry& e : units_->entries)
    if (e.text.size() == word.size() && ::strncasecmp(e.text.c_str(), word.c_str(), word.size()) == 0)
      return PrintWith(format, e.value);
  return text;
}

void CQV_Edit::SetText(const char* text) {
  if (!GetSafeHwnd()) return;
  const std::string shown = Expand(text ? text : "");
  // SetWindowText sends its EN_CHANGE before it returns. The mark lets OnChildNotify tell that
  // notice from the user's typing.
  settingText_ = true;
  SetWindowText(shown.c_str());
  settingText_ = false;
}

std::string CQV_Edit::GetText() const {
  if (!GetSafeHwnd()) return {};
  CString text;
  GetWindowText(text);
  return Normalize(std::string(text.GetString()));
}

void CQV_Edit::SetValue(double value, const char* fixedText, BOOL notify) {
  std::string text;
  // The number is shown when there is no fixed text, and also in a focused like-static field,
  // where the user is about to edit it.
  if (!fixedText || ((flags_ & QVE_LIKE_STATIC) && focused_)) {
    text = Print(value);
  } else {
    fixedText_ = fixedText;
    // The text is remembered so that GetValue and CommitText recognise it and keep value_ instead
    // of trying to read a number from it.
    hasFixedText_ = true;
    text = fixedText_;
  }
  if (GetSafeHwnd()) SetText(text.c_str());
  // An unchanged value is not reported. value_ is stored before the notification, so listeners
  // already see the new one.
  if (value == value_) notify = FALSE;
  value_ = value;
  if (notify) NotifyValueChangedDeferred();
}

// Answers from the text on show, so typing counts before it is committed. Unreadable text gives
// the last value_, and the result is clamped to the limits. The two arguments are not used.
float CQV_Edit::GetValue(int, int) {
  const std::string text = GetText();
  if (hasFixedText_ && text == fixedText_) return float(value_);
  double v = 0;
  if (!ReadNumber(text, &v)) v = value_;
  return float(Clamp(v));
}

// Takes the typed text over into value_. Unreadable text is replaced by the last value: with
// value_ at 2 and the format "%.2f", "abc" becomes "2.00". A number outside the limits is
// rewritten as the limit.
void CQV_Edit::CommitText() {
  const std::string text = GetText();
  if (hasFixedText_ && text == fixedText_) return;
  bool rewrite = false;
  double v = 0;
  if (!ReadNumber(text, &v)) {
    v = value_;
    rewrite = true;
  }
  const double clamped = Clamp(v);
  if (clamped != v) rewrite = true;
  if (clamped != value_) {
    value_ = clamped;
    // A changed value is normally printed again in the field's format, so "1.23456" turns into
    // "1.23" under "%.2f". With QVE_HIGH_PRECISION the typed digits stay.
    if (!(flags_ & QVE_HIGH_PRECISION)) rewrite = true;
  }
  if (rewrite) SetText(Print(value_).c_str());
}

// Moves value_ one step from the number in `text` and returns the new text, which the caller has
// to show. Unreadable text counts as 0. Near a limit the step is cut short: with a maximum of 10,
// 9.8 plus 0.5 gives 10.
std::string CQV_Edit::Step(const std::string& text, double step, bool up) {
  double v = 0;
  if (!ReadNumber(text, &v)) v = 0;
  v = Clamp(v);
  v += up ? step : -step;
  if (up && maximum_ != kQVEditNoBound && v >= maximum_) v = maximum_;
  if (!up && minimum_ != kQVEditNoBound && v <= minimum_) v = minimum_;
  value_ = v;
  return Print(v);
}

std::string CQV_Edit::DragValue(POINT p) {
  // Screen y grows downward, so dragging up raises the value. The integer division ignores
  // movement smaller than one step's worth of pixels.
  const int steps = (dragStart_.y - p.y) / kQVEditDragPixelsPerStep;
  double base = 0;
  if (ReadNumber(dragStartText_, &base))
    base = Clamp(base);
  else
    base = value_;
  // Counted from the start of the drag, not from the previous mouse position, so rounding in the
  // printed text does not add up. Pressing Ctrl or Shift midway rescales the whole distance.
  value_ = Clamp(base + steps * ModifiedStep());
  return Print(value_);
}

// Reports a change in a fixed order: value observers, listeners, then the parent by EN_CHANGE.
// QVE_DISABLE_MESSAGES silences only the parent's part.
void CQV_Edit::NotifyValueChanged() {
  NotifyValueObservers(this, 0, 0);
  CQV_Sender sender = OwnSender();
  BroadcastValueChanged(&sender);
  // Looked up after the listeners have run, as one of them may have destroyed the window.
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!parent || (flags_ & QVE_DISABLE_MESSAGES)) return;
  const int id = GetDlgCtrlID();
  const LPARAM self = reinterpret_cast<LPARAM>(GetSafeHwnd());
  // The parent reflects this notice back; the listeners have heard it.
  notifying_ = true;
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), self);
  notifying_ = false;
  if (flags_ & QVE_SEND_KILLFOCUS_ON_CHANGE) parent->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), self);
}

void CQV_Edit::NotifyValueChangedDeferred() {
  // Without a window there is no timer to wait for, so the notification goes out directly.
  if (!(flags_ & QVE_USE_TIMER_FOR_UPDATES) || !GetSafeHwnd()) {
    NotifyValueChanged();
    return;
  }
  // Restarting the timer merges a burst of changes, such as a drag, into one notification after
  // the last of them.
  if (pendingTimer_) KillTimer(pendingTimer_);
  pendingTimer_ = UINT(SetTimer(kQVEditNotifyTimer, kQVEditNotifyDelayMs));
}

// True means the key is used up; false lets it go on to the control and the dialog.
bool CQV_Edit::HandleKey(UINT key) {
  struct KeyBit {
    UINT key, bit;
  };
  static constexpr KeyBit kBits[] = {{VK_RETURN, 0x1}, {VK_ESCAPE, 0x2}, {VK_PRIOR, 0x4}, {VK_NEXT, 0x8},
                                     {VK_UP, 0x10},    {VK_DOWN, 0x20},  {VK_HOME, 0x40},  {VK_END, 0x80}};
  UINT bit = 0;
  for (const KeyBit& k : kBits)
    if (k.key == key) bit = k.bit;
  // handledKeys_ holds the keys this field answers to, in the bits of the table above.
  if (!bit || !(handledKeys_ & bit)) return false;
  const std::string shown = GetText();
  switch (key) {
    case VK_RETURN:
    case VK_ESCAPE: {
      if (Float()) CommitText();
      const bool enter = key == VK_RETURN;
      flags_ |= enter ? QVE_ENTER_PRESSED : QVE_ESCAPE_PRESSED;
      lastAction_ = enter ? QVE_ACTION_ENTER : QVE_ACTION_ESCAPE;
      // Without QVE_NOTIFY_ENTER the text is committed, but the key keeps its usual effect, such
      // as closing the dialog.
      if (!(flags_ & QVE_NOTIFY_ENTER)) return false;
      if (pendingTimer_) {
        // A notification still waiting is dropped, since the one below covers it.
        KillTimer(pendingTimer_);
        pendingTimer_ = 0;
      }
      if ((flags_ & QVE_LOSE_FOCUS_ON_ENTER) && GetParent()) GetParent()->SetFocus();
      NotifyValueChangedDeferred();
      return true;
    }
    case VK_PRIOR:
    case VK_NEXT:
      if (Float()) SetText(Step(shown, CoarseStep(), key == VK_PRIOR).c_str());
      lastAction_ = QVE_ACTION_PAGE;
      NotifyValueChangedDeferred();
      return true;
    case VK_UP:
    case VK_DOWN:
      if (Float()) SetText(Step(shown, ModifiedStep(), key == VK_UP).c_str());
      // The step has been made by now; only the report is left out, and the key goes on to the
      // control.
      if (flags_ & QVE_NO_NOTIFY_UP_DOWN) return false;
      lastAction_ = key == VK_UP ? QVE_ACTION_UP : QVE_ACTION_DOWN;
      NotifyValueChangedDeferred();
      return true;
    default: {  // Home and End
      // Home goes to the maximum and End to the minimum, matching Up for "more". Ctrl is required
      // so that the plain keys still move the caret.
      const float bound = key == VK_HOME ? maximum_ : minimum_;
      if (!Float() || !Held(VK_CONTROL) || bound == kQVEditNoBound) return false;
      SetText(Print(bound).c_str());
      lastAction_ = QVE_ACTION_PAGE;
      NotifyValueChangedDeferred();
      return true;
    }
  }
}

BOOL CQV_Edit::PreTranslateMessage(MSG* msg) {
  const bool keyed = (flags_ & (QVE_FLOAT_EDIT | QVE_STANDARD_EDIT | QVE_NOTIFY_ENTER)) != 0;
  // Only messages for the edit itself count, not those of other windows that pass through here.
  if (keyed && msg->hwnd == GetSafeHwnd()) {
    if (msg->message == WM_KEYDOWN) {
      lastAction_ = QVE_ACTION_TYPED;
      if (HandleKey(UINT(msg->wParam))) return TRUE;
    } else if (msg->message == WM_CHAR && msg->wParam != 13 && msg->wParam != 9) {
      lastAction_ = QVE_ACTION_TYPED;
      // In the C locale strtod accepts only the point, so "1,5" would be read as 1.
      if (Float() && msg->wParam == ',') msg->wParam = '.';
    }
  }
  return CEdit::PreTranslateMessage(msg);
}

BOOL CQV_Edit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_CTLCOLOR && lParam) {
    HBRUSH brush = CtlColor(reinterpret_cast<const CTLCOLORINFO*>(lParam)->hDC);
    if (result) *result = reinterpret_cast<LRESULT>(brush);
    // Without a brush the message counts as unhandled and the default colours apply.
    return brush != nullptr;
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    // The edit control's own notice of a text the edit set itself is not
    // the user's change: the parent hears of those through the (possibly
    // merged) notification alone.
    if (settingText_) {
      if (result) *result = 0;
      return TRUE;
    }
    // notifying_ is set while NotifyValueChanged sends its own EN_CHANGE, whose listeners were
    // told just before. Typed changes are broadcast here at once, without the merging timer.
    if (!notifying_) {
      CQV_Sender sender = OwnSender();
      BroadcastValueChanged(&sender);
    }
    // TRUE ends the handling here, so the parent does not see the notice.
    return (flags_ & QVE_DISABLE_MESSAGES) ? TRUE : FALSE;
  }
  if (msg == WM_COMMAND) {
    // The toolkit bars follow the field's scrolling; the notices go on.
    switch (HIWORD(wParam)) {
      case EN_UPDATE: SyncScrollBars(3); break;
      case EN_HSCROLL: SyncScrollBars(0); break;
      case EN_VSCROLL: SyncScrollBars(1); break;
      default: break;
    }
  }
  return CEdit::OnChildNotify(msg, wParam, lParam, result);
}

void CQV_Edit::OnWheel(int delta) {
  if (delta != 0) {
    // Only the sign of the delta counts: 120 and 240 both make one step.
    const std::string text = Step(GetText(), ModifiedStep(), delta > 0);
    lastAction_ = QVE_ACTION_WHEEL;
    SetText(text.c_str());
  } else {
    lastAction_ = QVE_ACTION_WHEEL;
  }
  NotifyValueChangedDeferred();
}

void CQV_Edit::UpdateEditFrame() {
  // Only a like-static field shows and hides its frame; for others the runtime bit is left alone.
  if (!(flags_ & QVE_LIKE_STATIC)) return;
  const UINT before = runtime_;
  if ((runtime_ & QVE_RUNTIME_MOUSE_ON_EDIT) || focused_)
    runtime_ |= QVE_RUNTIME_HAS_EDITFRAME;
  else
    runtime_ &= ~QVE_RUNTIME_HAS_EDITFRAME;
  // Done only on a real change, as each SWP_FRAMECHANGED recalculates and repaints the border.
  if (runtime_ != before && GetSafeHwnd())
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CQV_Edit::OnSetFocus() {
  CQV_Sender sender = OwnSender();
  BroadcastSetFocus(&sender);
  // Must be set before UpdateEditFrame, which reads it, while the focus listeners above are told
  // first.
  focused_ = true;
  runtime_ |= QVE_RUNTIME_MOUSE_ON_EDIT;
  UpdateEditFrame();
  if (Float()) {
    CommitText();
    // Selects the whole number, so typing replaces it.
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET, 0, 0);
    CQV_Sender sender = OwnSender();
    BroadcastTextSet(&sender);
    NotifyValueChangedDeferred();
  }
  if (xflags_ & QVE_XFLG_SELECTALLONFOCUS) SendMessage(EM_SETSEL, 0, -1);
}

void CQV_Edit::OnKillFocus() {
  // Cleared first, so that the frame and CtlColor go back to the static look.
  focused_ = false;
  runtime_ &= ~QVE_RUNTIME_MOUSE_ON_EDIT;
  UpdateEditFrame();
  if (Float()) {
    CommitText();
    SendMessage(EM_SETSEL, 0, 0);
    SendMessage(EM_SCROLLCARET, 0, 0);
  }
  // A temporary edit is destroyed by WindowProc right after this, so its listeners hear of the
  // destruction and not of the lost focus.
  if (flags_ & QVE_FLG_TEMPEDIT) return;
  if (Float()) {
    CQV_Sender sender = OwnSender();
    BroadcastTextSet(&sender);
    NotifyValueChangedDeferred();
  }
  CQV_Sender sender = OwnSender();
  BroadcastKillFocus(&sender);
}

void CQV_Edit::OnButtonDown(POINT p) {
  if (GetStyle() & ES_READONLY) return;
  // With QVE_XFLG_SELECTALLONFOCUS the capture is left to the control, and OnButtonUp does not
  // release it either.
  if (!(xflags_ & QVE_XFLG_SELECTALLONFOCUS) && GetCapture() != this) SetCapture();
  mouseDown_ = true;
  focused_ = true;
  dragStart_ = dragPoint_ = p;
  mouseSelect_ = true;
  dragStartText_ = GetText();
  // A fixed text such as "Off" holds no number to drag from, so the drag starts from value_
  // instead.
  if (Float() && hasFixedText_ && dragStartText_ == fixedText_) dragStartText_ = PrintWith("%f", value_);
}

void CQV_Edit::OnMouseMove(POINT p) {
  if ((flags_ & QVE_LIKE_STATIC) && !mouseDown_) {
    // Hovering shows the frame; the capture tells when the pointer leaves.
    RECT client{};
    GetClientRect(&client);
    if (GetCapture() != this) {
      runtime_ |= QVE_RUNTIME_MOUSE_ON_EDIT;
      UpdateEditFrame();
      SetCapture();
    } else if (!::PtInRect(&client, p)) {
      runtime_ &= ~QVE_RUNTIME_MOUSE_ON_EDIT;
      UpdateEditFrame();
      ::ReleaseCapture();
    }
  }
  if (!(mouseDown_ && focused_) || !Float()) return;
  dragPoint_ = p;
  const std::string text = DragValue(p);
  // Nothing is written or reported until the movement changes the printed text.
  if (text == GetText()) return;
  lastAction_ = QVE_ACTION_DRAG;
  // From here on WindowProc keeps the mouse moves from the control, which would otherwise select
  // text during the drag.
  mouseSelect_ = false;
  SetText(text.c_str());
  NotifyValueChangedDeferred();
}

void CQV_Edit::OnButtonUp() {
  lastAction_ = 0;
  if (mouseDown_) {
    if (!(xflags_ & QVE_XFLG_SELECTALLONFOCUS) && GetCapture() == this) ::ReleaseCapture();
    mouseDown_ = false;
  }
  if (flags_ & QVE_NOTIFY_LBUTTONUP) {
    // Set again after the reset above, so a listener can tell that this report marks the end of a
    // drag or click.
    lastAction_ = QVE_ACTION_LBUTTONUP;
    NotifyValueChangedDeferred();
  }
}

LRESULT CQV_Edit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Meaningful for the mouse messages only; other messages use lParam differently.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_CHAR:
      if (wParam == 8 && (xflags_ & QVE_XFLG_FIXSMEAREDCHARS)) Invalidate(TRUE);
      // 13 is Enter and 10 is Ctrl+Enter; both end a temporary edit. The return must follow at
      // once, because the window is gone.
      if ((wParam == 10 || wParam == 13) && (flags_ & QVE_FLG_TEMPEDIT)) {
        DestroyWindow();
        return 0;
      }
      break;
    case WM_SETFOCUS: {
      // The control goes first, so that it cannot undo the selection that OnSetFocus makes.
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      OnSetFocus();
      return r;
    }
    case WM_KILLFOCUS:
      OnKillFocus();
      if (flags_ & QVE_FLG_TEMPEDIT) {
        // The control must finish with the message while its window still exists, so the
        // destruction comes last.
        const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
        DestroyWindow();
        return r;
      }
      break;
    case WM_ENABLE: {
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      CQV_Sender sender = OwnSender();
      BroadcastEnable(&sender, BOOL(wParam));
      return r;
    }
    case WM_LBUTTONDOWN: {
      // The control takes the focus on a click, so OnSetFocus has committed the text before
      // OnButtonDown saves it as the start of the drag.
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      OnButtonDown(p);
      UpdateDragCursor();
      return r;
    }
    case WM_SETCURSOR:
      if (UpdateDragCursor()) return TRUE;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // A toolkit bar's scrolling: the field scrolls, the bar follows it.
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      SyncScrollBars(msg == WM_VSCROLL ? 1 : 0);
      return r;
    }
    case WM_SIZE:
      // The next colour request rebuilds the picture brush at the new size.
      if (bitmapBrushBitmap_) ::DeleteObject(bitmapBrushBitmap_);
      bitmapBrushBitmap_ = nullptr;
      break;
    case WM_MOUSEMOVE: {
      // Read before OnMouseMove, so the move that starts a drag still reaches the control and only
      // the later ones are held back.
      const bool selecting = !Float() || mouseSelect_;
      OnMouseMove(p);
      if (!selecting) return 0;
      break;
    }
    case WM_LBUTTONUP: {
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      OnButtonUp();
      UpdateDragCursor();
      return r;
    }
    case WM_CAPTURECHANGED:
      break;
    case WM_MOUSEWHEEL:
      if (!Float()) break;
      OnWheel(static_cast<short>(HIWORD(wParam)));
      return 0;
    // Here the delta is in the low word, and the answer says whether the field used the wheel.
    // Taking the focus first commits typed text before the step.
    case WM_QVGUI_MOUSEWHEEL:
      if (!Float()) return 0;
      if (!focused_) SetFocus();
      OnWheel(static_cast<short>(LOWORD(wParam)));
      return 1;
    case WM_TIMER:
      // Every edit that started the timer gets its notification and stops
      // the timer, float edit or not.
      if (wParam == kQVEditNotifyTimer) {
        // The timer repeats by itself, so it is stopped for a single notification. Doing this
        // first lets a listener that changes the value start it afresh.
        KillTimer(kQVEditNotifyTimer);
        pendingTimer_ = 0;
        NotifyValueChanged();
        return 0;
      }
      break;
    case WM_SETTEXT: {
      if (Float() && (xflags_ & QVE_XFLG_FORMATSETTEXT) && lParam) {
        const char* text = reinterpret_cast<const char*>(lParam);
        double v = 0;
        if (std::strlen(text) < 512 && ReadNumber(text, &v)) {
          // Text set from outside is brought into the field's format, "3" becoming "3.00" under
          // "%.2f". The string is a local variable so that its pointer stays valid during the
          // call.
          const std::string formatted = Print(v);
          const LRESULT r = CEdit::WindowProc(msg, wParam, reinterpret_cast<LPARAM>(formatted.c_str()));
          CQV_Sender sender = OwnSender();
          BroadcastTextSet(&sender);
          return r;
        }
      }
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      if (Float()) {
        CQV_Sender sender = OwnSender();
        BroadcastTextSet(&sender);
      }
      SyncScrollBars(3);
      return r;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // Saved because the base class changes the rectangle in place. The cast fits both forms of
      // the message, since NCCALCSIZE_PARAMS begins with the same rectangle.
      const RECT proposed = r ? *r : RECT{};
      const LRESULT result = CEdit::WindowProc(msg, wParam, lParam);
      if (!r) return result;
      if (flags_ & QVE_BORDER_OWNERDRAWN) {
        r->left += borderMargins_.left;
        r->top += borderMargins_.top;
        r->right -= borderMargins_.right;
        r->bottom -= borderMargins_.bottom;
        if (flags_ & QVE_LEVELDISPLAY) r->bottom -= level_.offset;
        // In a window smaller than its margins the client area becomes empty instead of inverted.
        r->right = std::max(r->right, r->left);
        r->bottom = std::max(r->bottom, r->top);
      }
      // The total border on each side, the control's own part included: a window from 0 to 100
      // with a client from 3 to 97 gives 3 and 3.
      ncMargins_ = RECT{r->left - proposed.left, r->top - proposed.top, proposed.right - r->right,
                        proposed.bottom - r->bottom};
      return result;
    }
    case WM_NCPAINT:
      if (flags_ & QVE_BORDER_OWNERDRAWN) {
        PaintNonClient();
        return 0;
      }
      // A like-static field without its frame paints no frame at all.
      if ((flags_ & QVE_LIKE_STATIC) && !(runtime_ & QVE_RUNTIME_HAS_EDITFRAME)) return 0;
      if (!backgroundDib_.IsEmpty() &&
          (ncMargins_.left || ncMargins_.top || ncMargins_.right || ncMargins_.bottom)) {
        PaintDibBorder();
        return 0;
      }
      break;
    case WM_PAINT:
      if ((flags_ & QVE_LEVELDISPLAY) && (flags_ & QVE_BORDER_OWNERDRAWN)) {
        HDC dc = ::GetWindowDC(m_hWnd);
        RECT window{};
        GetWindowRect(&window);
        // The bar can follow the text, and typing repaints only the client area, so it is drawn
        // again here as well as on WM_NCPAINT.
        if (dc) DrawLevelBar(dc, window);
        if (dc) ::ReleaseDC(m_hWnd, dc);
      }
      break;
    case WM_ERASEBKGND: {
      const LRESULT r = CEdit::WindowProc(msg, wParam, lParam);
      if ((flags_ & QVE_ERASE_BKGND) && background_ != COLORREF(-1) && wParam) {
        RECT client{};
        GetClientRect(&client);
        // Painted after the control's own erase, so that background_ is what remains.
        QVFillSolid(reinterpret_cast<HDC>(wParam), client, background_);
      }
      return r;
    }
    case WM_DESTROY: {
      // A merged notification still waiting is dropped with the window.
      if (pendingTimer_) {
        KillTimer(pendingTimer_);
        pendingTimer_ = 0;
      }
      CQV_Sender sender = OwnSender();
      // Sent while the handle is still valid, so the sender carries the control id.
      BroadcastDestroy(&sender);
      FreeBitmapBrush();
      break;
    }
    default:
      break;
  }
  return CEdit::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
