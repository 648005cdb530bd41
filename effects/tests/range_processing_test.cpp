// A marked range stretched or pitch-shifted in place through the
// destructive apply (kinds 15-17), and the "DSP 4" whole-project
// conversion: lengths, pitch, what stays untouched, and the failures that
// must leave the project as it was.
#include "effects/resample/range_processing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/beats/beat_markers.h"
#include "effects/beats/fill_markers.h"
#include "effects/resample/resample_projects.h"
#include "effects/resample/resample_settings.h"
#include "effects/tempo/dspc4_stretch.h"
#include "effects/tests/wave_layouts.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/import/rawimport.h"
#include "engine/playback/dither.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx;

constexpr int kRate = 44100;

class RangeProcessing : public ::testing::Test {
 protected:
  static const std::string& Folder() {
    static const std::string folder = rx::ScratchFolder() + "/rx-rangeproc-" + std::to_string(::getpid()) + "/";
    return folder;
  }
  void SetUp() override {
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(InitSystemBase(), 1);
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    ProcessRunFlag.store(1);
    previous_ = platform::SetUserBridge(&bridge_);
    InstallRangeResampleProcessors();
    ResampleSettings = ResampleSettingsValues{};
    ResampleRatio = 1.0;
  }
  void TearDown() override {
    (void)SetDspc4ChannelRunner(nullptr);
    CloseAllProjekte(0);
    FreeSystemBase();
    platform::SetUserBridge(previous_);
    ProcessRunFlag.store(1);
    ResampleRatio = 1.0;
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }

  // A wave project of `layout` (1 mono, 2 interleaved stereo, 3 two mono
  // tracks) with a sine of hz on every channel (the second one inverted).
  ProjektInfo* Sine(int layout, int64_t frames, double hz, int bits = 16) {
    return wavetest::MakeLayout(Folder(), "tone" + std::to_string(++made_) + ".rap", layout, frames, bits, wavetest::Units::kSixteenBit,
                                [hz](int c, int64_t i) {
                                  const double s = (c % 2 ? -1 : 1) * 0.4 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate);
                                  return std::round(s * 32767);
                                },
                                kRate);
  }
  // Channel `c` of every track, frame by frame (16-bit units).
  static std::vector<float> Channel(ProjektInfo* p, int c) { return wavetest::LayoutChannel(p, c); }
  static double Frequency(const std::vector<float>& v, size_t from, size_t to) {
    int crossings = 0;
    long first = -1, last = -1;
    for (size_t i = from + 1; i < to && i < v.size(); ++i)
      if (v[i - 1] < 0 && v[i] >= 0) {
        ++crossings;
        if (first < 0) first = static_cast<long>(i);
        last = static_cast<long>(i);
      }
    return crossings > 1 ? (crossings - 1) * static_cast<double>(kRate) / static_cast<double>(last - first) : 0.0;
  }
  static int Apply(ProjektInfo* p, int kind) { return ApplyEffectDestructive(p, kind, 1, 0, 0, nullptr); }
  static void Mark(ProjektInfo* p, int64_t l, int64_t r) {
    p->pi_RangeInfo.ri_Left = l;
    p->pi_RangeInfo.ri_Right = r;
  }
  bool Asked(const char* text) const {
    for (const auto& q : bridge_.Questions())
      if (q.text.find(text) != std::string::npos) return true;
    return false;
  }

  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* previous_ = nullptr;
  int made_ = 0;
};

// Stretching keeps the pitch and changes only the range's length, for
// every track layout, through the engine and through the block stretch;
// in the resample mode the pitch follows the length.
TEST_F(RangeProcessing, StretchChangesTheRangesLengthAndKeepsItsPitch) {
  const struct {
    int layout, algorithm, kind;
    double ratio;
    int mode = 3;
    double hz = 1000.0;
  } cases[] = {{2, 1, 15, 1.5},   {3, 1, 15, 0.75},  {1, 2, 15, 1.25},          {2, 222, 17, 1.5},
               {1, 222, 15, 0.8}, {2, 1, 15, 2.0, 1, 500.0}, {3, 1, 15, 0.8, 1, 1250.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " algorithm " << c.algorithm << " ratio " << c.ratio);
    ProjektInfo* p = Sine(c.layout, 60000, 1000.0);
    ASSERT_NE(p, nullptr);
    const std::vector<float> before = Channel(p, 0);
    Mark(p, 10000, 50000);
    ResampleSettings.algorithm = c.algorithm;
    ResampleSettings.qualityIndex = 2;
    ResampleSettings.mode = c.mode;
    ResampleRatio = c.ratio;
    ASSERT_EQ(Apply(p, c.kind), 1);
    const int64_t grown = std::llround(40000 * c.ratio);
    EXPECT_EQ(p->pi_Length, 60000 - 40000 + grown);
    const double tolerance = c.hz * 0.008;
    for (int ch = 0; ch < (c.layout == 1 ? 1 : 2); ++ch) {
      const std::vector<float> after = Channel(p, ch);
      ASSERT_EQ(static_cast<int64_t>(after.size()), p->pi_Length);
      // The stretched range plays the same tone.
      EXPECT_NEAR(Frequency(after, 14000, static_cast<size_t>(10000 + grown - 4000)), c.hz, tolerance) << ch;
    }
    // Before the range nothing moved; behind it the old material follows.
    const std::vector<float> after = Channel(p, 0);
    for (int64_t i = 0; i < 9000; i += 97) {
      ASSERT_EQ(after[i], before[i]) << i;
    }
    for (int64_t i = 51000; i < 60000; i += 97) {
      ASSERT_EQ(after[i - 40000 + grown], before[i]) << i;
    }
    CloseProjekt(p, 0);
  }
}

