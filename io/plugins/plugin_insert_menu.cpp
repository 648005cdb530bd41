/*
 * Builds the plug-in insert menu as a tree of popups, shows it and gives back the command id
 * picked. Entries are spread over three levels: the top menu, the "VST FX" popup and its group
 * popups. Sub-menus are filled first and hung into their parents afterwards, from the groups
 * upward, since a parent's check mark depends on what its children hold.
 */
#include "io/plugins/plugin_insert_menu.h"

#include <map>
#include <string>
#include <vector>

#include "io/plugins/owner_plugin_slots.h"
#include "io/plugins/plugin_host_start.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/base/strings.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

constexpr int kNoEffectText = 1158;
// The height of a menu row, for the rows of a column.
constexpr int kMenuRowHeight = 17;

std::string NoEffectText() {
  return platform::HasStringTableText(kNoEffectText) ? platform::StringTableText(kNoEffectText) : "No effect";
}

// One menu being filled: its items so far, for the column breaks.
struct Column {
  HMENU menu = nullptr;
  int items = 0;
  bool checked = false;  // holds the current effect
};

void Append(Column* c, UINT flags, UINT_PTR id, const char* text, int rows) {
  // The test runs before the count goes up, so with rows at 3 the items 0 to 2 fill the first
  // column and item 3 opens the second.
  if (rows > 0 && c->items > 0 && c->items % rows == 0) flags |= MF_MENUBARBREAK;
  (void)::AppendMenu(c->menu, flags, id, text);
  ++c->items;
}

}  // namespace

HMENU BuildPluginInsertMenu(int menuType, int replacePosition, const std::string& current, int rows) {
  const int owner = menuType & 0xFF;
  const bool replace = (menuType & (kInsertMenuReplace | kInsertMenuReplaceToo)) != 0 && replacePosition >= 0;
  Column top{::CreatePopupMenu()};
  if (top.menu == nullptr) return nullptr;
  // Marks at most one entry: top.checked doubles as the found flag of the whole tree, so a second
  // entry of the same name stays unchecked.
  auto check = [&](Column* c, const std::string& text) {
    const bool hit = !current.empty() && text == current && !top.checked;
    if (hit) c->checked = true;
    return hit ? MF_CHECKED : 0u;
  };
  if (replace) {
    const std::string none = NoEffectText();
    Append(&top, MF_STRING | check(&top, none), kNoEffectMenuCommand, none.c_str(), rows);
  }
  Column vst{};
  std::map<std::string, Column> groups;
  std::vector<std::string> groupOrder;
  if (owner == kInsertMenuTrack || owner == kInsertMenuMaster || owner == kInsertMenuObject) {
    VstPluginList& list = GetVstPluginList();
    if (!list.IsBuilt()) (void)list.Build(ProgramVstPluginFolders());
    for (int n = 0; const VstPluginListEntry* e = list.EffectEntry(n); ++n) {
      // The id carries the entry's list index, so the chosen command leads back to the entry;
      // entries past the last id of the range are left out.
      const UINT_PTR id = kFirstVstMenuCommand + static_cast<unsigned>(n);
      if (id > kLastVstMenuCommand) break;
      Column* into = nullptr;
      if ((e->flags & kVstEntryMaker) != 0) {
        into = &top;
      } else {
        if (vst.menu == nullptr) vst.menu = ::CreatePopupMenu();
        into = &vst;
        if (!e->group.empty()) {
          auto it = groups.find(e->group);
          // Once the limit is reached, entries of a new group land directly in the "VST FX" popup,
          // while groups already made go on growing.
          if (it == groups.end() && static_cast<int>(groups.size()) < kMostInsertMenuGroups) {
            it = groups.emplace(e->group, Column{::CreatePopupMenu()}).first;
            groupOrder.push_back(e->group);
          }
          if (it != groups.end()) into = &it->second;
        }
      }
      const UINT flags = MF_STRING | check(into, e->name);
      if (flags & MF_CHECKED) top.checked = true;
      Append(into, flags, id, e->name.c_str(), rows);
    }
  }
  bool vstChecked = vst.checked;
  // The map sorts by name; groupOrder keeps the order in which the list first named each group.
  // Appending here puts the groups below the loose entries.
  for (const std::string& g : groupOrder) {
    Column& c = groups[g];
    vstChecked = vstChecked || c.checked;
    Append(&vst, MF_POPUP | (c.checked ? MF_CHECKED : 0u), reinterpret_cast<UINT_PTR>(c.menu), g.c_str(), rows);
  }
  if (vst.menu != nullptr && vst.items > 0) {
    Append(&top, MF_POPUP | (vstChecked ? MF_CHECKED : 0u), reinterpret_cast<UINT_PTR>(vst.menu), "VST FX", rows);
  } else if (vst.menu != nullptr) {
    ::DestroyMenu(vst.menu);
  }
  if (top.items == 0) {
    ::DestroyMenu(top.menu);
    return nullptr;
  }
  return top.menu;
}

unsigned ShowPluginInsertMenu(HWND owner, int x, int y, int menuType, int replacePosition,
                              const std::string& current) {
  RECT work{};
  int rows = 0;
  // A height of 1040 gives 61 rows; if the query fails, rows stays 0 and the menu remains one
  // column.
  if (::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) && work.bottom > work.top)
    rows = (work.bottom - work.top) / kMenuRowHeight;
  HMENU menu = BuildPluginInsertMenu(menuType, replacePosition, current, rows);
  if (menu == nullptr) return 0;
  const unsigned chosen =
      static_cast<unsigned>(::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0,
                                             owner, nullptr));
  ::DestroyMenu(menu);
  return chosen;
}

}  // namespace rx
