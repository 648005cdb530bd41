/*
 * Keeps the level meters of tracks and reads and edits the tracks' routing. Levels fed as output
 * buffers finish can only raise a meter's peak and hold, while user-interface passes let the peak
 * fall, take in input levels and paint. A fed level is doubled before it is compared, because the
 * segment thresholds are laid out on a scale twice as large. The routing functions rest on one
 * track field, si_OutputNumber, which is an output pair or, with kBusToSubmix set, the list index
 * of a submix track. Such indices, and those in the aux sends, have to be renumbered whenever the
 * track list changes.
 */
#include "engine/playback/track_meters.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/failure.h"
#include "engine/core/memory.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/dither.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_meters.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_units.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_shell.h"
#include "engine/project/view_options.h"

namespace rx {

namespace {

// Threshold depths in dB of segments 1 to 46.
constexpr float kDepthDb[47] = {0,  76, 74, 70, 64, 62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42,
                                40, 38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 19, 18, 17, 16, 15,
                                14, 13, 12, 10, 9,  8,  7,  6,  4,  3,  2.5f, 2, 1.5f, 0.8f, 0.015f};

// Red lies in the low byte, as in a Windows COLORREF: Rgb(255, 255, 0) gives 0x00FFFF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

// Routing words of a track.
uint32_t& RoutingWord(SampleInfo* t) { return t->si_TrackFlags; }
uint32_t RoutingWord(const SampleInfo* t) { return t->si_TrackFlags; }
constexpr uint32_t kRightChannelTrack = 0x1000;  // sample flags: a mono track on the right channel


// The next link is read after the visit, so a visitor must not unlink or free its track. A visitor
// can't end the walk either; one that is finished has to ignore the remaining calls itself.
template <class Visit>
void ForTracks(const ProjektInfo* project, Visit visit) {
  if (!project) return;
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) visit(t);
}

// An arrangement whose window shows track headers with their meters.
bool ShowsHeaderMeters(const ProjektInfo* project) {
  constexpr uint32_t kWanted = kViewTrackHeaders | kViewMeters;
  return project != nullptr && project->pi_Kind != kProjektWave && (ProjectViewOptions(project) & kWanted) == kWanted;
}

// Playing, recording or ready to record: the segments below the peak light.
bool MetersRunning() {
  return Playback().playing.load() != 0 || RecordState().Recording.load() != 0 ||
         RecordState().LevelMonitorOn.load() != 0;
}

}  // namespace

// The hold takes the exact threshold of a segment, not the level, because MeterSegmentLit finds
// the hold segment by comparing for equality. This function never lowers it: a quieter level finds
// no threshold above the present hold and leaves it. A reset with clearHold is what brings it
// down.
void RaisePeakMeterHold(PeakMeter* m, int32_t level) {
  if (!m) return;
  for (int i = kMeterSegments - 1; i >= 0; --i) {
    const int32_t t = m->segments[i].threshold;
    if (t <= level && t > m->holdThreshold) {
      m->holdThreshold = t;
      return;
    }
  }
}

// The table's depth in dB is turned into an amplitude of 65536. Segment 39, at 6 dB, gives 65536 *
// 10^(-0.3) = 32845. The top segment gets 65534, which is twice 32767, so it takes a fed level of
// full scale to reach it. Numbers outside the table give 0 as segment 0 does.
int32_t MeterSegmentThreshold(int segment) {
  if (segment == kMeterSegments - 1) return 65534;
  if (segment <= 0 || segment >= kMeterSegments) return 0;
  return static_cast<int32_t>(65536.0 * std::pow(10.0, -kDepthDb[segment] / 20.0));
}

// Full scale 32767 becomes 65534, the top threshold. Zero and the -1 that stands for "no level"
// pass unchanged.
int32_t MeterScaleLevel(int32_t level) { return level > 0 ? level * 2 : level; }

