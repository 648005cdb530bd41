/*
 * Connects the skin choice to the program settings and offers the arrangement skins in a popup
 * menu. StartArrangementSkin installs hooks that read and write the chosen names and post a
 * message to the main frame, then loads the arrangement skin; EndArrangementSkin undoes both.
 * ReloadArrangementSkin loads the skin named in the settings again and refreshes the arrangement
 * windows.
 */
#include "shell/frame/skin_choice_command.h"

#include <string>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/systembase.h"
#include "guikit/skin/skin_pictures.h"
#include "io/sctrl/arrange_skin.h"
#include "io/sctrl/skin_choice.h"
#include "io/services/mixer_menu_choices.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "shell/services/project_view.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

HWND MainFrame() {
  CWnd* frame = AfxGetMainWnd();
  return frame != nullptr ? frame->GetSafeHwnd() : nullptr;
}

// Returns a reference into the settings, so assigning to it changes the setting. Every kind except
// 0 gives the mixer's name, which is why the hooks check for 0 and 1 first.
std::string& ChosenName(int kind) { return kind == 0 ? Settings().VIPSkin : Settings().MixerSkin; }

void LoadChosenArrangementSkin() {
  (void)LoadArrangeSkin(GetBitmapsFolder().c_str(), Settings().VIPSkin.c_str());
}

}  // namespace

void StartArrangementSkin() {
  SkinChoiceHooks& h = GetSkinChoiceHooks();
  h.chosen = [](int kind) { return kind == 0 || kind == 1 ? ChosenName(kind) : std::string(); };
  h.choose = [](int kind, const std::string& name) {
    if (kind == 0 || kind == 1) ChosenName(kind) = name;
  };
  // Posted, not sent: the popup that chose is still being taken down.
  h.announce = [](int kind) {
    if (HWND frame = MainFrame()) (void)::PostMessage(frame, kSkinChosenMessage, WPARAM(kind), 0);
  };
  LoadChosenArrangementSkin();
}

void EndArrangementSkin() {
  UnloadArrangeSkin();
  GetSkinChoiceHooks() = SkinChoiceHooks{};
}

void ReloadArrangementSkin() {
  // The old skin goes before the new one is loaded, and the windows are refreshed last so that
  // they draw with the new one.
  UnloadArrangeSkin();
  LoadChosenArrangementSkin();
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p != nullptr; p = ListNextAs(p))
    (void)RefreshProjectWindow(p, 0);
}

bool IsSkinChoiceCommand(unsigned id) { return id == kCmdArrangementSkin; }

BOOL RunSkinChoiceCommand(unsigned id) {
  if (!IsSkinChoiceCommand(id)) return FALSE;
  HMENU menu = ::CreatePopupMenu();
  // TRUE even without a menu, because the id belongs to this command.
  if (menu == nullptr) return TRUE;
  const int count = FillSkinChoiceMenu(menu, GetBitmapsFolder(), 0);
  // The placeholder is greyed, and with a count of 0 the range test below accepts no id.
  if (count == 0) (void)::AppendMenu(menu, MF_STRING | MF_GRAYED, 0, "No arrangement skins");
  POINT at{0, 0};
  (void)::GetCursorPos(&at);
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(menu, TPM_LEFTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, MainFrame(), nullptr));
  ::DestroyMenu(menu);
  // TrackPopupMenu returns the chosen id, or 0 when the popup is dismissed. The id less
  // kSkinMenuFirst is the index: with five skins, kSkinMenuFirst + 2 selects index 2 and
  // kSkinMenuFirst + 5 is out of range.
  if (chosen >= static_cast<int>(kSkinMenuFirst) && chosen < static_cast<int>(kSkinMenuFirst) + count)
    (void)SelectSkinByIndex(nullptr, chosen - static_cast<int>(kSkinMenuFirst), kSkinOfProjects, 1, nullptr);
  return TRUE;
}

}  // namespace rx
