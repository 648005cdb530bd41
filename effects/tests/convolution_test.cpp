// Convolution of a range with an impulse response: block lengths, the
// folded result against a direct convolution in doubles, every pairing of
// channel layouts, gain and dry share, the run through the destructive
// apply (kind 31) to the range's last frame, and the ".cvl" presets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effects/convolution/convolution_range.h"
#include "effects/convolution/convolution_settings.h"
#include "effects/convolution/fft_convolver.h"
#include "effects/convolution/room_sim_engine.h"
#include "effects/tests/wave_layouts.h"
#include "platform/dsp/fft_measuring.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/playback/dither.h"
#include "engine/project/projects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"

namespace {

using namespace rx;

TEST(FftConvolver, BlockLengthsAndTheFold) {
  struct Case {
    int64_t taps, block;
  } cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024}, {1025, 2048}, {int64_t{1} << 30, int64_t{1} << 23}};
  for (const Case& c : cases) EXPECT_EQ(conv::ConvolutionBlockLength(c.taps), c.block) << c.taps;
  // A block takes what fits in the transform of 2N beside the response.
  struct Input {
    int64_t taps, values;
  } inputs[] = {{1, 4}, {2, 3}, {3, 6}, {1024, 1025}, {1025, 3072}, {22050, 43487}, {441000, 607577}};
  for (const Input& c : inputs) EXPECT_EQ(conv::ConvolutionInputLength(c.taps), c.values) << c.taps;
  // Blocks of any length against the direct sum in doubles, to the last
  // value: half transforms, whole input blocks, and lengths that change
  // from block to block (the carried overlap then starts at a new place).
  enum Blocks { kHalf, kWhole, kChanging };
  for (int taps : {1, 3, 100, 257, 1024, 1500}) {
    for (Blocks blocks : {kHalf, kWhole, kChanging}) {
      SCOPED_TRACE(testing::Message() << taps << " taps, blocks " << blocks);
      std::vector<float> h(taps), x(7000);
      for (int i = 0; i < taps; ++i) h[i] = std::cos(0.37 * i) * std::exp(-0.01 * i) * 1000.0;
      for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::sin(0.05 * i) * 10000.0);
      conv::FftConvolver f;
      ASSERT_TRUE(f.Allocate(taps, false));
      ASSERT_EQ(f.InputLength(), conv::ConvolutionInputLength(taps));
      f.SetResponse(h.data(), taps);
      std::vector<float> y;
      const int64_t changing[] = {1, f.InputLength(), 5, f.InputLength() - 1, 2, f.InputLength() / 3};
      for (size_t at = 0, b = 0; at < x.size(); ++b) {
        const int64_t want = blocks == kHalf    ? f.BlockLength()
                             : blocks == kWhole ? f.InputLength()
                                                : changing[b % std::size(changing)];
        const int64_t n = std::min<int64_t>(std::clamp<int64_t>(want, 1, f.InputLength()), x.size() - at);
        std::copy(x.begin() + at, x.begin() + at + n, f.In());
        f.Block(n, 0.0f);
        y.insert(y.end(), f.Out(), f.Out() + n);
        at += n;
      }
      double peak = 0;
      std::vector<double> ref(x.size());
      for (size_t i = 0; i < x.size(); ++i) {
        double s = 0;
        for (int k = 0; k < taps && k <= static_cast<int>(i); ++k) s += double(x[i - k]) * h[k];
        ref[i] = s * 2e-6;
        peak = std::max(peak, std::fabs(ref[i]));
      }
      for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], ref[i], 1e-5 * peak) << i;
    }
  }
}