// A level below the peak changes neither peak nor time; the fall is left to PeakMeterUpdate. A
// level equal to the peak counts as a new one, so a steady tone keeps renewing lastTime and the
// fresh mark and does not start to fall.
void PeakMeterFeed(PeakMeter* m, int32_t level, int32_t time) {
  if (!m) return;
  if (level >= m->peak) {
    m->peak = level;
    m->lastTime = time;
    m->flags |= kMeterFresh;
    if (level >= kMeterClipLevel) m->flags |= kMeterClipSeen;
  }
  RaisePeakMeterHold(m, MeterScaleLevel(m->peak));
}

// Raises the peak like a feed, or lets it fall by the time since lastTime. With 50 ms passed and
// no fresh mark, a peak of 20000 becomes 20000 * exp(-50/333) = 17211. The fall stops at the
// present level.
void PeakMeterUpdate(PeakMeter* m, int32_t level, int32_t time) {
  if (!m) return;
  if (level >= m->peak) {
    m->peak = level;
    if (level >= kMeterClipLevel) m->flags |= kMeterClipSeen;
    // lastTime is still 0 on a meter that was never timed; without that test the first pass would
    // count all the time since the clock's zero as fall.
    m->flags |= kMeterFresh;
  } else if (time > m->lastTime && m->lastTime > 0) {
    int32_t dt = time - m->lastTime;
    bool decay = true;
    if (m->flags & kMeterFresh) {
      // A new peak holds for its first 100 ms.
      decay = dt > 100;
      // Only what lies beyond the first 100 ms counts as fall: 150 ms after a fresh peak it falls
      // as for 50 ms.
      dt -= 100;
    }
    if (decay) m->peak = std::max(static_cast<int32_t>(m->peak * std::exp(-dt / 333.0)), level);
    m->flags &= ~kMeterFresh;
  }
  m->lastTime = time;
  if (level >= 0) RaisePeakMeterHold(m, MeterScaleLevel(level));
}

// Without clearHold the hold segment and the clip mark outlive the reset. A meter with no project
// is cleared too, but not painted, since DrawPeakMeter returns at once for a null project.
void ResetPeakMeter(PeakMeter* m, ProjektInfo* project, int clearHold) {
  if (!m) return;
  if (project != nullptr && (ProjectViewOptions(project) & kViewMeters) == 0) return;
  m->fallFactor = 0.95;
  if (clearHold) {
    m->holdThreshold = 0;
    m->flags &= ~kMeterClipSeen;
  }
  m->peak = 0;
  m->reserved = 0;
  if (m->flags & kMeterShown) DrawPeakMeter(m, project);
}

MeterPaintHooks& GetMeterPaintHooks() {
  static MeterPaintHooks hooks;
  return hooks;
}

void DrawPeakMeter(PeakMeter* m, ProjektInfo* project, HDC given) {
  if (!m || !project || project->pi_Window == nullptr || !(ProjectViewOptions(project) & kViewMeters) ||
      !(m->flags & kMeterShown)) {
    return;
  }
  const MeterPaintHooks& hooks = GetMeterPaintHooks();
  // Meters drawn elsewhere leave before a device context is borrowed, and their segments'
  // drawn-state bits are not touched here.
  if (m->externalDrawer != 0) {
    if (hooks.externalDrawer) hooks.externalDrawer(project, m);
    return;
  }
  HDC dc = given != nullptr ? given : hooks.acquireDc ? hooks.acquireDc(project) : nullptr;
  const bool running = MetersRunning();
  for (int i = 0; i < kMeterSegments; ++i) {
    PeakMeterSegment& s = m->segments[i];
    const bool lit = MeterSegmentLit(m, i, running);
    if (hooks.paintSegment) hooks.paintSegment(dc, s.left, s.top, s.right, s.bottom, lit ? s.litColour : s.unlitColour);
    s.state = (s.state & ~(kSegmentDrawnLit | kSegmentDrawnUnlit)) | (lit ? kSegmentDrawnLit : kSegmentDrawnUnlit);
  }
  // Only a context borrowed above is handed back; one passed in still belongs to the caller's
  // paint.
  if (given == nullptr && dc != nullptr && hooks.releaseDc) hooks.releaseDc(project, dc);
}

