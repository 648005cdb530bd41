// The destructive echo over a marked range: its blocks, the range kept to
// its end (a canary after it stays), the echo carried across blocks, and
// two mono tracks echoed together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/echo/echo_offline.h"
#include "effects/simple/mix_echo_buffers.h"
#include "effects/tests/wave_layouts.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/project/projects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"

namespace {

using namespace rx;

TEST(EchoOffline, BlockCounts) {
  struct Case {
    int64_t frames, blocks;
  } cases[] = {{0, 1}, {1, 1}, {8191, 1}, {8192, 2}, {16383, 2}, {16384, 3}};
  for (const Case& c : cases) EXPECT_EQ(echo::EchoOfflineBlockCount(c.frames), c.blocks) << c.frames;
}

class EchoRange : public wavetest::RangeRunTest {
 protected:
  EchoRange() : RangeRunTest("echorange") {}
  void SetUp() override {
    RangeRunTest::SetUp();
    echo::InstallEchoOfflineProcessor();
  }
  void TearDown() override {
    (void)SetFxDialogStep(kFxEcho, nullptr);
    echo::FreeOfflineEchoBuffers();
    RangeRunTest::TearDown();
  }
  template <class F>
  ProjektInfo* Make(int layout, int64_t frames, F value) {
    return wavetest::MakeLayout(Folder(), "o" + std::to_string(++made_) + ".rap", layout, frames, 16, wavetest::Units::kSixteenBit, value);
  }
  static std::vector<float> Channel(ProjektInfo* p, int c) { return wavetest::LayoutChannel(p, c); }
  int made_ = 0;
};

// Through the destructive apply: impulses at the range's start come back
// after each delay with the feedback, across the blocks of 8192 frames, up
// to the range's end and not after it.
TEST_F(EchoRange, EchoesTheRangeToItsEndAndNoFurther) {
  struct Case {
    int layout;
    int64_t length;  // of the range
  } cases[] = {{2, 8192}, {2, 8191}, {1, 20000}, {3, 16384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " range " << c.length);
    const int64_t left = 1000, right = left + c.length, frames = right + 9000;
    // An impulse at the range's start; a canary of 777 after the range.
    auto value = [left, right](int ch, int64_t i) {
      if (i == left) return 10000.0f * (ch + 1);
      return i >= right ? 777.0f : 0.0f;
    };
    ProjektInfo* p = Make(c.layout, frames, value);
    ASSERT_NE(p, nullptr);
    echo::OfflineEchoBlock& o = echo::GetOfflineEcho();
    o.echo = DefaultEchoSettings();
    o.echo.delayMs = 100.0f;  // 4410 frames
    o.echo.feedback = 16384;   // 0.5
    o.echo.mode = 1;
    (void)SetFxDialogStep(kFxEcho, [](ProjektInfo*, int, int) {
      FxDialogAnswer a;
      a.ok = true;
      return a;
    });
    p->pi_RangeInfo.ri_Left = left;
    p->pi_RangeInfo.ri_Right = right;
    ASSERT_EQ(ApplyEffectDestructive(p, kFxEcho, 1, 0, 0, nullptr), 1);
    for (int ch = 0; ch < (c.layout == 1 ? 1 : 2); ++ch) {
      const std::vector<float> out = Channel(p, ch);
      const float h = 10000.0f * (ch + 1);
      // The ring keeps one frame: each echo comes 4409 frames after the
      // one before, at half its level.
      for (int64_t i = 0; i < frames; ++i) {
        float want = i == left ? h : (i >= right ? 777.0f : 0.0f);
        if (i > left && i < right && (i - left) % 4409 == 0)
          want = static_cast<float>(std::trunc(h * std::pow(0.5, (i - left) / 4409)));
        ASSERT_NEAR(out[i], want, 2.0f) << ch << " at " << i;
      }
    }
    // The echo's buffers went with the run.
    EXPECT_EQ(o.echo.buffer, nullptr);
    CloseProjekt(p, 0);
  }
}

// The preview: blocks of exactly the unit's buffer, the echo running on
// across them as in the destructive run.
TEST_F(EchoRange, PreviewBlocksCarryTheEcho) {
  const int64_t frames = 12000;
  ProjektInfo* p = Make(2, frames, [](int ch, int64_t i) { return i == 10 ? 10000.0f * (ch + 1) : 0.0f; });
  ASSERT_NE(p, nullptr);
  echo::OfflineEchoBlock& o = echo::GetOfflineEcho();
  o.echo = DefaultEchoSettings();
  o.echo.delayMs = 100.0f;
  o.echo.feedback = 16384;
  o.echo.mode = 1;
  ASSERT_TRUE(echo::BeginEchoPreview(p));
  AudioOutUnit unit;
  unit.project = p;
  const int bytes = 4000;  // 1000 frames
  std::vector<int16_t> all;
  for (int k = 0; k < 13; ++k) {
    std::vector<uint8_t> buffer(bytes + 8, 0xEE);
    ASSERT_EQ(echo::EchoPreviewFill(&unit, buffer.data(), bytes), 1);
    for (int i = bytes; i < bytes + 8; ++i) ASSERT_EQ(buffer[i], 0xEE);
    const auto* v = reinterpret_cast<const int16_t*>(buffer.data());
    all.insert(all.end(), v, v + bytes / 2);
  }
  EXPECT_EQ(unit.renderPosition, frames);
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) {
      const float h = 10000.0f * (c + 1);
      float want = i == 10 ? h : 0.0f;
      if (i > 10 && (i - 10) % 4409 == 0) want = std::trunc(h * std::pow(0.5f, (i - 10) / 4409));
      ASSERT_NEAR(all[2 * i + c], want, 2.0f) << i << " " << c;
    }
  for (size_t i = 2 * frames; i < all.size(); ++i) ASSERT_EQ(all[i], 0) << i;
  echo::FreeOfflineEchoBuffers();
  CloseProjekt(p, 0);
}

}  // namespace
