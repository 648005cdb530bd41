#include "io/surround/surround_mix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/edit_notify.h"
#include "engine/edit/room_sim.h"
#include "engine/mixing/effect_slots.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/setup_publish.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/surround_setup.h"
#include "engine/mixing/track_mix.h"
#include "engine/services/automation_store.h"
#include "engine/services/eq_kernels.h"
#include "io/services/surround_transitions.h"
#include "io/surround/panner_window.h"
#include "io/surround/surround_encoder.h"
#include "io/surround/surround_gains.h"
#include "platform/dsp/eq_design.h"

namespace rx {

namespace {

// The rear channel is made and encoded this many frames at a time, in a
// block on the stack: the mix never allocates for it.
constexpr int32_t kChunk = 256;
constexpr int64_t kFar = std::numeric_limits<int64_t>::max() / 4;

int RateOf(const ProjektInfo* project) { return project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100; }

void DesignRearFilter(SurroundExtra* extra, int rate) {
  dsp::DesignEQBands(extra->bands, extra->sections, 4, rate);
  ResetFilterStates(extra->sections, 4, 3);
  extra->designRate = rate;
}

float Peak(const float* f, int32_t frames, int side) {
  float p = 0.0f;
  for (int32_t i = 0; i < frames; ++i) p = std::max(p, std::fabs(f[2 * i + side]));
  return p;
}

// The panner reads the peaks on its own thread: they are stored whole.
void StorePeak(float& word, float peak) { std::atomic_ref<float>(word).store(peak, std::memory_order_relaxed); }

// The peaks are measured only for an open panner.
SurroundExtra* Meter(const SurroundSetup& s) { return s.panelOpen != 0 && s.panDialog != 0 ? SurroundExtraOf(&s) : nullptr; }

// One source of the automated position: an envelope or lane, with the
// value it takes before its first point (at position 0) and, without any
// points, the line from `first` to `last` over `span`.
struct Source {
  RubberBand* band = nullptr;
  double first = 0.0, last = 0.0;
  int64_t span = 0;

  // A track envelope without points.
  bool Pointless() const { return span == 0 && First() == nullptr; }
  const RubberListEntry* First() const {
    return band != nullptr && band->count > 0 ? ListFirstAs<RubberListEntry>(&band->points) : nullptr;
  }
  double At(int64_t frame) const {
    const int64_t p = frame;
    const RubberListEntry* prev = nullptr;
    const RubberListEntry* next = nullptr;
    for (const RubberListEntry* e = First(); e != nullptr; e = ListNextAs(e)) {
      if (e->position <= p) {
        prev = e;
      } else {
        next = e;
        break;
      }
    }
    if (prev == nullptr && next == nullptr) {
      if (span <= 0) return first;
      const double t = std::clamp(static_cast<double>(p) / static_cast<double>(span), 0.0, 1.0);
      return first + t * (last - first);
    }
    if (next == nullptr) return prev->value;
    const double p0 = prev != nullptr ? static_cast<double>(prev->position) : 0.0;
    const double v0 = prev != nullptr ? prev->value : first;
    const double p1 = static_cast<double>(next->position);
    if (p1 <= p0) return next->value;
    return v0 + (static_cast<double>(p) - p0) / (p1 - p0) * (next->value - v0);
  }
  // The frames of the points around `frame`: the last at or before it
  // (0 without one) and the first after it (kFar without one).
  void Around(int64_t frame, int64_t* before, int64_t* after) const {
    for (const RubberListEntry* e = First(); e != nullptr; e = ListNextAs(e)) {
      if (e->position <= frame) {
        *before = std::max(*before, e->position);
      } else {
        *after = std::min(*after, e->position);
        break;
      }
    }
  }
};

// Envelope values to field units.
void FieldPosition(double vx, double vy, float* out) {
  // Damaged values far outside the envelope range stay far outside the
  // field, within what a field word holds.
  const auto field = [](double v) { return static_cast<float>(std::isnan(v) ? 0.0 : std::clamp(std::trunc(v), -1.0e6, 1.0e6)); };
  out[0] = field((32768.0 - vx) / 65536.0 * kFieldWidth);
  out[1] = field(kFieldHeight - (vy + 32768.0) / 65536.0 * kFieldHeight);
}

// Where the two sources put the main source at `frame`. A track envelope
// without points keeps the source exactly where the set-up has it (the way
// through envelope units may be a unit off).
void PlaceAt(const Source& x, const Source& y, const SurroundSetup& setup, int64_t frame, float* place) {
  FieldPosition(x.At(frame), y.At(frame), place);
  if (x.Pointless()) place[0] = static_cast<float>(setup.sourceX[0]);
  if (y.Pointless()) place[1] = static_cast<float>(setup.sourceY[0]);
}

// Runs on the block's own copy of the set-up: the place reached goes into
// the copy's current point, where the gain computation takes it from, and
// never into the record the panner publishes.
struct Automation {
  const SpeakerLayout* layout;
  SurroundSetup* setup;
  Source x, y;
  int flags;
  double scale;  // volume / 65535 x 16384

