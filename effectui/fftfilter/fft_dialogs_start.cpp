#include "effectui/fftfilter/fft_dialogs_start.h"

#include "effects/dsp/offline_fft_entries.h"
#include "effectui/fftfilter/absorption_reduction.h"
#include "effectui/fftfilter/shaped_curves_editor.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/core/failure.h"
#include "engine/storage/progress.h"
#include "platform/base/userbridge.h"
#include "effects/dsp/offline_fft_run.h"

void InstallOfflineSpectralDialogs() {
  InstallOfflineSpectralProcessors();
  SpectralRunHooks hooks;
  hooks.message = [](const char* text) { (void)rx::ShowMessageText(text, 0); };
  // The run shows its progress and Esc may stop it; each run starts
  // unstopped, so an Esc in a preview does not cancel the OK after it.
  hooks.begin = [](int32_t textId, int64_t steps, int32_t a, int32_t b) {
    rx::ProcessRunFlag.store(1);
    rx::StartProgress(0, steps, textId, a, b, 0);
  };
  hooks.step = [](int64_t done) {
    if (!rx::platform::GetUserBridge().IsUiThread()) return;
    rx::SetProgress(done, true);
    rx::CheckUserAbortSimple();
  };
  hooks.end = [] { rx::EndProgress(); };
  SetSpectralRunHooks(hooks);
  InstallOfflineSpectralFills();
  auto step = [](int (*run)(rx::ProjektInfo*)) {
    return [run](rx::ProjektInfo* project, int, int) {
      rx::FxDialogAnswer a;
      a.ok = run(project) == 1;
      return a;
    };
  };
  (void)rx::SetFxDialogStep(rx::kFxFftFilter, step(RunOfflineFftFilterDialog));
  (void)rx::SetFxDialogStep(rx::kFxDehisser, step(RunOfflineDehisserDialog));
}
