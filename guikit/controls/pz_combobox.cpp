#include "guikit/controls/pz_combobox.h"

#include "platform/ui/ctl/control_constants.h"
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
  if (chosen < 0) return FALSE;
  if ((style_ & (kPZCB_DisableableText | kPZCB_Bitmaps)) && !IsItemEnabled(chosen)) {
    if (style_ & kPZCB_RevertDisabled) CComboBox::SetCurSel(lastValid_);
    return FALSE;
  }
  lastValid_ = chosen;
  lastReported_ = chosen;
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, PZCBN_SELECTED, static_cast<WPARAM>(chosen), 0);
  return TRUE;
}

BOOL PZ_ComboBox::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) OnUserSelection();
  return CComboBox::OnChildNotify(msg, wParam, lParam, result);
}

}  // namespace rx
