// The wave generator's waveforms and new projects, and the SMPTE time
// code generator read back by a biphase-mark reader of our own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/generators/smpte_generator.h"
#include "effects/generators/smpte_ltc.h"
#include "effects/generators/wave_generator.h"
#include "effects/tests/wave_layouts.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/dither.h"
#include "engine/project/projects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"

namespace {

using namespace rx;
using rx::gen::SmpteTime;

// Fixture for the tests that generate whole projects in the test folder. A test makes a project,
// reads its first track back with Values, and compares Files before and after where a generation
// must leave nothing behind.
class Generators : public wavetest::RangeRunTest {
 protected:
  Generators() : RangeRunTest("generators") {}
  void SetUp() override {
    RangeRunTest::SetUp();
  }
  void TearDown() override {
    RangeRunTest::TearDown();
  }
  // Reads si_Size values of the first track through one VPointer opened at position 0; each
  // ReadVPointerSample call moves it on by one value. Stereo comes back interleaved, left at even
  // indices. Values keep the 16-bit scale, so full level is 32767 and not 1.0. The project must
  // hold at least one track, since the list's first entry is used unchecked.
  static std::vector<float> Values(ProjektInfo* p) {
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    std::vector<float> v(static_cast<size_t>(t->si_Size));
    VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v) x = ReadVPointerSample(vp);
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  // Counts regular files directly in the folder; subdirectories are neither counted nor entered.
  int Files() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(Folder())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(Generators, DefaultsMakeAUniqueStereoSineProject) {
  const GeneratorSettings s;
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.resolution, 16);
  EXPECT_EQ(s.rate, 44100);
  EXPECT_EQ(s.waveform, kWaveSine);
  ProjektInfo* a = gen::GenerateWaveProject(s, Folder());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->pi_Length, 441000);
  EXPECT_EQ(a->pi_Rate, 44100);
  SampleInfo* t = ListFirstAs<SampleInfo>(&a->pi_Samples);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->si_Channels, 2);
  EXPECT_EQ(t->si_Width, 2);
  const std::string first = a->pi_Name;
  EXPECT_EQ(first.rfind("GENERATOR", 0), 0u) << first;
  // 1000 Hz at -6 dB: 44.1 frames a period, both channels alike.
  const std::vector<float> v = Values(a);
  float peak = 0;
  // Steps over interleaved pairs: 4410 frames are exactly 100 periods of 44.1 frames, enough for a
  // sample to fall close to a crest.
  for (size_t i = 0; i < 2 * 4410; i += 2) {
    ASSERT_EQ(v[i], v[i + 1]) << i;
    peak = std::max(peak, v[i]);
  }
  // -6 dB is a factor of 10^(-6/20) = 0.501, so the peak lies near 16423.
  EXPECT_NEAR(peak, 32768 * std::pow(10.0, -0.3), 2.0);
  // Index 2 * 11 is the left value of frame 11, which sits 11 / 44.1 = 0.249 of a period in, just
  // before the first crest.
  EXPECT_NEAR(v[2 * 11], 32768 * std::pow(10.0, -0.3) * std::sin(2 * M_PI * 11 / 44.1), 1.0);
  // A second one takes another name.
  ProjektInfo* b = gen::GenerateWaveProject(s, Folder());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(std::string(b->pi_Name), first);
}

