// The exchange of two tracks' runs against std::swap_ranges and a fresh
// overview build, over random starts and lengths drawn towards the
// overview units' and the pages' ends, with the values whose order or bits
// could change an entry (NaN, zeros of both signs, infinities, denormals,
// units of one value), for every width and both register widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/services/edit_copyrange.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

// Builds two samples of random content, exchanges a run of values between them with
// SwapSampleValuesCounted, and checks both the values and the overview afterwards. The helpers
// prepare a wave whose overview fits its values and read values or overview entries back as raw
// bytes, so comparisons are by bit pattern. The expected values come from copies taken before the
// exchange, the expected overview from a rebuild over the exchanged values. That rebuild
// overwrites the stored overview, so the stored entries have to be read first.
class ExchangeRandomTest : public edittest::EditTest {
 protected:
  // A wave of `frames` whose units are each of one random kind.
  ProjektInfo* Random(const char* name, int64_t frames, int bits, bool stereo, std::mt19937& rng) {
    ProjektInfo* p = Wave(name, frames, 44100, bits, kSiRam | (stereo ? kSiStereo : kSiMono), 1);
    if (p == nullptr) return nullptr;
    SampleInfo* s = GetProjektSample(p, 0);
    const int64_t n = s->si_Size;
    const int32_t w = s->si_Width;
    const int64_t unit = stereo ? 256 : 128;
    std::vector<uint8_t> bytes(static_cast<size_t>(n * w));
    std::uniform_int_distribution<int> kindOf(0, 9), any(-32768, 32767);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    for (int64_t first = 0; first < n; first += unit) {
      const int64_t end = std::min(n, first + unit);
      const int kind = kindOf(rng);
      // Lies in the unit even when the last one is cut short, as end - first is at least 1 here.
      const int64_t at = first + static_cast<int64_t>(rng() % static_cast<uint32_t>(end - first));
      const float same = noise(rng);
      const int16_t same16 = static_cast<int16_t>(any(rng));
      for (int64_t i = first; i < end; ++i) {
        float f = noise(rng);
        int v = any(rng);
        switch (kind) {
          case 1: f = i == first ? nan : f, v = i == first ? -32768 : v; break;
          case 2: f = i == at ? nan : f, v = i == at ? 32767 : v; break;
          // For 8 bits only the low byte of v is kept, so 32767 is stored as 255 and the -32768 of
          // case 1 as 0.
          case 3: f = ((i ^ first) & 1) ? 0.0f : -0.0f, v = 0; break;
          // Units start at an even index, so in stereo one channel gets only -0.0f and the other
          // only 0.0f, while a mono unit mixes both signs. Case 4 turns the signs round.
          case 4: f = ((i ^ first) & 1) ? -0.0f : 0.0f, v = 0; break;
          case 5: f = same, v = same16; break;
          // With a single value throughout, the smallest and the largest of the unit are equal.
          case 6: f = i == at ? inf : (i == first ? -inf : f); break;
          case 7: f = (i & 1 ? -1.0f : 1.0f) * tiny * static_cast<float>(i & 7), v = -(v & 0xFF); break;
          // Runs through 0, -1, 2, -3, 4, -5, 6, -7 times the smallest denormal; code that flushes
          // denormals to zero would lose them.
          case 8: f = -std::fabs(f) - 0.5f, v = -1 - (v & 0x7FFF); break;
          // Floats fall between -1.5 and -0.5 and integers between -32768 and -1, so an extreme
          // that wrongly starts from zero would show.
          default: break;
        }
        const size_t o = static_cast<size_t>(i * w);
        if (bits == 8) {
          bytes[o] = static_cast<uint8_t>(v);
        } else if (bits == 16) {
          const int16_t x = static_cast<int16_t>(v);
          std::memcpy(&bytes[o], &x, 2);
        } else {
          std::memcpy(&bytes[o], &f, 4);
        }
      }
    }
    EXPECT_TRUE(WriteSampleValues(s, 0, bytes.data(), n * w));
    (void)Rebuilt(s);
    return p;
  }

  static std::vector<uint8_t> Values(SampleInfo* s) {
    std::vector<uint8_t> bytes(static_cast<size_t>(s->si_Size * s->si_Width));
    EXPECT_TRUE(ReadSampleValues(s, 0, bytes.data(), static_cast<int64_t>(bytes.size())));
    return bytes;
  }
  static std::vector<uint8_t> Stored(SampleInfo* s) {
    SampleInfo* peak = s->si_Peak;
    std::vector<uint8_t> bytes(static_cast<size_t>(peak->si_Size * peak->si_Width));
    EXPECT_TRUE(ReadSampleValues(peak, 0, bytes.data(), static_cast<int64_t>(bytes.size())));
    return bytes;
  }
  static std::vector<uint8_t> Rebuilt(SampleInfo* s) {
    const std::vector<uint8_t> values = Values(s);
    UpdatePeaksFromBuffer(s, 0, s->si_Size, values.data());
    return Stored(s);
  }
  // Returns the index of the first differing entry, -1 if all agree, or -2 if the sizes differ.
  // Afterwards the sample holds the rebuilt overview, so a second call can't find the same error
  // again.
  static int64_t FirstWrongEntry(SampleInfo* s) {
    const std::vector<uint8_t> stored = Stored(s), rebuilt = Rebuilt(s);
    if (stored.size() != rebuilt.size()) return -2;
    const int32_t w = s->si_Peak->si_Width;
    for (size_t i = 0; i < stored.size(); i += static_cast<size_t>(w)) {
      if (std::memcmp(&stored[i], &rebuilt[i], static_cast<size_t>(w)) != 0) return static_cast<int64_t>(i) / w;
    }
    return -1;
  }
};

