// The beat analysis driver: tempo and beats of generated clicks, a range
// analysed through a wave project (the 50-second limit, markers replaced),
// the beat-marker checks before a beat-marker stretch, the marker table,
// moving markers after a tempo change, and automatic beat markers.
#include "effects/beats/beat_finder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "effects/beats/beat_markers.h"
#include "effects/beats/fill_markers.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/marker_list.h"
#include "engine/edit/wave_chunks.h"
#include "engine/project/projects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx;

constexpr int kRate = 44100;

// A 1 ms burst of a 2 kHz sine at 0.5 on every beat from `first`.
std::vector<float> ClickTrack(double bpm, int64_t frames, int channels, int64_t first = 3000) {
  std::vector<float> s(static_cast<size_t>(frames * channels), 0.0f);
  const double period = kRate * 60.0 / bpm;
  for (double at = static_cast<double>(first); at < static_cast<double>(frames); at += period) {
    const auto a = static_cast<int64_t>(std::llround(at));
    for (int64_t k = 0; k < 441 && a + k < frames; ++k)
      for (int c = 0; c < channels; ++c)
        s[static_cast<size_t>((a + k) * channels + c)] =
            0.5f * static_cast<float>(std::sin(2 * M_PI * 2000.0 * static_cast<double>(k) / kRate));
  }
  return s;
}

// Beats within 70 ms of the true ones (each matched once) against both
// counts.
double FMeasure(const std::vector<int64_t>& found, double bpm, int64_t first, int64_t frames) {
  std::vector<int64_t> truth;
  for (double at = static_cast<double>(first); at < static_cast<double>(frames); at += kRate * 60.0 / bpm)
    truth.push_back(static_cast<int64_t>(std::llround(at)));
  size_t hits = 0, j = 0;
  for (int64_t t : truth) {
    while (j < found.size() && found[j] < t - 3087) ++j;
    if (j < found.size() && found[j] <= t + 3087) ++hits, ++j;
  }
  if (found.empty()) return 0.0;
  const double p = static_cast<double>(hits) / static_cast<double>(found.size());
  const double r = static_cast<double>(hits) / static_cast<double>(truth.size());
  return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
}

TEST(BeatAnalyzerRun, ClickTempoAndBeatsInBlocksOfAnyLength) {
  struct Case {
    double bpm;
    int channels;
    int64_t block;
  } cases[] = {{72, 2, 16000}, {97, 1, 16000}, {120, 2, 4096}, {140, 1, 16000}, {174, 2, 1000}};
  for (const Case& c : cases) {
    const int64_t frames = 30 * kRate;
    const std::vector<float> s = ClickTrack(c.bpm, frames, c.channels);
    BeatAnalyzer a;
    a.BeginRun(kRate, 0);
    for (int64_t at = 0; at < frames; at += c.block)
      a.FeedBlock(s.data() + at * c.channels, std::min(c.block, frames - at), c.channels);
    const BeatDetection d = a.FinishRun();
    EXPECT_NEAR(d.tempo, c.bpm, 0.5) << c.bpm;
    EXPECT_GE(FMeasure(d.beats, c.bpm, 3000, frames), 0.95) << c.bpm;
  }
}

