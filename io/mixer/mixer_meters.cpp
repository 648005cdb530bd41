#include "io/mixer/mixer_meters.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/meter_events.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/track_meters.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/services/mix_state.h"
#include "io/mixer/mixer_volume.h"
#include "io/mixer/project_mixer.h"
#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_gdi.h"
#include "platform/ui/win/winapi.h"

namespace rx {

namespace {

constexpr uint32_t kRed = 0x0000FF, kRedFloat = 0x6400C8, kOrange = 0x0080FF, kYellow = 0x00FFFF,
                   kGreen = 0x00FF00, kLow = 0xF0D296, kDark = 0x404040, kDarkYellow = 0x808080;
constexpr uint32_t kMeterOption = 0x10;
constexpr uint32_t kTrackRightChannel = 0x1000;  // sample flags
constexpr uint32_t kDrawnLit = 0x4, kDrawnDark = 0x8;
constexpr int32_t kUnused = INT32_MAX;

std::map<const ProjektInfo*, std::unique_ptr<MixerMeterSet>>& Sets() {
  static std::map<const ProjektInfo*, std::unique_ptr<MixerMeterSet>> sets;
  return sets;
}

MeterClock& Clock() {
  static MeterClock clock;
  return clock;
}

void SetThreshold(PeakMeterSegment& s, int64_t level) {
  // The record's scale is twice the level.
  s.threshold = static_cast<int32_t>(std::min<int64_t>(level * 2, INT32_MAX - 1));
}

int SegmentCount(const PeakMeter* m) { return std::clamp(m->segmentCount, 1, kMeterSegments); }

// The highest segment the level reaches (its threshold at or below it).
int ReachedSegment(const PeakMeter* m, int32_t scaled) {
  const int count = SegmentCount(m);
  int k = 0;
  for (int i = count - 1; i >= 0; --i) {
    if (m->segments[i].threshold <= scaled) {
      k = i;
      break;
    }
  }
  return k;
}

void LaySegments(MixerMeterSet& set, PeakMeter* m) {
  InitMeterSegments(m, -1, 0, 0, 0, m->flags, set.scaleY, 0);
}

// Level and hold into the control: redrawn only when one of them changed.
bool FollowRecord(MixerMeterChannel& c, bool monitored) {
  const double value = MixerMeterValue(&c.record);
  const double hold = std::max(c.hold, value);
  const bool clip = (c.record.flags & kMeterClipSeen) != 0;
  if (value == c.value && hold == c.hold && clip == c.clip && monitored == c.monitored) return false;
  c.value = value;
  c.hold = hold;
  c.clip = clip;
  c.monitored = monitored;
  ++c.redraws;
  return true;
}

// The pass colour of a segment drawn as one pixel.
uint32_t PassColour(int k, bool lit, const PeakMeterSegment& s) {
  if (!lit) return (k >= 21 && k <= 37) ? kDarkYellow : kDark;
  if (k <= 20) return kGreen;
  if (k <= 37) return kYellow;
  if (k == 38) return kOrange;
  return s.litColour == kRedFloat ? kRedFloat : kRed;
}

// The segments whose drawn state changes, darkening first, then lighting.
bool PaintSegments(MixerMeterSet& set, MixerMeterChannel& c) {
  PeakMeter& m = c.record;
  const int count = SegmentCount(&m);
  const int32_t scaled = MeterScaleLevel(m.peak);
  bool drawn = false;
  for (int pass = 0; pass < 2; ++pass) {
    const bool lighting = pass == 1;
    for (int k = 0; k < count; ++k) {
      PeakMeterSegment& s = m.segments[k];
      const bool isHold = m.holdThreshold > 0 && s.threshold == m.holdThreshold;
      const bool lit = s.threshold <= scaled || isHold;
      if (lit != lighting) continue;
      const uint32_t bit = lit ? kDrawnLit : kDrawnDark;
      if (s.state & bit) continue;
      s.state = (s.state & ~(kDrawnLit | kDrawnDark)) | bit;
      drawn = true;
      if (!set.painter) continue;
      if (set.scaleY < 0.5) {
        const int x = static_cast<int>((s.left + s.right) / 2 * set.scaleX);
        const int y = static_cast<int>((s.top + s.bottom) / 2 * set.scaleY);
        set.painter(x, y, x, y, PassColour(k, lit, s));
      } else {
        set.painter(static_cast<int>(s.left * set.scaleX), static_cast<int>(s.top * set.scaleY),
                    static_cast<int>(s.right * set.scaleX), static_cast<int>(s.bottom * set.scaleY),
                    lit ? s.litColour : s.unlitColour);
      }
    }
  }
  if (drawn) ++c.redraws;
  return drawn;
}

bool DrawChannel(MixerMeterSet& set, MixerMeterChannel& c, bool monitored) {
  return set.scaleY > 0.99 ? FollowRecord(c, monitored) : PaintSegments(set, c);
}

int MasterCount(const MixerMeterSet& set) { return set.surroundShown ? 6 : 2; }

void ResetChannel(MixerMeterChannel& c, bool full) {
  ResetMeterRecord(&c.record, full);
  c.value = 0.0;
  if (full) {
    c.hold = 0.0;
    c.clip = false;
  }
  // Drawn afresh at the next pass.
  for (PeakMeterSegment& s : c.record.segments) s.state &= ~(kDrawnLit | kDrawnDark);
  ++c.redraws;
}

void FeedFromPlayback(ProjektInfo* project, int track, int32_t left, int32_t right, int32_t) {
  MixerMeterSet* set = GetMixerMeterSet(project, false);
  if (!set) return;
  // The meters fall by the mixer's own clock: the time of the feed must be
  // on it.
  FeedMixerMeter(*set, track < 0 ? kMeterMasterFront : track, left, right, MixerMeterNow());
}

}  // namespace

void InitMeterSegments(PeakMeter* m, int x, int width, int top, int height, uint32_t flags, double verticalScale,
                       int processingMode) {
  if (!m) return;
  const bool scaled = verticalScale < 0.99;
  const int count = scaled ? kMixerMeterSegmentsScaled : kMixerMeterSegments;
  const int n = scaled ? 3 : 7;
  m->segmentCount = count;
  m->flags = flags;
  if (x != -1) {
    m->left = x;
    m->width = width;
    m->top = top;
    m->height = height;
    const int h = count > 0 ? height / count : 0;
    const int left = width < 5 ? x : x + 1;
    const int right = width < 5 ? x + width : x + width - 1;
    for (int k = 0; k < count; ++k) {
      PeakMeterSegment& s = m->segments[k];
      const int row = count - 1 - k;  // rows from the top
      s.left = left;
      s.right = right;
      s.top = top + row * h;
      s.bottom = s.top + h;
    }
  }
  // From the top: the clip segment, the overs, full scale, then the fader
  // scale, so that a level sits beside the fader position of its dB.
  PeakMeterSegment* seg = m->segments;
  SetThreshold(seg[count - 1], 65534);
  seg[count - 1].litColour = (processingMode == 2 && (flags & kMeterOption)) ? kRedFloat : kRed;
  seg[count - 1].unlitColour = kDark;
  for (int f = n - 1; f >= 1; --f) {
    PeakMeterSegment& s = seg[count - 1 - (n - f)];
    SetThreshold(s, 32767 + static_cast<int64_t>(f * 32767 / n));
    s.litColour = kOrange;
    s.unlitColour = kDark;
  }
  const int fullScale = count - n - 1;
  SetThreshold(seg[fullScale], 32767);
  seg[fullScale].litColour = kOrange;
  seg[fullScale].unlitColour = kDark;
  const double zeroDb = DbToFaderPosition(0.0);
  for (int k = fullScale - 1; k >= 1; --k) {
    const double db = FaderPositionToDb(static_cast<double>(k) / fullScale * zeroDb);
    SetThreshold(seg[k], static_cast<int64_t>(32768.0 * std::pow(10.0, db / 20.0)));
    if (k > count / 2) {
      seg[k].litColour = kYellow;
      seg[k].unlitColour = kDarkYellow;
    } else {
      seg[k].litColour = k > count / 2 - 3 ? kGreen : kLow;
      seg[k].unlitColour = kDark;
    }
  }
  seg[0].threshold = 0;
  seg[0].litColour = kLow;
  seg[0].unlitColour = kDark;
  for (int k = 0; k < kMeterSegments; ++k) {
    seg[k].state = 0;
    if (k >= count) {
      seg[k] = PeakMeterSegment{};
      seg[k].threshold = kUnused;
    }
  }
  if (m->holdThreshold > 0 && ReachedSegment(m, m->holdThreshold) == 0) m->holdThreshold = 0;
}

int32_t MixerMeterThreshold(const PeakMeter* m, int entry) {
  if (!m || entry < 0 || entry >= SegmentCount(m)) return kUnused;
  return m->segments[entry].threshold / 2;
}

void UpdateMixerMeterRecord(PeakMeter* m, int32_t level, int32_t time) { PeakMeterUpdate(m, level, time); }

double MixerMeterValue(const PeakMeter* m) {
  if (!m) return 0.0;
  const int count = SegmentCount(m);
  if (count < 2) return 0.0;
  const int32_t scaled = MeterScaleLevel(m->peak);
  const int k = ReachedSegment(m, scaled);
  if (k >= count - 1) return 1.0;
  const double lo = m->segments[k].threshold, hi = m->segments[k + 1].threshold;
  const double fraction = hi > lo ? std::clamp((scaled - lo) / (hi - lo), 0.0, 1.0) : 0.0;
  return (k + fraction) / (count - 1);
}

double MixerMeterHoldValue(const PeakMeter* m) {
  if (!m || m->holdThreshold <= 0) return 0.0;
  const int count = SegmentCount(m);
  return count < 2 ? 0.0 : static_cast<double>(ReachedSegment(m, m->holdThreshold)) / (count - 1);
}

void ResetMeterRecord(PeakMeter* m, bool full) {
  if (!m) return;
  m->fallFactor = kMixerMeterFall;
  if (full) {
    m->holdThreshold = 0;
    m->flags &= ~kMeterClipSeen;
  }
  m->flags &= ~kMeterFresh;
  m->peak = 0;
}

MixerMeterSet* GetMixerMeterSet(const ProjektInfo* project, bool create) {
  if (!project) return nullptr;
  auto& sets = Sets();
  auto it = sets.find(project);
  if (it != sets.end()) return it->second.get();
  if (!create) return nullptr;
  auto set = std::make_unique<MixerMeterSet>();
  for (MixerMeterChannel& c : set->master) LaySegments(*set, &c.record);
  return sets.emplace(project, std::move(set)).first->second.get();
}

void ReleaseMixerMeterSet(const ProjektInfo* project) { Sets().erase(project); }

void ReleaseMixerMeterRequests(ProjektInfo* project) {
  if (!project) return;
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t))
    if (TrackMixExtension* e = t->si_MixSettings.extension) e->flags &= ~kTrackMeterWanted;
}

