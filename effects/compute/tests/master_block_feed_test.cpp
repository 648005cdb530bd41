// The feed of the last played block: what the user-interface side takes of
// what the mixing thread published.
#include "effects/compute/master_block_feed.h"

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

namespace rx {
namespace {

// The peaks the displays get are those of whole blocks (also the frames
// before the last ones kept for the dots), the highest since the last
// take, and none of them survives a reset.
TEST(PlaybackLevelFeed, BlockPeaksAreTheHighestSinceTheLastTakeAndAResetDropsThem) {
  PlaybackLevelFeed feed;
  // A block longer than the frames kept, loudest in its first frame.
  std::vector<float> longBlock(2 * (PlaybackLevelFeed::kFrames + 100), 0.125f);
  longBlock[0] = -0.75f;
  longBlock[1] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> loud = {2.0f, 0.5f};
  struct Step {
    const char* what;
    const std::vector<float>* block;  // null: FeedMasterLevels(peaks) only
    int32_t left, right;
    bool reset;
    int32_t takenLeft, takenRight;
  };
  const Step steps[] = {
      {"nothing fed", nullptr, 0, 0, false, 0, 0},
      {"first frame of a long block", &longBlock, 0, 0, false, 24576, 4096},
      {"beyond full scale", &loud, 0, 0, false, 32768, 16384},
      {"levels fed directly", nullptr, 100, 20000, false, 100, 20000},
      {"a reset after the feed", nullptr, 30000, 30000, true, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.block != nullptr) feed.PublishBlock(s.block->data(), int32_t(s.block->size() / 2));
    if (s.left != 0 || s.right != 0) {
      feed.FeedMasterLevels(s.left, s.right, 0.0, 0.0, 1);
      feed.FeedMasterLevels(s.left / 2, s.right / 2, 0.0, 0.0, 1);  // a lower block keeps the higher peak
    }
    if (s.reset) feed.RequestReset();
    EXPECT_EQ(feed.TakeReset(), s.reset);
    int32_t peaks[2] = {-1, -1};
    feed.TakeBlockPeaks(peaks);
    EXPECT_EQ(peaks[0], s.takenLeft);
    EXPECT_EQ(peaks[1], s.takenRight);
    if (s.reset) {
      // The reset's empty block is the newest one.
      int16_t out[2];
      bool fresh = false;
      EXPECT_EQ(feed.TakeSamples(out, 1, &fresh), 0);
      EXPECT_TRUE(fresh);
    }
  }
}

// A held peak rises at once with a louder block and falls by e^(-t/speed)
// from its last time; the displays see it in dB, -100 for silence.
TEST(PlaybackPeaks, APeakHoldsItsRiseAndFallsWithTheDisplaySpeed) {
  struct Step {
    const char* what;
    int64_t now;
    int32_t blockLeft, blockRight;  // raised before the decay
    int32_t speed;
    float left, right;  // held after the step (16-bit scale)
  };
  const Step steps[] = {
      {"full scale", 1000, 32768, 16384, 333, 32768, 16384},
      {"one speed period later", 1333, 0, 0, 333, 12055.0f, 6027.5f},
      {"a louder right block", 1363, 0, 30000, 333, 12055.0f * std::exp(-30.0f / 333), 30000},
      {"a quieter left block keeps falling", 1393, 10, 0, 333, 12055.0f * std::exp(-60.0f / 333),
       30000 * std::exp(-30.0f / 333)},
      {"the clock going back decays nothing", 1200, 0, 0, 333, 12055.0f * std::exp(-60.0f / 333),
       30000 * std::exp(-30.0f / 333)},
  };
  PlaybackPeaks peaks;
  EXPECT_DOUBLE_EQ(peaks.Db(0), -100.0);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    peaks.Raise(0, s.blockLeft, s.now);
    peaks.Raise(1, s.blockRight, s.now);
    peaks.Decay(s.now, s.speed);
    EXPECT_NEAR(peaks.peak[0], s.left, s.left * 2e-4 + 0.5);
    EXPECT_NEAR(peaks.peak[1], s.right, s.right * 2e-4 + 0.5);
  }
  PlaybackPeaks db;
  db.Raise(0, 32768, 0);
  db.Raise(1, 3277, 0);
  EXPECT_NEAR(db.Db(0), 0.0, 1e-9);
  EXPECT_NEAR(db.Db(1), -20.0, 0.01);
  db.Decay(100000, 100);  // far below the display's floor
  EXPECT_DOUBLE_EQ(db.Db(0), -100.0);
}

}  // namespace
}  // namespace rx