// A long fold's first convolver of its size transforms with estimated
// plans at once and has the size measured in the background; the next one
// takes the measured plans, and both fold alike to the last value.
TEST(FftConvolver, ALongFoldTakesMeasuredPlansOnceTheyAreFound) {
#ifdef __SANITIZE_ADDRESS__
  // The background thread forks while the test's other threads run; in a
  // sanitized process the child can hang in the sanitizer's own allocator.
  // The normal build runs this.
  GTEST_SKIP() << "the background measuring forks: checked in the normal build";
#endif
  constexpr int kTaps = 5000;  // transforms of 2^14 points
  std::vector<float> h(kTaps), x(30000);
  for (int i = 0; i < kTaps; ++i) h[i] = std::cos(0.37 * i) * std::exp(-0.001 * i) * 1000.0;
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::sin(0.05 * i) * 10000.0);
  auto fold = [&](conv::FftConvolver& f) {
    f.SetResponse(h.data(), kTaps);
    std::vector<float> y;
    for (size_t at = 0; at < x.size();) {
      const int64_t n = std::min<int64_t>(f.InputLength(), x.size() - at);
      std::copy(x.begin() + at, x.begin() + at + n, f.In());
      f.Block(n, 0.0f);
      y.insert(y.end(), f.Out(), f.Out() + n);
      at += n;
    }
    return y;
  };
  // The measuring must not starve behind the other tests that run beside it.
  rx::dsp::SetFFTMeasuringNiceness(0);
  conv::FftConvolver first;
  ASSERT_TRUE(first.Allocate(kTaps, false));
  EXPECT_FALSE(first.Measured());
  const std::vector<float> estimated = fold(first);
  ASSERT_TRUE(rx::dsp::AwaitMeasuredFFTPlans(conv::kMeasuredConvolutionOrder, 300000));
  conv::FftConvolver next;
  ASSERT_TRUE(next.Allocate(kTaps, false));
  EXPECT_TRUE(next.Measured());
  const std::vector<float> measured = fold(next);
  double peak = 0;
  for (float v : estimated) peak = std::max(peak, std::fabs(double(v)));
  ASSERT_GT(peak, 0.0);
  for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(measured[i], estimated[i], 1e-5 * peak) << i;
}

class Convolution : public wavetest::RangeRunTest {
 protected:
  Convolution() : RangeRunTest("convolution") {}
  void SetUp() override {
    RangeRunTest::SetUp();
    conv::InstallConvolutionProcessor();
    GetRoomSimSettings() = RoomSimSettings{};
    GetConvolutionSettings() = ConvolutionSettings{};
    GetConvolutionSettings().gain = 0;
  }
  void TearDown() override {
    (void)SetFxDialogStep(kFxConvolution, nullptr);
    RangeRunTest::TearDown();
  }

  // A float wave project of `layout` (1 mono, 2 interleaved stereo, 3 two
  // mono tracks); channel c holds value(c, frame).
  template <class F>
  ProjektInfo* Make(int layout, int64_t frames, F value) {
    return wavetest::MakeLayout(Folder(), "p" + std::to_string(++made_) + ".rap", layout, frames, 32, wavetest::Units::kFloat, value);
  }
  static std::vector<float> Channel(ProjektInfo* p, int c) { return wavetest::LayoutChannel(p, c, wavetest::Units::kFloat); }
  static float Tone(int c, int64_t i) { return static_cast<float>((c ? -0.3 : 0.4) * std::sin(0.01 * (c + 1) * i)); }

  int made_ = 0;
};

// Response channel c is an impulse of height 0.25 x (c + 1) after 3 + 4c
// frames: each project channel comes out delayed and scaled by the
// response channel it is paired with.
TEST_F(Convolution, EveryLayoutPairsItsChannels) {
  struct Case {
    int project, response;
    int paired[2];  // response channel of project channel 0, 1
  } cases[] = {{1, 1, {0, -1}}, {3, 3, {0, 1}}, {2, 2, {0, 1}}, {3, 1, {0, 0}}, {2, 1, {0, 0}},
               {1, 3, {0, -1}}, {1, 2, {0, -1}}, {3, 2, {0, 1}}, {2, 3, {0, 1}}};
  const int64_t frames = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "project " << c.project << " response " << c.response);
    ProjektInfo* p = Make(c.project, frames, Tone);
    ProjektInfo* r = Make(c.response, 16, [](int ch, int64_t i) { return i == 3 + 4 * ch ? 0.25f * (ch + 1) : 0.0f; });
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(conv::ApplyConvolution(p, r, 0, frames), 1);
    for (int ch = 0; ch < (c.project == 1 ? 1 : 2); ++ch) {
      const int rc = c.paired[ch];
      const int delay = 3 + 4 * rc;
      const double factor = 0.25 * (rc + 1) * 32768 * 2e-6;
      const std::vector<float> out = Channel(p, ch);
      ASSERT_EQ(static_cast<int64_t>(out.size()), frames);
      for (int64_t i = 0; i < frames; ++i)
        ASSERT_NEAR(out[i], i < delay ? 0.0 : Tone(ch, i - delay) * factor, 1e-6) << ch << " at " << i;
    }
    CloseProjekt(p, 0);
    CloseProjekt(r, 0);
  }
}