TEST(BeatAnalyzerRun, TheAgentsCountOnTheirOwnTimeBaseAtAnyRateAndStart) {
  // 120 BPM clicks at 48 and 22.05 kHz and at 44.1 kHz from a later start:
  // the tempo in BPM and the beats in the material's own positions.
  struct Case {
    int rate;
    int64_t start;
  } cases[] = {{48000, 0}, {22050, 0}, {44100, 500000}};
  for (const Case& c : cases) {
    const int64_t frames = 20 * c.rate;
    const double period = c.rate * 0.5;
    std::vector<float> s(static_cast<size_t>(frames), 0.0f);
    std::vector<double> truth;
    for (double at = 2000; at < static_cast<double>(frames); at += period) {
      truth.push_back(at + static_cast<double>(c.start));
      for (int64_t k = 0; k < c.rate / 100; ++k)
        s[static_cast<size_t>(static_cast<int64_t>(at) + k)] =
            0.5f * static_cast<float>(std::sin(2 * M_PI * 2000.0 * static_cast<double>(k) / c.rate));
    }
    BeatAnalyzer a;
    a.BeginRun(static_cast<float>(c.rate), c.start, frames);
    for (int64_t at = 0; at < frames; at += 16000) a.FeedBlock(s.data() + at, std::min<int64_t>(16000, frames - at), 1);
    const BeatDetection d = a.FinishRun();
    EXPECT_NEAR(d.tempo, 120.0, 0.5) << c.rate;
    ASSERT_GE(a.FollowedAgent(), 0) << c.rate;
    // Every beat past the first second on a click (within 70 ms), one a click.
    size_t on = 0;
    for (int64_t b : d.beats) {
      if (b < c.start + c.rate) continue;
      double nearest = 1e18;
      for (double t : truth) nearest = std::min(nearest, std::fabs(static_cast<double>(b) - t));
      if (nearest <= 0.070 * c.rate) ++on;
      EXPECT_LE(nearest, 0.070 * c.rate) << c.rate << " " << b;
    }
    EXPECT_GE(on, truth.size() - 3) << c.rate;
  }
}

TEST(BeatAnalyzerRun, AnAgentsBeatListIsMadeWhole) {
  // Period 1000 over [0, 10000]; onsets at every thousand but 4000, one
  // of them 50 late (drawn to), one 300 off (beyond a tenth: not drawn).
  const std::vector<int64_t> onsets = {0, 1000, 2000, 3050, 5000, 6000, 7300, 8000, 9000, 10000};
  struct Case {
    const char* name;
    std::vector<int64_t> beats;
    std::vector<int64_t> expected;
  } cases[] = {
      {"a gap of two periods gets its beat",
       {2000, 3050, 5000, 6000},
       {0, 1000, 2000, 3050, 4025, 5000, 6000, 7000, 8000, 9000, 10000}},
      {"a beat under half a period after another is dropped",
       {1000, 1400, 2000},
       {0, 1000, 2000, 3050, 4050, 5000, 6000, 7000, 8000, 9000, 10000}},
      {"out of order, predicted beside accepted",
       {6000, 5000, 5010},
       {0, 1000, 2000, 3050, 4000, 5000, 6000, 7000, 8000, 9000, 10000}},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteAgentBeats(c.beats, onsets, 1000.0, 0, 10000), c.expected) << c.name;
  EXPECT_TRUE(CompleteAgentBeats({}, onsets, 1000.0, 0, 10000).empty());
}

TEST(BeatAnalyzerRun, SilenceGivesNoTempoAndNoBeats) {
  std::vector<float> s(static_cast<size_t>(10 * kRate), 0.0f);
  BeatAnalyzer a;
  a.BeginRun(kRate, 0);
  a.FeedBlock(s.data(), static_cast<int64_t>(s.size()), 1);
  const BeatDetection d = a.FinishRun();
  EXPECT_EQ(d.tempo, 0.0f);
  EXPECT_TRUE(d.beats.empty());
}

