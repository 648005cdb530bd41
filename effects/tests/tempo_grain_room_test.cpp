// The grain codes' blocks after a setting moved in play: a pitch change
// makes the standard (code 4) and slicing (code 8) grains longer or more
// stretched than the ones the run began with, and a run that turns to the
// polyphase output stage finds its converter ready. Neither may take
// memory or wait on the block thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/framework/fill_context.h"
#include "effects/tempo/tempo_engine.h"
#include "platform/testing/realtime_scope.h"
#include "tempo_chain.h"
#include "test_effects.h"

namespace {

using tempo_chain::LoopedChain;
using tempo_chain::PassSettings;

std::vector<float> Chirp(int frames) {
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    v[2 * static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * (200 + 3000 * t) * t));
    v[2 * static_cast<size_t>(i) + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 1234 * t));
  }
  return v;
}

int32_t PlayFrames() { return std::max(GetPlayBufferSize() / 2, 64); }

// The pitch moves every few blocks while the chain plays, over the whole
// range one engine covers (beyond an octave the engine is made anew, which
// is a set-up, not a block), both ways from where the run began.
TEST(TempoGrainRoom, GrainCodesAfterAPitchChangeNeverAllocateOrWait) {
  struct Case {
    float algorithm;  // 2: code 4, 1: code 8
    float tempo;
    float quality;
  };
  const Case cases[] = {{2, 0.8f, 0}, {2, 1.6f, 0}, {1, 0.8f, 0}, {1, 1.25f, 24}, {2, 0.5f, 24}};
  const float pitches[] = {12.0f, -12.0f, 7.0f, -11.5f, 0.0f, 11.0f, -3.0f};
  for (const Case& c : cases) {
    for (int32_t block : {PlayFrames(), 441, 1}) {
      SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " tempo " << c.tempo << " quality "
                                      << c.quality << " blocks of " << block);
      ActiveRecordPools pools;
      const std::vector<float> signal = Chirp(60000);
      LoopedChain chain(7, signal);
      const PassSettings before{c.algorithm, c.tempo, 2.0f, c.quality};
      chain.Set(before);
      ASSERT_TRUE(chain.GlobalStart());
      const int32_t every = block == 1 ? 301 : 2 * block;
      const int32_t first = block == 1 ? 4096 : 4 * block;
      const int32_t changes = static_cast<int32_t>(std::size(pitches));
      uint64_t violations = 0;
      (void)chain.Pass(first + (changes + 1) * every, block, false,
                       [&](int32_t at) {
                         if (at < first) return false;
                         const int32_t k = (at - first) / every;
                         if ((at - first) % every == 0 && k < changes) {
                           PassSettings next = before;
                           next.pitch = pitches[k];
                           chain.Set(next);
                         }
                         return true;
                       },
                       &violations);
      EXPECT_EQ(violations, 0u);
    }
  }
}

// Offline the engine keeps no room for settings that change between
// blocks (no long-grain records, no second output stage): a pitch change
// grows what it needs as it comes, and the output is the same to the last
// bit as in play, where that room was made beforehand.
TEST(TempoGrainRoom, AnOfflineRunMakesTheRoomAChangeNeedsAndPlaysAsInPlay) {
  struct Case {
    float algorithm;  // 2: code 4, 1: code 8
    float tempo;
  };
  const float pitches[] = {12.0f, -12.0f, 7.0f, 0.0f};
  for (const Case& c : {Case{2, 0.8f}, Case{1, 1.25f}}) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " tempo " << c.tempo);
    ActiveRecordPools pools;
    const std::vector<float> signal = Chirp(60000);
    const int32_t block = 4096, total = 12 * block;
    std::vector<uint8_t> outputs[2];
    for (int offline = 0; offline < 2; ++offline) {
      LoopedChain chain(7, signal);
      const PassSettings before{c.algorithm, c.tempo, 2.0f, 0.0f};
      chain.Set(before);
      ASSERT_TRUE(chain.GlobalStart(offline ? 0 : 4));
      outputs[offline] = chain.Pass(total, block, false, [&](int32_t at) {
        if (at > 0 && at % (2 * block) == 0 && at / (2 * block) <= static_cast<int32_t>(std::size(pitches))) {
          PassSettings next = before;
          next.pitch = pitches[at / (2 * block) - 1];
          chain.Set(next);
        }
        return false;
      });
      const rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(chain.effect()->GetFillContext());
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->realTime, offline == 0);
      // The linear stage alone offline; both in play.
      EXPECT_EQ(e->polyRoom != nullptr, offline == 0);
      EXPECT_EQ(e->grainTable.droppedGrains(), 0);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
  }
}

// A run after one with the linear output stage takes the polyphase one
// (the quality moved between passes), and the other way round: the next
// run's blocks find both stages made when the engine was prepared. The
// first block of a pass also starts the pass: the member's input FIFO
// still holds its storage from the last pass, and the copies of the mix's
// object source that start gives the chain and its member are made in room
// they already hold.
TEST(TempoGrainRoom, ARunSwitchingTheOutputStageNeverAllocatesInABlock) {
  // Counts over the second pass's first block alone, or over every later
  // one; *news gets the first block's operator new calls.
  auto secondPass = [](float algorithm, float from, float to, bool firstBlock, uint64_t* news = nullptr) {
    ActiveRecordPools pools;
    const std::vector<float> signal = Chirp(40000);
    LoopedChain chain(7, signal);
    PassSettings s{algorithm, 0.8f, 3.0f, from};
    chain.Set(s);
    EXPECT_TRUE(chain.GlobalStart());
    const int32_t block = PlayFrames();
    (void)chain.Pass(6 * block, block);
    s.quality = to;
    chain.Set(s);
    uint64_t counted = 0;
    uint64_t newsBefore = 0;
    (void)chain.Pass(6 * block, block, true,
                     [&](int32_t at) {
                       if (at == 0) newsBefore = rx::testing::OperatorNewCalls();
                       if (at == block && news) *news = rx::testing::OperatorNewCalls() - newsBefore;
                       return firstBlock ? at == 0 : at > 0;
                     },
                     &counted);
    return counted;
  };
  for (float algorithm : {2.0f, 8.0f}) {
    for (const auto& [from, to] : {std::pair{0.0f, 24.0f}, std::pair{24.0f, 0.0f}}) {
      SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " quality " << from << " -> " << to);
      uint64_t news = 1;
      const uint64_t kept = secondPass(algorithm, from, from, true, &news);
      // Nothing at all: the input FIFO keeps its storage from the last
      // pass, and the fill source's copies go into room the effects hold.
      EXPECT_EQ(kept, 0u);
      EXPECT_EQ(news, 0u);
      EXPECT_EQ(secondPass(algorithm, from, to, true), kept);
      EXPECT_EQ(secondPass(algorithm, from, to, false), 0u);
    }
  }
}

}  // namespace
