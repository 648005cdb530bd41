#include "effects/dsp/designer_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <vector>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/fft_restoration.h"
#include "effects/tests/dsp_alloc_probe.h"

namespace {

constexpr int32_t kN = 1024;

TEST(SpectralEditRecords, ParsedFieldByFieldFromLittleEndianBytes) {
  // start 1000, end 5000, offline 70000/80000, high 8000.0 Hz and low
  // 500.0 Hz as 64-bit floats, amount 0.5, calculated 0 with junk in the
  // three reserved bytes, kind 2, in use 1, threshold 0.25, word 13 junk.
  const uint8_t bytes[kSpectralEditRecordBytes] = {
      0xe8, 0x03, 0x00, 0x00, 0x88, 0x13, 0x00, 0x00, 0x70, 0x11, 0x01, 0x00, 0x80, 0x38, 0x01, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xbf, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x7f, 0x40,
      0x00, 0x00, 0x00, 0x3f, 0x00, 0xff, 0xff, 0xff, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x80, 0x3e, 0xff, 0xff, 0xff, 0xff};
  const SpectralEditRecord r = ParseSpectralEditRecord(bytes);
  EXPECT_EQ(r.start, 1000);
  EXPECT_EQ(r.end, 5000);
  EXPECT_EQ(r.offlineStart, 70000);
  EXPECT_EQ(r.offlineEnd, 80000);
  EXPECT_EQ(r.highHz, 8000.0f);
  EXPECT_EQ(r.lowHz, 500.0f);
  EXPECT_EQ(r.amount, 0.5f);
  EXPECT_EQ(r.muted, 0);
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.inUse, 1);
  EXPECT_EQ(r.threshold, 0.25f);
}

SpectralEditRecord Record(int32_t start, int32_t end, int32_t kind, int32_t inUse = 1, int32_t muted = 0) {
  SpectralEditRecord r;
  r.start = start;
  r.end = end;
  r.offlineStart = start + 100000;
  r.offlineEnd = end + 100000;
  r.lowHz = 100.7f;
  r.highHz = 9000.2f;
  r.kind = kind;
  r.inUse = inUse;
  r.muted = muted;
  return r;
}

TEST(SpectralEditRecords, FindTheEditThatStartsWithinTheWindow) {
  const std::vector<SpectralEditRecord> list = {Record(3000, 4000, 4, 0), Record(3100, 4100, 5, 1, 1),
                                                Record(3200, 4200, 6), Record(9000, 9900, 1), Record(0, 100, 2)};
  struct Case {
    int64_t base, position;
    bool offline, found;
    int32_t start, end, kind;
  } cases[] = {
      {0, 1200, false, true, 3200, 4200, 6},   // in use, not muted, within [1200, 3248]
      {0, 3300, false, false, 0, 0, 2},        // none: the last record in use gives the parameters
      {1000, 200, false, true, 2200, 3200, 6}, // the base offset moves the records
      {0, 101200, true, true, 103200, 104200, 6},
  };
  for (const Case& c : cases) {
    const FoundSpectralEdit f = FindSpectralEdit(list.data(), list.size(), c.base, c.position, kN / 2 * 4, c.offline);
    EXPECT_EQ(f.found, c.found) << c.position;
    EXPECT_EQ(f.parameters.kind, c.kind) << c.position;
    if (!c.found) continue;
    EXPECT_EQ(f.start, c.start);
    EXPECT_EQ(f.end, c.end);
    EXPECT_EQ(f.parameters.low, 100);
    EXPECT_EQ(f.parameters.high, 9000);
  }
  const FoundSpectralEdit none = FindSpectralEdit(nullptr, 0, 0, 0, 2048, false);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.parameters.kind, -1);
  EXPECT_EQ(none.parameters.amount, 1.0f);
}

struct RegionFixture {
  explicit RegionFixture(int32_t kind, float amount = 1.0f) {
    EXPECT_TRUE(InitDesignerRegion(&region, kN));
    region.start = 10000;
    region.end = 20000;
    region.c = 10000;
    region.d = 20000;
    region.parameters.kind = kind;
    region.parameters.amount = amount;
    region.parameters.low = 0;
    region.parameters.high = 22050;
    for (int k = 0; k < 4; ++k) {
      for (int32_t i = 0; i < kN + 2; ++i) {
        region.before[k][i] = 10.0f + k;
        region.after[k][i] = 100.0f + k;
      }
    }
  }
  ~RegionFixture() { FreeDesignerRegion(&region); }
  DesignerRegion region;
};

