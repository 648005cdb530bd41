// Effects in a playing track chain keep the audio thread's rules from the
// first block after play start on: no block allocates, frees or waits for
// a lock, at the play-buffer size, in single frames and in odd blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <atomic>
#include <thread>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/sample_fifo.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "platform/testing/realtime_scope.h"
#include "playing_chain.h"
#include "test_effects.h"

using rx::testing::RealtimeScope;

namespace {

std::vector<float> NoisyMusic(int32_t frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.02f, 0.02f);
  std::vector<float> v(2 * static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    const double t = i / 44100.0;
    const float s = static_cast<float>(0.4 * std::sin(6.283185307179586 * 330.0 * t));
    v[2 * i] = s + d(rng);
    v[2 * i + 1] = -s + d(rng);
    if (i % 3001 == 100) v[2 * i] += 0.5f;  // a click for the declickers
  }
  return v;
}

struct Case {
  const char* what;
  std::function<CAudioEffect*()> make;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"echo", [] { return CreateAudioEffect(45); }},
      {"compressor", [] { return CreateAudioEffect(81); }},
      {"graphic equaliser", [] { return CreateAudioEffect(101); }},
      {"parametric equaliser", [] { return CreateAudioEffect(102); }},
      {"filter", [] { return CreateAudioEffect(124); }},
      {"reverb", [] { return CreateAudioEffect(22); }},
      {"stereo enhancer", [] { return CreateAudioEffect(171); }},
      {"declipper", [] { return CreateAudioEffect(193); }},
      {"declick chain", [] {
         auto* chain = new CDeclickDecrackChain(nullptr);
         chain->Declicker()->SetOn(true);
         chain->Declicker()->SetParameterValueById(0, 0.7f);
         return static_cast<CAudioEffect*>(chain);
       }},
      {"restoration compound", [] {
         auto* c = new CCompoundDenoisDehiss(203);
         c->Denoiser()->SetOn(true);
         c->Dehisser()->SetOn(true);
         return static_cast<CAudioEffect*>(c);
       }},
  };
  return cases;
}

class RealtimeChain : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSimpleEffects(); }
  FactoryBindingsGuard bindings_;
};

TEST_F(RealtimeChain, BlocksFromPlayStartNeverAllocateOrWait) {
  for (const Case& c : Cases()) {
    for (int32_t frames : {GetPlayBufferSize(), 1, 441}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      CAudioEffect* e = c.make();
      ASSERT_NE(e, nullptr);
      PlayingChain play(e);
      ASSERT_TRUE(play.Prepared());
      const int32_t total = frames == 1 ? 3000 : 3 * GetPlayBufferSize();
      std::vector<float> io = NoisyMusic(total, 5);
      for (int32_t at = 0; at < total; at += frames) {
        RealtimeScope rt;
        ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0) << at;
        ASSERT_EQ(rt.Allocations(), 0u) << "block at " << at;
        ASSERT_EQ(rt.LockWaits(), 0u) << "block at " << at;
      }
    }
  }
}

// Switched on in play from the settings thread, and restarted after a stop:
// the blocks that follow keep the rules too.
TEST_F(RealtimeChain, SwitchingOnInPlayAndPlayingAgainNeverAllocatesInABlock) {
  for (const Case& c : Cases()) {
    for (int32_t frames : {GetPlayBufferSize(), 441}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      CAudioEffect* e = c.make();
      ASSERT_NE(e, nullptr);
      PlayingChain play(e);
      ASSERT_TRUE(play.Prepared());
      const int32_t total = 3 * GetPlayBufferSize();
      std::vector<float> io = NoisyMusic(total, 9);
      auto run = [&](const char* phase) {
        for (int32_t at = 0; at < total; at += frames) {
          RealtimeScope rt;
          ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0) << phase << " " << at;
          ASSERT_EQ(rt.Violations(), 0u) << phase << ", block at " << at;
        }
      };
      e->SetOn(false);
      run("off");
      e->SetOn(true);
      run("switched on");
      ASSERT_TRUE(play.PlayAgain());
      run("played again");
    }
  }
}

