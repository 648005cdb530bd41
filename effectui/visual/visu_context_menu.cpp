/*
 * Keeps the analysers' context menu as a resource built in code, finds item texts in it by command
 * id and shows it over a window. Both the text lookup and the display register the menu first, so
 * either may be called before the other. A chosen command is not carried out here: it is posted to
 * the owner window as WM_COMMAND.
 */
#include "effectui/visual/visu_context_menu.h"

#include "effectui/analysers/visu_dlg.h"
#include "effectui/visual/visu_window.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

namespace {

// Everything hangs under one top popup, because ShowVisuContextMenu tracks submenu 0 of the loaded
// menu.
ui::dlg::MenuResource BuiltInMenu() {
  using ui::dlg::MenuCommand;
  using ui::dlg::MenuPopup;
  using ui::dlg::MenuSeparator;
  return {MenuPopup(
      "Oszi",
      {MenuCommand(33708, "Oscillograph"), MenuCommand(33709, "Phase correlation"), MenuCommand(33710, "Peak meter"),
       MenuCommand(33711, "Spectroscope"), MenuCommand(33719, "Spectrogramme"), MenuSeparator(),
       MenuPopup("Value Range / Display",
                 {MenuCommand(33717, "-90 dB Min"), MenuCommand(33716, "-60 dB Min"), MenuCommand(33715, "-30 dB Min"),
                  MenuCommand(33884, "-10 dB Min "), MenuSeparator(), MenuCommand(33931, "-6 dB Max"),
                  MenuCommand(33718, "0 dB Max"), MenuCommand(33714, "6 dB Max"), MenuSeparator(),
                  MenuCommand(33713, "Grid"), MenuCommand(33930, "Non-linear dB scale"),
                  MenuCommand(33836, "Show peak meter values"), MenuCommand(33855, "RMS")}),
       MenuPopup("Speed", {MenuCommand(33732, "Fast"), MenuCommand(33733, "Average"), MenuCommand(33734, "Slow"),
                           MenuSeparator(), MenuCommand(33862, "User defined...")}),
       MenuPopup("Peak hold",
                 {MenuCommand(33839, "Show peak hold"), MenuSeparator(), MenuCommand(33841, "Short peak hold time"),
                  MenuCommand(33840, "Long peak hold time"), MenuCommand(33848, "Permanent peak hold"),
                  MenuCommand(33843, "User defined..."), MenuSeparator(), MenuCommand(33850, "Quick peak decay"),
                  MenuCommand(33851, "Medium peak decay"), MenuCommand(33854, "Slow peak decay"),
                  MenuCommand(33853, "User defined...")}),
       MenuSeparator(), MenuCommand(33863, "Frequency bands...")})};
}

// Searches depth first and returns the first match. A popup itself never matches, but its entries
// are searched. The pointer leads into `items`, so it is valid only while that vector stays
// unchanged.
const ui::dlg::MenuResourceItem* FindItem(const std::vector<ui::dlg::MenuResourceItem>& items, UINT command) {
  for (const ui::dlg::MenuResourceItem& i : items) {
    if (!i.popup && i.id == command && (i.flags & MF_SEPARATOR) == 0) return &i;
    if (const ui::dlg::MenuResourceItem* found = FindItem(i.entries, command)) return found;
  }
  return nullptr;
}

}  // namespace

void RegisterVisuContextMenu() {
  ui::dlg::ResourceModule& program = ui::dlg::ProgramModule();
  // A menu already stored under this name is kept, which also makes repeated calls harmless.
  if (program.FindMenu(kVisuMenuName) == nullptr) program.AddMenu(kVisuMenuName, BuiltInMenu());
}

std::string VisuMenuText(UINT command) {
  RegisterVisuContextMenu();
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(kVisuMenuName);
  const ui::dlg::MenuResourceItem* item = menu != nullptr ? FindItem(*menu, command) : nullptr;
  return item != nullptr ? item->text : std::string();
}

UINT ShowVisuContextMenu(VisuWindow* window, POINT client) {
  if (window == nullptr || window->Dialog() == nullptr || window->GetSafeHwnd() == nullptr) return 0;
  RegisterVisuContextMenu();
  // The commands act on the window activated last: this one.
  window->Activate();
  HMENU menu = ::LoadMenu(nullptr, kVisuMenuName);
  if (menu == nullptr) return 0;
  // A popup belongs to its menu, so destroying `menu` below frees both.
  HMENU popup = ::GetSubMenu(menu, 0);
  POINT at = client;
  ::ClientToScreen(window->GetSafeHwnd(), &at);
  CWnd* main = AfxGetMainWnd();
  // Without a main window the analyser's own window receives the command.
  HWND owner = main != nullptr && main->GetSafeHwnd() != nullptr ? main->GetSafeHwnd() : window->GetSafeHwnd();
  // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, hence the
  // post below. A dismissed menu gives 0.
  const UINT chosen = popup != nullptr ? static_cast<UINT>(::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                                          at.x, at.y, 0, owner, nullptr))
                                       : 0;
  ::DestroyMenu(menu);
  // Posted, not sent: the command runs from the message loop after this function has returned.
  if (chosen != 0) ::PostMessage(owner, WM_COMMAND, chosen, 0);
  return chosen;
}

}  // namespace rx
