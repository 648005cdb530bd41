/*
 * Runs a list box that draws its own items and reports its scroll state to separate skinned bars,
 * which are children of the list's parent placed along its right and bottom edges. InitFromData
 * applies the record's options in a fixed order, with the flags ahead of the bars that depend on
 * them. UpdateScrollBars passes item count, top index and widest text to the bars when one is
 * created, when the selection changes and when the background is erased. The colours and the
 * cached background brush serve both erasing and the parent's colour request.
 */
#include "guikit/controls/list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

CQV_ListBox::CQV_ListBox()
    : selectedText_(::GetSysColor(COLOR_HIGHLIGHTTEXT)), selectedBackground_(::GetSysColor(COLOR_HIGHLIGHT)) {}

CQV_ListBox::~CQV_ListBox() {
  if (font_) ::DeleteObject(font_);
}

void CQV_ListBox::TakeStyles() {
  // Owner drawing is what brings items to DrawItem, and the strings style lets GetText return text
  // instead of item data.
  if (GetSafeHwnd()) ModifyStyle(0, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
}

BOOL CQV_ListBox::InitFromData(CWnd* dialog, UINT id, const QVListBoxInitData* init) {
  if (!dialog || !init) return TRUE;
  const UINT o = init->options;
  if (o & QVL_OPT_SUBCLASS) {
    if (!SubclassDlgItem(id, dialog)) return FALSE;
    TakeStyles();
  }
  if ((o & QVL_OPT_CREATE) &&
      !Create(init->style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, init->rect, dialog, id))
    return FALSE;
  if (o & QVL_OPT_INIT) SetFlags(init->flags);
  if ((o & QVL_OPT_MOVEWINDOW) && GetSafeHwnd())
    ::SetWindowPos(GetSafeHwnd(), nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                   init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (o & QVL_OPT_SETCOLOR)
    SetColors(init->background, init->selectedBackground, init->text, init->selectedText);
  if (o & QVL_OPT_SETFONT) SetFont(&init->font);
  if ((o & QVL_OPT_SETITEMHEIGHT) && GetSafeHwnd())
    SendMessage(LB_SETITEMHEIGHT, 0, MAKELPARAM(WORD(init->itemHeight & 0xFFFF), 0));
  if (o & QVL_OPT_HIDE_SCROLLBARS) (void)UseFlatScrollBars();
  if (o & QVL_OPT_QVSCROLLBARS) {
    // The record's flags are tested here but CreateScrollBar tests flags_, so without QVL_OPT_INIT
    // or an earlier SetFlags the call succeeds and makes no bar.
    if ((init->flags & QVL_FLG_QV_VSCROLLBAR) && !CreateScrollBar(TRUE, &init->vScrollBar)) return FALSE;
    if ((init->flags & QVL_FLG_QV_HSCROLLBAR) && !CreateScrollBar(FALSE, &init->hScrollBar)) return FALSE;
  }
  return TRUE;
}

void CQV_ListBox::SetColors(COLORREF background, COLORREF selectedBackground, COLORREF text, COLORREF selectedText) {
  background_ = background;
  selectedBackground_ = selectedBackground;
  text_ = text;
  selectedText_ = selectedText;
  brush_.DeleteObject();  // made again when next needed
  if (GetSafeHwnd()) Invalidate(TRUE);
}

void CQV_ListBox::SetFont(const LOGFONT* font) {
  if (!font) return;
  // The new font is made before the old one is deleted, so a failed creation leaves the list with
  // the font it had.
  HFONT made = ::CreateFontIndirect(font);
  if (!made) return;
  if (font_) ::DeleteObject(font_);
  font_ = made;
  if (GetSafeHwnd()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

// The brush is made on first use and stays owned by the list; whoever receives the handle must not
// delete it.
HBRUSH CQV_ListBox::Brush() {
  if (!brush_.GetSafeHandle()) brush_.CreateSolidBrush(background_);
  return reinterpret_cast<HBRUSH>(brush_.GetSafeHandle());
}

BOOL CQV_ListBox::CreateScrollBar(BOOL vertical, const QVScrollBarInitData* init) {
  const UINT flag = vertical ? QVL_FLG_QV_VSCROLLBAR : QVL_FLG_QV_HSCROLLBAR;
  // A bar that the flags do not ask for counts as success, not as failure.
  if (!(flags_ & flag)) return TRUE;
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!parent || !init) return FALSE;
  RECT list{};
  ::GetWindowRect(GetSafeHwnd(), &list);
  ::ScreenToClient(parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&list.left));
  ::ScreenToClient(parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&list.right));
  QVScrollBarInitData copy = *init;
  // The bar is always a new window, even when the record asks for an existing one to be
  // subclassed.
  copy.mask = (copy.mask & ~QVSB_OPT_SUBCLASS) | QVSB_OPT_CREATE;
  if (vertical) {
    // Only the width of the record's rectangle matters: 10 to 28 gives 18, an empty one gives 15.
    // Its position is replaced by the list's right edge.
    const int width = copy.rect.right > copy.rect.left ? copy.rect.right - copy.rect.left : kQVListBoxBarWidth;
    copy.rect = RECT{list.right, list.top, list.right + width, list.bottom};
    copy.style = WS_CHILD | WS_VISIBLE | SBS_VERT;
  } else {
    copy.rect = RECT{list.left, list.bottom, list.right, list.bottom + 15};
    copy.style = 0x50000002;
  }
  auto bar = std::make_unique<CQV_ScrollBar>();
  // The bar ids derive from the list's own: list 100 gets 16484 and 16485, which must stay free in
  // the parent.
  const UINT id = UINT(GetDlgCtrlID()) + (vertical ? 0x4000 : 0x4001);
  // The member is replaced only after the new bar has started, so a failure keeps an earlier bar.
  if (!bar->InitFromData(parent, id, &copy)) return FALSE;
  bar->SetOwner(this);  // its scroll messages come to the list
  (vertical ? vBar_ : hBar_) = std::move(bar);
  UpdateScrollBars();
  return TRUE;
}

BOOL CQV_ListBox::UseFlatScrollBars() {
  if (!GetSafeHwnd()) return FALSE;
  if (vBar_) ::EnableScrollBar(GetSafeHwnd(), SB_VERT, ESB_DISABLE_BOTH);
  if (hBar_) ::EnableScrollBar(GetSafeHwnd(), SB_HORZ, ESB_DISABLE_BOTH);
  return TRUE;
}

// Measures each item on every call, and UpdateScrollBars calls it on each erase when there is a
// horizontal bar, so the cost grows with the item count.
int CQV_ListBox::GetWidestText() const {
  if (!GetSafeHwnd()) return 0;
  HDC dc = ::GetDC(GetSafeHwnd());
  HGDIOBJ old = font_ ? ::SelectObject(dc, font_) : nullptr;
  int widest = 0;
  for (int i = 0; i < GetCount(); ++i) {
    CString text;
    GetText(i, text);
    SIZE s{};
    ::GetTextExtentPoint32(dc, text.GetString(), int(std::strlen(text.GetString())), &s);
    widest = std::max<int>(widest, s.cx);
  }
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(GetSafeHwnd(), dc);
  return widest;
}

void CQV_ListBox::UpdateScrollBars() {
  if (!GetSafeHwnd()) return;
  RECT client{};
  ::GetClientRect(GetSafeHwnd(), &client);
  if ((flags_ & QVL_FLG_QV_VSCROLLBAR) && vBar_) {
    const int count = GetCount();
    // The lower bound of 1 keeps the division below valid when the item height comes back as zero
    // or as an error.
    const int item = std::max(1, GetItemHeight(0));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    // With 20 items of height 16 in a client area 100 high, the range is 0..19 and the page 6. An
    // empty list gets range 0..0 and page 1.
    si.nMax = std::max(0, count - 1);
    si.nPage = count == 0 ? 1u : UINT(std::max<LONG>(1, client.bottom / item));
    si.nPos = GetTopIndex();
    vBar_->SetScrollInfo(&si, TRUE);
  }
  if ((flags_ & QVL_FLG_QV_HSCROLLBAR) && hBar_) {
    const int extent = GetWidestText();
    SendMessage(LB_SETHORIZONTALEXTENT, WPARAM(extent), 0);
    // The horizontal position is read back from the bar and set again, so that an update does not
    // throw it to the start; the vertical one comes from the list's top index.
    SCROLLINFO now{};
    now.cbSize = sizeof now;
    hBar_->GetScrollInfo(&now, SIF_POS);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMax = extent;
    si.nPage = UINT(client.right);
    si.nPos = now.nPos;
    hBar_->SetScrollInfo(&si, TRUE);
  }
}

void CQV_ListBox::DrawItem(DRAWITEMSTRUCT* dis) {
  // An item id of -1 stands for no item, as when an empty list takes the focus.
  if (!dis || int(dis->itemID) < 0) return;
  HDC dc = dis->hDC;
  HGDIOBJ oldFont = font_ ? ::SelectObject(dc, font_) : nullptr;
  char text[256] = {};
  // A negative length means the text could not be had; the row is then still filled, with empty
  // text.
  const int length = GetTextLen(int(dis->itemID));
  if (length >= 0) {
    std::string full(size_t(length) + 1, '\0');
    GetText(int(dis->itemID), full.data());
    std::strncpy(text, full.c_str(), 255);  // longer texts are cut to 255
  }
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  HBRUSH fill = ::CreateSolidBrush(selected ? selectedBackground_ : background_);
  ::FillRect(dc, &dis->rcItem, fill);
  ::DeleteObject(fill);
  const COLORREF oldText = ::SetTextColor(dc, selected ? selectedText_ : text_);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  RECT r = dis->rcItem;
  ::DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldText);
  if (oldFont) ::SelectObject(dc, oldFont);
}