// A member whose settings were neutral at play start makes no engine then;
// when a setting turns it audible in play, the settings thread makes the
// engine, and the blocks pass their input on untouched until then and never
// make or wait for it themselves.
TEST_F(RealtimeChain, ASettingTurningAudibleInPlayGetsItsEngineOffTheAudioThread) {
  struct AudibleCase {
    const char* what;
    std::function<CAudioEffect*()> make;  // neutral
    std::function<void(CAudioEffect*)> turnAudible;
    // Whether the audible blocks are run too: a tempo change played in
    // place takes less input than its blocks bring, which the chain's FIFO
    // keeps; here only its engine's making is checked.
    bool processes;
  };
  const AudibleCase cases[] = {
      {"stereo enhancer",
       [] {
         CAudioEffect* e = CreateAudioEffect(171);
         e->SetParameterValueById(0, 100.0f);  // the input's own width
         for (int32_t id = 1; id <= 5; ++id) e->SetParameterValueById(id, 0.0f);
         return e;
       },
       [](CAudioEffect* e) { e->SetParameterValueById(0, 160.0f); }, true},
      {"tempo/pitch",
       [] {
         auto* t = new CTempoPitchEff();
         t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
         return static_cast<CAudioEffect*>(t);
       },
       [](CAudioEffect* e) { e->SetParameterValueById(kTempoFactorParameter, 0.8f); }, false},
  };
  for (const AudibleCase& c : cases) {
    for (int32_t frames : {GetPlayBufferSize(), 1, 441}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      CAudioEffect* e = c.make();
      ASSERT_NE(e, nullptr);
      ASSERT_FALSE(e->HasAudibleSetting(0));
      PlayingChain play(e);
      ASSERT_TRUE(play.Prepared());
      ASSERT_FALSE(e->HasFlag(EFFECT_ENGINE_RUNNING));
      auto* tempo = dynamic_cast<CTempoPitchEff*>(e);
      if (tempo) {
        ASSERT_EQ(rx::tempo::GetTempoPitchEngine(tempo->GetFillContext()), nullptr);
      }
      const int32_t total = frames == 1 ? 3000 : 3 * GetPlayBufferSize();
      const std::vector<float> input = NoisyMusic(total, 3);
      std::vector<float> io = input;
      auto run = [&](const char* phase) {
        for (int32_t at = 0; at < total; at += frames) {
          RealtimeScope rt;
          ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0) << phase << " " << at;
          ASSERT_EQ(rt.Violations(), 0u) << phase << ", block at " << at;
        }
      };
      run("neutral");
      EXPECT_EQ(io, input);  // passed on as it came
      EXPECT_FALSE(play.Chain()->HasFlag(EFFECT_ENGINE_RUNNING));  // the blocks did not start it
      c.turnAudible(e);
      EXPECT_TRUE(e->HasFlag(EFFECT_ENGINE_RUNNING));  // started by the setting
      EXPECT_TRUE(play.Chain()->HasFlag(EFFECT_ENGINE_RUNNING));  // and the chain playing it with it
      if (tempo) {
        EXPECT_NE(rx::tempo::GetTempoPitchEngine(tempo->GetFillContext()), nullptr);
      }
      if (!c.processes) continue;
      io = input;
      run("audible");
      EXPECT_NE(io, input);
    }
  }
}

// A real-time block that came without a play start (the chain was started
// globally only) passes its input on: it neither starts the effect locally
// nor makes its engine or FIFO.
TEST_F(RealtimeChain, ABlockWithoutAPlayStartPassesItsInputOn) {
  for (const Case& c : Cases()) {
    for (int32_t frames : {GetPlayBufferSize(), 1, 441}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
      CAudioEffect* e = c.make();
      ASSERT_EQ(chain->AppendEffect(e), 0);
      chain->SetOn(true);
      e->SetOn(true);
      TAFXStreamInfo info;
      rx::InitEffectStreamInfoRealtime(&info, nullptr);
      info.sampleRate = 44100;
      ASSERT_EQ(chain->GlobalPlayStart(&info), 0);
      const int32_t total = frames == 1 ? 500 : 2 * GetPlayBufferSize();
      const std::vector<float> input = NoisyMusic(total, 7);
      std::vector<float> io = input;
      for (int32_t at = 0; at < total; at += frames) {
        RealtimeScope rt;
        const int32_t n = std::min(frames, total - at);
        ASSERT_GE(chain->ProcessAsynch(reinterpret_cast<uint8_t*>(io.data() + 2 * at), n * 8, -1, nullptr, nullptr,
                                       nullptr),
                  0)
            << at;
        ASSERT_EQ(rt.Violations(), 0u) << "block at " << at;
      }
      EXPECT_EQ(io, input);
      EXPECT_FALSE(chain->HasFlag(EFFECT_LOCAL_PLAYING));
      chain->GlobalPlayStop();
      chain->Release();
    }
  }
}

}  // namespace

namespace {

// Every block of a playing chain succeeds and keeps the audio thread's
// rules, at the play-buffer size, single frames, odd and the largest blocks.
void RunEveryBlockClean(PlayingChain* play, std::vector<float>* io, int32_t frames, const char* phase) {
  const int32_t total = static_cast<int32_t>(io->size() / 2);
  for (int32_t at = 0; at < total; at += frames) {
    RealtimeScope rt;
    ASSERT_GE(play->Block(io->data() + 2 * at, std::min(frames, total - at)), 0) << phase << ", block at " << at;
    ASSERT_EQ(rt.Violations(), 0u) << phase << ", block at " << at;
  }
}

// A tempo/pitch member audible from play start processes from its first
// block on: the ring's read-ahead of a chain played in place takes the
// blocks that came and no more. A pitch shift keeps the audio thread's
// rules too; a tempo change in place takes more (or less) input than the
// blocks bring, so only its answers are checked.
TEST_F(RealtimeChain, ATempoMemberAudibleFromPlayStartAnswersEveryBlock) {
  struct Setting {
    const char* what;
    int32_t id;
    float value;
    bool keepsRules;
  };
  const Setting settings[] = {{"pitch +3", kPitchFactorParameter, 3.0f, true},
                              {"tempo 0.8", kTempoFactorParameter, 0.8f, false}};
  for (const Setting& s : settings) {
    for (int32_t frames : {GetPlayBufferSize(), 1, 441, 16384}) {
      SCOPED_TRACE(testing::Message() << s.what << ", blocks of " << frames);
      auto* t = new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
      t->SetParameterValueById(s.id, s.value);
      ASSERT_TRUE(t->HasAudibleSetting(0));
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      const int32_t total = frames == 1 ? 3000 : std::max(3 * GetPlayBufferSize(), 3 * frames);
      const std::vector<float> input = NoisyMusic(total, 11);
      std::vector<float> io = input;
      if (s.keepsRules) {
        RunEveryBlockClean(&play, &io, frames, "from play start");
      } else {
        for (int32_t at = 0; at < total; at += frames)
          ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0) << "block at " << at;
      }
      EXPECT_NE(io, input);
    }
  }
}

