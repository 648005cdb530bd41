#include "platform/declick/dscr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kFrames = kDscrBlockBytes / 8;
constexpr int kDelay = kDscrLatencyBytes / 8;
constexpr double kTwoPi = 6.283185307179586;

struct Stereo {
  std::vector<float> left, right;
  explicit Stereo(size_t n = 0) : left(n), right(n) {}
  size_t size() const { return left.size(); }
};

// Runs the signal through instance 0 from a fresh start and gives back the
// output with the library's delay taken off: the last 256 frames of the
// input are only look-ahead (cutting the audio off would be a click).
Stereo Declick(const Stereo& in, float amount, int level, std::vector<DscrRun>* runs = nullptr) {
  EXPECT_EQ(InitDscr(), 0);
  const size_t total = in.size();
  Stereo out(in.size() - kDelay);
  std::vector<float> block(kFrames * 2);
  for (size_t base = 0; base < total; base += kFrames) {
    for (int i = 0; i < kFrames; ++i) {
      const size_t f = base + i;
      block[2 * i] = f < in.size() ? in.left[f] : 0.0f;
      block[2 * i + 1] = f < in.size() ? in.right[f] : 0.0f;
    }
    EXPECT_EQ(DoDscr(block.data(), amount, level, 0), 0);
    for (int i = 0; i < kFrames; ++i) {
      const size_t f = base + i;
      if (f < kDelay || f - kDelay >= out.size()) continue;
      out.left[f - kDelay] = block[2 * i];
      out.right[f - kDelay] = block[2 * i + 1];
    }
  }
  if (runs) {
    runs->assign(kDscrRunMemory, DscrRun{});
    const int32_t n = DscrRepairedRuns(0, runs->data(), kDscrRunMemory);
    runs->resize(n > 0 ? n : 0);
  }
  ExitDscr();
  return out;
}

Stereo Sine(size_t n, double hz, double level) {
  Stereo s(n);
  for (size_t i = 0; i < n; ++i) {
    s.left[i] = static_cast<float>(level * std::sin(kTwoPi * hz * i / 44100.0));
    s.right[i] = static_cast<float>(level * std::sin(kTwoPi * hz * 1.5 * i / 44100.0 + 1.0));
  }
  return s;
}

// A chord with overtones under a slow swell and a quiet noise floor, like
// a clean recording.
Stereo Music(size_t n) {
  Stereo s(n);
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 3e-5);
  const double notes[] = {220.0, 277.18, 329.63, 440.0};
  for (size_t i = 0; i < n; ++i) {
    const double t = i / 44100.0;
    const double swell = 0.6 + 0.4 * std::sin(kTwoPi * 0.7 * t);
    double l = 0.0, r = 0.0;
    for (double f : notes)
      for (int h = 1; h <= 4; ++h) {
        l += 0.05 / h * std::sin(kTwoPi * f * h * t);
        r += 0.05 / h * std::sin(kTwoPi * f * h * t + 0.3 * h);
      }
    s.left[i] = static_cast<float>(swell * l + noise(rng));
    s.right[i] = static_cast<float>(swell * r + noise(rng));
  }
  return s;
}

// Whether `out` is the start of `in`, bit for bit.
bool SameBits(const std::vector<float>& out, const std::vector<float>& in) {
  return out.size() <= in.size() && std::memcmp(out.data(), in.data(), out.size() * sizeof(float)) == 0;
}

double MaxError(const std::vector<float>& a, const std::vector<float>& b) {
  double m = 0.0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::fabs(double(a[i]) - b[i]));
  return m;
}