TEST_F(Generators, Waveforms) {
  struct Case {
    int32_t waveform;
    int32_t level;
    float frequency;
  } cases[] = {{kWaveSquare, 0, 1000}, {kWaveSine, 0, 1000}, {kWaveTriangle, -6, 441}, {kWaveSawUp, 0, 441},
               {kWaveSawDown, 0, 441}, {kWaveNoise, -6, 0},  {kWaveSine, 0, 30000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waveform);
    GeneratorSettings s;
    // With one channel, index i is frame i. The 8820 frames hold 20 whole periods at 441 Hz and
    // 200 at 1000 Hz.
    s.channels = 1;
    s.storage = 1;
    s.length = 8820;
    s.waveform = c.waveform;
    s.level = c.level;
    s.frequency = c.frequency;
    ProjektInfo* p = gen::GenerateWaveProject(s, Folder());
    ASSERT_NE(p, nullptr);
    const std::vector<float> v = Values(p);
    ASSERT_EQ(v.size(), 8820u);
    // The level in dB as a linear gain: 0 gives 1, -6 gives 0.501.
    const float G = static_cast<float>(std::pow(10.0, 0.05 * c.level));
    switch (c.waveform) {
      case kWaveSquare:
        // 22.05 frames a half period: 22 positive, then negative.
        for (int i = 0; i < 22; ++i) ASSERT_EQ(v[i], 32767) << i;
        EXPECT_EQ(v[22], -32767);
        break;
      case kWaveSine:
        // 0 dB reaches 32768 before clipping: its peaks are 32767.
        if (c.frequency == 1000) {
          EXPECT_EQ(*std::max_element(v.begin(), v.end()), 32767);
        }
        if (c.frequency == 30000) {
          // Held below half the rate: 22049 Hz, a period of 2.0000907 frames.
          EXPECT_FLOAT_EQ(gen::HeldFrequency(30000, 44100), 22049.0f);
          // At 22049 Hz a frame advances the phase by just under half a period, so frame 1 is back
          // near zero: 32768 * sin(2 pi / 44100) is about 5. At an unheld 30000 Hz it would be
          // about -29700.
          EXPECT_LT(std::fabs(v[1]), 200);
        }
        break;
      case kWaveTriangle:
        // A period of 100 frames: the peak after a quarter of it.
        EXPECT_NEAR(v[24], 32767 * G, 2);
        EXPECT_NEAR(v[74], -32767 * G, 2);
        // The wave covers 16423 in 25 frames, about 657 a frame. The tolerance of 700 therefore
        // lets the zero crossing fall one frame to either side of frame 50.
        EXPECT_NEAR(v[50], 0, 700);
        break;
      case kWaveSawUp:
      case kWaveSawDown: {
        // Both saws share one set of checks, the falling one being the rising one negated.
        const float sign = c.waveform == kWaveSawUp ? 1.0f : -1.0f;
        EXPECT_NEAR(v[0], -sign * 32767, 1);
        EXPECT_NEAR(v[50], 0, 1);
        // The ramp climbs 2 / 100 of full level a frame from -1, so the last frame of a period
        // reaches -1 + 99 * 0.02 = 0.98 and the jump back follows.
        EXPECT_NEAR(v[99], sign * 32767 * 0.98f, 2);
        break;
      }
      case kWaveNoise: {
        double sum = 0;
        float top = 0;
        for (float x : v) sum += x, top = std::max(top, std::fabs(x));
        // Noise has no fixed values to compare, so its bounds are checked instead: never above the
        // level's peak, at least once above 90 % of it, and a mean near zero.
        EXPECT_LE(top, 32767 * G + 1);
        EXPECT_GT(top, 0.9f * 32767 * G);
        EXPECT_LT(std::fabs(sum / v.size()), 500);
        break;
      }
    }
    CloseProjekt(p, 0);
  }
}

TEST_F(Generators, CancelLeavesNothing) {
  GeneratorSettings s;
  s.length = 100000;
  const int before = Files();
  // Clearing the run flag beforehand makes both generators see a cancelled run. The flag is
  // global: left at 0 it would make later generations fail too. The checks up to its restoring are
  // therefore EXPECTs, which do not leave the test early.
  ProcessRunFlag.store(0);
  EXPECT_EQ(gen::GenerateWaveProject(s, Folder()), nullptr);
  SmpteGeneratorSettings t;
  t.length = 100000;
  EXPECT_EQ(gen::GenerateSmpteProject(t, Folder()), nullptr);
  ProcessRunFlag.store(1);
  EXPECT_EQ(Files(), before);
  // Stricter than the count: any entry at all, a directory included, fails the test and is named.
  for (const auto& e : std::filesystem::directory_iterator(Folder())) ADD_FAILURE() << e.path();
}

