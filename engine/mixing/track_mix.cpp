#include "engine/mixing/track_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/framework/fill_context.h"
#include "effects/services/project_chains.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effects/compute/dynamics_state.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/mixing/channel_eq.h"
#include "engine/mixing/eq_handover.h"
#include "engine/mixing/dynamics_kernels.h"
#include "engine/mixing/float_loops.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/meter_events.h"
#include "engine/mixing/mix_chains.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/solo_state.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_slots.h"
#include "engine/output/mixdown.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/mix_kernels.h"
#include "engine/playback/track_meters.h"
#include "engine/project/project_shell.h"
#include "engine/recording/punch_markers.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/services/eq_kernels.h"
#include "engine/services/mix_state.h"
#include "engine/services/master_bus.h"
#include "engine/services/project_engine.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/plugin_block.h"
#include "engine/mixing/plugin_release.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/dsp/eq_design.h"
#include "engine/project/view_options.h"

namespace rx {

std::atomic<int64_t> MixBlockEnd{0};

MixEnvironment& MixEnv() {
  static MixEnvironment env;
  return env;
}

namespace {
std::atomic<PunchRangeSource> g_punchSource{nullptr};

bool Silent(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x78000000u) <= 0x28000000u;
}

TrackBusInput* BusInputOf(SampleInfo* track) { return &track->si_MixSettings.busInput; }

// Frames a bus input can hold.
int BusFrames(const TrackBusInput* in) { return in->frameBytes > 0 ? in->capacity / in->frameBytes : 0; }

bool Monitoring() { return (MixEnv().settingsFlags.load() & 0x8) != 0; }
}  // namespace

void PublishMixSettings() {
  MixEnvironment& env = MixEnv();
  env.settingsFlags.store(
      static_cast<uint32_t>(platform::GetProfileInt(platform::kProgramIni, "Factors", "Flags", 0)));
  // One tail setting for the live mix and the bounce, with the bounce's default.
  const int tail = platform::GetProfileInt(platform::kProgramIni, "Factors", "MilliSecondsAfterObject",
                                           MixdownSettings{}.milliSecondsAfterObject);
  env.effectTailMs.store(std::max(0, tail));
}

void SetPunchRangeSource(PunchRangeSource source) { g_punchSource.store(source); }

bool GetPunchRange(const ProjektInfo* project, const SampleInfo* track, int64_t* punchIn, int64_t* punchOut) {
  PunchRangeSource s = g_punchSource.load();
  return s != nullptr && s(project, track, punchIn, punchOut);
}

int TrackChannels(const SampleInfo* track) {
  // Only the halves of a linked pair are one-channel tracks.
  if (track != nullptr && track->si_Channels == 1 && (track->si_Flags & (kSiLeftTrack | kSiRightTrack)) != 0) return 1;
  return 2;
}

SampleInfo* GetLinkedTrack(const SampleInfo* track) {
  if (track == nullptr) return nullptr;
  if ((track->si_Flags & kSiLeftTrack) != 0) {
    SampleInfo* next = ListNextAs(track);
    return next != nullptr && (next->si_Flags & kSiRightTrack) != 0 ? next : nullptr;
  }
  if ((track->si_Flags & kSiRightTrack) != 0) {
    SampleInfo* prev = ListPrevAs(track);
    return prev != nullptr && (prev->si_Flags & kSiLeftTrack) != 0 ? prev : nullptr;
  }
  return nullptr;
}

int TrackSide(const SampleInfo* track) {
  if (TrackChannels(track) != 1) return -1;
  return (track->si_Flags & kSiLeftTrack) != 0 ? 0 : 1;
}

SampleInfo* GetTrackByIndex(const ProjektInfo* project, int32_t index) {
  // A wave project's samples are its channels, not tracks of a mix.
  if (project == nullptr || project->pi_Kind != kProjektVirtual || index < 0) return nullptr;
  int32_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    if (i == index) return t;
  }
  return nullptr;
}

// ---- block helpers ---------------------------------------------------------------------------

int IsBlockSilent(const float* buffer, int channels, int /*ignored*/, int frames, int offset) {
  if (channels != 2 || buffer == nullptr) return 0;
  const float* p = buffer + 2 * static_cast<int64_t>(offset);
  for (int i = 0; i < 2 * frames; ++i) {
    if (!Silent(p[i])) return 0;
  }
  return 1;
}

void ZeroFrames(float* buffer, int frames, int offset, uint32_t flags) {
  if (buffer == nullptr || frames <= 0) return;
  const int per = (flags & 0x200) != 0 ? 1 : 2;
  std::memset(buffer + static_cast<int64_t>(per) * offset, 0, sizeof(float) * per * frames);
}

void ZeroFramesOfSide(float* buffer, int frames, int offset, int side) {
  if (side < 0) {
    ZeroFrames(buffer, frames, offset, 0);
    return;
  }
  if (buffer == nullptr || frames <= 0) return;
  ClearChannel(buffer + 2 * static_cast<int64_t>(offset), side, frames, 2);
}

void MixBuffer(float* dst, const float* src, int offset, int frames, int /*ignored*/, uint32_t flags, float gain) {
  if (dst == nullptr || src == nullptr || dst == src || frames < 1) return;
  float* d = dst + ((flags & kMixDestinationAtStart) != 0 ? 0 : 2 * offset);
  const float* s = src + ((flags & kMixSourceAtStart) != 0 ? 0 : 2 * offset);
  if ((flags & kMixNegate) != 0) gain = -gain;
  const int n = 2 * frames;
  if ((flags & kMixCopy) != 0) {
    if (std::fabs(gain - 1.0f) < 0.000001f) {
      std::memmove(d, s, sizeof(float) * n);
      return;
    }
    floatloops::Scale(d, s, n, gain);
    return;
  }
  floatloops::ScaleAdd(d, s, n, gain);
}

// ---- track tests -----------------------------------------------------------------------------

int IsTrackOff(const SampleInfo* track) { return track != nullptr && (track->si_MixFlags & kTrackOff) != 0; }

int TrackPlaysOnOutput(const ProjektInfo* project, const SampleInfo* track, int32_t outputId) {
  if (track == nullptr) return 0;
  // One unit serving every project mixes every track; otherwise a track
  // plays on the unit of the pair it ends on, so that a submix bus is fed
  // by the unit that mixes it.
  if (Playback().outputUnitMode.load() == 0) return 1;
  return TrackFinalOutputPair(project, track) == outputId ? 1 : 0;
}