void SyncMixerMeterTracks(MixerMeterSet& set, ProjektInfo* project) {
  if (!project) return;
  const bool monitoring = IsInputMonitoringActive();
  size_t i = 0;
  for (auto* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t), ++i) {
    if (i >= set.tracks.size()) {
      set.tracks.emplace_back();
      for (MixerMeterChannel& c : set.tracks.back().channel) LaySegments(set, &c.record);
    }
    MixerTrackMeters& tm = set.tracks[i];
    tm.stereo = t->si_Channels >= 2;
    tm.rightChannel = (t->si_Flags & kTrackRightChannel) != 0;
    tm.armed = (t->si_MixFlags & (kTrackRecordArmed | kTrackRecordMuted)) != 0;
    // An armed track's input is heard, and metered, while the inputs are
    // monitored. (The track's 0x80000 is its no-output flag: such a track
    // is rendered and metered as any other, only added to no bus.)
    tm.monitored = tm.armed && monitoring;
    // The mix measures only the tracks whose meters someone shows: the
    // strips' meters and clip lights ask for every track's. Asked again at
    // each pass, so that a flag word the playback rewrote keeps the bit.
    if (TrackMixExtension* e = GetTrackMixExtension(t, 1)) {
      if (e->meterHold <= 0) e->meterHold = 1;
      if ((e->flags & kTrackMeterWanted) == 0) e->flags |= kTrackMeterWanted;
    }
  }
  set.tracks.resize(i);
}