class BeatDriver : public ::testing::Test {
 protected:
  static const std::string& Folder() {
    static const std::string folder = rx::ScratchFolder() + "/rx-beatdriver-" + std::to_string(::getpid()) + "/";
    return folder;
  }
  void SetUp() override {
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(InitSystemBase(), 1);
    ProcessRunFlag.store(1);
    previous_ = platform::SetUserBridge(&bridge_);
  }
  void TearDown() override {
    CloseAllProjekte(0);
    FreeSystemBase();
    platform::SetUserBridge(previous_);
    ProcessRunFlag.store(1);
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }
  // A 16-bit wave project of clicks (layout 1 mono, 2 interleaved stereo,
  // 3 two mono tracks).
  ProjektInfo* Clicks(int layout, double seconds, double bpm) {
    const auto frames = static_cast<int64_t>(seconds * kRate);
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.rate = kRate;
    r.bits = 16;
    r.flags = kSiRam | (layout == 2 ? kSiStereo : kSiMono);
    r.channels = layout == 3 ? 2 : 1;
    r.name = "clicks" + std::to_string(++made_) + ".rap";
    r.folder = Folder();
    ProjektInfo* p = CreateProjekt(&r);
    if (!p) return nullptr;
    const std::vector<float> s = ClickTrack(bpm, frames, 1);
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      t->si_Flags |= kSiWaveFile;
      const int ch = t->si_Channels == 2 ? 2 : 1;
      VPointer* vp = CreateVPointerAuto(t, 0, kCursorWrite, __FILE__, __LINE__, 0);
      for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < ch; ++c) WriteVPointerSample16(vp, std::round(s[static_cast<size_t>(i)] * 32767.0f));
      FreeVPointer(vp, __FILE__, __LINE__);
    }
    return p;
  }
  std::vector<int64_t> Beats(const ProjektInfo* p) {
    std::vector<int64_t> b;
    (void)SaveBeatMarkerPositions(p, &b, 0, p->pi_Length);
    return b;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& q : bridge_.Questions()) out.push_back(q.text);
    bridge_.ClearQuestions();
    return out;
  }

  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
  int made_ = 0;
};

TEST_F(BeatDriver, ARangeOfEachLayoutGetsItsBeatMarkers) {
  for (int layout : {1, 2, 3}) {
    ProjektInfo* p = Clicks(layout, 20, 120);
    ASSERT_NE(p, nullptr);
    for (int64_t at : {7, 70000}) ASSERT_NE(AddBeatMarker(p, at), nullptr);  // replaced
    BeatAnalyzer a;
    BeatDetection d;
    ASSERT_EQ(a.AnalyseBeatRange(p, true, 0, 1, nullptr, nullptr, false, &d), 1) << layout;
    EXPECT_NEAR(d.tempo, 120.0, 0.5) << layout;
    const std::vector<int64_t> beats = Beats(p);
    // The range's ends and one marker per click.
    ASSERT_FALSE(beats.empty());
    EXPECT_EQ(beats.front(), 0);
    EXPECT_EQ(beats.back(), p->pi_Length);
    std::vector<int64_t> inner(beats.begin() + 1, beats.end() - 1);
    EXPECT_GE(FMeasure(inner, 120, 3000, p->pi_Length), 0.95) << layout;
  }
}

TEST_F(BeatDriver, TheLimitFlagAnalysesTheFirstFiftySeconds) {
  ProjektInfo* p = Clicks(1, 60, 120);
  ASSERT_NE(p, nullptr);
  for (bool limit : {true, false}) {
    BeatAnalyzer a;
    BeatDetection d;
    ASSERT_EQ(a.AnalyseBeatRange(p, false, 1, 0, nullptr, nullptr, limit, &d), 1);
    ASSERT_FALSE(d.beats.empty());
    if (limit)
      EXPECT_LE(d.beats.back(), 50 * kRate);
    else
      EXPECT_GT(d.beats.back(), 59 * kRate);
  }
  // A cancelled run writes nothing.
  ProcessRunFlag.store(0);
  BeatAnalyzer a;
  EXPECT_EQ(a.AnalyseBeatRange(nullptr, true, 0, 1, nullptr, nullptr, false), 0);
}