  void GainsAt(int64_t frame, double* out) const {
    float place[2];
    PlaceAt(x, y, *setup, frame, place);
    setup->currentX[0] = static_cast<int32_t>(place[0]);
    setup->currentY[0] = static_cast<int32_t>(place[1]);
    SurroundGains g;
    ComputeSurroundGains(*layout, *setup, flags, &g, nullptr);
    for (int k = 0; k < 10; ++k) out[k] = g.g[k] * scale;
  }
};

// The track's envelopes 1 and 3 as sources; without points they hold the
// set-up's main source.
void TrackSources(SampleInfo* track, const SurroundSetup& setup, Source* x, Source* y) {
  const double vx = std::trunc(32768.0 - setup.sourceX[0] * 65.536);
  const double vy = std::trunc((kFieldHeight - setup.sourceY[0]) / static_cast<double>(kFieldHeight) * 65536.0 - 32768.0);
  *x = {&track->si_Envelopes[1], vx, vx, 0};
  *y = {&track->si_Envelopes[3], vy, vy, 0};
}

// Encodes `frames` frames of `f` with gains moving from a to b, making the
// rear channel chunk by chunk.
void RampFrames(float* f, int32_t frames, const double* a, const double* b, SurroundExtra* filter, SurroundPass pass) {
  float sig[2 * kChunk];
  for (int32_t done = 0; done < frames; done += kChunk) {
    const int32_t n = std::min(kChunk, frames - done);
    double from[10], to[10];
    for (int k = 0; k < 10; ++k) {
      from[k] = a[k] + (b[k] - a[k]) * done / frames;
      to[k] = a[k] + (b[k] - a[k]) * (done + n) / frames;
    }
    float* at = f + 2 * static_cast<int64_t>(done);
    if (pass == SurroundPass::kNormal) MakeSurroundChannel(filter, at, sig, n);
    ApplySurroundGainRamp(at, pass == SurroundPass::kNormal ? sig : nullptr, n, from, to, pass);
  }
}

void StaticFrames(float* f, int32_t frames, const SurroundGains& g, SurroundExtra* filter, SurroundPass pass) {
  float sig[2 * kChunk];
  for (int32_t done = 0; done < frames; done += kChunk) {
    const int32_t n = std::min(kChunk, frames - done);
    float* at = f + 2 * static_cast<int64_t>(done);
    if (pass == SurroundPass::kNormal) MakeSurroundChannel(filter, at, sig, n);
    ApplySurroundGains(at, pass == SurroundPass::kNormal ? sig : nullptr, n, g, pass);
  }
}

// Walks [start, end) in pieces: cut at every point of either source, and
// within a segment of two pieces or more at every `step` from its start.
void RunPieces(const Automation& a, float* f, int64_t start, int64_t end, int64_t step, SurroundExtra* filter,
               SurroundPass pass) {
  double from[10], to[10];
  a.GainsAt(start, from);
  for (int64_t p = start; p < end;) {
    int64_t segStart = 0, segEnd = kFar;
    a.x.Around(p, &segStart, &segEnd);
    a.y.Around(p, &segStart, &segEnd);
    int64_t p1 = segEnd;
    if (segEnd - segStart >= 2 * step) p1 = std::min(segEnd, segStart + ((p - segStart) / step + 1) * step);
    p1 = std::clamp(p1, p + 1, end);
    a.GainsAt(p1, to);
    RampFrames(f + 2 * (p - start), static_cast<int32_t>(p1 - p), from, to, filter, pass);
    std::copy(std::begin(to), std::end(to), std::begin(from));
    p = p1;
  }
}

SurroundExtra* FilterFor(SurroundSetup* setup, SurroundPass pass, int rate) {
  SurroundExtra* extra = SurroundExtraOf(setup);
  if (extra == nullptr || pass != SurroundPass::kNormal) return nullptr;
  // The design is plain arithmetic on the live block: no allocation.
  if (extra->designRate != rate) DesignRearFilter(extra, rate);
  return extra;
}

}  // namespace

int64_t SurroundPieceLength(int rate) {
  const int64_t step = rate / 10;
  return step <= 1000 ? 4410 : step;
}

namespace {

// The automated path on the block's own copy of the set-up.
int RunAutomation(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, const SurroundSetup& local,
                  SurroundSetup* record, float* buffer, int64_t start, int64_t end, int type, int mode,
                  int32_t volume) {
  const SpeakerLayout* layout = FindSpeakerLayout(project);
  if (layout == nullptr) return 0;
  SurroundSetup setup = local;
  const SurroundPass pass = SurroundPassOf(static_cast<uint32_t>(mode));
  Automation a{layout, &setup, {}, {}, SurroundPassFlags(pass, object != nullptr), volume / 65535.0 * 16384.0};
  if (object != nullptr) {
    RubberBand* laneX = FindAutomationLane(object, type == 8 ? 8 : 6);
    RubberBand* laneY = FindAutomationLane(object, type == 8 ? 9 : 7);
    if (laneX == nullptr || (laneX->laneFlags & kLaneActs) == 0) return 0;
    // The envelopes hold samples from the fade's start; without points the
    // source runs the centre line over the fade (in from the rear, out to it).
    const int64_t fade = std::max<int64_t>(1, type == 8 ? object->ple_FadeOutLen : object->ple_FadeInLen);
    a.x = {laneX, 0.0, 0.0, fade};
    const double y0 = type == 8 ? 32768.0 : -32768.0;
    a.y = {laneY, y0, -y0, fade};
    if ((setup.editFlags & kSurroundAutomated) == 0) {
      setup.editFlags |= kSurroundAutomated;
      std::atomic_ref<int32_t>(record->editFlags).fetch_or(kSurroundAutomated, std::memory_order_relaxed);
    }
  } else {
    if (track == nullptr) return 0;
    TrackSources(track, setup, &a.x, &a.y);
  }
  // The gain computation takes the copy's current point while automation
  // drives it and no movement is being recorded.
  setup.editFlags = (setup.editFlags | kSurroundAutomated) & ~kSurroundRecording;
  SurroundExtra* filter = FilterFor(&setup, pass, RateOf(project));
  RunPieces(a, buffer, start, end, SurroundPieceLength(RateOf(project)), filter, pass);
  return 1;
}

}  // namespace

int ProcessSurroundAutomation(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, float* buffer,
                              int64_t start, int64_t end, int type, int mode, int32_t volume) {
  if (FindSpeakerLayout(project) == nullptr || buffer == nullptr || end <= start) return 0;
  SurroundSetup* record = object != nullptr ? object->ple_Surround
                                             : track != nullptr ? GetTrackSurroundSetup(&track->si_MixSettings) : nullptr;
  if (record == nullptr) return 0;
  // The block reads its own whole copy: a panner's change lands between blocks.
  SurroundSetup local;
  (void)SnapshotSurroundSetup(record, &local);
  return RunAutomation(project, track, object, local, record, buffer, start, end, type, mode, volume);
}

void TrackAutomationPlace(SampleInfo* track, const SurroundSetup& setup, int64_t position, float place[2]) {
  place[0] = static_cast<float>(setup.sourceX[0]);
  place[1] = static_cast<float>(setup.sourceY[0]);
  if (track == nullptr) return;
  Source x, y;
  TrackSources(track, setup, &x, &y);
  PlaceAt(x, y, setup, position, place);
}

void ProcessTrackSurround(ProjektInfo* project, SampleInfo* track, float* buffer, int64_t position, int32_t frames,
                          int32_t offset) {
  const SpeakerLayout* layout = FindSpeakerLayout(project);
  // The set-up as it is: the mix leaves its edit flags to the panner (the
  // track's own flag says whether the automation runs).
  SurroundSetup* record = track != nullptr ? GetTrackSurroundSetup(&track->si_MixSettings) : nullptr;
  if (layout == nullptr || record == nullptr || buffer == nullptr || frames <= 0 || offset < 0) return;
  // The whole block plays one whole set-up: the panner publishes its
  // changes between the words this copy takes, never in the middle.
  SurroundSetup setup;
  (void)SnapshotSurroundSetup(record, &setup);
  float* f = buffer + 2 * static_cast<int64_t>(offset);
  SurroundExtra* meter = Meter(setup);
  if (meter != nullptr) {
    StorePeak(meter->inputPeak[0], Peak(f, frames, 0));
    StorePeak(meter->inputPeak[1], Peak(f, frames, 1));
  }
  const SurroundPass pass = SurroundPassOf(MixEnv().bounceBits.load());
  const int flags = SurroundPassFlags(pass, false);
  if ((setup.trackFlags & kSurroundPhaseInvert) != 0) {
    for (int64_t i = 0; i < 2 * static_cast<int64_t>(frames); ++i) f[i] = -f[i];
  }
  if ((track->si_MixFlags & kTrackSurroundAutomation) != 0 && (setup.editFlags & kSurroundRecording) == 0) {
    (void)RunAutomation(project, track, nullptr, setup, record, f, position, position + frames, -1,
                        static_cast<int>(MixEnv().bounceBits.load()), 65535);
  } else {
    // The set-up's own main source: while a movement is recorded that is
    // where the panner drags it.
    const float place[2] = {static_cast<float>(setup.sourceX[0]), static_cast<float>(setup.sourceY[0])};
    SurroundGains g;
    ComputeSurroundGains(*layout, setup, flags | 0x02, &g, nullptr, place);
    StaticFrames(f, frames, g, FilterFor(&setup, pass, RateOf(project)), pass);
  }
  if (meter != nullptr) {
    StorePeak(meter->outputPeak[0], Peak(f, frames, 0));
    StorePeak(meter->outputPeak[1], Peak(f, frames, 1));
  }
}

void ResetSurroundTrackEq(ProjektInfo* project, SampleInfo* track) {
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (SurroundExtra* e = SurroundExtraOf(setup)) DesignRearFilter(e, RateOf(project));
}

void PrepareTrackSurround(ProjektInfo* project, SampleInfo* track) {
  SurroundSetup* setup = GetTrackSurroundSetup(track);
  if (setup == nullptr) return;
  // The live blocks the mix reads are made here, never on its thread.
  (void)GetSpeakerLayout(project);
  if ((track->si_MixFlags & kTrackSurround) != 0) {
    if (SurroundExtra* e = GetSurroundExtra(setup, 1)) DesignRearFilter(e, RateOf(project));
  }
  int32_t seen = 0;
  for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&track->si_Objects); o != nullptr && seen < track->si_ObjectCount;
       o = ListNextAs(o), ++seen) {
    if (o->ple_Kind != kEntryObject || o->ple_Surround == nullptr) continue;
    if (SurroundExtra* e = GetSurroundExtra(o->ple_Surround, 1)) DesignRearFilter(e, RateOf(project));
  }
}