// The block stretch on material like music: two tones in noise made here,
// and plucked strings in pink noise that sox made, opened as the program
// opens a WAV file. At every quality the range gets its new length and
// keeps its level, and the grain joins make no clicks: no step from one
// frame to the next is much larger than the largest the input has.
TEST_F(RangeProcessing, BlockStretchOfMusicKeepsLengthAndLevelWithoutClicks) {
  SetImportTargetFolder(Folder());
  auto generated = [&]() -> ProjektInfo* {
    ProjektInfo* p = Sine(2, 60000, 1000.0);
    if (!p) return nullptr;
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    VPointer* vp = CreateVPointerAuto(t, 0, kCursorWrite, __FILE__, __LINE__, 0);
    uint32_t noise = 12345;
    for (int64_t i = 0; i < 60000; ++i)
      for (int c = 0; c < 2; ++c) {
        noise = noise * 1664525u + 1013904223u;
        const double n = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * 1500.0;
        const double v = 6000.0 * std::sin(2 * M_PI * 220.0 * static_cast<double>(i) / kRate + c) +
                         4000.0 * std::sin(2 * M_PI * 331.0 * static_cast<double>(i) / kRate) + n;
        WriteVPointerSample16(vp, static_cast<float>(std::round(v)));
      }
    FreeVPointer(vp, __FILE__, __LINE__);
    return p;
  };
  auto fromSox = [&]() -> ProjektInfo* {
    return OpenAudioFile(nullptr, std::string(RX_EFFECTS_TEST_DATA) + "/plucks_in_noise.wav", 0, 0, kOpenCheck);
  };
  for (int source : {0, 1}) {
    for (int quality : {1, 3, 5}) {
      for (double ratio : {0.8, 1.25, 2.0}) {
        SCOPED_TRACE(testing::Message() << (source ? "sox file" : "tones in noise") << ", quality " << quality
                                        << ", ratio " << ratio);
        ProjektInfo* p = source ? fromSox() : generated();
        ASSERT_NE(p, nullptr);
        const int64_t frames = p->pi_Length, left = frames / 8, right = frames - frames / 8;
        std::vector<float> before[2] = {Channel(p, 0), Channel(p, 1)};
        Mark(p, left, right);
        ResampleSettings.algorithm = 222;
        ResampleSettings.qualityIndex = quality - 1;
        ResampleSettings.mode = 3;
        ResampleRatio = ratio;
        ASSERT_EQ(Apply(p, kFxTimeStretch), 1);
        const int64_t grown = std::llround(static_cast<double>(right - left) * ratio);
        EXPECT_EQ(p->pi_Length, frames - (right - left) + grown);
        for (int ch = 0; ch < 2; ++ch) {
          const std::vector<float> after = Channel(p, ch);
          ASSERT_EQ(static_cast<int64_t>(after.size()), p->pi_Length);
          float step = 0.0f, peak = 0.0f;
          for (size_t i = 1; i < before[ch].size(); ++i) {
            step = std::max(step, std::fabs(before[ch][i] - before[ch][i - 1]));
            peak = std::max(peak, std::fabs(before[ch][i]));
          }
          float worst = 0.0f;
          int64_t at = 0;
          // From the join before the range to its last stretched frame (the
          // join after it meets the old material in whatever phase it has).
          for (int64_t i = left; i < left + grown; ++i) {
            const float d = std::fabs(after[static_cast<size_t>(i)] - after[static_cast<size_t>(i - 1)]);
            if (d > worst) worst = d, at = i;
          }
          EXPECT_LE(worst, 1.05f * step + 0.02f * peak) << "channel " << ch << " at frame " << at;
          // The level of the stretched middle is the input's.
          auto rms = [](const std::vector<float>& v, int64_t from, int64_t to) {
            double sum = 0.0;
            for (int64_t i = from; i < to; ++i) sum += static_cast<double>(v[static_cast<size_t>(i)]) * v[static_cast<size_t>(i)];
            return std::sqrt(sum / static_cast<double>(to - from));
          };
          if (source == 0) {
            EXPECT_NEAR(rms(after, left + grown / 4, left + 3 * grown / 4),
                        rms(before[ch], left + (right - left) / 4, left + 3 * (right - left) / 4),
                        0.1 * rms(before[ch], left, right))
                << "channel " << ch;
          }
        }
        CloseProjektAndFiles(p);
      }
    }
  }
}