int IsTrackMuted(const ProjektInfo* /*project*/, const SampleInfo* track, int mode) {
  if (track == nullptr) return 1;
  const uint32_t f = track->si_MixFlags, ps = track->si_PlayState;
  if ((f & kTrackOff) != 0 && mode != -3) return 1;
  if ((ps & kPlayNeverMuted) != 0) return 0;
  const int32_t scrub = MixEnv().scrubTrack.load();
  if (scrub >= 0 && mode <= 0 && mode != -3) {
    if ((track->si_TrackFlags & (kBusSubmix | kBusAux)) != 0) return 0;
    return track->si_TrackNumber - 1 == scrub ? 0 : 1;
  }
  auto priority = [&] { return (f & kTrackMute) != 0 || (ps & kPlaySoloMuted) != 0 ? 1 : 0; };
  if ((MixEnv().mixerOptions.load() & 0x2) != 0) return priority();
  if (mode != -3 || (f & kTrackSolo) != 0) {
    if (mode != -3 && mode != -2 &&
        ((f & kTrackMuteAlways) != 0 || ((f & kTrackMute) != 0 && (f & kTrackSolo) == 0))) {
      return 1;
    }
    return (ps & kPlaySoloMuted) != 0 ? 1 : 0;
  }
  return priority();
}

int ClipTrackToPunch(const MixJob* job, const SampleInfo* track, int64_t position, int32_t* frames,
                     int32_t* leadingSilence) {
  if (track == nullptr) return 0;
  const bool armed = (track->si_MixFlags & kTrackArmed) != 0;
  const uint32_t settings = MixEnv().settingsFlags.load();
  if ((settings & 0x8) != 0 && armed) return 1;
  if (track->si_ObjectCount == 0) return 0;
  if (!armed) return 1;
  if ((settings & 0x4) != 0) {
    int64_t punchIn = -1, punchOut = -1;
    if (!GetPunchRange(job != nullptr ? job->project : nullptr, track, &punchIn, &punchOut)) return 1;
    const uint32_t state = PunchState().load();
    if (state == 0 || (state & 0x1) != 0 || punchIn < 0) return 1;
    if (position < punchIn) {
      if (position + *frames > punchIn) *frames = static_cast<int32_t>(punchIn - position);
      return 1;
    }
    if (position + *frames < punchOut) return 0;
    if (position >= punchOut) return 1;
    *leadingSilence = static_cast<int32_t>(punchOut - position);
    return 1;
  }
  if ((settings & 0x200) != 0 && MixEnv().recordingActive.load() != 0) return 0;
  return 1;
}

namespace {
bool MutedByOwnFlags(const SampleInfo* t) {
  return (t->si_MixFlags & kTrackMuteAlways) != 0 ||
         ((t->si_MixFlags & kTrackMute) != 0 && (t->si_MixFlags & kTrackSolo) == 0);
}
}  // namespace

bool TrackPlaysInput(const SampleInfo* track) {
  if (track == nullptr || (track->si_MixFlags & kTrackArmed) == 0) return false;
  if (!Monitoring() && track->si_InputSwitch == 0) return false;
  const RecordStateBlock& rs = RecordState();
  return rs.Recording.load() != 0 || rs.LevelMonitorOn.load() != 0;
}

int TrackHasOutput(const ProjektInfo* /*project*/, const SampleInfo* track) {
  if (track == nullptr) return 0;
  if (Monitoring() && (track->si_MixFlags & kTrackArmed) != 0) return 1;
  if (TrackPlaysInput(track)) return 1;
  if (TrackChannels(track) == 2) return 1;
  if ((track->si_Flags & kSiRightTrack) == 0) return 0;
  const SampleInfo* partner = GetLinkedTrack(track);
  if (!MutedByOwnFlags(track) && track->si_ObjectCount > 0) return 1;
  return partner != nullptr && !MutedByOwnFlags(partner) && partner->si_ObjectCount > 0 ? 1 : 0;
}

int TrackWantsMeter(const ProjektInfo* project, const SampleInfo* track) {
  // A view that hides the track meters reads no events: the mix measures
  // nothing for them.
  const uint32_t view = ProjectViewOptions(project);
  if ((view & kViewMeters) == 0) return 0;
  const TrackMixExtension* e = track != nullptr ? track->si_MixSettings.extension : nullptr;
  if (e == nullptr) return 0;
  // The console asks for the tracks its strips meter.
  if (e->meterHold > 0 && (e->flags & kTrackMeterWanted) != 0) return 1;
  // The arrangement's header meters ask by being laid out shown, and let go
  // when their header hides them (no room, the track off, headers hidden),
  // so that they move while the console is closed.
  if ((view & kViewTrackHeaders) == 0) return 0;
  return (e->tme_Meters[0].flags & kMeterShown) != 0 || (e->tme_Meters[1].flags & kMeterShown) != 0 ? 1 : 0;
}

int FeedTrackMetersFromMix(ProjektInfo* project, int32_t time) {
  if (project == nullptr || ProgramProcessesInFloat()) return -1;
  int fed = 0, i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    const TrackMixExtension* e = t->si_MixSettings.extension;
    if (e == nullptr || !TrackWantsMeter(project, t)) continue;
    int32_t left = 0, right = 0;
    for (int pair = 0; pair < 10; ++pair) {
      left = std::max(left, e->peakLeft[pair]);
      right = std::max(right, e->peakRight[pair]);
    }
    if (left <= 0 && right <= 0) continue;
    FeedTrackMeters(project, i, left, right, time);
    ++fed;
  }
  return fed;
}

// ---- bus inputs ------------------------------------------------------------------------------

int EnsureBusInputCore(TrackBusInput* in, int reserveBytes) {
  if (in == nullptr) return 0;
  if (reserveBytes > 0 && in->capacity < reserveBytes) {
    FreeTrackMixBuffer(in);
    in->capacity = reserveBytes + 1000;
    in->fill = 0;
  }
  if (in->fill != 0) return 1;
  if (in->memory == nullptr && in->capacity > 0) {
    in->memory = static_cast<float*>(MyGlobalAllocMemPtr(in->capacity, mem::kOutputMix));
    if (in->memory == nullptr) in->capacity = 0;
  }
  in->read = in->memory;
  in->fill = 0;
  return in->memory != nullptr ? 2 : 0;
}

int EnsureBusInput(SampleInfo* track, int frames) {
  if (track == nullptr) return 0;
  TrackBusInput* in = BusInputOf(track);
  if (in->frameBytes == 0) in->frameBytes = 8;
  return EnsureBusInputCore(in, frames * in->frameBytes);
}

