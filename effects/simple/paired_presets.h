#pragma once
// Effects of the master chain the rack treats as pairs: reverb with echo,
// graphic with parametric equaliser, multiband dynamics with the id-400
// dynamics. Preset c on the first of a pair applies a combined row to both.
#include <cstdint>

#include "effects/framework/audio_effect.h"

struct PairPresetRow {
  int32_t on;      // non-zero switches the effect on
  int32_t bypass;  // non-zero bypasses it
  int32_t preset;  // -1 applies none
};

// The rows of a family id (21 and 40 share one table); null when none.
const PairPresetRow* GetPairPresetTable(int32_t familyId, int* rows);
// The partner of an effect id (taken on its family), 0 for none.
int32_t GetPairedEffectId(AudioEffectId id);
// The first member of the chain with the partner id (search flag 8).
CAudioEffect* FindPairedEffect(CAudioEffect* effect, CAudioEffect* chain);
// The partner's switched-off bit follows the effect's.
void SyncPairedEffectSwitch(CAudioEffect* effect, CAudioEffect* chain, CAudioEffect* partner);
void ApplyPairedPreset(int preset, CAudioEffect* effect, CAudioEffect* partner);
void ApplyPairedPresetById(int preset, CAudioEffect* chain, AudioEffectId id);