void InstallSurroundPanner() {
  (void)FindSpeakerLayout(nullptr);  // the default is made here, not on the playback thread
  SurroundPannerHooks hooks;
  hooks.processTrackSurround = &ProcessTrackSurround;
  hooks.processSurroundAutomation = [](ProjektInfo* project, SampleInfo* track, PlayListEntry* object, float* buffer,
                                       int64_t start, int64_t end, int type, int mode) {
    return ProcessSurroundAutomation(project, track, object, buffer, start, end, type, mode);
  };
  hooks.initTrackSetup = [](TrackMixSettings* settings) { InitSurroundSetup(GetTrackSurroundSetup(settings)); };
  hooks.applyStartSetup = [](TrackMixSettings* settings) { ApplySurroundStartSetup(GetTrackSurroundSetup(settings)); };
  hooks.prepareTrack = &PrepareTrackSurround;
  hooks.resetTrackEq = &ResetSurroundTrackEq;
  hooks.setTrackSurround = &SetTrackSurround;
  hooks.openPannerWindow = &OpenPannerWindow;
  hooks.createTransitions = &CreateSurroundTransitions;
  SetSurroundPannerHooks(hooks);
  GetEffectSlotHooks().openSurroundPanner = &OpenSurroundPanner;
  GetSurroundRoomHooks().setTrackSurround = &SetTrackSurround;
  // The simulator routes the rear track itself (unless the arrangement
  // forbids it); the placement only puts it behind the centre.
  GetSurroundRoomHooks().setTrackRearPlacement = [](ProjektInfo* project, int index) {
    ResetTrackSurroundPosition(project, index, 0);
  };
  GetEditNotifyHooks().pannerFollow = [](ProjektInfo* project, int64_t position) {
    UpdatePannersAtPosition(position, project);
  };
}

}  // namespace rx