int AddToBusInput(TrackBusInput* in, int writeOffset, const float* src, int srcOffset, int frames, uint32_t flags,
                  const BusSend* send) {
  if (in == nullptr || src == nullptr || frames <= 0) return 0;
  if (in->frameBytes == 0) in->frameBytes = 8;
  const BusSend none;
  if (send == nullptr) send = &none;
  // Growing here would allocate in the block: a bus input is sized when
  // play is prepared, and what does not fit is dropped whole.
  if (in->read == nullptr || in->memory == nullptr) return 0;
  if (in->capacity < in->frameBytes * (writeOffset + frames)) return 0;
  const float gain = send->gain;
  const int cap = BusFrames(in);
  float* base = in->read;
  const bool ring = (in->flags & 0x2) != 0;
  auto at = [&](int frame) -> float* {
    int64_t index = (base - in->memory) / 2 + frame;
    if (ring) index %= cap;
    return in->memory + 2 * index;
  };
  // Zero the gap between what is accumulated and where this write starts.
  for (int f = in->fill; f < writeOffset; ++f) {
    float* d = at(f);
    d[0] = d[1] = 0.0f;
  }
  const float* s = src + 2 * static_cast<int64_t>(srcOffset);
  for (int i = 0; i < frames; ++i) {
    float* d = at(writeOffset + i);
    if (writeOffset + i < in->fill) {
      d[0] += s[2 * i] * gain;
      d[1] += s[2 * i + 1] * gain;
    } else {
      d[0] = s[2 * i] * gain;
      d[1] = s[2 * i + 1] * gain;
    }
  }
  (void)flags;
  in->fill = std::max(in->fill, writeOffset + frames);
  return 1;
}

void ConsumeBusInput(TrackBusInput* in, int frames) {
  if (in == nullptr) return;
  in->frameBytes = 8;
  if (in->fill <= frames) {
    in->fill = 0;
    in->read = in->memory;
    return;
  }
  if ((in->flags & 0x2) != 0) {
    const int cap = BusFrames(in);
    const int64_t index = ((in->read - in->memory) / 2 + frames) % cap;
    in->read = in->memory + 2 * index;
  } else {
    std::memmove(in->read, in->read + 2 * static_cast<int64_t>(frames),
                 sizeof(float) * 2 * static_cast<size_t>(in->fill - frames));
  }
  in->fill -= frames;
}

int AddBusInputToTrack(SampleInfo* track, float* buffer, int offset, int frames, int* filled, TrackBusInput* in) {
  if (track == nullptr || in == nullptr || in->memory == nullptr || in->fill == 0) return 0;
  const int n = std::min(frames, in->fill);
  // The input holds the block's frames from its read position on.
  const uint32_t flags = kMixSourceAtStart | (*filled == 0 ? kMixCopy : 0);
  MixBuffer(buffer, in->read, offset, n, 0, flags, 1.0f);
  if (*filled == 0) {
    *filled = n;
    if (n < frames) {
      ZeroFrames(buffer, frames - n, offset + n, 0);
      *filled = frames;
    }
  }
  return n;
}

void ApplyBusReplace(SampleInfo* track, float* buffer, int offset, int frames, TrackBusInput* in, int added) {
  if (track == nullptr || in == nullptr || in->read == nullptr) return;
  if ((track->si_TrackFlags & kBusSubtract) != 0 && added > 0) {
    MixBuffer(buffer, in->read, offset, added, 0, kMixSourceAtStart | kMixNegate, 1.0f);
  }
  if ((track->si_TrackFlags & kBusReplace) != 0 && in->fill > 0) {
    ZeroFrames(buffer, frames, offset, 0);
    MixBuffer(buffer, in->read, offset, std::min(frames, in->fill), 0, kMixSourceAtStart, 1.0f);
  }
}

float* BusReplaceBlock(SampleInfo* track, int frames) {
  if (track == nullptr || (track->si_TrackFlags & kBusReplace) == 0 || frames <= 0) return nullptr;
  TrackBusInput* in = BusInputOf(track);
  // The block was zeroed and counted in before the track rendered.
  if (in->read == nullptr || (in->flags & 0x2) != 0 || in->fill < frames) return nullptr;
  return in->read;
}

int RouteToSubmix(const ProjektInfo* project, SampleInfo* /*track*/, int32_t targetIndex, float* buffer, int offset,
                  int frames) {
  SampleInfo* target = GetTrackByIndex(project, targetIndex);
  if (target == nullptr || (target->si_TrackFlags & kBusSubmix) == 0 || (target->si_TrackFlags & kBusClosed) != 0) {
    return 0;
  }
  return AddToBusInput(BusInputOf(target), 0, buffer, offset, frames, 0x20000, nullptr);
}

void SendToAuxBuses(const ProjektInfo* project, SampleInfo* track, int32_t trackIndex, const TrackFxBlock* block,
                    int postFader) {
  if (track == nullptr || block == nullptr) return;
  // The list as published: the user interface swaps in a grown copy rather
  // than growing this one, and frees it only after the block has passed.
  const void* list = LoadAuxSendList(&track->si_MixSettings);
  if (list == nullptr || (static_cast<const AuxSendListHeader*>(list)->listFlags & kAuxListReset) != 0) return;
  const int32_t count = AuxSendCount(list);
  const AuxSend* sends = AuxSendEntries(list);
  for (int32_t k = 0; k < count; ++k) {
    const int32_t target = sends[k].target;
    const auto flags = static_cast<uint32_t>(sends[k].flags);
    // A level is 0..2 (+6 dB); a list of a damaged file may hold any bits,
    // and one that is no number is not sent at all.
    const float level = std::min(sends[k].level, 2.0f);
    if (((flags & kAuxSendFaderBit) != 0) != (postFader != 0) || (flags & kAuxSendOff) != 0) continue;
    if (!(level * 32767.0f >= 1.0f)) continue;
    // Sends reach only tracks later in the list: earlier ones have mixed.
    if (target + ((flags & kAuxSendMatchesWildcard) != 0 ? 1 : 0) <= trackIndex) continue;
    SampleInfo* t = GetTrackByIndex(project, target);
    if (t == nullptr || (t->si_TrackFlags & kBusAux) == 0 || (t->si_TrackFlags & kBusClosed) != 0) continue;
    BusSend send;
    send.gain = level;
    TrackBusInput* in = BusInputOf(t);
    // A bus that another output unit mixes cannot wait for this track: the
    // units run in whatever order their devices hand back buffers. Its sends
    // are heard one block later, whichever unit runs first, so that a change
    // of that order never lays two blocks on one.
    int writeOffset = 0;
    if (block->unitTracks != nullptr && !block->unitTracks->Plays(project, t, target)) {
      writeOffset = in->mixedBlock == block->position ? 0 : block->frames;
    }
    AddToBusInput(in, writeOffset, static_cast<const float*>(block->buffer), block->offset, block->frames, 0x20000,
                  &send);
  }
}

