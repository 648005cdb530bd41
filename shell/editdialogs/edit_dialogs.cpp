#include "shell/editdialogs/edit_dialogs.h"

#include "engine/edit/edit_notify.h"
#include "engine/edit/filter_kernels.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/services/edit_presetmenu.h"
#include "guikit/controls/menu.h"
#include "engine/edit/normalise.h"
#include "io/cd/cd_layout.h"
#include "engine/edit/range_commands.h"
#include "platform/ui/win/app.h"
#include "shell/editdialogs/fade_window.h"
#include "shell/editdialogs/filter_dialog.h"
#include "shell/editdialogs/normalise_window.h"
#include "shell/editdialogs/remove_dc_dialog.h"
#include "shell/editdialogs/track_list_window.h"

namespace rx {

void InstallEditDialogs() {
  (void)SetNormaliseDialogStep(RunNormaliseSettingsDialog);
  (void)SetFilterDialogStep(RunFilterDialog);
  (void)SetFadeDialogStep([](ProjektInfo*) { return RunFadeDialog(AfxGetMainWnd()) == IDOK; });
  // The DC offset of a wave's range (also of a file opened as a wave view)
  // is measured and shown before it goes; objects of an arrangement take
  // the stored settings.
  (void)SetFxDialogStep(kFxDcOffset, [](ProjektInfo* project, int, int) {
    FxDialogAnswer a;
    a.ok = true;
    if (project != nullptr && (project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView) != 0)) {
      int64_t left = 0, right = 0;
      MarkedRangeOrAll(project, &left, &right);
      a.ok = RunRemoveDCDialog(project, left, right) != FALSE;
    }
    return a;
  });
  // The track list follows the marker edits made elsewhere and the playback.
  EditNotifyHooks& h = GetEditNotifyHooks();
  h.refreshMarkerManager = RefreshMarkerManager;
  h.markerManagerFollow = SelectTrackInMarkerManager;
  SetCdTrackListToggle([](ProjektInfo* p) { (void)ToggleMarkerManager(p, nullptr, nullptr, 1, nullptr); });
  // Preset menus built into the toolkit's owner-drawn menus draw their items.
  (void)SetOwnerDrawnMenuAppend([](HMENU menu, UINT flags, uintptr_t id, const char* text) {
    CDynMenu* dyn = CDynMenu::FromHandle(menu);
    return dyn != nullptr && dyn->AppendMenu(flags, static_cast<UINT>(id), text) != FALSE;
  });
}
void RemoveEditDialogs() {
  (void)SetNormaliseDialogStep({});
  (void)SetFilterDialogStep({});
  (void)SetFadeDialogStep({});
  (void)SetFxDialogStep(kFxDcOffset, {});
  EditNotifyHooks& h = GetEditNotifyHooks();
  h.refreshMarkerManager = nullptr;
  h.markerManagerFollow = nullptr;
  SetCdTrackListToggle({});
  (void)SetOwnerDrawnMenuAppend({});
}

}  // namespace rx