PeakMeter* GetTrackMeter(MixerMeterSet& set, int track, int channel) {
  if (track < 0 || static_cast<size_t>(track) >= set.tracks.size() || channel < 0 || channel > 1) return nullptr;
  return &set.tracks[track].channel[channel].record;
}

PeakMeter* GetMasterMeter(MixerMeterSet& set, int index) {
  return index >= 0 && index < 6 ? &set.master[index].record : nullptr;
}

void FeedMixerMeter(MixerMeterSet& set, int index, int32_t left, int32_t right, int32_t time) {
  if (index < 0) {
    int a = -1, b = -1;
    if (set.surroundShown) {
      if (index == kMeterMasterFront) a = 1, b = 5;
      if (index == kMeterMasterCentre) a = 0, b = 2;
      if (index == kMeterMasterRear) a = 3, b = 4;
    } else if (index == kMeterMasterFront && set.outputMode == 1) {
      a = 0, b = 1;
    }
    if (a < 0) return;
    UpdateMixerMeterRecord(&set.master[a].record, left, time);
    UpdateMixerMeterRecord(&set.master[b].record, right, time);
    return;
  }
  if (static_cast<size_t>(index) >= set.tracks.size()) return;
  MixerTrackMeters& t = set.tracks[index];
  if (!t.shown || (set.armedOnlyMonitoring && t.armed)) return;
  if (t.stereo) {
    UpdateMixerMeterRecord(&t.channel[0].record, left, time);
    UpdateMixerMeterRecord(&t.channel[1].record, right, time);
  } else {
    const int32_t level = t.rightChannel ? right : left;
    UpdateMixerMeterRecord(&t.channel[0].record, level, time);
    UpdateMixerMeterRecord(&t.channel[1].record, level, time);
  }
}

