#include "engine/mixing/track_slots.h"

#include <cmath>
#include <cstring>

#include "effects/chains/chain_core.h"
#include "engine/mixing/mix_chains.h"
#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "engine/core/locks.h"
#include "engine/mixing/channel_eq.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/mixing/eq_handover.h"
#include "engine/mixing/gain_kernels.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/output_conversion.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_phase.h"
#include "engine/output/multichannel_export.h"
#include "engine/playback/mix_kernels.h"
#include "engine/playback/track_meters.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/mixing/plugin_block.h"

namespace rx {

namespace {

// Non-finite and denormal values become 0, so that no later slot sees them.
void CleanBlock(float* block, int samples) { CleanFloatBlock(block, samples, 1); }

// The track's volume (71) or gain (72) word, stored as the gain - 32768:
// 0x7fff is unity, -32768 silence, 0 half the level.
float TrackLevelGain(int32_t level) { return static_cast<float>(level + 32768) / 65535.0f; }

void TrackLevelSlot(float* block, int samples, int32_t level) {
  if (level == 0x7fff) return;
  ApplyGainFloat(block, samples, TrackLevelGain(level), 1);
}

// Balance: the channel away from the pan side is attenuated.
void TrackBalanceSlot(float* block, int frames, int32_t pan) { MixStereoFloat(block, block, 2 * frames, pan, false); }

// The FX-insert chains of the track, each run in place on the block. Play
// start starts the chains globally; only those run. A chain meets the
// real-time stream itself and feeds its members, so a member added while
// play runs joins at the next block. The chain stays locked while it runs,
// so that an editor waits for the block instead of changing it under it;
// the block never waits for an editor: the chain's edits in play reach it
// as a whole new member list it takes at its start, and a chain whose lock
// another thread holds (a play stop, an edit made while no block came)
// leaves this block as it came. True when a chain processed the block.
bool RunTrackInserts(TrackMixSettings& tms, float* block, int32_t frames, int channels) {
  if (tms.fxChains == nullptr) return false;
  bool ran = false;
  const int32_t bytes = frames * channels * static_cast<int32_t>(sizeof(float));
  for (int32_t c = 0; c < tms.fxChainCount; ++c) {
    CAudioEffect* chain = tms.fxChains[c];
    if (chain == nullptr || !chain->HasFlag(EFFECT_GLOBAL_PLAYING)) continue;
    EffectTryLockScope lock(chain);
    if (!lock.Owns()) continue;
    // A chain that cannot start or run leaves the block as it came.
    if (chain->ProcessAsynch(reinterpret_cast<uint8_t*>(block), bytes, -1, nullptr, nullptr, nullptr) >= 0) ran = true;
  }
  return ran;
}

// A one-channel block spread in place to stereo frames (it has room for
// 2 x frames floats): the samples on `side` (0 left, 1 right), the other
// channel silent; side -1 puts them on both.
template <class T>
void SpreadOneChannel(T* block, int32_t frames, int side) {
  for (int32_t k = frames - 1; k >= 0; --k) {
    const T v = block[k];
    block[2 * k] = side == 1 ? T(0) : v;
    block[2 * k + 1] = side == 0 ? T(0) : v;
  }
}

// The channel `side` of stereo frames back into a one-channel block.
template <class T>
void TakeOneChannel(T* block, int32_t frames, int side) {
  for (int32_t k = 0; k < frames; ++k) block[k] = block[2 * k + side];
}

// The inserts of a one-channel block of a linked pair's half: the chains
// play stereo, so they get the samples on both channels and the left one
// comes back. Without the room to spread it the block passes as it is.
bool RunTrackInsertsOneChannel(TrackMixSettings& tms, float* block, int32_t frames, const TrackFxBlock* context) {
  if (context == nullptr || context->side < 0 || tms.fxChains == nullptr) return false;
  SpreadOneChannel(block, frames, -1);
  const bool ran = RunTrackInserts(tms, block, frames, 2);
  TakeOneChannel(block, frames, 0);
  return ran;
}

// The aux sends of a one-channel block of a pair's half: the bus hears the
// samples on the half's own side.
void SendOneChannelToAuxBuses(ProjektInfo* project, SampleInfo* track, int32_t index, float* block,
                              int32_t frames, const TrackFxBlock* context, int postFader) {
  if (context->side < 0) return;
  SpreadOneChannel(block, frames, context->side);
  TrackFxBlock stereo = *context;
  stereo.buffer = block;
  stereo.offset = 0;
  stereo.channels = 2;
  SendToAuxBuses(project, track, index, &stereo, postFader);
  TakeOneChannel(block, frames, context->side);
}

}  // namespace

void PrepareTrackChainsForPlay(ProjektInfo* project, SampleInfo* track) {
  if (track == nullptr) return;
  TrackMixSettings& tms = track->si_MixSettings;
  if (tms.fxChains == nullptr) return;
  TAFXStreamInfo info;
  InitEffectStreamInfoRealtime(&info, project);
  PlayLock lock(1);
  for (int32_t c = 0; c < tms.fxChainCount; ++c) PrepareChainForStream(tms.fxChains[c], &info);
}

void ClearChannel(float* block, int channel, int frames, int stride) {
  if (block == nullptr) return;
  for (int i = 0; i < frames; ++i) block[static_cast<int64_t>(i) * stride + channel] = 0.0f;
}

namespace {

bool MasterSumsToMono(const ProjektInfo* project, const MasterMixState* master) {
  if (master == nullptr || (master->flags & kMasterMono) == 0) return false;
  return !IsMultichannelExportRunning() || (project != nullptr && (project->pi_Flags & kPiWaveView) != 0);
}

}  // namespace

void MasterMonoSumFloat(const ProjektInfo* project, const MasterMixState* master, float* block, int frames) {
  if (block == nullptr || !MasterSumsToMono(project, master)) return;
  for (int i = 0; i < frames; ++i) {
    const float m = (block[2 * i] + block[2 * i + 1]) * 0.5f;
    block[2 * i] = block[2 * i + 1] = m;
  }
}

void MasterMonoSum16(const ProjektInfo* project, const MasterMixState* master, int16_t* block, int frames) {
  if (block == nullptr || !MasterSumsToMono(project, master)) return;
  for (int i = 0; i < frames; ++i) {
    // The sum of two 16-bit values halved always fits.
    const auto m = static_cast<int16_t>((block[2 * i] + block[2 * i + 1]) / 2);
    block[2 * i] = block[2 * i + 1] = m;
  }
}

namespace {

// The track's volume (71) or gain (72) word on a 16-bit block without the
// mix's curve slot: 0x7fff is unity.
void TrackLevelSlot16(int16_t* block, int samples, int32_t level) {
  if (level == 0x7fff) return;
  ApplyGain16(block, samples, static_cast<int32_t>((static_cast<int64_t>(level + 32768) << 16) / 65535), 1);
}

// The plug-in slot object of slot 70 or 38 on the block: a stereo block as it
// is, a one-channel block of a pair's half spread to both channels in its
// room and its left channel taken back. True when the host changed it.
template <class T>
bool RunPluginSlotObject(void* slot, T* block, int32_t frames, int channels, const TrackFxBlock* context) {
  if (slot == nullptr) return false;
  constexpr bool kFloat = sizeof(T) == sizeof(float);
  const int32_t stereoBytes = frames * 2 * static_cast<int32_t>(sizeof(T));
  if (channels == 2) return ProcessPluginSlot(block, stereoBytes, slot, kFloat);
  if (context == nullptr || context->side < 0) return false;
  SpreadOneChannel(block, frames, -1);
  const bool changed = ProcessPluginSlot(block, stereoBytes, slot, kFloat);
  TakeOneChannel(block, frames, 0);
  return changed;
}

// Whether the echo's ring holds its delay in values of the block's type.
template <class T>
bool RingHolds(const EchoSettings& e) {
  return e.delaySamples > 0 && int64_t{e.bufferBytes} == static_cast<int64_t>(sizeof(T)) * e.delaySamples;
}

// The delay/reverb slot, on the block as it is (a one-channel block is a
// linked pair's half).
template <class T>
void RunTrackEcho(TrackMixSettings& tms, T* block, int32_t frames, int channels) {
  if constexpr (sizeof(T) == sizeof(float)) ProcessEchoFloat(&tms.echo, block, frames, channels, &tms.reverb, channels == 1 ? 1 : 0);
  else ProcessEcho16(&tms.echo, block, frames, channels, &tms.reverb, channels == 1 ? 1 : 0);
}

// Runs the slots from the cursor on; with lanes (float only), stops on a
// stereo EQ or dynamics slot that would run (the cursor stays on it). A
// one-channel block is frames consecutive samples.
template <class T>
LaneSlot RunSlots(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, T* block, int32_t frames,
                  TrackFxBlock* context, int cleaned, TrackSlotCursor* cursor, bool lanes) {
  constexpr bool kFloat = sizeof(T) == sizeof(float);
  const MasterMixState* master = GetPlayingMasterSection();
  if (project == nullptr || track == nullptr || master == nullptr || frames <= 0 || block == nullptr) {
    return LaneSlot::kNone;
  }
  TrackMixSettings& tms = track->si_MixSettings;
  const bool trackFxOff = (master->flags & kMasterTrackFxBypassed) != 0;
  const bool bypass = trackFxOff || (context != nullptr && context->bypass != 0);
  const int samples = frames * channels;
  const bool floatEngine = ProgramProcessesInFloat();
  // The curve slots work in the engine's format: a block in the other
  // format takes the fixed words.
  const bool engineFormat = floatEngine == kFloat;
  const bool stereoLanes = kFloat && lanes && channels == 2;
  auto cleanBlock = [&] {
    if constexpr (kFloat) CleanBlock(block, samples);
  };
  // Whether every value has passed the cleaner since the block last
  // changed: the EQ then leaves its input as it is, and the last pass
  // below is not needed. A 16-bit block has nothing to clean.
  bool& clean = cursor->clean;
  if (cursor->next < 0) {
    // An EQ the user interface edited since the last block comes in whole
    // before any slot of this block reads it.
    (void)TakeHandedOverEq(&tms.eq);
    // The phase switch turns the track's signal round before any slot
    // hears it (a surround track's panner does it for its own input).
    if (TrackBlockPhaseInverted(track)) {
      if constexpr (kFloat) {
        for (int s = 0; s < samples; ++s) block[s] = -block[s];
      } else {
        for (int s = 0; s < samples; ++s) block[s] = block[s] == -32768 ? int16_t(32767) : int16_t(-block[s]);
      }
    }
    // In lanes the first cleaning waits for the first slot that acts.
    if (!cleaned && !lanes) cleanBlock();
    cursor->unclean = !cleaned && lanes;
    clean = !cleaned;
    cursor->next = 0;
  }
  auto settle = [&] {
    if (cursor->unclean) cleanBlock();
    cursor->unclean = false;
  };
  auto changed = [&] {
    if (!cleaned) cleanBlock();
  };
  // The order holds at most 20 ids; one without its ending 0 stops there.
  for (int& k = cursor->next; k < kSlotOrderSize && tms.slotOrder[k] != 0; ++k) {
    switch (tms.slotOrder[k]) {
      case kFxSlotVolume:
      case kFxSlotGain: {
        const bool isGain = tms.slotOrder[k] == kFxSlotGain;
        const int32_t level = isGain ? tms.gain : tms.volume;
        const bool curve = !isGain && (track->si_MixFlags & kTrackVolumeCurveOn) != 0;
        if (level == 0x7fff && !curve) break;  // unity: the block is unchanged
        settle();
        // The mix is float in either engine, so the 16-bit engine's float
        // block takes the fixed words here.
        if (engineFormat && context != nullptr) {
          TrackVolumeSlot(context, isGain ? 1 : 0);
        } else if constexpr (kFloat) {
          TrackLevelSlot(block, samples, level);
        } else {
          TrackLevelSlot16(block, samples, level);
        }
        changed();
        break;
      }
      case kFxSlotPan:
        // A surround track is placed by its panner after the slots.
        if (channels != 2 || IsTrackSurround(nullptr, track)) break;
        settle();
        // A centred pan without a curve leaves the block as it is.
        if (tms.pan != 0 || (track->si_MixFlags & kTrackPanCurveOn) != 0) clean = false;
        if (engineFormat && context != nullptr) {
          TrackPanSlot(context);
        } else if constexpr (kFloat) {
          TrackBalanceSlot(block, frames, tms.pan);
        } else {
          if (tms.pan != 0) MixStereo16(block, block, 2 * frames, tms.pan, 0, true);
        }
        break;
      case kFxSlotAuxPre:
      case kFxSlotAuxPost:
        // The bus inputs hold float frames: a 16-bit block feeds none.
        if constexpr (kFloat) {
          if (!trackFxOff && context != nullptr) {
            settle();
            const int post = tms.slotOrder[k] == kFxSlotAuxPost ? 1 : 0;
            if (channels == 1) SendOneChannelToAuxBuses(project, track, index, block, frames, context, post);
            else SendToAuxBuses(project, track, index, context, post);
          }
        }
        break;
      case kFxSlotEq:
        if ((tms.flags & 0x400000) == 0 && !bypass) {
          if (stereoLanes) return LaneSlot::kEq;
          settle();
          if constexpr (kFloat) {
            if (clean) clean = ProcessCleanTrackEqFloat(&tms.eq, block, frames, channels, channels);
            else ProcessTrackEqFloat(&tms.eq, block, frames, channels, channels);
          } else {
            ProcessTrackEq16(&tms.eq, block, frames, channels, channels);
          }
        }
        break;
      case kFxSlotDynamics:
        if (!bypass && (tms.dynamics.ownerFlags & 0x400) != 0 && DynamicsAudible(&tms.dynamics, 0)) {
          if (stereoLanes) return LaneSlot::kDynamics;
          settle();
          if constexpr (kFloat) {
            ProcessDynamicsFloat(&tms.dynamics, block, frames, channels);
          } else if (channels == 1) {
            ProcessDynamics16Mono(&tms.dynamics, block, frames, 1);
          } else {
            ProcessDynamics16Stereo(&tms.dynamics, block, frames);
            // The stereo kernel counts in the general counter; the meters
            // read the left one.
            AddClipCounts(MixClipCount.exchange(0), 0);
          }
          changed();
        }
        break;
      case kFxSlotDelay:
        // The tracks' rings hold floats in either engine (the mix is float);
        // a ring of another layout is passed by, never read as this one.
        if (RingHolds<T>(tms.echo) && !bypass && tms.echo.feedback != 0 && (tms.echo.flags & kEchoOn) != 0) {
          settle();
          RunTrackEcho(tms, block, frames, channels);
          changed();
        }
        break;
      case kFxSlotDistortion:
        if (!bypass && (tms.dynamics.ownerFlags & 0x8) != 0 && DistortionActive(&tms.dynamics)) {
          settle();
          if constexpr (kFloat) ProcessDistortionFloat(&tms.dynamics, block, frames, channels, 1);
          else ProcessDistortion16(&tms.dynamics, block, frames, channels, 1);
          changed();
        }
        break;
      case kFxSlotPluginPre:
      case kFxSlotPluginPost:
        // The plug-in host runs the slot object, then the slot table (its
        // pre-fader group at 70, the rest at 38); without a host both pass
        // the block.
        if ((tms.flags & kTrackPluginsOn) != 0 && !bypass) {
          const bool pre = tms.slotOrder[k] == kFxSlotPluginPre;
          if ((pre ? tms.pluginPre : tms.pluginPost) == nullptr && tms.dxChain == nullptr) break;
          settle();
          bool ran = RunPluginSlotObject(pre ? tms.pluginPre : tms.pluginPost, block, frames, channels, context);
          uint32_t flags = (pre ? kPluginTablePreFader : 0u) | (channels == 1 ? kPluginTableOneChannel : 0u);
          if constexpr (!kFloat) flags |= kPluginTable16Bit;
          if (tms.dxChain != nullptr && ProcessPluginSlotTable(tms.dxChain, block, frames, flags)) ran = true;
          if (ran) changed();
        }
        break;
      case kFxSlotInserts:
        // The insert chains play float (started so at play start).
        if constexpr (kFloat) {
          if (!bypass && tms.fxChains != nullptr) {
            settle();
            const bool ran = channels == 1 ? RunTrackInsertsOneChannel(tms, block, frames, context)
                                           : RunTrackInserts(tms, block, frames, channels);
            if (ran) changed();
          }
        }
        break;
      default:
        break;
    }
  }
  settle();
  if (!cleaned && !clean) cleanBlock();
  return LaneSlot::kNone;
}

// The clip counters around a whole run: a stereo track starts with all
// three at 0; a one-channel track counts into the left counter, and one on
// the right side moves its count to the right counter afterwards, the left
// counter getting back what it held.
class TrackClipScope {
 public:
  TrackClipScope(int32_t index, int channels, const TrackFxBlock* context) {
    if (channels != 1) {
      ResetClipCounts();
      MixClipCount.store(0);
      return;
    }
    right_ = context != nullptr && context->side >= 0 ? context->side == 1 : (index & 1) != 0;
    keptLeft_ = ClipCountLeft();
    const uint32_t r = ClipCountRight();
    ResetClipCounts();
    AddClipCounts(0, r);
  }
  ~TrackClipScope() {
    if (!right_) return;
    const uint32_t counted = ClipCountLeft(), r = ClipCountRight();
    ResetClipCounts();
    AddClipCounts(keptLeft_, r + counted);
  }
  TrackClipScope(const TrackClipScope&) = delete;
  TrackClipScope& operator=(const TrackClipScope&) = delete;