void LayoutPeakMeter(ProjektInfo* project, PeakMeter* m, int32_t left, int32_t top, int32_t width, int32_t height,
                     uint32_t flags) {
  if (!m) return;
  const uint32_t view = project != nullptr ? ProjectViewOptions(project) : kViewMeters;
  if ((view & kViewMeters) == 0) return;
  const bool reversed = (view & kViewMetersReversed) != 0;
  const bool floatEngine = EngineSampleFormat() == kEngineFloat;
  // The step is rounded down and then widened by one, so it is at least 1 even for a width of 0. A
  // width of 200 gives 200 / 48 + 1 = 5.
  const int32_t w = width / kMeterSegments + 1;
  for (int i = 0; i < kMeterSegments; ++i) {
    PeakMeterSegment& s = m->segments[reversed ? kMeterSegments - 1 - i : i];
    s.left = left - 3 + i * w;
    s.right = s.left + w - 1;
    s.top = top + 1;
    s.bottom = top + height - 1;
  }
  for (int k = 0; k < kMeterSegments; ++k) {
    PeakMeterSegment& s = m->segments[reversed ? kMeterSegments - 1 - k : k];
    s.threshold = MeterSegmentThreshold(k);
    s.state = 0;
    // Green reaches up to segment 27, which is 19 dB below full scale; yellow starts with segment
    // 28 at 18 dB.
    if (k <= 27) {
      s.litColour = Rgb(0, 255, 0);
      s.unlitColour = Rgb(64, 64, 64);
    } else {
      s.litColour = Rgb(255, 255, 0);
      s.unlitColour = Rgb(128, 128, 128);
    }
    if (k == 46) {
      s.litColour = floatEngine ? Rgb(200, 0, 100) : Rgb(255, 0, 0);
      s.unlitColour = Rgb(64, 64, 64);
    }
  }
  m->segmentCount = kMeterSegments;
  m->left = left;
  m->width = width;
  m->top = top;
  m->height = height;
  // The whole flag word is replaced, so a clip or fresh mark is lost unless `flags` brings it
  // along.
  m->flags = flags;
  // A meter that is painted by an external drawer has to get its drawer set again after each
  // layout.
  m->externalDrawer = 0;
}

// A peak of 10000 stands at 20000 on the threshold scale: it lights the 12 dB segment (16461) but
// not the 10 dB one (20724). With the hold at 0, segment 0 matches it and stays lit even while
// nothing runs.
bool MeterSegmentLit(const PeakMeter* m, int segment, bool running) {
  if (!m || segment < 0 || segment >= kMeterSegments) return false;
  const int32_t t = m->segments[segment].threshold;
  return t == m->holdThreshold || (running && t <= MeterScaleLevel(m->peak));
}

PeakMeter* TrackMeters(SampleInfo* track, int create) {
  TrackMixExtension* e = track ? GetTrackMixExtension(track, create) : nullptr;
  return e ? e->tme_Meters : nullptr;
}

int32_t* TrackInputLevels(SampleInfo* track, int create) {
  TrackMixExtension* e = track ? GetTrackMixExtension(track, create) : nullptr;
  return e ? e->tme_InputLevels : nullptr;
}

namespace {
std::atomic<MixerMeterFeedHook> g_mixerMeterFeed{nullptr};
}  // namespace

void SetMixerMeterFeedHook(MixerMeterFeedHook hook) { g_mixerMeterFeed.store(hook); }