// A disk that fills while the tone is written: the generation fails and
// leaves neither a project nor a file, as Cancel does (before, the project
// stayed open, as if made, over a file mostly of silence). Every write of
// a 30 s stereo tone is refused in turn (to the first that is never hit),
// and the time code's too.
TEST_F(Generators, ADiskThatFillsLeavesNoProjectAndNoFile) {
  GeneratorSettings s;
  s.length = 30 * 44100;
  SmpteGeneratorSettings t;
  t.length = 30 * 44100;
  const int before = Files();
  for (int kind = 0; kind < 2; ++kind) {
    // Counts the passes in which a write was refused, so that the test cannot succeed without
    // having met a full disk.
    int hit = 0;
    // The number of writes let through before the refusals begin. It grows until a generation
    // finishes with no write refused, which ends the loop for that kind; larger numbers would only
    // repeat that result.
    for (int passing : {0, 1, 3, 8, 20, 40}) {
      SCOPED_TRACE(testing::Message() << (kind == 0 ? "tone" : "time code") << ", writes before the disk is full: " << passing);
      platform::ScopedWriteFault full(passing);
      ProjektInfo* made = kind == 0 ? gen::GenerateWaveProject(s, Folder()) : gen::GenerateSmpteProject(t, Folder());
      if (platform::WriteFaultsHit() == 0) {
        // Every write went through: a whole project, taken away again.
        ASSERT_NE(made, nullptr);
        // The path has to be taken while the project is still open, because the files are removed
        // by name after closing. Without the removal the time code's passes would start with extra
        // files and miss the count taken before.
        const std::string path = GetProjektFileName(made);
        CloseProjekt(made, 0);
        gen::RemoveGeneratedFiles(path);
        break;
      }
      ++hit;
      EXPECT_EQ(made, nullptr) << "a project was kept over a file the disk refused";
      EXPECT_EQ(Files(), before);
    }
    EXPECT_GT(hit, 0) << "no write was refused";
  }
  for (const auto& e : std::filesystem::directory_iterator(Folder())) ADD_FAILURE() << e.path();
}

// ---- time code ----------------------------------------------------------------------

// A biphase-mark reader: level changes at every bit boundary, and one more
// in the middle of a 1. The frames found between sync words.
std::vector<SmpteTime> ReadLtc(const std::vector<int>& levels, double samplesPerBit) {
  std::vector<int> bits;
  size_t last = 0;
  bool half = false;
  for (size_t i = 1; i < levels.size(); ++i) {
    // Only the sign counts, so the reader depends neither on the level nor on the polarity the
    // code starts with.
    if ((levels[i] > 0) == (levels[i - 1] > 0)) continue;
    const double d = static_cast<double>(i - last);
    last = i;
    // A 0 lasts a whole bit and a 1 is two halves, so three quarters of a bit separates them. At
    // 24 samples a bit the limit is 18: a gap of 24 is a 0, two gaps of 12 make a 1. A long gap
    // also drops a pending half, which brings the reader back into step.
    if (d > 0.75 * samplesPerBit) {
      bits.push_back(0);
      half = false;
    } else if (half) {
      bits.push_back(1);
      half = false;
    } else {
      // The first half of a 1; the bit is stored when the second half ends. A bit is known only by
      // its closing level change, so the one cut off at the end of the recording is never stored
      // and its frame is lost.
      half = true;
    }
  }
  const int sync[16] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
  std::vector<SmpteTime> frames;
  // The window moves on bit by bit, so frames are found at any offset. Starting at 80 keeps a
  // whole frame in front of each sync word, which is its last 16 bits.
  for (size_t end = 80; end <= bits.size(); ++end) {
    bool match = true;
    for (int j = 0; j < 16 && match; ++j) match = bits[end - 16 + j] == sync[j];
    if (!match) continue;
    const int* b = &bits[end - 80];
    // Reads a number stored lowest bit first. Units and tens are separate fields: frame 29 has 9
    // in bits 0 to 3 and 2 in bits 8 and 9.
    auto field = [b](int from, int count) {
      int v = 0;
      for (int j = 0; j < count; ++j) v |= b[from + j] << j;
      return v;
    };
    int ones = 0;
    for (int j = 0; j < 80; ++j) ones += b[j];
    EXPECT_EQ(ones % 2, 0) << "parity";
    frames.push_back({field(48, 4) + 10 * field(56, 2), field(32, 4) + 10 * field(40, 3),
                      field(16, 4) + 10 * field(24, 3), field(0, 4) + 10 * field(8, 2)});
  }
  return frames;
}

