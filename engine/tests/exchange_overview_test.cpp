// The first overview level made inside the exchange of an undo or redo:
// after each step it must hold what the overview writer makes afresh from
// the values, for runs that start and end off the overview's units (the
// partial units take the untouched values around the run), 8-bit, 16-bit and
// float, mono and stereo, with the values whose order could change an
// entry (NaN, zeros of both signs, infinities, denormals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/edit/range_commands.h"
#include "engine/services/edit_copyrange.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

class ExchangeOverviewTest : public edittest::EditTest {
 protected:
  // A RAM wave of `frames` whose values are noise around zero, with a unit
  // that starts with a NaN, one with a NaN inside, one of zeros of both
  // signs that starts with -0, and a negative-only unit.
  ProjektInfo* Noisy(const char* name, int64_t frames, int bits, bool stereo) {
    ProjektInfo* p = Wave(name, frames, 44100, bits, kSiRam | (stereo ? kSiStereo : kSiMono), 1);
    if (p == nullptr) return nullptr;
    SampleInfo* s = GetProjektSample(p, 0);
    const int64_t n = s->si_Size;
    const int64_t unit = stereo ? 256 : 128;
    uint32_t seed = 7;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 16) & 0x7FFF) - 0x4000;
    };
    if (bits == 16) {
      std::vector<int16_t> v(static_cast<size_t>(n));
      for (auto& x : v) x = static_cast<int16_t>(next());
      for (int64_t i = 3 * unit; i < 4 * unit && i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(-1 - (i & 15));
      if (n > 1) v[1] = -32768;
      EXPECT_TRUE(WriteSampleValues(s, 0, v.data(), n * 2));
    } else {
      std::vector<float> v(static_cast<size_t>(n));
      for (auto& x : v) x = static_cast<float>(next()) / 16384.0f;
      const float nan = std::numeric_limits<float>::quiet_NaN();
      auto put = [&](int64_t i, float x) {
        if (i < n) v[static_cast<size_t>(i)] = x;
      };
      put(unit, nan);
      put(2 * unit + 37, nan);
      for (int64_t i = 4 * unit; i < 5 * unit; ++i) put(i, (i & 1) ? 0.0f : -0.0f);
      for (int64_t i = 3 * unit; i < 4 * unit; ++i) put(i, -0.25f - static_cast<float>(i & 7));
      EXPECT_TRUE(WriteSampleValues(s, 0, v.data(), n * 4));
    }
    return p;
  }

  // Like Noisy, over a wave long enough to cross its pages, with the
  // special units repeated through it: of five units one starts with a NaN,
  // the next holds one inside, the next is zeros of both signs from -0, the
  // next negative only, the last noise; so units of every kind start and
  // end on both sides of the pages (a page holds a power of two units) and
  // at every place in a line.
  ProjektInfo* Patterned(const char* name, int64_t frames, int bits, bool stereo) {
    ProjektInfo* p = Noisy(name, frames, bits, stereo);
    if (p == nullptr) return nullptr;
    SampleInfo* s = GetProjektSample(p, 0);
    const int64_t n = s->si_Size;
    const int64_t unit = stereo ? 256 : 128;
    const int32_t w = s->si_Width;
    std::vector<uint8_t> bytes(static_cast<size_t>(n * w));
    EXPECT_TRUE(ReadSampleValues(s, 0, bytes.data(), n * w));
    auto put = [&](int64_t i, float f, int16_t v) {
      if (bits == 16) {
        std::memcpy(&bytes[static_cast<size_t>(i * 2)], &v, 2);
      } else {
        std::memcpy(&bytes[static_cast<size_t>(i * 4)], &f, 4);
      }
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int64_t u = 0; u * unit < n; ++u) {
      const int64_t first = u * unit, end = std::min(n, first + unit);
      switch (u % 5) {
        case 0: put(first, nan, -32768); break;
        case 1: put(first + (u % 97) % (end - first), nan, 32767); break;
        case 2:
          for (int64_t i = first; i < end; ++i) put(i, (i & 1) ? 0.0f : -0.0f, 0);
          break;
        case 3:
          for (int64_t i = first; i < end; ++i)
            put(i, -0.25f - static_cast<float>(i & 7), static_cast<int16_t>(-1 - (i & 15)));
          break;
        default: break;
      }
    }
    EXPECT_TRUE(WriteSampleValues(s, 0, bytes.data(), n * w));
    return p;
  }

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
      const int64_t at = first + static_cast<int64_t>(rng() % static_cast<uint32_t>(end - first));
      const float same = noise(rng);
      const int16_t same16 = static_cast<int16_t>(any(rng));
      for (int64_t i = first; i < end; ++i) {
        float f = noise(rng);
        int v = any(rng);
        switch (kind) {
          case 1: f = i == first ? nan : f, v = i == first ? -32768 : v; break;
          case 2: f = i == at ? nan : f, v = i == at ? 32767 : v; break;
          case 3: f = ((i ^ first) & 1) ? 0.0f : -0.0f, v = 0; break;
          case 4: f = ((i ^ first) & 1) ? -0.0f : 0.0f, v = 0; break;
          case 5: f = same, v = same16; break;
          case 6: f = i == at ? inf : (i == first ? -inf : f); break;
          case 7: f = (i & 1 ? -1.0f : 1.0f) * tiny * static_cast<float>(i & 7), v = -(v & 0xFF); break;
          case 8: f = -std::fabs(f) - 0.5f, v = -1 - (v & 0x7FFF); break;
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

  // The tests that keep the exchange to 128-bit registers give the wide
  // ones back however they end.
  struct WideExchangeBack {
    ~WideExchangeBack() { AllowWideExchange(true); }
  };

  static std::vector<uint8_t> Values(SampleInfo* s) {
    std::vector<uint8_t> bytes(static_cast<size_t>(s->si_Size * s->si_Width));
    EXPECT_TRUE(ReadSampleValues(s, 0, bytes.data(), static_cast<int64_t>(bytes.size())));
    return bytes;
  }

  // Two sides of an exchange made from one kind of wave: different values
  // (b's backwards), and each with the overview of its values.
  static void MakeSides(SampleInfo* a, SampleInfo* b) {
    const int32_t w = b->si_Width;
    const std::vector<uint8_t> v = Values(b);
    std::vector<uint8_t> r(v.size());
    for (size_t i = 0; i < v.size(); i += static_cast<size_t>(w))
      std::memcpy(&r[v.size() - w - i], &v[i], static_cast<size_t>(w));
    EXPECT_TRUE(WriteSampleValues(b, 0, r.data(), static_cast<int64_t>(r.size())));
    (void)Rebuilt(a);
    (void)Rebuilt(b);
  }

  static std::vector<uint8_t> Stored(SampleInfo* s) {
    SampleInfo* peak = s->si_Peak;
    std::vector<uint8_t> bytes(static_cast<size_t>(peak->si_Size * peak->si_Width));
    EXPECT_TRUE(ReadSampleValues(peak, 0, bytes.data(), static_cast<int64_t>(bytes.size())));
    return bytes;
  }
  // The overview the writer makes from the values now, in place of the
  // stored one.
  static std::vector<uint8_t> Rebuilt(SampleInfo* s) {
    std::vector<uint8_t> values(static_cast<size_t>(s->si_Size * s->si_Width));
    EXPECT_TRUE(ReadSampleValues(s, 0, values.data(), static_cast<int64_t>(values.size())));
    UpdatePeaksFromBuffer(s, 0, s->si_Size, values.data());
    return Stored(s);
  }
  // The first entry where the stored overview differs from the rebuilt
  // one (the rebuilt one then stands), -1 for none.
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

// An effect over the range, then undo and redo twice: each state's overview
// is the one its values give, and the undo gives back the overview of before.
TEST_F(ExchangeOverviewTest, UndoAndRedoLeaveTheOverviewOfTheValues) {
  const int64_t kFrames = 3000;
  for (const int bits : {16, 32}) {
    for (const bool stereo : {false, true}) {
      for (const int64_t start : {0, 1, 127, 128, 129}) {
        // Ends mid-unit, on a unit, and at the wave's end (itself mid-unit).
        for (const int64_t length : {int64_t{1}, int64_t{200}, 1000 - start % 128, kFrames - start}) {
          SCOPED_TRACE(testing::Message() << bits << "-bit " << (stereo ? "stereo" : "mono") << " from " << start
                                          << " for " << length);
          ProjektInfo* p = Noisy("exchange", kFrames, bits, stereo);
          ASSERT_NE(p, nullptr);
          SampleInfo* s = GetProjektSample(p, 0);
          ASSERT_NE(s->si_Peak, nullptr);
          const std::vector<uint8_t> before = Rebuilt(s);
          p->pi_RangeInfo.ri_Left = start;
          p->pi_RangeInfo.ri_Right = start + length;
          ASSERT_EQ(ScaleRangeAmplitude(p, -1), EditOutcome::kDone);
          ASSERT_EQ(FirstWrongEntry(s), -1) << "after the edit";
          const std::vector<uint8_t> edited = Stored(s);
          for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            ASSERT_EQ(UndoRangeStep(p), 1);
            EXPECT_EQ(FirstWrongEntry(s), -1) << "undo";
            EXPECT_EQ(Stored(s), before) << "undo";
            ASSERT_EQ(RedoRangeStep(p), 1);
            EXPECT_EQ(FirstWrongEntry(s), -1) << "redo";
            EXPECT_EQ(Stored(s), edited) << "redo";
          }
          CloseProjekt(p, 0);
        }
      }
    }
  }
}

// The exchange between two tracks at starts off the units on both sides
// (the undo copy always starts on one), each side's overview after it
// against the one made afresh.
TEST_F(ExchangeOverviewTest, AnExchangeOffTheUnitsOnBothSidesMakesBothOverviews) {
  struct Case {
    int64_t aStart, bStart, count;  // frames
  };
  const Case cases[] = {{3, 130, 1000}, {255, 1, 1201}, {129, 127, 64}, {0, 5, 2600}, {200, 200, 17}};
  // A stereo run that starts on a frame's right value (the lanes would take
  // the channels for each other): values, not frames.
  const Case halfFrames[] = {{0, 3, 2001}, {5, 130, 257}};
  for (const int bits : {16, 32}) {
    for (const bool stereo : {false, true}) {
      std::vector<std::pair<Case, bool>> runs;
      for (const Case& c : cases) runs.emplace_back(c, true);
      if (stereo) {
        for (const Case& c : halfFrames) runs.emplace_back(c, false);
      }
      for (const auto& [c, inFrames] : runs) {
        SCOPED_TRACE(testing::Message() << bits << "-bit " << (stereo ? "stereo" : "mono") << " " << c.aStart << "/"
                                        << c.bStart << " for " << c.count);
        ProjektInfo* pa = Noisy("side a", 2500, bits, stereo);
        ProjektInfo* pb = Noisy("side b", 2700, bits, stereo);
        ASSERT_TRUE(pa && pb);
        SampleInfo* a = GetProjektSample(pa, 0);
        SampleInfo* b = GetProjektSample(pb, 0);
        MakeSides(a, b);
        int64_t done = 0;
        const int64_t ch = stereo && inFrames ? 2 : 1;
        ASSERT_EQ(SwapSampleValuesCounted(a, c.aStart * ch, b, c.bStart * ch, c.count * ch, kCuttingTextId, &done), 1);
        EXPECT_GT(done, 0);
        EXPECT_EQ(FirstWrongEntry(a), -1) << "side a";
        EXPECT_EQ(FirstWrongEntry(b), -1) << "side b";
        CloseProjekt(pa, 0);
        CloseProjekt(pb, 0);
      }
    }
  }
}

// Runs of a few pages between two tracks: the exchange goes page by page,
// so both sides' units are also left and taken up again at the pages' ends
// of either side, and a unit's end falls at every place in a line, on both
// sides in one line or on a line's end. The values are exchanged byte for
// byte and each side's overview is the one made afresh.
TEST_F(ExchangeOverviewTest, LongExchangesKeepValuesAndOverviewsAcrossPages) {
  struct Case {
    int64_t aStart, bStart, count;  // frames
  };
  const Case cases[] = {
      {1, 0, 70000},      // the undo copy's run from its start, the track's a frame in
      {0, 1, 69999},      // the way back
      {127, 129, 65601},  // both off the units, ends in different lines
      {200, 200, 66000},  // both off the units, ends in the same line
      {3, 16, 70001},     // a page of b ends on a whole line, at a unit's end
      {64, 1, 70100},
  };
  // The 128-bit registers are what a processor without AVX2 gets.
  WideExchangeBack restore;
  for (const bool wide : {true, false}) {
    AllowWideExchange(wide);
    for (const int bits : {16, 32}) {
      for (const bool stereo : {false, true}) {
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message() << (wide ? "256" : "128") << "-bit registers, " << bits << "-bit "
                                          << (stereo ? "stereo" : "mono") << " " << c.aStart << "/" << c.bStart
                                          << " for " << c.count);
          ProjektInfo* pa = Patterned("side a", 72000, bits, stereo);
          ProjektInfo* pb = Patterned("side b", 73000, bits, stereo);
          ASSERT_TRUE(pa && pb);
          SampleInfo* a = GetProjektSample(pa, 0);
          SampleInfo* b = GetProjektSample(pb, 0);
          MakeSides(a, b);
          const int32_t w = a->si_Width;
          const int64_t ch = stereo ? 2 : 1;
          std::vector<uint8_t> wantA = Values(a), wantB = Values(b);
          std::swap_ranges(wantA.begin() + c.aStart * ch * w, wantA.begin() + (c.aStart + c.count) * ch * w,
                           wantB.begin() + c.bStart * ch * w);
          int64_t done = 0;
          ASSERT_EQ(SwapSampleValuesCounted(a, c.aStart * ch, b, c.bStart * ch, c.count * ch, kCuttingTextId, &done),
                    1);
          EXPECT_EQ(done, c.count * ch);
          EXPECT_TRUE(Values(a) == wantA) << "side a's values";
          EXPECT_TRUE(Values(b) == wantB) << "side b's values";
          EXPECT_EQ(FirstWrongEntry(a), -1) << "side a";
          EXPECT_EQ(FirstWrongEntry(b), -1) << "side b";
          CloseProjekt(pa, 0);
          CloseProjekt(pb, 0);
        }
      }
    }
  }
}