// A pitch shift keeps the length: the tone moves by the ratio (down for a
// ratio above 1), and a ratio just below 1 counts as exactly 1, so the
// range comes back unchanged.
TEST_F(RangeProcessing, PitchShiftKeepsTheLengthAndMovesTheTone) {
  const struct {
    int layout, algorithm, taps;
    double ratio, hz;
  } cases[] = {{2, 1, 24, 2.0, 500.0}, {3, 2, 0, 0.8, 1250.0}, {1, 222, 24, 1.25, 800.0}, {2, 1, 24, 0.995, 1000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " ratio " << c.ratio);
    ProjektInfo* p = Sine(c.layout, 60000, 1000.0);
    ASSERT_NE(p, nullptr);
    const std::vector<float> before = Channel(p, 0);
    Mark(p, 10000, 50000);
    ResampleSettings.algorithm = c.algorithm;
    ResampleSettings.sincTaps = c.taps;
    ResampleRatio = c.ratio;
    ASSERT_EQ(Apply(p, kFxPitchShift), 1);
    EXPECT_EQ(p->pi_Length, 60000);
    EXPECT_EQ(ResampleRatio, 1.0);
    const std::vector<float> after = Channel(p, 0);
    EXPECT_NEAR(Frequency(after, 14000, 46000), c.hz, c.hz * 0.02);
    if (c.ratio == 0.995) {
      // No taps, no engine: the splice copy at exactly 1 gives the range
      // back unfiltered (but for the apply's crossfades at its ends), on
      // its own frames.
      for (int64_t i = 11000; i < 49000; i += 13) {
        ASSERT_NEAR(after[i], before[i], 1.0) << i;
      }
    }
    CloseProjekt(p, 0);
  }
}

// What stands on a frame of the range lands on that frame times the
// factor, within a frame: through a pitch shift at 1 (the splice copy,
// then the sinc pass with its taps) it stays put, through a resampling it
// moves with the length. Shown by an impulse inside the range and a marker
// on its last frame, with loud frames behind the range: nothing past what
// the stretch wrote into the scratch, or past the range, comes in.
TEST_F(RangeProcessing, ProcessedFramesLandWhereTheirInputWas) {
  const struct {
    int kind, taps;
    double ratio;
  } cases[] = {{kFxPitchShift, 24, 1.0}, {kFxPitchShift, 8, 1.0},  {kFxPitchShift, 24, 0.995},
               {kFxResample, 24, 2.0},   {kFxResample, 24, 0.5},  {kFxResample, 24, 1.25}};
  constexpr int64_t kLeft = 5000, kLen = 10000, kImpulse = 3000, kFrames = 20000;
  const uint32_t crossfades = GetFxOptionWords().crossfade;
  GetFxOptionWords().crossfade = 0;  // the range's own frames, unmixed
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " ratio " << c.ratio << " taps " << c.taps);
    ProjektInfo* p = Sine(1, kFrames, 1000.0);
    ASSERT_NE(p, nullptr);
    {
      VPointer* vp = CreateVPointerAuto(ListFirstAs<SampleInfo>(&p->pi_Samples), 0, kCursorWrite, __FILE__, __LINE__, 0);
      for (int64_t i = 0; i < kFrames; ++i) {
        const int64_t f = i - kLeft;
        float v = i >= kLeft + kLen ? -30000.0f : 0.0f;
        if (f == kImpulse - 1 || f == kImpulse + 1) v = 10000.0f;
        if (f == kImpulse) v = 20000.0f;
        if (f == kLen - 1) v = 16000.0f;
        WriteVPointerSample16(vp, v);
      }
      FreeVPointer(vp, __FILE__, __LINE__);
    }
    Mark(p, kLeft, kLeft + kLen);
    ResampleSettings.algorithm = 1;
    ResampleSettings.mode = c.kind == kFxResample ? 1 : 3;
    ResampleSettings.sincTaps = c.taps;
    ResampleRatio = c.ratio;
    ASSERT_EQ(Apply(p, c.kind == kFxResample ? kFxTimeStretch : c.kind), 1);
    const double x = c.kind == kFxPitchShift ? 1.0 : c.ratio;
    const int64_t n = c.kind == kFxPitchShift ? kLen : std::llround(kLen * c.ratio);
    EXPECT_EQ(p->pi_Length, kFrames - kLen + n);
    const std::vector<float> after = Channel(p, 0);
    auto loudest = [&](int64_t from, int64_t to) {
      int64_t at = from;
      for (int64_t i = from; i < to; ++i)
        if (after[i] > after[at]) at = i;
      return at;
    };
    EXPECT_NEAR(static_cast<double>(loudest(kLeft, kLeft + n / 2) - kLeft), kImpulse * x, 1.0);
    const int64_t last = loudest(kLeft + n - 40, kLeft + n);
    EXPECT_NEAR(static_cast<double>(last - kLeft), (kLen - 1) * x, 1.0);
    EXPECT_GT(after[last], 0.2 * 16000.0);
    // Between the impulse and the marker, and up to the range's end,
    // nothing loud came in from behind the range.
    for (int64_t i = kLeft + (kImpulse + 100) * n / kLen; i < kLeft + n; ++i) ASSERT_GT(after[i], -3000.0f) << i;
    EXPECT_EQ(after[kLeft + n], -30000.0f);  // the old material follows
    CloseProjekt(p, 0);
  }
  GetFxOptionWords().crossfade = crossfades;
}