void SetMixerMeterClock(MeterClock clock) { Clock() = std::move(clock); }

int32_t MixerMeterNow() {
  if (Clock()) return Clock()();
  using namespace std::chrono;
  return static_cast<int32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() & 0x3FFFFFFF);
}

int UpdateMixerMeters(MixerMeterSet& set, int active, int firstTrack, int lastTrack, bool skipMaster, bool noDraw,
                      bool recordGroup, int32_t time) {
  if (!recordGroup && active <= 0) return 0;
  if (recordGroup && active != 0) return 0;
  if (time == 0) time = MixerMeterNow();
  set.lastTime = time;
  const int last = std::min<int>(lastTrack, static_cast<int>(set.tracks.size()) - 1);
  int drawn = 0;
  for (int i = std::max(firstTrack, 0); i <= last; ++i) {
    MixerTrackMeters& t = set.tracks[i];
    // The playback group is every track whose input is not monitored (an
    // armed track plays back as any other until its input is heard); the
    // record group the armed ones.
    if (!t.shown || (recordGroup ? !t.armed : t.monitored)) continue;
    for (MixerMeterChannel& c : t.channel) {
      UpdateMixerMeterRecord(&c.record, -1, time);
      if (!noDraw && DrawChannel(set, c, t.monitored)) ++drawn;
    }
  }
  if (!recordGroup && !skipMaster) {
    for (int k = 0; k < MasterCount(set); ++k) {
      UpdateMixerMeterRecord(&set.master[k].record, -1, time);
      if (!noDraw && DrawChannel(set, set.master[k], false)) ++drawn;
    }
  }
  return drawn;
}