void FeedTrackMeters(ProjektInfo* project, int trackIndex, int32_t left, int32_t right, int32_t time) {
  // The hook is loaded once, so that the test and the call see the same pointer even if another
  // thread changes it between them.
  if (const MixerMeterFeedHook feed = g_mixerMeterFeed.load(); feed != nullptr && project != nullptr) {
    feed(project, trackIndex, left, right, time);
  }
  if (!ShowsHeaderMeters(project) || trackIndex < 0) return;
  SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples);
  // An index past the last track ends with a null t; TrackMeters then gives null and the function
  // returns before t is read.
  for (int i = 0; t && i < trackIndex; ++i) t = ListNextAs(t);
  // The playback thread never creates the record: it exists from the
  // header layout on.
  PeakMeter* m = TrackMeters(t, 0);
  if (!m) return;
  // While a recording runs an armed track's meters show its input (the
  // monitoring feeds them), unless the settings ask for the playback level.
  if (MixEnv().recordingActive.load() != 0 && (t->si_MixFlags & (kTrackRecordArmed | kTrackRecordMuted)) != 0 &&
      (GetTransportSettings().flags & 0x8) == 0) {
    return;
  }
  if (t->si_Channels >= 2) {
    PeakMeterFeed(&m[0], left, time);
    PeakMeterFeed(&m[1], right, time);
  } else {
    const int32_t level = (t->si_Flags & kRightChannelTrack) ? right : left;
    PeakMeterFeed(&m[0], level, time);
    PeakMeterFeed(&m[1], level, time);
  }
}

void DecayTrackMeters(ProjektInfo* project, int noDraw, int32_t time) {
  if (!ShowsHeaderMeters(project)) return;
  ForTracks(project, [&](SampleInfo* t) {
    if (PeakMeter* m = TrackMeters(t, 0)) {
      for (int j = 0; j < 2; ++j) {
        // -1 lies below every peak, so this pass can only let the meter fall and never feeds the
        // hold.
        PeakMeterUpdate(&m[j], -1, time);
        if (!noDraw) DrawPeakMeter(&m[j], project);
      }
    }
  });
}

int32_t UpdateInputMeters(ProjektInfo* project, int32_t time) {
  if (!project || project->pi_Kind == kProjektWave) return time;
  ForTracks(project, [&](SampleInfo* t) {
    // Tracks that are not armed are skipped, so their meters go on showing what the playback
    // feeds.
    if ((t->si_MixFlags & (kTrackRecordArmed | kTrackRecordMuted)) == 0) return;
    PeakMeter* m = TrackMeters(t, 0);
    const int32_t* in = TrackInputLevels(t, 0);
    if (!m || !in) return;
    for (int j = 0; j < 2; ++j) {
      int32_t level;
      if (t->si_Channels >= 2) {
        // The summed input shows the larger side on both meters: levels 3000 and 8000 give 8000
        // twice.
        level = t->si_InputMode == kInputMonoMix ? std::max(in[0], in[1]) : in[j];
      } else {
        level = (t->si_Flags & kRightChannelTrack) ? in[1] : in[0];
      }
      PeakMeterUpdate(&m[j], level, time);
      PeakMeterUpdate(&m[j + 2], level, time);
    }
    // The levels are taken in even when the headers show no meters; only the painting depends on
    // the view.
    if (ShowsHeaderMeters(project)) {
      DrawPeakMeter(&m[0], project);
      DrawPeakMeter(&m[1], project);
    }
  });
  return time;
}

void ResetTrackMeters(ProjektInfo* project, int clearHold) {
  if (!ShowsHeaderMeters(project) || project->pi_Window == nullptr) return;
  ForTracks(project, [&](SampleInfo* t) {
    if (PeakMeter* m = TrackMeters(t, 0)) {
      ResetPeakMeter(&m[0], project, clearHold);
      ResetPeakMeter(&m[1], project, clearHold);
    }
  });
}

// ---- routing -----------------------------------------------------------------------

int IsBusTrack(const SampleInfo* t) { return t && (RoutingWord(t) & (kBusSubmix | kBusAux)) ? 1 : 0; }

