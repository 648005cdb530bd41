/*
 * Keeps a combo box's per-item enabled state in one bit of the item data, beside the item's bitmap
 * handle when it has one, and draws the items itself. Items come in through the two add methods,
 * which set that bit. A user's choice arrives as a reflected selection change, goes through
 * OnUserSelection, and is either refused or recorded in lastValid_ and sent to the parent. The
 * largest bitmap size seen so far is shared state that sets the row heights and the text column.
 */
#include "guikit/controls/pz_combobox.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

// The bit has to be set here, because an item with item data 0 reads as disabled in IsItemEnabled.
int PZ_ComboBox::AddEnabledString(const char* text) {
  const int index = AddString(text);
  if (index >= 0) SetItemData(index, kPZCB_ItemEnabled);
  return index;
}

// Index -1 appends at the end, and unlike AddString the insertion does not sort. A negative result
// is the combo box's error code and is returned before any item data is touched.
int PZ_ComboBox::AddBitmapItem(HBITMAP bitmap, const char* text) {
  const int index = InsertString(-1, text ? text : "");
  if (index < 0) return index;
  // Handles keep bit 0x10000000 of their low word clear, so the item's
  // enabled bit and its bitmap share the item data.
  SetItemData(index, reinterpret_cast<uintptr_t>(bitmap) | kPZCB_ItemEnabled);
  BITMAP info{};
  if (bitmap && ::GetObject(bitmap, sizeof info, &info)) {
    largestWidth_ = std::max<int>(largestWidth_, info.bmWidth);
    largestHeight_ = std::max<int>(largestHeight_, info.bmHeight);
  }
  // Index -1 addresses the selection field. The loop then resets the earlier rows too, since a
  // taller bitmap raises the height for all: after bitmaps 16 and 24 high, rows go from 22 to 30.
  SetItemHeight(-1, UINT(largestHeight_ + 6));
  for (int i = 0; i < GetCount(); ++i) SetItemHeight(i, UINT(largestHeight_ + 6));
  return index;
}

HBITMAP PZ_ComboBox::ItemBitmap(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return reinterpret_cast<HBITMAP>(GetItemData(index) & ~kPZCB_ItemEnabled);
}

void PZ_ComboBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (!mis || !(style_ & kPZCB_Bitmaps)) return;
  mis->itemWidth = UINT(largestWidth_ + 2);
  mis->itemHeight = UINT(largestHeight_ + 2);
}

