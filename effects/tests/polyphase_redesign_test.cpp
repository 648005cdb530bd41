// A converter given a new ratio during play (the tempo engine's output stage
// when the pitch moves): designed in a table of its own made beforehand, it
// neither allocates nor waits, and converts exactly as a converter set up
// afresh for that ratio; the tempo chain's blocks after a pitch change keep
// the audio thread's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "effects/resample/polyphase.h"
#include "effects/resample/resample_buffer.h"
#include "platform/testing/realtime_scope.h"
#include "tempo_chain.h"
#include "test_effects.h"

using rx::testing::RealtimeScope;

namespace {

constexpr int kTaps = 64;
constexpr int kBlock = 4096;

struct Converter {
  PolyphaseState state;
  PolyphaseBuffers buffers;
  ~Converter() { PolyphaseFree(state, buffers); }
};

std::vector<float> Chirp(int frames) {
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    v[2 * static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * (200 + 3000 * t) * t));
    v[2 * static_cast<size_t>(i) + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 1234 * t));
  }
  return v;
}

std::vector<float> Convert(Converter& c, const std::vector<float>& in, int block) {
  std::vector<float> out;
  const int frames = static_cast<int>(in.size() / 2);
  for (int at = 0; at < frames; at += block) {
    PolyphaseProcess(c.state, c.buffers, std::min(block, frames - at), in.data() + 2 * static_cast<size_t>(at),
                     nullptr, false);
    out.insert(out.end(), c.buffers.floatOutput.get(),
               c.buffers.floatOutput.get() + 2 * static_cast<size_t>(c.state.outputCount));
  }
  return out;
}

TEST(PolyphaseRedesign, ANewRatioDesignedInItsRoomConvertsAsAFreshSetUpWithoutAllocating) {
  const std::vector<float> in = Chirp(6000);
  // Read ratios of pitches -5, +5, +3 semitones and of the tempo codes.
  const double ratios[] = {std::exp2(5.0 / 12), std::exp2(-5.0 / 12), std::exp2(-3.0 / 12), 1.25, 0.8, 48000.0 / 44100};
  for (int block : {kBlock, 1, 7}) {
    // One converter prepared once at another ratio, redesigned ratio after ratio.
    Converter moving;
    ASSERT_GT(ChoosePolyphaseRates(kBlock, 1.5, kTaps, moving.state, moving.buffers, false), 0.0);
    std::shared_ptr<PolyphaseTable> room = MakePolyphaseTableRoom(static_cast<int>(kPolyphaseMaxFactor), kTaps);
    ASSERT_NE(room, nullptr);
    const std::shared_ptr<const PolyphaseTable> prepared = moving.buffers.table;
    for (double ratio : ratios) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " blocks of " << block);
      Converter fresh;
      ASSERT_GT(ChoosePolyphaseRates(kBlock, ratio, kTaps, fresh.state, fresh.buffers, false), 0.0);
      {
        RealtimeScope rt;
        ASSERT_TRUE(RedesignPolyphaseRates(ratio, moving.state, moving.buffers, *room));
        EXPECT_EQ(rt.Violations(), 0u);
      }
      ASSERT_EQ(moving.state.L, fresh.state.L);
      ASSERT_EQ(moving.state.M, fresh.state.M);
      EXPECT_EQ(PolyphaseDelay(moving.state), PolyphaseDelay(fresh.state));
      const PolyphaseTable& a = *moving.buffers.table;
      const PolyphaseTable& b = *fresh.buffers.table;
      ASSERT_EQ(a.stride, b.stride);
      ASSERT_EQ(a.valuesUsed, b.valuesUsed);
      EXPECT_TRUE(std::equal(a.values, a.values + a.valuesUsed, b.values));
      EXPECT_EQ(Convert(moving, in, block), Convert(fresh, in, block));
    }
  }
}

