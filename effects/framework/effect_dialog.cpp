// Opening an effect's dialog through the effect.
#include "effects/framework/effdlg_registry.h"
#include "effects/framework/audio_effect.h"

namespace {
// The effect whose engine the dialog drives directly.
constexpr AudioEffectId kEngineDialogEffectId = 241;
}  // namespace

int CAudioEffect::OpenDialog(EffectDialogContext* context) { return OpenRegisteredEffectDialog(this, context); }

int CAudioEffect::OpenEffectDialog(EffectDialogContext* context) {
  AddCapabilityFlags(0x4);
  const int before = BeforeOpenDialog();
  if (before != -1 && before != 0) return afx::kNoMemory;
  if (!HasFlag(EFFECT_LOCAL_PLAYING)) {
    // A stopped effect previews with the stream of the chain it sits in.
    CAudioEffect* chain = context && context->chainSlot ? *context->chainSlot : nullptr;
    if (chain && chain != this && chain->GetStreamInfo().contextKind != -1) {
      const TAFXStreamInfo info = chain->GetStreamInfo();
      SetStreamInfo(&info, 0, true);
    }
    if (GetEffectId() == kEngineDialogEffectId)
      CreateEngine();
    else
      CreateEngineInterface();
  }
  const int result = OpenDialog(context);
  AfterOpenDialog();
  if (result == 1 || result == 2) SetSwitchFlags(GetSwitchFlags() | 0x400, false);
  return result;
}
