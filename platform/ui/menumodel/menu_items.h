#pragma once
// The records behind the menu handles: what the menu functions of
// platform/ui/menu/menu.h keep for each menu, shared by the model
// (menu_model.cpp, no window code) and the popup window that shows a menu.
// Handles are valid on the thread that made them; the model takes no lock.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/menu/menu_constants.h"

namespace rx::ui::menu {

struct Item {
  UINT flags = 0;  // MF_ type and state bits, without MF_BYPOSITION
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;
  uintptr_t data = 0;  // owner-drawn items
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
  UINT defaultItem = static_cast<UINT>(-1);
};

inline constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
inline constexpr UINT kTypeBits = MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_POPUP | MF_MENUBARBREAK |
                                  MF_MENUBREAK | MF_HELP | MFT_RADIOCHECK;

// The menu of a handle; null for one that is not (or no longer) a menu.
Menu* Get(HMENU h);
inline bool Enabled(const Item& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }
inline bool Selectable(const Item& it) { return !(it.flags & MF_SEPARATOR); }

}  // namespace rx::ui::menu
