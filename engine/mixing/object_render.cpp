#include "engine/mixing/object_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/object_tempo.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/object_list_edit.h"
#include "engine/mixing/fade_gain.h"
#include "engine/mixing/float_loops.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_stream.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_slots.h"
#include "engine/output/play_range.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/mix_kernels.h"
#include "engine/services/effproc_envelope.h"
#include "engine/services/mix_state.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/mixing/plugin_block.h"
#include "engine/storage/streamed_source.h"

namespace rx {

namespace {

int SourceChannels(const SampleInfo* s) { return s->si_Channels >= 2 ? 2 : 1; }

// The gains of the quadratic fade curves (fade_gain.h) as CurveFade's
// forward differences make them, one a frame (a stereo frame's two samples
// share one); they agree with the formula to float precision. Tracks cut
// together carry the same fades at the same places, so the tracks of one block ask
// for the same few curves: the first computes each, the others read it.
// Per mixing thread, so no lock; nothing is allocated. A curve is known by
// every argument that shapes it, to the bit.
struct FadeCurveKey {
  uint64_t start = 0, end = 0, length = 0;
  int64_t p = 0;
  int shape = 0;
  int channels = 0;  // 0: the entry holds nothing
  bool operator==(const FadeCurveKey&) const = default;
};

struct FadeCurveEntry {
  static constexpr int64_t kFrames = 2048;
  FadeCurveKey key;
  int64_t frames = 0;        // gains held
  double gain = 0, step = 0;  // the differences after the last gain held
  float gains[kFrames] = {};
};

struct FadeCurveMemo {
  static constexpr int kEntries = 4;
  FadeCurveEntry entry[kEntries];
  int next = 0;  // the entry a new curve takes
};

constinit thread_local FadeCurveMemo t_fadeCurves;

// Multiplies count samples from `at` by the curve g(t) = start / 65535 +
// l t + m t^2 / 2 from fade position p, by forward differences; stereo
// frames share one gain and advance two steps.
void CurveFade(float* at, int64_t count, double start, double end, double length, int shape, int64_t p,
               int channels) {
  const double h = (end - start) / length / 65535.0;
  const float l = static_cast<float>(h * (shape + 100) * 0.01);
  const double m = 2.0 * (h - l) / length;
  const int per = channels == 2 ? 2 : 1;
  const int64_t frames = count / per;
  if (frames <= 0) return;
  FadeCurveMemo& memo = t_fadeCurves;
  const FadeCurveKey key{std::bit_cast<uint64_t>(start), std::bit_cast<uint64_t>(end),
                         std::bit_cast<uint64_t>(length), p, shape, per};
  FadeCurveEntry* c = nullptr;
  for (FadeCurveEntry& e : memo.entry) {
    if (e.key == key) c = &e;
  }
  if (c == nullptr) {
    c = &memo.entry[memo.next];
    memo.next = (memo.next + 1) % FadeCurveMemo::kEntries;
    c->key = key;
    c->frames = 0;
    c->gain = start / 65535.0 + p * (l + m * p / 2.0);
    c->step = l + m * p;
  }
  // The frames the entry holds already, read back.
  const int64_t held = std::min(frames, c->frames);
  const float* __restrict g = c->gains;
  if (per == 2) {
    floatloops::GainFrames(at, g, held);
  } else {
    for (int64_t i = 0; i < held; ++i) at[i] *= g[i];
  }
  if (held == frames) return;
  // The rest continues the differences, keeping what fits in the entry.
  double gain = c->gain, step = c->step;
  int64_t i = held;
  for (; i < frames; ++i) {
    const auto v = static_cast<float>(gain);
    if (i < FadeCurveEntry::kFrames) c->gains[i] = v;
    for (int k = 0; k < per; ++k) at[per * i + k] *= v;
    gain += step;
    step += m;
    if (per == 2) {
      gain += step;
      step += m;
    }
    if (i + 1 == FadeCurveEntry::kFrames) {
      c->frames = FadeCurveEntry::kFrames;
      c->gain = gain;
      c->step = step;
    }
  }
  if (i <= FadeCurveEntry::kFrames) {
    c->frames = i;
    c->gain = gain;
    c->step = step;
  }
}

// Multiplies count samples from `at` by the cosine curve of a fade side
// (fade_gain.h) from fade position p; stereo frames share one gain.
void CosineFade(float* at, int64_t count, double g, double length, int shape, bool fadeOut, int64_t p,
                int channels) {
  const int per = channels == 2 ? 2 : 1;
  const double s = FormulaFadeShape(shape) / 100.0;
  // cos(pi t) turned along the block by one fixed rotation per frame: a
  // cosine per frame costs three times the whole quadratic fade. Started
  // exactly at each block, the rotation drifts far below float precision.
  const double angle = kFadePi * static_cast<double>(p) / length, turn = kFadePi * per / length;
  double c = std::cos(angle), sn = std::sin(angle);
  const double turnCos = std::cos(turn), turnSin = std::sin(turn);
  for (int64_t i = 0; i < count; i += per) {
    const double t = static_cast<double>(p + i) / length;
    const double w = fadeOut ? s * (1.0 + c) * 0.5 + (1.0 - s) * (1.0 - t) : s * (1.0 - c) * 0.5 + (1.0 - s) * t;
    const auto v = static_cast<float>(g / 65535.0 * w);
    for (int k = 0; k < per && i + k < count; ++k) at[i + k] *= v;
    const double next = c * turnCos - sn * turnSin;
    sn = sn * turnCos + c * turnSin;
    c = next;
  }
}

}  // namespace

// ---- source samples --------------------------------------------------------------------------

namespace {
// One value of a source sample of `width` bytes.
inline float SourceValue(int width, const uint8_t* src, int64_t i, bool unsignedBytes) {
  float v;
  if (width == 1) {
    v = unsignedBytes ? (static_cast<float>(src[i]) - 128.0f) / 128.0f
                      : static_cast<float>(static_cast<int8_t>(src[i])) / 128.0f;
  } else if (width == 2) {
    int16_t x;
    std::memcpy(&x, src + 2 * i, 2);
    v = static_cast<float>(x) / 32768.0f;
  } else {
    std::memcpy(&v, src + 4 * i, 4);
  }
  return v;
}

// A source apart from the buffer, forwards with the width fixed, so that
// the loop vectorises.
template <int kWidth>
void ConvertApart(float* buffer, const uint8_t* src, int64_t count, bool unsignedBytes) {
  for (int64_t i = 0; i < count; ++i) buffer[i] = SourceValue(kWidth, src, i, unsignedBytes);
}

// Stored values read into the front of the buffer, widened where they lie:
// from the end backwards, kRun values at a time, each run's stored bytes
// copied out before its floats go in. The floats of values j.. begin at
// byte 4 j, past the stored bytes of every value before j (which end at
// byte kWidth j), so no run overwrites a value still to convert; the values
// of a run are converted together, which the compiler turns into vector
// code (one value at a time backwards it cannot, the stores overlapping
// the loads). Floats stay as they are.
template <int kWidth>
void ConvertInPlace(float* buffer, int64_t count, bool unsignedBytes) {
  if constexpr (kWidth == 4) {
    (void)buffer, (void)count, (void)unsignedBytes;
  } else {
    constexpr int64_t kRun = 16;
    const auto* stored = reinterpret_cast<const uint8_t*>(buffer);
    int64_t i = count;
    for (; i >= kRun; i -= kRun) {
      uint8_t raw[kRun * kWidth];
      std::memcpy(raw, stored + (i - kRun) * kWidth, sizeof raw);
      float values[kRun];
      for (int64_t k = 0; k < kRun; ++k) values[k] = SourceValue(kWidth, raw, k, unsignedBytes);
      std::memcpy(buffer + (i - kRun), values, sizeof values);
    }
    for (int64_t k = i - 1; k >= 0; --k) buffer[k] = SourceValue(kWidth, stored, k, unsignedBytes);
  }
}
}  // namespace

void ConvertSourceSamples(int width, float* buffer, const void* source, int64_t count, bool unsignedBytes) {
  const auto* src = static_cast<const uint8_t*>(source);
  const auto* out = reinterpret_cast<const uint8_t*>(buffer);
  if (count > 0 && (src + count * width <= out || out + count * 4 <= src)) {
    switch (width) {
      case 1: ConvertApart<1>(buffer, src, count, unsignedBytes); return;
      case 2: floatloops::Widen16(buffer, src, count); return;
      default: ConvertApart<4>(buffer, src, count, unsignedBytes); return;
    }
  }
  if (count > 0 && src == out) {
    switch (width) {
      case 1: ConvertInPlace<1>(buffer, count, unsignedBytes); return;
      case 2: ConvertInPlace<2>(buffer, count, unsignedBytes); return;
      default: ConvertInPlace<4>(buffer, count, unsignedBytes); return;
    }
  }
  // From the end backwards, so that a source lying inside the buffer (read
  // in place) is never overwritten before it is converted.
  for (int64_t i = count - 1; i >= 0; --i) buffer[i] = SourceValue(width, src, i, unsignedBytes);
}

int ReadObjectSamples(AudioOutUnit* /*unit*/, ProjektInfo* project, PlayListEntry* object, SampleInfo* track,
                      int64_t count, SampleInfo* sample, float* buffer, int64_t samplePosition, int64_t bufferOffset,
                      int64_t /*blockPosition*/) {
  if (project == nullptr || sample == nullptr) return 0;
  if (count <= 0) return 1;
  float* out = buffer + bufferOffset;
  const int width = sample->si_Width;
  if (width != 1 && width != 2 && width != 4) return 0;
  if ((sample->si_Flags & kSiDisk) == 0) {
    // An intermediate copy's source sounds only when the arrangement allows it.
    const ProjektInfo* source = object != nullptr ? object->ple_PI : nullptr;
    if (source != nullptr && source->pi_SourceProject != nullptr && (project->pi_PlayMode & 0x800000) == 0) {
      std::memset(out, 0, sizeof(float) * count);
      return 1;
    }
    int64_t index = samplePosition, left = count;
    while (left > 0) {
      BlockEntry* block = FindBlockForSample(sample, index);
      if (block == nullptr || block->be_Memory == nullptr || index < block->be_FirstSample) return 0;
      const int64_t n = std::min(block->be_EndSample - index, left);
      if (n <= 0) return 0;
      ConvertSourceSamples(width, out, block->be_Memory + (index - block->be_FirstSample) * width, n, false);
      out += n;
      index += n;
      left -= n;
    }
    return 1;
  }
  // Streamed ahead by the disk cache: served from its pages without the disk.
  const int channels = sample->si_Channels > 0 ? sample->si_Channels : 1;
  if (object != nullptr && ReadFromDiskCache(project, track, sample, object, samplePosition / channels,
                                             static_cast<int>(count), out, false)) {
    return 1;
  }
  // The stored values are at most as wide as a float: read into the buffer
  // and widen in place.
  // A read that stops short has left part of the block behind it (a reader
  // fills what it gets before it fails): only a whole read is sound.
  if (ReadSampleData(sample, out, samplePosition * width, count * width, false) != count * width) return 0;
  ConvertSourceSamples(width, out, out, count, true);
  return 1;
}

void MonoToStereoFloat(float* buffer, int64_t frames, int64_t offset) {
  float* b = buffer + 2 * offset;
  for (int64_t i = frames - 1; i >= 0; --i) b[2 * i] = b[2 * i + 1] = b[i];
}

void MonoToStereo16(int16_t* buffer, int64_t frames) {
  for (int64_t i = frames - 1; i >= 0; --i) buffer[2 * i] = buffer[2 * i + 1] = buffer[i];
}

namespace {

// The object's first chain when it has members to run; read and run under
// `chains`, PlayLock (which guards chain changes against the mix), held by
// the caller for as long as it runs the chain. The lock is only tried:
// while an edit holds it the chain is passed by and the object heard as it
// comes.
CAudioEffChain* SoundingChain(PlayListEntry* object, const PlayLock& chains) {
  if (!chains.Held()) return nullptr;
  if (object->ple_Effects == nullptr || object->ple_EffectCount <= 0) return nullptr;
  auto* chain = dynamic_cast<CAudioEffChain*>(object->ple_Effects[0]);
  return chain != nullptr && chain->GetMemberCount() > 0 ? chain : nullptr;
}

void StopObjectChainsLocal(PlayListEntry* object) {
  // Tried only: a chain an edit holds now is stopped at a later pass.
  PlayLock lock(1, LockWait::kNever);
  if (!lock.Held()) return;
  for (int32_t i = 0; object->ple_Effects != nullptr && i < object->ple_EffectCount; ++i) {
    CAudioEffect* chain = object->ple_Effects[i];
    if (chain != nullptr && chain->HasFlag(EFFECT_LOCAL_PLAYING)) chain->LocalPlayStop();
  }
}

void StartObjectChainGlobally(ProjektInfo* project, PlayListEntry* object, CAudioEffect* chain) {
  if (chain == nullptr || chain->HasFlag(EFFECT_GLOBAL_PLAYING)) return;
  effects::EnsureEffectSampleFormats(chain, 2, project, nullptr, object);
  TAFXStreamInfo info;
  InitEffectStreamInfoObject(&info, project);
  chain->GlobalPlayStart(&info);
}

// count frames of the chain's output at source time `start`, pulled from the
// object through the object stream source, as float stereo at `base`.
// False when the chain failed the block: the buffer is then left silent.
bool ChainFill(AudioOutUnit* unit, ProjektInfo* project, PlayListEntry* object, SampleInfo* track,
               CAudioEffChain* chain, float* base, int32_t count, int64_t start) {
  int in = 7, out = 7;
  effects::GetObjectSampleFormats(object, &in, &out);
  // Started at play start; an object added during play starts here.
  StartObjectChainGlobally(project, object, chain);
  ObjectStreamSource source;
  source.unit = unit;
  source.project = project;
  source.track = track;
  source.object = object;
  TAFXSourceDesc desc;
  desc.kind = kObjectStreamSourceKind;
  desc.data = &source;
  desc.dataLength = sizeof source;
  // The chain pulls the object through its window in source samples, which
  // not every maker of an object keeps in step with its source offsets (an
  // imported object leaves it empty): out of step, the chain would read
  // nothing and the object fall silent behind any effect. Made right at
  // the start of each pass; the sums take no memory.
  if (!chain->HasFlag(EFFECT_LOCAL_PLAYING)) (void)UpdateObjectDerivedPositions(object, 3, 0x20000);
  auto* bytes = reinterpret_cast<uint8_t*>(base);
  const bool isFloat = (out & 1) != 0;
  if (chain->ProcessFromSource(bytes, count * (isFloat ? 8 : 4), &desc, start, in, out, ObjectFillCallback) < 0) {
    std::memset(base, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    return false;
  }
  if (isFloat) return true;
  // A 16-bit chain output widens in place, from the end backwards.
  const auto* h = reinterpret_cast<const int16_t*>(bytes);
  for (int64_t i = 2 * static_cast<int64_t>(count) - 1; i >= 0; --i) base[i] = static_cast<float>(h[i]) / 32768.0f;
  return true;
}

}  // namespace

int ObjectFill(AudioOutUnit* unit, MixJob* job, PlayListEntry* object, SampleInfo* track, float* buffer,
               int32_t count, int64_t sourcePosition, int32_t bufferOffset, int64_t blockPosition, int read) {
  ProjektInfo* project = job != nullptr ? job->project : nullptr;
  SampleInfo* sample = object != nullptr ? object->ple_SI : nullptr;
  if (project == nullptr || sample == nullptr || count <= 0) return project != nullptr && sample != nullptr;
  const int channels = SourceChannels(sample);
  float* base = buffer + 2 * static_cast<int64_t>(bufferOffset);
  const int64_t start = object->ple_StartZeit;
  const int64_t loopLength = object->ple_LoopEnd - object->ple_LoopStart;
  const PlayLock chains(1, LockWait::kNever);
  CAudioEffChain* chain = SoundingChain(object, chains);
  const bool looped = (object->ple_Flags & kObjectLoop) != 0 && loopLength > 0;
  // What a read leaves out (the source's end, a failed read) stays silent. A
  // plain read from memory writes every value it covers or fails: only the
  // rest is cleared, after it.
  const bool fromMemory = chain == nullptr && read && !looped && (sample->si_Flags & kSiDisk) == 0;
  if (!fromMemory) std::memset(base, 0, sizeof(float) * 2 * static_cast<size_t>(count));
  // A chain that fails a block (a member whose engine refused it) costs the
  // block its effects, not its sound: it is read as without the chain, and
  // the next block asks the chain again.
  const bool chained = chain != nullptr && ChainFill(unit, project, object, track, chain, base, count,
                                                     sourcePosition + object->ple_SourceOffset - start);
  if (!chained && read) {
    int64_t t = sourcePosition + object->ple_SourceOffset - start;
    if (looped) {
      int64_t done = 0;
      while (done < count) {
        int64_t limit;
        if (t >= object->ple_LoopStart) {
          t = object->ple_LoopStart + (t - object->ple_LoopStart) % loopLength;
          limit = object->ple_LoopEnd;
        } else {
          limit = object->ple_LoopStart;
        }
        const int64_t n = std::min<int64_t>(count - done, limit - t);
        if (n <= 0) break;
        if (!ReadObjectSamples(unit, project, object, track, n * channels, sample, base, channels * t,
                               channels * done, blockPosition)) {
          std::memset(base + channels * done, 0, sizeof(float) * channels * n);
        }
        done += n;
        t += n;
      }
    } else {
      int64_t n = count;
      if (object->ple_SourceEnd < t + count) n = std::max<int64_t>(0, object->ple_SourceEnd - t);
      const int64_t available = sample->si_Size / channels - t;
      n = std::min(n, std::max<int64_t>(0, available));
      int64_t covered = 0;
      if (t >= 0 && n > 0) {
        if (ReadObjectSamples(unit, project, object, track, n * channels, sample, base, channels * t, 0,
                              blockPosition)) {
          covered = channels * n;
        } else {
          std::memset(base, 0, sizeof(float) * channels * n);
        }
      }
      if (fromMemory) std::memset(base + covered, 0, sizeof(float) * (2 * static_cast<int64_t>(count) - covered));
    }
  }
  if (channels == 1 && !chained) MonoToStereoFloat(buffer, count, bufferOffset);
  // An object that has rung out skips its processing while it stays silent.
  // Its extension is made at play start: the mix itself never allocates, so
  // an object added during play keeps no silence count until the next start.
  ObjectExtension* ext = GetObjectExtension(object, 0);
  const bool silent = IsBlockSilent(buffer, 2, 0, count, bufferOffset) != 0;
  if ((object->ple_State & kObjRungOut) != 0) {
    if (!silent) {
      object->ple_State &= ~kObjRungOut;
      if (ext != nullptr) ext->oe_SilentFrames = 0;
    } else {
      std::memset(base, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    }
  }
  if ((object->ple_Flags & kObjNoProcessing) != 0 || (object->ple_State & kObjRungOut) != 0) return 1;
  const uint32_t f = object->ple_Flags;
  if ((f & kObjLeftOff) != 0 && (f & kObjRightOff) != 0) {
    std::memset(base, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    return 1;
  }
  // An arrangement in its destructive wave-editing mode that edits one
  // channel lets only that channel be heard; a mixdown (any bounce state)
  // renders both.
  const bool oneSide = project->pi_Kind == kProjektVirtual && (project->pi_Flags & kPiWaveView) != 0 &&
                       Playback().bounceState.load() == 0;
  if ((f & kObjLeftOff) != 0 || (oneSide && (project->pi_Flags2 & kPi2OnlyRight) != 0)) {
    ClearChannel(base, 0, count, 2);
  }
  if ((f & kObjRightOff) != 0 || (oneSide && (project->pi_Flags2 & kPi2OnlyLeft) != 0)) {
    ClearChannel(base, 1, count, 2);
  }
  const int shift = project->pi_MixShift;
  if (shift >= 1 && shift <= 3) {
    const float g = std::pow(10.0f, -0.3f * static_cast<float>(shift));
    for (int64_t i = 0; i < 2 * static_cast<int64_t>(count); ++i) base[i] *= g;
  }
  // The object's own stereo placement, then its plug-in slots and filter
  // chain. An object that is neither placed nor has plug-ins passes
  // untouched, so that its samples reach the track as they were read (the
  // run cleans the block). A mono source was spread to stereo above and is
  // placed as one.
  if (object->ple_PluginSlots != nullptr || object->ple_FilterGraph != nullptr || ObjectPlacementActs(object)) {
    ProcessObjectFxFloat(object, base, count, 2, kObjectSecondOrder, sourcePosition);
  }
  if ((f & kObjInvertLeft) != 0) {
    for (int32_t i = 0; i < count; ++i) base[2 * i] = -base[2 * i];
  }
  if ((f & kObjInvertRight) != 0) {
    for (int32_t i = 0; i < count; ++i) base[2 * i + 1] = -base[2 * i + 1];
  }
  if (!silent) {
    if (ext != nullptr) ext->oe_SilentFrames = 0;
  } else if (ext != nullptr && (ext->oe_SilentFrames += count) > 2000) {
    object->ple_State |= kObjRungOut;
  }
  return 1;
}

// ---- fades and gain --------------------------------------------------------------------------

void FadeIn(float* buffer, int64_t bufferOffset, const PlayListEntry* object, const SampleInfo* /*track*/,
            int64_t fadeLength, int64_t fadePosition, int64_t count, int channels) {
  if (count < 1 || fadeLength <= 0) return;
  const double g = object->ple_Gain;
  const int s = FormulaFadeShape(object->ple_FadeShape[0]);
  float* at = buffer + bufferOffset;
  const double len = static_cast<double>(fadeLength);
  if ((object->ple_Flags & kObjCosineFadeIn) != 0) {
    CosineFade(at, count, g, len, s, false, fadePosition, channels);
    return;
  }
  CurveFade(at, count, 0.0, g, len, s, fadePosition, channels);
}

namespace {

// The fade-out's curve falling from gain g (65535 = unity) to 0.
void FadeOutFrom(float* buffer, int64_t bufferOffset, const PlayListEntry* object, double g, int64_t fadeLength,
                 int64_t fadePosition, int64_t count, int channels) {
  if (count < 1 || fadeLength <= 0) return;
  const int s = FormulaFadeShape(object->ple_FadeShape[1]);
  float* at = buffer + bufferOffset;
  const double len = static_cast<double>(fadeLength);
  if ((object->ple_Flags & kObjCosineFadeOut) != 0) {
    CosineFade(at, count, g, len, s, true, fadePosition, channels);
    return;
  }
  // Falling from g, the quadratic's differences take the shape mirrored.
  CurveFade(at, count, g, 0.0, len, -s, fadePosition, channels);
}

}  // namespace

void FadeOut(float* buffer, int64_t bufferOffset, const PlayListEntry* object, const SampleInfo* /*track*/,
             int64_t fadeLength, int64_t fadePosition, int64_t count, int channels) {
  FadeOutFrom(buffer, bufferOffset, object, object->ple_Gain, fadeLength, fadePosition, count, channels);
}

void ApplyObjectGain(float* buffer, int64_t bufferOffset, int64_t count, uint32_t gain) {
  if (gain == 65535) return;
  const float g = static_cast<float>(gain) * (1.0f / 65535.0f);
  float* at = buffer + bufferOffset;
  for (int64_t i = 0; i < count; ++i) at[i] *= g;
}

int IsObjectMuted(const PlayListEntry* object, const SampleInfo* track) {
  if (object == nullptr) return 1;
  const bool neverMuted = track != nullptr && (track->si_PlayState & kPlayNeverMuted) != 0;
  if (!neverMuted && (object->ple_Flags & kObjLeftOff) != 0 && (object->ple_Flags & kObjRightOff) != 0) return 1;
  return (object->ple_State & (kObjMuted | kObjMuted2)) != 0 ? 1 : 0;
}

void MixInMono(const float* source, int64_t sourceOffset, float* destination, int64_t destinationOffset, int count,
               int pan, int /*shift*/, bool replace) {
  if (source == nullptr || destination == nullptr || count <= 0) return;
  const float* from = source + sourceOffset;
  float* to = destination + destinationOffset;
  if (!replace) {
    MixMonoFloat(from, to, count, pan);
    return;
  }
  // The kernel adds: a replacing mix-in first clears what it will write.
  for (int i = 0; i + 1 < count; i += 2) {
    if (pan != 0x7FFF) to[i] = 0.0f;
    if (pan != -0x8000) to[i + 1] = 0.0f;
  }
  MixMonoFloat(from, to, count, pan);
}

void MixInStereo(const float* source, int64_t sourceOffset, float* destination, int64_t destinationOffset, int count,
                 int pan, int /*shift*/, bool replace) {
  if (source == nullptr || destination == nullptr || count <= 0) return;
  MixStereoFloat(source + sourceOffset, destination + destinationOffset, count, pan, replace);
}

// ---- objects of a track ----------------------------------------------------------------------

namespace {

// The object's fade-in (0) or fade-out (1) volume lane shapes its fade in
// place of the fade's curve when the lane acts.
bool LaneActs(PlayListEntry* object, int lane) {
  const RubberBand* l = FindAutomationLane(object, lane);
  return l != nullptr && (l->laneFlags & kLaneActs) != 0;
}

// Mixes n frames of the object buffer at frame k into the track buffer,
// keeping `filled`: a gap before the region is zeroed, a region at filled
// replaces, one below it adds (overlaps and crossfades).
void MixRegionIn(const SampleInfo* track, float* objectBuffer, float* trackBuffer, int64_t k, int64_t n,
                 int64_t before, int* filled, bool replaceFirst) {
  // Frame `offset`; a half of a linked pair clears only its own side.
  float* dst = trackBuffer + 2 * (k - before);
  const int side = TrackSide(track);
  if (*filled < before) {
    ZeroFramesOfSide(dst, static_cast<int>(before - *filled), *filled, side);
    *filled = static_cast<int>(before);
  }
  bool replace = *filled == before || replaceFirst;
  if (*filled > before && *filled < before + n) {
    ZeroFramesOfSide(dst, static_cast<int>(before + n - *filled), *filled, side);
  }
  *filled = std::max<int>(*filled, static_cast<int>(before + n));
  if (side >= 0) {
    // A one-channel track of a linked pair writes only its own side: its
    // samples (the left channel of the region) are gathered to the region's
    // start, where nothing reads them again, and mixed in hard to the side.
    float* region = objectBuffer + 2 * k;
    for (int64_t i = 0; i < n; ++i) region[i] = region[2 * i];
    const int pan = side == 0 ? -0x8000 : 0x7FFF;
    MixInMono(objectBuffer, 2 * k, trackBuffer, 2 * k, static_cast<int>(2 * n), pan, 0, replace);
    return;
  }
  MixInStereo(objectBuffer, 2 * k, trackBuffer, 2 * k, static_cast<int>(2 * n), 0, 0, replace);
}

}  // namespace

int RenderObject(AudioOutUnit* unit, MixJob* job, PlayListEntry* object, SampleInfo* track, float* objectBuffer,
                 float* trackBuffer, int32_t frames, int32_t offset, int64_t position, int refresh, int* filled) {
  ProjektInfo* project = job != nullptr ? job->project : nullptr;
  if (project == nullptr || object->ple_SI == nullptr) return 0;
  // Whether the object's chains hold an echo or reverb that rings on: the
  // chains are asked (which locks each) only when the mix re-examines them,
  // and the answer is kept in the object's state for the blocks between.
  if ((refresh & 0x2) != 0) {
    bool rings = false;
    for (int32_t i = 0; object->ple_Effects != nullptr && i < object->ple_EffectCount && !rings; ++i) {
      rings = object->ple_Effects[i] != nullptr && effects::ChainHasActiveReverbOrEcho(object->ple_Effects[i]);
    }
    if (rings) object->ple_State |= kObjEchoActive;
    else object->ple_State &= ~kObjEchoActive;
  }
  const bool echo = (object->ple_State & kObjEchoActive) != 0;
  // 0x100 of the flag word is the automatic crossfade; the effects are
  // switched off in the switch word.
  const bool effects = (object->ple_PluginSlots != nullptr && (object->ple_Flags1 & kObjectEffectsOff) == 0) || echo;
  int64_t tail = 0;
  const int32_t tailMs = MixEnv().effectTailMs.load();
  if (effects && job->speed >= 0.0 && tailMs > 0) tail = static_cast<int64_t>(tailMs) * project->pi_Rate / 1000;
  if (MixEnv().recordingActive.load() != 0 && (object->ple_State & kObjRecordedInto) != 0 &&
      (refresh & 0x10000) == 0) {
    return 1;
  }
  const int64_t P = position, B = position + frames;
  // The object ends where its track's crossfades leave it (its effective
  // end): a symmetric crossfade shorter than the overlap ends the earlier
  // object at the crossfade's end, and its effective fade-out runs up to
  // there. An object whose effective end was never derived keeps its own.
  const int64_t S = object->ple_StartZeit;
  const int64_t E = object->ple_EffEndZeit > S && object->ple_EffEndZeit < object->ple_EndZeit ? object->ple_EffEndZeit
                                                                                              : object->ple_EndZeit;
  // A source decoded while it plays gets the block's stretch ready first.
  ProjektInfo* source = object->ple_PI;
  if (source != nullptr && (source->pi_FileFlags & kSiReader) != 0 && B > S && P < object->ple_EffEndZeit) {
    PrepareStreamedSource(source, object, P, B);
  }
  const int64_t Fi = std::max<int64_t>(0, object->ple_FadeInLen), Fo = std::max<int64_t>(0, object->ple_FadeOutLen);
  int64_t R = E;
  const PlayListEntry* next = ListNextAs(object);
  if (next != nullptr && next->ple_Kind == kEntryObject && next->ple_StartZeit < R &&
      (next->ple_Flags & kObjectAutoCrossfade) == 0) {
    R = next->ple_StartZeit;
  }
  R += tail;
  if (B < S || P > R) return 1;
  int64_t lead = P < S ? S - P : 0;
  const bool replaceFirst = (refresh & 0x1) != 0;
  // A track whose signal is replaced by its bus input hears the object a
  // second time there: regions 1-3 run again over a copy of the read.
  float* busBlock = nullptr;
  float* second = nullptr;
  if (ProgramProcessesInFloat() && (busBlock = BusReplaceBlock(track, frames)) != nullptr) {
    // The unit's own block: a mixdown may mix while another unit plays.
    const PluginScratch* scratch = unit != nullptr ? &unit->mixScratch : nullptr;
    second = static_cast<float*>(GetScratchBuffer(scratch, static_cast<int64_t>(frames) * 2 * sizeof(float)));
  }
  // The main read covers the object's span within the block.
  const int64_t readFrom = std::max(S, P), readTo = std::min(E, B);
  if (readTo > readFrom) {
    if (!ObjectFill(unit, job, object, track, objectBuffer, static_cast<int32_t>(readTo - readFrom), P + lead,
                    static_cast<int32_t>(offset + lead), P, 1)) {
      return 0;
    }
    // The second buffer holds the block's frames from frame `offset` on.
    if (second != nullptr) {
      std::memcpy(second, objectBuffer + 2 * static_cast<int64_t>(offset),
                  sizeof(float) * 2 * static_cast<size_t>(frames));
    }
  }
  const bool shapedFadeOut = Fo != 0 && (track->si_MixFlags & kTrackShapedFadeOut) != 0;
  struct Region {
    int64_t from, to;
    int kind;
  } regions[4] = {{S, std::min(S + Fi, E), 1}, {S + Fi, E - Fo, 2}, {std::max(E - Fo, S + Fi), E, 3}, {E, E + tail, 4}};
  const uint32_t gain = object->ple_Gain;
  // The fades' surround transitions, frames counted from the fade's start.
  // With a second pass the first gives the room's front pair, the second
  // its rear pair; the panner keeps no state between them, so both place
  // the object alike.
  const auto transition = GetSurroundPannerHooks().processSurroundAutomation;
  const int firstMode = second != nullptr ? kTransitionFrontPair : static_cast<int>(MixEnv().bounceBits.load());
  const auto carry = [&](float* buffer, int64_t at, int64_t x, int64_t n, int region, int mode) {
    if (transition == nullptr || object->ple_Surround == nullptr) return false;
    const int64_t from = region == 5 ? x - S : x - (E - Fo);
    return transition(project, track, object, buffer + 2 * at, from, from + n, region == 5 ? 6 : 8, mode) == 1;
  };
  // Shapes n frames of a fade or body region from frame `at` of `buffer`;
  // true when the surround transition ran. With option 65 on, holding Shift
  // hears a transition without its fade (the object's gain only).
  const auto shape = [&](float* buffer, int64_t at, int64_t x, int64_t n, int kind, int mode) {
    bool ran = false;
    switch (kind) {
      case 1: {
        ran = carry(buffer, at, x, n, 5, mode);
        const bool plain = (object->ple_State & kObjFadeInPlain) != 0 ||
                           (ran && ShiftHeldWithOption(kOptionSaveSurroundTransitions));
        if (!plain && LaneActs(object, 0)) {
          ApplyObjectFadeCurve(buffer, static_cast<int32_t>(2 * at), static_cast<int32_t>(n), x - S, x - S + n, Fi,
                               track, object, 0, 2);
        } else if (!plain) {
          FadeIn(buffer, 2 * at, object, track, 2 * Fi, 2 * (x - S), 2 * n, 2);
        } else {
          ApplyObjectGain(buffer, 2 * at, 2 * n, gain);
        }
        // Where the fade-out has begun before the fade-in ends, the frames
        // sound once under both curves: the fade-out's own curve at unity
        // on top, so the object's gain counts once. The fade-out region
        // starts where this one ends.
        const int64_t both = std::max(x, E - Fo);
        if (shapedFadeOut && both < x + n && (object->ple_State & kObjFadeOutPlain) == 0) {
          FadeOutFrom(buffer, 2 * (at + both - x), object, 65535.0, 2 * Fo, 2 * (both - (E - Fo)), 2 * (x + n - both),
                      2);
        }
        break;
      }
      case 2:
        ApplyObjectGain(buffer, 2 * at, 2 * n, gain);
        break;
      case 3: {
        if (!shapedFadeOut) break;  // played as read
        ran = carry(buffer, at, x, n, 6, mode);
        const bool plain = (object->ple_State & kObjFadeOutPlain) != 0 ||
                           (ran && ShiftHeldWithOption(kOptionSaveSurroundTransitions));
        if (!plain && LaneActs(object, 1)) {
          ApplyObjectFadeCurve(buffer, static_cast<int32_t>(2 * at), static_cast<int32_t>(n), x - (E - Fo),
                               x - (E - Fo) + n, Fo, track, object, 1, 2);
        } else if (!plain) {
          FadeOut(buffer, 2 * at, object, track, 2 * Fo, 2 * (x - (E - Fo)), 2 * n, 2);
        } else {
          ApplyObjectGain(buffer, 2 * at, 2 * n, gain);
        }
        break;
      }
      default:
        break;
    }
    return ran;
  };
  struct Span {
    int64_t x, n;
    int kind;
  } spans[4];
  int spanCount = 0;
  for (const Region& r : regions) {
    if (r.kind == 4 && (tail <= 0 || shapedFadeOut)) continue;
    const int64_t x = std::max({r.from, P, S});
    const int64_t end = std::min({r.to, B, R});
    if (end <= x) continue;
    const int64_t n = end - x;
    const int64_t k = offset + x - P;
    if (r.kind == 4) {
      if (!ObjectFill(unit, job, object, track, objectBuffer, static_cast<int32_t>(n), x, static_cast<int32_t>(k), P,
                      0)) {
        return 0;
      }
      ApplyObjectGain(objectBuffer, 2 * k, 2 * n, gain);
    } else {
      shape(objectBuffer, k, x, n, r.kind, firstMode);
      spans[spanCount++] = {x, n, r.kind};
    }
    lead += n;
    MixRegionIn(track, objectBuffer, trackBuffer, k, n, x - P, filled, replaceFirst);
  }
  // The second pass, into the bus input (frame 0 the block's first), never
  // replacing. Only a surround track, or a transition that ran, carries the
  // region there; otherwise it is silent.
  const bool surroundTrack = (track->si_MixFlags & kTrackSurround) != 0;
  for (int i = 0; second != nullptr && i < spanCount; ++i) {
    const Span& r = spans[i];
    const int64_t at = r.x - P;
    if (!shape(second, at, r.x, r.n, r.kind, kTransitionRearPair) && !surroundTrack) {
      std::memset(second + 2 * at, 0, sizeof(float) * 2 * static_cast<size_t>(r.n));
    }
    MixRegionIn(track, second, busBlock, at, r.n, at, filled, false);
  }
  // The next pass through the object starts its effects afresh.
  if (B >= R) StopObjectChainsLocal(object);
  return 1;
}

void PrepareObjectChainsForPlay(ProjektInfo* project, PlayListEntry* object) {
  if (project == nullptr || object == nullptr || object->ple_Kind != kEntryObject) return;
  // Play starts with the object's silence count afresh.
  if (ObjectExtension* ext = GetObjectExtension(object, 0)) ext->oe_SilentFrames = 0;
  object->ple_State &= ~kObjRungOut;
  PlayLock lock(1);
  for (int32_t i = 0; object->ple_Effects != nullptr && i < object->ple_EffectCount; ++i) {
    if (dynamic_cast<CAudioEffChain*>(object->ple_Effects[i]) != nullptr) {
      // A tempo/pitch effect that has no algorithm yet takes the one of the
      // object's source material.
      if (i == 0) SetChainStretchAlgorithm(&object->ple_Effects[0], object, object->ple_Effects[0]);
      StartObjectChainGlobally(project, object, object->ple_Effects[i]);
    }
  }
}

void StopObjectChainsPlay(PlayListEntry* object) {
  if (object == nullptr || object->ple_Kind != kEntryObject) return;
  PlayLock lock(1);
  for (int32_t i = 0; object->ple_Effects != nullptr && i < object->ple_EffectCount; ++i) {
    CAudioEffect* chain = object->ple_Effects[i];
    if (chain == nullptr) continue;
    if (chain->HasFlag(EFFECT_LOCAL_PLAYING)) chain->LocalPlayStop();
    if (chain->HasFlag(EFFECT_GLOBAL_PLAYING)) chain->GlobalPlayStop();
  }
}

namespace {

// A previewed object sounds alone and as a whole: its whole source from
// where its start would put the source's beginning, without its fades. The
// record is changed for the block and put back afterwards.
int RenderObjectAlone(AudioOutUnit* unit, MixJob* job, PlayListEntry* o, SampleInfo* track, float* objectBuffer,
                      float* trackBuffer, int32_t frames, int32_t offset, int64_t position, int refresh,
                      int* filled) {
  const ProjektInfo* project = job->project;
  PlayListEntry saved;
  std::memcpy(static_cast<void*>(&saved), o, sizeof saved);
  int64_t start = o->ple_StartZeit - o->ple_SourceOffset;
  o->ple_SourceOffset = 0;
  const int64_t length = GetObjectLength(o);
  o->ple_EndZeit = start + length;
  o->ple_SourceEnd = length;
  if (start < 0) {
    o->ple_SourceOffset = -start;
    start = 0;
  }
  o->ple_StartZeit = start;
  if ((o->ple_Flags & kObjectLoop) != 0 || o->ple_EndZeit > project->pi_Length) {
    o->ple_SourceEnd -= o->ple_EndZeit - project->pi_Length;
    o->ple_EndZeit = project->pi_Length;
  }
  SyncSourceInSamples(o);
  SyncSourceOutSamples(o);
  o->ple_FadeInLen = 0;
  o->ple_FadeOutLen = 0;
  const size_t bytes = sizeof(float) * 2 * static_cast<size_t>(frames);
  std::memset(objectBuffer + 2 * static_cast<int64_t>(offset), 0, bytes);
  std::memset(trackBuffer + 2 * static_cast<int64_t>(offset), 0, bytes);
  *filled = frames;
  const int r = RenderObject(unit, job, o, track, objectBuffer, trackBuffer, frames, offset, position, refresh & ~0x1,
                             filled);
  std::memcpy(static_cast<void*>(o), &saved, sizeof saved);
  return r;
}

}  // namespace

int RenderTrackObjects(AudioOutUnit* unit, MixJob* job, SampleInfo* track, float* objectBuffer, float* trackBuffer,
                       int64_t position, int32_t frames, int32_t offset, int refresh, int* filled) {
  ProjektInfo* project = job != nullptr ? job->project : nullptr;
  if (project == nullptr) return 0;
  // The refill holds PlayBufferLock, as every change of an object list
  // does (ObjectListEdit): it walks the objects without the list lock and
  // never waits. A mix elsewhere (a bounce on its own thread) waits for it.
  ListAccess objects(ObjectListsSteady() ? 0 : 1, kListIndexLists);
  const uint32_t groups = project->pi_Flags;
  const bool group1 = (groups & 0x60000) != 0, group2 = (groups & 0x180000) != 0;
  const bool dragPreview = MixEnv().dragPreview.load() != 0 && MixEnv().edgeDragActive.load() != 0;
  // The objects lie in the order of their starts: once one starts after the
  // block, none after it sounds in the block, unless an object is heard
  // alone, from a start of its own.
  const bool stopAfterBlock = !group1 && !group2 && !dragPreview;
  const int64_t blockEnd = position + frames;
  int32_t seen = 0;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects);
       o != nullptr && seen < track->si_ObjectCount; o = ListNextAs(o), ++seen) {
    if (o->ple_Kind != kEntryObject || o->ple_PI == nullptr) continue;
    if (stopAfterBlock && o->ple_StartZeit > blockEnd) break;
    const bool preview = dragPreview && (o->ple_Flags & kObjectSelected) != 0;
    if (group1 && (o->ple_State & kObjPreviewGroup1) == 0) continue;
    if (group2 && (o->ple_State & kObjPreviewGroup2) == 0) continue;
    if (IsObjectMuted(o, track)) continue;
    if (preview || group1 || group2) {
      return RenderObjectAlone(unit, job, o, track, objectBuffer, trackBuffer, frames, offset, position, refresh,
                               filled);
    }
    if (!RenderObject(unit, job, o, track, objectBuffer, trackBuffer, frames, offset, position, refresh, filled)) {
      return 0;
    }
  }
  return 1;
}

}  // namespace rx
