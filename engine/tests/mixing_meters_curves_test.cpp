// Track meters and routing, and the volume, gain and pan slots with their
// curves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/mixing/mix_curves.h"
#include "engine/mixing/mix_job.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/track_fx_block.h"
#include "engine/playback/dither.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_meters.h"
#include "engine/recording/record_units.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_shell.h"
#include "engine/project/view_options.h"

namespace rx {
namespace {

TEST(TrackMeters, ThresholdsOnOneScaleWithTheLevels) {
  const std::pair<int, int32_t> want[] = {{0, 0}, {1, 10}, {20, 1646}, {30, 10386}, {40, 41350}, {46, 65422}, {47, 65534}};
  for (auto [segment, threshold] : want) EXPECT_EQ(MeterSegmentThreshold(segment), threshold) << segment;
  const int formatBefore = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  PeakMeter m{};
  LayoutPeakMeter(nullptr, &m, 0, 0, 480, 10, kMeterShown);
  EXPECT_EQ(m.segments[1].right - m.segments[1].left, 10);
  EXPECT_EQ(m.segments[46].litColour, 200u | 100u << 16);
  // A full-scale level reaches the top segment; the clip flag comes at 32767.
  PeakMeterFeed(&m, 32766, 100);
  EXPECT_FALSE(m.flags & kMeterClipSeen);
  EXPECT_EQ(m.holdThreshold, 65422);
  EXPECT_TRUE(MeterSegmentLit(&m, 46, true));
  EXPECT_FALSE(MeterSegmentLit(&m, 47, true));
  PeakMeterFeed(&m, 32767, 110);
  EXPECT_TRUE(m.flags & kMeterClipSeen);
  EXPECT_EQ(m.holdThreshold, 65534);
  EXPECT_TRUE(MeterSegmentLit(&m, 47, false));
  EXPECT_FALSE(MeterSegmentLit(&m, 46, false));  // stopped: only the hold segment
  // A window whose view runs meters right to left stores them reversed;
  // the 16-bit engine's top segment is red.
  ProjektInfo window{};
  window.pi_ViewOptionSet = 5;
  const uint32_t viewBefore = ViewOptionWords()[5];
  ViewOptionWords()[5] = kViewMeters | kViewMetersReversed;
  SetEngineSampleFormat(kEngine16);
  LayoutPeakMeter(&window, &m, 0, 0, 480, 10, kMeterShown);
  EXPECT_EQ(m.segments[0].threshold, 65534);  // reversed
  EXPECT_EQ(m.segments[1].litColour, 255u);
  // Without meters in the view nothing is laid out.
  ViewOptionWords()[5] = kViewTrackHeaders;
  LayoutPeakMeter(&window, &m, 100, 0, 480, 10, 0);
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.flags, kMeterShown);
  ViewOptionWords()[5] = viewBefore;
  SetEngineSampleFormat(formatBefore);
}

TEST(TrackMeters, PeakHoldsThenFallsByEPer333Ms) {
  PeakMeter m{};
  LayoutPeakMeter(nullptr, &m, 0, 0, 480, 10, kMeterShown);
  PeakMeterFeed(&m, 20000, 1000);
  PeakMeterUpdate(&m, 0, 1050);
  EXPECT_EQ(m.peak, 20000);
  EXPECT_FALSE(m.flags & kMeterFresh);
  PeakMeterUpdate(&m, 0, 1383);
  EXPECT_EQ(m.peak, 7357);
  PeakMeterUpdate(&m, 7000, 1400);  // not below the level
  EXPECT_EQ(m.peak, 7000);
  // The hold stays after the fall, until a full reset.
  EXPECT_EQ(m.holdThreshold, MeterSegmentThreshold(39));  // 40000 on the meter scale
  ResetPeakMeter(&m, nullptr, 0);
  EXPECT_EQ(m.peak, 0);
  EXPECT_NE(m.holdThreshold, 0);
  ResetPeakMeter(&m, nullptr, 1);
  EXPECT_EQ(m.holdThreshold, 0);
  EXPECT_EQ(m.fallFactor, 0.95);
}

class ArrangementTracks : public ::testing::Test {
 protected:
  void SetUp() override {
    project_.pi_Kind = kProjektVirtual;
    project_.pi_Length = 1000;
    ListInit(&project_.pi_Samples, nullptr);
    tracks_.resize(6);
    for (size_t i = 0; i < tracks_.size(); ++i) {
      SampleInfo& t = tracks_[i];
      t.si_TrackNumber = static_cast<int32_t>(i + 1);
      t.si_Channels = 2;
      t.si_MixSettings.volume = 0x7FFF;
      t.si_MixSettings.gain = 0x7FFF;
      ListInit(&t.si_Envelopes[0].points, nullptr);
      ListInit(&t.si_Envelopes[1].points, nullptr);
      ListAddTail(&project_.pi_Samples, &t.node, nullptr, -1);
    }
  }
  void AddPoint(RubberBand* lane, int64_t position, float value) {
    points_.push_back(std::make_unique<RubberListEntry>());
    RubberListEntry* p = points_.back().get();
    p->position = position;
    p->value = value;
    ListAddTail(&lane->points, &p->node, &lane->count, -1);
  }
  ProjektInfo project_{};
  std::vector<SampleInfo> tracks_;
  std::vector<std::unique_ptr<RubberListEntry>> points_;
};

TEST_F(ArrangementTracks, DeletingTracksRenumbersAndDropsRoutes) {
  // Targets are track indices: track 0 feeds bus 6 (not in the list; only
  // its number matters here), track 1 feeds bus 3 and sends to 4 and 6.
  SampleInfo& toSix = tracks_[0];
  toSix.si_TrackFlags = kBusToSubmix;
  toSix.si_OutputNumber = 6;
  SampleInfo& toThree = tracks_[1];
  toThree.si_TrackFlags = kBusToSubmix;
  toThree.si_OutputNumber = 3;
  int32_t sends[2 + 6] = {2, 0, 4, 7, 8, 6, 1, 2};
  tracks_[1].si_MixSettings.auxSends = sends;
  tracks_[3].si_TrackIndex = 4;
  tracks_[5].si_TrackFlags = kBusSubmix;
  EXPECT_EQ(GetTrackSubmixTarget(nullptr, &toSix), 7);
  EXPECT_EQ(GetTrackOutputPair(&toSix), -1);
  EXPECT_EQ(IsBusTrack(&tracks_[5]), 1);
  EXPECT_EQ(NextSubmixBusNumber(&project_, nullptr), 2);
  EXPECT_EQ(CountSubmixBusesAfter(&project_, 4), 1);
  // Sends name their bus by its place in the list, as the mix delivers
  // them: a stale stored number (track 3 says 4) does not count.
  EXPECT_EQ(HasAuxSendTo(&tracks_[1], &tracks_[3]), 0);
  EXPECT_EQ(HasAuxSendTo(&tracks_[1], &tracks_[4]), 1);
  EXPECT_EQ(HasAuxSendTo(&tracks_[0], &tracks_[4]), 0);
  GetProgramDefaults().playDevice = 9;
  EXPECT_EQ(UpdateTrackRoutingRefs(&project_, 3, 4, 0x2), 1);
  EXPECT_EQ(toSix.si_OutputNumber, 4);
  EXPECT_EQ(toThree.si_TrackFlags & kBusToSubmix, 0u);
  EXPECT_EQ(toThree.si_OutputNumber, 9);
  EXPECT_EQ(sends[2], -1);
  EXPECT_EQ(sends[3], 0);
  EXPECT_EQ(sends[5], 4);
  // Inserting two tracks before 4 raises targets from 4 on.
  EXPECT_EQ(UpdateTrackRoutingRefs(&project_, 4, 5, 0x1), 1);
  EXPECT_EQ(toSix.si_OutputNumber, 6);
  GetProgramDefaults().playDevice = 0;
}

// The input levels that monitoring stored reach the meters of the armed
// tracks only: a stereo input left and right, a summed one the larger on
// both, a mono track its own side; the second pair shows the same.
TEST_F(ArrangementTracks, InputLevelsReachTheArmedTracksMeters) {
  const struct {
    uint32_t mixFlags;
    int channels;
    uint32_t sampleFlags;
    int inputMode;
    int32_t left, right;  // what meters 0 and 1 (and 2 and 3) show
  } cases[] = {{0x100, 2, 0, 4, 1000, 20000},         {0x100, 2, 0, 8, 20000, 20000},
               {0x10000000, 1, 0x1000, 4, 20000, 20000}, {0x100, 1, 0, 4, 1000, 1000},
               {0, 2, 0, 4, 0, 0}};
  std::vector<TrackMixExtension> extensions(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SampleInfo& t = tracks_[i];
    t.si_MixFlags = cases[i].mixFlags;
    t.si_Channels = cases[i].channels;
    t.si_Flags = cases[i].sampleFlags;
    t.si_InputMode = cases[i].inputMode;
    t.si_MixSettings.extension = &extensions[i];
    extensions[i].tme_InputLevels[0] = 1000;
    extensions[i].tme_InputLevels[1] = 20000;
  }
  EXPECT_EQ(UpdateInputMeters(&project_, 500), 500);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "track " << i);
    const PeakMeter* m = extensions[i].tme_Meters;
    EXPECT_EQ(m[0].peak, cases[i].left);
    EXPECT_EQ(m[1].peak, cases[i].right);
    EXPECT_EQ(m[2].peak, cases[i].left);
    EXPECT_EQ(m[3].peak, cases[i].right);
    EXPECT_EQ(m[0].lastTime, cases[i].mixFlags != 0 ? 500 : 0);
    tracks_[i].si_MixSettings.extension = nullptr;
  }
}