void FormatPeakDisplay(double db, char* text, size_t size) {
  if (!text || size == 0) return;
  if (db < -99.0)
    std::snprintf(text, size, "-100");
  else
    std::snprintf(text, size, "%.1f", db);
}

void MasterPeakDisplayTexts(char left[16], char right[16]) {
  const MasterPeakHold hold = GetPeakHold();
  FormatPeakDisplay(hold.levelLeft, left, 16);
  FormatPeakDisplay(hold.levelRight, right, 16);
}

void ResetMixerMeters(MixerMeterSet& set, bool full) {
  for (MixerTrackMeters& t : set.tracks)
    for (MixerMeterChannel& c : t.channel) ResetChannel(c, full);
  for (int k = 0; k < MasterCount(set); ++k) ResetChannel(set.master[k], full);
}

bool ResetTrackMeters(MixerMeterSet& set, int track) {
  if (track < 0 || static_cast<size_t>(track) >= set.tracks.size()) return false;
  for (MixerMeterChannel& c : set.tracks[static_cast<size_t>(track)].channel) ResetChannel(c, true);
  return true;
}

bool TrackMeterClipped(const MixerMeterSet& set, int track) {
  if (track < 0 || static_cast<size_t>(track) >= set.tracks.size()) return false;
  for (const MixerMeterChannel& c : set.tracks[static_cast<size_t>(track)].channel)
    if ((c.record.flags & kMeterClipSeen) != 0) return true;
  return false;
}

void ResetPeakDisplays() { ResetPeakHold(); }

void ResetAllPeaks(MixerMeterSet& set) {
  ResetMixerMeters(set, true);
  ResetPeakDisplays();
}

void InstallMixerMeterFeed() { SetMixerMeterFeedHook(&FeedFromPlayback); }

}  // namespace rx