// The compound's quality changed in play: the new quality is made off the
// audio thread and handed over; no block fails, allocates or waits.
TEST_F(RealtimeChain, TheCompoundsQualityChangedInPlayFailsNoBlock) {
  for (int32_t frames : {16384, GetPlayBufferSize(), 441, 1}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* c = new CCompoundDenoisDehiss(203);
    c->Denoiser()->SetOn(true);
    c->Dehisser()->SetOn(true);
    PlayingChain play(c);
    ASSERT_TRUE(play.Prepared());
    const int32_t total = frames == 1 ? 3000 : std::max(3 * GetPlayBufferSize(), 2 * frames);
    std::vector<float> io = NoisyMusic(total, 13);
    RunEveryBlockClean(&play, &io, frames, "before");
    const int quality = c->GetQuality();
    c->Dehisser()->SetParameterValueById(15, quality == 0 ? 1.0f : 0.0f);
    const std::vector<float> input = NoisyMusic(total, 14);
    io = input;
    RunEveryBlockClean(&play, &io, frames, "after the change");
    EXPECT_NE(c->GetQuality(), quality);
    EXPECT_NE(io, input);  // processed again, not passed on
  }
}

// The quality changed on the settings thread again and again while the
// audio thread runs blocks: no block fails, allocates or waits for a lock
// the settings thread holds, and the engine handed over is never read half
// made (the sanitized build checks).
TEST_F(RealtimeChain, QualityChangesRacingBlocksFailNoBlock) {
  for (int32_t frames : {GetPlayBufferSize(), 441}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* c = new CCompoundDenoisDehiss(203);
    c->Denoiser()->SetOn(true);
    c->Dehisser()->SetOn(true);
    PlayingChain play(c);
    ASSERT_TRUE(play.Prepared());
    std::atomic<bool> done{false};
    std::thread settings([&] {
      for (int i = 0; i < 12 && !done.load(); ++i) {
        c->Dehisser()->SetParameterValueById(15, static_cast<float>(i % 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    std::vector<float> io = NoisyMusic(frames * 40, 17);
    int failures = 0, lastFailure = 0;
    uint64_t violations = 0;
    for (int32_t at = 0; at < frames * 40; at += frames) {
      RealtimeScope rt;
      const int answer = play.Block(io.data() + 2 * at, frames);
      if (answer < 0) {
        ++failures;
        lastFailure = answer;
      }
      violations += rt.Violations();
    }
    done.store(true);
    settings.join();
    EXPECT_EQ(failures, 0) << "last answer " << lastFailure;
    EXPECT_EQ(violations, 0u);
  }
}

}  // namespace

namespace {

// A tempo change played in place uses less input than its blocks bring:
// the backlog the chain keeps for it is bounded by what play start
// reserved. When it is full the stale backlog is let go and the stream
// starts again from the live input (as after an underrun), so no block
// grows the FIFO or waits, over many fillings of the backlog.
TEST_F(RealtimeChain, ATempoChangePlayedInPlaceKeepsItsBacklogBounded) {
  for (int32_t frames : {GetPlayBufferSize(), 441, 1}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* t = new CTempoPitchEff();
    t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
    t->SetParameterValueById(kTempoFactorParameter, 0.8f);
    PlayingChain play(t);
    ASSERT_TRUE(play.Prepared());
    TAFXSampleFifo* fifo = play.Chain()->GetSampleFifo(false);
    ASSERT_NE(fifo, nullptr);
    const int32_t reserved = fifo->Capacity();
    // Room for the backlog besides the blocks.
    EXPECT_GE(reserved, kTempoBacklogSeconds * 44100 * 8);
    // Long enough to fill the backlog twice even if none of the input
    // were taken (once in single frames, which take long).
    const int32_t fill = reserved / 8;
    const int32_t total = (frames == 1 ? fill : 2 * fill) + fill / 4;
    std::vector<float> io = NoisyMusic(total, 19);
    RunEveryBlockClean(&play, &io, frames, "tempo 0.8");
    EXPECT_EQ(fifo->Capacity(), reserved);
    EXPECT_LE(fifo->Held(), reserved);
  }
}

}  // namespace