std::vector<float> Flat(float v) { return std::vector<float>(kN + 2, v); }

// Records come back from stored settings: values no edit can have leave
// the block alone instead of filling it with NaN or cutting by an
// undefined conversion.
TEST(SpectralEditRecords, StoredValuesOutsideAnyRangeEditNothing) {
  const float nan = std::nanf(""), inf = INFINITY;
  struct Case {
    float lowHz, highHz, amount, threshold;
    int32_t low, high;
  } cases[] = {
      {nan, inf, nan, nan, 0, 1000000000},
      {-inf, 1e30f, inf, inf, 0, 1000000000},
      {-50.0f, nan, -inf, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    SpectralEditRecord r;
    r.start = r.offlineStart = 100;
    r.end = r.offlineEnd = 5000;
    r.inUse = 1;
    r.kind = 4;
    r.lowHz = c.lowHz;
    r.highHz = c.highHz;
    r.amount = c.amount;
    r.threshold = c.threshold;
    const FoundSpectralEdit f = FindSpectralEdit(&r, 1, 0, 0, 2048, false);
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.parameters.low, c.low) << c.lowHz;
    EXPECT_EQ(f.parameters.high, c.high) << c.highHz;
    EXPECT_EQ(f.parameters.amount, 0.0f) << c.amount;
    EXPECT_TRUE(std::isfinite(f.parameters.threshold)) << c.threshold;
  }
}

TEST(DesignerRegions, BlocksPartlyOutsideTheRegionStayUnedited) {
  for (int64_t position : {10000 + 500, 20000 - 500, 5000, 25000}) {
    RegionFixture f(4);
    std::vector<float> x = Flat(3.0f);
    EXPECT_FALSE(ApplyDesignerEditToSpectrum(&f.region, position, x.data(), kN, 44100)) << position;
    EXPECT_EQ(x, Flat(3.0f)) << position;
  }
  RegionFixture f(4);
  std::vector<float> x = Flat(3.0f);
  EXPECT_TRUE(ApplyDesignerEditToSpectrum(&f.region, 15000, x.data(), kN, 44100));
  EXPECT_EQ(x[10], 0.0f);
  // A region too short for any block never divides by its span.
  f.region.d = f.region.c + kN;
  EXPECT_FALSE(LocateInDesignerRegion(f.region, f.region.c + kN, kN).inside);
  EXPECT_EQ(LocateInDesignerRegion(f.region, f.region.c + kN, kN).fraction, 0.0f);
}

TEST(DesignerRegions, FadesRunLinearlyFromCToD) {
  const float span = 20000.0f - 10000.0f - kN;
  for (int64_t position : {11024, 13000, 15000, 18976}) {
    const float fraction = static_cast<float>(position - 10000 - kN) / span;
    for (int32_t kind : {5, 6}) {
      RegionFixture f(kind);
      std::vector<float> x = Flat(2.0f);
      ASSERT_TRUE(ApplyDesignerEditToSpectrum(&f.region, position, x.data(), kN, 44100));
      const float expected = 2.0f * (kind == 5 ? fraction : 1.0f - fraction);
      EXPECT_NEAR(x[2 * 100], expected, 1e-5f) << kind << " at " << position;
      EXPECT_EQ(x[kN], 2.0f);  // the Nyquist bin is above the band
    }
  }
}

TEST(DesignerRegions, InterpolatingKindsAndTheFrequencyBand) {
  const int64_t position = 10000 + kN + (20000 - 10000 - kN) / 4;  // F = 0.25
  {
    RegionFixture f(2, 1.0f);
    f.region.parameters.low = 1000;   // bin 23 at 44.1 kHz
    f.region.parameters.high = 2000;  // bin 46
    std::vector<float> x = Flat(1.0f);
    ASSERT_TRUE(ApplyDesignerEditToSpectrum(&f.region, position, x.data(), kN, 44100));
    EXPECT_EQ(x[2 * 22], 1.0f);
    EXPECT_NEAR(x[2 * 23], 0.25f * 100.0f + 0.75f * 10.0f, 1e-4f);
    EXPECT_NEAR(x[2 * 45 + 1], 0.25f * 100.0f + 0.75f * 10.0f, 1e-4f);
    EXPECT_EQ(x[2 * 46], 1.0f);
    // The next block takes the next reference frames.
    EXPECT_EQ(f.region.beforeIndex, 1);
    EXPECT_EQ(f.region.afterIndex, 1);
  }
  {
    // Kind 0 repairs only bins whose ratio falls below the threshold; kind
    // 1 every bin.
    RegionFixture f0(0, 1.0f), f1(1, 1.0f);
    f0.region.parameters.threshold = 1.0f;
    std::vector<float> x0 = Flat(1.0f), x1 = Flat(1.0f);
    x0[2 * 50] = x1[2 * 50] = 1000.0f;  // a loud bin: ratio below 1
    ASSERT_TRUE(ApplyDesignerEditToSpectrum(&f0.region, position, x0.data(), kN, 44100));
    ASSERT_TRUE(ApplyDesignerEditToSpectrum(&f1.region, position, x1.data(), kN, 44100));
    const float target = 0.25f * std::hypot(100.0f, 100.0f) + 0.75f * std::hypot(10.0f, 10.0f);
    EXPECT_NEAR(std::hypot(x0[2 * 50], x0[2 * 50 + 1]), target, 1e-2f);
    EXPECT_EQ(x0[2 * 60], 1.0f);  // quiet bin, ratio above 1: kept
    EXPECT_NEAR(std::hypot(x1[2 * 60], x1[2 * 60 + 1]), target, 1e-2f);
  }
}

}  // namespace