// Runs the generator in blocks of one second and joins them, so a break in the code between two
// blocks shows up in the reader. The rate must be above zero, as it is also the loop's step.
std::vector<int> Levels(int32_t code, int32_t rate, const SmpteTime& start, int64_t samples) {
  gen::SmpteLtcGenerator g;
  g.Start(gen::LtcRateOfCode(code).type, rate, start);
  std::vector<uint8_t> bytes(static_cast<size_t>(rate));
  std::vector<int> out;
  for (int64_t done = 0; done < samples; done += rate) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(rate, samples - done));
    g.Fill(done == 0 ? 0 : 1, bytes.data(), n);
    // The bytes hold signed 8-bit samples; times 256 they match the 16-bit scale of a project's
    // values, so -64 becomes -16384.
    for (int32_t i = 0; i < n; ++i) out.push_back(static_cast<int8_t>(bytes[i]) * 256);
  }
  return out;
}

// Numbers a time as if no frame were ever dropped, which is enough to compare two labels:
// 00:09:58:00 at 30 frames is 598 * 30 = 17940. It is not the count of frames played in drop-frame
// code.
int64_t Count(const SmpteTime& t, int fps) {
  return ((int64_t{t.hours} * 60 + t.minutes) * 60 + t.seconds) * fps + t.frames;
}

TEST(SmpteLtc, RatesBitsAndParity) {
  // 25 frames at 48 kHz: 12 samples a half bit; the first sample -16384.
  const std::vector<int> l = Levels(25, 48000, {}, 48000);
  EXPECT_EQ(l[0], -16384);
  std::vector<int> runs;
  for (size_t i = 1, at = 0; i < l.size(); ++i)
    if (l[i] != l[i - 1]) runs.push_back(static_cast<int>(i - at)), at = i;
  // 25 frames of 80 bits are 4000 half bits a second, and 48000 / 4000 = 12 samples. A run is thus
  // one half bit or two; the first two runs are not checked.
  for (size_t i = 2; i < runs.size(); ++i) ASSERT_TRUE(runs[i] == 12 || runs[i] == 24) << i << ": " << runs[i];
  // The half bits are frames * 80 * 2, so 30 frames give 4800 and 24 give 3840. Codes 28 and 29
  // run on a rate raised by 1.001001, 44100 becoming 44144. The unknown code 77 gives the same
  // figures as 25.
  struct Rate {
    int32_t code, rate, effective, halfBits;
  } rates[] = {{28, 44100, 44144, 4800}, {29, 44100, 44144, 4800}, {24, 48000, 48000, 3840},
               {25, 44100, 44100, 4000}, {30, 96000, 96000, 4800}, {77, 44100, 44100, 4000}};
  for (const Rate& r : rates) {
    gen::SmpteLtcGenerator g;
    g.Start(gen::LtcRateOfCode(r.code).type, r.rate, {});
    EXPECT_EQ(g.EffectiveRate(), r.effective) << r.code;
    EXPECT_EQ(g.HalfBitsPerSecond(), r.halfBits) << r.code;
  }
  // 00:00:00:00 needs the parity bit: the sync word alone holds 13 ones.
  uint8_t b[10];
  gen::SmpteLtcGenerator::BuildFrame({}, b);
  // Bit 27 of the frame, counted from the lowest bit of byte 0, raises the 13 ones to an even 14.
  EXPECT_EQ(b[3] & 0x08, 0x08);
  // A rate of 0 does not run for ever.
  gen::SmpteLtcGenerator zero;
  zero.Start(1, 0, {});
  uint8_t some[100];
  zero.Fill(0, some, 100);
  EXPECT_EQ(zero.EffectiveRate(), 44100);
}

