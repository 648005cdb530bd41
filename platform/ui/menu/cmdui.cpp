// CMenu and the command user-interface updates.
#include "platform/ui/menu/cmdui.h"

#include <map>
#include <memory>
#include <string>

namespace {

// Temporary CMenu objects for handles nobody attached; dropped when their
// menu is gone.
std::map<HMENU, std::unique_ptr<CMenu>>& Temporaries() {
  // The function-local static is built on the first call, so the registry is ready whenever code
  // first asks for a wrapper. The map owns its CMenu objects: erasing an entry deletes the
  // wrapper.
  static std::map<HMENU, std::unique_ptr<CMenu>> t;
  return t;
}
// Holds plain pointers and owns nothing. Attach adds an entry, and Detach and the destructor take
// it out, so a lookup doesn't return a CMenu that has already been deleted.
std::map<HMENU, CMenu*>& Permanent() {
  static std::map<HMENU, CMenu*> p;
  return p;
}

void DropDeadTemporaries() {
  auto& t = Temporaries();
  for (auto it = t.begin(); it != t.end();) {
    if (!IsMenu(it->first)) {
      // Clearing the handle first makes the destructor that erase triggers skip both the
      // Permanent() lookup and DestroyMenu for a menu that no longer exists.
      it->second->m_hMenu = nullptr;
      it = t.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

CMenu::~CMenu() {
  // After Detach the handle is null, so a wrapper that gave its menu away destroys nothing here.
  if (m_hMenu) {
    Permanent().erase(m_hMenu);
    ::DestroyMenu(m_hMenu);
  }
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!IsMenu(menu)) return nullptr;
  // An attached CMenu takes precedence over a temporary one, so callers get the object, possibly
  // of a subclass, that owns the menu.
  if (auto p = Permanent().find(menu); p != Permanent().end()) return p->second;
  DropDeadTemporaries();
  // Indexing creates an empty slot for a new handle and finds the old one otherwise, so repeated
  // calls for a living menu return the same pointer.
  auto& slot = Temporaries()[menu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = menu;
  }
  return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
  // A CMenu holds one menu at a time. The caller must Detach or DestroyMenu before attaching
  // another, or this returns FALSE and changes nothing.
  if (m_hMenu || !IsMenu(menu)) return FALSE;
  m_hMenu = menu;
  Permanent()[menu] = this;
  return TRUE;
}

// Hands ownership back to the caller: the destructor will no longer destroy the menu. Returns null
// if nothing was attached.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) Permanent().erase(h);
  m_hMenu = nullptr;
  return h;
}

// The handle test comes before the system call, so no new menu is created that Attach would then
// refuse and nobody would own.
BOOL CMenu::CreateMenu() { return !m_hMenu && Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return !m_hMenu && Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id) {
  if (m_hMenu) return FALSE;
  HMENU h = ::LoadMenu(nullptr, id);
  return h && Attach(h);
}
BOOL CMenu::LoadMenu(const char* name) {
  if (m_hMenu) return FALSE;
  HMENU h = ::LoadMenu(nullptr, name);
  return h && Attach(h);
}
BOOL CMenu::DestroyMenu() {
  // Detaching first removes the registry entry and clears m_hMenu, so the destructor cannot
  // destroy the same menu a second time.
  HMENU h = Detach();
  return h ? ::DestroyMenu(h) : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* item) {
  return ::AppendMenu(m_hMenu, flags, idOrPopup, item);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* item) {
  return ::InsertMenu(m_hMenu, position, flags, idOrPopup, item);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* item) {
  return ::ModifyMenu(m_hMenu, position, flags, idOrPopup, item);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, check));
}
UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable));
}
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
  return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) {
  return ::SetMenuDefaultItem(m_hMenu, item, byPosition ? 1u : 0u);
}
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
int CMenu::GetMenuString(UINT item, char* buffer, int maxCount, UINT flags) const {
  return ::GetMenuString(m_hMenu, item, buffer, maxCount, flags);
}
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // The first call has no buffer and only asks for the length. For a 5-character label the buffer
  // gets 6 bytes to fit the terminator, and the resize afterwards drops that byte again.
  const int n = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  ::GetMenuString(m_hMenu, item, buf.data(), n + 1, flags);
  buf.resize(static_cast<size_t>(n));
  text = buf.c_str();
  return n;
}
CMenu* CMenu::GetSubMenu(int position) const {
  // An item without a sub-menu yields a null handle, which FromHandle turns into a null pointer.
  return FromHandle(::GetSubMenu(m_hMenu, position));
}
BOOL CMenu::GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition) const {
  return ::GetMenuItemInfo(m_hMenu, item, byPosition, info);
}
BOOL CMenu::SetMenuItemInfo(UINT item, const MENUITEMINFO* info, BOOL byPosition) {
  return ::SetMenuItemInfo(m_hMenu, item, byPosition, info);
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, const RECT* rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, wnd ? wnd->m_hWnd : nullptr, rect);
}

