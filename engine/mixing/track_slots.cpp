#include "engine/mixing/track_slots.h"

#include <cmath>
#include <cstring>

#include "effects/chains/effect_chain.h"
#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "engine/core/locks.h"
#include "engine/mixing/channel_eq.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/mixing/gain_kernels.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/output_conversion.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/sample_kernels.h"
#include "engine/playback/track_meters.h"
#include "engine/services/master_section.h"
#include "engine/services/mix_state.h"

namespace rx {

namespace {

// Non-finite and denormal values become 0, so that no later slot sees them.
void CleanBlock(float* block, int samples) { CleanFloatBlock(block, samples, 1); }

// The track's volume (71) or gain (72) word: 0x7fff is unity.
void TrackLevelSlot(float* block, int samples, int32_t level) {
  if (level == 0x7fff) return;
  ApplyGainFloat(block, samples, static_cast<float>(level) / 32767.0f, 1);
}

// Balance: the channel away from the pan side is attenuated.
void TrackBalanceSlot(float* block, int frames, int32_t pan) { MixStereoFloat(block, block, 2 * frames, pan, false); }

// The FX-insert chains of the track, each run in place on the block. Play
// start starts the chains globally; only those run. A chain meets the
// real-time stream itself and feeds its members, so a member added while
// play runs joins at the next block. The chain stays locked while it runs,
// so that an editor waits for the block instead of changing it under it.
// True when a chain processed the block.
bool RunTrackInserts(TrackMixSettings& tms, float* block, int32_t frames, int channels) {
  if (tms.fxChains == nullptr) return false;
  bool ran = false;
  const int32_t bytes = frames * channels * static_cast<int32_t>(sizeof(float));
  for (int32_t c = 0; c < tms.fxChainCount; ++c) {
    CAudioEffect* chain = tms.fxChains[c];
    if (chain == nullptr || !chain->HasFlag(EFFECT_GLOBAL_PLAYING)) continue;
    EffectLockScope lock(chain, 1);
    // A chain that cannot start or run leaves the block as it came.
    if (chain->ProcessAsynch(reinterpret_cast<uint8_t*>(block), bytes, -1, nullptr, nullptr, nullptr) >= 0) ran = true;
  }
  return ran;
}


// A one-channel block spread in place to stereo frames (it has room for
// 2 x frames floats): the samples on `side` (0 left, 1 right), the other
// channel silent; side -1 puts them on both.
void SpreadOneChannel(float* block, int32_t frames, int side) {
  for (int32_t k = frames - 1; k >= 0; --k) {
    const float v = block[k];
    block[2 * k] = side == 1 ? 0.0f : v;
    block[2 * k + 1] = side == 0 ? 0.0f : v;
  }
}

// The channel `side` of stereo frames back into a one-channel block.
void TakeOneChannel(float* block, int32_t frames, int side) {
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
  for (int32_t c = 0; c < tms.fxChainCount; ++c) {
    CAudioEffect* chain = tms.fxChains[c];
    if (chain == nullptr || chain->HasFlag(EFFECT_GLOBAL_PLAYING)) continue;
    chain->SetProperty(4, info.format);
    chain->SetProperty(5, info.format);
    (void)chain->GlobalPlayStart(&info);
  }
}

void ClearChannel(float* block, int channel, int frames, int stride) {
  if (block == nullptr) return;
  for (int i = 0; i < frames; ++i) block[static_cast<int64_t>(i) * stride + channel] = 0.0f;
}

void MasterMonoSumFloat(const MasterMixState* master, float* block, int frames) {
  if (master == nullptr || block == nullptr || (master->flags & kMasterMono) == 0) return;
  for (int i = 0; i < frames; ++i) {
    const float m = (block[2 * i] + block[2 * i + 1]) * 0.5f;
    block[2 * i] = block[2 * i + 1] = m;
  }
}

namespace {

// Runs the slots from the cursor on; with lanes, stops on a stereo EQ or
// dynamics slot that would run (the cursor stays on it).
LaneSlot RunSlots(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, float* block, int32_t frames,
                  TrackFxBlock* context, int cleaned, TrackSlotCursor* cursor, bool lanes) {
  const MasterMixState* master = GetPlayingMasterSection();
  if (project == nullptr || track == nullptr || master == nullptr || frames <= 0 || block == nullptr) {
    return LaneSlot::kNone;
  }
  TrackMixSettings& tms = track->si_MixSettings;
  const bool trackFxOff = (master->flags & kMasterTrackFxBypassed) != 0;
  const bool bypass = trackFxOff || (context != nullptr && context->bypass != 0);
  const int samples = frames * channels;
  const bool floatEngine = ProgramProcessesInFloat();
  const bool stereoLanes = lanes && channels == 2;
  // Whether every value has passed the cleaner since the block last
  // changed: the EQ then leaves its input as it is, and the last pass
  // below is not needed.
  bool& clean = cursor->clean;
  if (cursor->next < 0) {
    // In lanes the first cleaning waits for the first slot that acts.
    if (!cleaned && !lanes) CleanBlock(block, samples);
    cursor->unclean = !cleaned && lanes;
    clean = !cleaned;
    cursor->next = 0;
  }
  auto settle = [&] {
    if (cursor->unclean) CleanBlock(block, samples);
    cursor->unclean = false;
  };
  // The order holds at most 20 ids; one without its ending 0 stops there.
  for (int& k = cursor->next; k < kSlotOrderSize && tms.slotOrder[k] != 0; ++k) {
    switch (tms.slotOrder[k]) {
      case kFxSlotVolume:
      case kFxSlotGain: {
        const bool isGain = tms.slotOrder[k] == kFxSlotGain;
        // The curve slots work in the engine's format; the mix is float in
        // either, so the 16-bit engine takes the fixed words here.
        const int32_t level = isGain ? tms.gain : tms.volume;
        const bool curve = !isGain && (track->si_MixFlags & kTrackVolumeCurveOn) != 0;
        if (level == 0x7fff && !curve) break;  // unity: the block is unchanged
        settle();
        if (floatEngine && context != nullptr) TrackVolumeSlot(context, isGain ? 1 : 0);
        else TrackLevelSlot(block, samples, level);
        if (!cleaned) CleanBlock(block, samples);
        break;
      }
      case kFxSlotPan:
        // A surround track is placed by its panner after the slots.
        if (channels != 2 || IsTrackSurround(nullptr, track)) break;
        settle();
        // A centred pan without a curve leaves the block as it is.
        if (tms.pan != 0 || (track->si_MixFlags & kTrackPanCurveOn) != 0) clean = false;
        if (floatEngine && context != nullptr) TrackPanSlot(context);
        else TrackBalanceSlot(block, frames, tms.pan);
        break;
      case kFxSlotAuxPre:
      case kFxSlotAuxPost:
        if (!trackFxOff && context != nullptr) {
          settle();
          const int post = tms.slotOrder[k] == kFxSlotAuxPost ? 1 : 0;
          if (channels == 1) SendOneChannelToAuxBuses(project, track, index, block, frames, context, post);
          else SendToAuxBuses(project, track, index, context, post);
        }
        break;
      case kFxSlotEq:
        if ((tms.flags & 0x400000) == 0 && !bypass) {
          if (stereoLanes) return LaneSlot::kEq;
          settle();
          if (clean) clean = ProcessCleanTrackEqFloat(&tms.eq, block, frames, channels, channels);
          else ProcessTrackEqFloat(&tms.eq, block, frames, channels, channels);
        }
        break;
      case kFxSlotDynamics:
        if (!bypass && (tms.dynamics.ownerFlags & 0x400) != 0 && DynamicsAudible(&tms.dynamics, 0)) {
          if (stereoLanes) return LaneSlot::kDynamics;
          settle();
          ProcessDynamicsFloat(&tms.dynamics, block, frames, channels);
          if (!cleaned) CleanBlock(block, samples);
        }
        break;
      case kFxSlotDelay:
        // The echo ring is laid out in the engine's format: the float mix
        // runs it only when that is float.
        if (floatEngine && !bypass && tms.echo.feedback != 0 && (tms.echo.flags & kEchoOn) != 0) {
          settle();
          ProcessEchoFloat(&tms.echo, block, frames, channels, &tms.reverb, channels == 1 ? 1 : 0);
          if (!cleaned) CleanBlock(block, samples);
        }
        break;
      case kFxSlotDistortion:
        if (!bypass && (tms.dynamics.ownerFlags & 0x8) != 0 && DistortionActive(&tms.dynamics)) {
          settle();
          ProcessDistortionFloat(&tms.dynamics, block, frames, channels, 1);
          if (!cleaned) CleanBlock(block, samples);
        }
        break;
      case kFxSlotPluginPre:
      case kFxSlotPluginPost:
        // The plug-in slots belong to a plug-in host, which this program
        // does not have: whatever the track's plug-in switch (0x800) and
        // slot objects say, the block passes as it is.
        break;
      case kFxSlotInserts:
        if (!bypass && tms.fxChains != nullptr) {
          settle();
          const bool ran = channels == 1 ? RunTrackInsertsOneChannel(tms, block, frames, context)
                                         : RunTrackInserts(tms, block, frames, channels);
          if (ran && !cleaned) CleanBlock(block, samples);
        }
        break;
      default:
        break;
    }
  }
  settle();
  if (!cleaned && !clean) CleanBlock(block, samples);
  return LaneSlot::kNone;
}

}  // namespace

void ProcessTrackFxFloat(ProjektInfo* project, SampleInfo* track, int32_t index, int channels, float* block,
                         int32_t frames, TrackFxBlock* context, int cleaned) {
  TrackSlotCursor cursor;
  (void)RunSlots(project, track, index, channels, block, frames, context, cleaned, &cursor, false);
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