// Playback levels reach the track meters, except an armed track's while a
// recording runs (its input shows there), unless "Flags" bit 0x8 asks.
TEST_F(ArrangementTracks, PlaybackLevelsLeaveArmedTracksToTheirInputWhileRecording) {
  const struct {
    uint32_t mixFlags;
    bool recording;
    uint32_t flags;
    int32_t shown;
  } cases[] = {{0, true, 0, 9000},   {0x100, false, 0, 9000}, {0x100, true, 0, 0},
               {0x10000000, true, 0, 0}, {0x100, true, 0x8, 9000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.mixFlags << (c.recording ? ", recording" : ""));
    TrackMixExtension extension{};
    SampleInfo& t = tracks_[0];
    t.si_MixFlags = c.mixFlags;
    t.si_MixSettings.extension = &extension;
    MixEnv().recordingActive = c.recording ? 1 : 0;
    GetTransportSettings().flags = c.flags;
    FeedTrackMeters(&project_, 0, 9000, 9000, 100);
    EXPECT_EQ(extension.tme_Meters[0].peak, c.shown);
    EXPECT_EQ(extension.tme_Meters[1].peak, c.shown);
    t.si_MixSettings.extension = nullptr;
  }
  MixEnv().recordingActive = 0;
  GetTransportSettings().flags = TransportSettings().flags;
}