// Every way a run can fail reports it, and the project keeps its length
// and samples.
TEST_F(RangeProcessing, FailuresAreReportedAndLeaveTheRangeUntouched) {
  int channelRuns = 0;
  const struct {
    const char* what;
    int kind, algorithm, layout, bits;
    bool failLeft, noRate;
    const char* message;
  } cases[] = {
      {"unsupported algorithm", 15, 7, 2, 16, false, false, nullptr},
      {"no algorithm", 16, 0, 1, 16, false, false, nullptr},
      {"pitch shift without a stretch pass", 16, 4, 2, 16, false, false, nullptr},
      {"pitch shift without a stretch pass", 16, 5, 1, 16, false, false, nullptr},
      {"engine cannot start", 15, 1, 2, 16, false, true, nullptr},
      {"left channel fails", 15, 222, 2, 16, true, false, nullptr},
      {"left channel fails in a pitch shift", 16, 222, 2, 16, true, false, nullptr},
      {"8-bit material", 15, 1, 1, 8, false, false, kEightBitText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bridge_.ClearQuestions();
    channelRuns = 0;
    (void)SetDspc4ChannelRunner(c.failLeft ? Dspc4ChannelRunner([&](SampleInfo*, SampleInfo*, int64_t, int64_t, int64_t,
                                                                      double, int32_t, int32_t, int32_t, int32_t offset) {
      ++channelRuns;
      return offset == 0 ? 0 : 1;
    })
                                           : Dspc4ChannelRunner());
    ProjektInfo* p = Sine(c.layout, 30000, 1000.0, c.bits);
    ASSERT_NE(p, nullptr);
    if (c.noRate) p->pi_Rate = 0;
    const std::vector<float> l = Channel(p, 0), r = Channel(p, 1);
    Mark(p, 5000, 25000);
    ResampleSettings.algorithm = c.algorithm;
    ResampleRatio = 1.5;
    // The apply refuses 8-bit material itself; the processing refuses it too.
    EXPECT_EQ(c.bits == 8 ? StretchRangeInPlace(p, p, 5000, 25000, 30000) : Apply(p, c.kind), 0);
    EXPECT_EQ(p->pi_Length, 30000);
    EXPECT_EQ(Channel(p, 0), l);
    EXPECT_EQ(Channel(p, 1), r);
    if (c.failLeft) {
      EXPECT_EQ(channelRuns, 1);  // the right channel is not attempted
    }
    if (c.message) {
      EXPECT_TRUE(Asked(c.message));
    }
    CloseProjekt(p, 0);
  }
}

TEST_F(RangeProcessing, KindsFollowTheAlgorithmAndTheMethod) {
  const struct {
    int algorithm, mode, kind;
  } cases[] = {{1, 2, 15}, {5, 0, 15}, {222, 2, 16}, {222, 3, 15}, {222, 0, 17}, {222, 1, 17}, {222, 4, 1}};
  for (const auto& c : cases) EXPECT_EQ(ResampleKindFor(c.algorithm, c.mode), c.kind) << c.algorithm << "/" << c.mode;
}

// "DSP 4": the real length goes to the time stretch, float tracks are
// processed like 16-bit ones, a pitch shift gives one project, and a
// failure leaves no project open.
TEST_F(RangeProcessing, Dsp4ConvertsEveryFormatIntoOneNewProject) {
  const struct {
    int bits, mode;
    double ratio;
    int64_t length;
    int rate;
    double hz;
    const char* name;
  } cases[] = {
      {16, 3, 1.5, 45000, kRate, 1000.0, "RESAMPLE"}, {32, 3, 1.5, 45000, kRate, 1000.0, "RESAMPLE"},
      {32, 0, 2.0, 60000, 2 * kRate, 500.0, "RESAMPLE"}, {16, 1, 0.5, 15000, kRate, 2000.0, "RESAMPLE"},
      {16, 2, 1.25, 30000, kRate, 1250.0, "PITCHSHF"},  {32, 2, 0.8, 30000, kRate, 800.0, "PITCHSHF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, mode " << c.mode);
    ProjektInfo* src = Sine(2, 30000, 1000.0, c.bits);
    ASSERT_NE(src, nullptr);
    ProjektInfo* made = ResampleToNewProjektDSP4(src, c.ratio, "RESAMPLE", c.mode);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->pi_Name).rfind(c.name, 0), 0u) << made->pi_Name;
    EXPECT_NEAR(static_cast<double>(made->pi_Length), static_cast<double>(c.length), 1.0);
    EXPECT_EQ(made->pi_Rate, c.rate);
    for (int ch = 0; ch < 2; ++ch) {
      const std::vector<float> v = Channel(made, ch);
      EXPECT_NEAR(Frequency(v, 2000, v.size() - 2000), c.hz, c.hz * 0.02) << ch;
    }
    // Only the source and the result are open.
    int open = 0;
    for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q)) ++open;
    EXPECT_EQ(open, 2);
    CloseProjekt(made, 0);
    CloseProjekt(src, 0);
  }
  // A stopped run keeps nothing.
  ProjektInfo* src = Sine(2, 30000, 1000.0);
  ProcessRunFlag.store(0);
  EXPECT_EQ(ResampleToNewProjektDSP4(src, 1.5, "RESAMPLE", 3), nullptr);
  ProcessRunFlag.store(1);
  int open = 0;
  for (ProjektInfo* q = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); q; q = ListNextAs(q)) ++open;
  EXPECT_EQ(open, 1);
}

