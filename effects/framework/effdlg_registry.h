#pragma once
// Which dialog opens for an effect kind. Dialog code registers an opener per
// effect id at start-up; an effect without a dialog of its own asks here.
// No Qt here: the effect framework includes this header.
#include "effects/framework/audio_effect.h"

// Opens the dialog of `effect` and answers as CAudioEffect::OpenDialog does:
// 1 or 2 when the dialog ended so that the effect counts as edited, 3 when it
// was cancelled, a negative result when it could not be opened.
using EffectDialogOpener = int (*)(CAudioEffect* effect, EffectDialogContext* context);

// Sets the opener of an effect id (null removes it); returns the one it
// replaced.
EffectDialogOpener RegisterEffectDialog(AudioEffectId id, EffectDialogOpener opener);
EffectDialogOpener FindEffectDialog(AudioEffectId id);
// The registered opener's answer, or -1 (no dialog) when the effect's id has
// none or there is no effect.
int OpenRegisteredEffectDialog(CAudioEffect* effect, EffectDialogContext* context);

// The effect rack's modules that stand in for an engine effect's dialog
// (10 the dehisser, 11 the denoiser, 13 the brilliance). The rack installs
// its opener while it exists; the answer is the rack's result, -1 without a
// request, without a rack or when the request names no effect chain.
using RackModuleOpener = int (*)(EffectDialogContext* request, int module);
// Returns the opener it replaced; null removes it.
RackModuleOpener SetRackModuleOpener(RackModuleOpener opener);
int ShowRackModule(EffectDialogContext* request, int module);