// The drawing of a track-header meter: a segment is lit when its threshold
// is the hold threshold, or when the peak reaches it while the transport
// plays, a recording runs or the inputs are ready; the segments' drawn-state
// bits follow. No window, meters switched off in the view or a hidden meter
// draw nothing; a meter with an external drawer goes to that drawer.
TEST_F(ArrangementTracks, DrawnSegmentsLightByHoldAndByPeakWhileRunning) {
  int window = 0;
  project_.pi_Window = &window;
  project_.pi_ViewOptionSet = 3;
  const uint32_t viewBefore = ViewOptionWords()[3];
  int dcs = 0, external = 0;
  GetMeterPaintHooks().acquireDc = [&](ProjektInfo*) {
    ++dcs;
    return HDC{};
  };
  GetMeterPaintHooks().externalDrawer = [&](ProjektInfo*, PeakMeter*) { ++external; };
  // The peak (on the meter scale 2 x 15000 = 30000) reaches segments 1..38;
  // the hold is segment 40 (a level of 20675 once, fallen since).
  const int kHold = 40, kTopByPeak = 38;
  ASSERT_LE(MeterSegmentThreshold(kTopByPeak), 30000);
  ASSERT_GT(MeterSegmentThreshold(kTopByPeak + 1), 30000);
  const struct {
    const char* what;
    int playing, recording, ready;
    bool peakLights;
  } cases[] = {{"stopped", 0, 0, 0, false},
               {"playing", 1, 0, 0, true},
               {"recording", 0, 1, 0, true},
               {"record-ready", 0, 0, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PeakMeter m{};
    LayoutPeakMeter(nullptr, &m, 0, 0, 480, 10, kMeterShown);
    PeakMeterFeed(&m, 20675, 100);
    ASSERT_EQ(m.holdThreshold, MeterSegmentThreshold(kHold));
    m.peak = 15000;
    Playback().playing = c.playing;
    RecordState().Recording = c.recording;
    RecordState().LevelMonitorOn = c.ready;
    dcs = 0;
    DrawPeakMeter(&m, &project_);
    EXPECT_EQ(dcs, 1);
    for (int i = 0; i < 48; ++i) {
      const bool lit = i == kHold || (c.peakLights && i >= 1 && i <= kTopByPeak) ||
                       (c.peakLights && i == 0);  // segment 0's threshold is 0
      EXPECT_EQ(m.segments[i].state & (kSegmentDrawnLit | kSegmentDrawnUnlit),
                lit ? kSegmentDrawnLit : kSegmentDrawnUnlit)
          << "segment " << i;
    }
  }
  Playback().playing = 0;
  RecordState().Recording = 0;
  RecordState().LevelMonitorOn = 0;
  // Nothing is drawn without a window, with the meters off in the view, or
  // for a hidden meter; the external drawer paints its own meters.
  PeakMeter m{};
  LayoutPeakMeter(nullptr, &m, 0, 0, 480, 10, kMeterShown);
  dcs = 0;
  project_.pi_Window = nullptr;
  DrawPeakMeter(&m, &project_);
  project_.pi_Window = &window;
  ViewOptionWords()[3] = kViewTrackHeaders;
  DrawPeakMeter(&m, &project_);
  ViewOptionWords()[3] = viewBefore;
  m.flags = 0;
  DrawPeakMeter(&m, &project_);
  EXPECT_EQ(dcs, 0);
  EXPECT_EQ(m.segments[0].state, 0u);
  m.flags = kMeterShown;
  m.externalDrawer = 1;
  DrawPeakMeter(&m, &project_);
  EXPECT_EQ(external, 1);
  EXPECT_EQ(dcs, 0);
  // A window whose view hides meters keeps its meters as they are on reset.
  m.peak = 9000;
  ViewOptionWords()[3] = kViewTrackHeaders;
  ResetPeakMeter(&m, &project_, 1);
  EXPECT_EQ(m.peak, 9000);
  ViewOptionWords()[3] = viewBefore;
  ResetPeakMeter(&m, &project_, 1);
  EXPECT_EQ(m.peak, 0);
  EXPECT_EQ(external, 2) << "a shown meter is drawn after its reset";
  GetMeterPaintHooks() = MeterPaintHooks{};
  project_.pi_Window = nullptr;
  project_.pi_ViewOptionSet = 0;
}

// A per-track mix buffer is freed and emptied, keeping its frame size and
// block position; the project form frees every track's, and only record 0
// exists.
TEST_F(ArrangementTracks, FreeingTrackMixBuffers) {
  for (int i = 0; i < 2; ++i) {
    TrackBusInput& b = tracks_[i].si_MixSettings.busInput;
    b.capacity = 4096;
    b.memory = static_cast<float*>(MyGlobalAllocMemPtr(b.capacity, mem::kOutputMix));
    ASSERT_NE(b.memory, nullptr);
    b.read = b.memory + 8;
    b.fill = 100;
    b.frameBytes = 8;
    b.mixedBlock = 777;
  }
  FreeTrackMixBuffers(&project_, 1);
  EXPECT_NE(tracks_[0].si_MixSettings.busInput.memory, nullptr) << "no record 1";
  FreeTrackMixBuffer(&tracks_[1].si_MixSettings.busInput);
  FreeTrackMixBuffers(&project_, 0);
  for (int i = 0; i < 2; ++i) {
    const TrackBusInput& b = tracks_[i].si_MixSettings.busInput;
    EXPECT_EQ(b.memory, nullptr);
    EXPECT_EQ(b.read, nullptr);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.fill, 0);
    EXPECT_EQ(b.frameBytes, 8);
    EXPECT_EQ(b.mixedBlock, 777);
  }
  FreeTrackMixBuffer(nullptr);
}