TEST_F(BeatDriver, BeatMarkerSpacingBeforeABeatMarkerStretch) {
  ProjektInfo* p = Clicks(1, 30, 120);
  ASSERT_NE(p, nullptr);
  const std::string none = "No Beat-Marker found in current Field.\nPlease use the keystroke recognition function.";
  const std::string sparse =
      "Not enough Beat-Marker found in current Field.\nPlease use the keystroke recognition function.";
  struct Case {
    std::vector<int64_t> beats;
    std::vector<int64_t> others;
    bool show;
    bool ok;
    std::vector<std::string> messages;
  } cases[] = {
      {{}, {}, true, false, {}},                                  // no marker at all: no message
      {{}, {5000}, false, false, {none}},                         // no beat marker: always told
      {{0, 400000, 800000}, {}, true, true, {}},
      {{0, 400001, 800000}, {}, true, false, {sparse}},           // one gap too large
      {{0, 400001, 800000}, {}, false, false, {}},
      {{0}, {}, true, false, {none}},                             // none past the start
  };
  for (const Case& c : cases) {
    (void)DeleteBeatGridMarkers(p, 0, 0, true, 4);
    for (auto* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m;) {
      auto* next = ListNextAs(m);
      DeleteMarker(p, m, 0);
      m = next;
    }
    for (int64_t b : c.beats) ASSERT_NE(AddBeatMarker(p, b), nullptr);
    for (int64_t o : c.others) ASSERT_TRUE(AddNamedBeatGridMarker(p, o, "Verse", 4));
    BeatAnalyzer a;
    EXPECT_EQ(a.CheckBeatMarkerSpacing(p, 0, 900000, c.show), c.ok) << c.beats.size();
    EXPECT_EQ(Messages(), c.messages) << c.beats.size();
  }
}

TEST_F(BeatDriver, MarkerTableStaysInsideItsAllocation) {
  ProjektInfo* p = Clicks(1, 5, 120);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 200; ++i) ASSERT_NE(AddBeatMarker(p, 100 + i * 1000), nullptr);
  BeatAnalyzer a;
  struct Case {
    int capacity;
    int64_t start, end;
    size_t size;
    size_t endPlace;
    bool lengthWritten;  // at place 203
  } cases[] = {
      {100, 0, 300000, 110, 109, false},    // the length's place lies past the table
      {15000, 0, 300000, 15010, 200, true},
      {15000, 50000, 60100, 15010, 10, true},  // 50100 .. 59100; the end itself is out
  };
  for (const Case& c : cases) {
    const std::vector<int64_t>& t = a.CollectBeatMarkerTable(p, c.start, c.end, c.capacity);
    ASSERT_EQ(t.size(), c.size);
    EXPECT_EQ(t[c.endPlace], c.end) << c.capacity;
    if (c.lengthWritten) {
      EXPECT_EQ(t[203], p->pi_Length);
    }
  }
}

TEST_F(BeatDriver, RescaledBeatMarkersMoveOnce) {
  ProjektInfo* p = Clicks(1, 10, 120);
  ASSERT_NE(p, nullptr);
  for (int64_t b : {1000, 2000, 150000}) ASSERT_NE(AddBeatMarker(p, b), nullptr);
  p->pi_RangeInfo.ri_Left = 0;
  p->pi_RangeInfo.ri_Right = 100000;
  RescaleBeatMarkers(p, 2.0, 0, nullptr);  // the range became twice as long
  EXPECT_EQ(Beats(p), (std::vector<int64_t>{2000, 4000, 250000}));
  const int64_t newEnd = 150000;
  RescaleBeatMarkers(p, 0.5, -1000, &newEnd);
  EXPECT_EQ(Beats(p), (std::vector<int64_t>{0, 1000, 299000}));  // the offset moves the later ones too
}