void PZ_ComboBox::DrawBitmapItem(DRAWITEMSTRUCT* dis) {
  // An empty selection field comes with an itemID of -1, so the cast gives a negative index: the
  // background is filled and nothing more is drawn.
  const int index = static_cast<int>(dis->itemID);
  const bool windowEnabled = IsWindowEnabled() != FALSE;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  if (windowEnabled) {
    HBRUSH background = ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    ::FillRect(dis->hDC, &dis->rcItem, background);
  }
  if (index < 0 || index >= GetCount()) return;
  const RECT& r = dis->rcItem;
  char text[256] = {};
  // The terminator must fit too, so 255 characters is the longest text fetched. A longer one
  // leaves the buffer empty and the item is drawn as a bare bitmap.
  if (GetLBTextLen(index) < static_cast<int>(sizeof text)) GetLBText(index, text);
  HBITMAP bitmap = ItemBitmap(index);
  BITMAP info{};
  const bool haveBitmap = bitmap && ::GetObject(bitmap, sizeof info, &info);
  auto blit = [&](int x, int y) {
    if (!haveBitmap) return;
    HDC memory = ::CreateCompatibleDC(dis->hDC);
    // The old object is selected back before the DC is deleted, as a bitmap can be selected into
    // only one DC at a time.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(dis->hDC, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  };
  const int height = r.bottom - r.top;
  if (text[0]) {
    // Placed by the largest bitmap, not by this one, so that pictures share a top edge and texts
    // share a left edge. In a row 30 high with a largest height of 24 the picture starts 3 below
    // the top.
    blit(r.left + 2, r.top + (height - largestHeight_) / 2);
    RECT t{r.left + largestWidth_ + 4, r.top, r.right, r.bottom};
    const COLORREF old = ::SetTextColor(dis->hDC, ::GetSysColor(selected && windowEnabled ? COLOR_HIGHLIGHTTEXT
                                                                                          : COLOR_WINDOWTEXT));
    const int oldMode = ::SetBkMode(dis->hDC, TRANSPARENT);
    ::DrawText(dis->hDC, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    ::SetBkMode(dis->hDC, oldMode);
    ::SetTextColor(dis->hDC, old);
  } else if (haveBitmap) {
    blit(r.left + (r.right - r.left - info.bmWidth) / 2, r.top + (height - info.bmHeight) / 2);
  }
}

// Changes the one bit and keeps the bitmap handle in the rest of the data. lastValid_ may still
// name an item disabled here; OnUserSelection deals with that.
void PZ_ComboBox::EnableItem(int index, BOOL enable) {
  if (index < 0 || index >= GetCount()) return;
  const uintptr_t data = GetItemData(index);
  SetItemData(index, enable ? (data | kPZCB_ItemEnabled) : (data & ~kPZCB_ItemEnabled));
}

BOOL PZ_ComboBox::IsItemEnabled(int index) const {
  if (index < 0 || index >= GetCount()) return TRUE;
  return (GetItemData(index) & kPZCB_ItemEnabled) ? TRUE : FALSE;
}

int PZ_ComboBox::SetCurSel(int index) {
  // Seeds the last valid choice only while there is none; after that a selection made by code does
  // not move it.
  if (lastValid_ < 0 && index >= 0 && index < GetCount() && IsItemEnabled(index)) lastValid_ = index;
  return CComboBox::SetCurSel(index);
}

BOOL PZ_ComboBox::OnUserSelection() {
  const int chosen = GetCurSel();
  lastReported_ = chosen;
  if (chosen < 0) return FALSE;
  // With neither style bit set, the enabled bit is not consulted and the choice stands.
  if ((style_ & (kPZCB_DisableableText | kPZCB_Bitmaps)) && !IsItemEnabled(chosen)) {
    if (style_ & kPZCB_RevertDisabled) {
      // The last valid item itself disabled since: nothing valid is left.
      if (chosen == lastValid_) lastValid_ = -1;
      // The base call skips the seeding in the override, and it raises no selection change, so
      // this does not come back here. A lastValid_ of -1 clears the selection.
      CComboBox::SetCurSel(lastValid_);
    }
    return FALSE;
  }
  // Stored before the parent is told: the message is synchronous, and a parent that asks
  // LastValidIndex inside it gets the new choice.
  lastValid_ = chosen;
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, PZCBN_SELECTED, static_cast<WPARAM>(chosen), 0);
  return TRUE;
}

void PZ_ComboBox::DrawItem(DRAWITEMSTRUCT* dis) {
  if (dis == nullptr || dis->hDC == nullptr) return;
  // A focus change only turns the inverting focus frame on or off; the
  // item under it stays as drawn.
  if (dis->itemAction == ODA_FOCUS) {
    ::DrawFocusRect(dis->hDC, &dis->rcItem);
    return;
  }
  if (style_ & kPZCB_Bitmaps) {
    DrawBitmapItem(dis);
    return;
  }
  const int index = static_cast<int>(dis->itemID);
  // Only the upper bound is tested. Index -1, the selection field without an item, goes on, and
  // IsItemEnabled counts it as enabled, so it is not greyed.
  if (index >= GetCount()) return;
  // A disabled window greys every item, as a disabled item is greyed; a
  // greyed item never shows as selected.
  const bool greyed = !IsWindowEnabled() || !IsItemEnabled(index);
  const bool selected = !greyed && (dis->itemState & ODS_SELECTED) != 0;
  const COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF colour = greyed ? 0x808080 : ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  HBRUSH background = ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  ::FillRect(dis->hDC, &dis->rcItem, background);
  // The selection field without an item shows the window's own text.
  char text[256] = {};
  if (index < 0) ::GetWindowText(m_hWnd, text, static_cast<int>(sizeof text));
  else if (GetLBTextLen(index) < static_cast<int>(sizeof text)) GetLBText(index, text);
  const COLORREF oldText = ::SetTextColor(dis->hDC, colour);
  const COLORREF oldBack = ::SetBkColor(dis->hDC, back);
  const int oldMode = ::SetBkMode(dis->hDC, OPAQUE);
  const RECT& r = dis->rcItem;
  ::ExtTextOut(dis->hDC, r.left + 2, r.top + 2, ETO_CLIPPED, &r, text, UINT(std::strlen(text)), nullptr);
  ::SetBkMode(dis->hDC, oldMode);
  ::SetBkColor(dis->hDC, oldBack);
  ::SetTextColor(dis->hDC, oldText);
}

BOOL PZ_ComboBox::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Runs before the base class passes the message on, so by then a refused choice has already been
  // put back.
  if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) OnUserSelection();
  return CComboBox::OnChildNotify(msg, wParam, lParam, result);
}

}  // namespace rx