// ---- CCmdUI ---------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL on) {
  // Set before any early return, so DoUpdate sees that a handler decided, even for a popup item
  // where nothing is changed.
  m_bEnableChanged = TRUE;
  if (m_pMenu) {
    if (m_pSubMenu) return;  // popup items stay enabled
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    return;
  }
  if (m_pOther) {
    // A control losing the focus hands it on first, so it is not stranded.
    if (!on && CWnd::GetFocus() == m_pOther) {
      if (CWnd* parent = m_pOther->GetParent()) parent->SetFocus();
    }
    m_pOther->EnableWindow(on);
  }
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // A menu item has only two states, so an indeterminate 2 is shown as checked here, while a
    // button control receives the value unchanged.
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    return;
  }
  // The control is asked for its dialog code, because BM_SETCHECK has a meaning only for buttons;
  // other controls are left alone.
  if (m_pOther && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON))
    m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::SetRadio(BOOL on) {
  SetCheck(on ? 1 : 0);
  if (m_pMenu && !m_pSubMenu) {
    // Radio items show the bullet mark.
    MENUITEMINFO info;
    // Only the type is read and written back, so the check state that SetCheck has just set stays
    // untouched.
    info.fMask = MIIM_FTYPE;
    if (m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE)) {
      info.fType = on ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
      m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
    }
  }
}

void CCmdUI::SetText(const char* text) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1)) return;
    // ModifyMenu replaces the item's flags along with its text. The present state is carried over,
    // or a grayed or checked item would lose that state when its label changes.
    const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK |
                               MF_MENUBARBREAK | MF_DEFAULT | MFT_RADIOCHECK);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | keep, m_nID, text ? text : "");
    return;
  }
  if (m_pOther) m_pOther->SetWindowText(text ? text : "");
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target || m_nID == 0) return FALSE;
  // Both flags are reset on each call because UpdateMenuCmdUI reuses one object for a whole menu;
  // otherwise one item's answer would leak into the next.
  m_bEnableChanged = FALSE;
  m_bContinueRouting = FALSE;
  LRESULT r = 0;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, rx::ui::win::msgmap::kCmdUIRequest,
                                  reinterpret_cast<LPARAM>(this), &r);
  // A handler that called ContinueRouting counts as not having handled the item. If it also called
  // Enable, m_bEnableChanged still keeps the default below from overriding its choice.
  if (m_bContinueRouting) handled = FALSE;
  if (!handled && disableIfNoHandler && !m_bEnableChanged)
    Enable(rx::ui::win::HasCommandHandler(target, m_nID));
  return handled;
}

void UpdateMenuCmdUI(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler) {
  if (!target || !popup || !IsMenu(popup->m_hMenu)) return;
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = popup->GetMenuItemCount();
  // The index lives in the CCmdUI itself, since Enable, SetCheck and the others address the item
  // by this position.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;  // separators, popups
    state.m_pSubMenu = nullptr;
    // System commands (0xF000 and up) are the window's own.
    state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
    // A handler may have removed items.
    state.m_nIndexMax = popup->GetMenuItemCount();
  }
}

namespace rx::ui::win {
namespace {
// Only records what the update handlers say.
class ProbeCmdUI : public CCmdUI {
 public:
  // Starts as TRUE, so a command whose handlers never call Enable, or that has no handler, is
  // reported as enabled.
  BOOL enabled = TRUE;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(const char*) override {}
};
}  // namespace

BOOL IsCommandEnabled(CCmdTarget* target, UINT id) {
  if (!target) return FALSE;
  ProbeCmdUI probe;
  probe.m_nID = id;
  // Goes to OnCmdMsg directly instead of through DoUpdate, so a missing command handler does not
  // disable the probe.
  target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, msgmap::kCmdUIRequest, reinterpret_cast<LPARAM>(&probe),
                   nullptr);
  return probe.enabled;
}

BOOL HasCommandHandler(CCmdTarget* target, UINT id) {
  return target && target->OnCmdMsg(id, 0, msgmap::kCommandProbe, 0, nullptr);
}
}  // namespace rx::ui::win

// ---- The menu bar of a framework window -----------------------------------------------

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->GetSafeHmenu() : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
