#pragma once
// The caption of an effect's dialog names where its effect works: the
// mixer track, the master, the object, a destructive edit.
// User-interface thread only.
#include "platform/ui/wintypes.h"

class CAudioEffect;

namespace rx {

// Appends the context to the dialog's caption (" - Mixer Track 3"; kind 2
// adds the name of the object whose chain holds `effect`, kind 6 replaces
// the caption); a caption that already names its context is cut there
// first. Nothing without a dialog.
void SetEffectDialogCaption(HWND dialog, int kind, int number, ::CAudioEffect* effect);

}  // namespace rx