TEST(PolyphaseRedesign, ARatioTheRoomOrTheBuffersCannotTakeLeavesTheConverterAsItWas) {
  Converter c;
  ASSERT_GT(ChoosePolyphaseRates(512, 1.25, kTaps, c.state, c.buffers, false), 0.0);
  const int l = c.state.L, m = c.state.M;
  std::shared_ptr<PolyphaseTable> small = MakePolyphaseTableRoom(8, kTaps);
  std::shared_ptr<PolyphaseTable> room = MakePolyphaseTableRoom(static_cast<int>(kPolyphaseMaxFactor), kTaps);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(room, nullptr);
  struct Case {
    const char* what;
    double ratio;
    PolyphaseTable* table;
  } cases[] = {
      {"more phases than the room", 48000.0 / 44100, small.get()},
      {"more output than the buffers hold", 4.0, room.get()},
      {"no ratio", 0.0, room.get()},
      {"not a number", std::nan(""), room.get()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(RedesignPolyphaseRates(k.ratio, c.state, c.buffers, *k.table));
    EXPECT_EQ(c.state.L, l);
    EXPECT_EQ(c.state.M, m);
    EXPECT_EQ(c.buffers.table->L, l);
  }
}

// The rows are placed by stepping the factor M through the L phases: factors
// with a common divisor would reach only some of the places and leave the
// others to rows never designed, so such a pair is refused and the table
// keeps the design it had (which every converter sharing it still reads).
TEST(PolyphaseRedesign, FactorsWithACommonDivisorAreRefusedAndTheTableKeepsItsDesign) {
  std::shared_ptr<PolyphaseTable> room = MakePolyphaseTableRoom(16, kTaps);
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(DesignPolyphaseTableInPlace(*room, 5, 3, kTaps));
  const std::vector<float> row2(room->Row(2), room->Row(2) + kTaps);
  const struct {
    int l, m;
    bool designed;
  } cases[] = {{4, 2, false}, {6, 9, false}, {12, 8, false}, {16, 16, false}, {16, 15, true}, {7, 1, true}, {1, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.l << " / " << c.m);
    ASSERT_TRUE(DesignPolyphaseTableInPlace(*room, 5, 3, kTaps));
    EXPECT_EQ(DesignPolyphaseTableInPlace(*room, c.l, c.m, kTaps), c.designed);
    if (!c.designed) {
      EXPECT_EQ(room->L, 5);
      EXPECT_EQ(room->M, 3);
      EXPECT_EQ(std::vector<float>(room->Row(2), room->Row(2) + kTaps), row2);
      continue;
    }
    // Every phase has a row of its own.
    std::set<const float*> rows;
    for (int p = 0; p < c.l; ++p) rows.insert(room->Row(p));
    EXPECT_EQ(static_cast<int>(rows.size()), c.l);
  }
}

// A state whose taps or factors were changed after set-up (without
// PolyphaseInit or PolyphaseRedesign) no longer fits its histories and
// table: it converts nothing rather than read past them or with another
// ratio's kernel.
TEST(PolyphaseRedesign, AStateChangedAfterSetUpConvertsNothing) {
  const std::vector<float> in = Chirp(512);
  struct Case {
    const char* what;
    void (*change)(PolyphaseState&);
  } cases[] = {
      {"more taps", [](PolyphaseState& s) { s.tapsPerPhase = 1024; }},
      {"fewer taps", [](PolyphaseState& s) { s.tapsPerPhase = 32; }},
      {"other L", [](PolyphaseState& s) { s.L = 147; }},
      {"other M", [](PolyphaseState& s) { s.M = 160; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Converter conv;
    conv.state.sourceRate = 44100;
    conv.state.targetRate = 48000;
    conv.state.tapsPerPhase = kTaps;
    conv.buffers.inputBlockFrames = 512;
    ASSERT_TRUE(PolyphaseInit(conv.state, conv.buffers, false));
    c.change(conv.state);
    PolyphaseProcess(conv.state, conv.buffers, 512, in.data(), nullptr, false);
    EXPECT_EQ(conv.state.outputCount, 0);
  }
}

// The pitch moved from the settings thread while the chain plays: the
// output stage's converter takes the new ratio on the block thread.
TEST(PolyphaseRedesign, TempoBlocksAfterAPitchChangeNeverAllocateOrWait) {
  using tempo_chain::LoopedChain;
  using tempo_chain::PassSettings;
  // Code 2048: its grains do not follow the stretch ratio, so the blocks
  // show the output stage alone.
  const float algorithm = 8.0f;
  for (int32_t block : {1024, 441, 1}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << block);
    ActiveRecordPools pools;
    const std::vector<float> signal = Chirp(40000);
    LoopedChain chain(7, signal);
    const PassSettings before{algorithm, 0.8f, 2.0f, 24};
    chain.Set(before);
    ASSERT_TRUE(chain.GlobalStart());
    // The pitch moves every few blocks, after the first blocks of the run
    // (which set the run up).
    const float pitches[] = {-5.0f, 5.0f, 3.0f, 0.0f, -2.0f};
    const int32_t every = block == 1 ? 97 : 2 * block;
    const int32_t first = block == 1 ? 2048 : 4 * block;
    uint64_t violations = 0;
    (void)chain.Pass(first + 5 * every, block, false,
                     [&](int32_t at) {
                       if (at < first) return false;  // only the blocks from the first change on
                       if ((at - first) % every != 0) return true;
                       PassSettings next = before;
                       next.pitch = pitches[(at - first) / every];
                       chain.Set(next);
                       return true;
                     },
                     &violations);
    EXPECT_EQ(violations, 0u);
  }
}

}  // namespace
