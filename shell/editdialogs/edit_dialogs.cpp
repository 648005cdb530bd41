#include "shell/editdialogs/edit_dialogs.h"

#include "engine/edit/edit_notify.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/normalise.h"
#include "shell/editdialogs/filter_dialog.h"
#include "shell/editdialogs/normalise_dialog.h"
#include "shell/editdialogs/track_list_window.h"

namespace rx {

void InstallEditDialogs() {
  (void)SetNormaliseDialogStep(RunNormaliseSettingsDialog);
  (void)SetFilterDialogStep(RunFilterDialog);
  // The track list follows the marker edits made elsewhere and the playback.
  EditNotifyHooks& h = GetEditNotifyHooks();
  h.refreshMarkerManager = RefreshMarkerManager;
  h.markerManagerFollow = SelectTrackInMarkerManager;
}
void RemoveEditDialogs() {
  (void)SetNormaliseDialogStep({});
  (void)SetFilterDialogStep({});
  EditNotifyHooks& h = GetEditNotifyHooks();
  h.refreshMarkerManager = nullptr;
  h.markerManagerFollow = nullptr;
}

}  // namespace rx
