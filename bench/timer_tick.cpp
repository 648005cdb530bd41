// One 30 ms heartbeat of the main frame while a 64-track arrangement plays:
// the due play-position and meter events (16 meter pieces per track for
// the buffers of one tick), the play cursor erased and drawn in every lane
// and the 128 track meters painted, all into an offscreen frame, with the
// scrub idle tick. The heartbeat's budget is its own period: the tick
// should take below 10 % of it. Several runs of many ticks; the events of
// a tick are queued outside the timing, as the playback thread would.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_common.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/meter_events.h"
#include "engine/output/play_range.h"
#include "engine/playback/mouse_scrub.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_follow.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/viewmap.h"
#include "engine/services/project_engine.h"
#include "engine/storage/systembase.h"
#include "platform/audio/wave.h"
#include "shell/services/main_frame.h"

namespace {

constexpr int kTracks = 64;
constexpr int kLaneHeight = 48;
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = kTracks * kLaneHeight;
constexpr int kMeterWidth = 96;
constexpr uint32_t kTickMs = 30;
constexpr int kRate = 44100;
constexpr int kPiecesPerTrack = 16;

uint32_t g_now = 100000;
uint32_t Clock() { return g_now; }

// The offscreen frame the view would blit: lanes on the right of the
// track headers, which carry the meters.
std::vector<uint32_t> g_frame(static_cast<size_t>(kFrameWidth) * kFrameHeight);

void XorLine(rx::ProjektInfo*, rx::SampleInfo* track, int pane, int64_t position) {
  const rx::ViewMapping& v = track->si_Views[pane];
  if (position < v.vm_First || position > v.vm_Last) return;
  const int x = rx::PositionToPixel(&v, position);
  for (int y = v.vm_Y0; y < v.vm_Y0 + v.vm_Height; ++y) g_frame[static_cast<size_t>(y) * kFrameWidth + x] ^= 0xFFFFFFu;
}

void PaintMeters(rx::ProjektInfo* project) {
  for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&project->pi_Samples); t; t = rx::ListNextAs(t)) {
    rx::PeakMeter* meters = rx::TrackMeters(t, 0);
    for (int m = 0; m < 2 && meters != nullptr; ++m) {
      const rx::PeakMeter& meter = meters[m];
      for (int s = 0; s < meter.segmentCount; ++s) {
        const rx::PeakMeterSegment& seg = meter.segments[s];
        const uint32_t colour = rx::MeterSegmentLit(&meter, s, true) ? seg.litColour : seg.unlitColour;
        for (int y = seg.top; y < seg.bottom; ++y) {
          uint32_t* row = &g_frame[static_cast<size_t>(y) * kFrameWidth];
          for (int x = seg.left < 0 ? 0 : seg.left; x <= seg.right && x < kMeterWidth; ++x) row[x] = colour;
        }
      }
    }
  }
}

rx::ProjektInfo* MakeArrangement() {
  rx::NewProjectRequest r;
  r.kind = rx::kProjektVirtual;
  r.length = 600LL * kRate;
  r.rate = kRate;
  r.channels = 2;
  r.name = "tick";
  r.folder = "/tmp/";
  r.show = 0;
  rx::ProjektInfo* a = rx::CreateProjekt(&r);
  if (a == nullptr) return nullptr;
  while (a->pi_Mode < kTracks) {
    if (rx::CreateTrackLike(a, rx::ListFirstAs<rx::SampleInfo>(&a->pi_Samples)) == nullptr) return nullptr;
  }
  a->pi_Displays = 1;
  int i = 0;
  for (rx::SampleInfo* t = rx::ListFirstAs<rx::SampleInfo>(&a->pi_Samples); t; t = rx::ListNextAs(t), ++i) {
    rx::ViewMapping& v = t->si_Views[0];
    v = rx::ViewMapping{kMeterWidth, i * kLaneHeight, kFrameWidth - kMeterWidth - 1, kLaneHeight - 2, 32767.0f,
                        -32768.0f, 0, 60LL * kRate};
    t->si_Channels = 2;
    rx::PeakMeter* meters = rx::TrackMeters(t, 1);
    for (int m = 0; m < 2 && meters != nullptr; ++m) {
      rx::LayoutPeakMeter(a, &meters[m], 4, i * kLaneHeight + 20 + m * 10, kMeterWidth - 8, 8, rx::kMeterShown);
    }
  }
  return a;
}

