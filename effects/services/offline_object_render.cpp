/*
 * Renders an object's effect chains offline into the samples of a project. A range is wrapped in a
 * temporary object, the project step turns it into a frame range and runs it for each destination
 * sample, and the sample step pulls block after block through the chains and writes the values
 * with a cursor. Blocks are interleaved stereo throughout, so one frame is two values, whatever
 * the destination's channel count. Chains are started before the first block and stopped after the
 * last, and a failed block ends that sample's render.
 */
#include "effects/services/offline_object_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/services/project_chains.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/mixing/object_stream.h"
#include "engine/playback/dither.h"
#include "engine/project/overview.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/mixing/plugin_release.h"

namespace rx::effects {

namespace {

// Both the block length told to the chains and the render buffer come from this, so the two agree;
// small play buffers are raised to 256 frames.
int Frames() { return std::max<int32_t>(GetPlayBufferSize(), 256); }

}  // namespace

void StartEffectProgress(int64_t first, int64_t count, int32_t a, int32_t b) {
  StartProgress(first, count, kEffectProgressTextId, a, b, 0);
}

// Fills the caller's info, making it when the holder is empty; the caller deletes it. The rate is
// the one given if positive, else that of the object's project, else 44100.
void PrepareOfflineStreamInfo(TAFXStreamInfo** holder, int rate, PlayListEntry* object) {
  if (holder == nullptr) return;
  if (*holder == nullptr) *holder = new TAFXStreamInfo();
  TAFXStreamInfo* s = *holder;
  s->flags = 0x410;
  s->contextKind = 4;
  s->format = static_cast<uint8_t>(GetEngineSampleFormat());
  s->blockLength = Frames() * EngineFrameBytes();
  if (rate <= 0 && object != nullptr && object->ple_PI != nullptr) rate = object->ple_PI->pi_Rate;
  s->sampleRate = rate > 0 ? rate : 44100;
  s->option1 = s->option2 = 0;
  s->fifoBlockCount = 1;
}

// Chain 0 fetches the source itself through the callback; the later chains and the filter graph
// then work in place on the buffer. Only a wave project with exactly one sample entry and a chain
// in slot 0 is accepted. Success returns the full `bytes`, so the caller must cut the last block
// to length.
int RenderObjectChainBlock(PlayListEntry* object, int64_t position, int inFormat, int outFormat, uint8_t* buffer,
                           int32_t bytes) {
  if (object == nullptr || buffer == nullptr || bytes <= 0) return -1;
  ProjektInfo* source = object->ple_PI;
  if (source == nullptr || source->pi_Kind != kProjektWave) return -1;
  int tracks = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&source->pi_Samples); t; t = ListNextAs(t)) ++tracks;
  if (tracks != 1 || object->ple_Effects == nullptr || object->ple_EffectCount <= 0 || object->ple_Effects[0] == nullptr)
    return -1;
  // The description points at this local, so it is valid only until this function returns.
  ObjectStreamSource src;
  src.project = source;
  src.track = ListFirstAs<SampleInfo>(&source->pi_Samples);
  src.object = object;
  TAFXSourceDesc desc;
  desc.kind = kObjectStreamSourceKind;
  desc.data = &src;
  desc.dataLength = sizeof src;
  if (object->ple_Effects[0]->ProcessFromSource(buffer, bytes, &desc, position, inFormat, outFormat,
                                                ObjectFillCallback) < 0)
    return -1;
  for (int32_t i = 1; i < object->ple_EffectCount; ++i) {
    CAudioEffect* c = object->ple_Effects[i];
    if (c == nullptr) continue;
    // A further chain works on what chain 0 delivers, in its format. One
    // that cannot start or fails a block leaves the block unprocessed: the
    // render must not pass that off as done.
    if (!c->HasFlag(EFFECT_LOCAL_PLAYING)) {
      // Runs only on the first block that finds the chain stopped. It then stays started across
      // blocks until RenderObjectEffectsToSample stops it.
      c->SetProperty(4, outFormat);
      c->SetProperty(5, outFormat);
      if (c->LocalPlayStart(0) < 0) return -1;
    }
    if (c->ProcessAsynch(buffer, bytes, -1, nullptr, nullptr, 0) < 0) return -1;
  }
  if (object->ple_FilterGraph != nullptr) ProcessObjectFilterGraph(object, buffer, bytes, object->ple_FilterGraph);
  return bytes;
}