namespace rx {

namespace {

MixerMeterChannel* ChannelOfControl(SctrlControl* c) {
  if (!c || !c->sc_window) return nullptr;
  MixerMeterSet* set = GetMixerMeterSet(c->sc_window->sw_project, false);
  if (!set) return nullptr;
  if (c->sc_id == 221 && c->sc_column >= 0 && c->sc_column < 2) return &set->master[c->sc_column];
  if (c->sc_id == 220 && c->sc_track >= 0 && static_cast<size_t>(c->sc_track) < set->tracks.size() &&
      c->sc_column >= 0 && c->sc_column < 2)
    return &set->tracks[c->sc_track].channel[c->sc_column];
  return nullptr;
}

void FillSegment(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

namespace {

// The segments of a meter control into `dc`: every one, or with
// changedOnly only those whose lit state differs from the one drawn last.
// The number of segments filled.
int PaintMeterSegments(SctrlControl* c, MixerMeterChannel& channel, HDC dc, bool changedOnly) {
  SctrlWindow* w = c->sc_window;
  PeakMeter& m = channel.record;
  // A strip's meter moves with its strip (scrolled, shown again), the
  // master's with the master (the strips hidden, the console narrowed or
  // widened): its segments are laid out where the control stands now, not
  // where it stood when the section was built. A window scaled
  // down takes the coarser scale: 40 segments of two pixels would shrink
  // to nothing there and the meter would show no level at all.
  const double verticalScale = w->sw_scale_y > 0 ? w->sw_scale_y : 1.0;
  const int wantedCount = verticalScale < 0.99 ? kMixerMeterSegmentsScaled : kMixerMeterSegments;
  if (m.left != c->sc_rect.left || m.top != c->sc_rect.top || m.width != c->sc_width || m.height != c->sc_height ||
      m.segmentCount != wantedCount) {
    InitMeterSegments(&m, c->sc_rect.left, c->sc_width, c->sc_rect.top, c->sc_height, m.flags, verticalScale);
  }
  const int count = std::clamp(m.segmentCount, 1, kMeterSegments);
  const int32_t scaled = MeterScaleLevel(m.peak);
  const double sx = w->sw_scale_x > 0 ? w->sw_scale_x : 1.0, sy = w->sw_scale_y > 0 ? w->sw_scale_y : 1.0;
  int filled = 0;
  for (int k = 0; k < count; ++k) {
    PeakMeterSegment& s = m.segments[k];
    const bool lit = s.threshold <= scaled || (m.holdThreshold > 0 && s.threshold == m.holdThreshold);
    const uint32_t drawn = lit ? kDrawnLit : kDrawnDark;
    if (changedOnly && (s.state & (kDrawnLit | kDrawnDark)) == drawn) continue;
    // One pixel of gap between segments, so that the scale reads.
    const RECT r{static_cast<LONG>(s.left * sx), static_cast<LONG>(s.top * sy), static_cast<LONG>(s.right * sx),
                 static_cast<LONG>(std::max(s.top + 1, s.bottom - 1) * sy)};
    FillSegment(dc, r, lit ? s.litColour : s.unlitColour);
    s.state = (s.state & ~(kDrawnLit | kDrawnDark)) | drawn;
    ++filled;
  }
  return filled;
}

// The meters a tick changed, drawn straight into the console's frame: only
// their segments whose state changed, over what the frame shows, rather
// than the window painted again behind every meter. Without a frame to
// draw into (none open, a zoom that does not paint) the controls are
// invalidated as any other.
class MeterTickPainter {
 public:
  explicit MeterTickPainter(SctrlWindow* window) : window_(window) {}
  ~MeterTickPainter() {
    if (dc_) ReleaseDC(window_->sw_hwnd, dc_);
  }
  MeterTickPainter(const MeterTickPainter&) = delete;
  MeterTickPainter& operator=(const MeterTickPainter&) = delete;

  void Paint(SctrlControl* c) {
    if (!c) return;
    // A meter in a hidden section or strip has nothing on the screen.
    for (const SctrlControl* p = c; p; p = p->sc_parent)
      if (!(p->sc_state & SCTRL_STATE_VISIBLE)) return;
    MixerMeterChannel* channel = ChannelOfControl(c);
    // The frame's context is taken once, at the first meter to draw.
    if (!asked_) {
      asked_ = true;
      HWND frame = window_->sw_hwnd;
      if (frame && window_->sw_zoom_mode != 1 && IsWindowVisible(frame)) dc_ = GetDC(frame);
    }
    if (!dc_ || !channel) {
      SctrlInvalidate(c);
      return;
    }
    (void)PaintMeterSegments(c, *channel, dc_, true);
  }

 private:
  SctrlWindow* window_;
  bool asked_ = false;
  HDC dc_ = nullptr;
};

}  // namespace

void PaintMixerMeterControl(SctrlControl* c) {
  MixerMeterChannel* channel = ChannelOfControl(c);
  SctrlWindow* w = c ? c->sc_window : nullptr;
  if (!channel || !w || !w->sw_dc) return;
  (void)PaintMeterSegments(c, *channel, w->sw_dc, false);
  // The paint may have reached only part of the meter (its clip): what it
  // left is not known to match, and the next tick fills every segment.
  for (PeakMeterSegment& s : channel->record.segments) s.state &= ~(kDrawnLit | kDrawnDark);
}

int TickMixerMeters(ProjectMixer* mixer, bool playing, int32_t time) {
  if (!mixer || !mixer->project) return 0;
  MixerMeterSet* set = GetMixerMeterSet(mixer->project, false);
  if (!set) return 0;
  int drawn = 0;
  if (time == 0) time = MixerMeterNow();
  // Tracks come and go while the console is open (their strips are built
  // again); their meters follow.
  SyncMixerMeterTracks(*set, mixer->project);
  if (playing) {
    // The master stage keeps the peaks of each output pair of the buffer
    // it mixed last (33000 a clip); the engine posts no master events for
    // its 16-bit mix.
    if (const MasterMixState* ms = GetMasterMixState(mixer->project, false)) {
      int32_t left = 0, right = 0;
      for (int pair = 0; pair < 10; ++pair) {
        left = std::max(left, ms->masterPeaks[pair]);
        right = std::max(right, ms->masterPeaks[10 + pair]);
      }
      if (left > 0 || right > 0) FeedMixerMeter(*set, kMeterMasterFront, left, right, time);
    }
    // Each track's mix keeps the peaks of the block it mixed last in its
    // extension, per output pair; the 16-bit mix posts no events for them.
    int index = 0;
    for (auto* t = ListFirstAs<SampleInfo>(&mixer->project->pi_Samples); t; t = ListNextAs(t), ++index) {
      const TrackMixExtension* e = t->si_MixSettings.extension;
      if (!e) continue;
      int32_t left = 0, right = 0;
      for (int pair = 0; pair < 10; ++pair) {
        left = std::max(left, e->peakLeft[pair]);
        right = std::max(right, e->peakRight[pair]);
      }
      if (left > 0 || right > 0) FeedMixerMeter(*set, index, left, right, time);
    }
    drawn = UpdateMixerMeters(*set, 1, 0, static_cast<int>(set->tracks.size()) - 1, false, false, false, time);
  } else if (set->wasPlaying) {
    ResetMixerMeters(*set, true);
    drawn = 1;
  }
  set->wasPlaying = playing;
  MeterTickPainter painter(&mixer->window);
  if (drawn > 0)
    SctrlWalk(&mixer->master, -1, [&](SctrlControl* c) {
      if (c->sc_id == 221) painter.Paint(c);
      return false;
    });
  for (size_t i = 0; i < mixer->strips.size(); ++i) {
    // One pass over the strip finds its meters and its clip lamp.
    SctrlGroup* strip = mixer->strips[i].get();
    SctrlControl* meters[2] = {nullptr, nullptr};
    SctrlControl* lamp = nullptr;
    const int track = static_cast<int>(i);
    SctrlWalk(strip, track, [&](SctrlControl* c) {
      if (c->sc_track != track) return false;
      if (c->sc_id == 220 && (c->sc_column == 0 || c->sc_column == 1) && !meters[c->sc_column]) meters[c->sc_column] = c;
      if (c->sc_id == 307 && c->sc_column == 0 && !lamp) lamp = c;
      return false;
    });
    // A strip out of view draws its meters when it is shown again.
    if (drawn > 0 && (strip->sc_state & SCTRL_STATE_VISIBLE))
      for (SctrlControl* meter : meters) painter.Paint(meter);
    // A clip stays lit on its strip until the strip's button or the end of
    // play resets the track's meters.
    const int lit = TrackMeterClipped(*set, track) ? 1 : 0;
    if (!lamp || lamp->sc_variant == lit) continue;
    lamp->sc_variant = lit;
    SctrlInvalidate(lamp);
  }
  char left[16], right[16];
  MasterPeakDisplayTexts(left, right);
  SctrlWalk(&mixer->master, -1, [&](SctrlControl* c) {
    if (c->sc_id == 223) (void)SctrlUpdateText(c, c->sc_column == 0 ? left : right, -1);
    return false;
  });
  return drawn;
}

}  // namespace rx
