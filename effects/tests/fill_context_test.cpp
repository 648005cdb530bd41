#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "effects/beats/fill_markers.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tests/list_lock_holder.h"
#include "effects/tests/test_effects.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "platform/testing/realtime_scope.h"

namespace {

int g_released = 0;

TEST(FillContext, CopyAndFreeOfTheSourceDescriptor) {
  int payload[4] = {1, 2, 3, 4};
  TAFXSourceDesc empty{5, payload, 0, 0, nullptr};
  EXPECT_EQ(CopyFillSourceDesc(&empty), nullptr);
  EXPECT_EQ(CopyFillSourceDesc(nullptr), nullptr);
  TAFXSourceDesc desc{5, payload, sizeof payload, 0, [](void*) { ++g_released; }};
  TAFXFillContext ctx;
  ctx.source = &desc;
  EXPECT_FALSE(FreeFillSourceDesc(&ctx));  // not owned: stays
  EXPECT_EQ(ctx.source, &desc);
  ctx.source = CopyFillSourceDesc(&desc);
  ASSERT_NE(ctx.source, nullptr);
  EXPECT_TRUE(ctx.source->owned);
  EXPECT_NE(ctx.source->data, payload);
  EXPECT_EQ(std::memcmp(ctx.source->data, payload, sizeof payload), 0);
  g_released = 0;
  FreeFillSourceDesc(&ctx);
  EXPECT_EQ(ctx.source, nullptr);
  EXPECT_EQ(g_released, 1);
}

TEST(FillContext, WorkBufferFollowsThePlayBufferSize) {
  for (bool floatMode : {false, true}) {
    SetProgramProcessesInFloat(floatMode);
    TAFXFillContext ctx;
    ctx.algorithmCode = 1;
    ASSERT_EQ(InitFillContext(&ctx, true), 1);
    const int32_t bytes = floatMode ? 131072 : 65536;
    EXPECT_EQ(ctx.destinationLength, bytes);
    EXPECT_EQ(ctx.secondHalf - ctx.destination, bytes / 2);
    EXPECT_TRUE(ctx.is16Bit);
    ResetFillContext(&ctx);
    EXPECT_EQ(ctx.destination, nullptr);
  }
  SetProgramProcessesInFloat(false);
  EXPECT_EQ(GetPlayBufferSize(), 16384);
}

struct ResetCase {
  float pitch, tempo, formant;
  int32_t code, expected;
};

class FillContextReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(FillContextReset, AlgorithmCodeAfterReset) {
  const ResetCase& c = GetParam();
  TAFXFillContext ctx;
  ctx.pitch = c.pitch;
  ctx.tempo = c.tempo;
  ctx.formant = c.formant;
  ctx.algorithmCode = c.code;
  ResizeEngineRingBuffer(&ctx);
  EXPECT_TRUE(ctx.hasTempoEngine);
  ResetFillContext(&ctx);
  EXPECT_EQ(ctx.algorithmCode, c.expected);
  EXPECT_FALSE(ctx.hasTempoEngine);
  EXPECT_EQ(ctx.tempoEngine, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FillContextReset,
                         ::testing::Values(ResetCase{0, 1, 0, 16, 0}, ResetCase{0, 1, 0.5f, 16, 16},
                                           ResetCase{0, 1, -0.0005f, 16, 0}, ResetCase{0, 1.2f, 0, 5, 5},
                                           ResetCase{2, 1, 0, 5, 5}));

}  // namespace

namespace {

// An effect playing from a fill source whose context holds markers, as an
// object's chain does at a pass's end.
struct MarkedSource : SelfDescribedSource<MarkedSource> {
  static int Fill(TAFXFillContext* c) {
    std::memset(c->destination, 0, static_cast<size_t>(c->destinationLength));
    for (int64_t at : {3, 40, 100}) AddMarkerToList(&c->markers, at, "Beat", kMarkerKeepSecond);
    return 1;
  }
};

int32_t FreeMarkerRecords() { return rx::CounterRead(&rx::ActivePools()->ml.freeCount); }

// The local stop at a looped object's end resets the fill context on the
// playing thread, while the user-interface thread may hold the list lock
// the markers go back under (a marker edit). The stop neither waits nor
// polls for it: the context's markers wait in the effect's room and go back
// with the next reset that finds the lock free; none is lost.
TEST(FillContextReset, ThePlayingThreadNeverWaitsForTheListLock) {
  ActiveRecordPools pools;
  MarkedSource source;
  GainEffect effect(0.5f);
  const TAFXStreamInfo stream = TestStream(0x10);
  ASSERT_EQ(effect.GlobalPlayStart(&stream), 0);
  effect.SetOn(true);
  const TAFXSourceDesc desc = source.Desc();
  std::vector<float> block(2 * 256);
  const auto playPass = [&] {
    effect.SetProperty(4, 7);  // float frames; the local stop forgets the formats
    effect.SetProperty(5, 7);
    ASSERT_EQ(effect.SetFillSource(&desc, 0, &MarkedSource::Fill), 0);
    ASSERT_EQ(effect.LocalPlayStart(0), 0);
    ASSERT_GE(effect.Process(reinterpret_cast<uint8_t*>(block.data()), 256 * 8, nullptr, nullptr), 0);
  };
  ASSERT_NO_FATAL_FAILURE(playPass());
  ASSERT_NE(effect.GetFillContext(), nullptr);
  ASSERT_EQ(effect.GetFillContext()->markers.count, 3);  // what the fill left
  const int32_t freeBefore = FreeMarkerRecords();

  std::optional<ListLockHolder> ui;
  ui.emplace();
  {
    rx::testing::RealtimeScope rt;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(effect.LocalPlayStop(), 0);  // the pass ends
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rt.LockWaits(), 0u);
    EXPECT_EQ(rt.Allocations(), 0u);
    EXPECT_EQ(rt.Frees(), 0u);
    // Polling would have slept a millisecond per look.
    EXPECT_LT(took, std::chrono::milliseconds(5));
  }
  EXPECT_EQ(FreeMarkerRecords(), freeBefore);  // set aside, not yet given back
  ui.reset();
  // The next pass's end finds the lock free: its own three markers and the
  // three set aside go back.
  ASSERT_NO_FATAL_FAILURE(playPass());
  ASSERT_EQ(FreeMarkerRecords(), freeBefore - 3);
  ASSERT_EQ(effect.LocalPlayStop(), 0);
  EXPECT_EQ(FreeMarkerRecords(), freeBefore + 3);
  effect.GlobalPlayStop();
}

}  // namespace
