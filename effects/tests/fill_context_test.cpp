#include <gtest/gtest.h>

#include <cstring>

#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"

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