TEST(DscrPassThrough, ZeroSettingsGiveTheInputDelayedBitForBit) {
  Stereo in(kFrames * 5 + 333);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (size_t i = 0; i < in.size(); ++i) {
    in.left[i] = u(rng);
    in.right[i] = (i % 97 == 0) ? 1.0f : u(rng);  // clicks everywhere
  }
  in.left[5] = -0.0f;
  in.left[6] = 1e-40f;  // denormal
  std::vector<DscrRun> runs;
  const Stereo out = Declick(in, 0.0f, 0, &runs);
  EXPECT_TRUE(SameBits(out.left, in.left));
  EXPECT_TRUE(SameBits(out.right, in.right));
  EXPECT_TRUE(runs.empty());
}

TEST(DscrPassThrough, CleanAudioAtAModerateAmountIsLeftAlone) {
  const struct {
    const char* name;
    Stereo in;
  } cases[] = {{"sine", Sine(kFrames * 6, 997.0, 0.5)}, {"quiet sine", Sine(kFrames * 6, 3001.0, 0.001)},
               {"music", Music(kFrames * 12)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DscrRun> runs;
    const Stereo out = Declick(c.in, 0.3f, 0, &runs);
    EXPECT_TRUE(runs.empty()) << runs.size() << " runs, first at " << (runs.empty() ? 0 : runs[0].start);
    EXPECT_TRUE(SameBits(out.left, c.in.left));
    EXPECT_TRUE(SameBits(out.right, c.in.right));
  }
}

TEST(DscrRepair, ClicksInASineAreFoundAndRepaired) {
  // Width, position (one across the block boundary), height and sign.
  const struct {
    int width;
    size_t at;
    float height;
  } cases[] = {{2, 5000, 0.6f},   {3, 9001, -0.5f},          {5, 12345, 0.8f},         {8, 16000, -0.7f},
               {12, 20500, 0.5f}, {16, kFrames * 3 - 7, 0.6f}, {24, kFrames * 4 - 12, -0.9f},
               {24, kFrames * 6 + kFrames - kDelay - 10, 0.5f}, {1, 30000, 0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " at " << c.at);
    const Stereo clean = Sine(kFrames * 18, 441.0, 0.5);
    ASSERT_LT(c.at + c.width, clean.size() - kDelay);
    Stereo dirty = clean;
    for (int i = 0; i < c.width; ++i) {
      // A click with a sharp edge and a decaying body, as from a scratch.
      const float shape = static_cast<float>(std::exp(-2.0 * i / c.width));
      dirty.left[c.at + i] += c.height * shape;
      if (c.width % 2 == 0) dirty.right[c.at + i] -= 0.5f * c.height * shape;
    }
    std::vector<DscrRun> runs;
    const Stereo out = Declick(dirty, 0.5f, 0, &runs);
    EXPECT_LE(MaxError(out.left, clean.left), 0.01);
    EXPECT_LE(MaxError(out.right, clean.right), 0.01);
    bool found = false;
    for (const DscrRun& r : runs) {
      EXPECT_EQ(r.channel == 1, c.width % 2 == 0 && r.channel == 1);
      if (r.channel == 0 && r.start <= int64_t(c.at + c.width + 2) && r.start + r.length + 2 >= int64_t(c.at))
        found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(runs.size(), c.width % 2 == 0 ? 2u : 1u);
  }
}

// A steady tone with five harmonics as a 16-bit file holds it: the model
// predicts it almost exactly, so any pull on the model shows.
Stereo HarmonicTone(size_t n, double hz) {
  Stereo s(n);
  for (size_t i = 0; i < n; ++i) {
    double v = 0.0;
    for (int k = 1; k <= 5; ++k) v += 0.1 / k * std::sin(kTwoPi * hz * k * i / 44100.0 + k);
    s.left[i] = static_cast<float>(std::round(v * 32768.0) / 32768.0);
    s.right[i] = static_cast<float>(std::round(0.7 * v * 32768.0) / 32768.0);
  }
  return s;
}

TEST(DscrRepair, AClickInASteadyToneIsRepairedAloneAndWhole) {
  // The tone starts at full level (a step out of the silence before it);
  // clicks in the block, in its look-ahead, and one long click whose smooth
  // body hides its middle from the residual.
  const struct {
    double hz;
    int width;
    size_t at;
    float height;
  } cases[] = {{650.0, 11, 6928, 0.66f},   {743.0, 18, 8950, 0.24f}, {779.0, 18, 12559, -0.70f},
               {806.0, 4, 3302, 0.70f},    {665.0, 21, 3557, 0.34f}, {416.0, 22, 3602, -0.37f},
               {377.0, 24, 10761, -0.72f}, {737.0, 20, 3576, 0.21f}, {1000.0, 0, 0, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, width " << c.width << " at " << c.at);
    const Stereo clean = HarmonicTone(kFrames * 10, c.hz);
    Stereo dirty = clean;
    for (int i = 0; i < c.width; ++i)
      dirty.left[c.at + i] += c.height * static_cast<float>(std::exp(-2.0 * i / c.width));
    std::vector<DscrRun> runs;
    const Stereo out = Declick(dirty, 0.5f, 0, &runs);
    EXPECT_LE(MaxError(out.left, clean.left), 0.01);
    EXPECT_TRUE(SameBits(out.right, clean.right));
    size_t onLeft = 0;
    for (const DscrRun& r : runs) onLeft += r.channel == 0;
    EXPECT_EQ(onLeft, runs.size());
    EXPECT_LE(onLeft, c.width > 0 ? 4u : 0u);
  }
}

TEST(DscrRepair, CrackleLevelsRepairShortRunsInMusic) {
  const Stereo clean = Music(kFrames * 8);
  Stereo dirty = clean;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> gap(150, 450);
  std::uniform_real_distribution<float> height(0.01f, 0.03f);
  int crackles = 0;
  for (size_t at = 3000; at + 4 < dirty.size(); at += gap(rng), ++crackles) {
    dirty.left[at] += (crackles % 2 ? 1.0f : -1.0f) * height(rng);
    dirty.left[at + 1] -= 0.5f * height(rng);
  }
  auto errorEnergy = [&](const Stereo& s) {
    double e = 0.0;
    for (size_t i = 0; i < s.size(); ++i) e += std::pow(double(s.left[i]) - clean.left[i], 2);
    return e;
  };
  Stereo dirtyPart = dirty;
  dirtyPart.left.resize(dirty.size() - kDelay);
  const double before = errorEnergy(dirtyPart);
  double previous = before;
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    std::vector<DscrRun> runs;
    const double after = errorEnergy(Declick(dirty, 0.0f, level, &runs));
    EXPECT_LT(after, before * 0.1);
    EXPECT_GE(runs.size(), size_t(crackles * 8 / 10));
    for (const DscrRun& r : runs) EXPECT_LE(r.length, 12);
    EXPECT_LE(after, previous * 1.5);
    previous = after;
  }
}

// Feeds whole blocks of the signal to an open instance; the output as it
// leaves (delay included).
std::vector<float> Feed(const Stereo& in, float amount, int level, int instance) {
  std::vector<float> out, block(kFrames * 2);
  for (size_t base = 0; base + kFrames <= in.size(); base += kFrames) {
    for (int i = 0; i < kFrames; ++i) {
      block[2 * i] = in.left[base + i];
      block[2 * i + 1] = in.right[base + i];
    }
    EXPECT_EQ(DoDscr(block.data(), amount, level, instance), 0);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

TEST(DscrProtocol, AFlushedInstanceServesItsNextOwnerAsAFreshOne) {
  // The next owner's audio starts at full level: the flush's silence before
  // it is no more part of its signal than the silence before a first block.
  const Stereo tone = HarmonicTone(kFrames * 6, 650.0);
  ASSERT_EQ(InitDscr(), 0);
  const std::vector<float> fresh = Feed(tone, 0.5f, 0, 1);
  (void)Feed(Music(kFrames * 4), 0.5f, 2, 0);
  std::vector<float> silence(kFrames * 2, 0.0f);
  ASSERT_EQ(DoDscr(silence.data(), 0.0f, 0, 0), 0);
  const std::vector<float> reused = Feed(tone, 0.5f, 0, 0);
  ExitDscr();
  ASSERT_EQ(fresh.size(), reused.size());
  EXPECT_EQ(std::memcmp(fresh.data(), reused.data(), fresh.size() * sizeof(float)), 0);
}

TEST(DscrProtocol, RefusesBadCallsAndLeavesTheBlock) {
  std::vector<float> block(kFrames * 2, 0.25f);
  EXPECT_EQ(DoDscr(block.data(), 0.0f, 0, 0), -1);  // closed
  ASSERT_EQ(InitDscr(), 0);
  const struct {
    float amount;
    int level, instance;
  } bad[] = {{-0.1f, 0, 0}, {1.1f, 0, 0}, {NAN, 0, 0}, {0.5f, -1, 0}, {0.5f, 5, 0}, {0.5f, 0, -1}, {0.5f, 0, 3}};
  for (const auto& b : bad) {
    EXPECT_EQ(DoDscr(block.data(), b.amount, b.level, b.instance), -1);
    EXPECT_EQ(block[0], 0.25f);
  }
  EXPECT_EQ(DoDscr(nullptr, 0.5f, 0, 0), -1);
  EXPECT_EQ(DscrRepairedRuns(3, nullptr, 0), -1);
  ExitDscr();
}

}  // namespace

namespace {

TEST(DscrRepair, LongClicksInSixteenBitTonesAreRepairedToTheTone) {
  // Loud clicks with a smooth body of up to 24 samples in steady tones as a
  // 16-bit file holds them, at places where a model fitted once over the
  // repaired click was still pulled off, or the click's body split it in
  // two runs repaired apart (its middle kept as if it were audio).
  const struct {
    double hz;
    int width;
    size_t at;
    float height;
  } cases[] = {{650.0, 24, 1193, 0.6f},  {650.0, 24, 1205, 0.6f},  {650.0, 24, 2629, 0.6f},
               {650.0, 24, 4111, 0.6f},  {650.0, 24, 4123, 0.6f},  {377.0, 24, 2275, -0.9f},
               {1003.0, 24, 2110, -0.9f}, {650.0, 24, 1815, 0.6f}, {650.0, 24, 3568, 0.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, width " << c.width << " at " << c.at);
    const Stereo clean = HarmonicTone(kFrames * 4, c.hz);
    Stereo dirty = clean;
    for (int i = 0; i < c.width; ++i) {
      const float v = dirty.left[c.at + i] + c.height * static_cast<float>(std::exp(-2.0 * i / c.width));
      dirty.left[c.at + i] = std::round(v * 32768.0f) / 32768.0f;
    }
    const Stereo out = Declick(dirty, 0.5f, 0);
    EXPECT_LE(MaxError(out.left, clean.left), 0.01);
    EXPECT_TRUE(SameBits(out.right, clean.right));
  }
}

}  // namespace

namespace {

// Music under dense crackle: short bursts of one to six samples every few
// dozen samples, some of them in clusters, as on a worn record.
Stereo Crackly(size_t n, unsigned seed) {
  Stereo s = Music(n);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> gap(8, 160), width(1, 6);
  std::uniform_real_distribution<float> height(0.02f, 0.4f);
  for (float* side : {s.left.data(), s.right.data()})
    for (size_t at = 40; at + 8 < n; at += gap(rng)) {
      const float h = (rng() % 2 ? 1.0f : -1.0f) * height(rng);
      const int w = width(rng);
      for (int i = 0; i < w; ++i) side[at + i] += h * static_cast<float>(std::exp(-1.5 * i / w));
    }
  return s;
}

// Every repaired run leaves the range of the input around it (64 samples
// either side) by no more than the click it replaced left it, and a tenth
// of that range (a wave's peak under a click within it).
void ExpectRepairsWithinNeighbours(const Stereo& in, const Stereo& out, const std::vector<DscrRun>& runs) {
  for (const DscrRun& r : runs) {
    const std::vector<float>& x = r.channel == 0 ? in.left : in.right;
    const std::vector<float>& y = r.channel == 0 ? out.left : out.right;
    const int64_t end = r.start + r.length;
    if (end > static_cast<int64_t>(y.size())) continue;
    float lo = 2.0f, hi = -2.0f;
    for (int64_t i = std::max<int64_t>(0, r.start - 64); i < std::min<int64_t>(end + 64, x.size()); ++i) {
      if (i >= r.start && i < end) continue;
      lo = std::min(lo, x[i]);
      hi = std::max(hi, x[i]);
    }
    const float slack = 0.1f * (hi - lo);
    float margin = slack;
    for (int64_t i = r.start; i < end; ++i) margin = std::max({margin, x[i] - hi + slack, lo - x[i] + slack});
    for (int64_t i = r.start; i < end; ++i)
      ASSERT_TRUE(y[i] >= lo - margin && y[i] <= hi + margin)
          << "channel " << r.channel << " at " << i << ": " << y[i] << " outside " << lo << " .. " << hi << " by more than "
          << margin << " (input " << x[i] << ")";
  }
}

TEST(DscrRepair, RepairsOfDenseCrackleStayWithinTheirNeighbours) {
  const Stereo in = Crackly(kFrames * 24, 5);
  float inPeak = 0.0f;
  for (size_t i = 0; i < in.size(); ++i) inPeak = std::max({inPeak, std::fabs(in.left[i]), std::fabs(in.right[i])});
  for (float amount : {0.3f, 0.5f, 0.7f, 0.9f, 1.0f}) {
    for (int level : {0, 2, 4}) {
      SCOPED_TRACE(testing::Message() << "amount " << amount << ", level " << level);
      std::vector<DscrRun> runs;
      const Stereo out = Declick(in, amount, level, &runs);
      EXPECT_FALSE(runs.empty());
      ExpectRepairsWithinNeighbours(in, out, runs);
      float outPeak = 0.0f;
      for (size_t i = 0; i < out.size(); ++i)
        outPeak = std::max({outPeak, std::fabs(out.left[i]), std::fabs(out.right[i])});
      EXPECT_LE(outPeak, inPeak);
    }
  }
}

// Audio the model cannot predict across, yet clean: the edges of a square
// wave, a tone cut off into digital silence and one starting out of it.
TEST(DscrPassThrough, EdgesOfFlatAudioAreLeftAlone) {
  const size_t n = kFrames * 12;
  Stereo square(n), cut(n), start(n);
  for (size_t i = 0; i < n; ++i) {
    const float sq = (i * 200 * 2 / 44100) % 2 ? -1.0f : 1.0f;  // 200 Hz at full scale
    square.left[i] = sq;
    square.right[i] = -sq;
    const float tone = static_cast<float>(0.6 * std::sin(kTwoPi * 523.0 * i / 44100.0 + 0.4));
    cut.left[i] = cut.right[i] = (i % 6000) < 3000 ? tone : 0.0f;
    start.left[i] = start.right[i] = i >= 7000 ? tone : 0.0f;
  }
  const struct {
    const char* name;
    const Stereo& in;
  } cases[] = {{"square", square}, {"tone cut into silence", cut}, {"tone out of silence", start}};
  // The declicker's and decrackler's presets.
  const std::pair<float, int> presets[] = {{0.3f, 0}, {0.7f, 0}, {1.0f, 0}, {0.0f, 2}, {0.0f, 3}, {0.3f, 2}};
  for (const auto& c : cases)
    for (auto [amount, level] : presets) {
      SCOPED_TRACE(testing::Message() << c.name << ", amount " << amount << ", level " << level);
      std::vector<DscrRun> runs;
      const Stereo out = Declick(c.in, amount, level, &runs);
      EXPECT_TRUE(runs.empty()) << runs.size() << " runs, first at " << runs[0].start;
      EXPECT_TRUE(SameBits(out.left, c.in.left));
      EXPECT_TRUE(SameBits(out.right, c.in.right));
    }
}

// The first frames of the audio have no audio before them to model from:
// a click there is repaired from the audio after it.
TEST(DscrRepair, AClickAtTheVeryStartIsRepaired) {
  for (size_t at : {size_t{0}, size_t{3}, size_t{17}, size_t{30}}) {
    SCOPED_TRACE(at);
    const Stereo clean = Sine(kFrames * 4, 441.0, 0.5);
    Stereo dirty = clean;
    for (int i = 0; i < 3; ++i) dirty.left[at + i] += 0.6f * static_cast<float>(std::exp(-0.7 * i));
    std::vector<DscrRun> runs;
    const Stereo out = Declick(dirty, 0.5f, 0, &runs);
    EXPECT_FALSE(runs.empty());
    EXPECT_LE(MaxError(out.left, clean.left), 0.02);
    EXPECT_TRUE(SameBits(out.right, clean.right));
  }
}

// Repaired samples of the crackly music at a setting.
size_t RepairedSamples(const Stereo& in, float amount, float level, float sensitivity) {
  EXPECT_EQ(InitDscr(), 0);
  std::vector<float> block(kFrames * 2);
  size_t changed = 0;
  for (size_t base = 0; base + kFrames <= in.size(); base += kFrames) {
    for (int i = 0; i < kFrames; ++i) {
      block[2 * i] = in.left[base + i];
      block[2 * i + 1] = in.right[base + i];
    }
    EXPECT_EQ(DoDscrTuned(block.data(), amount, level, sensitivity, 0), 0);
    // The output is late by kDelay frames against the input.
    for (int i = 0; i < kFrames; ++i) {
      const size_t f = base + i;
      if (f < kDelay) continue;
      changed += (block[2 * i] != in.left[f - kDelay]) + (block[2 * i + 1] != in.right[f - kDelay]);
    }
  }
  ExitDscr();
  return changed;
}

// More of any control repairs more, never less, and both ends of each act.
TEST(DscrRepair, EveryControlActsInItsDirection) {
  const Stereo in = Crackly(kFrames * 10, 9);
  // The declick amount, at the default sensitivity.
  size_t previous = 0;
  for (float amount : {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 1.0f}) {
    const size_t n = RepairedSamples(in, amount, 0.0f, kDscrDefaultSensitivity);
    EXPECT_GE(n, previous) << "amount " << amount;
    if (amount == 0.0f) {
      EXPECT_EQ(n, 0u);
    }
    if (amount == 1.0f) {
      EXPECT_GT(n, 0u);
    }
    previous = n;
  }
  // The sensitivity, at a fixed amount: its ends differ.
  previous = 0;
  size_t first = 0;
  for (float sensitivity : {0.0f, 30.0f, 60.0f, 100.0f}) {
    const size_t n = RepairedSamples(in, 0.5f, 0.0f, sensitivity);
    EXPECT_GE(n, previous) << "sensitivity " << sensitivity;
    if (sensitivity == 0.0f) first = n;
    previous = n;
  }
  EXPECT_GT(previous, first);
  // The decrackle level: off at 0, acting at 4, and continuous: 2.9 does
  // not act as 2. (Its count of repaired samples need not grow with it: a
  // lower threshold joins crackles into runs too long to be crackle.)
  size_t at[5] = {};
  const float levels[5] = {0.0f, 2.0f, 2.9f, 3.0f, 4.0f};
  for (int i = 0; i < 5; ++i) at[i] = RepairedSamples(in, 0.0f, levels[i], kDscrDefaultSensitivity);
  EXPECT_EQ(at[0], 0u);
  EXPECT_GT(at[4], 0u);
  EXPECT_NE(at[2], at[1]);
}

}  // namespace

namespace {

// Crackle as a worn disc gives it, in the left channel: a burst of one to
// four samples, each the last one's mirror image at about half its height,
// starting every `minGap` to `maxGap` samples. Answers the added damage.
std::vector<float> AddCrackle(Stereo& s, unsigned seed, int minGap, int maxGap, float minHeight, float maxHeight) {
  std::vector<float> damage(s.size());
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> gap(minGap, maxGap), width(1, 4);
  std::uniform_real_distribution<float> height(minHeight, maxHeight);
  for (size_t at = 400; at + 8 < s.size(); at += gap(rng)) {
    float h = (rng() % 2 ? 1.0f : -1.0f) * height(rng);
    for (int i = 0, w = width(rng); i < w; ++i, h *= -0.5f) damage[at + i] = h;
  }
  for (size_t i = 0; i < s.size(); ++i) s.left[i] += damage[i];
  return damage;
}

double ErrorEnergy(const std::vector<float>& a, const std::vector<float>& b, size_t from) {
  double e = 0.0;
  for (size_t i = from; i < a.size() && i < b.size(); ++i) e += std::pow(double(a[i]) - b[i], 2);
  return e;
}

}  // namespace

// Crackle a few dozen samples apart over quiet audio: each crackle's
// residual smears over the model's length either side and, far above the
// tiny scale of the quiet audio, joins its neighbours into one run too long
// to be crackle, which was then left in the audio whole. Every setting that
// decrackles removes nearly all of it, the chain at its presets too, and
// leaves the other channel alone.
TEST(DscrRepair, DenseCrackleOverQuietAudioIsRemoved) {
  const struct {
    const char* name;
    Stereo clean;
  } cases[] = {{"digital silence", Stereo(kFrames * 8)}, {"quiet tone", Sine(kFrames * 8, 331.0, 1e-4)}};
  const std::pair<float, int> settings[] = {{0.0f, 1}, {0.0f, 2}, {0.0f, 4}, {0.3f, 2}, {0.7f, 3}};
  for (const auto& c : cases) {
    Stereo dirty = c.clean;
    AddCrackle(dirty, 5, 20, 60, 0.01f, 0.05f);
    const double before = ErrorEnergy(dirty.left, c.clean.left, 0);
    for (auto [amount, level] : settings) {
      SCOPED_TRACE(testing::Message() << c.name << ", amount " << amount << ", level " << level);
      const Stereo out = Declick(dirty, amount, level);
      EXPECT_LT(ErrorEnergy(out.left, c.clean.left, 0), before * 0.03);
      EXPECT_TRUE(SameBits(out.right, c.clean.right));
    }
  }
}

// Two crackles a few samples apart are two repairs: the clean samples
// between them stay as they were, where one run over both interpolated
// them away with the damage.
TEST(DscrRepair, CleanAudioBetweenCloseCracklesIsKept) {
  const Stereo clean = Music(kFrames * 8);
  for (int apart : {10, 14, 20}) {
    SCOPED_TRACE(testing::Message() << "crackles " << apart << " samples apart");
    Stereo dirty = clean;
    std::vector<size_t> middles;
    for (size_t at = 2000; at + apart + 4 < dirty.size() - kDelay; at += 300) {
      dirty.left[at] += 0.03f;
      dirty.left[at + 1] -= 0.015f;
      dirty.left[at + apart] -= 0.03f;
      dirty.left[at + apart + 1] += 0.015f;
      middles.push_back(at + 1 + apart / 2);
    }
    for (auto [amount, level] : {std::pair{0.0f, 2}, std::pair{0.0f, 3}, std::pair{0.3f, 2}}) {
      SCOPED_TRACE(testing::Message() << "amount " << amount << ", level " << level);
      const Stereo out = Declick(dirty, amount, level);
      size_t kept = 0;
      for (size_t m : middles) kept += out.left[m] == clean.left[m] && out.left[m - 1] == clean.left[m - 1];
      EXPECT_GE(kept, middles.size() * 9 / 10) << "of " << middles.size();
      EXPECT_LT(ErrorEnergy(out.left, clean.left, 0), ErrorEnergy(dirty.left, clean.left, 0) * 0.05);
    }
  }
}

// With the declicker on as well, a stretch of dense crackle whose smear
// stands above the click threshold is no click: the pair repairs the
// crackles one by one, about as well as the decrackler alone, instead of
// interpolating the whole stretch as one long click.
TEST(DscrRepair, TheDeclickerLeavesDenseCrackleToTheDecrackler) {
  const Stereo clean = Music(kFrames * 12);
  Stereo dirty = clean;
  AddCrackle(dirty, 9, 15, 45, 0.02f, 0.08f);
  const double alone = ErrorEnergy(Declick(dirty, 0.0f, 2).left, clean.left, 0);
  for (float amount : {0.3f, 0.7f}) {
    SCOPED_TRACE(amount);
    std::vector<DscrRun> runs;
    const Stereo out = Declick(dirty, amount, 2, &runs);
    EXPECT_LT(ErrorEnergy(out.left, clean.left, 0), alone * 1.5);
    size_t longRuns = 0;
    for (const DscrRun& r : runs) longRuns += r.length > 12;
    EXPECT_LE(longRuns, runs.size() / 50) << "of " << runs.size();
  }
}

// A long click with a smooth body, with the decrackler on as well: the
// crackle detector finds only its two edges, and with them repaired the
// body's residual is small, yet the body is damage. The click is repaired
// whole, in a gliding speech-like tone and in a chord, as with the
// declicker alone.
TEST(DscrRepair, LongClicksStayWholeWithTheDecracklerOn) {
  const size_t n = kFrames * 40;
  Stereo glide(n);
  double phase[3] = {};
  for (size_t i = 0; i < n; ++i) {
    const double t = i / 44100.0;
    const double hz[3] = {140.0 + 60.0 * t, 600.0 + 450.0 * t, 2300.0 + 300.0 * t};
    double v = 0.0;
    for (int k = 0; k < 3; ++k) v += std::sin(phase[k] += kTwoPi * hz[k] / 44100.0);
    glide.left[i] = glide.right[i] = static_cast<float>(0.25 * v * (0.525 + 0.475 * std::sin(kTwoPi * 4.5 * t)));
  }
  const struct {
    const char* name;
    Stereo clean;
  } cases[] = {{"gliding tone", glide}, {"chord", Music(n)}};
  for (const auto& c : cases) {
    Stereo dirty = c.clean;
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> width(1, 24), gap(1500, 4000);
    std::uniform_real_distribution<double> height(0.1, 0.5);
    for (size_t at = 3000; at + 24 < n - kDelay; at += gap(rng)) {
      const int w = width(rng);
      const double h = (rng() % 2 ? 1.0 : -1.0) * height(rng);
      for (int i = 0; i < w; ++i) dirty.left[at + i] += static_cast<float>(h * std::exp(-2.0 * i / w));
    }
    const double before = ErrorEnergy(dirty.left, c.clean.left, 0);
    const double alone = ErrorEnergy(Declick(dirty, 0.6f, 0).left, c.clean.left, 0);
    for (int level : {2, 3}) {
      SCOPED_TRACE(testing::Message() << c.name << ", level " << level);
      const double both = ErrorEnergy(Declick(dirty, 0.6f, level).left, c.clean.left, 0);
      EXPECT_LT(both, before * 0.05);
      EXPECT_LT(both, alone * 2.0 + before * 1e-6) << "the declicker alone leaves " << alone;
    }
  }
}