// The result is the submix track's index plus one, so that 0 can mean "no submix": index 0 gives
// 1.
int GetTrackSubmixTarget(const void*, const SampleInfo* t) {
  return t && (RoutingWord(t) & kBusToSubmix) ? t->si_OutputNumber + 1 : 0;
}

// -1 also for a track that feeds a submix, because its number is then a track index and must not
// be used as a device.
int GetTrackOutputPair(const SampleInfo* t) {
  if (!t) return -1;
  return (RoutingWord(t) & kBusToSubmix) ? -1 : t->si_OutputNumber;
}

int CountTracksWithState(const ProjektInfo* project, uint32_t mask) {
  int n = 0;
  ForTracks(project, [&](const SampleInfo* t) { n += (RoutingWord(t) & mask) != 0; });
  return n;
}

int CountSubmixBusesAfter(const ProjektInfo* project, int index) {
  int n = 0, i = 0;
  // i++ stands on the left of the && so that it counts every track, bus or not. An index of -1
  // therefore counts all submix buses.
  ForTracks(project, [&](const SampleInfo* t) { n += i++ > index && (RoutingWord(t) & kBusSubmix) != 0; });
  return n;
}

// The number comes from how many AUX buses there are, not from the numbers they carry. `except`
// leaves out a track that may already have the bus bit: with two AUX buses, one of them excepted,
// the result is 2.
int NextAuxBusNumber(const ProjektInfo* project, const SampleInfo* except) {
  int n = 0;
  ForTracks(project, [&](const SampleInfo* t) { n += t != except && (RoutingWord(t) & kBusAux) != 0; });
  return n + 1;
}

int NextSubmixBusNumber(const ProjektInfo* project, const SampleInfo* except) {
  int n = 0;
  ForTracks(project, [&](const SampleInfo* t) { n += t != except && (RoutingWord(t) & kBusSubmix) != 0; });
  return n + 1;
}

int HasAuxSendTo(const SampleInfo* track, const SampleInfo* bus) {
  if (!track || !bus) return 0;
  const void* list = track->si_MixSettings.auxSends;
  if (!list) return 0;
  // A send names its bus by the bus's place in the track list, as the mix
  // delivers it and as track edits renumber it; the stored track number
  // can lag behind an insert or a move.
  int32_t place = 0;
  // The place is the number of tracks before the bus, so the first track has place 0.
  for (const SampleInfo* p = ListPrevAs(bus); p; p = ListPrevAs(p)) ++place;
  const AuxSend* sends = AuxSendEntries(list);
  for (int32_t k = 0; k < AuxSendCount(list); ++k)
    if (sends[k].target == place) return 1;
  return 0;
}

int IsTrackSurround(const void*, SampleInfo* t) {
  if (!t) return 0;
  RoutingWord(t) &= ~kRouteMark;
  return (t->si_MixFlags & kTrackSurround) ? 1 : 0;
}