BOOL CQV_ListBox::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The reflect flag decides just the answer, handled with result 0 or not handled; the base class
  // is not asked in either case.
  if (msg == WM_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) {
    UpdateScrollBars();
    if (flags_ & QVL_FLG_REFLECT_TO_PARENT) {
      if (result) *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  // The window layer passes a child's colour request on as WM_CTLCOLOR with
  // the request's record; a direct WM_CTLCOLORLISTBOX carries the context.
  if (msg == WM_CTLCOLORLISTBOX || (msg == WM_CTLCOLOR && lParam != 0)) {
    HDC dc = msg == WM_CTLCOLOR ? reinterpret_cast<const CTLCOLORINFO*>(lParam)->hDC : reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, text_);
    ::SetBkColor(dc, background_);
    if (result) *result = reinterpret_cast<LRESULT>(Brush());
    return TRUE;
  }
  return CQVGUIAllocer<CListBox, 24>::OnChildNotify(msg, wParam, lParam, result);
}

LRESULT CQV_ListBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    RECT client{};
    ::GetClientRect(GetSafeHwnd(), &client);
    ::FillRect(reinterpret_cast<HDC>(wParam), &client, Brush());
    // Refreshing here lets changes that repaint the background reach the bars without a call of
    // their own.
    UpdateScrollBars();
    return TRUE;
  }
  return CQVGUIAllocer<CListBox, 24>::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
