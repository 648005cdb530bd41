/*
 * Connects the offline FFT filter and dehisser dialogs to the effect system: it installs the
 * processors, the message hook and the fills, then registers one dialog step per effect kind.
 */
#include "effectui/spectral/fft_dialog_steps.h"

#include "effects/dsp/offline_fft_entries.h"
#include "effectui/spectral/offline_dehisser_dialog.h"
#include "effectui/spectral/offline_filter_dialog.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/core/failure.h"
#include "effects/dsp/offline_fft_run.h"

void InstallOfflineSpectralDialogs() {
  InstallOfflineSpectralProcessors();
  SpectralRunHooks hooks;
  hooks.message = [](const char* text) { (void)rx::ShowMessageText(text, 0); };
  SetSpectralRunHooks(hooks);
  InstallOfflineSpectralFills();
  // Adapts a dialog function to the step signature. A return of exactly 1 counts as OK; the two
  // integer arguments are ignored.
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