TEST_F(RangeProcessing, MarkersAndRangesScaleByTheFactor) {
  ProjektInfo* p = Sine(1, 1000, 1000.0);
  MarkerListEntry* m = CreateMarkerListEntry();
  m->ml_Kind = kEntryMarker;
  m->ml_Position = m->ml_End = 333;
  ListAddTail(&p->pi_Markers[0], &m->node, &p->pi_MarkerCount[0], 0);
  MarkerListEntry* r = CreateMarkerListEntry();
  r->ml_Kind = kEntryRange;
  r->ml_Position = 100;
  r->ml_End = 201;
  r->ml_OriginalTime = 7;
  ListAddTail(&p->pi_Ranges, &r->node, nullptr, 0);
  ScaleMarkerPositions(p, 1.5f);
  EXPECT_EQ(m->ml_Position, 499);
  EXPECT_EQ(r->ml_Position, 150);
  EXPECT_EQ(r->ml_End, 301);
  EXPECT_EQ(r->ml_OriginalTime, 10);
}

}  // namespace

namespace {

using namespace rx;

// Beat markers: added in order, kept and put back over a range, deleted
// over a range or (an end not above the start) up to the project's end;
// other markers are left alone.
TEST_F(RangeProcessing, BeatMarkersAreAddedKeptDeletedAndPutBack) {
  ProjektInfo* p = Sine(1, 1000, 100.0);
  for (int64_t at : {300, 100, 200, 700}) ASSERT_NE(AddBeatMarker(p, at), nullptr);
  MarkerListEntry* other = CreateMarkerListEntry();
  other->ml_Kind = kEntryMarker;
  other->ml_Position = other->ml_End = 250;
  SetMarkerName(other, "Chorus");
  ListAddTail(&p->pi_Markers[0], &other->node, &p->pi_MarkerCount[0], 0);
  std::vector<int64_t> order;
  for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m))
    if (std::string(m->ml_Name) == "Beat") order.push_back(m->ml_Position);
  EXPECT_EQ(order, (std::vector<int64_t>{100, 200, 300, 700}));
  std::vector<int64_t> kept;
  EXPECT_TRUE(SaveBeatMarkerPositions(p, &kept, 150, 350));
  EXPECT_EQ(kept, (std::vector<int64_t>{200, 300}));
  EXPECT_TRUE(FlagBeatMarkerAt(p, 200));
  EXPECT_FALSE(FlagBeatMarkerAt(p, 250));  // not a beat marker
  EXPECT_EQ(DeleteBeatMarkersInRange(p, 150, 350), 2);
  EXPECT_EQ(CountBeatMarkersInRange(p, 0, 0, 0), 2);
  RestoreBeatMarkerPositions(p, {120, 220, 900}, 150, 350);  // only 220 lies inside
  EXPECT_EQ(CountBeatMarkersInRange(p, 0, 0, 0), 3);
  EXPECT_EQ(DeleteBeatMarkersInRange(p, 0, 0), 3);
  EXPECT_EQ(p->pi_MarkerCount[0], 1);  // "Chorus" stays
}

}  // namespace