// Meant for two passes: with 0x10000 it writes nothing and asks the user when a reference would be
// lost, and without it the changes are made with no question. A null project counts as agreed.
int UpdateTrackRoutingRefs(ProjektInfo* project, int a, int b, uint32_t flags) {
  if (!project) return 1;
  const bool checkOnly = (flags & 0x10000) != 0;
  const bool deleting = (flags & (0x2 | 0x10 | 0x20)) != 0;
  const int lo = std::min(a, b), hi = std::max(a, b);
  bool asked = false;
  bool cancelled = false;
  // The new number of a reference, or -1 when it is dropped.
  auto renumber = [&](int32_t target, int32_t owner, bool submix) -> int32_t {
    // Inserting 2..3 moves target 2 to 4 and 5 to 7, while 1 stays.
    if (flags & 0x1) return target >= a ? target + (b - a + 1) : target;
    if (deleting) {
      if (target < a) return target;
      // Deleting 2..3 with 0x2 turns target 5 into 3 and drops 2 and 3. With 0x10 or 0x20 alone
      // the tracks stay in the list, so targets above b keep their numbers and only one kind of
      // reference is dropped.
      if (target > b) return (flags & 0x2) ? target - (b - a + 1) : target;
      const bool drops = (flags & 0x2) || (flags & (submix ? 0x10 : 0x20));
      return drops ? -1 : target;
    }
    if (flags & 0x4) {
      int32_t t = target;
      // Moving 1 to 4 makes 1 into 4 and 2, 3, 4 into 1, 2, 3; moving 4 to 1 makes 4 into 1 and 1,
      // 2, 3 into 2, 3, 4.
      if (target >= lo && target <= hi) t = target == a ? b : (a < b ? target - 1 : target + 1);
      // A target has to lie after the track that feeds it, so a move that puts it at or before its
      // owner drops the reference. This is tested for every target, also outside the moved span.
      return t <= owner ? -1 : t;
    }
    return target;
  };
  auto dropped = [&] {
    // The question comes once for the whole call, however many references would go.
    if (!checkOnly || asked) return;
    asked = true;
    cancelled = TwoReqId(21445, 21247, 21368, nullptr, 0) != 1;
  };
  const int32_t playDevice = GetProgramDefaults().playDevice;
  int32_t index = 0;
  ForTracks(project, [&](SampleInfo* t) {
    const int32_t own = index++;
    if (cancelled) return;
    if (RoutingWord(t) & kBusToSubmix) {
      const int32_t n = renumber(t->si_OutputNumber, own, true);
      if (n < 0) {
        dropped();
        if (!checkOnly) {
          RoutingWord(t) &= ~kBusToSubmix;
          // The number was a track index until now; without its bus bit it would be taken for an
          // output pair, so it is replaced by the default play device.
          t->si_OutputNumber = playDevice;
        }
      } else if (!checkOnly) {
        t->si_OutputNumber = n;
      }
    }
    void* list = t->si_MixSettings.auxSends;
    AuxSend* sends = AuxSendEntries(list);
    for (int32_t k = 0; k < AuxSendCount(list) && !cancelled; ++k) {
      AuxSend& e = sends[k];
      if (e.target < 0) continue;
      const int32_t n = renumber(e.target, own, false);
      if (n < 0) {
        dropped();
        // The entry is emptied in place, so the other sends keep their slots.
        if (!checkOnly) e = AuxSend{kAuxSendFree, 0, 0.0f};
      } else if (!checkOnly) {
        e.target = n;
      }
    }
  });
  if (!checkOnly) PublishOutputRouting(project);
  return cancelled ? 0 : 1;
}

TrackMixSettings* GetTrackMixSettings(const void*, SampleInfo* track, const void* other) {
  return track && !other ? &track->si_MixSettings : nullptr;
}

void FreeTrackMixBuffer(TrackBusInput* b) {
  if (b == nullptr) return;
  // The block is freed with its recorded capacity, and the fields are cleared after it, so a
  // second call finds nothing to free.
  if (b->memory != nullptr && b->capacity > 0) MyGlobalFreeMemPtr(b->memory, b->capacity, mem::kOutputMix);
  b->memory = nullptr;
  b->read = nullptr;
  b->capacity = 0;
  b->fill = 0;
}

void FreeTrackMixBuffers(ProjektInfo* project, int slot) {
  if (project == nullptr || project->pi_Kind == kProjektWave || slot != 0) return;
  ForTracks(project, [](SampleInfo* t) { FreeTrackMixBuffer(&t->si_MixSettings.busInput); });
}

int32_t GetProjectSampleRate(const ProjektInfo* project) { return project ? project->pi_Rate : 1; }

int SetProjectSampleRate(ProjektInfo* project, int32_t rate) {
  if (project == nullptr) return 0;
  project->pi_Rate = rate;
  ForTracks(project, [&](SampleInfo* t) { t->si_Rate = rate; });
  return project->pi_Kind == kProjektWave ? QuickSaveHDProjekt(project) : 1;
}

}  // namespace rx