// A run that starts less than a 16-byte vector before its unit's end on one
// side, in 128-bit registers: the unit's last values come from the other
// side, and the one it ends on is its largest, so an entry made from the
// values before the run alone is wrong.
TEST_F(ExchangeOverviewTest, AUnitEndingInTheRunsFirstVectorTakesItsValues) {
  struct Case {
    int bits;
    bool stereo;
    int64_t aStart;  // values: 1 to 7 before a unit's end
  };
  const Case cases[] = {{32, false, 127}, {32, false, 125}, {32, true, 254}, {32, true, 510},
                        {16, false, 121}, {16, false, 255}, {16, true, 250}, {16, true, 254}};
  WideExchangeBack restore;
  AllowWideExchange(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << "-bit " << (c.stereo ? "stereo" : "mono") << " from " << c.aStart);
    ProjektInfo* pa = Wave("side a", 1000, 44100, c.bits, kSiRam | (c.stereo ? kSiStereo : kSiMono), 1);
    ProjektInfo* pb = Wave("side b", 1000, 44100, c.bits, kSiRam | (c.stereo ? kSiStereo : kSiMono), 1);
    ASSERT_TRUE(pa && pb);
    SampleInfo* a = GetProjektSample(pa, 0);
    SampleInfo* b = GetProjektSample(pb, 0);
    const int64_t n = a->si_Size, unit = c.stereo ? 256 : 128;
    const int64_t last = (c.aStart / unit + 1) * unit - 1;  // a's unit's last value
    const int32_t w = a->si_Width;
    std::vector<uint8_t> va(static_cast<size_t>(n * w)), vb(va.size());
    for (int64_t i = 0; i < n; ++i) {
      const bool peak = i == last - c.aStart;
      if (c.bits == 16) {
        const int16_t x = 1000, y = peak ? 30000 : 2000;
        std::memcpy(&va[static_cast<size_t>(i * 2)], &x, 2);
        std::memcpy(&vb[static_cast<size_t>(i * 2)], &y, 2);
      } else {
        const float x = 0.1f, y = peak ? 0.9f : 0.2f;
        std::memcpy(&va[static_cast<size_t>(i * 4)], &x, 4);
        std::memcpy(&vb[static_cast<size_t>(i * 4)], &y, 4);
      }
    }
    ASSERT_TRUE(WriteSampleValues(a, 0, va.data(), n * w));
    ASSERT_TRUE(WriteSampleValues(b, 0, vb.data(), n * w));
    (void)Rebuilt(a);
    (void)Rebuilt(b);
    int64_t done = 0;
    ASSERT_EQ(SwapSampleValuesCounted(a, c.aStart, b, 0, 600, kCuttingTextId, &done), 1);
    EXPECT_EQ(FirstWrongEntry(a), -1) << "side a";
    EXPECT_EQ(FirstWrongEntry(b), -1) << "side b";
    CloseProjekt(pa, 0);
    CloseProjekt(pb, 0);
  }
}

