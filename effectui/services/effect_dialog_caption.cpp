/*
 * Reads up to 511 characters of a window's caption, lets EffectDialogCaption work the effect's
 * place into them, and writes the result back.
 */
#include "effectui/services/effect_dialog_caption.h"

#include <string>

#include "engine/mixing/effect_slots.h"
#include "platform/ui/win/winapi.h"

namespace rx {

void SetEffectDialogCaption(HWND dialog, int kind, int number, ::CAudioEffect* effect) {
  if (dialog == nullptr) return;
  char caption[512] = {};
  (void)GetWindowText(dialog, caption, sizeof caption);
  (void)SetWindowText(dialog, EffectDialogCaption(caption, kind, number, effect).c_str());
}

}  // namespace rx
