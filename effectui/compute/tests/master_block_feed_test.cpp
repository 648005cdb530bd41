// The feed of the last played block: what the user-interface side takes of
// what the mixing thread published.
#include "effectui/compute/master_block_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace rx {
namespace {

// Interleaved stereo frames whose left value is the frame's number / 32768
// and right value its negative.
std::vector<float> Numbered(int32_t frames) {
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    v[2 * i] = static_cast<float>(i % 30000) / 32768.0f;
    v[2 * i + 1] = -v[2 * i];
  }
  return v;
}

TEST(PlaybackLevelFeed, TheNewestBlocksLastFramesAreTakenOnceAsFresh) {
  struct Case {
    const char* what;
    int32_t frames;   // published
    int32_t room;     // taken
    int32_t taken;    // frames answered
    int32_t firstValue;  // left value of the first frame taken
  };
  const Case cases[] = {
      {"a short block whole", 300, 2048, 300, 0},
      {"a long block's last frames", 3000, 2048, 2048, 3000 - 2048},
      {"less room than the block", 300, 100, 100, 0},
      {"an empty block: play stopped", 0, 2048, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaybackLevelFeed feed;
    const std::vector<float> block = Numbered(std::max(c.frames, 1));
    const uint64_t before = feed.Published();
    feed.PublishBlock(c.frames > 0 ? block.data() : nullptr, c.frames);
    EXPECT_EQ(feed.Published(), before + 1);
    std::vector<int16_t> out(2 * PlaybackLevelFeed::kFrames, 7);
    bool fresh = false;
    ASSERT_EQ(feed.TakeSamples(out.data(), c.room, &fresh), c.taken);
    EXPECT_TRUE(fresh);
    if (c.taken > 0) {
      EXPECT_EQ(out[0], c.firstValue);
      EXPECT_EQ(out[1], -c.firstValue);
      EXPECT_EQ(out[2 * (c.taken - 1)], c.firstValue + c.taken - 1);
    }
    // Nothing new: the same block again, not fresh.
    ASSERT_EQ(feed.TakeSamples(out.data(), c.room, &fresh), c.taken);
    EXPECT_FALSE(fresh);
  }
}

TEST(PlaybackLevelFeed, ValuesBeyondFullScaleAreClampedAndNaNIsSilence) {
  PlaybackLevelFeed feed;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> block = {1.5f, -2.0f, nan, 0.25f, -1.0f, 0.999f};
  feed.PublishBlock(block.data(), 3);
  int16_t out[6] = {};
  ASSERT_EQ(feed.TakeSamples(out, 3), 3);
  const int16_t expected[6] = {32767, -32768, 0, 8192, -32768, 32735};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// Blocks published while the reader takes them are never torn: every
// block taken is one block, whole.
TEST(PlaybackLevelFeed, ABlockTakenWhileBlocksArePublishedIsNeverTorn) {
  PlaybackLevelFeed feed;
  std::atomic<bool> stop{false};
  std::thread mixing([&] {
    std::vector<float> block(2 * 512);
    for (int n = 1; !stop.load(); n = n % 30000 + 1) {
      std::fill(block.begin(), block.end(), static_cast<float>(n) / 32768.0f);
      feed.PublishBlock(block.data(), 512);
    }
  });
  std::vector<int16_t> out(2 * 512);
  int torn = 0, fresh = 0;
  while (fresh < 2000) {
    bool isFresh = false;
    const int32_t n = feed.TakeSamples(out.data(), 512, &isFresh);
    if (!isFresh) continue;
    ++fresh;
    for (int32_t i = 1; i < 2 * n; ++i)
      if (out[i] != out[0]) ++torn;
  }
  stop = true;
  mixing.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace rx
