#include "engine/mixing/block_drivers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "effects/framework/fill_context.h"
#include "effects/compute/playback_visualisation.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/edit/length_limits.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/master_stage.h"
#include "engine/mixing/meter_events.h"
#include "engine/mixing/output_conversion.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_eq_edit.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_slots.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/projects.h"
#include "engine/recording/record_state.h"
#include "engine/services/master_bus.h"
#include "engine/services/mix_state.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/samplefile.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

namespace rx {

namespace {

constexpr uint32_t kModeWindowChanged = 0x40;
constexpr uint32_t kModeSkipRange = 0x800;
constexpr uint32_t kModeSkipped = 0x100;
constexpr uint32_t kUnitMasterSilent = 0x2;
constexpr uint32_t kModeRecording = 0x400000;
constexpr int64_t kRecordGrowthSeconds = 60;

void DefaultSink(AudioOutUnit* unit, int64_t start, int64_t length) {
  if (length > 0) RecordPlayPositionEvents(unit, start, static_cast<int>(length));
}
std::atomic<PlayedSegmentSink> g_sink{DefaultSink};

void Report(AudioOutUnit* unit, int64_t start, int64_t length) {
  if (length > 0) g_sink.load()(unit, start, length);
}

// What a pass played beyond the window's edge, wrapped round the loop window
// [start, end) in the play direction: whole laps, then the rest. At end state
// 4 the play stops at the window start instead.
void ReportWrappedPass(AudioOutUnit* unit, int64_t past, int64_t start, int64_t end, int32_t state, bool forward) {
  int64_t L = end - start;
  if (L <= 0) L = 1;
  if (state == 4) {
    unit->audiblePosition = start;
    unit->endState.store(1);
    return;
  }
  const int64_t R = past % L;
  unit->audiblePosition = forward ? start + R : end - R;
  for (int64_t k = past / L; k > 0; --k) Report(unit, forward ? start : end - L, L);
  if (R != 0) Report(unit, forward ? start : end - R, R);
}

// Units that play one project share its master state: the playing master
// section is withdrawn only when the last of them lets it go.
std::mutex g_masterUsersLock;
int g_masterUsers = 0;

void UseMasterSection(MasterMixState* master) {
  std::lock_guard<std::mutex> guard(g_masterUsersLock);
  if (GetPlayingMasterSection() != master) g_masterUsers = 0;
  if (master != nullptr) ++g_masterUsers;
  SetPlayingMasterSection(master);
}

// True when the last unit playing the master let it go.
bool LeaveMasterSection(MasterMixState* master) {
  std::lock_guard<std::mutex> guard(g_masterUsersLock);
  if (master == nullptr || GetPlayingMasterSection() != master) return false;
  if (--g_masterUsers <= 0) {
    g_masterUsers = 0;
    SetPlayingMasterSection(nullptr);
    return true;
  }
  return false;
}

uint32_t Mode(const AudioOutUnit* unit) { return static_cast<uint32_t>(unit->playModeCopy); }

MasterMixState* MasterOf(const AudioOutUnit* unit) { return static_cast<MasterMixState*>(unit->mixMaster); }

int Mix(AudioOutUnit* unit, MixJob* job, float* mix, float* track, float* temp, int64_t position, int64_t frames,
        int64_t offset, int outputIndex) {
  return MixProjectBlock(unit, job, mix, track, temp, position, static_cast<int32_t>(frames),
                         static_cast<int32_t>(offset), outputIndex);
}

}  // namespace

void SetPlayedSegmentSink(PlayedSegmentSink sink) { g_sink.store(sink != nullptr ? sink : DefaultSink); }

// ---- unit preparation ---------------------------------------------------------------------

int PrepareUnitMix(AudioOutUnit* unit) {
  if (unit == nullptr || unit->project == nullptr || unit->project->pi_Kind != kProjektVirtual) return 1;
  ReleaseUnitMix(unit);
  const int32_t frames = std::max(unit->framesPerBuffer, 1);
  const int64_t bytes = static_cast<int64_t>(frames) * 2 * sizeof(float);
  float** buffers[] = {&unit->mixBuffer, &unit->mixTrackBuffer, &unit->mixObjectBuffer};
  for (float** b : buffers) {
    *b = static_cast<float*>(MyGlobalAllocMemPtr(bytes, mem::kOutputMix));
    if (*b == nullptr) {
      ReleaseUnitMix(unit);
      return 0;
    }
  }
  unit->mixLaneBuffers = static_cast<float*>(MyGlobalAllocMemPtr(kMixLaneTracks * bytes, mem::kOutputMix));
  if (unit->mixLaneBuffers == nullptr) {
    ReleaseUnitMix(unit);
    return 0;
  }
  unit->mixFrames = frames;
  unit->mixedFrames = 0;
  if (!ReserveScratchBuffer(&unit->mixScratch, bytes) || !ReserveMeterEvents()) {
    ReleaseUnitMix(unit);
    return 0;
  }
  MasterMixState* master = GetMasterMixState(unit->project, 0, 0);
  unit->mixMaster = master;
  UseMasterSection(master);
  PrepareArrangementMix(unit->project, frames);
  // The stage takes the speed now and at each change, never in a buffer.
  PrepareMasterStage(unit, GetUnitSpeed(unit));
  return 1;
}

void ReleaseUnitMix(AudioOutUnit* unit) {
  if (unit == nullptr) return;
  const int64_t bytes = static_cast<int64_t>(unit->mixFrames) * 2 * sizeof(float);
  float** buffers[] = {&unit->mixBuffer, &unit->mixTrackBuffer, &unit->mixObjectBuffer};
  for (float** b : buffers) {
    if (*b != nullptr) MyGlobalFreeMemPtr(*b, bytes, mem::kOutputMix);
    *b = nullptr;
  }
  if (unit->mixLaneBuffers != nullptr) MyGlobalFreeMemPtr(unit->mixLaneBuffers, kMixLaneTracks * bytes, mem::kOutputMix);
  unit->mixLaneBuffers = nullptr;
  ReleaseScratchBuffer(&unit->mixScratch);
  LeaveMasterStage(unit);
  ReleaseMasterStageEffect(unit);
  if (LeaveMasterSection(static_cast<MasterMixState*>(unit->mixMaster)) && IsValidVip(unit->project)) {
    StopProjectMixChains(unit->project);
    FreeRetiredOutputRoutings(unit->project);
    SettleTrackEqs(unit->project);
  }
  unit->mixMaster = nullptr;
  unit->mixFrames = 0;
}

// ---- the window ------------------------------------------------------------------------------

int ComputeMixWindow(AudioOutUnit* unit, MixJob* job) {
  ProjektInfo* p = job->project;
  const uint32_t backwardsBefore = p->pi_PlayMode & kPlayBackwards;
  if (job->speed < 0.0) p->pi_PlayMode |= kPlayBackwards;
  else if (job->speed > 0.0) p->pi_PlayMode &= ~kPlayBackwards;
  // A turn of direction on a bare cursor leaves the cursor where play turned.
  if ((p->pi_PlayMode & kPlayBackwards) != backwardsBefore &&
      p->pi_RangeInfo.ri_Left == p->pi_RangeInfo.ri_Right) {
    SetRangeBounds(p, job->position, -1);
  }
  uint32_t mode = Mode(unit);
  if ((mode & kPlayIntoRange) == 0) mode &= ~kPlayBackwards;
  int64_t start = 0, end = 0;
  ComputePlayRange(p, job->rangeLeft, job->rangeRight, mode, &start, &end);
  const int64_t length = p->pi_Length;
  if (start == end) {
    if (job->speed >= 0.0) {
      job->windowStart = start == length ? 0 : start;
      job->windowEnd = length;
    } else {
      job->windowStart = 0;
      job->windowEnd = start == 0 ? length : start;
    }
  } else {
    job->windowStart = std::min(start, end);
    job->windowEnd = std::max(start, end);
  }
  if (job->position >= job->windowEnd || job->position < job->windowStart) {
    job->position = job->speed >= 0.0 ? job->windowStart : job->windowEnd;
  }
  return job->windowEnd > job->windowStart ? 1 : 0;
}

void RepeatLoopPass(MixJob* /*job*/, float* buffer, int32_t frames, int32_t from, int32_t to) {
  if (buffer == nullptr || frames <= 0 || (frames & 0x40000000) != 0) return;
  // Ascending, sample by sample: a pass shorter than the copy repeats.
  float* d = buffer + 2 * static_cast<int64_t>(to);
  const float* s = buffer + 2 * static_cast<int64_t>(from);
  for (int64_t i = 0; i < 2 * static_cast<int64_t>(frames); ++i) d[i] = s[i];
}

void ReverseBlock(MixJob* /*job*/, float* buffer, int32_t offset, int32_t frames) {
  float* b = buffer + 2 * static_cast<int64_t>(offset);
  for (int32_t i = 0, j = frames - 1; i < j; ++i, --j) {
    std::swap(b[2 * i], b[2 * j]);
    std::swap(b[2 * i + 1], b[2 * j + 1]);
  }
}

// ---- block drivers ---------------------------------------------------------------------------

namespace {

// The unit records into an arrangement that plays to its end: while a punch
// recording of an open arrangement runs, only with its inputs monitored.
bool RecordsPastTheEnd(const AudioOutUnit* unit, const MixJob* job) {
  ProjektInfo* p = job->project;
  if ((Mode(unit) & kModeRecording) == 0 || MixEnv().recordingActive.load() == 0) return false;
  if (IsOpenProjekt(p, kOpenArrangement) && (p->pi_Flags & kPiWaveView) == 0 &&
      (MixEnv().settingsFlags.load() & 0x4) != 0 && !IsInputMonitoringOn(p)) {
    return false;
  }
  return job->windowEnd >= p->pi_Length;
}

}  // namespace

int MixForwardBlock(AudioOutUnit* unit, MixJob* job, float* mix, float* track, float* temp, int32_t frames,
                    int32_t offset, int outputIndex) {
  ComputeMixWindow(unit, job);
  if (unit->endState.load() != 0) return 1;
  for (;;) {
    int64_t toEnd = job->windowEnd - job->position;
    const int64_t remaining = frames - offset;
    const bool recordingPastEnd = RecordsPastTheEnd(unit, job);
    if (recordingPastEnd && remaining >= toEnd && IsRecordMonitorActive()) {
      // A recording that plays along reaches the end: the arrangement grows
      // by a minute each time instead of stopping the take.
      ProjektInfo* p = job->project;
      if (SetProjektLengthAndRedraw(p, p->pi_Length + static_cast<int64_t>(p->pi_Rate) * kRecordGrowthSeconds, 0)) {
        ComputeMixWindow(unit, job);
        toEnd = job->windowEnd - job->position;
        RefreshProjectWindowOf(p, 1);
      }
    }
    if (remaining < toEnd) {
      if (!Mix(unit, job, mix, track, temp, job->position, remaining, offset, outputIndex)) return 0;
      job->position += remaining;
      unit->mixedFrames += remaining;
      return 2;
    }
    if (toEnd > 0) {
      if (!Mix(unit, job, mix, track, temp, job->position, toEnd, offset, outputIndex)) return 0;
      unit->mixedFrames += toEnd;
      offset += static_cast<int32_t>(toEnd);
      job->position += toEnd;
    }
    if ((Mode(unit) & kModeWindowChanged) != 0) {
      unit->playModeCopy = static_cast<int32_t>(Mode(unit) & ~kModeWindowChanged);
      if (!ComputeMixWindow(unit, job)) return 0;
      if (job->position < job->windowEnd) continue;
    }
    if ((Mode(unit) & kModeSkipRange) != 0) {
      job->position = -1;
      unit->playModeCopy = static_cast<int32_t>(kModeSkipped);
      if (!ComputeMixWindow(unit, job)) return 0;
      continue;
    }
    if ((Mode(unit) & kPlayStopMask) != 0 || RecordsPastTheEnd(unit, job)) {
      Playback().endOfRange.store(1);
      unit->endState.store(4);
      job->position = job->windowStart;
      return 1;
    }
    Playback().endOfRange.store(0);
    job->position = job->windowStart;
    job->project->pi_LastJumpPosition = -1;
    const int64_t rest = frames - offset;
    const int64_t L = job->windowEnd - job->windowStart;
    // An empty loop window is the end of the window: the rest stays silent.
    if (rest <= 0 || L <= 0) return 1;
    const int64_t passes = rest / L;
    if (passes >= 1) {
      if (!Mix(unit, job, mix, track, temp, job->windowStart, L, offset, outputIndex)) return 0;
      RepeatLoopPass(job, mix, static_cast<int32_t>(rest - L), offset, static_cast<int32_t>(offset + L));
      job->position = job->windowStart + rest - L * passes;
    } else {
      if (!Mix(unit, job, mix, track, temp, job->windowStart, rest, offset, outputIndex)) return 0;
      job->position += rest;
    }
    unit->mixedFrames += rest;
    return 1;
  }
}

int MixReverseBlock(AudioOutUnit* unit, MixJob* job, float* mix, float* track, float* temp, int32_t frames,
                    int32_t offset, int outputIndex) {
  if (offset > frames) return 0;
  ComputeMixWindow(unit, job);
  if (unit->endState.load() != 0) return 1;
  for (;;) {
    const int64_t toStart = job->position - job->windowStart;
    const int64_t remaining = frames - offset;
    if (remaining < toStart) {
      if (!Mix(unit, job, mix, track, temp, job->position - remaining, remaining, offset, outputIndex)) return 0;
      ReverseBlock(job, mix, offset, static_cast<int32_t>(remaining));
      job->position -= remaining;
      unit->mixedFrames += remaining;
      return 2;
    }
    if (toStart > 0) {
      if (!Mix(unit, job, mix, track, temp, job->position - toStart, toStart, offset, outputIndex)) return 0;
      ReverseBlock(job, mix, offset, static_cast<int32_t>(toStart));
      job->position -= toStart;
      unit->mixedFrames += toStart;
      offset += static_cast<int32_t>(toStart);
    }
    if ((Mode(unit) & kModeWindowChanged) != 0) {
      unit->playModeCopy = static_cast<int32_t>(Mode(unit) & ~kModeWindowChanged);
      if (!ComputeMixWindow(unit, job)) return 0;
      if (job->position > job->windowStart) continue;
    }
    if ((Mode(unit) & kModeSkipRange) != 0) {
      job->position = -1;
      unit->playModeCopy = static_cast<int32_t>(kModeSkipped);
      if (!ComputeMixWindow(unit, job)) return 0;
      continue;
    }
    if ((Mode(unit) & kPlayStopMask) != 0) {
      Playback().endOfRange.store(1);
      unit->endState.store(4);
      return 1;
    }
    Playback().endOfRange.store(0);
    job->position = job->windowEnd;
    const int64_t rest = frames - offset;
    const int64_t L = job->windowEnd - job->windowStart;
    if (rest <= 0 || L <= 0) return 1;
    const int64_t passes = rest / L;
    if (passes >= 1) {
      if (!Mix(unit, job, mix, track, temp, job->windowEnd - L, L, offset, outputIndex)) return 0;
      ReverseBlock(job, mix, offset, static_cast<int32_t>(L));
      RepeatLoopPass(job, mix, static_cast<int32_t>(rest - L), offset, static_cast<int32_t>(offset + L));
      job->position = job->windowEnd - rest % L;
    } else {
      if (!Mix(unit, job, mix, track, temp, job->windowEnd - rest, rest, offset, outputIndex)) return 0;
      ReverseBlock(job, mix, offset, static_cast<int32_t>(rest));
      job->position -= rest;
    }
    unit->mixedFrames += rest;
    return 1;
  }
}

// ---- master stage and meters -----------------------------------------------------------------

int MixMasterStage(AudioOutUnit* unit, MixJob* job, float* buffer, float* secondBuffer, int32_t frames,
                   int outputIndex) {
  // No chain is run or read here (the mono sum and the meters read the
  // master's own words), so no PlayLock: the block never waits for an edit.
  MasterMixState* master = MasterOf(unit);
  if (job == nullptr || job->project == nullptr || master == nullptr) return 0;
  auto silent = [&] {
    return IsBlockSilent(buffer, 2, 0, frames, 0) && (secondBuffer == nullptr || IsBlockSilent(secondBuffer, 2, 0, frames, 0));
  };
  if ((unit->flags & kUnitMasterSilent) != 0 && !silent()) unit->flags &= ~kUnitMasterSilent;
  if ((unit->flags & kUnitMasterSilent) == 0) {
    MasterMonoSumFloat(job->project, master, buffer, frames);
    if (silent()) unit->flags |= kUnitMasterSilent;
  }
  if (outputIndex >= 0 && outputIndex < 10) {
    int32_t& left = master->masterPeaks[outputIndex];
    int32_t& right = master->masterPeaks[10 + outputIndex];
    const bool clipLeft = ClipCountLeft() != 0, clipRight = ClipCountRight() != 0;
    int l = left, r = right;
    // The meter events read the block in the engine's format; the 16-bit
    // engine measures the float mix without them.
    int peakAt = 0;
    if (ProgramProcessesInFloat()) {
      peakAt = PostBlockMeterEvents(unit, buffer, 0, frames, &l, &r, -1, 0, nullptr, unit->deviceId != -1 ? 1 : 0);
    } else {
      MeasureStereoPeaksFloat(buffer, frames, &l, &r);
    }
    left = clipLeft ? 33000 : l;
    right = clipRight ? 33000 : r;
    UpdatePeakHold(left, right, unit, peakAt);
  }
  return 1;
}

void ClearTrackOutputMeters(MixJob* job, ProjektInfo* project, int outputIndex) {
  if (project == nullptr || outputIndex < 0 || outputIndex >= 10) return;
  const bool recording = MixEnv().recordingActive.load() != 0;
  const UnitTracks onThisUnit(job, nullptr);
  int32_t i = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++i) {
    if (!onThisUnit.Plays(project, t, i)) continue;
    if (recording && (t->si_MixFlags & (kTrackArmed | 0x10000000u)) != 0) continue;
    TrackMixExtension* e = t->si_MixSettings.extension;
    if (e == nullptr) continue;
    // Both sides: a right peak left standing would show a level the track
    // no longer has.
    e->peakLeft[outputIndex] = 0;
    e->peakRight[outputIndex] = 0;
  }
}