// ---- per track -------------------------------------------------------------------------------

namespace {

// The live input of a monitoring track, from the block its unit's ring gave
// this mix block: a left or right input takes that side of the device, a
// mono mix the average of both; a half of a linked pair fills its own side.
void CopyMonitoredInput(const SampleInfo* t, float* buffer, int offset, int frames) {
  const RecordUnit* unit = GetTrackRecordUnit(t);
  const float* in = unit != nullptr ? unit->monitor.Block() : nullptr;
  const int side = TrackSide(t);
  float* out = buffer + 2 * static_cast<int64_t>(offset);
  if (in == nullptr) {
    ZeroFramesOfSide(buffer, frames, offset, side);
    return;
  }
  for (int f = 0; f < frames; ++f) {
    const float l = in[2 * f], r = in[2 * f + 1];
    float a = l, c = r;
    switch (t->si_InputMode) {
      case kInputLeft: c = l; break;
      case kInputRight: a = r; break;
      case kInputMonoMix: a = c = 0.5f * (l + r); break;
      default: break;
    }
    if (side != 1) out[2 * f] = a;
    if (side != 0) out[2 * f + 1] = c;
  }
}

}  // namespace

void ZeroUnfilledFrames(float* buffer, int offset, int frames, int* filled, int leadingSilence, int side) {
  if (*filled > 0 && *filled < frames) {
    ZeroFramesOfSide(buffer, frames - *filled, offset + *filled, side);
    *filled = frames;
  }
  if (leadingSilence > 0 && *filled > 0) ZeroFramesOfSide(buffer, std::min(leadingSilence, frames), offset, side);
}

void TrackSilenceBeforeFx(SampleInfo* track, float* buffer, int offset, int frames, int* filled, int* silenceState,
                          int* skipFx) {
  TrackMixExtension* e = track->si_MixSettings.extension;
  const int channels = TrackChannels(track);
  if ((track->si_PlayState & kPlaySilent) != 0) {
    const bool silent = *filled > 0 && IsBlockSilent(buffer, channels, 0, frames, offset) != 0;
    if (silent || *filled == 0) {
      *silenceState = 1;
      *skipFx = 1;
      return;
    }
    track->si_PlayState &= ~kPlaySilent;
    if (e != nullptr) e->silenceCount = 0;
    *silenceState = 0;
    return;
  }
  if (*filled == 0) {
    ZeroFramesOfSide(buffer, frames, offset, TrackSide(track));
    *filled = frames;
  }
  if (e != nullptr && e->silenceCount > 0) {
    if (IsBlockSilent(buffer, channels, 0, frames, offset)) {
      *silenceState = 1;
    } else {
      e->silenceCount = 0;
      *silenceState = 0;
    }
  }
}

void TrackSilenceAfterFx(SampleInfo* track, const float* buffer, int offset, int frames, int silenceState,
                         int* skipFx) {
  TrackMixExtension* e = track->si_MixSettings.extension;
  if (e == nullptr) return;
  if (!IsBlockSilent(buffer, TrackChannels(track), 0, frames, offset)) {
    e->silenceCount = 0;
    return;
  }
  *skipFx = 1;
  if (silenceState > 0) e->silenceCount += frames;
  else if (silenceState < 0) e->silenceCount = 1;
  if (e->silenceCount >= kTrackSilenceFrames) track->si_PlayState |= kPlaySilent;
}

void LatchClipToMeters(SampleInfo* /*track*/, TrackMixExtension* e, int outputIndex) {
  if (outputIndex != -1 && e != nullptr && outputIndex >= 0 && outputIndex < 10) {
    if (ClipCountLeft() != 0) e->peakLeft[outputIndex] = 33000;
    if (ClipCountRight() != 0) e->peakRight[outputIndex] = 33000;
  }
  ResetClipCounts();
}

int ProcessTrackFx(ProjektInfo* project, int32_t trackIndex, int channels, SampleInfo* track, TrackFxBlock* block) {
  if (track == nullptr || block == nullptr || (track->si_PlayState & kPlayFxBypass) != 0) return 1;
  float* stereo = static_cast<float*>(block->buffer) + 2 * static_cast<int64_t>(block->offset);
  if (channels != 1) {
    ProcessTrackFxFloat(project, track, trackIndex, channels, stereo, block->frames, block, 0);
    return 1;
  }
  // A half of a linked pair: its slots hear its own side alone, as the
  // samples of a one-channel track, and their result goes back to that side.
  // The partner's side stays as the partner left it.
  const int side = TrackSide(track);
  if (block->sideScratch == nullptr || block->frames <= 0 || side < 0) return 1;
  float* mono = block->sideScratch;
  for (int32_t k = 0; k < block->frames; ++k) mono[k] = stereo[2 * k + side];
  TrackFxBlock own = *block;
  own.buffer = mono;
  own.offset = 0;
  own.channels = 1;
  own.side = side;
  ProcessTrackFxFloat(project, track, trackIndex, 1, mono, block->frames, &own, 0);
  for (int32_t k = 0; k < block->frames; ++k) stereo[2 * k + side] = mono[k];
  return 1;
}

// ---- the block -------------------------------------------------------------------------------