// Random runs between two tracks, starts on both sides and lengths drawn
// towards the units' and the pages' ends, of every width and both register
// widths, over units of the values whose order or bits could change an
// entry: both sides' values against std::swap_ranges, their overviews
// against the ones made afresh.
TEST_F(ExchangeOverviewTest, RandomRunsMatchSwapRangesAndAFreshOverview) {
  WideExchangeBack restore;
  // Enough runs that every kind of unit meets every place of a unit's end
  // in a vector and a line on both sides; a few hundred a width.
  const int kRounds = 40;
  int failures = 0;
  for (const bool wide : {true, false}) {
    AllowWideExchange(wide);
    for (const int bits : {8, 16, 32}) {
      for (const bool stereo : {false, true}) {
        std::mt19937 rng(static_cast<uint32_t>(bits * 4 + stereo * 2 + wide));
        const int32_t w = bits / 8;
        const int64_t ch = stereo ? 2 : 1;
        const int64_t unit = 128 * ch;
        const int64_t page = SamplePageSize / w;
        for (int round = 0; round < kRounds && failures < 20; ++round) {
          auto pick = [&rng](int64_t lo, int64_t hi) {
            return lo + static_cast<int64_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
          };
          // Starts in values; a stereo run mostly on frames.
          int64_t aStart = pick(0, 300), bStart = pick(0, 300);
          if (pick(0, 7) == 0) aStart = aStart / unit * unit;
          if (pick(0, 7) == 0) bStart = bStart / unit * unit;
          if (stereo && pick(0, 9) != 0) aStart &= ~int64_t{1}, bStart &= ~int64_t{1};
          int64_t count = 0;
          switch (pick(0, 3)) {
            case 0: count = pick(1, 200000); break;
            case 1: count = pick(1, 40) * unit + pick(-3, 3) - aStart % unit; break;
            case 2: count = pick(1, 3) * page + pick(-70, 70) - (pick(0, 1) ? aStart : bStart); break;
            default: count = pick(1, 1000); break;
          }
          count = std::clamp<int64_t>(count, 1, 200000);
          if (stereo && pick(0, 9) != 0) count = (count + 1) & ~int64_t{1};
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
          std::swap_ranges(wantA.begin() + aStart * w, wantA.begin() + (aStart + count) * w,
                           wantB.begin() + bStart * w);
          int64_t done = 0;
          EXPECT_EQ(SwapSampleValuesCounted(a, aStart, b, bStart, count, kCuttingTextId, &done), 1);
          EXPECT_EQ(done, count);
          const bool valuesA = Values(a) == wantA, valuesB = Values(b) == wantB;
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