// The rate reaches the project and each track; a wave project's header is
// saved at once and the save's answer returned.
TEST_F(ArrangementTracks, ProjectSampleRate) {
  int saves = 0;
  GetShellHooks().quickSaveHdProjekt = [&](ProjektInfo*) { return ++saves, 7; };
  EXPECT_EQ(SetProjectSampleRate(&project_, 48000), 1);
  EXPECT_EQ(GetProjectSampleRate(&project_), 48000);
  for (const SampleInfo& t : tracks_) EXPECT_EQ(t.si_Rate, 48000);
  EXPECT_EQ(saves, 0);
  project_.pi_Kind = kProjektWave;
  EXPECT_EQ(SetProjectSampleRate(&project_, 96000), 7);
  EXPECT_EQ(saves, 1);
  project_.pi_Kind = kProjektVirtual;
  EXPECT_EQ(SetProjectSampleRate(nullptr, 96000), 0);
  EXPECT_EQ(GetProjectSampleRate(nullptr), 1);
  GetShellHooks().quickSaveHdProjekt = nullptr;
}

TEST_F(ArrangementTracks, FixedVolumeAndGainWords) {
  const int saved = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  std::vector<float> buf = {0.5f, -0.5f, 1.0f, 1.0f};
  TrackFxBlock b;
  b.project = &project_;
  b.track = &tracks_[0];
  b.buffer = buf.data();
  b.frames = 2;
  TrackVolumeSlot(&b, 0);  // 0x7FFF: unity
  EXPECT_EQ(buf, (std::vector<float>{0.5f, -0.5f, 1.0f, 1.0f}));
  tracks_[0].si_MixSettings.gain = 0;  // halves
  TrackVolumeSlot(&b, 1);
  EXPECT_NEAR(buf[2], 32768.0f / 65535.0f, 1e-6f);
  tracks_[0].si_MixSettings.volume = 0;
  tracks_[0].si_MixFlags |= kTrackVolumeSlotOff;
  TrackVolumeSlot(&b, 0);
  EXPECT_NEAR(buf[2], 32768.0f / 65535.0f, 1e-6f);
  SetEngineSampleFormat(kEngine16);
  std::vector<int16_t> s = {20000, -20000};
  b.buffer = s.data();
  b.frames = 1;
  TrackVolumeSlot(&b, 1);
  EXPECT_EQ(s, (std::vector<int16_t>{10000, -10000}));
  SetEngineSampleFormat(saved);
}