namespace {

// What one block of the mix knows of every track.
struct BlockScope {
  AudioOutUnit* unit;
  MixJob* job;
  ProjektInfo* project;
  float* mixBuffer;
  float* floatTemp;
  int64_t position;
  int32_t frames;
  int32_t offset;
  int outputIndex;
  bool reverse;
  bool mutePriority;
  int closedBuses;
  int refresh;
  // The record units' rings gave this block's input (a playing output).
  bool inputsTaken = false;
};

// One track's part of the block, kept from its rendering to its share of
// the mix.
struct TrackPass {
  SampleInfo* t = nullptr;
  int32_t i = 0;
  float* buffer = nullptr;
  int filled = 0;
  bool noOutput = false;
  bool hasBusInput = false;
  bool toSubmix = false;
  int added = 0;
  int silenceState = -1;
  int skipFx = 0;
  int channels = 2;
  TrackFxBlock block;
  TrackSlotCursor cursor;
  // The clip counts of its slots while other tracks' slots run.
  uint32_t clipLeft = 0, clipRight = 0;
  // A right half: its left partner rendered this block into the buffer.
  bool partnerStarted = false;
};

enum class Front { kSkipped, kReady, kFailed };

// Renders the track and prepares its slots' block.
Front RenderTrackFront(const BlockScope& b, const UnitTracks& onThisUnit, TrackPass& p) {
  SampleInfo* t = p.t;
  const int32_t i = p.i, frames = b.frames, offset = b.offset;
  ResetClipCounts();
  TrackMixExtension* ext = t->si_MixSettings.extension;
  TrackBusInput* in = BusInputOf(t);
  if (!onThisUnit.Plays(b.project, t, i)) return Front::kSkipped;
  bool audible = (t->si_PlayState & kPlayMutedNow) == 0 || (t->si_PlayState & kPlayForced) != 0;
  p.noOutput = (t->si_MixFlags & kTrackNoOutput) != 0 || (t->si_PlayState & kPlayNoOutput) != 0;
  if (b.mutePriority && (t->si_MixFlags & kTrackSolo) != 0 && !audible) {
    // Rendered and metered, not heard.
    audible = true;
    p.noOutput = true;
  }
  const uint32_t bus = t->si_TrackFlags;
  p.hasBusInput =
      (bus & (kBusSubmix | kBusAux | kBusInputSeen)) != 0 && in->read != nullptr && (bus & kBusClosed) == 0;
  // A muted bus is silent with what its sources and sends bring it; their
  // input is consumed all the same, so that nothing of it comes back later.
  if (p.hasBusInput && !audible) p.noOutput = true;
  if (i == 0 && (MixEnv().bounceBits.load() & 0x8) != 0) {
    if (in->fill == 0 && in->read != nullptr) {
      t->si_TrackFlags |= kBusReplace;
      ZeroFrames(in->read, frames, 0, 0);
      in->fill = frames;
    }
    t->si_TrackFlags &= ~kBusSubtract;
  } else {
    t->si_TrackFlags &= ~kBusReplace;
    if (i == 1 && (bus & kBusAux) != 0 && (MixEnv().bounceBits.load() & 0x8) != 0) t->si_TrackFlags |= kBusSubtract;
    else t->si_TrackFlags &= ~kBusSubtract;
  }
  p.toSubmix = (bus & kBusToSubmix) != 0 && (t->si_PlayState & kPlayNotToSubmix) == 0;
  bool intoClosed = false;
  if (p.toSubmix && b.closedBuses > 0) {
    const SampleInfo* target = GetTrackByIndex(b.project, t->si_OutputNumber);
    intoClosed = target != nullptr && (target->si_TrackFlags & kBusClosed) != 0;
  }
  int32_t renderFrames = frames;
  int32_t leadingSilence = 0;
  // The halves of a linked pair each render and clear only their own side;
  // the left one starts the shared block empty, so that the right side holds
  // nothing of the track mixed before the pair.
  // A right half whose partner is off or plays on another unit finds in the
  // left side what the track before it left there: it clears that side.
  if (TrackSide(t) == 0) {
    ZeroFrames(p.buffer, frames, offset, 0);
  } else if (TrackSide(t) == 1 && !p.partnerStarted) {
    ZeroFramesOfSide(p.buffer, frames, offset, 0);
  }
  if (b.inputsTaken && TrackPlaysInput(t)) {
    if (audible && !intoClosed) {
      CopyMonitoredInput(t, p.buffer, offset, frames);
      p.filled = frames;
    }
  } else if (audible && !intoClosed &&
      (ClipTrackToPunch(b.job, t, b.position, &renderFrames, &leadingSilence) == 1 || p.hasBusInput ||
       (t->si_TrackFlags & kBusReplace) != 0)) {
    if (!RenderTrackObjects(b.unit, b.job, t, b.floatTemp, p.buffer, b.position, renderFrames, offset, b.refresh,
                            &p.filled)) {
      return Front::kFailed;
    }
    ZeroUnfilledFrames(p.buffer, offset, frames, &p.filled, leadingSilence, TrackSide(t));
  }
  if (p.hasBusInput) p.added = AddBusInputToTrack(t, p.buffer, offset, frames, &p.filled, in);
  TrackSilenceBeforeFx(t, p.buffer, offset, frames, &p.filled, &p.silenceState, &p.skipFx);
  LatchClipToMeters(t, ext, b.outputIndex);
  p.channels = TrackChannels(t);
  p.block = TrackFxBlock{};
  p.block.project = b.project;
  p.block.track = t;
  p.block.buffer = p.buffer;
  p.block.channels = p.channels;
  p.block.offset = offset;
  p.block.frames = frames;
  p.block.position = b.position;
  p.block.bypass = b.reverse ? 1 : 0;
  p.block.unitTracks = &onThisUnit;
  p.cursor = TrackSlotCursor{};
  p.clipLeft = p.clipRight = 0;
  return Front::kReady;
}

bool RunsSlots(const TrackPass& p) { return p.skipFx == 0 && (p.t->si_PlayState & kPlayFxBypass) == 0; }

float* SlotBlock(const BlockScope& b, const TrackPass& p) { return p.buffer + 2 * static_cast<int64_t>(b.offset); }

// After the slots: the bus replacement, the silence count, the meters and
// the track's share of the mix or of its submix.
void MixTrackBack(const BlockScope& b, TrackPass& p) {
  SampleInfo* t = p.t;
  const int32_t i = p.i, frames = b.frames, offset = b.offset, outputIndex = b.outputIndex;
  TrackMixExtension* ext = t->si_MixSettings.extension;
  TrackBusInput* in = BusInputOf(t);
  float* trackBuffer = p.buffer;
  if (!p.skipFx) {
    if ((t->si_TrackFlags & (kBusReplace | kBusSubtract)) != 0) {
      ApplyBusReplace(t, trackBuffer, offset, frames, in, p.added);
    }
    TrackSilenceAfterFx(t, trackBuffer, offset, frames, p.silenceState, &p.skipFx);
  }
  LatchClipToMeters(t, ext, outputIndex);
  // A surround track is placed by its panner (its pan slot stood aside).
  if ((t->si_MixFlags & kTrackSurround) != 0 && IsTrackSurround(b.project, t) == 1) {
    if (const auto pan = GetSurroundPannerHooks().processTrackSurround) {
      pan(b.project, t, trackBuffer, b.position, frames, offset);
    }
  }
  const int channels = p.channels;
  if ((channels == 2 || (t->si_Flags & kSiRightTrack) != 0) && outputIndex >= 0 && outputIndex < 10 &&
      ext != nullptr) {
    if (TrackWantsMeter(b.project, t) && p.filled > 0 && !p.skipFx) {
      int32_t& l = ext->peakLeft[outputIndex];
      int32_t& r = ext->peakRight[outputIndex];
      if (ProgramProcessesInFloat()) {
        PostBlockMeterEvents(b.unit, trackBuffer, offset, frames, &l, &r, i, -b.unit->mixedFrames, nullptr, 0);
      } else {
        MeasureStereoPeaksFloat(trackBuffer + 2 * static_cast<int64_t>(offset), frames, &l, &r);
      }
    }
    if (ext->peakLeft[outputIndex] > 0 || ext->peakRight[outputIndex] > 0) ext->flags &= ~0x60000u;
    ext->flags = (ext->flags & ~0x10000u) | ((t->si_MixFlags & kTrackNoOutput) != 0 ? 0x10000u : 0u);
  }
  if ((TrackHasOutput(b.project, t) || p.hasBusInput) && !p.skipFx && p.filled > 0 && !p.noOutput) {
    bool pairDone = false;
    if ((t->si_Flags & kSiRightTrack) != 0) {
      const SampleInfo* partner = GetLinkedTrack(t);
      if (partner != nullptr) {
        const bool leftOn = (partner->si_MixSettings.flags & 0x40) != 0;
        const bool rightOn = (t->si_MixSettings.flags & 0x40) != 0;
        if (leftOn || rightOn) {
          if (!leftOn) ClearChannel(trackBuffer + 2 * static_cast<int64_t>(offset), 0, frames, 2);
          if (!rightOn) ClearChannel(trackBuffer + 2 * static_cast<int64_t>(offset), 1, frames, 2);
          pairDone = true;
        }
      }
    }
    if (channels == 2 || pairDone) {
      if (!p.toSubmix) {
        MixBuffer(b.mixBuffer, trackBuffer, offset, frames, 0, 0, 1.0f);
      } else if (t->si_OutputNumber > i) {
        RouteToSubmix(b.project, t, t->si_OutputNumber, trackBuffer, offset, frames);
      }
    }
  }
  ConsumeBusInput(in, frames);
  in->mixedBlock = b.position;
}

// A track whose block may share the lanes: stereo, no bus input or bus
// replacement this block, and nothing another track of the run feeds.
bool LaneTrack(const SampleInfo* t) {
  if (TrackChannels(t) != 2 || (MixEnv().bounceBits.load() & 0x8) != 0) return false;
  return (t->si_TrackFlags & (kBusSubmix | kBusAux | kBusInputSeen | kBusClosed | kBusReplace | kBusSubtract)) == 0;
}

// Whether the track's slots may add to an aux bus's input.
bool SendsToAuxBuses(const SampleInfo* t) {
  const void* list = LoadAuxSendList(&t->si_MixSettings);
  return AuxSendCount(list) > 0 && (static_cast<const AuxSendListHeader*>(list)->listFlags & kAuxListReset) == 0;
}

// The slots of the run's tracks, with their EQ and dynamics side by side,
// then each track's share in order. Each track's clip counts are its own
// while its slots run.
void MixLaneRun(const BlockScope& b, TrackPass* run, int count) {
  auto resume = [&](TrackPass& p) {
    ResetClipCounts();
    AddClipCounts(p.clipLeft, p.clipRight);
    const LaneSlot at = RunTrackSlots(b.project, p.t, p.i, p.channels, SlotBlock(b, p), b.frames, &p.block, 0,
                                      &p.cursor);
    p.clipLeft = ClipCountLeft();
    p.clipRight = ClipCountRight();
    return at;
  };
  {
    // Tried only: while an edit holds it (a chain change, an equaliser or
    // dynamics design) the slots that change the sound are passed by for
    // this block, as in reverse play; level, pan and sends still run.
    PlayLock lock(1, LockWait::kNever);
    if (!lock.Held())
      for (int k = 0; k < count; ++k) run[k].block.bypass = 1;
    LaneSlot at[kMixLaneTracks];
    for (int k = 0; k < count; ++k) at[k] = RunsSlots(run[k]) ? resume(run[k]) : LaneSlot::kNone;
    for (;;) {
      EqLaneTrack eq[kMixLaneTracks];
      DynamicsLaneTrack dynamics[kMixLaneTracks];
      int eqCount = 0, dynamicsCount = 0;
      for (int k = 0; k < count; ++k) {
        TrackPass& p = run[k];
        if (at[k] == LaneSlot::kEq) {
          eq[eqCount].eq = &p.t->si_MixSettings.eq;
          eq[eqCount].block = SlotBlock(b, p);
          eq[eqCount].cleanInput = EqNeedsClean(p.cursor);
          ++eqCount;
        } else if (at[k] == LaneSlot::kDynamics) {
          dynamics[dynamicsCount].dyn = &p.t->si_MixSettings.dynamics;
          dynamics[dynamicsCount].block = SlotBlock(b, p);
          dynamics[dynamicsCount].cleanInput = p.cursor.unclean;
          dynamics[dynamicsCount].cleanOutput = true;  // the slots run uncleaned
          ++dynamicsCount;
        }
      }
      if (eqCount == 0 && dynamicsCount == 0) break;
      // Tracks are independent here: those on an EQ slot and those on a
      // dynamics slot run their kernels one after the other.
      ProcessTrackEqFloatLanes(eq, eqCount, b.frames);
      ProcessDynamicsFloatLanes(dynamics, dynamicsCount, b.frames);
      for (int k = 0, e = 0; k < count; ++k) {
        TrackPass& p = run[k];
        if (at[k] == LaneSlot::kEq) FinishLaneEq(&p.cursor, eq[e++].leavesClean);
        else if (at[k] == LaneSlot::kDynamics) FinishLaneDynamics(&p.cursor);
        else continue;
        at[k] = resume(p);
      }
    }
  }
  for (int k = 0; k < count; ++k) {
    ResetClipCounts();
    AddClipCounts(run[k].clipLeft, run[k].clipRight);
    MixTrackBack(b, run[k]);
  }
}

}  // namespace

