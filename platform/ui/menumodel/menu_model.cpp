// The menu model: handles, items, sub-menus, check, enable and default
// states and owner-drawn items' data. No window code: the popup window that
// shows a menu lives in menu.cpp.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/menu/menu.h"
#include "platform/ui/menumodel/menu_items.h"

namespace rx::ui::menu {

namespace {

// Owns every menu, keyed by the handle's numeric value. Being a local static, it is built on first
// use, so menus can also be created during static initialization.
std::map<uintptr_t, std::unique_ptr<Menu>>& Menus() {
  static std::map<uintptr_t, std::unique_ptr<Menu>> m;
  return m;
}
uintptr_t g_nextMenu = 0x1000;

HMENU NewMenu(bool popup) {
  // Numbers go up and are not handed out again after a destroy, so a stale handle fails in Get
  // instead of naming a newer menu. The first handle is 0x1004.
  g_nextMenu += 4;
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  Menus()[g_nextMenu] = std::move(m);
  return reinterpret_cast<HMENU>(g_nextMenu);
}

// Finds an item by position or by command (searching sub-menus); returns
// the menu that holds it and its index.
bool Locate(HMENU h, UINT item, UINT flags, Menu** owner, size_t* index, int depth = 0) {
  Menu* m = Get(h);
  // The depth limit ends the recursion if sub-menus form a cycle, since MakeItem accepts any live
  // menu as a sub-menu.
  if (!m || depth > 32) return false;
  // A position refers to this menu alone; only a command search goes down into sub-menus.
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *owner = m;
    *index = item;
    return true;
  }
  // The order of the passes sets the priority: a plain item of this menu comes before one with the
  // same id in a sub-menu, and sub-menu handles come last. Separators are skipped because their
  // stored id of 0 would match a search for command 0.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if ((it.flags & MF_POPUP) && Locate(it.sub, item, flags, owner, index, depth + 1)) return true;
  }
  // A sub-menu handle is also found by command: it names its own item.
  for (size_t i = 0; i < m->items.size(); ++i) {
    if ((m->items[i].flags & MF_POPUP) && reinterpret_cast<uintptr_t>(m->items[i].sub) == item) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  return false;
}

// Builds the record for AppendMenu, InsertMenu and ModifyMenu. `out` is written only on success,
// so a failed call leaves the menu as it was.
bool MakeItem(UINT flags, UINT_PTR idOrPopup, const char* text, Item* out) {
  Item it;
  // Drops lookup bits such as MF_BYPOSITION, which callers pass in the same word.
  it.flags = flags & (kStateBits | kTypeBits);
  if (flags & MF_POPUP) {
    if (!Get(reinterpret_cast<HMENU>(idOrPopup))) return false;
    it.sub = reinterpret_cast<HMENU>(idOrPopup);
  } else {
    it.id = static_cast<UINT>(idOrPopup);
  }
  // Owner-drawn items keep the pointer itself as a number, so what it points to remains the
  // caller's to keep alive. Other text is copied.
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<uintptr_t>(text);
  else if (!(flags & (MF_SEPARATOR | MF_BITMAP)) && text) it.text = text;
  if (flags & MF_SEPARATOR) it.id = 0;
  *out = std::move(it);
  return true;
}

void DestroyTree(HMENU h, int depth = 0) {
  Menu* m = Get(h);
  if (!m || depth > 32) return;
  // The handles are collected first because erasing the menu frees its items. Erasing before
  // descending also ends a cycle: a menu met again is no longer found by Get.
  std::vector<HMENU> subs;
  for (const Item& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  Menus().erase(reinterpret_cast<uintptr_t>(h));
  for (HMENU s : subs) DestroyTree(s, depth + 1);
}

}  // namespace

// The pointer is valid until that menu is destroyed, so look it up again after a call that may
// destroy menus.
Menu* Get(HMENU h) {
  auto it = Menus().find(reinterpret_cast<uintptr_t>(h));
  return it == Menus().end() ? nullptr : it->second.get();
}

}  // namespace rx::ui::menu

