// The standard stretch mode: segments between onsets, default segments
// without them, long segments in pieces.
#include "effects/tempo/standard_stretch.h"

#include <gtest/gtest.h>

#include "effects/tempo/slice_stretch.h"

#include <ostream>
#include <vector>

namespace {

using namespace rx::tempo;

int32_t OneRead(void*, float* destination, int64_t, int32_t n) {
  std::fill(destination, destination + 2 * n, 1.0f);
  return n;
}

struct Laid {
  int64_t source, output;
  int32_t length, fadeIn, fadeOut;
  friend std::ostream& operator<<(std::ostream& os, const Laid& l) {
    return os << "{" << l.source << ", " << l.output << ", " << l.length << ", " << l.fadeIn << ", " << l.fadeOut << "}";
  }
  bool operator==(const Laid& o) const {
    return source == o.source && output == o.output && length == o.length && fadeIn == o.fadeIn &&
           fadeOut == o.fadeOut;
  }
};

std::vector<Laid> Lay(std::vector<int64_t> positions, double ratio, int64_t blockEnd, int64_t slotEnd = 1LL << 40,
                      bool finalState = false) {
  positions.resize(kPositionRingLength, 0);
  GrainProcessor grains;
  EXPECT_TRUE(grains.Configure(100, 44100));
  SliceScratch scratch;
  EXPECT_TRUE(scratch.Reserve(1000));
  StandardStretchState state;
  state.slotEnd = slotEnd;
  state.finalState = finalState;
  EXPECT_EQ(StandardStretchBlock(grains, GrainSource{nullptr, OneRead}, ratio, blockEnd, positions.data(), true, false,
                                 &state),
            kGrainAdded);
  std::vector<Laid> out;
  for (int32_t i = 0; i < grains.size(); ++i) {
    const Grain& g = grains.grain(i);
    if (g.inUse) out.push_back({g.sourceStart, g.outputStart, g.length, g.fadeIn, g.fadeOut});
  }
  return out;
}

TEST(StandardStretch, SegmentsWithAndWithoutPositions) {
  struct Case {
    std::vector<int64_t> positions;
    double ratio;
    int64_t blockEnd;
    std::vector<Laid> laid;
  };
  const Case cases[] = {
      // No positions: 8000-sample segments, each stretched to fill its
      // place up to the next (laid unstretched they left 4000 silent) and
      // running on by the 600 frames it cross-fades with the next over.
      {{}, 1.5, 30000, {{0, 0, 12600, 0, 600}, {8000, 12000, 12600, 600, 600}, {16000, 24000, 12600, 600, 600}}},
      // Onsets cut the segments; after the last, default ones again.
      {{5000, 12000}, 1.0, 13000, {{0, 0, 5600, 0, 600}, {5000, 5000, 7600, 600, 600}, {12000, 12000, 8600, 600, 600}}},
      // A long segment goes in pieces of 15000 source frames, each squeezed
      // and laid at its squeezed place, cross-fading over 900 frames.
      {{1000, 41000},
       0.5,
       1000,
       {{0, 0, 1100, 0, 600},
        {1000, 500, 8400, 600, 900},
        {16000, 8000, 8400, 900, 900},
        {31000, 15500, 5600, 900, 600}}},
      // The first grain stops at 35000.
      {{50000}, 1.0, 36000, {{0, 0, 35600, 0, 600}, {35000, 35000, 15600, 600, 600}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lay(c.positions, c.ratio, c.blockEnd), c.laid) << c.ratio;
}

TEST(StandardStretch, TheSlotEndStopsTheLastSegment) {
  const std::vector<Laid> laid = Lay({}, 1.0, 100000, 20000, true);
  ASSERT_EQ(laid.size(), 3u);
  EXPECT_EQ(laid[2], (Laid{16000, 16000, 4600, 600, 600}));
}

TEST(StandardStretch, SegmentTypes) {
  std::vector<int64_t> ring(kPositionRingLength, 0);
  SegmentCursor cursor;
  int64_t s = 0, e = 0;
  EXPECT_EQ(NextSegment(ring.data(), kPositionRingLength, &cursor, 1 << 30, 8000, &s, &e), kSegmentNewDefault);
  EXPECT_EQ(e, 8000);
  EXPECT_EQ(NextSegment(ring.data(), kPositionRingLength, &cursor, 1 << 30, 8000, &s, &e), kSegmentDefaultOn);
  EXPECT_EQ(s, 8000);
  ring[0] = 20000;
  EXPECT_EQ(NextSegment(ring.data(), kPositionRingLength, &cursor, 1 << 30, 8000, &s, &e), kSegmentContinuesDefault);
  EXPECT_EQ(e, 20000);
  ring[1] = 26000;
  EXPECT_EQ(NextSegment(ring.data(), kPositionRingLength, &cursor, 1 << 30, 8000, &s, &e), kSegmentPlain);
  EXPECT_EQ(s, 20000);
  EXPECT_EQ(e, 26000);
  // At the slot end: a short tail past it.
  SegmentCursor atEnd;
  atEnd.position = 5000;
  NextSegment(ring.data(), kPositionRingLength, &atEnd, 5000, 8000, &s, &e);
  EXPECT_EQ(s, 5000);
  EXPECT_EQ(e, 6000);
}

}  // namespace
