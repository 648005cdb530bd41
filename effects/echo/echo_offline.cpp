/*
 * Runs 16-bit tracks through the echo outside normal playback, either into a destination project
 * or block by block for a preview. ApplyEchoOffline sorts the tracks into groups, and RunGroup
 * carries each group through read cursors, a float block, the echo kernel and write cursors.
 * EchoPreviewFill sends the first track through the same kernel into an output block. Both paths
 * share the one record from GetOfflineEcho, settings and buffers alike, and each frees the buffers
 * left there before it sets up its own.
 */
#include "effects/echo/echo_offline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "effects/simple/mix_echo_buffers.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"
#include "engine/project/overview.h"
#include "engine/project/project_shell.h"
#include "engine/services/project_checks.h"
#include "engine/storage/cursor.h"
#include "engine/storage/vpointer_holder.h"
#include "engine/storage/progress.h"

namespace rx::echo {

namespace {

using Cursor = VPointerHolder;

// The size counts single samples, so an interleaved pair has half as many frames: a size of 1000
// is 500 frames with two channels and 1000 with one.
int64_t Frames(const SampleInfo* s) { return s->si_Channels == 2 ? s->si_Size / 2 : s->si_Size; }

// One run of tracks processed together: an interleaved pair, two mono
// tracks, or one mono track.
struct Group {
  // The tracks a and b are read, da and db are written. An interleaved pair and a lone mono track
  // both leave b and db null; the channel count of a tells them apart.
  SampleInfo* a;
  SampleInfo* b;  // the second mono track, or null
  SampleInfo* da;
  SampleInfo* db;
};

// Echoes the frames of one group in blocks; false when a cursor failed.
bool RunGroup(const Group& g, int64_t start, int64_t end, int64_t write, OfflineEchoBlock& o) {
  const bool interleaved = g.a->si_Channels == 2;
  const int channels = interleaved || g.b ? 2 : 1;
  const int perTrack = interleaved ? 2 : 1;
  // Cursor positions count samples, not frames: from frame 1000 an interleaved track is read at
  // 2000 and a mono track at 1000. The write position is scaled by the source's layout too, so the
  // destination track must have the same one.
  Cursor ra(g.a, start * perTrack, 0), rb(g.b, start, 0);
  Cursor wa(g.da, write * perTrack, kCursorWrite), wb(g.db, write, kCursorWrite);
  if (!ra.vp || !wa.vp || (g.b && (!rb.vp || !wb.vp))) return false;
  std::vector<float> block(static_cast<size_t>(kEchoOfflineBlockFrames * 2));
  const int64_t frames = end - start;
  // A range of 20000 frames runs as blocks of 8192, 8192 and 3616.
  for (int64_t done = 0; done < frames; done += kEchoOfflineBlockFrames) {
    // Leaving the loop here still ends in true, unlike a stopped write cursor, which makes the
    // whole run answer 0.
    if (ProcessRunFlag.load() == 0) break;
    // The last block is what remains of the range.
    const int64_t n = std::min(kEchoOfflineBlockFrames, frames - done);
    for (int64_t i = 0; i < n; ++i) {
      if (channels == 1) {
        block[i] = ReadVPointerSample16(ra.vp);
      } else if (interleaved) {
        block[2 * i] = ReadVPointerSample16(ra.vp);
        block[2 * i + 1] = ReadVPointerSample16(ra.vp);
      } else {
        block[2 * i] = ReadVPointerSample16(ra.vp);
        block[2 * i + 1] = ReadVPointerSample16(rb.vp);
      }
    }
    ProcessEchoFloat(&o.echo, block.data(), static_cast<int32_t>(n), channels, &o.hall, channels == 1 ? 1 : 0);
    for (int64_t i = 0; i < n; ++i) {
      if (channels == 1) {
        WriteVPointerSample16(wa.vp, block[i]);
      } else if (interleaved) {
        WriteVPointerSample16(wa.vp, block[2 * i]);
        WriteVPointerSample16(wa.vp, block[2 * i + 1]);
      } else {
        WriteVPointerSample16(wa.vp, block[2 * i]);
        WriteVPointerSample16(wb.vp, block[2 * i + 1]);
      }
    }
    if (CursorStopped(wa.vp) || (g.b && CursorStopped(wb.vp))) return false;
  }
  return true;
}

}  // namespace

OfflineEchoBlock& GetOfflineEcho() {
  static OfflineEchoBlock block;
  // The defaults are set only once, so later changes to the settings survive each freeing of the
  // buffers.
  if (!block.defaultsSet) {
    block.echo = DefaultEchoSettings();
    InitReverbState(&block.hall);
    block.defaultsSet = true;
  }
  return block;
}

// The factor is 1/8192, a power of two, so the product is exact for ordinary lengths. 20000 frames
// give 2.44 + 1, cut to 3; 0 frames give 1 and a negative length gives 0.
int64_t EchoOfflineBlockCount(int64_t frames) {
  return frames < 0 ? 0 : static_cast<int64_t>(static_cast<double>(frames) * 0.0001220703125 + 1.0);
}

void FreeOfflineEchoBuffers() {
  OfflineEchoBlock& o = GetOfflineEcho();
  FreeEchoBuffers(&o.echo, &o.hall);
}

int ApplyEchoOffline(ProjektInfo* source, ProjektInfo* destination, int64_t start, int64_t end, int64_t writeStart) {
  if (!source || !destination || end <= start) return 0;
  if (!AskProjektWritable(destination, 1, 0)) return 0;
  OfflineEchoBlock& o = GetOfflineEcho();
  FreeEchoBuffers(&o.echo, &o.hall);
  const float feedback = static_cast<float>(o.echo.feedback) / 32767.0f;
  // The hall only for mode 4; a decay of 0 has no ring and passes.
  if (!SetupEchoBuffers(source, &o.echo, o.echo.mode == 4 ? &o.hall : nullptr, feedback, 1)) {
    FreeEchoBuffers(&o.echo, &o.hall);
    return 0;
  }
  std::vector<Group> groups;
  SampleInfo* d = ListFirstAs<SampleInfo>(&destination->pi_Samples);
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&source->pi_Samples); s && d; s = ListNextAs(s), d = ListNextAs(d)) {
    SampleInfo* next = ListNextAs(s);
    SampleInfo* dnext = ListNextAs(d);
    // Two neighbouring mono tracks become one stereo group, provided the destination also has a
    // second track. Three mono tracks give a pair and a single; a mono track before an interleaved
    // one stays alone. Moving s and d on to the partner keeps the loop from visiting it again.
    if (s->si_Channels != 2 && next && next->si_Channels != 2 && dnext) {
      groups.push_back({s, next, d, dnext});
      s = next;
      d = dnext;
    } else {
      groups.push_back({s, nullptr, d, nullptr});
    }
  }
  bool ok = true;
  for (const Group& g : groups) {
    // The range is cut to the group's first track. With 10000 frames and a range of 8000 to 12000,
    // 2000 frames are written; a track that ends before the range is skipped and does not count as
    // a failure.
    const int64_t last = std::min(end, Frames(g.a));
    if (last > start && !RunGroup(g, start, last, writeStart, o)) ok = false;
    // Each group starts with an empty echo.
    (void)SetupEchoBuffers(source, &o.echo, nullptr, 0.0f, 1);
    (void)SetupEchoBuffers(source, &o.echo, o.echo.mode == 4 ? &o.hall : nullptr, feedback, 1);
  }
  // The setting is put back from the fraction saved before the first setup. Adding 0.5 rounds it,
  // so 16384 comes back as 16384 and not one lower.
  o.echo.feedback = static_cast<int32_t>(feedback * 32767.0f + 0.5f);
  FreeEchoBuffers(&o.echo, &o.hall);
  // This also follows a failed or stopped group, because the blocks already written stay in the
  // destination and its peaks must match them.
  BuildUpperPeakLevels(destination, 0, 0, 1);
  RedrawArrangement(destination);
  (void)QuickSaveHDProjekt(destination);
  return ok ? 1 : 0;
}

