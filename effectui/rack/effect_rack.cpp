/*
 * Keeps whether the effect rack is shown and how many refreshes came since it opened, installs the
 * audio FX rack's hooks on opening and removes them on closing, and hands module requests to the
 * modal rack.
 */
#include "effectui/rack/effect_rack.h"

#include "effectui/rack/audio_fx_rack.h"
#include "effects/framework/effdlg_registry.h"

namespace rx {

namespace {
bool shown = false;
int refreshes = 0;
}  // namespace

BOOL ShowEffectRack(int, int, int, int) {
  shown = true;
  refreshes = 0;
  InstallAudioFXRackHooks(true);
  return TRUE;
}

bool IsEffectRackShown() { return shown; }
int EffectRackEffectCount() { return 0; }
void CloseEffectRack() {
  shown = false;
  refreshes = 0;
  CloseAudioFXRack();
  InstallAudioFXRackHooks(false);
}

void CountEffectRackRefresh() {
  // A refresh that arrives while the rack is closed is not counted.
  if (shown) ++refreshes;
}

int EffectRackRefreshCount() { return refreshes; }

int ShowEffectRackModule(EffectDialogContext* request, int module) {
  if (request == nullptr || request->chainSlot == nullptr) return -1;
  return OpenAudioFXRackForModule(request->chainSlot, static_cast<TModuleID>(module), TRUE);
}

}  // namespace rx
