#include "engine/output/object_mixdown.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/edit_channel_bits.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/mixdown_writer.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/mixing/plugin_block.h"

namespace rx {

namespace {

// Short blocks: the play's refill waits for the one under PlayBufferLock.
constexpr int32_t kBlockFrames = 1024;
// pi_Flags: the preview groups, which let only their objects sound.
constexpr uint32_t kPreviewGroups = 0x60000 | 0x180000;

// Whether rendering the object would run state that the play's mix keeps
// for it between buffers.
bool RunsPlayState(const PlayListEntry* o) {
  if ((o->ple_Effects != nullptr && o->ple_EffectCount > 0) || o->ple_PluginSlots != nullptr ||
      o->ple_Surround != nullptr) {
    return true;
  }
  return o->ple_PI != nullptr && (o->ple_PI->pi_FileFlags & kSiReader) != 0;
}

// Whether the object sounds in [start, end): its effects ring on for
// `tail` frames after its end.
bool SoundsIn(const PlayListEntry* o, int64_t start, int64_t end, int64_t tail) {
  return o->ple_Kind == kEntryObject && o->ple_StartZeit < end && o->ple_EndZeit + tail > start;
}

bool RangeRunsPlayState(const SampleInfo* track, int64_t start, int64_t end, int64_t tail) {
  if ((track->si_TrackFlags & kBusReplace) != 0) return true;
  for (const PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
    if (SoundsIn(o, start, end, tail) && RunsPlayState(o)) return true;
  }
  return false;
}

// The render's own output unit: never one of the program's units, no
// device, only the scratch block an object's second pass asks of it.
struct RenderUnit {
  std::unique_ptr<AudioOutUnit> unit = std::make_unique<AudioOutUnit>();
  RenderUnit(const RenderUnit&) = delete;
  RenderUnit& operator=(const RenderUnit&) = delete;
  RenderUnit() = default;
  ~RenderUnit() { ReleaseScratchBuffer(&unit->mixScratch); }
};

}  // namespace

bool RenderFirstTrackObjectsToWaveFile(ProjektInfo* arrangement, int64_t start, int64_t end, const std::string& path,
                                       const MixdownFormat& format) {
  if (arrangement == nullptr || arrangement->pi_Kind != kProjektVirtual || end <= start || format.channels < 1 ||
      format.channels > 2) {
    return false;
  }
  SampleInfo* track = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
  if (track == nullptr) return false;
  const PlaybackGlobals& g = Playback();
  const bool playing = (g.playing.load() != 0 || g.preload.load() != 0) && GetPlaybackProject() == arrangement;
  const int64_t tail = static_cast<int64_t>(std::max(MixEnv().effectTailMs.load(), 0)) * arrangement->pi_Rate / 1000;
  if (playing && RangeRunsPlayState(track, start, end, tail)) {
    StopPlayback(0x11);
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
  }
  const bool beside = g.playing.load() != 0 || g.preload.load() != 0;
  // Edits still in cached pages must be on disk, where the sources are read.
  if (!FlushPagesBeforeRender(arrangement)) return false;

  // The mix reads these of its project: a copy under another address
  // keeps the play's disk cache out of the render (it serves only the
  // project it streams for), and renders every object at full scale on
  // both sides, as a mixdown does: the mix shift and the one-side editing
  // apply when the render plays, not twice.
  const auto project = std::make_unique<ProjektInfo>(*arrangement);
  project->pi_MixShift = 0;
  project->pi_Flags &= ~kPreviewGroups;
  project->pi_Flags2 &= ~(kPi2OnlyLeft | kPi2OnlyRight);

  RenderUnit render;
  AudioOutUnit* unit = render.unit.get();
  unit->deviceId = -1;
  unit->project = project.get();
  unit->framesPerBuffer = kBlockFrames;
  unit->channels = 2;
  unit->sampleRate = arrangement->pi_Rate;
  unit->outputSubformat = kOutputFloat;
  const int64_t blockBytes = int64_t{kBlockFrames} * 2 * static_cast<int64_t>(sizeof(float));
  if (!ReserveScratchBuffer(&unit->mixScratch, blockBytes)) return false;

  MixdownWriter writer;
  MixdownWriter::Format f;
  f.channels = format.channels;
  f.rate = format.rate > 0 ? format.rate : arrangement->pi_Rate;
  f.bits = format.floatOutput ? 32 : format.bits;
  f.isFloat = format.floatOutput;
  if (!writer.Open(path, f, kBlockFrames, nullptr)) return false;
  writer.SetFrameLimit(end - start);

  MixJob job;
  job.project = project.get();
  job.windowStart = start;
  job.windowEnd = end;
  job.rangeLeft = start;
  job.rangeRight = end;
  job.speed = 1.0;
  job.outputType = kOutputFloat;
  std::vector<float> objects(2 * static_cast<size_t>(kBlockFrames), 0.0f);
  std::vector<float> mixed(2 * static_cast<size_t>(kBlockFrames), 0.0f);
  // The chains of a render with nothing playing are started for it alone:
  // they stop however the render ends, or the next play would start with
  // their state (and tails) still running.
  struct StopChainsAtEnd {
    SampleInfo* track;
    int64_t start, end, tail;
    bool beside;
    ~StopChainsAtEnd() {
      if (beside) return;
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o; o = ListNextAs(o)) {
        if (SoundsIn(o, start, end, tail)) StopObjectChainsPlay(o);
      }
    }
  } stopChains{track, start, end, tail, beside};
  // The echo state of the objects is the play's to keep while it plays.
  int refresh = beside ? 0 : 0x2;
  for (int64_t at = start; at < end;) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, end - at));
    std::fill(mixed.begin(), mixed.end(), 0.0f);
    int filled = 0;
    job.position = at;
    {
      PlayBufferLock refill(1);
      if (!refill.Held()) return false;
      if (!RenderTrackObjects(unit, &job, track, objects.data(), mixed.data(), at, n, 0, refresh, &filled)) {
        return false;
      }
    }
    refresh = 0;
    WriteMixdownBlock(&writer, mixed.data(), 2 * n, writer.Format1(), 3);
    if (writer.Failed()) {
      ReportRenderWriteError();
      return false;
    }
    at += n;
  }
  if (!writer.Commit()) {
    ReportRenderWriteError();
    return false;
  }
  return true;
}

}  // namespace rx