// Through the destructive apply as the command runs it: only the marked
// range changes, to its last frame, with the gain and the dry share; the
// tail after the range is dropped.
TEST_F(Convolution, TheDestructiveRunFoldsTheRangeToItsLastFrame) {
  struct Case {
    int gain, dry;
    double factor;
  } cases[] = {{0, 0, 1.0}, {-40, 0, 0.01}, {-20, 50, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gain << " dB, dry " << c.dry);
    const int64_t frames = 30000, left = 5000, right = 21003;
    ProjektInfo* p = Make(2, frames, Tone);
    // A decaying response of 1500 taps: blocks of 2048.
    auto h = [](int, int64_t i) { return static_cast<float>(0.5 * std::exp(-0.004 * i) * std::cos(0.2 * i)); };
    ProjektInfo* r = Make(1, 1500, h);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(r, nullptr);
    (void)SetFxDialogStep(kFxConvolution, [r](ProjektInfo*, int, int) {
      FxDialogAnswer a;
      a.ok = true;
      a.settings = r;
      return a;
    });
    GetConvolutionSettings().gain = static_cast<int16_t>(c.gain);
    GetConvolutionSettings().dryShare = c.dry;
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
    const std::vector<float> before0 = Channel(p, 0), before1 = Channel(p, 1);
    ASSERT_EQ(ApplyEffectDestructive(p, kFxConvolution, 1, 0, 0, nullptr), 1);
    for (int ch = 0; ch < 2; ++ch) {
      const std::vector<float> out = Channel(p, ch);
      const std::vector<float>& in = ch ? before1 : before0;
      ASSERT_EQ(static_cast<int64_t>(out.size()), frames);
      double peak = 0;
      std::vector<double> ref(frames);
      for (int64_t i = left; i < right; ++i) {
        double s = 0;
        for (int64_t k = 0; k < 1500 && i - k >= left; ++k) s += double(in[i - k]) * 32768.0 * h(0, k);
        ref[i] = s * c.factor * 2e-6 + c.dry * 0.01 * in[i];
        peak = std::max(peak, std::fabs(ref[i]));
      }
      for (int64_t i = 0; i < frames; ++i) {
        if (i < left || i >= right) {
          ASSERT_EQ(out[i], in[i]) << ch << " untouched at " << i;
        } else {
          ASSERT_NEAR(out[i], ref[i], 1e-5 * peak) << ch << " at " << i;
        }
      }
    }
    CloseProjekt(p, 0);
    CloseProjekt(r, 0);
  }
}

