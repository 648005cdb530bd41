// The FFT filter's curve operations over the three sets (static, start,
// end): which sets and bins each touches, the last set and bin included,
// and the repaint snapshot's test of every view setting.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "effects/dsp/offline_curve_ops.h"
#include "effects/dsp/offline_fft_buffers.h"

namespace {

constexpr int32_t kBins = 3;    // bins the operations use
constexpr int32_t kRoom = 4;    // one more, which none may touch
constexpr float kUntouched = -7.0f;

// Three sets of four bins; set s, array a (0 in, 1 filter, 2 out), bin i
// starts at a value of its own.
struct Sets {
  std::array<std::array<std::array<float, kRoom>, 3>, 3> v{};
  FilterCurveSets c;
  explicit Sets(int16_t editMode = 2, int16_t mode = 1) {
    for (int s = 0; s < 3; ++s) {
      for (int i = 0; i < kRoom; ++i) {
        v[s][0][i] = static_cast<float>(10 * (s + 1) + i + 1);  // in
        v[s][1][i] = 0.5f + 0.25f * static_cast<float>(s) + 0.125f * static_cast<float>(i);  // filter
        v[s][2][i] = static_cast<float>(100 * (s + 1) + i);  // out
      }
      v[s][0][kBins] = v[s][1][kBins] = v[s][2][kBins] = kUntouched;
      c.sets[s] = {v[s][0].data(), v[s][1].data(), v[s][2].data()};
    }
    c.resolution = 2 * kBins;
    c.viewBins = c.runBins = kBins;
    c.editMode = editMode;
    c.mode = mode;
  }
  float& In(int s, int i) { return v[s][0][i]; }
  float& Filter(int s, int i) { return v[s][1][i]; }
  float& Out(int s, int i) { return v[s][2][i]; }
  void ExpectRoomUntouched() {
    for (int s = 0; s < 3; ++s)
      for (int a = 0; a < 3; ++a) EXPECT_EQ(v[s][a][kBins], kUntouched) << "set " << s << " array " << a;
  }
};

TEST(CurveSets, RecombiningByFilterSetsEachOutputOfTheSetsAsked) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all sets" : "static set");
    Sets before(2), after(2);
    RecombineCurves(after.c, all);
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < kBins; ++i) {
        const bool touched = all || s == 0;
        EXPECT_EQ(after.Out(s, i), touched ? before.Filter(s, i) * before.In(s, i) : before.Out(s, i))
            << "set " << s << " bin " << i;
        EXPECT_EQ(after.Filter(s, i), before.Filter(s, i));
      }
    after.ExpectRoomUntouched();
  }
}

// Edit mode 3: a bin whose static filter is exactly 1.0 copies the analysis
// into every set's output; any other bin derives each set's filter from its
// output, keeping it where the analysis is 0.
TEST(CurveSets, RecombiningByOutputTestsEachBinOnTheStaticFilter) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all sets" : "static set");
    Sets before(3);
    before.Filter(0, 1) = 1.0f;      // bin 1 flat
    before.In(2, 2) = 0.0f;          // the end set's last bin never analysed
    Sets after = before;
    for (int s = 0; s < 3; ++s) after.c.sets[s] = {after.v[s][0].data(), after.v[s][1].data(), after.v[s][2].data()};
    RecombineCurves(after.c, all);
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < kBins; ++i) {
        SCOPED_TRACE(testing::Message() << "set " << s << " bin " << i);
        if (!all && s > 0) {
          EXPECT_EQ(after.Out(s, i), before.Out(s, i));
          EXPECT_EQ(after.Filter(s, i), before.Filter(s, i));
        } else if (i == 1) {
          EXPECT_EQ(after.Out(s, i), before.In(s, i));
          EXPECT_EQ(after.Filter(s, i), before.Filter(s, i));
        } else {
          EXPECT_EQ(after.Out(s, i), before.Out(s, i));
          const float want = before.In(s, i) != 0.0f ? before.Out(s, i) / before.In(s, i) : before.Filter(s, i);
          EXPECT_EQ(after.Filter(s, i), want);
        }
      }
    after.ExpectRoomUntouched();
  }
}

