#include "shell/editdialogs/edit_dialogs.h"

#include "engine/edit/filter_kernels.h"
#include "engine/edit/normalise.h"
#include "shell/editdialogs/filter_dialog.h"
#include "shell/editdialogs/normalise_dialog.h"

namespace rx {

void InstallEditDialogs() {
  (void)SetNormaliseDialogStep(RunNormaliseSettingsDialog);
  (void)SetFilterDialogStep(RunFilterDialog);
}
void RemoveEditDialogs() {
  (void)SetNormaliseDialogStep({});
  (void)SetFilterDialogStep({});
}

}  // namespace rx