TEST_F(ArrangementTracks, VolumeCurveFollowsItsPoints) {
  const int saved = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  RubberBand& lane = tracks_[0].si_Envelopes[0];
  lane.laneFlags = kLaneStartsAtFirstPoint;
  AddPoint(&lane, 10, 0.0f);  // half gain from the start to the end
  tracks_[0].si_MixFlags |= kTrackVolumeCurveOn;
  std::vector<float> buf(200, 1.0f);
  TrackFxBlock b;
  b.project = &project_;
  b.track = &tracks_[0];
  b.buffer = buf.data();
  b.frames = 100;
  b.position = 0;
  TrackVolumeSlot(&b, 0);
  for (float v : buf) ASSERT_NEAR(v, 0.5f, 1e-4f);  // Q14 8192 of 0xFFFF
  // Two points: a ramp from silence to full level over frames 0..100.
  lane.laneFlags = 0;
  AddPoint(&lane, 110, 32767.0f);
  std::vector<float> ramp(200, 1.0f);
  ApplyVolumeCurve(&project_, &tracks_[0], ramp.data(), 0, 100, 10, 110, 0xFFFF, 2, nullptr, 0);
  EXPECT_NEAR(ramp[0], 0.5f, 0.01f);
  EXPECT_NEAR(ramp[1], ramp[0], 1e-6f);
  EXPECT_NEAR(ramp[198], 1.0f, 0.01f);
  SetEngineSampleFormat(saved);
}