TEST(CurveSets, ResetAndCopyActOnTheCurrentSet) {
  for (const int16_t mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    const int current = mode == 2 ? 1 : mode == 3 ? 2 : 0;
    {
      Sets before(2, mode), after(2, mode);
      ResetFilterSet(after.c);
      for (int s = 0; s < 3; ++s)
        for (int i = 0; i < kBins; ++i) {
          EXPECT_EQ(after.Out(s, i), s == current ? before.In(s, i) : before.Out(s, i)) << s << " " << i;
          EXPECT_EQ(after.Filter(s, i), s == current ? 1.0f : before.Filter(s, i)) << s << " " << i;
        }
      after.ExpectRoomUntouched();
    }
    for (const bool all : {false, true}) {
      SCOPED_TRACE(all ? "all sets" : "static set");
      Sets before(2, mode), after(2, mode);
      CopyAnalysisIntoFilter(after.c, all);
      const bool copied = all || current == 0;
      for (int s = 0; s < 3; ++s)
        for (int i = 0; i < kBins; ++i) {
          SCOPED_TRACE(testing::Message() << "set " << s << " bin " << i);
          const float filter = copied && s == current ? before.In(s, i) : before.Filter(s, i);
          EXPECT_EQ(after.Filter(s, i), filter);
          EXPECT_EQ(after.Out(s, i), all || s == 0 ? before.In(s, i) * filter : before.Out(s, i));
        }
      after.ExpectRoomUntouched();
    }
  }
}

// The output is scaled down to the larger bound only when its ratio to it
// is below the threshold; at the threshold itself nothing changes.
TEST(CurveSets, TheGainLimitScalesOnlyBelowTheThreshold) {
  // Outputs of every set sum (over 3 bins, volume 0 dB) to 300..600 scale.
  const struct {
    double boundSum;  // of the larger bound
    int set;
    bool limited;
  } cases[] = {
      {1.0, 0, true}, {1.0, 2, true}, {0.0, 1, true}, {303.0, 0, false}, {302.5, 0, true}, {303.5, 0, false},
      {603.0, 1, false}, {602.0, 1, true}, {903.0, 2, false}, {902.0, 2, true}, {1.0, 3, false}, {1.0, -1, false},
  };
  for (const auto& c : cases)
    for (const bool largeFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << "set " << c.set << " bound " << c.boundSum << (largeFirst ? " first" : " second"));
      Sets before, after;
      const std::vector<float> small(kBins, 0.0f);
      std::vector<float> large(kRoom, 0.0f);
      large[kBins - 1] = static_cast<float>(c.boundSum);  // only the last bin carries it
      large[kBins] = 1e6f;                                // past the bins: not counted
      const float* a = largeFirst ? large.data() : small.data();
      const float* b = largeFirst ? small.data() : large.data();
      EXPECT_EQ(LimitSetGain(after.c, c.set, a, b, 1.0), c.limited);
      for (int s = 0; s < 3; ++s) {
        double sum = 0;
        for (int i = 0; i < kBins; ++i) sum += before.Out(s, i);
        const double k = c.limited && s == c.set ? c.boundSum / sum : 1.0;
        for (int i = 0; i < kBins; ++i) {
          EXPECT_NEAR(after.Out(s, i), before.Out(s, i) * k, 1e-3) << s << " " << i;
          const float filter = c.limited && s == c.set ? after.Out(s, i) / before.In(s, i) : before.Filter(s, i);
          EXPECT_NEAR(after.Filter(s, i), filter, 1e-5) << s << " " << i;
        }
      }
      after.ExpectRoomUntouched();
    }
}