TEST_F(ExchangeRandomTest, RandomRunsMatchSwapRangesAndAFreshOverview) {
  struct Restore {
    // A destructor also runs when ASSERT_TRUE leaves the test early, so later tests don't inherit
    // the narrow setting.
    ~Restore() { AllowWideExchange(true); }
  } restore;
  // Enough runs that every kind of unit meets every place of a unit's end
  // in a vector and a line on both sides; a few hundred a width.
  const int kRounds = 40;
  int failures = 0;
  for (const bool wide : {true, false}) {
    AllowWideExchange(wide);
    for (const int bits : {8, 16, 32}) {
      for (const bool stereo : {false, true}) {
        // Each combination has its own seed, for example 32 to 35 for the four 8-bit ones, so its
        // runs don't depend on the others.
        std::mt19937 rng(static_cast<uint32_t>(bits * 4 + stereo * 2 + wide));
        const int32_t w = bits / 8;
        const int64_t ch = stereo ? 2 : 1;
        const int64_t unit = 128 * ch;
        const int64_t page = SamplePageSize / w;
        // At 20 failed rounds this condition ends the remaining combinations too.
        for (int round = 0; round < kRounds && failures < 20; ++round) {
          // Both bounds are included.
          auto pick = [&rng](int64_t lo, int64_t hi) {
            return lo + static_cast<int64_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
          };
          // Starts in values; a stereo run mostly on frames.
          int64_t aStart = pick(0, 300), bStart = pick(0, 300);
          // Rounds down to a unit's start: 300 becomes 256, and anything below one unit becomes 0.
          if (pick(0, 7) == 0) aStart = aStart / unit * unit;
          if (pick(0, 7) == 0) bStart = bStart / unit * unit;
          if (stereo && pick(0, 9) != 0) aStart &= ~int64_t{1}, bStart &= ~int64_t{1};
          int64_t count = 0;
          switch (pick(0, 3)) {
            case 0: count = pick(1, 200000); break;
            // Puts side a's end within 3 values of a unit's end. In mono, aStart 200 with 2 units
            // and +1 gives 256 + 1 - 72 = 185, so the run ends at 385, one past 3 * 128.
            case 1: count = pick(1, 40) * unit + pick(-3, 3) - aStart % unit; break;
            // Puts the end of one side, chosen at random, within 70 values of a page's end.
            case 2: count = pick(1, 3) * page + pick(-70, 70) - (pick(0, 1) ? aStart : bStart); break;
            default: count = pick(1, 1000); break;
          }
          // The subtractions above can go below 1: one mono unit, -3 and a remainder of 127 give
          // -2.
          count = std::clamp<int64_t>(count, 1, 200000);
          // Rounds up to whole frames; the upper limit is even, so it still holds.
          if (stereo && pick(0, 9) != 0) count = (count + 1) & ~int64_t{1};
          // The extra frame covers an odd end: in stereo, start 3 and count 4 end at 7, and 7 / 2
          // + 1 = 4 frames hold 8 values.
          const int64_t aFrames = (aStart + count) / ch + 1 + pick(0, 300);
          const int64_t bFrames = (bStart + count) / ch + 1 + pick(0, 300);
          SCOPED_TRACE(testing::Message() << (wide ? "256" : "128") << "-bit registers, " << bits << "-bit "
                                          << (stereo ? "stereo" : "mono") << " values " << aStart << "/" << bStart
                                          << " for " << count << " of " << aFrames << "/" << bFrames << " frames");
          ProjektInfo* pa = Random("side a", aFrames, bits, stereo, rng);
          ProjektInfo* pb = Random("side b", bFrames, bits, stereo, rng);
          ASSERT_TRUE(pa && pb);
          SampleInfo* a = GetProjektSample(pa, 0);
          SampleInfo* b = GetProjektSample(pb, 0);
          std::vector<uint8_t> wantA = Values(a), wantB = Values(b);
          // The vectors hold bytes, hence the factor w on each position.
          std::swap_ranges(wantA.begin() + aStart * w, wantA.begin() + (aStart + count) * w,
                           wantB.begin() + bStart * w);
          int64_t done = 0;
          EXPECT_EQ(SwapSampleValuesCounted(a, aStart, b, bStart, count, kCuttingTextId, &done), 1);
          EXPECT_EQ(done, count);
          const bool valuesA = Values(a) == wantA, valuesB = Values(b) == wantB;
          // Kept in variables because the call replaces the overview it checks.
          const int64_t entryA = FirstWrongEntry(a), entryB = FirstWrongEntry(b);
          EXPECT_TRUE(valuesA) << "side a's values";
          EXPECT_TRUE(valuesB) << "side b's values";
          EXPECT_EQ(entryA, -1) << "side a's overview";
          EXPECT_EQ(entryB, -1) << "side b's overview";
          failures += !valuesA || !valuesB || entryA != -1 || entryB != -1;
          CloseProjekt(pa, 0);
          CloseProjekt(pb, 0);
        }
      }
    }
  }
}

}  // namespace
}  // namespace rx