TEST_F(BeatDriver, AutomaticBeatMarkersForShortWavesOnly) {
  struct Case {
    double seconds;
    int limit;
    bool analysed;
  } cases[] = {{11, 10, false}, {10.2, 10, true}, {11, 0, true}};
  for (const Case& c : cases) {
    ProjektInfo* p = Clicks(1, c.seconds, 120);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(EnsureBeatMarkers(p, c.limit), c.analysed) << c.seconds;
    EXPECT_NE(p->pi_LoopInfo[kLoopInfoMaterialKindOffset + 1] & 0x4, 0) << c.seconds;  // 0x400
    EXPECT_EQ(CountBeatMarkersInRange(p, 0, 0, 0) > 10, c.analysed) << c.seconds;
    EXPECT_FALSE(EnsureBeatMarkers(p, c.limit) && c.analysed);  // markers there: nothing more
  }
}

// The user's Esc as the cursors see it: down at one look at the key (a
// cursor looks whenever it enters the next page), the abort question and
// its confirmation both answered "Cancel".
class EscAtLook : public platform::ScriptedUserBridge {
 public:
  explicit EscAtLook(int at) : at_(at) {
    QueueRequesterAnswer(1);
    QueueRequesterAnswer(1);
  }
  bool IsKeyDown(int key) const override { return key == kVkEscape && ++looks == at_; }
  mutable int looks = 0;

 private:
  int at_;
};

TEST_F(BeatDriver, AnEscapeAnywhereInTheSearchStopsItWithoutBeats) {
  // The last 16000-frame block crosses the second page boundary (131072
  // frames a page): one look at the key falls into it, where the block is
  // read only up to there, and one comes after the last frame.
  ProjektInfo* p = Clicks(1, 270144.0 / kRate, 120);
  ASSERT_NE(p, nullptr);
  AbortAllowedScope escAllowed;
  const auto detect = [&](int escAt) {
    EscAtLook esc(escAt);
    platform::SetUserBridge(&esc);
    ProcessRunFlag.store(1);
    BeatAnalyzer a;
    const int added = a.DetectBeats(p, 0, p->pi_Length);
    const bool stopped = ProcessRunFlag.load() == 0;
    platform::SetUserBridge(&bridge_);
    ProcessRunFlag.store(1);
    return std::make_tuple(added, esc.looks, stopped);
  };
  const auto [whole, looks, notStopped] = detect(0);
  ASSERT_FALSE(notStopped);
  ASSERT_EQ(looks, 3) << "the pages are not where the test counts them";
  ASSERT_GT(whole, 5);
  ASSERT_EQ(static_cast<int>(Beats(p).size()), whole);
  for (int at = 1; at <= looks; ++at) {
    SCOPED_TRACE(at);
    (void)DeleteBeatMarkersInRange(p, 0, p->pi_Length);
    const auto [added, looked, stopped] = detect(at);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(added, 0) << "a stopped search wrote beats";
    EXPECT_TRUE(Beats(p).empty());
  }
}

}  // namespace

#include "effects/beats/beat_lists.h"

namespace {

TEST(BeatAnalyzerRun, WhatARunFoundReachesTheBeatLists) {
  const int64_t frames = 20 * kRate;
  const std::vector<float> s = ClickTrack(120, frames, 2);
  BeatAnalyzer a;
  a.BeginRun(kRate, 0);
  a.FeedBlock(s.data(), frames, 2);
  const BeatDetection d = a.FinishRun();
  rx::BeatLists lists(kRate);
  HandDetectionToBeatLists(d, &lists, 0);
  EXPECT_NEAR(lists.GetSelectedTempo(), 120.0f, 0.5f);
  std::vector<int64_t> positions;
  std::vector<rx::BeatInfoWord> words;
  ASSERT_TRUE(lists.ExportSelectedBeats(&positions, &words));
  EXPECT_GE(FMeasure(positions, 120, 3000, frames), 0.95);
  // Beats on detected onsets carry weight 1: they were not made for them.
  size_t onOnsets = 0;
  for (rx::BeatInfoWord w : words) onOnsets += rx::GetBeatInfoWeight(w) == 1;
  EXPECT_GT(onOnsets, positions.size() * 9 / 10);
  HandDetectionToBeatLists(d, nullptr, 0);  // no lists: nothing happens
}

}  // namespace
