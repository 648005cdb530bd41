#include "engine/services/master_bus.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "effects/compute/dynamics_state.h"
#include "engine/core/records.h"
#include "engine/mixing/channel_eq.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/eq_handover.h"
#include "engine/mixing/plugin_block.h"
#include "engine/playback/mix_kernels.h"
#include "engine/services/eq_kernels.h"
#include "engine/services/mix_state.h"
#include "platform/dsp/eq_design.h"

namespace rx {

std::atomic<uint32_t> MixClipCount{0};

namespace {

std::atomic<MasterMixState*> g_playing{nullptr};
std::atomic<bool> g_suspended{false};
std::atomic<MasterSectionEditorOpener> g_opener{nullptr};

void DesignMasterEq(const MasterMixState* state, int32_t rate, ChannelEq* eq) {
  static_assert(sizeof(ChannelEq::bands) == sizeof(MasterMixState::eq) && sizeof(EqBand) == sizeof(MixEqBand));
  for (size_t i = 0; i < std::size(eq->bands); ++i) {
    eq->bands[i] = EqBandFromRecord(state->eq[i]);
    // The stored type word keeps other bits above its low byte.
    eq->bands[i].type &= 0xFF;
  }
  // The master EQ record has no output gain of its own.
  eq->outputGain = 0.0f;
  dsp::DesignEQBands(eq->bands, eq->sections, 4, rate > 0 ? rate : 44100);
}

// Audio thread: the set handed over for this section, when one is ready.
// Never waits: a set being written is taken at a later block.
void TakeMasterEq(MasterMixState* ms) { (void)TakeHandedOverEq(&ms->runEq); }

void ApplyVolumeFloat(MasterMixState* ms, float* v, int32_t frames) {
  for (int c = 0; c < 2; ++c) {
    const float f = ms->volumeFactor[c];
    if (std::fabs(f - 1.0f) <= 0.00001f) continue;
    for (int32_t i = 0; i < frames; ++i) v[2 * i + c] *= f;
  }
}

void ApplyVolume16(MasterMixState* ms, int16_t* v, int32_t frames) {
  for (int c = 0; c < 2; ++c) {
    if (ms->volumeFactor[c] == 1.0f) continue;
    // 16 fractional bits, as the mix's fixed-point kernels use.
    const int64_t m = static_cast<int64_t>(ms->volumeFactor[c] * 65536.0f);
    uint32_t clipped = 0;
    for (int32_t i = 0; i < frames; ++i) {
      int64_t y = (static_cast<int64_t>(v[2 * i + c]) * m) >> 16;
      if (y > 32767) {
        y = 32767;
        ++clipped;
      } else if (y < -32768) {
        y = -32768;
        ++clipped;
      }
      v[2 * i + c] = static_cast<int16_t>(y);
    }
    ms->overloads[c] += clipped;
    MixClipCount += clipped;
    // The master meters show a clip of the channel.
    AddClipCounts(c == 0 ? clipped : 0, c == 1 ? clipped : 0);
  }
}

// The stored records' flag bits the section reads while it plays.
constexpr uint32_t kMasterEqOff = 0x400000;
constexpr uint32_t kMasterTrackFxOff = 0x20;
constexpr uint32_t kMasterDistortionOn = 0x8;
constexpr uint32_t kMasterPluginsOn = 0x800;

bool SectionEffectsRun(const MasterMixState* ms) {
  return !ms->sectionEffectsOff && (ms->flags & kMasterTrackFxOff) == 0;
}

void RunEq(MasterMixState* ms, uint8_t* block, int32_t frames, bool isFloat) {
  TakeMasterEq(ms);
  if (!SectionEffectsRun(ms) || (ms->flags & kMasterEqOff) != 0) return;
  // Flat bands leave the block as it came (the float form would clean it).
  if (!EqBandsActive(ms->runEq.bands, 4)) return;
  if (isFloat)
    ProcessMasterEqFloat(&ms->runEq, reinterpret_cast<float*>(block), frames);
  else
    ProcessMasterEq16(&ms->runEq, reinterpret_cast<int16_t*>(block), frames);
}

void RunDistortion(MasterMixState* ms, uint8_t* block, int32_t frames, bool isFloat) {
  if (!SectionEffectsRun(ms) || (ms->dynamics.flags & kMasterDistortionOn) == 0) return;
  if (!DistortionActive(&ms->runDistortion)) return;
  if (isFloat)
    ProcessDistortionFloat(&ms->runDistortion, reinterpret_cast<float*>(block), frames, 2);
  else
    ProcessDistortion16(&ms->runDistortion, reinterpret_cast<int16_t*>(block), frames, 2);
}

// The master's plug-ins run at the pre slot, all of them, while they are
// switched on: the pre chain, the slot table's pre-fader group (its start),
// the post chain, then the rest of the table. The master's default chain
// has no post slot, so a plug-in the chain editor put under either header
// plays. The host is the chains' and the table's: without one the block
// passes as it came.
void RunPlugins(MasterMixState* ms, int slotId, uint8_t* block, int32_t frames, bool isFloat) {
  if (slotId != kSlotPluginPre || !SectionEffectsRun(ms) || (ms->flags & kMasterPluginsOn) == 0) return;
  const int32_t bytes = frames * (isFloat ? 8 : 4);
  const uint32_t format = isFloat ? 0u : kPluginTable16Bit;
  (void)ProcessPluginSlot(block, bytes, ms->pluginPre, isFloat);
  if (ms->dxChain != nullptr) (void)ProcessPluginSlotTable(ms->dxChain, block, frames, format | kPluginTablePreFader);
  (void)ProcessPluginSlot(block, bytes, ms->pluginPost, isFloat);
  if (ms->dxChain != nullptr) (void)ProcessPluginSlotTable(ms->dxChain, block, frames, format);
}

}  // namespace

void PrepareMasterSection(MasterMixState* state, int32_t sampleRate) {
  if (state == nullptr) return;
  const int32_t rate = sampleRate > 0 ? sampleRate : 44100;
  ChannelEq& eq = state->runEq;
  // A set handed over for an earlier play is older than the record.
  DiscardHandedOverEq(&state->runEq);
  DesignMasterEq(state, rate, &eq);
  ResetFilterStates(eq.sections, 4, 3);

  // The stored dynamics record is the settings' first words; the curve of
  // the last preparation is rebuilt in place, or dropped for amount 0.
  DynamicsSettings& d = state->runDistortion;
  DynamicsSettings settings{};
  static_assert(sizeof state->dynamics.params <= sizeof settings);
  std::memcpy(&settings, state->dynamics.params, sizeof state->dynamics.params);
  if (settings.Distortion == 0) ReleaseDynamicsCurve(&d);
  settings.distortionTable = d.distortionTable;
  settings.ownerFlags = static_cast<int32_t>(state->dynamics.flags);
  d = settings;
  SetupDynamicsState(&d, 2, rate, 0);
}

int PublishMasterEq(MasterMixState* state, int32_t sampleRate) {
  if (state == nullptr) return 0;
  ChannelEq designed{};
  DesignMasterEq(state, sampleRate, &designed);
  if (g_playing.load() != state) {
    // No block reads it: the running set is replaced in place.
    DiscardHandedOverEq(&state->runEq);
    ReplaceEqKeepingHistory(&state->runEq, designed);
    return 1;
  }
  // The table of waiting sets is large enough for every record of a
  // session; full, the set waits for the next preparation.
  return HandOverEq(&state->runEq, designed) ? 2 : 0;
}

void SetPlayingMasterSection(MasterMixState* state) { g_playing = state; }
MasterMixState* GetPlayingMasterSection() { return g_playing.load(); }
void WithdrawPlayingMasterSection(const MasterMixState* state) {
  MasterMixState* expected = const_cast<MasterMixState*>(state);
  (void)g_playing.compare_exchange_strong(expected, nullptr);
}
void SetMasterSectionSuspended(bool suspended) { g_suspended = suspended; }

int ProcessMasterFxSlot(int slotId, uint8_t* block, int32_t bytes, int sampleKind) {
  MasterMixState* ms = g_playing.load();
  if (!ms || !block || bytes <= 0 || g_suspended.load()) return 0;
  const bool isFloat = sampleKind == 2;
  const int32_t frames = bytes / (isFloat ? 8 : 4);
  switch (slotId) {
    case kSlotVolume:
      if (isFloat)
        ApplyVolumeFloat(ms, reinterpret_cast<float*>(block), frames);
      else
        ApplyVolume16(ms, reinterpret_cast<int16_t*>(block), frames);
      break;
    case kSlotEqualizer: RunEq(ms, block, frames, isFloat); break;
    case kSlotDistortion: RunDistortion(ms, block, frames, isFloat); break;
    case kSlotPluginPre:
    case kSlotPluginPost: RunPlugins(ms, slotId, block, frames, isFloat); break;
    // The remaining slots have no master-section effect (the master
    // dynamics is an effect of the master chain).
    default: break;
  }
  return 0;
}

int OpenMasterSectionEditor(int slot, ProjektInfo* arrangement) {
  if (!arrangement || arrangement->pi_Kind != kProjektVirtual) return -2;
  MasterSectionEditorOpener open = g_opener.load();
  if (!open) return -2;
  open(slot, arrangement);
  return 2;
}

void SetMasterSectionEditorOpener(MasterSectionEditorOpener opener) { g_opener = opener; }

}  // namespace rx