// Missing pointers, no chains or no values count as success, as there is nothing to render. With
// chains to run, a cursor that could not be made gives false.
bool RenderObjectEffectsToSample(const ObjectRenderRequest& r) {
  if (r.destination == nullptr || r.object == nullptr || r.object->ple_SI == nullptr || r.object->ple_PI == nullptr)
    return true;
  SampleInfo* d = r.destination;
  VPointer* vp = CreateVPointerAuto(d, r.start, kCursorWrite, "AudioFXMainVel", __LINE__, 0);
  PlayListEntry* o = r.object;
  const bool chains = o->ple_Effects != nullptr && o->ple_EffectCount > 0 && r.values > 0;
  bool whole = !chains;
  if (vp != nullptr && chains) {
    StartEffectProgress(0, r.values, 0, 0);
    TAFXStreamInfo* info = nullptr;
    PrepareOfflineStreamInfo(&info, r.rate, o);
    for (int32_t i = 0; i < o->ple_EffectCount; ++i) {
      CAudioEffect* c = o->ple_Effects[i];
      if (c == nullptr) continue;
      c->SetProperty(1, info->sampleRate);
      c->RemoveCapabilityFlags(0x400);
      if (!c->HasFlag(EFFECT_GLOBAL_PLAYING)) c->GlobalPlayStart(info);
      // Chains after the first start with other flags: 0x410 becomes 0x420, keeping the 0x400 bit.
      info->flags = 32 | (info->flags & 0x400);
    }
    const int format = GetEngineSampleFormat();
    const int frames = Frames();
    std::vector<uint8_t> buffer(static_cast<size_t>(frames) * EngineFrameBytes());
    const bool mono = d->si_Channels != 2;
    const bool floatDest = d->si_Width == 4;
    // The chains deliver full scale 1.0 (float) or 32768 (16-bit); an 8-bit
    // destination's values run to 128.
    const bool eightBit = d->si_Width == 1;
    int64_t done = 0;
    int64_t position = r.sourceStart;
    // Ends when all values are written, when the run flag is cleared, when the cursor has stopped,
    // or at a block that fails.
    while (done < r.values && ProcessRunFlag.load() != 0 && !CursorStopped(vp)) {
      const int got = RenderObjectChainBlock(o, position, format, format, buffer.data(),
                                             static_cast<int32_t>(buffer.size()));
      if (got <= 0) break;
      // Turns bytes into values, 4 bytes each in format 7 and 2 otherwise, and cuts the last
      // block. 2048 bytes in format 7 are 512 values; with 300 left to do, 300 are written.
      const int64_t values = std::min<int64_t>(got / (format == 7 ? 4 : 2), r.values - done);
      if (format == 7) {
        const auto* f = reinterpret_cast<const float*>(buffer.data());
        // A value of 0.5 is written as 0.5 to a float destination, 64 to an 8-bit one and 16384
        // otherwise.
        const float scale = floatDest ? 1.0f : eightBit ? 128.0f : 32768.0f;
        if (mono) {
          // A mono destination gets one value per pair, so the cursor moves half as far as
          // `values` counts.
          for (int64_t i = 0; i + 1 < values; i += 2) WriteVPointerSampleDithered(vp, (f[i] + f[i + 1]) * 0.5f * scale);
        } else {
          for (int64_t i = 0; i < values; ++i) WriteVPointerSampleDithered(vp, f[i] * scale);
        }
      } else {
        const auto* h = reinterpret_cast<const int16_t*>(buffer.data());
        // From 16-bit blocks, 16384 becomes 0.5 for float, 64 for 8-bit and stays 16384 otherwise.
        const float scale = floatDest ? 1.0f / 32768.0f : eightBit ? 1.0f / 256.0f : 1.0f;
        // A mono destination takes the mean of the pair as in float: the
        // left value alone would drop whatever the right channel carries.
        if (mono) {
          // The pair is added as int, so two values of 32767 give 65534 without wrapping.
          for (int64_t i = 0; i + 1 < values; i += 2) WriteVPointerSample(vp, (h[i] + h[i + 1]) * 0.5f * scale);
        } else {
          for (int64_t i = 0; i < values; ++i) WriteVPointerSample(vp, h[i] * scale);
        }
      }
      done += values;
      // `done` counts values but `position` counts frames: 512 values move the source on by 256.
      position += values / 2;
      SetProgress(done, true);
    }
    // A chain that delivered nothing more before the end failed, as did a
    // write the cursor had to stop (a block that could not be read); a
    // stop is the user's.
    whole = !CursorStopped(vp) && (done >= r.values || ProcessRunFlag.load() == 0);
    // The render ends the object's plug-in graph; playing builds it again.
    ReleaseOwnedFilterGraph(&o->ple_FilterGraph, 0);
    EndProgress();
    // Local playing ends before global playing, the reverse of the start. The flags are tested
    // because a render that broke off early may never have started the later chains locally.
    for (int32_t i = 0; i < o->ple_EffectCount; ++i) {
      CAudioEffect* c = o->ple_Effects[i];
      if (c == nullptr) continue;
      if (c->HasFlag(EFFECT_LOCAL_PLAYING)) c->LocalPlayStop();
      if (c->HasFlag(EFFECT_GLOBAL_PLAYING)) c->GlobalPlayStop();
    }
    // Deleted only after the chains have stopped, since they were started with this pointer.
    delete info;
  }
  if (vp != nullptr) FreeVPointer(vp, "AudioFXMainVel", __LINE__);
  return whole;
}