// After a snapshot nothing has changed; each setting moved by one counts
// as a change until the next snapshot.
TEST(CurveSets, EverySnapshotSettingCountsAsAChange) {
  OfflineSpectralSettings& s = OfflineSettings();
  const OfflineSpectralSettings saved = s;
  const struct {
    const char* name;
    std::function<void()> move;
  } fields[] = {
      {"Resolution", [&] { s.Resolution += 1; }},
      {"Analyse_Precision", [&] { s.Analyse_Precision += 1; }},
      {"Drawmode", [&] { s.Drawmode += 1; }},
      {"Freq_lin_vs_log", [&] { s.Freq_lin_vs_log += 1; }},
      {"dB_lin_vs_log", [&] { s.dB_lin_vs_log += 1; }},
      {"Scrollx", [&] { s.Scrollx += 1; }},
      {"Scrolly", [&] { s.Scrolly -= 1; }},
      {"Zoomx", [&] { s.Zoomx += 1; }},
      {"Zoomy", [&] { s.Zoomy -= 1; }},
      {"Zoomy_Filter", [&] { s.Zoomy_Filter += 0.5f; }},
      {"Notes_vs_kHz", [&] { s.Notes_vs_kHz += 1; }},
      {"Threshold", [&] { s.Threshold += 1; }},
      {"Edit_Mode", [&] { s.Edit_Mode += 1; }},
      {"Max_Range", [&] { s.Max_Range -= 1; }},
      {"Min_Range", [&] { s.Min_Range += 1; }},
      {"Channels", [&] { s.Channels -= 1; }},
      {"Gitter", [&] { s.Gitter += 1; }},
      {"Number_Figures", [&] { s.Number_Figures += 1; }},
      {"Filter_Precision", [&] { s.Filter_Precision += 1; }},
      {"Analyse_Accuracy", [&] { s.Analyse_Accuracy += 1; }},
      {"Anal_Frames", [&] { s.Anal_Frames += 1; }},
      {"Mode", [&] { s.Mode += 1; }},
      {"Morph_Mode", [&] { s.Morph_Mode -= 1; }},
      {"Vol", [&] { s.Vol -= 0.5f; }},
      {"absorption", [&] { s.absorption += 0.5f; }},
      {"inverse", [&] { s.inverse += 1; }},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    // Every setting off its default, so that a snapshot missing one differs.
    s.Resolution = 4096;
    s.Analyse_Precision = 3;
    s.Drawmode = 2;
    s.Freq_lin_vs_log = 1;
    s.dB_lin_vs_log = 1;
    s.Scrollx = 7.0f;
    s.Scrolly = 321.0f;
    s.Zoomx = 5;
    s.Zoomy = 44;
    s.Zoomy_Filter = 250.5f;
    s.Notes_vs_kHz = 2;
    s.Threshold = -90;
    s.Edit_Mode = 3;
    s.Max_Range = 20;
    s.Min_Range = -100;
    s.Channels = 2;
    s.Gitter = 3;
    s.Number_Figures = 3;
    s.Filter_Precision = 4;
    s.Analyse_Accuracy = 2;
    s.Anal_Frames = 9;
    s.Mode = 2;
    s.Morph_Mode = 3;
    s.Vol = -3.5f;
    s.absorption = 40.0f;
    s.inverse = 1;
    TakeSpectralSettingsSnapshot();
    EXPECT_EQ(SpectralSettingsChanged(), 0);
    f.move();
    EXPECT_EQ(SpectralSettingsChanged(), 1);
    TakeSpectralSettingsSnapshot();
    EXPECT_EQ(SpectralSettingsChanged(), 0);
  }
  // The scroll positions are kept as whole numbers: a fraction always
  // differs. The analysed length is kept only while the mode is not 0.
  s.Scrollx = 7.5f;
  TakeSpectralSettingsSnapshot();
  EXPECT_EQ(SpectralSettingsChanged(), 1);
  s.Scrollx = 7.0f;
  s.Mode = 0;
  TakeSpectralSettingsSnapshot();
  EXPECT_EQ(SpectralSettingsChanged(), 0);
  s.Anal_Frames = 12;
  TakeSpectralSettingsSnapshot();
  EXPECT_EQ(SpectralSettingsChanged(), 1);
  s.Mode = 1;
  TakeSpectralSettingsSnapshot();
  EXPECT_EQ(SpectralSettingsChanged(), 0);
  // A resolution set into the snapshot (as a file read does) differs.
  SetSnapshotResolution(s.Resolution * 2);
  EXPECT_EQ(SpectralSettingsChanged(), 1);
  s = saved;
}

// An engine's arrays: each of the eight is made with `size` values, the
// three filters flat at 1 through the last value, the others at 0; no size
// makes none.
TEST(CurveSets, TheEnginesArraysAreMadeWholeWithFlatFilters) {
  EXPECT_EQ(MakeFilterCurveArrays(0), nullptr);
  EXPECT_EQ(MakeFilterCurveArrays(-4), nullptr);
  constexpr int32_t size = 1024;
  FilterCurveStore* store = MakeFilterCurveArrays(size);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->size, size);
  const struct {
    const char* name;
    const float* values;
    float want;
  } arrays[] = {
      {"outStatic", store->outStatic, 0.0f}, {"inStart", store->inStart, 0.0f},
      {"filterStart", store->filterStart, 1.0f}, {"outStart", store->outStart, 0.0f},
      {"inEnd", store->inEnd, 0.0f},           {"filterEnd", store->filterEnd, 1.0f},
      {"outEnd", store->outEnd, 0.0f},         {"ownFilter", store->ownFilter, 1.0f},
  };
  for (const auto& a : arrays) {
    ASSERT_NE(a.values, nullptr) << a.name;
    for (int32_t i : {0, size / 2, size - 1}) EXPECT_EQ(a.values[i], a.want) << a.name << " " << i;
  }
  ReleaseFilterCurveArrays(store);
}

}  // namespace