 private:
  bool right_ = false;
  uint32_t keptLeft_ = 0;
};

}  // namespace

void ProcessTrackFxFloat(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, float* block,
                         int32_t frames, TrackFxBlock* context, int cleaned) {
  TrackClipScope clips(index, channels, context);
  TrackSlotCursor cursor;
  (void)RunSlots(project, track, index, channels, block, frames, context, cleaned, &cursor, false);
}

void ProcessTrackFx16(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, int16_t* block,
                      int32_t frames, TrackFxBlock* context) {
  TrackClipScope clips(index, channels, context);
  TrackSlotCursor cursor;
  (void)RunSlots(project, track, index, channels, block, frames, context, 1, &cursor, false);
}

LaneSlot RunTrackSlots(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, float* block,
                       int32_t frames, TrackFxBlock* context, int cleaned, TrackSlotCursor* cursor) {
  return RunSlots(project, track, index, channels, block, frames, context, cleaned, cursor, true);
}

void FinishLaneEq(TrackSlotCursor* cursor, bool leavesClean) {
  cursor->clean = cursor->clean && leavesClean;
  cursor->unclean = false;
  ++cursor->next;
}

void FinishLaneDynamics(TrackSlotCursor* cursor) {
  cursor->unclean = false;
  ++cursor->next;
}

}  // namespace rx
