#include "shell/editdialogs/edit_dialogs.h"

#include "engine/edit/normalise.h"
#include "shell/editdialogs/normalise_dialog.h"

namespace rx {

void InstallEditDialogs() { (void)SetNormaliseDialogStep(RunNormaliseSettingsDialog); }
void RemoveEditDialogs() { (void)SetNormaliseDialogStep({}); }

}  // namespace rx
