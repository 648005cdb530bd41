/*
 * Sends to a dialog's control looked up by id for each message; a missing control answers CB_ERR,
 * like a failed combo-box message.
 */
#include "effectui/controls/list_combo_dialogs.h"

#include "effects/compute/list_combo.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/winapi.h"

namespace {

LRESULT SendToControl(HWND dialog, int id, UINT message, WPARAM w, LPARAM l) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessage(control, message, w, l) : CB_ERR;
}

}  // namespace

void InstallComboBoxListDialogs() { SetComboBoxListSender(&SendToControl); }