// The resample mode at ratios whose new length rounds up (5001 x 1.5 =
// 7501.5 frames of room): every frame of the new range is written from the
// range, also for ranges at the very start and end and of a few frames, so
// no frame is left at zero and nothing clicks where the range meets what
// follows it.
TEST_F(RangeProcessing, ResampleModeFillsEveryFrameOfTheNewRange) {
  const struct {
    double ratio;
    int64_t left, right;
  } cases[] = {{1.5, 0, 5001},  {1.5, 20001, 25002}, {0.7, 0, 5001},     {0.7, 20001, 25002},
               {1.5, 0, 3},     {1.5, 25001, 30000}, {0.7, 25001, 30000}, {1.25, 1000, 1002}};
  for (int layout : {1, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << " ratio " << c.ratio << " range " << c.left << ".."
                                      << c.right);
      ProjektInfo* p = Sine(layout, 30000, 1000.0);
      ASSERT_NE(p, nullptr);
      const std::vector<float> before = Channel(p, 0);
      float inStep = 0;
      for (size_t i = 1; i < before.size(); ++i) inStep = std::max(inStep, std::fabs(before[i] - before[i - 1]));
      Mark(p, c.left, c.right);
      ResampleSettings.algorithm = 1;
      ResampleSettings.mode = 1;
      ResampleRatio = c.ratio;
      ASSERT_EQ(Apply(p, 15), 1);
      const int64_t len = c.right - c.left;
      const int64_t grown = std::llround(static_cast<double>(len) * c.ratio);
      ASSERT_EQ(p->pi_Length, 30000 - len + grown);
      const std::vector<float> after = Channel(p, 0);
      const int64_t end = std::min<int64_t>(c.left + grown + 1, p->pi_Length);
      for (int64_t i = std::max<int64_t>(c.left, 1); i < end; ++i)
        ASSERT_LE(std::fabs(after[i] - after[i - 1]), 2.0f * inStep) << i;
      for (int64_t i = c.right; i < 30000; i += 7) ASSERT_EQ(after[i - len + grown], before[i]) << i;
      CloseProjekt(p, 0);
    }
  }
}

// Every frame of [from, to) of a tone of `amplitude` and period `period`
// sounds: no two exact zeros in a row (the tone passes zero on single
// frames), over every period it reaches most of its level, its level over
// the whole is the tone's and no step is much larger than `step`.
void ExpectToneThroughout(const std::vector<float>& v, int64_t from, int64_t to, int64_t period, float amplitude,
                          float step) {
  int64_t run = 0, longest = 0;
  double sum = 0.0;
  for (int64_t i = from; i < to; ++i) {
    run = v[static_cast<size_t>(i)] == 0.0f ? run + 1 : 0;
    longest = std::max(longest, run);
    sum += static_cast<double>(v[static_cast<size_t>(i)]) * v[static_cast<size_t>(i)];
  }
  EXPECT_LE(longest, 1);
  if (to - from < 20) {
    EXPECT_NE(v[static_cast<size_t>(to - 1)], 0.0f);
  }
  float lowest = amplitude;
  int64_t low = 0;
  for (int64_t i = from; i + period <= to; i += period / 4) {
    float peak = 0;
    for (int64_t j = i; j < i + period; ++j) peak = std::max(peak, std::fabs(v[static_cast<size_t>(j)]));
    if (peak < lowest) lowest = peak, low = i;
  }
  EXPECT_GT(lowest, 0.6f * amplitude) << "period from " << low;
  if (to - from >= 441) {
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(to - from)), amplitude / std::sqrt(2.0), 0.15 * amplitude);
  }
  float worst = 0;
  int64_t at = 0;
  for (int64_t i = from + 1; i < to; ++i) {
    const float d = std::fabs(v[static_cast<size_t>(i)] - v[static_cast<size_t>(i - 1)]);
    if (d > worst) worst = d, at = i;
  }
  EXPECT_LE(worst, 1.3f * step) << "at frame " << at;
}