// With `whole` set, the destination's full length is rendered from source position 0. Otherwise
// the object's source range is rendered to `start`, where a negative `start` means the object's
// own source offset.
bool RenderObjectEffectsToProject(ProjektInfo* destination, PlayListEntry* object, int whole, int64_t start,
                                  double ratio) {
  if (destination == nullptr || object == nullptr) return true;
  int64_t sourceStart = 0, frames = 0;
  if (whole) {
    start = 0;
    frames = destination->pi_Length;
    if (frames <= 0) return true;
  } else {
    sourceStart = object->ple_SourceOffset;
    if (start < 0) start = object->ple_SourceOffset;
    const SampleInfo* s = object->ple_SI;
    const int64_t sourceFrames = s != nullptr ? s->si_Size / std::max<int32_t>(s->si_Channels, 1) : 0;
    // Example: si_Size 96000 on 2 channels is 48000 frames. Offset 8000 and end 60000 leave 40000,
    // a ratio of 1.5 makes that 60000, and a destination of 50000 frames with start 0 cuts it to
    // 50000. A ratio of 0 or below changes nothing.
    frames = std::min(object->ple_SourceEnd, sourceFrames) - object->ple_SourceOffset;
    if (std::fabs(ratio - 1.0) > 1e-6 && ratio > 0) frames = static_cast<int64_t>(static_cast<double>(frames) * ratio);
    frames = std::min(frames, destination->pi_Length - start);
  }
  // The chains read the source as playback does, from its files: what the
  // cache still holds goes there first.
  if (frames > 0 && object->ple_PI != nullptr)
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&object->ple_PI->pi_Samples); s; s = ListNextAs(s))
      WriteAllPagesForSI(nullptr, s, 0);
  bool rendered = true;
  if (frames > 0) {
    for (SampleInfo* d = ListFirstAs<SampleInfo>(&destination->pi_Samples); d; d = ListNextAs(d)) {
      const int ch = d->si_Channels == 2 ? 2 : 1;
      ObjectRenderRequest r;
      r.destination = d;
      // The start is in the destination's own values, but the count is always in stereo values.
      // For mono, start 1000 and 500 frames give cursor position 1000 and 1000 values, which the
      // mixdown writes as 500.
      r.start = start * ch;
      r.values = frames * 2;
      r.rate = destination->pi_Rate;
      r.object = object;
      r.sourceStart = sourceStart;
      // The render stands left of `&&` so that a failed sample does not keep the remaining ones
      // from being rendered.
      rendered = RenderObjectEffectsToSample(r) && rendered;
    }
  }
  destination->pi_ChangeCount += 1;
  if (frames > 0) BuildAllPeaks(destination, start, frames);
  RedrawVipsUsingProjekt(destination, 0);
  for (SampleInfo* d = ListFirstAs<SampleInfo>(&destination->pi_Samples); d; d = ListNextAs(d))
    WriteAllPagesForSI(nullptr, d, 0);
  return rendered;
}

// Renders source frames from `start` up to but not including `end` through one chain, placing them
// at `write`. Returns 1 on success, on a user's stop and when there is nothing to do; 0 when the
// temporary object could not be made or the render failed.
int RenderRangeThroughChain(ProjektInfo* destination, ProjektInfo* source, CAudioEffect* chain, int64_t start,
                            int64_t end, int64_t write, double ratio) {
  if (destination == nullptr || source == nullptr || chain == nullptr || end <= start) return 1;
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  if (o == nullptr) return 0;
  o->ple_PI = source;
  o->ple_SI = ListFirstAs<SampleInfo>(&source->pi_Samples);
  o->ple_SourceOffset = start;
  o->ple_SourceEnd = end;
  o->ple_StartZeit = 0;
  // The object lies at time 0 and lasts as long as the range: 1000 to 5000 gives an end of 4000.
  o->ple_EndZeit = end - start;
  o->ple_Stretch = 1.0f;
  o->ple_SourceInSamples = static_cast<int32_t>(start);
  o->ple_SourceOutSamples = static_cast<int32_t>(end);
  // The array lives on the stack and the chain belongs to the caller; the object only borrows
  // both.
  CAudioEffect* chains[1] = {chain};
  o->ple_Effects = chains;
  o->ple_EffectCount = 1;
  const bool rendered = RenderObjectEffectsToProject(destination, o, 0, write, ratio);
  // Must come before the entry is freed, so that freeing it cannot reach the borrowed chain or the
  // stack array.
  o->ple_Effects = nullptr;
  o->ple_EffectCount = 0;
  FreePlayListEntry(o, 0);
  return rendered ? 1 : 0;
}

}  // namespace rx::effects
