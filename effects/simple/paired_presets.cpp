/*
 * Looks up what a combined preset does to each effect of a pair and applies it. Pairing runs one
 * way, from the first effect to its partner, and the tables are built at compile time, one row per
 * preset number. An effect without its partner takes the preset directly.
 */
#include "effects/simple/paired_presets.h"

#include "effects/chains/chain_core.h"
#include "engine/services/effproc_playback.h"

using rx::GetEffectFamilyKind;

namespace {

// Rows 0 to 14 of the tables that differ by row.
template <typename Row>
struct Table {
  PairPresetRow rows[15];
  constexpr explicit Table(Row row) : rows{} {
    for (int c = 0; c < 15; ++c) rows[c] = row(c);
  }
};

// Rows 0 to 6 leave the effect on but bypassed with its preset untouched; later rows switch it off
// and load preset 0.
constexpr PairPresetRow ReverbEchoRow(int c) { return c < 7 ? PairPresetRow{1, 1, -1} : PairPresetRow{0, 0, 0}; }
constexpr PairPresetRow PresetRow(int c) { return {1, 0, c}; }
constexpr PairPresetRow FirstPresetRow(int) { return {1, 0, 0}; }
constexpr PairPresetRow LimiterRow(int c) {
  const bool bypass = c == 6 || c == 8 || c == 9 || c == 10 || c == 11 || c == 13 || c == 14;
  return {1, bypass ? 1 : 0, 4};
}

constexpr Table kReverbEcho(ReverbEchoRow);
constexpr Table kByPreset(PresetRow);
constexpr Table kFirstPreset(FirstPresetRow);
constexpr Table kLimiter(LimiterRow);

void ApplyRow(CAudioEffect* e, const PairPresetRow& row) {
  e->SetOn(row.on != 0, 0, false);
  e->SetBypass(row.bypass != 0, 0, false);
  if (row.preset >= 0) e->ApplyPreset(row.preset);
}

}  // namespace

const PairPresetRow* GetPairPresetTable(int32_t familyId, int* rows) {
  const PairPresetRow* table = nullptr;
  int n = 15;
  switch (familyId) {
    case 21:
    // Only 13 of the 15 rows are offered, so presets 13 and 14 change nothing on this pair.
    case 40: table = kReverbEcho.rows; n = 13; break;
    case 101: table = kByPreset.rows; break;
    case 102: table = kFirstPreset.rows; break;
    case 238: table = kByPreset.rows; break;
    case 400: table = kLimiter.rows; break;
    default: n = 0; break;
  }
  if (rows) *rows = n;
  return table;
}

int32_t GetPairedEffectId(AudioEffectId id) {
  switch (GetEffectFamilyKind(id)) {
    case 21: return 40;
    case 101: return 102;
    case 238: return 400;
    // The second effects of the pairs (40, 102, 400) land here too, so starting from one finds no
    // partner.
    default: return 0;
  }
}

CAudioEffect* FindPairedEffect(CAudioEffect* effect, CAudioEffect* chain) {
  if (!effect || !chain) return nullptr;
  const int32_t partner = GetPairedEffectId(effect->GetEffectId());
  if (partner == 0) return nullptr;
  chain->LockMembers();
  CAudioEffect* found = chain->FindEffect(partner, 8);
  // The lock covers only the search; the caller must keep the member alive while it uses the
  // pointer.
  chain->UnlockMembers();
  return found;
}

void SyncPairedEffectSwitch(CAudioEffect* effect, CAudioEffect* chain, CAudioEffect* partner) {
  if (!effect) return;
  if (!partner) partner = FindPairedEffect(effect, chain);
  if (!partner) return;
  const uint32_t off = effect->GetSwitchFlags() & 0x2u;
  // Only bit 0x2 is replaced; the partner's other switch flags stay as they were.
  partner->SetSwitchFlags((partner->GetSwitchFlags() & ~0x2u) | off, true);
}

void ApplyPairedPreset(int c, CAudioEffect* e, CAudioEffect* p) {
  if (!e) return;
  // The order of the arguments counts: `e` must be the first of the pair. Preset 3 on 101 with 102
  // gives the graphic equaliser preset 3 and the parametric one preset 0.
  if (p && GetEffectFamilyKind(p->GetEffectId()) == GetPairedEffectId(e->GetEffectId())) {
    if (c < 0) return;
    for (CAudioEffect* member : {e, p}) {
      int rows = 0;
      const PairPresetRow* table = GetPairPresetTable(GetEffectFamilyKind(member->GetEffectId()), &rows);
      if (table && c < rows) ApplyRow(member, table[c]);
    }
    return;
  }
  if (!e->IsOn()) e->SetSwitchFlags(e->GetSwitchFlags() & ~0x2u, true);
  e->ApplyPreset(c);
}

void ApplyPairedPresetById(int c, CAudioEffect* chain, AudioEffectId id) {
  if (!dynamic_cast<CAudioEffChain*>(chain)) return;
  chain->LockMembers();
  CAudioEffect* e = chain->FindEffect(id, 8);
  // Released before the partner search, which takes the member lock itself.
  chain->UnlockMembers();
  if (e) ApplyPairedPreset(c, e, FindPairedEffect(e, chain));
}