// Every frame of the code read back: consecutive, the drop frames skipped
// at the minutes that are not tenths, midnight wrapping.
TEST(SmpteLtc, TheReaderReadsEveryFrame) {
  // Each start lies shortly before the carry it is to test: code 31 crosses into minute 1, where
  // frames 0 and 1 are skipped, code 29 into minute 10, where none are, and code 25 passes
  // midnight.
  struct Case {
    int32_t code, rate;
    SmpteTime start;
    int seconds;
    int fps;
    bool drop;
  } cases[] = {{31, 44100, {0, 0, 58, 0}, 4, 30, true},  {29, 48000, {0, 9, 58, 0}, 4, 30, true},
               {25, 44100, {23, 59, 58, 0}, 4, 25, false}, {24, 48000, {1, 2, 3, 4}, 3, 24, false},
               {28, 44100, {0, 0, 0, 0}, 3, 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const gen::LtcRate r = gen::LtcRateOfCode(c.code);
    // Works out the raised rate independently of the generator. For 44100 it is 44144, which makes
    // a bit 2 * 44144 / 4800 = 18.4 samples long.
    const double effective = r.pulledDown ? std::floor(c.rate * 1.001001001001001 + 0.5) : c.rate;
    const std::vector<int> l = Levels(c.code, c.rate, c.start, static_cast<int64_t>(c.seconds) * c.rate);
    const std::vector<SmpteTime> f = ReadLtc(l, 2.0 * effective / r.halfBitsPerSecond);
    // Allows a second's worth of frames to be missing, since the recording may end inside a frame.
    ASSERT_GE(f.size(), static_cast<size_t>((c.seconds - 1) * c.fps));
    EXPECT_EQ(Count(f[0], c.fps), Count(c.start, c.fps));
    bool sawDrop = false, sawMidnight = false;
    for (size_t i = 1; i < f.size(); ++i) {
      // The expected time is the previous frame read plus one, with each carry done by hand, so a
      // skipped or repeated frame fails where it happens.
      SmpteTime want = f[i - 1];
      if (++want.frames >= c.fps) {
        want.frames = 0;
        if (++want.seconds >= 60) {
          want.seconds = 0;
          if (++want.minutes >= 60) {
            want.minutes = 0;
            if (++want.hours > 23) {
              want.hours = 0;
              sawMidnight = true;
            }
          }
          // Reached only when the seconds carry into a new minute: 00:00:59:29 is followed by
          // 00:01:00:02, but 00:09:59:29 by 00:10:00:00.
          if (c.drop && want.minutes % 10 != 0) {
            want.frames = 2;
            sawDrop = true;
          }
        }
      }
      ASSERT_EQ(Count(f[i], c.fps), Count(want, c.fps))
          << i << ": " << f[i].hours << ":" << f[i].minutes << ":" << f[i].seconds << ":" << f[i].frames;
    }
    // Makes sure the run got as far as the drop; otherwise the comparisons above would pass
    // without having tested it.
    if (c.code == 31) {
      EXPECT_TRUE(sawDrop);
    }
    if (c.code == 25) {
      EXPECT_TRUE(sawMidnight);
    }
  }
}

TEST_F(Generators, SmpteProjectHoldsTheCode) {
  SmpteGeneratorSettings s;
  s.code = 25;
  s.rate = 48000;
  s.length = 3 * 48000;
  ProjektInfo* p = gen::GenerateSmpteProject(s, Folder());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->pi_Name).rfind("SMPTEGENERATOR", 0), 0u);
  const std::vector<float> v = Values(p);
  ASSERT_EQ(v.size(), 3u * 48000);
  EXPECT_EQ(v[0], -16384);
  std::vector<int> l(v.begin(), v.end());
  // 48000 samples over 25 * 80 bits a second give 24 samples a bit.
  const std::vector<SmpteTime> f = ReadLtc(l, 24.0);
  // Three seconds hold 75 frames; the margin covers the last one, which has no closing level
  // change.
  ASSERT_GE(f.size(), 70u);
  // The default start is zero, so frame i must carry the number i, through the carries into
  // seconds 1 and 2.
  for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(Count(f[i], 25), static_cast<int64_t>(i)) << i;
}

}  // namespace
