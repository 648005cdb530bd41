// The wizard's wave display peaks: every sample of a column counts, and a
// read that fell short leaves nothing behind that would keep the display
// flat once the sample reads again.
#include "effectui/beatwizard/wave_peaks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A mono sample of silence with clicks of 16384 at the given frames; reads
// fail from `failFrom` on while `failing` is set.
struct Material {
  std::vector<int64_t> clicks;
  bool failing = false;
  int64_t failFrom = 0;
  int reads = 0;
  static bool Read(void* user, int64_t position, int64_t frames, float* out) {
    auto* m = static_cast<Material*>(user);
    ++m->reads;
    if (m->failing && position + frames > m->failFrom) return false;
    for (int64_t i = 0; i < frames; ++i) out[i] = 0.0f;
    for (int64_t c : m->clicks)
      if (c >= position && c < position + frames) out[c - position] = 16384.0f;
    return true;
  }
};

TEST(WavePeaks, EveryColumnShowsItsClicksAndAShortReadIsReadAgain) {
  struct Case {
    const char* name;
    int64_t failFrom;  // -1: no read fails
    std::vector<float> first, again;  // the ten columns, at the first call and the next
  } cases[] = {
      {"every read goes through", -1, {0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f}, {0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f}},
      {"a read falls short in the middle", 2560 * 5, {0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0}, {0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f}},
      {"the first read falls short", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten columns of 2560 frames (ten blocks each); the clicks sit inside a
    // block, never at a column's first frame.
    Material m;
    m.clicks = {100, 3 * 2560 + 1234, 9 * 2560 + 2500};
    m.failing = c.failFrom >= 0;
    m.failFrom = c.failFrom;
    rx::WavePeakCache cache;
    std::vector<float> peaks;
    EXPECT_EQ(cache.Columns(0, 25600, 10, 25600, 1, &Material::Read, &m, &peaks), c.failFrom < 0);
    EXPECT_EQ(peaks, c.first);
    // Nothing more was read after the short one.
    if (c.failFrom >= 0) {
      EXPECT_EQ(static_cast<int64_t>(m.reads), c.failFrom / rx::WavePeakCache::kBlock + 1);
    }
    m.failing = false;
    m.reads = 0;
    EXPECT_TRUE(cache.Columns(0, 25600, 10, 25600, 1, &Material::Read, &m, &peaks));
    EXPECT_EQ(peaks, c.again);
    // Only the blocks not read before are read now.
    EXPECT_EQ(static_cast<int64_t>(m.reads), c.failFrom < 0 ? 0 : (25600 - c.failFrom) / rx::WavePeakCache::kBlock);
    EXPECT_EQ(cache.Kept(), 100u);
  }
}

}  // namespace
