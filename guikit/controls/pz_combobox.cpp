#include "guikit/controls/pz_combobox.h"

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {

int PZ_ComboBox::AddEnabledString(const char* text) {
  const int index = AddString(text);
  if (index >= 0) SetItemData(index, kPZCB_ItemEnabled);
  return index;
}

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
  if (lastValid_ < 0 && index >= 0 && index < GetCount() && IsItemEnabled(index)) lastValid_ = index;
  return CComboBox::SetCurSel(index);
}

BOOL PZ_ComboBox::OnUserSelection() {
  const int chosen = GetCurSel();
  lastReported_ = chosen;
  if (chosen < 0) return FALSE;
  if ((style_ & (kPZCB_DisableableText | kPZCB_Bitmaps)) && !IsItemEnabled(chosen)) {
    if (style_ & kPZCB_RevertDisabled) {
      // The last valid item itself disabled since: nothing valid is left.
      if (chosen == lastValid_) lastValid_ = -1;
      CComboBox::SetCurSel(lastValid_);
    }
    return FALSE;
  }
  lastValid_ = chosen;
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, PZCBN_SELECTED, static_cast<WPARAM>(chosen), 0);
  return TRUE;
}

void PZ_ComboBox::DrawItem(DRAWITEMSTRUCT* dis) {
  if (dis == nullptr || dis->hDC == nullptr) return;
  const int index = static_cast<int>(dis->itemID);
  const bool enabled = IsItemEnabled(index) != FALSE;
  const bool selected = enabled && (dis->itemState & ODS_SELECTED) != 0;
  HBRUSH background = ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  ::FillRect(dis->hDC, &dis->rcItem, background);
  if (index < 0 || index >= GetCount()) return;
  char text[256] = {};
  if (GetLBTextLen(index) < static_cast<int>(sizeof text)) GetLBText(index, text);
  const COLORREF colour = !enabled ? 0x808080 : ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  const COLORREF old = ::SetTextColor(dis->hDC, colour);
  ::SetBkMode(dis->hDC, TRANSPARENT);
  RECT r = dis->rcItem;
  r.left += 2;
  ::DrawText(dis->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  ::SetTextColor(dis->hDC, old);
}

BOOL PZ_ComboBox::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) OnUserSelection();
  return CComboBox::OnChildNotify(msg, wParam, lParam, result);
}

}  // namespace rx