TEST_F(Convolution, PresetFilesFillMissingKeys) {
  struct Case {
    const char* text;
    int gain, dry;
  } cases[] = {{"[Convolution]\ndb=-5\norig=60\n", -5, 60},
               {"[Convolution]\norig=20\n", -10, 20},
               {"[Other]\ndb=3\n", -10, 50},
               {"[Convolution]\ndb=-99\norig=400\n", -40, 100}};
  for (const Case& c : cases) {
    const std::string path = Folder() + "Setup" + std::to_string(++made_) + ".cvl";
    std::ofstream(path) << c.text;
    ConvolutionSettings s;
    ASSERT_TRUE(ReadConvolutionPreset(path, &s)) << c.text;
    EXPECT_EQ(s.gain, c.gain) << c.text;
    EXPECT_EQ(s.dryShare, c.dry) << c.text;
  }
  ConvolutionSettings untouched;
  untouched.gain = 7;
  EXPECT_FALSE(ReadConvolutionPreset(Folder() + "missing.cvl", &untouched));
  EXPECT_EQ(untouched.gain, 7);
  // Written, it reads back as the keys say.
  ConvolutionSettings w;
  w.gain = -12;
  w.dryShare = 35;
  const std::string path = Folder() + "written.cvl";
  ASSERT_TRUE(WriteConvolutionPreset(path, w));
  std::ifstream f(path);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[Convolution]"), std::string::npos);
  EXPECT_NE(text.find("db=-12"), std::string::npos);
  EXPECT_NE(text.find("orig=35"), std::string::npos);
}

// The envelope and the damping weights the room simulator lays over its
// response.
TEST(RoomSimShape, EnvelopeAndDampingWeights) {
  struct Case {
    int64_t R;
    int length, reflections, diffuse;
    int64_t index;
    float expected;
  } cases[] = {
      {10000, 100, 100, 100, 0, 1.0f},         // untouched
      {10000, 100, 100, 100, 9999, 1.0f},
      {10000, 100, 0, 100, 500, 0.0f},         // no first reflections: the first tenth silent
      {10000, 100, 0, 100, 1000, 1.0f},        // the tail starts at the tenth
      {10000, 100, 50, 100, 0, 0.015625f},     // 0.5^6 at the start
      {10000, 100, 100, 0, 9999, 1.139e-5f},   // 0.15^6 at the end (about -99 dB)
      {10000, 10, 50, 0, 999, 0.99585f},       // length 10: only the reflections rising, 0.5^(6 / 1000)
      {9, 100, 0, 0, 0, 1.0f},                 // shorter than 10 frames: E = 0, only the tail
  };
  for (const Case& c : cases) {
    RoomSimSettings s;
    s.length = c.length;
    s.firstReflections = c.reflections;
    s.diffuseDamping = c.diffuse;
    s.responseLength = c.R;
    s.taps = c.R * c.length / 100;
    EXPECT_NEAR(conv::RoomSimEnvelope(s, s.taps, c.index), c.expected, 2e-3 * std::max(1e-3f, c.expected) + 1e-7)
        << c.R << " " << c.length << " " << c.reflections << " " << c.diffuse << " at " << c.index;
  }
  struct Weights {
    int low, high;
    bool built;
    float dc, nyquist;
  } weights[] = {{100, 100, false, 1, 1}, {0, 100, true, 0.0233f, 1.0f}, {100, 0, true, 1.0f, 0.01002f},
                 {100, 99, true, 1.0f, 0.9607f}};
  for (const Weights& w : weights) {
    RoomSimSettings s;
    s.lowDamping = w.low;
    s.highDamping = w.high;
    const std::vector<float> v = conv::RoomSimDampingWeights(s, 1024);
    ASSERT_EQ(!v.empty(), w.built) << w.low << " " << w.high;
    if (!w.built) continue;
    ASSERT_EQ(v.size(), 1025u);
    EXPECT_NEAR(v[0], w.dc, 1e-3f) << w.low << " " << w.high;
    EXPECT_NEAR(v[1024], w.nyquist, 1e-3f) << w.low << " " << w.high;
  }
}

