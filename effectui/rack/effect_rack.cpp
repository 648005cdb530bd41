#include "effectui/rack/effect_rack.h"

#include "effectui/services/effdlg_registry.h"

namespace rx {

namespace {
bool shown = false;
int refreshes = 0;
}  // namespace

BOOL ShowEffectRack(int, int, int, int) {
  shown = true;
  refreshes = 0;
  SetRackModuleOpener(&ShowEffectRackModule);
  return TRUE;
}

bool IsEffectRackShown() { return shown; }
int EffectRackEffectCount() { return 0; }
void CloseEffectRack() {
  shown = false;
  refreshes = 0;
  SetRackModuleOpener(nullptr);
}

void CountEffectRackRefresh() {
  if (shown) ++refreshes;
}

int EffectRackRefreshCount() { return refreshes; }

int ShowEffectRackModule(EffectDialogContext* request, int) {
  if (!shown || request == nullptr || request->chainSlot == nullptr) return -1;
  // No module is built into the rack yet.
  return -1;
}

}  // namespace rx
