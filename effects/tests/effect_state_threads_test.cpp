// The effect's state word is written by the playing thread (the state of a
// block in progress, the engine flags) and by the user's thread (a moved
// parameter marks the effect changed). A change lost between the two left
// an effect in its "calculating" state after a block, and every later block
// was refused as played in the wrong state.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "effects/framework/sample_fifo.h"
#include "effects/tests/test_effects.h"

namespace {

// Both threads start together so their writes overlap from the first one.
class StartLine {
 public:
  void Arrive() {
    ready_.fetch_add(1);
    while (ready_.load() < 2) std::this_thread::yield();
  }

 private:
  std::atomic<int> ready_{0};
};

}  // namespace

// Blocks played while another thread moves a parameter as fast as it can.
// Each block is played (never refused), and the effect is back in its open
// state after the last one.
TEST(EffectStateThreads, BlocksPlayWhileAnotherThreadMovesParameters) {
  CountingEffect e(0, 0x3);
  ASSERT_EQ(StartTestPlay(e), 0);
  e.SetOn(true);
  StartLine line;
  std::atomic<bool> stop{false};
  std::thread user([&] {
    line.Arrive();
    for (int k = 0; !stop.load(std::memory_order_relaxed); ++k)
      e.SetParameterValueById(0, static_cast<float>(k % 7) + 1.0f);
  });
  line.Arrive();
  int refused = 0;
  int firstRefused = -1;
  for (int k = 0; k < 100000; ++k) {
    int16_t samples[4] = {100, 200, 300, 400};
    auto* b = reinterpret_cast<uint8_t*>(samples);
    ASSERT_EQ(e.GetSampleFifo(true)->Write(b, 8), 0);
    if (e.Process(b, 8, nullptr, nullptr) != 0 && refused++ == 0) firstRefused = k;
  }
  stop = true;
  user.join();
  EXPECT_EQ(refused, 0) << "first refused block " << firstRefused;
  EXPECT_EQ(e.GetState(), EFFECT_OPENED);
  e.LocalPlayStop();
  e.GlobalPlayStop();
}