int IsOutputRecorded(const ProjektInfo* /*project*/, const AudioOutUnit* unit) {
  // The master's output is recorded, once: units of other output pairs
  // would append their blocks to the same take in turns.
  if (unit == nullptr || unit->deviceId == -1 || !UnitPlaysMasterOutput(unit)) return 0;
  const MasterMixState* m = MasterOf(unit);
  return m != nullptr && (m->flags & 0x20000000u) != 0 ? 1 : 0;
}

// ---- conversion and fades --------------------------------------------------------------------

namespace {

// Scales frame i of a device buffer by g (0..1); both samples of a frame
// share it.
void ScaleDeviceFrame(uint8_t* buffer, int32_t outputType, int64_t frame, double g) {
  for (int c = 0; c < 2; ++c) {
    const int64_t i = 2 * frame + c;
    switch (outputType) {
      case kOutputFloat: {
        float v;
        std::memcpy(&v, buffer + 4 * i, 4);
        v = static_cast<float>(v * g);
        std::memcpy(buffer + 4 * i, &v, 4);
        break;
      }
      case kOutput24: {
        uint8_t* p = buffer + 3 * i;
        int32_t x = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                         static_cast<uint32_t>(p[2]) << 24) >> 8;
        x = static_cast<int32_t>(x * g);
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(x >> 8);
        p[2] = static_cast<uint8_t>(x >> 16);
        break;
      }
      case kOutput32: {
        int32_t x;
        std::memcpy(&x, buffer + 4 * i, 4);
        x = static_cast<int32_t>(x * g);
        std::memcpy(buffer + 4 * i, &x, 4);
        break;
      }
      default: {
        int16_t x;
        std::memcpy(&x, buffer + 2 * i, 2);
        x = static_cast<int16_t>(x * g);
        std::memcpy(buffer + 2 * i, &x, 2);
        break;
      }
    }
  }
}

}  // namespace

