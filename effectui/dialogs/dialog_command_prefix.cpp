/*
 * Tests a command in a fixed order and stops at the first match, so the caller learns whether it
 * is finished, belongs to the base or is a click of its own. Callbacks left empty and a null
 * preset list drop their tests.
 */
#include "effectui/dialogs/dialog_command_prefix.h"

#include "effectui/dynamics/dialog_fields.h"
#include "effectui/services/effect_preset_list.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"

namespace df = dialog_fields;

CommandRoute RouteDialogCommand(HWND d, WPARAM wParam, const DialogCommandPrefix& p) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (!p.ready) return CommandRoute::kBase;
  // Filling an edit raises EN_CHANGE too; while busy it ends here and never reaches fieldChanged.
  if (p.busy && id != IDOK && id != IDCANCEL) return CommandRoute::kDone;
  if (code == EN_KILLFOCUS && p.fieldLeft) {
    p.fieldLeft(id);
    return CommandRoute::kDone;
  }
  if (code == EN_CHANGE && p.fieldChanged) {
    p.fieldChanged(id);
    return CommandRoute::kDone;
  }
  const auto showList = [&] { df::ShowPresetList(d, p.listId, p.deleteId, *p.presets); };
  if (code == CBN_SELCHANGE) {
    if (p.listChosen && p.listChosen(id)) return CommandRoute::kDone;
    if (p.presets != nullptr && id == p.listId) {
      p.presets->Choose(df::ChosenEntry(d, p.listId));
      // Shown before afterChoice runs, so that callback meets the new choice already in the
      // controls.
      showList();
      if (p.afterChoice) p.afterChoice();
      return CommandRoute::kDone;
    }
  }
  if (code != BN_CLICKED) return CommandRoute::kBase;
  // Button ids left unset are 0, so a command with id 0 must not be compared with them.
  if (p.presets != nullptr && !p.ownButtons && id != 0) {
    if (id == p.loadId) {
      p.presets->OnLoadPreset();
      showList();
      return CommandRoute::kDone;
    }
    if (id == p.saveId) {
      p.presets->OnSavePreset();
      showList();
      return CommandRoute::kDone;
    }
    if (id == p.deleteId) {
      (void)p.presets->OnDeletePreset();
      showList();
      return CommandRoute::kDone;
    }
  }
  return CommandRoute::kOwn;
}