using namespace rx::ui::menu;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!Get(menu)) return FALSE;
  DestroyTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return Get(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* item) {
  Menu* m = Get(menu);
  Item it;
  if (!m || !MakeItem(flags, idOrPopup, item, &it)) return FALSE;
  // From here on an attached sub-menu is destroyed together with this menu.
  m->items.push_back(std::move(it));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* item) {
  Menu* m = Get(menu);
  Item it;
  if (!m || !MakeItem(flags, idOrPopup, item, &it)) return FALSE;
  // A position equal to the count also appends. A command that is not found is no append: Locate
  // fails below and the answer is FALSE.
  if ((flags & MF_BYPOSITION) && position >= m->items.size()) {
    m->items.push_back(std::move(it));  // past the end (or -1): append
    return TRUE;
  }
  Menu* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  // Goes before the item found, which for a command may sit in a sub-menu; hence `owner` and not
  // `m`.
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(it));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, const char* item) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  Item it;
  // The new item is built before the old one is touched, so a dead sub-menu handle changes
  // nothing. The whole record is replaced: a checked item modified without MF_CHECKED ends up
  // unchecked.
  if (!MakeItem(flags, idOrPopup, item, &it)) return FALSE;
  Item& old = owner->items[index];
  // A sub-menu replaced by something else goes with it.
  if (old.sub && old.sub != it.sub) DestroyTree(old.sub);
  old = std::move(it);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  // Erasing the item drops only the handle. A removed sub-menu then has no parent to destroy it,
  // which becomes the caller's task.
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  // Copied before the erase, which destroys the item holding it.
  HMENU sub = owner->items[index].sub;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub) DestroyTree(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Get(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Get(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
    return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<size_t>(position)];
  // A separator answers 0, the id MakeItem gives it.
  return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Get(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return static_cast<UINT>(-1);
  const Item& it = owner->items[index];
  UINT state = it.flags & (kStateBits | kTypeBits);
  if (it.flags & MF_POPUP) {
    const int count = GetMenuItemCount(it.sub);
    // Replaces the bits above the low byte with the item count: a grayed sub-menu of 3 items gives
    // 0x311. Flags such as MF_DEFAULT or MF_OWNERDRAW are lost, so callers must test MF_POPUP
    // before reading high bits. A sub-menu already destroyed counts -1 and is shown as 0.
    state = (state & 0xFF) | (static_cast<UINT>(std::max(0, count)) << 8);
  }
  return state;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int maxCount, UINT flags) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &owner, &index)) return 0;
  const std::string& t = owner->items[index].text;
  // Without a usable buffer the answer is the full length in bytes, so a caller can size one with
  // an extra byte for the terminator.
  if (!buffer || maxCount <= 0) return static_cast<int>(t.size());
  // Leaves room for the terminator: "Open" with maxCount 3 stores "Op" and returns 2.
  const size_t n = std::min<size_t>(t.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, check, &owner, &index)) return static_cast<DWORD>(-1);
  Item& it = owner->items[index];
  const DWORD old = it.flags & MF_CHECKED;
  // `check` carries both the lookup mode and the new state. MF_UNCHECKED is 0, so the absence of
  // MF_CHECKED is what clears the mark.
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Menu* owner = nullptr;
  size_t index = 0;
  // -1 is also true as a BOOL, so callers must compare with it to detect a missing item. Otherwise
  // the result is the previous combination of the two bits, 0 to 3.
  if (!Locate(menu, item, enable, &owner, &index)) return -1;
  Item& it = owner->items[index];
  const BOOL old = static_cast<BOOL>(it.flags & (MF_GRAYED | MF_DISABLED));
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Menu* m = Get(menu);
  if (!m) return FALSE;
  bool found = false;
  if (flags & MF_BYPOSITION) {
    // Checking `last` against the count keeps every index of the loop valid.
    if (first > last || last >= m->items.size()) return FALSE;
    for (UINT i = first; i <= last; ++i) {
      Item& it = m->items[i];
      const bool on = i == check;
      // Each item in the range loses its check and only the chosen one gets it back. If `check`
      // lies outside the range, the range ends up unchecked and the result is FALSE.
      it.flags = (it.flags & ~MF_CHECKED) | (on ? (MF_CHECKED | MFT_RADIOCHECK) : 0);
      found = found || on;
    }
    return found ? TRUE : FALSE;
  }
  // By command, only this menu's own items are examined; unlike Locate, it does not enter
  // sub-menus.
  for (Item& it : m->items) {
    if ((it.flags & (MF_POPUP | MF_SEPARATOR)) || it.id < first || it.id > last) continue;
    const bool on = it.id == check;
    it.flags = (it.flags & ~MF_CHECKED) | (on ? (MF_CHECKED | MFT_RADIOCHECK) : 0);
    found = found || on;
  }
  return found ? TRUE : FALSE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  Menu* m = Get(menu);
  if (!m) return FALSE;
  // Cleared before the lookup, so a failed call leaves the menu without a default. An item of -1
  // asks for exactly that and succeeds.
  for (Item& it : m->items) it.flags &= ~MF_DEFAULT;
  if (item == static_cast<UINT>(-1)) return TRUE;
  Menu* owner = nullptr;
  size_t index = 0;
  // A command may be found inside a sub-menu, whose index means nothing in `m`; such a match is
  // refused.
  if (!Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index) || owner != m)
    return FALSE;
  m->items[index].flags |= MF_DEFAULT;
  return TRUE;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!info || !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index))
    return FALSE;
  const Item& it = owner->items[index];
  // MF_POPUP is kept out of the type because a sub-menu is reported through hSubMenu.
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.flags & (kTypeBits & ~MF_POPUP);
  if (info->fMask & MIIM_STATE) info->fState = it.flags & kStateBits;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    if (info->dwTypeData && info->cch > 0) {
      const size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = 0;
    }
    // Always the full length, even if the copy was cut: "Save" with cch 3 stores "Sa" and returns
    // 4. A first call with a null dwTypeData therefore tells the size needed, less the terminator.
    info->cch = static_cast<UINT>(it.text.size());
  }
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!info || !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index))
    return FALSE;
  Item& it = owner->items[index];
  // Handled first so that a dead handle fails before any field has changed. The replaced sub-menu
  // is not destroyed here, unlike in ModifyMenu, and MF_POPUP is kept in step with `sub`.
  if (info->fMask & MIIM_SUBMENU) {
    if (info->hSubMenu && !Get(info->hSubMenu)) return FALSE;
    it.sub = info->hSubMenu;
    it.flags = info->hSubMenu ? (it.flags | MF_POPUP) : (it.flags & ~MF_POPUP);
  }
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
    it.flags = (it.flags & ~(kTypeBits & ~MF_POPUP)) | (info->fType & (kTypeBits & ~MF_POPUP));
  // Replaces all state bits at once, so an fState of only MFS_CHECKED also enables the item and
  // drops its default mark.
  if (info->fMask & MIIM_STATE) it.flags = (it.flags & ~kStateBits) | (info->fState & kStateBits);
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  // Tests the flags after the type was written above, so turning an item into a separator or
  // owner-drawn one in this call leaves its text alone. A null dwTypeData empties the text of
  // other items.
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !(it.flags & (MF_SEPARATOR | MF_OWNERDRAW)))
    it.text = info->dwTypeData ? info->dwTypeData : "";
  return TRUE;
}