void FadeUnitBuffer(AudioOutUnit* unit, uint8_t* buffer, int32_t frames) {
  if (unit == nullptr) return;
  const uint32_t w = unit->fadeWord;
  const bool fadeOut = (w & (kUnitFadingOut | kUnitStopRequested)) != 0;
  const bool fadeIn = (w & kUnitFadeIn) != 0;
  if (!fadeOut && !fadeIn) return;
  const int32_t n = std::min(frames, kUnitFadeFrames);
  if (buffer != nullptr && n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      // Q14 ramp, 0 to 0x3FFF (or down) over the ramp's frames.
      const double q = fadeOut ? 0x3FFF * (1.0 - static_cast<double>(i + 1) / n) : 0x3FFF * static_cast<double>(i) / n;
      const int64_t frame = fadeOut ? frames - n + i : i;
      ScaleDeviceFrame(buffer, unit->outputSubformat, frame, q / 16384.0);
    }
  }
  unit->fadeWord = (w & ~(kUnitFadingOut | kUnitStopRequested | kUnitFadeIn)) | (fadeOut ? kUnitFadeIn : 0);
}

void FadeUnitOnStartStop(AudioOutUnit* unit) {
  if (unit == nullptr || unit->bufferCount <= 0) return;
  // The user asked for hard starts and stops: the buffers play as mixed.
  if (ShellOptionValue(kOptionNoScrubbingFades) != 0) return;
  const int32_t frames = unit->framesPerBuffer;
  if ((unit->fadeWord & kUnitStopRequested) != 0) {
    unit->fadeWord |= kUnitFadingOut;
    const int previous = (unit->ringIndex + unit->bufferCount - 1) % unit->bufferCount;
    FadeUnitBuffer(unit, unit->renderTargets[previous], frames);
    return;
  }
  if ((unit->fadeWord & (kUnitFadeIn | kUnitFadingOut)) != 0) {
    FadeUnitBuffer(unit, unit->renderTargets[unit->ringIndex], frames);
  }
}

