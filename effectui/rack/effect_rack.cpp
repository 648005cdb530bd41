#include "effectui/rack/effect_rack.h"

namespace rx {

namespace {
bool shown = false;
}  // namespace

BOOL ShowEffectRack(int, int, int, int) {
  shown = true;
  return TRUE;
}

bool IsEffectRackShown() { return shown; }
int EffectRackEffectCount() { return 0; }
void CloseEffectRack() { shown = false; }

}  // namespace rx