// In high quality with the whole response and no shaping the simulator is
// the convolution; in normal quality it folds at half the rate and comes
// close for material well below a quarter of the rate, to the last frame
// of an odd range.
TEST_F(Convolution, RoomSimulatorQualities) {
  const int64_t frames = 12001;
  auto h = [](int ch, int64_t i) {
    return static_cast<float>((ch ? 0.3 : 0.5) * std::exp(-0.003 * i) * std::cos(0.01 * i));
  };
  auto low = [](int c, int64_t i) { return static_cast<float>((c ? -0.3 : 0.4) * std::sin(0.02 * (c + 1) * i)); };
  struct Case {
    int layout, responseLayout, quality, gain, dry;
    double tolerance;  // of the convolution's peak
  } cases[] = {{2, 1, 2, 0, 0, 1e-5}, {3, 2, 2, -6, 40, 1e-5}, {1, 1, 2, 3, 100, 1e-5}, {2, 2, 1, 0, 30, 0.03},
               {1, 1, 1, -3, 0, 0.03}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << "/" << c.responseLayout << " quality " << c.quality);
    ProjektInfo* a = Make(c.layout, frames, low);
    ProjektInfo* b = Make(c.layout, frames, low);
    ProjektInfo* r = Make(c.responseLayout, 2000, h);
    ASSERT_TRUE(a && b && r);
    GetConvolutionSettings().gain = static_cast<int16_t>(c.gain);
    GetConvolutionSettings().dryShare = c.dry;
    RoomSimSettings& s = GetRoomSimSettings();
    s.quality = c.quality;
    s.gain = static_cast<int16_t>(c.gain);
    s.dryShare = c.dry;
    ASSERT_EQ(conv::ApplyConvolution(a, r, 0, frames), 1);
    ASSERT_EQ(conv::ApplyRoomSimulation(b, r, 0, frames), 1);
    EXPECT_EQ(s.responseLength, 2000);
    EXPECT_EQ(s.taps, 2000);
    for (int ch = 0; ch < (c.layout == 1 ? 1 : 2); ++ch) {
      const std::vector<float> x = Channel(a, ch), y = Channel(b, ch);
      double peak = 0;
      for (float v : x) peak = std::max(peak, std::fabs(double(v)));
      double worst = 0;
      for (int64_t i = 0; i < frames; ++i) worst = std::max(worst, std::fabs(double(x[i]) - y[i]));
      EXPECT_LT(worst, c.tolerance * peak) << ch;
      EXPECT_NEAR(y[frames - 1], x[frames - 1], c.tolerance * peak) << "the last frame, " << ch;
    }
    CloseProjekt(a, 0);
    CloseProjekt(b, 0);
    CloseProjekt(r, 0);
  }
}

// A response too short for one tap of the quality (one frame in normal
// quality, which reads a tap of two frames; a short length of a short
// response) adds nothing, so the range becomes its dry share; before, the
// range was left as it was while the run counted as done.
TEST_F(Convolution, ARoomSimulationWithoutATapLeavesTheDryShare) {
  const int64_t frames = 3001;
  auto x = [](int c, int64_t i) { return static_cast<float>((c ? -0.3 : 0.4) * std::sin(0.02 * (c + 1) * i)); };
  auto one = [](int, int64_t) { return 0.5f; };
  struct Case {
    const char* name;
    int quality, length, dry;
    int64_t responseFrames;
  } cases[] = {{"one frame, normal quality", 1, 100, 50, 1},
               {"one frame, normal quality, no dry", 1, 100, 0, 1},
               {"a short length of a short response", 2, 5, 80, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* p = Make(2, frames, x);
    ProjektInfo* r = Make(1, c.responseFrames, one);
    ASSERT_TRUE(p && r);
    RoomSimSettings& s = GetRoomSimSettings();
    s = RoomSimSettings{};
    s.quality = c.quality;
    s.length = c.length;
    s.dryShare = c.dry;
    ASSERT_EQ(conv::ApplyRoomSimulation(p, r, 0, frames), 1);
    ASSERT_LT(c.quality == 2 ? s.taps : s.taps / 2, 1) << "the case has a tap";
    for (int ch = 0; ch < 2; ++ch) {
      const std::vector<float> y = Channel(p, ch);
      for (int64_t i = 0; i < frames; i += 97)
        ASSERT_NEAR(y[static_cast<size_t>(i)], x(ch, i) * c.dry * 0.01f, 1e-4f) << ch << " " << i;
    }
    CloseProjekt(p, 0);
    CloseProjekt(r, 0);
  }
}

}  // namespace