// Short and middling ranges through the tempo engine's algorithms: the
// engine reads grains that run on past the range's last frame, so it is
// handed what follows the range (or, where nothing does, what comes before
// its end played backwards); every frame of the new range then sounds,
// at the range's level, without a step larger than the tone's own, and
// the material after the range follows unchanged. Also through a pitch
// shift, whose stretch pass is the engine's.
TEST_F(RangeProcessing, EngineStretchOfShortRangesSoundsToItsLastFrame) {
  constexpr int64_t kFrames = 30000;
  constexpr float kAmplitude = 0.4f * 32767;
  struct Case {
    int kind, algorithm;
    int64_t len;
    double ratio;
  };
  std::vector<Case> cases;
  for (int algorithm : {1, 2, 4})
    for (int64_t len : {3, 8, 100, 1000, 5000})
      for (double ratio : {0.7, 1.5}) cases.push_back({kFxTimeStretch, algorithm, len, ratio});
  for (int64_t len : {100, 5000})
    for (double ratio : {0.8, 1.25}) cases.push_back({kFxPitchShift, 2, len, ratio});
  for (int layout : {1, 2}) {
    for (const Case& c : cases) {
      for (int64_t left : {int64_t{12000}, kFrames - c.len}) {
        SCOPED_TRACE(testing::Message() << "layout " << layout << " kind " << c.kind << " algorithm " << c.algorithm
                                        << " length " << c.len << " ratio " << c.ratio << " left " << left);
        ProjektInfo* p = Sine(layout, kFrames, 1000.0);
        ASSERT_NE(p, nullptr);
        const int channels = layout == 1 ? 1 : 2;
        std::vector<float> before[2];
        for (int ch = 0; ch < channels; ++ch) before[ch] = Channel(p, ch);
        float inStep = 0;
        for (size_t i = 1; i < before[0].size(); ++i) inStep = std::max(inStep, std::fabs(before[0][i] - before[0][i - 1]));
        Mark(p, left, left + c.len);
        ResampleSettings.algorithm = c.algorithm;
        ResampleSettings.mode = 3;
        ResampleRatio = c.ratio;
        ASSERT_EQ(Apply(p, c.kind), 1);
        const bool shift = c.kind == kFxPitchShift;
        const int64_t grown = shift ? c.len : std::llround(static_cast<double>(c.len) * c.ratio);
        ASSERT_EQ(p->pi_Length, kFrames - c.len + grown);
        // The monophone voice, stretching, finds its pitch marks over its
        // first three periods and joins them with a step (as it does on
        // any range, however long): checked from there on.
        const int64_t settled = c.algorithm == 4 && c.ratio > 1.0 ? std::min<int64_t>(grown, 150) : 0;
        const double hz = shift ? 1000.0 / c.ratio : 1000.0;
        for (int ch = 0; ch < channels; ++ch) {
          SCOPED_TRACE(testing::Message() << "channel " << ch);
          const std::vector<float> after = Channel(p, ch);
          ExpectToneThroughout(after, left + settled, left + grown, std::llround(kRate / hz) + 1, kAmplitude,
                               shift ? inStep * static_cast<float>(1.0 / c.ratio) : inStep);
          for (int64_t i = left + c.len; i < kFrames; i += 7)
            ASSERT_EQ(after[static_cast<size_t>(i - c.len + grown)], before[ch][static_cast<size_t>(i)]) << i;
        }
        CloseProjekt(p, 0);
      }
    }
  }
}

