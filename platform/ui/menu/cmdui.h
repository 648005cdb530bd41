#pragma once
// The framework's menu object and the command user-interface updates: CMenu
// wraps a menu handle; CCmdUI carries one item (a menu item or a control)
// through the ON_UPDATE_COMMAND_UI handlers of a command target. No Qt here.
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/cwnd.h"

class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();  // destroys the menu it still holds
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  // A CMenu for the handle, kept as long as the menu lives; null for an
  // invalid handle.
  static CMenu* FromHandle(HMENU menu);
  BOOL Attach(HMENU menu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }  // NOLINT

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // From a menu resource of the module stack.
  BOOL LoadMenu(UINT id);
  BOOL LoadMenu(const char* name);
  BOOL DestroyMenu();

  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* item = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  UINT CheckMenuItem(UINT item, UINT check);
  UINT EnableMenuItem(UINT item, UINT enable);
  BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
  BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuString(UINT item, char* buffer, int maxCount, UINT flags) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  BOOL GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition = FALSE) const;
  BOOL SetMenuItemInfo(UINT item, const MENUITEMINFO* info, BOOL byPosition = FALSE);
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, const RECT* rect = nullptr);

  // Owner-drawn items of a menu subclass.
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
};

// The notification code of the update requests in a command map.
constexpr int CN_UPDATE_COMMAND_UI = 0xFFFF;

class CCmdUI {
 public:
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;     // the menu of a menu item
  CMenu* m_pSubMenu = nullptr;  // the sub-menu of a popup item
  CWnd* m_pOther = nullptr;     // the control of a control item
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);  // 0 unchecked, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const char* text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Offers the item to `target`'s update handlers; TRUE when one handled it.
  // With `disableIfNoHandler` an item nobody updates and nobody handles is
  // disabled (frames do this for their menus and bars).
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler = FALSE);
};

// Updates every command item of `popup` through `target`'s
// ON_UPDATE_COMMAND_UI handlers: what a window does on WM_INITMENUPOPUP.
void UpdateMenuCmdUI(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler = FALSE);

namespace rx::ui::win {
// Whether the target's update handlers leave the command enabled (TRUE when
// no handler says).
BOOL IsCommandEnabled(CCmdTarget* target, UINT id);
// Whether a command handler for `id` exists along the target's route; no
// handler runs.
BOOL HasCommandHandler(CCmdTarget* target, UINT id);
}  // namespace rx::ui::win

namespace rx::ui::win::msgmap {
// Marks the update requests of DoUpdate: a control's WM_COMMAND whose
// notification code happens to be 0xFFFF carries a 32-bit wParam and never
// reaches an update handler as a CCmdUI.
inline constexpr WPARAM kCmdUIRequest = static_cast<WPARAM>(0x4355490000000000ull);
template <auto F>
LRESULT CmdUI(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  if (wp != kCmdUIRequest || !l) return 0;
  (Self<F>(w)->*F)(reinterpret_cast<CCmdUI*>(l));
  return 0;
}
template <auto F>
LRESULT InitMenuPopup(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(CMenu::FromHandle(reinterpret_cast<HMENU>(wp)),
                   LOWORD(static_cast<uintptr_t>(l)), HIWORD(static_cast<uintptr_t>(l)) ? TRUE : FALSE);
  return 0;
}
template <auto F>
LRESULT MenuSelect(CCmdTarget* w, UINT, WPARAM wp, LPARAM l, UINT) {
  (Self<F>(w)->*F)(LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(l));
  return 0;
}
}  // namespace rx::ui::win::msgmap

#define ON_UPDATE_COMMAND_UI(id, fn)                                        \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), \
   static_cast<UINT>(id), &::rx::ui::win::msgmap::CmdUI<&ThisClass::fn>},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn)                          \
  {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), \
   static_cast<UINT>(idLast), &::rx::ui::win::msgmap::CmdUI<&ThisClass::fn>},
#define ON_WM_INITMENUPOPUP() RX_MM(WM_INITMENUPOPUP, InitMenuPopup, OnInitMenuPopup)
#define ON_WM_MENUSELECT() RX_MM(WM_MENUSELECT, MenuSelect, OnMenuSelect)