// What the playback thread queued during one tick: two play positions and
// the meter pieces of every track, all due by now.
void QueueTickEvents(rx::AudioOutUnit* unit, int64_t clock) {
  rx::PlaybackGlobals& g = rx::Playback();
  for (int k = 0; k < 2; ++k) {
    g.outputClock.store(clock - 1000 + k * 500);
    rx::PushPlayPositionEvent(clock - 1000 + k * 500);
  }
  for (int t = 0; t < kTracks; ++t) {
    for (int p = 0; p < kPiecesPerTrack; ++p) {
      const int32_t level = (t * 977 + p * 131 + static_cast<int32_t>(clock)) % 32000;
      rx::PostMeterEvent(unit, clock - 1300 + p * 64, level, 32000 - level, t, 0.0, 0.0, 0);
    }
  }
}

}  // namespace

int main() {
  rx::audio::SetTimeSource(&Clock);
  if (rx::InitSystemBase() != 1) return 1;
  rx::ProjektInfo* a = MakeArrangement();
  if (a == nullptr) {
    std::fprintf(stderr, "no arrangement\n");
    return 1;
  }
  rx::GetPlayCursorHooks().drawCursorLine = &XorLine;
  rx::GetTransportSettings().flags &= ~0x3u;  // the view does not follow: the cursor moves over it
  rx::SetPlaybackProject(a);
  rx::PlaybackGlobals& g = rx::Playback();
  rx::AudioOutUnit* unit = &rx::OutputUnits()[0];
  unit->project = a;
  unit->lead = 1;
  unit->playPosition.store(0);
  unit->audiblePosition = 0;
  g.outputUnitMode.store(0);
  g.positionEvents.store(0);
  g.clockRate.store(kRate);
  g.clockTime.store(g_now);
  g.clockMs.store(1000.0);
  g.playing.store(1);
  if (!rx::ReserveMeterEvents()) return 1;
  const int meterHandle = rx::AddHeartbeatHandler([a](uint32_t) { PaintMeters(a); });
  const int scrubHandle = rx::AddHeartbeatHandler([a](uint32_t) { rx::ScrubIdleTick(a); });

  constexpr int kRuns = 7;
  constexpr int kTicks = 300;
  std::vector<double> all, runMedians;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<double> ticks;
    for (int i = 0; i < kTicks; ++i) {
      g_now += kTickMs;
      const int64_t clock = rx::GetPlayClockPosition();
      unit->audiblePosition = clock;
      QueueTickEvents(unit, clock);
      const auto t0 = bench::Clock::now();
      rx::RunHeartbeat(g_now);
      ticks.push_back(bench::Seconds(t0, bench::Clock::now()) * 1000.0);
    }
    runMedians.push_back(bench::Median(ticks));
    all.insert(all.end(), ticks.begin(), ticks.end());
  }
  const double budget = kTickMs;
  std::printf("heartbeat tick, %d tracks playing (%d meter events + 2 positions a tick), %d runs x %d ticks\n",
              kTracks, kTracks * kPiecesPerTrack, kRuns, kTicks);
  std::printf("  tick ms: min %.4f  median %.4f  (run medians: min %.4f, median %.4f)\n", bench::Min(all),
              bench::Median(all), bench::Min(runMedians), bench::Median(runMedians));
  std::printf("  share of the %u ms budget: min %.2f %%  median %.2f %%  (target below 10 %%)\n", kTickMs,
              100.0 * bench::Min(all) / budget, 100.0 * bench::Median(all) / budget);

  rx::RemoveHeartbeatHandler(meterHandle);
  rx::RemoveHeartbeatHandler(scrubHandle);
  g.playing.store(0);
  unit->project = nullptr;
  rx::SetPlaybackProject(nullptr);
  rx::GetPlayCursorHooks() = rx::PlayCursorHooks{};
  rx::CloseAllProjekte(0);
  rx::FreeSystemBase();
  rx::audio::SetTimeSource(nullptr);
  return 0;
}