int MixProjectBlock(AudioOutUnit* unit, MixJob* job, float* mixBuffer, float* trackBuffer, float* floatTemp,
                    int64_t position, int32_t frames, int32_t offset, int outputIndex) {
  ProjektInfo* project = job != nullptr ? job->project : nullptr;
  if (project == nullptr) return 0;
  const AuxSendReadScope readsSends;
  BlockScope b{unit,   job,    project,     mixBuffer, floatTemp, position, frames,
               offset, outputIndex, job->speed < 0.0, (MixEnv().mixerOptions.load() & 0x2) != 0, 0, 0};

  // The mixer's solo state, taken at every block: a solo switched by any
  // path (an import, an undo, a loaded project) is heard from the next block
  // on, in play, bounce and mixdown alike.
  ApplySoloState(project);
  int32_t n = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && n < project->pi_Mode;
       t = ListNextAs(t), ++n) {
    if (IsTrackOff(t)) continue;
    t->si_PlayState &= ~(0x80000u | 0x100000u | kPlayForced);
    if (IsTrackMuted(project, t, -1)) t->si_PlayState |= kPlayMutedNow;
    else t->si_PlayState &= ~kPlayMutedNow;
    TrackBusInput* in = BusInputOf(t);
    if (in->read == nullptr) in->fill = 0;
    t->si_TrackFlags &= ~kBusInputSeen;
    if ((t->si_PlayState & kPlayMutedNow) != 0) in->fill = 0;
    if ((t->si_TrackFlags & kBusClosed) != 0) ++b.closedBuses;
  }
  // Each record unit that a monitoring track plays gives this block's
  // frames once, however many of its tracks take them. Only a playing
  // output takes them: a bounce never hears the inputs.
  if (unit != nullptr && unit->device != nullptr) {
    bool taken[kRecordUnitCount] = {};
    n = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && n < project->pi_Mode;
         t = ListNextAs(t), ++n) {
      if (IsTrackOff(t) || !TrackPlaysInput(t)) continue;
      const int u = GetTrackUnitIndex(t);
      if (taken[u]) continue;
      taken[u] = true;
      (void)RecordUnits()[u].monitor.TakeBlock(frames);
    }
    b.inputsTaken = true;
  }
  MixBlockEnd.store(position + frames);
  (void)SetPluginBlockPosition(position, frames, -1);
  const UnitTracks onThisUnit(job, unit);

  const int64_t last = project->pi_LastJumpPosition;
  const bool jump = last <= 0 || position <= last || position >= last + 44100;
  if (jump) project->pi_LastJumpPosition = position;
  b.refresh = jump ? 2 : 0;

  // Runs of lane tracks wait here, each in its own lane block, until the
  // run is full or a track that must go alone comes.
  float* laneBlocks = unit != nullptr && offset + frames <= unit->mixFrames ? unit->mixLaneBuffers : nullptr;
  TrackPass run[kMixLaneTracks];
  int waiting = 0;
  // A run's sends reach their buses from the slots, its submix routes after
  // them: a bus must still take what the run feeds it in track order, since
  // float sums in another order differ in their last bits. So a track that
  // sends joins no run holding a track that already feeds a bus.
  bool runFeedsBus = false;
  auto flush = [&] {
    if (waiting > 0) MixLaneRun(b, run, waiting);
    waiting = 0;
    runFeedsBus = false;
  };

  // The left half that started the shared block last (its partner mixes it).
  const SampleInfo* startedPair = nullptr;
  int32_t i = -1;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && i + 1 < project->pi_Mode;
       t = ListNextAs(t)) {
    ++i;
    if (IsTrackOff(t)) continue;
    if (laneBlocks != nullptr && LaneTrack(t)) {
      const bool sends = SendsToAuxBuses(t);
      if (sends && runFeedsBus) flush();
      TrackPass& p = run[waiting];
      p = TrackPass{};
      p.t = t;
      p.i = i;
      p.buffer = laneBlocks + static_cast<int64_t>(waiting) * 2 * unit->mixFrames;
      const Front front = RenderTrackFront(b, onThisUnit, p);
      if (front == Front::kFailed) {
        flush();
        return 0;
      }
      if (front != Front::kReady) continue;
      runFeedsBus = runFeedsBus || sends || p.toSubmix;
      if (++waiting == kMixLaneTracks) flush();
      continue;
    }
    flush();
    TrackPass p;
    p.t = t;
    p.i = i;
    p.buffer = trackBuffer;
    p.partnerStarted = startedPair != nullptr && startedPair == GetLinkedTrack(t);
    startedPair = nullptr;
    const Front front = RenderTrackFront(b, onThisUnit, p);
    if (front == Front::kFailed) return 0;
    if (front == Front::kSkipped) continue;
    if (TrackSide(t) == 0) startedPair = t;
    // The objects are rendered: their scratch serves the slots of a pair's half.
    p.block.sideScratch = floatTemp;
    if (!p.skipFx) {
      // Tried only: while an edit holds it (a chain change, an equaliser
      // or dynamics design) the slots that change the sound are passed by
      // for this block, as in reverse play; level, pan and sends still run.
      PlayLock lock(1, LockWait::kNever);
      if (!lock.Held()) p.block.bypass = 1;
      ProcessTrackFx(project, i, p.channels, t, &p.block);
    }
    MixTrackBack(b, p);
  }
  flush();
  return 1;
}