namespace {

// A ring of 40 time blocks of 64 samples every 32 samples; block k holds
// the constant k + 1.
struct RingFixture {
  static constexpr int32_t kN = 64;
  RingFixture() : engine(13, 1, 0, 2048) {
    EXPECT_TRUE(InitHistoryRing(40, &ring, kN, 0));
    std::vector<float> block(kN + 12);
    for (int32_t k = 0; k < 40; ++k) {
      std::fill(block.begin(), block.end(), static_cast<float>(k + 1));
      engine.StoreHistoryFrame(block.data(), kN, 32 * k, &ring, nullptr, nullptr, nullptr, 0);
    }
    EXPECT_TRUE(InitDesignerPlayback(&playback, kN));
  }
  ~RingFixture() {
    FreeDesignerPlayback(&playback);
    FreeHistoryRing(&ring);
  }
  // The block at position with the edit, its first sample.
  float Play(int64_t position, const FoundSpectralEdit& edit) {
    std::vector<float> block(kN + 12, -1.0f);
    DspAllocProbe probe;
    engine.ApplySpectralDesignerEdits(block.data(), kN, &ring, position, edit, &playback, 1);
    EXPECT_EQ(probe.Allocations(), 0u);
    return block[5];
  }
  CDSPEngine engine;
  SpectralHistoryRing ring{};
  DesignerPlayback playback;
};

TEST(DesignerPlayback, HistorySlotsAreFoundNewestFirst) {
  RingFixture f;
  const HistorySlotMatch m = FindHistorySlotAt(100, f.ring, false);
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(m.first, 3);  // position 96
  EXPECT_EQ(m.last, 2);   // position 64
  EXPECT_EQ(FindHistorySlotAt(100, f.ring, true).first, 19);  // 612: positions 576 and 608
  EXPECT_EQ(FindHistorySlotAt(5000, f.ring, false).count, 0);
  EXPECT_EQ(FindHistorySlotAt(5000, f.ring, false).first, -999);
}

TEST(DesignerPlayback, EditsApplyOnlyWithinTheirReferenceFrames) {
  RingFixture f;
  FoundSpectralEdit edit;
  edit.found = true;
  edit.start = 200;
  edit.end = 300;
  edit.parameters.low = 0;
  edit.parameters.high = 22050;
  edit.parameters.kind = 4;
  edit.parameters.amount = 1.0f;
  struct Case {
    int64_t position;
    float value;
  } cases[] = {
      {416, 0.0f},   // inside: the band taken out
      {200, 7.0f},   // less than a block after C (160): unedited
      {800, 26.0f},  // less than a block before D (832): unedited
  };
  for (const Case& c : cases) EXPECT_NEAR(f.Play(c.position, edit), c.value, 1e-3f) << c.position;
  EXPECT_EQ(f.playback.regions[0].c, 160);
  EXPECT_EQ(f.playback.regions[0].d, 832);
  EXPECT_EQ(f.playback.nextSlot, 1);  // the region stays loaded: the next edit takes slot 1
  FoundSpectralEdit none;
  EXPECT_NEAR(f.Play(96, none), 4.0f, 1e-3f);
  f.playback.removedPart = true;
  EXPECT_NEAR(f.Play(96, none), 0.0f, 1e-6f);   // nothing removed here: silence
  EXPECT_NEAR(f.Play(416, edit), 14.0f, 1e-3f);  // only what the edit took away
}

}  // namespace