// ---- one buffer ------------------------------------------------------------------------------

namespace {

// The RIFF and data sizes of the take's file (the program's own 44-byte
// header), written in place without touching anything else of the file.
void RewriteTakeFileSizes(const SampleInfo* s) {
  const SampleFileInfo* fi = s->si_Extension;
  if (fi == nullptr || fi->sfi_Handle == nullptr || fi->sfi_DataOffset != 44) return;
  const int64_t data = std::min<int64_t>(s->si_Size * s->si_FileWidth, 0xFFFFFFFFLL - 44);
  uint8_t word[4];
  const auto put = [&](int64_t v, int64_t at) {
    for (int i = 0; i < 4; ++i) word[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
    (void)MmioWriteAt(fi->sfi_Handle, word, 4, at);
  };
  put(data, 40);
  put(data + 36, 4);
}

// Appends the finished block to the first sample of the unit's output
// record project and grows that project by it. The block goes in the
// sample's own format, 16-bit values or floats, so the recording reads back
// as what was heard whatever the engine format. `heard16`, when the device
// got 16-bit values, is that block: the dither draws its noise afresh for
// every conversion, so a second conversion would record other values than
// the device played. `scratch` holds frames stereo floats. 0 when the
// target cannot take it: no interleaved stereo sample on disk of 2 or 4
// bytes a value, a failed write, or a length refused.
int AppendRecordedOutput(ProjektInfo* target, const float* mix, const int16_t* heard16, float* scratch,
                         int32_t frames) {
  SampleInfo* s = GetProjektSample(target, 0);
  if (s == nullptr || (s->si_Flags & kSiDisk) == 0 || s->si_Channels != 2) return 0;
  const void* data = mix;
  if (s->si_Width == 2) {
    if (heard16 == nullptr) FloatTo16Dithered(reinterpret_cast<int16_t*>(scratch), mix, 2 * frames);
    data = heard16 != nullptr ? static_cast<const void*>(heard16) : scratch;
  } else if (s->si_Width != 4) {
    return 0;
  }
  const int64_t bytes = 2 * static_cast<int64_t>(frames) * s->si_Width;
  if (!WritePosition(s, data, bytes, s->si_Size * s->si_Width)) return 0;
  const int64_t before = target->pi_Length;
  if (!SetProjektLength(target, before + frames)) return 0;
  // About once a second the file's own sizes follow, so that a take cut
  // off by a crash or a kill still loads with what it holds.
  const int64_t second = std::max<int32_t>(target->pi_Rate, 1);
  if (before / second != target->pi_Length / second) RewriteTakeFileSizes(s);
  return 1;
}

}  // namespace

int MixOutputBlock(MixJob* job, AudioOutUnit* unit, uint8_t* deviceBuffer, float* floatBuffer, float* trackBuffer,
                   float* floatTemp, int32_t frames, int outputIndex, int keepFloat) {
  ClearTrackOutputMeters(job, job->project, outputIndex);
  ZeroFrames(floatBuffer, frames, 0, 0);
  int result = 1;
  if (std::fabs(job->speed) >= 0.001) {
    result = RunMasterEffectStage(unit, job, floatBuffer, trackBuffer, floatTemp, unit->audiblePosition, frames, 0,
                                  outputIndex);
  }
  // The master feeds the playback visualisation, not a mixdown.
  if (Playback().bounceState.load() == 0 && GetVisualisationSource(job->project) == -1) {
    FeedVisualisation(unit, floatBuffer, frames, -1, 0, 0, 0, -1, nullptr);
  }
  const bool toDevice = !keepFloat && deviceBuffer != nullptr;
  if (toDevice) ConvertUnitOutput(unit, unit->outputSubformat, deviceBuffer, floatBuffer, frames);
  const int16_t* heard16 =
      toDevice && unit->outputSubformat == kOutput16 ? reinterpret_cast<const int16_t*>(deviceBuffer) : nullptr;
  ProjektInfo* target = unit->outputRecordProject;
  if (IsOutputRecorded(job->project, unit) && IsOpenProjekt(target, kOpenWaveProjekt) && deviceBuffer != nullptr &&
      !AppendRecordedOutput(target, floatBuffer, heard16, floatTemp, frames)) {
    // A recording that lost a block would not be what was heard: play stops.
    SetAbortRequest(1);
    result = 0;
  }
  return result;
}

namespace {

// Among the open units of the project's output pairs, the one sounding the
// earliest position (the later unit on a tie) is the one asked.
bool ServesDiskCache(const AudioOutUnit* unit) {
  const AudioOutUnit* earliest = nullptr;
  for (int i = 0; i < GetAudioOutUnitCount() && i < kOutputUnitCount; ++i) {
    if (!IsOutputPairUsed(unit->project, i, 1)) continue;
    const AudioOutUnit* u = &OutputUnits()[i];
    if (earliest == nullptr || GetUnitAudiblePosition(u) <= GetUnitAudiblePosition(earliest)) earliest = u;
  }
  return earliest == nullptr || earliest == unit;
}

}  // namespace

int MixMultitrackBuffer(AudioOutUnit* unit, int outputIndex, int keepFloat) {
  ProjektInfo* project = unit != nullptr ? unit->project : nullptr;
  if (project == nullptr || unit->mixBuffer == nullptr) return 0;
  // Once for the buffer, before any effect's own lock or a list lock: the
  // chain edits take PlayLock first too, so every later request here is a
  // recursion, never a wait that could close a cycle or give up. Only
  // tried: while an edit holds it, each place that runs chains tries it
  // again and passes its chains by when it is still held, so the buffer is
  // mixed without waiting.
  PlayLock chains(1, LockWait::kNever);
  MasterMixState* master = MasterOf(unit);
  MixJob job;
  job.position = unit->renderPosition;
  const int64_t blockStart = job.position;
  job.project = project;
  job.rangeLeft = project->pi_RangeInfo.ri_Left;
  job.rangeRight = project->pi_RangeInfo.ri_Right;
  job.speed = GetUnitSpeed(unit);
  job.outputType = unit->outputSubformat;
  job.outputId = unit->deviceSlot;
  job.routing = CurrentOutputRouting(unit);
  const int64_t oldLength = project->pi_Length;
  if (outputIndex >= 0 && outputIndex < 10 && master != nullptr) {
    master->masterPeaks[outputIndex] = 0;
    master->masterPeaks[10 + outputIndex] = 0;
  }
  const uint32_t modeBefore = Mode(unit);
  const int32_t frames = std::min(unit->framesPerBuffer, unit->mixFrames);
  unit->framesThisBuffer = frames;
  uint8_t* device = unit->bufferCount > 0 ? unit->renderTargets[unit->ringIndex] : nullptr;
  if (!MixOutputBlock(&job, unit, device, unit->mixBuffer, unit->mixTrackBuffer, unit->mixObjectBuffer, frames,
                      outputIndex, keepFloat)) {
    return 0;
  }
  // The disk cache reads ahead from the end of the block just mixed (where
  // the job stands now, a block further on was one block too far). Several
  // units on the project sound positions a little apart: only the one
  // sounding the earliest serves it, from its block's start, so that the
  // cache does not plan anew for every unit's buffer.
  if (Playback().outputUnitMode.load() == 0) {
    ServiceDiskCache(project, job.position);
  } else if (ServesDiskCache(unit)) {
    ServiceDiskCache(project, blockStart);
  }
  ReportCacheStatistics();
  const int32_t state = unit->endState.load();
  if ((state == 0 || state == 4) && job.speed != 0.0) {
    const int64_t consumed = static_cast<int64_t>(std::fabs(job.speed) * frames);
    unit->mixedFrames = std::max<int64_t>(0, unit->mixedFrames - consumed);
    const int64_t position = unit->audiblePosition;
    const int64_t start = unit->playRangeStart;
    if (job.speed > 0.0) {
      if ((modeBefore & kModeSkipRange) != 0 && (Mode(unit) & kModeSkipped) != 0) {
        Report(unit, position, job.rangeLeft - position);
        Report(unit, job.rangeRight, position + frames - job.rangeLeft);
        unit->audiblePosition += frames + job.rangeRight - job.rangeLeft;
      } else {
        int64_t end = unit->playRangeEnd;
        if ((modeBefore & kModeWindowChanged) != 0 && (Mode(unit) & kModeWindowChanged) == 0) end = job.windowEnd;
        if (project->pi_Length > oldLength && end >= oldLength && job.windowEnd > end) end = job.windowEnd;
        if (position + consumed <= end) {
          Report(unit, position, consumed);
          unit->audiblePosition = position + consumed;
        } else {
          Report(unit, position, end - position);
          ReportWrappedPass(unit, consumed - std::max<int64_t>(0, end - position), start, end, state, true);
        }
      }
    } else {
      const int64_t end = unit->playRangeEnd;
      if (position - consumed >= start) {
        Report(unit, position - consumed, consumed);
        unit->audiblePosition = position - consumed;
      } else {
        Report(unit, start, position - start);
        ReportWrappedPass(unit, consumed - std::max<int64_t>(0, position - start), start, end, state, false);
      }
    }
  }
  if ((unit->fadeWord & (kUnitFadeIn | kUnitFadingOut | kUnitStopRequested)) != 0) FadeUnitOnStartStop(unit);
  unit->renderPosition = job.position;
  return 1;
}

}  // namespace rx