void ResetTrackRealtimeState(ProjektInfo* project, TrackMixSettings* tms, bool setUp) {
  if (tms == nullptr) return;
  tms->echo.buffer = nullptr;
  tms->echo.bufferBytes = 0;
  tms->reverb.buffer = nullptr;
  tms->reverb.bufferLength = 0;
  tms->dynamics.distortionTable = nullptr;
  if (!setUp) return;
  const int32_t rate = project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
  if ((tms->echo.flags & kEchoOn) != 0) {
    SetupEchoBuffers(project, &tms->echo, &tms->reverb, static_cast<float>(tms->echo.feedback) / 32767.0f,
                     kEchoRingFloat);
  }
  SetupDynamicsState(&tms->dynamics, 2, rate, 0);
}

void CopyTrackMixSettings(ProjektInfo* project, SampleInfo* dst, const SampleInfo* src, uint32_t flags) {
  if (dst == nullptr || src == nullptr || dst == src) return;
  TrackMixSettings& to = dst->si_MixSettings;
  const TrackMixSettings& from = src->si_MixSettings;
  if (flags == kCopyMixLevelsOnly) {
    to.volume = from.volume;
    to.gain = from.gain;
    to.pan = from.pan;
    return;
  }
  // The target's own echo buffers go before the copy takes its settings.
  FreeEchoBuffers(&to.echo, &to.reverb);
  CopyTrackMixState(src, dst, (flags & kCopyMixFlagsWhole) != 0 ? 0u : 0x4u);
  ResetTrackRealtimeState(project, &to, (flags & kCopyMixSetUp) != 0);
  if ((flags & kCopyMixPluginSlots) != 0) {
    // The target's own slots go; the source's are copied, never shared.
    ReleaseTrackPluginSlots(&to, 0x1000);
    ReleaseOwnedSlotTable(&to.dxChain, 14);
    void* pre = DuplicateTrackPluginSlot(from.pluginPre, project);
    void* post = DuplicateTrackPluginSlot(from.pluginPost, project);
    void* table = DuplicatePluginSlotTable(from.dxChain);
    // The mix reads the slots under the play lock: the copies, made whole
    // above, go in between two of its blocks.
    const PlayLock betweenBlocks(LockOrderAllows(ProgramLock::kPlayLock) ? 1 : 0);
    to.pluginPre = pre;
    to.pluginPost = post;
    to.dxChain = table;
  }
  // A copy that cannot be made leaves the target without sends, never with
  // the source's.
  if ((flags & kCopyMixAuxSends) != 0) (void)CopyAuxSends(&from, &to);
  if ((flags & kCopyMixRouting) == 0) return;
  const bool inputChanged = dst->si_InputDevice != src->si_InputDevice;
  const uint32_t kept = (flags & kCopyMixFlagsWhole) != 0    ? 0u
                        : (flags & kCopyMixFlagsMasked) != 0 ? kCopyMixKeptFlags
                                                             : ~0u;
  CopyTrackRouting(src, dst, kept);
  if (kept == ~0u && inputChanged && (flags & kCopyMixKeepArmed) == 0) {
    // Armed for an input it no longer listens to.
    dst->si_MixFlags &= ~kTrackArmed;
  }
  PublishOutputRouting(project);
}

