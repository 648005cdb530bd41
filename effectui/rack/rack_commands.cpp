/*
 * Turns a project-window command number into a call on the effect section's page 0 or 1, or on the
 * file list of a load or save menu, and hands what remains to RefuseUnbuiltCommand.
 */
#include "effectui/rack/rack_commands.h"

#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/rack_popup_kind.h"
#include "effectui/rack/rack_settings_file.h"
#include "engine/services/unbuilt_commands.h"

namespace rx {

int RunRackCommand(ProjektInfo*, int commandId) {
  switch (commandId) {
    case 33938: SelectAudioFXSection(0); return 1;
    case 33939: SelectAudioFXSection(1); return 1;
    case 33940: SelectAudioFXSection(2); return 1;
    case 33773: LoadChainFileForPage(0, -1); return 1;
    case 33946: LoadChainFileForPage(1, -1); return 1;
    case 33774: SaveChainFileForPage(0, -1); return 1;
    case 33947: SaveChainFileForPage(1, -1); return 1;
    case 39689: OpenRackForPage(0, -1); return 1;
    case 39690: OpenRackForPage(1, -1); return 1;
    case 33949: ResetPageChain(-1); return 1;
    default: break;
  }
  // The items of a load/save menu's file list, while that list is the
  // last popup the program showed.
  if (commandId >= kRackPopupFirstId && commandId <= kRackPopupLastId) {
    // The id range alone does not identify the menu, so the kind of popup decides: kind 13 with
    // the fifth id of the range calls AudioFXFileMenuCommand(1, 4). Without the hook, kind 0 falls
    // through to the refusal.
    auto popupKind = GetAudioFXPageAreaHooks().popupCommandKind;
    const int kind = popupKind != nullptr ? popupKind() : 0;
    if (kind == 12 || kind == 13) {
      AudioFXFileMenuCommand(kind - 12, commandId - kRackPopupFirstId);
      return 1;
    }
  }
  return RefuseUnbuiltCommand("The effect rack's files and pages", commandId);
}

}  // namespace rx