TEST_F(ArrangementTracks, PanCurveCrossesTheCentre) {
  const int saved = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  RubberBand& lane = tracks_[0].si_Envelopes[1];
  AddPoint(&lane, 0, -16384.0f);
  AddPoint(&lane, 100, 16384.0f);
  lane.laneFlags = kLaneStartsAtFirstPoint;
  tracks_[0].si_MixFlags |= kTrackPanCurveOn;
  std::vector<float> buf(200, 1.0f);
  TrackFxBlock b;
  b.project = &project_;
  b.track = &tracks_[0];
  b.buffer = buf.data();
  b.frames = 100;
  EXPECT_EQ(TrackPanSlot(&b), 0);
  EXPECT_NEAR(buf[0], 0.5f, 0.01f);   // left starts near half
  EXPECT_NEAR(buf[1], 1.0f, 1e-6f);
  EXPECT_NEAR(buf[2 * 49], 1.0f, 0.03f);  // left reaches full at the crossing
  EXPECT_NEAR(buf[2 * 60 + 1], 0.9f, 0.01f);  // then the right falls
  EXPECT_NEAR(buf[2 * 60], 1.0f, 1e-6f);
  EXPECT_NEAR(buf[2 * 99 + 1], 0.5f, 0.02f);
  // A surround track ignores the pan slot.
  tracks_[0].si_MixFlags |= 0x10000;
  std::vector<float> untouched(200, 1.0f);
  b.buffer = untouched.data();
  TrackPanSlot(&b);
  EXPECT_EQ(untouched, std::vector<float>(200, 1.0f));
  // A fixed pan without a curve: the right channel turned down.
  tracks_[1].si_MixSettings.pan = 16384;
  b.track = &tracks_[1];
  TrackPanSlot(&b);
  EXPECT_NEAR(untouched[0], 0.5f, 1e-4f);
  EXPECT_EQ(untouched[1], 1.0f);
  SetEngineSampleFormat(saved);
}