void InstallMixDynamicsEnvironment() {
  DynamicsEnvironment env = CurrentDynamicsEnvironment();
  env.isPlaybackRunning = [] { return Playback().playing.load() != 0; };
  env.playbackSampleRate = []() -> int32_t {
    const ProjektInfo* p = Playback().playProject.load();
    return p != nullptr ? p->pi_Rate : 0;
  };
  env.processesInFloat = [] { return true; };
  SetDynamicsEnvironment(env);
}

namespace {

// What the mix reads of one track record and may not make in a block: the
// meter record, the objects' records, the EQ and dynamics at the project's
// rate and the bus input. For every record when play is prepared, and for
// those made while a unit plays.
// True when the track's meter record was made here.
bool PrepareTrackMix(SampleInfo* t, int32_t rate, int32_t framesPerBuffer) {
  const bool made = t->si_MixSettings.extension == nullptr && GetTrackMixExtension(t, 1) != nullptr;
  int32_t seen = 0;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr && seen < t->si_ObjectCount;
       o = ListNextAs(o), ++seen) {
    if (o->ple_Kind == kEntryObject) GetObjectExtension(o, 1);
  }
  // The EQ and the dynamics follow the project's rate.
  TrackMixSettings& m = t->si_MixSettings;
  // A set the last play did not take is newer than the record.
  (void)TakeHandedOverEq(&m.eq);
  dsp::DesignEQBands(m.eq.bands, m.eq.sections, 4, rate);
  // A half of a linked pair runs its dynamics over one channel: its
  // windows and times count one sample a frame.
  SetupDynamicsState(&m.dynamics, TrackChannels(t), rate, 0);
  TrackBusInput* in = BusInputOf(t);
  in->frameBytes = 8;
  in->fill = 0;
  in->mixedBlock = -1;
  // Every track gets room for two blocks: submix and aux routing can be
  // switched on while play runs, and the block must not allocate then;
  // a send from another output unit lies one block ahead.
  EnsureBusInputCore(in, framesPerBuffer * 8 * 2);
  return made;
}

int32_t MixRate(const ProjektInfo* project) { return project->pi_Rate > 0 ? project->pi_Rate : 44100; }

// A track's meter record comes with its first play: the arrangement's
// headers lay their meters out in it, and so ask for the track's peaks, at
// the window's next paint, which is asked for here rather than left to
// whatever repaints the window next.
void LetHeadersLayOutMeters(ProjektInfo* project) {
  constexpr uint32_t kHeaderMeters = kViewTrackHeaders | kViewMeters;
  if ((ProjectViewOptions(project) & kHeaderMeters) == kHeaderMeters) (void)RefreshProjectWindowOf(project, 1);
}

}  // namespace

void PrepareArrangementMix(ProjektInfo* project, int32_t framesPerBuffer) {
  if (project == nullptr) return;
  // Before the set-up below: without these answers the dynamics would be
  // set up on the 16-bit scale and never act on the float mix.
  InstallMixDynamicsEnvironment();
  project->pi_LastJumpPosition = -1;
  if (MasterMixState* master = GetMasterMixState(project, false)) {
    master->playFrames = std::max(master->playFrames, framesPerBuffer);
  }
  const int32_t rate = MixRate(project);
  bool madeMeters = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (PrepareTrackMix(t, rate, framesPerBuffer)) madeMeters = true;
  }
  if (madeMeters) LetHeadersLayOutMeters(project);
  ResetProjectMixForPlay(project, 0);
  PublishOutputRouting(project);
}

bool ProjectMixPlays(ProjektInfo* project) {
  if (project == nullptr) return false;
  const MasterMixState* master = GetMasterMixState(project, false);
  return master != nullptr && master->playFrames > 0 && GetPlayingMasterSection() == master;
}

void PrepareTrackMixWhilePlaying(ProjektInfo* project, SampleInfo* track) {
  if (track == nullptr || !ProjectMixPlays(project)) return;
  if (PrepareTrackMix(track, MixRate(project), GetMasterMixState(project, false)->playFrames))
    LetHeadersLayOutMeters(project);
}

void StopProjectMixChains(ProjektInfo* project) {
  if (project == nullptr) return;
  {
    PlayLock lock(1);
    int32_t n = 0;
    CAudioEffect** master = effects::GetMasterAudioFXChains(project, &n);
    for (int32_t i = 0; master != nullptr && i < n; ++i) (void)StopChainPlay(master[i], 0);
    // The next play switches the speed change on again when it needs it.
    if (master != nullptr && n > 0 && master[0] != nullptr) {
      MemberLockScope members(master[0]);
      if (CAudioEffect* resample = master[0]->FindEffect(kResampleContainer, 0)) resample->SetOn(false, 0, false);
    }
  }
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    (void)StopTrackChainsPlay(project, t, 0);
    int32_t seen = 0;
    for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o != nullptr && seen < t->si_ObjectCount;
         o = ListNextAs(o), ++seen) {
      StopObjectChainsPlay(o);
    }
  }
}

}  // namespace rx