// A steady tone with beat markers every half second, stretched with a
// pitch shift over a marked range: where the slicing code ends a piece
// before a beat and starts the next cycle there, the two pieces cross-fade
// ahead of the beat, where nothing masks them; laid out of phase they
// dipped for some 20 ms (to -3 dB at tempo 1.25 and +5 semitones, to -9 dB
// at tempo 0.8). No ten milliseconds of the range may fall below nine
// tenths of the tone's level, at either code and every tempo and pitch.
TEST_F(RangeProcessing, SliceJoinsBeforeBeatMarkersKeepTheTonesLevel) {
  constexpr int64_t kFrames = 5 * kRate, kLeft = 20000, kRange = 4 * kRate;
  constexpr float kAmplitude = 0.4f * 32767;
  for (int algorithm : {1, 3})  // codes 4 and 8
    for (double tempo : {0.8, 1.25})
      for (float pitch : {-5.0f, 0.0f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " tempo " << tempo << " pitch " << pitch);
        ProjektInfo* p = Sine(2, kFrames, 440.0);
        ASSERT_NE(p, nullptr);
        for (int64_t at = kLeft + kRate / 2; at < kLeft + kRange; at += kRate / 2) ASSERT_NE(AddBeatMarker(p, at), nullptr);
        Mark(p, kLeft, kLeft + kRange);
        ResampleSettings.algorithm = algorithm;
        ResampleSettings.mode = 3;
        ResampleSettings.pitch = pitch;
        ResampleRatio = 1.0 / tempo;
        ASSERT_EQ(Apply(p, kFxTimeStretch), 1);
        const int64_t grown = std::llround(kRange / tempo);
        ASSERT_EQ(p->pi_Length, kFrames - kRange + grown);
        const int64_t window = kRate / 100;
        for (int ch = 0; ch < 2; ++ch) {
          const std::vector<float> after = Channel(p, ch);
          double quietest = 1e9;
          int64_t where = 0;
          for (int64_t w = kLeft + 2000; w + window <= kLeft + grown - 2000; w += window / 4) {
            double energy = 0.0;
            for (int64_t i = w; i < w + window; ++i) energy += double{after[i]} * after[i];
            const double level = std::sqrt(2.0 * energy / window) / kAmplitude;
            if (level < quietest) quietest = level, where = w;
          }
          EXPECT_GT(quietest, 0.9) << "channel " << ch << ", 10 ms from frame " << where - kLeft << " of the range";
        }
        CloseProjekt(p, 0);
      }
  ResampleSettings = ResampleSettingsValues{};
}

// The same on plucked strings in noise that sox made, opened as the program
// opens a WAV file: short ranges in the middle and at the end of the file
// end without a silent frame and keep their level.
TEST_F(RangeProcessing, EngineStretchOfShortRangesOfASoxFileSoundsToItsLastFrame) {
  SetImportTargetFolder(Folder());
  for (int algorithm : {1, 2, 4}) {
    for (int64_t len : {8, 100, 1000, 5000}) {
      for (double ratio : {0.7, 1.5}) {
        for (bool atEnd : {false, true}) {
          SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " length " << len << " ratio " << ratio
                                          << (atEnd ? " at the end" : " in the middle"));
          ProjektInfo* p =
              OpenAudioFile(nullptr, std::string(RX_EFFECTS_TEST_DATA) + "/plucks_in_noise.wav", 0, 0, kOpenCheck);
          ASSERT_NE(p, nullptr);
          const int64_t frames = p->pi_Length, left = atEnd ? frames - len : frames / 2;
          std::vector<float> before[2] = {Channel(p, 0), Channel(p, 1)};
          Mark(p, left, left + len);
          ResampleSettings.algorithm = algorithm;
          ResampleSettings.mode = 3;
          ResampleRatio = ratio;
          ASSERT_EQ(Apply(p, kFxTimeStretch), 1);
          const int64_t grown = std::llround(static_cast<double>(len) * ratio);
          ASSERT_EQ(p->pi_Length, frames - len + grown);
          auto rms = [](const std::vector<float>& v, int64_t from, int64_t to) {
            double sum = 0.0;
            for (int64_t i = from; i < to; ++i) sum += static_cast<double>(v[static_cast<size_t>(i)]) * v[static_cast<size_t>(i)];
            return std::sqrt(sum / static_cast<double>(std::max<int64_t>(to - from, 1)));
          };
          for (int ch = 0; ch < 2; ++ch) {
            const std::vector<float> after = Channel(p, ch);
            int64_t run = 0, longest = 0;
            for (int64_t i = left; i < left + grown; ++i) {
              run = after[static_cast<size_t>(i)] == 0.0f ? run + 1 : 0;
              longest = std::max(longest, run);
            }
            EXPECT_LE(longest, 1) << "channel " << ch;
            if (grown >= 441) {
              // The level of the last tenth, around the range's own.
              const double was = rms(before[ch], left, left + len);
              EXPECT_GT(rms(after, left + grown - grown / 10, left + grown), 0.4 * was) << "channel " << ch;
            }
          }
          CloseProjektAndFiles(p);
        }
      }
    }
  }
}