namespace {
// The preview's work block: made with the buffers, before the preview plays.
std::vector<float>& PreviewBlock() {
  static std::vector<float> block;
  return block;
}
}  // namespace

bool BeginEchoPreview(ProjektInfo* project) {
  OfflineEchoBlock& o = GetOfflineEcho();
  FreeEchoBuffers(&o.echo, &o.hall);
  const float feedback = static_cast<float>(o.echo.feedback) / 32767.0f;
  // Room for 65536 stereo frames, made before the setup so that the fill has its block even when
  // the setup fails.
  PreviewBlock().assign(2 * 65536, 0.0f);
  return SetupEchoBuffers(project, &o.echo, o.echo.mode == 4 ? &o.hall : nullptr, feedback, 1) == 1;
}

int EchoPreviewFill(rx::AudioOutUnit* unit, uint8_t* block, int bytes) {
  if (!unit || !unit->project || !block || bytes <= 0) return 0;
  std::memset(block, 0, static_cast<size_t>(bytes));
  SampleInfo* t = ListFirstAs<SampleInfo>(&unit->project->pi_Samples);
  std::vector<float>& work = PreviewBlock();
  if (!t || work.empty()) return 1;
  const int channels = t->si_Channels == 2 ? 2 : 1;
  const int64_t at = unit->renderPosition;
  // The smallest of three limits: the 16-bit frames that fit the output (8192 bytes are 2048
  // stereo frames), what the track has left, and the work block. Past the end of the track the
  // difference is negative and becomes 0, which leaves the cleared block silent.
  const int64_t frames =
      std::max<int64_t>(0, std::min<int64_t>({static_cast<int64_t>(bytes / 2 / channels), Frames(t) - at,
                                              static_cast<int64_t>(work.size() / 2)}));
  if (frames > 0) {
    Cursor in(t, at * channels, 0);
    if (in.vp) {
      for (int64_t i = 0; i < frames * channels; ++i) work[i] = ReadVPointerSample16(in.vp);
      OfflineEchoBlock& o = GetOfflineEcho();
      ProcessEchoFloat(&o.echo, work.data(), static_cast<int32_t>(frames), channels, &o.hall, channels == 1 ? 1 : 0);
      auto* out = reinterpret_cast<int16_t*>(block);
      for (int64_t i = 0; i < frames * channels; ++i)
        out[i] = static_cast<int16_t>(std::clamp(work[i], -32768.0f, 32767.0f));
    }
  }
  // Only frames taken from the track count, so the position stops at its end while silence goes
  // on.
  unit->renderPosition += frames;
  return 1;
}

void InstallEchoOfflineProcessor() {
  SetUnitFillRoutine(kEchoPreviewMode, EchoPreviewFill);
  (void)SetFxProcessor(kFxEcho, [](const FxRunArgs& a) {
    return ApplyEchoOffline(a.source, a.destination, a.start, a.end, a.write);
  });
}

}  // namespace rx::echo