// A fixed pan at both ends, half way to each and the centre, in each
// engine: negative pans turn the right channel down, positive ones the
// left, the further the more. Left and right carry different values, so
// that a pan that turns the wrong side down shows.
TEST_F(ArrangementTracks, FixedPanTurnsDownTheOtherSideFurtherTowardsEachEnd) {
  const int saved = EngineSampleFormat();
  struct Case {
    int32_t pan;
    float left, right;      // float engine, from 0.8 and -0.6
    int16_t left16, right16;  // 16-bit engine, from 16000 and -12000 (Q15, rounded down)
  } cases[] = {
      {-32768, 0.8f, 0.0f, 16000, 0},
      {-16384, 0.8f, -0.3f, 16000, -6000},
      {0, 0.8f, -0.6f, 16000, -12000},
      {16384, 0.4f, -0.6f, 8000, -12000},
      {32767, 0.8f / 32768.0f, -0.6f, 0, -12000},
  };
  constexpr int kFrames = 37;  // an odd count past the vector widths
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    tracks_[0].si_MixSettings.pan = c.pan;
    TrackFxBlock b;
    b.project = &project_;
    b.track = &tracks_[0];
    b.frames = kFrames;
    // A block of the engine's values, each frame `left`, `right`, panned.
    const auto panned = [&](auto left, auto right) {
      using T = decltype(left);
      std::vector<T> v(2 * kFrames + 2, T(7));
      for (int i = 0; i < kFrames; ++i) {
        v[2 * i] = left;
        v[2 * i + 1] = right;
      }
      b.buffer = v.data();
      TrackPanSlot(&b);
      return v;
    };
    SetEngineSampleFormat(kEngineFloat);
    const std::vector<float> f = panned(0.8f, -0.6f);
    SetEngineSampleFormat(kEngine16);
    const std::vector<int16_t> h = panned(int16_t{16000}, int16_t{-12000});
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_NEAR(f[2 * i], c.left, 1e-6f) << i;
      ASSERT_NEAR(f[2 * i + 1], c.right, 1e-6f) << i;
      ASSERT_EQ(h[2 * i], c.left16) << i;
      ASSERT_EQ(h[2 * i + 1], c.right16) << i;
    }
    EXPECT_EQ(f[2 * kFrames], 7.0f) << "nothing past the block";
    EXPECT_EQ(h[2 * kFrames], 7);
  }
  SetEngineSampleFormat(saved);
}

TEST_F(ArrangementTracks, ObjectFadeCurvesFromSilenceAndBackFromTheEnd) {
  const int saved = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  PlayListEntry object{};
  object.ple_Gain = 0xFFFF;
  ListInit(&object.ple_Envelopes, &object.ple_EnvelopeCount);
  RubberBand in{}, out{};
  in.number = 0;
  out.number = 1;
  ListInit(&in.points, nullptr);
  ListInit(&out.points, nullptr);
  ListAddTail(&object.ple_Envelopes, &in.node, &object.ple_EnvelopeCount, -1);
  ListAddTail(&object.ple_Envelopes, &out.node, &object.ple_EnvelopeCount, -1);
  AddPoint(&in, 50, 0.0f);  // half way at half gain
  std::vector<float> buf(200, 1.0f);
  ApplyObjectFadeCurve(buf.data(), 0, 100, 0, 100, 100, &tracks_[0], &object, 0, 2);
  EXPECT_NEAR(buf[0], 0.0f, 1e-6f);
  EXPECT_NEAR(buf[2 * 25], 0.25f, 0.01f);
  EXPECT_NEAR(buf[2 * 50 + 1], 0.5f, 0.01f);
  EXPECT_NEAR(buf[2 * 99], 1.0f, 0.02f);
  // A fade-out point 20 frames before the fade's end.
  AddPoint(&out, 20, 0.0f);
  std::vector<float> fo(200, 1.0f);
  ApplyObjectFadeCurve(fo.data(), 0, 100, 0, 100, 100, &tracks_[0], &object, 1, 2);
  EXPECT_NEAR(fo[0], 1.0f, 1e-3f);
  EXPECT_NEAR(fo[2 * 80], 0.5f, 0.01f);
  // Without its lane nothing changes.
  PlayListEntry bare{};
  std::vector<float> same(8, 1.0f);
  ApplyObjectFadeCurve(same.data(), 0, 4, 0, 4, 4, nullptr, &bare, 0, 2);
  EXPECT_EQ(same, std::vector<float>(8, 1.0f));
  SetEngineSampleFormat(saved);
}

}  // namespace
}  // namespace rx
