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
#include <chrono>
#include <thread>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "effects/framework/block_release.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/sample_fifo.h"
#include "effects/restoration/restoration_effects.h"
#include "effects/services/chain_edit_copies.h"
#include "effects/simple/register_simple_effects.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "platform/testing/realtime_scope.h"
#include "noisy_music.h"
#include "playing_chain.h"
#include "test_effects.h"

using rx::testing::RealtimeScope;

namespace {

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
      {"slower resample", [] {
         CAudioEffect* e = CreateAudioEffect(149);
         if (e != nullptr) e->SetParameterValueById(0, 0.7f);
         return e;
       }},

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
        ASSERT_EQ(rt.MutexLocks(), 0u) << "block at " << at;
      }
    }
  }
}

// A slower resample started with blocks of a few frames (the transport
// starts with a full play buffer, but a chain may see single frames) needs
// a frame more than its first blocks hold. No block fails: the first
// frames hold the frame read last, and every frame after them is the one a
// full first block gives.
TEST_F(RealtimeChain, ASlowerResampleStartedWithSmallBlocksPlaysOnAsFromAFullBlock) {
  struct StartCase {
    float factor;
    int32_t frames;
    int32_t held;  // the frames at the start that differ
  };
  // Close to 1 the input catches up slowly; there a block's last frame
  // once needed more than a whole block's worth held, and failed.
  const StartCase cases[] = {{0.7f, 1, 3},  {0.7f, 2, 2},     {0.7f, 5, 0},     {0.5f, 1, 1},
                             {0.25f, 1, 1}, {0.99f, 1, 100}, {0.99f, 64, 64}};
  const int32_t total = 3000;
  const std::vector<float> in = NoisyMusic(total, 5);
  auto resample = [](float factor) {
    CAudioEffect* e = CreateAudioEffect(149);
    if (e != nullptr) e->SetParameterValueById(0, factor);
    return e;
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", blocks of " << c.frames);
    std::vector<float> whole = in;
    {
      PlayingChain play(resample(c.factor));
      ASSERT_TRUE(play.Prepared());
      ASSERT_GE(play.Block(whole.data(), total), 0);
    }
    std::vector<float> pieces = in;
    PlayingChain play(resample(c.factor));
    ASSERT_TRUE(play.Prepared());
    for (int32_t at = 0; at < total; at += c.frames) {
      RealtimeScope rt;
      ASSERT_GE(play.Block(pieces.data() + 2 * at, std::min(c.frames, total - at)), 0) << "block at " << at;
      ASSERT_EQ(rt.Violations(), 0u) << "block at " << at;
    }
    int32_t differing = 0;
    for (int32_t k = 0; k < total; ++k) {
      if (pieces[2 * k] != whole[2 * k] || pieces[2 * k + 1] != whole[2 * k + 1]) differing = k + 1;
    }
    EXPECT_EQ(differing, c.held);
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
    // Whether the audible blocks are run too (a tempo change played in
    // place takes less input than its blocks bring: the chain's FIFO keeps
    // the rest for it).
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
       [](CAudioEffect* e) { e->SetParameterValueById(kTempoFactorParameter, 0.8f); }, true},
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
    ASSERT_EQ(rt.MutexLocks(), 0u) << phase << ", block at " << at;
  }
}


// A tempo/pitch member at a tempo change, pitch kept, played in place in
// blocks of `frames` fed with one continuous 440 Hz sine: what comes out
// and how much of the input it took.
struct StretchedPlay {
  std::vector<float> left;   // the output's left channel, block after block
  int64_t fed = 0;           // input frames the blocks brought
  int64_t taken = 0;         // of which the member took (not left in a FIFO)
  std::vector<int64_t> takenAfter;  // `taken` after each output frame's block
  int64_t ringFrames = 0;    // the depth its ring reads ahead
  int32_t latency = -1;      // what the chain holds back, as it starts to play
  int letGo = 0;             // times the chain let its stale backlog go
  uint64_t violations = 0;   // allocations and lock waits in the blocks
  int failures = 0;          // blocks that answered below 0
};

constexpr double kSineHz = 440.0;
constexpr float kSineLevel = 0.4f;

// The sine starts after `silence` frames.
StretchedPlay PlayStretchedSine(int32_t parameter, float value, int32_t frames, int64_t outputFrames,
                                int64_t silence = 0) {
  StretchedPlay r;
  auto* t = new CTempoPitchEff();
  t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
  t->SetParameterValueById(parameter, value);
  PlayingChain play(t);
  if (!play.Prepared()) {
    r.failures = 1;
    return r;
  }
  const rx::tempo::TempoPitchEngine* engine = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
  r.ringFrames = engine && engine->ring ? engine->ring->capacity() : 0;
  r.latency = play.Chain()->GetLatencyFrames(false, true);
  std::vector<float> io(2 * static_cast<size_t>(frames));
  r.left.reserve(static_cast<size_t>(outputFrames));
  r.takenAfter.reserve(static_cast<size_t>(outputFrames));
  const TAFXSampleFifo* chainFifo = play.Chain()->GetSampleFifo(false);
  while (static_cast<int64_t>(r.left.size()) < outputFrames) {
    for (int32_t i = 0; i < frames; ++i, ++r.fed) {
      const float s =
          r.fed < silence ? 0.0f : kSineLevel * static_cast<float>(std::sin(6.283185307179586 * kSineHz * r.fed / 44100.0));
      io[2 * i] = s;
      io[2 * i + 1] = -s;
    }
    const int32_t before = chainFifo ? chainFifo->Held() : 0;
    {
      RealtimeScope rt;
      if (play.Block(io.data(), frames) < 0) ++r.failures;
      r.violations += rt.Violations();
    }
    if (chainFifo && chainFifo->Held() < before - chainFifo->Capacity() / 2) ++r.letGo;
    const TAFXSampleFifo* memberFifo = t->GetSampleFifo(false);
    r.taken = r.fed - (chainFifo ? chainFifo->Unread() / 8 : 0) - (memberFifo ? memberFifo->Unread() / 8 : 0);
    for (int32_t i = 0; i < frames; ++i) {
      r.left.push_back(io[2 * i]);
      r.takenAfter.push_back(r.taken);
    }
  }
  return r;
}

// The level and the frequency (from the zero crossings) of a stretch of a
// sine, and the share of its energy at the sine's frequency.
struct SineMeasure {
  double rms = 0.0, hz = 0.0, share = 0.0;
};

SineMeasure MeasureSine(const float* x, int64_t n) {
  SineMeasure m;
  double energy = 0.0;
  int64_t crossings = 0, first = -1, last = -1;
  for (int64_t i = 0; i < n; ++i) {
    energy += double{x[i]} * x[i];
    if (i > 0 && x[i - 1] < 0.0f && x[i] >= 0.0f) {
      if (first < 0) first = i;
      last = i;
      ++crossings;
    }
  }
  m.rms = n > 0 ? std::sqrt(energy / n) : 0.0;
  if (crossings > 1) m.hz = (crossings - 1) * 44100.0 / static_cast<double>(last - first);
  // The share at the frequency found, over its whole periods.
  const int64_t span = m.hz > 0.0 ? static_cast<int64_t>(std::floor(n * m.hz / 44100.0) * 44100.0 / m.hz) : 0;
  double re = 0.0, im = 0.0, spanEnergy = 0.0;
  for (int64_t i = 0; i < span; ++i) {
    const double w = 6.283185307179586 * m.hz * i / 44100.0;
    re += x[i] * std::cos(w);
    im += x[i] * std::sin(w);
    spanEnergy += double{x[i]} * x[i];
  }
  if (spanEnergy > 0.0) m.share = 2.0 * (re * re + im * im) / span / spanEnergy;
  return m;
}

// Whether a stretched sine kept its frequency and level, over the whole
// output from `from` on in windows of a tenth of a second: no window falls
// silent, drifts in pitch or breaks up.
void ExpectSineKept(const std::vector<float>& left, int64_t from, const char* what, double hz = kSineHz) {
  // A tenth of a second: whole periods of 440 Hz, nearly so of others,
  // whose share reads a little lower.
  const int64_t window = 4410;
  int64_t windows = 0;
  for (int64_t at = from; at + window <= static_cast<int64_t>(left.size()); at += window, ++windows) {
    const SineMeasure m = MeasureSine(left.data() + at, window);
    ASSERT_NEAR(m.hz, hz, 0.01 * hz) << what << ", window at " << at;
    ASSERT_NEAR(m.rms, kSineLevel / std::sqrt(2.0), 0.1 * kSineLevel / std::sqrt(2.0)) << what << ", window at " << at;
    ASSERT_GE(m.share, 0.95) << what << ", window at " << at;
  }
  EXPECT_GE(windows, 5) << what;
}

// A sine played through `play` in blocks of `frames` while a second
// thread runs `change` once `changeAt` input frames were fed (no change:
// the run plays on as it is); every block counts its allocations and waits.
// With `holdAtChange` the audio side waits at `changeAt` for the change
// (single frames come slower than the settings thread wakes). Without it
// the blocks come as fast as the machine runs them, far faster than a
// device takes them: a settings thread held up for a few milliseconds
// lands its change seconds of output later. The run then plays on as long
// past the change as it would have past `changeAt`, so that what follows
// a change is always there to be judged.
struct SineRun {
  std::vector<float> left;
  uint64_t violations = 0;
  int failures = 0;
  int64_t changedAt = -1;  // the output frame the change was first seen at
};
SineRun PlaySineWhileChanging(PlayingChain& play, int32_t frames, int64_t changeAt, int64_t outputFrames,
                              const std::function<void()>& change, bool holdAtChange) {
  SineRun run;
  std::atomic<int64_t> fed{0};
  std::atomic<bool> done{false}, changed{!change};
  std::thread settings([&] {
    if (!change) return;
    while (fed.load() < changeAt && !done.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    change();
    changed.store(true);
  });
  std::vector<float> io(2 * static_cast<size_t>(frames));
  run.left.reserve(static_cast<size_t>(outputFrames + frames));
  const int64_t afterChange = outputFrames - changeAt;
  auto more = [&] {
    const auto played = static_cast<int64_t>(run.left.size());
    if (played < outputFrames) return true;
    return change && (run.changedAt < 0 || played < run.changedAt + afterChange);
  };
  for (int64_t n = 0; more();) {
    for (int32_t i = 0; i < frames; ++i, ++n) {
      const float s = kSineLevel * static_cast<float>(std::sin(6.283185307179586 * kSineHz * n / 44100.0));
      io[2 * i] = s;
      io[2 * i + 1] = -s;
    }
    {
      RealtimeScope rt;
      if (play.Block(io.data(), frames) < 0) ++run.failures;
      run.violations += rt.Violations();
    }
    fed.store(n);
    if (run.changedAt < 0 && changed.load()) run.changedAt = static_cast<int64_t>(run.left.size());
    for (int32_t i = 0; i < frames; ++i) run.left.push_back(io[2 * i]);
    while (holdAtChange && n >= changeAt && !changed.load()) std::this_thread::yield();
  }
  done.store(true);
  settings.join();
  return run;
}


// Where the output first carries the input: the ring's first fill reads
// ahead of the blocks that came, and the silence it read in place of the
// rest plays first.
int64_t FirstSound(const std::vector<float>& left) {
  for (size_t i = 0; i < left.size(); ++i)
    if (std::fabs(left[i]) > 0.01f) return static_cast<int64_t>(i);
  return static_cast<int64_t>(left.size());
}

// The level of the left channel over the last second of interleaved
// stereo frames.
double LastSecondLevel(const std::vector<float>& io) {
  const size_t frames = io.size() / 2, from = frames > 44100 ? frames - 44100 : 0;
  double energy = 0.0;
  for (size_t i = from; i < frames; ++i) energy += double{io[2 * i]} * io[2 * i];
  return frames > from ? std::sqrt(energy / static_cast<double>(frames - from)) : 0.0;
}

// A tempo/pitch member audible from play start processes from its first
// block on and keeps the audio thread's rules: the ring's read-ahead of a
// chain played in place takes the blocks that came and no more. Past its
// lead-in the output carries the input at its level, not silence.
TEST_F(RealtimeChain, ATempoMemberAudibleFromPlayStartAnswersEveryBlock) {
  struct Setting {
    const char* what;
    int32_t id;
    float value;
  };
  const Setting settings[] = {{"pitch +3", kPitchFactorParameter, 3.0f}, {"tempo 0.8", kTempoFactorParameter, 0.8f}};
  for (const Setting& s : settings) {
    for (int32_t frames : {GetPlayBufferSize(), 1, 441, 16384}) {
      SCOPED_TRACE(testing::Message() << s.what << ", blocks of " << frames);
      auto* t = new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
      t->SetParameterValueById(s.id, s.value);
      ASSERT_TRUE(t->HasAudibleSetting(0));
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      // Past the lead-in (under a second) by a second and more.
      const int32_t total = std::max(3 * 44100, 3 * frames);
      const std::vector<float> input = NoisyMusic(total, 11);
      std::vector<float> io = input;
      RunEveryBlockClean(&play, &io, frames, "from play start");
      const double level = LastSecondLevel(input);
      EXPECT_NEAR(LastSecondLevel(io), level, 0.15 * level);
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
// reserved. When it is full its older part is let go and play goes on
// from the newest, so no block grows the FIFO or waits, over many fillings
// of the backlog, and the output never falls silent for want of input.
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
    // Long enough to fill the backlog twice with the 0.2 of each block the
    // member leaves (once in single frames, which take long, and stay
    // short of it).
    const int32_t fill = reserved / 8;
    const int32_t total = frames == 1 ? fill : 10 * fill + fill / 4;
    const std::vector<float> input = NoisyMusic(total, 19);
    std::vector<float> io = input;
    // Block by block: where the backlog was let go, and that no block
    // breaks the rules.
    int letGo = 0;
    for (int32_t at = 0; at < total; at += frames) {
      const int32_t before = fifo->Held();
      RealtimeScope rt;
      ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0) << "block at " << at;
      ASSERT_EQ(rt.Violations(), 0u) << "block at " << at;
      // Letting go drops most of the backlog; the ring's reads take far less.
      if (fifo->Held() < before - reserved / 2) ++letGo;
    }
    EXPECT_GE(letGo, frames == 1 ? 0 : 2);
    EXPECT_EQ(fifo->Capacity(), reserved);
    EXPECT_LE(fifo->Held(), reserved);
    // The output goes on carrying the input, where the backlog was let go too:
    // after the lead-in (the latency the chain holds back), no tenth of a
    // second falls silent.
    const double level = LastSecondLevel(input);
    const int32_t leadIn = play.Chain()->GetLatencyFrames(false, false);
    for (int32_t at = leadIn + 4410; at + 4410 <= total; at += 4410) {
      double energy = 0.0;
      for (int32_t i = at; i < at + 4410; ++i) energy += double{io[2 * i]} * io[2 * i];
      ASSERT_GT(std::sqrt(energy / 4410), 0.5 * level) << "window at " << at;
    }
    EXPECT_NEAR(LastSecondLevel(io), level, 0.15 * level);
  }
}

}  // namespace

namespace {

// A tempo change played in place carries the input on, stretched: a sine
// keeps its frequency (pitch 0) and its level, and over many blocks the
// member takes the tempo's share of the input for the output it gives,
// ahead of it by no more than its ring reads ahead; no block allocates or
// waits. A pitch shift keeps the level and moves the frequency, in every
// block size alike (the ring never reads past the blocks that came). The
// run stays short of the backlog's end, so none of it is let go inside.
TEST_F(RealtimeChain, ATempoChangePlayedInPlaceCarriesTheInputStretched) {
  struct Setting {
    const char* what;
    int32_t id;
    float value;
    double tempo, hz;
    std::vector<int32_t> blocks;
  };
  const Setting settings[] = {
      {"tempo 0.8", kTempoFactorParameter, 0.8f, 0.8, kSineHz, {GetPlayBufferSize(), 16384, 441, 1}},
      {"pitch +3", kPitchFactorParameter, 3.0f, 1.0, kSineHz * std::exp2(0.25), {GetPlayBufferSize(), 16384, 441, 1}},
  };
  for (const Setting& s : settings) {
    for (size_t b = 0; b < s.blocks.size(); ++b) {
      const int32_t frames = s.blocks[b];
      if (std::find(s.blocks.begin(), s.blocks.begin() + b, frames) != s.blocks.begin() + b) continue;
      SCOPED_TRACE(testing::Message() << s.what << ", blocks of " << frames);
      // Nine seconds: a tempo of 0.8 leaves 0.2 of the input over per output
      // frame, and fills the two seconds of backlog in ten.
      const StretchedPlay play = PlayStretchedSine(s.id, s.value, frames, 9 * 44100);
      ASSERT_EQ(play.failures, 0);
      EXPECT_EQ(play.violations, 0u);
      ASSERT_GT(play.ringFrames, 0);
      const int64_t out = static_cast<int64_t>(play.left.size());
      // The lead-in: the latency the chain holds back for the ring's
      // read-ahead, less the fade-in of the first grains.
      const int64_t first = FirstSound(play.left);
      ASSERT_GT(play.latency, 0);
      ASSERT_NEAR(static_cast<double>(first), play.latency, 441.0);
      // The window the sound starts in rises from the lead-in's silence.
      ExpectSineKept(play.left, first + 4410, s.what, s.hz);
      // The input taken runs ahead of what the output used by what the
      // ring read ahead, never behind it.
      for (int64_t k = first; k < out; k += 441) {
        const double ahead = static_cast<double>(play.takenAfter[k]) - s.tempo * static_cast<double>(k + 1 - first);
        ASSERT_GE(ahead, -frames) << "at " << k;
        ASSERT_LE(ahead, play.ringFrames + frames) << "at " << k;
      }
      // And from a block's end past the first read-ahead to the end it
      // follows the tempo.
      const int64_t from = ((first + play.ringFrames) / frames + 1) * frames - 1;
      ASSERT_LT(from + 44100, out);
      const double rate = static_cast<double>(play.takenAfter[out - 1] - play.takenAfter[from]) /
                          static_cast<double>(out - 1 - from);
      EXPECT_NEAR(rate, s.tempo, 0.03 * s.tempo);
    }
  }
}

}  // namespace

namespace {

// A tempo member played in place reads ahead of its output: the chain
// reports that lead as its latency and holds it back, and the output comes
// exactly that late (a sine after silence starts where the latency and the
// stretched silence say), whatever the blocks.
TEST_F(RealtimeChain, ATempoMemberPlayedInPlaceIsAsLateAsTheChainReports) {
  struct Setting {
    const char* what;
    int32_t id;
    float value;
    double tempo;
  };
  const Setting settings[] = {{"pitch +3", kPitchFactorParameter, 3.0f, 1.0},
                              {"tempo 0.8", kTempoFactorParameter, 0.8f, 0.8}};
  const int64_t silence = 22050;
  for (const Setting& s : settings) {
    for (int32_t frames : {GetPlayBufferSize(), 441}) {
      SCOPED_TRACE(testing::Message() << s.what << ", blocks of " << frames);
      const StretchedPlay play = PlayStretchedSine(s.id, s.value, frames, 3 * 44100, silence);
      ASSERT_EQ(play.failures, 0);
      EXPECT_EQ(play.violations, 0u);
      ASSERT_GT(play.latency, 0);
      // Up to the ring's depth; the grains that lay the sine's first frames
      // fade in a little before them.
      EXPECT_LE(play.latency, play.ringFrames);
      const double expected = play.latency + silence / s.tempo;
      EXPECT_NEAR(static_cast<double>(FirstSound(play.left)), expected, 441.0);
    }
  }
}

}  // namespace

namespace {

// Where a tempo change played in place lets its stale backlog go, the
// output carries on without a jump: a steady sine keeps its level in every
// hundredth of a second and never steps further from one frame to the
// next than the sine itself moves (no click), over several lettings-go.
TEST_F(RealtimeChain, ABacklogLetGoPlaysOnWithoutAJump) {
  for (int32_t frames : {GetPlayBufferSize(), 441}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    // The backlog fills in twenty to twenty-five seconds: two lettings-go.
    const StretchedPlay play = PlayStretchedSine(kTempoFactorParameter, 0.8f, frames, 52 * 44100);
    ASSERT_EQ(play.failures, 0);
    EXPECT_EQ(play.violations, 0u);
    EXPECT_GE(play.letGo, 2);
    const int64_t from = play.latency + 4410;
    const double rms = kSineLevel / std::sqrt(2.0);
    // The most a sine of that level moves from one frame to the next.
    const double step = kSineLevel * 6.283185307179586 * kSineHz / 44100.0;
    for (int64_t at = from; at + 441 <= static_cast<int64_t>(play.left.size()); at += 441) {
      double energy = 0.0;
      for (int64_t i = at; i < at + 441; ++i) {
        energy += double{play.left[i]} * play.left[i];
        ASSERT_LE(std::fabs(double{play.left[i]} - play.left[i - 1]), 1.1 * step) << "click at " << i;
      }
      ASSERT_GE(std::sqrt(energy / 441), 0.95 * rms) << "dip in the window at " << at;
    }
  }
}

}  // namespace

namespace {

// The pitch lane's ring is made only for an engine that follows the lane:
// played without automation it holds none, and when the switch turns on
// in play the ring made off the audio thread is taken over by the next
// block, which allocates and waits for nothing.
TEST_F(RealtimeChain, AutomationTurnedOnInPlayGetsTheLaneRingOffTheAudioThread) {
  for (int32_t frames : {GetPlayBufferSize(), 441}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* t = new CTempoPitchEff();
    t->SetParameterValueById(kTempoPitchModeParameter, 1.0f);  // slicing, which follows the lane
    t->SetParameterValueById(kPitchFactorParameter, 3.0f);
    PlayingChain play(t);
    ASSERT_TRUE(play.Prepared());
    // Past the latency the chain holds back, so the member plays.
    const int32_t total = play.Chain()->GetLatencyFrames(false, false) + 4 * frames;
    std::vector<float> io = NoisyMusic(total, 23);
    RunEveryBlockClean(&play, &io, frames, "before");
    const rx::tempo::TempoPitchEngine* engine = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->automation.HasRing());
    t->SetParameterValueById(kAutomationParameter, 1.0f);
    io = NoisyMusic(4 * frames, 29);
    RunEveryBlockClean(&play, &io, frames, "after the switch");
    engine = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->automation.HasRing());
    EXPECT_EQ(engine->automation.mode, 1);
  }
}

}  // namespace

namespace {

// Settings changed in play make the ring read ahead of its output in new
// pieces: where the frames held lie partly in the member's own FIFO and
// partly in the chain's, the read still takes them, and no block fails,
// allocates or waits, in any block size.
TEST_F(RealtimeChain, ATempoAndPitchChangedInPlayFailNoBlock) {
  struct Step {
    int32_t at;  // the input frame the setting changes before
    int32_t id;
    float value;
  };
  struct Setting {
    const char* what;
    float tempo, pitch;
    std::vector<Step> steps;
  };
  const Setting settings[] = {
      {"tempo 0.8, then 0.95, then pitch +3", 0.8f, 0.0f,
       {{44100, kTempoFactorParameter, 0.95f}, {88200, kPitchFactorParameter, 3.0f}}},
      {"tempo 0.8, then pitch +3", 0.8f, 0.0f, {{44100, kPitchFactorParameter, 3.0f}}},
      {"pitch +3, then -5", 1.0f, 3.0f, {{44100, kPitchFactorParameter, -5.0f}}},
      {"pitch +3, then tempo 0.8", 1.0f, 3.0f, {{44100, kTempoFactorParameter, 0.8f}}},
  };
  for (const Setting& s : settings) {
    for (int32_t frames : {GetPlayBufferSize(), 441, 1}) {
      SCOPED_TRACE(testing::Message() << s.what << ", blocks of " << frames);
      auto* t = new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
      t->SetParameterValueById(kTempoFactorParameter, s.tempo);
      t->SetParameterValueById(kPitchFactorParameter, s.pitch);
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      const int32_t total = 3 * 44100;
      std::vector<float> io(2 * static_cast<size_t>(total));
      for (int32_t i = 0; i < total; ++i) {
        const float v = kSineLevel * static_cast<float>(std::sin(6.283185307179586 * kSineHz * i / 44100.0));
        io[2 * i] = v;
        io[2 * i + 1] = -v;
      }
      size_t next = 0;
      for (int32_t at = 0; at < total; at += frames) {
        for (; next < s.steps.size() && at >= s.steps[next].at; ++next)
          t->SetParameterValueById(s.steps[next].id, s.steps[next].value);
        RealtimeScope rt;
        ASSERT_GE(play.Block(io.data() + 2 * at, std::min(frames, total - at)), 0) << "block at " << at;
        ASSERT_EQ(rt.Violations(), 0u) << "block at " << at;
      }
    }
  }
}

}  // namespace

namespace {

// A tempo or pitch changed in play beyond the range its engine was made for
// (a slower tempo class, a pitch past an octave) needs a longer ring. The
// settings thread makes that engine and a block takes it over: no block
// allocates, waits or fails, at any block size, while the change comes from
// another thread. The longer ring reads further ahead, and the chain holds
// back that much more; past it the output carries the input again.
TEST_F(RealtimeChain, ARangeChangeInPlayGetsItsEngineOffTheAudioThread) {
  struct Change {
    const char* what;
    float tempo, pitch;
    int32_t id;
    float value;
    double hz;     // of the sine after the change
    double tempo2;  // after it
  };
  const Change changes[] = {
      {"tempo 0.8 to 0.4", 0.8f, 0.0f, kTempoFactorParameter, 0.4f, kSineHz, 0.4},
      {"pitch +3 to +14", 1.0f, 3.0f, kPitchFactorParameter, 14.0f, kSineHz * std::exp2(14.0 / 12.0), 1.0},
  };
  const int64_t changeAt = 3 * 44100 / 2;   // input frames fed before the change
  const int64_t outputFrames = 7 * 44100;
  for (const Change& c : changes) {
    const std::vector<int32_t> blocks = {1, 441, GetPlayBufferSize(), 16384};
    for (size_t b = 0; b < blocks.size(); ++b) {
      const int32_t frames = blocks[b];
      if (std::find(blocks.begin(), blocks.begin() + b, frames) != blocks.begin() + b) continue;
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      auto* t = new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
      t->SetParameterValueById(kTempoFactorParameter, c.tempo);
      t->SetParameterValueById(kPitchFactorParameter, c.pitch);
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      const int32_t before = play.Chain()->GetLatencyFrames(false, false);
      // Single frames come slower than the settings thread wakes: the change
      // lands where it was asked for.
      const SineRun played = PlaySineWhileChanging(
          play, frames, changeAt, outputFrames, [&] { t->SetParameterValueById(c.id, c.value); }, frames == 1);
      const std::vector<float>& left = played.left;
      const int64_t changedAt = played.changedAt;
      EXPECT_EQ(played.failures, 0);
      EXPECT_EQ(played.violations, 0u);
      ASSERT_GE(changedAt, 0);
      // The chain holds back what its member now reads ahead.
      const int32_t after = play.Chain()->GetLatencyFrames(false, false);
      EXPECT_GT(after, before);
      EXPECT_GE(after, t->CurrentLatency());
      // The longest stretch of silence after the change, in hundredths of a
      // second: the new lead-in alone (the rise of the latency, stretched),
      // not the input the old ring had read and not yet played.
      int64_t longest = 0, run = 0;
      for (int64_t at = changedAt; at + 441 <= static_cast<int64_t>(left.size()); at += 441) {
        double energy = 0.0;
        for (int64_t i = at; i < at + 441; ++i) energy += double{left[i]} * left[i];
        run = std::sqrt(energy / 441) < 0.1 * kSineLevel ? run + 441 : 0;
        longest = std::max(longest, run);
      }
      EXPECT_LE(static_cast<double>(longest), (after - before) / c.tempo2 + 2205.0)
          << "latency " << before << " -> " << after;
      // Past the new lead-in the sine plays on at its level and frequency.
      ExpectSineKept(left, static_cast<int64_t>(left.size()) - 2 * 44100, c.what, c.hz);
    }
  }
}

}  // namespace

namespace {

// A tempo change played in place in the smallest blocks, then a pitch
// change: the output stage's correction does not build up while it reads
// at rate 1, so its first pass at the new rate asks the grains for no more
// than it needs and the ring never reads past the input that came. After
// the lead-in no tenth of a second falls silent, and the sine ends at its
// shifted frequency.
TEST_F(RealtimeChain, APitchChangeAfterATempoChangeInTinyBlocksPlaysOn) {
  const double hz = kSineHz * std::exp2(3.0 / 12.0);
  for (int32_t frames : {1, 2, 7, 441}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* t = new CTempoPitchEff();
    t->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
    t->SetParameterValueById(kTempoFactorParameter, 0.8f);
    PlayingChain play(t);
    ASSERT_TRUE(play.Prepared());
    const int32_t leadIn = play.Chain()->GetLatencyFrames(false, false);
    std::vector<float> io(2 * static_cast<size_t>(frames)), left;
    const int64_t total = 6 * 44100;
    left.reserve(static_cast<size_t>(total + frames));
    uint64_t violations = 0;
    int failures = 0;
    bool changed = false;
    for (int64_t n = 0; static_cast<int64_t>(left.size()) < total;) {
      if (!changed && n >= 2 * 44100) {
        t->SetParameterValueById(kPitchFactorParameter, 3.0f);
        changed = true;
      }
      for (int32_t i = 0; i < frames; ++i, ++n) {
        const float s = kSineLevel * static_cast<float>(std::sin(6.283185307179586 * kSineHz * n / 44100.0));
        io[2 * i] = s;
        io[2 * i + 1] = -s;
      }
      {
        RealtimeScope rt;
        if (play.Block(io.data(), frames) < 0) ++failures;
        violations += rt.Violations();
      }
      for (int32_t i = 0; i < frames; ++i) left.push_back(io[2 * i]);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(violations, 0u);
    for (int64_t at = leadIn + 4410; at + 4410 <= total; at += 4410) {
      double energy = 0.0;
      for (int64_t i = at; i < at + 4410; ++i) energy += double{left[i]} * left[i];
      ASSERT_GT(std::sqrt(energy / 4410), 0.5 * kSineLevel / std::sqrt(2.0)) << "window at " << at;
    }
    ExpectSineKept(left, total - 2 * 44100, "after the pitch change", hz);
  }
}

}  // namespace

namespace {

// A tempo/pitch member whose pitch lane gives `before` semitones up to
// output frame `at` and `after` from there on.
class StepLaneEffect : public CTempoPitchEff {
 public:
  StepLaneEffect(float before, float after, int64_t at) : before_(before), after_(after), at_(at) {}
  float GetAutomatedValue(TAFXAutomationQuery* query) override {
    if (query->laneId != 4) return CTempoPitchEff::GetAutomatedValue(query);
    return query->position < at_ ? before_ : after_;
  }

 private:
  float before_, after_;
  int64_t at_;
};

// What else makes a new engine in play: a pitch lane crossing an octave
// (the settings thread never sees the lane: the engine made ahead covers
// its reach, and the crossing starts afresh on one made ahead too), and
// another algorithm chosen from the settings thread (made there and taken
// over). No block allocates, waits or fails, at any block size, and past
// the change the sine plays on at its level and new frequency.
TEST_F(RealtimeChain, ALaneCrossingAnOctaveOrAnotherAlgorithmInPlayMakesNothingInABlock) {
  struct Change {
    const char* what;
    bool lane;
    float algorithm, algorithm2;  // algorithm2: set from the settings thread
    double hz;                    // of the sine after the change
  };
  const Change changes[] = {
      {"lane +3 to +14", true, 1.0f, 1.0f, kSineHz * std::exp2(14.0 / 12.0)},
      {"lane +3 to -14", true, 1.0f, 1.0f, kSineHz * std::exp2(-14.0 / 12.0)},
      {"algorithm 8 to 1", false, 8.0f, 1.0f, kSineHz * std::exp2(3.0 / 12.0)},
      {"algorithm 1 to 8", false, 1.0f, 8.0f, kSineHz * std::exp2(3.0 / 12.0)},
  };
  const int64_t changeAt = 3 * 44100 / 2;
  const int64_t outputFrames = 6 * 44100;
  for (const Change& c : changes) {
    const std::vector<int32_t> blocks = {1, 441, GetPlayBufferSize(), 16384};
    for (size_t b = 0; b < blocks.size(); ++b) {
      const int32_t frames = blocks[b];
      if (std::find(blocks.begin(), blocks.begin() + b, frames) != blocks.begin() + b) continue;
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      CTempoPitchEff* t = c.lane ? new StepLaneEffect(3.0f, static_cast<float>(std::log2(c.hz / kSineHz) * 12.0),
                                                      changeAt)
                                 : new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, c.algorithm);
      t->SetParameterValueById(kPitchFactorParameter, 3.0f);
      if (c.lane) t->SetParameterValueById(kAutomationParameter, 1.0f);
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      const SineRun run = PlaySineWhileChanging(
          play, frames, changeAt, outputFrames,
          c.lane ? std::function<void()>() : [&] { t->SetParameterValueById(kTempoPitchModeParameter, c.algorithm2); },
          frames == 1);
      const std::vector<float>& left = run.left;
      EXPECT_EQ(run.failures, 0);
      EXPECT_EQ(run.violations, 0u);
      const rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->code, rx::tempo::AlgorithmParameterToCode(c.algorithm2));
      ExpectSineKept(left, static_cast<int64_t>(left.size()) - 2 * 44100, c.what, c.hz);
    }
  }
}

}  // namespace

namespace {

// A tempo/pitch member whose pitch lane alternates between `low` and
// `high` semitones every `every` output frames, starting at `low`.
class AlternatingLaneEffect : public CTempoPitchEff {
 public:
  AlternatingLaneEffect(float low, float high, int64_t every) : low_(low), high_(high), every_(every) {}
  float GetAutomatedValue(TAFXAutomationQuery* query) override {
    if (query->laneId != 4) return CTempoPitchEff::GetAutomatedValue(query);
    return (query->position / every_) % 2 == 0 ? low_ : high_;
  }

 private:
  float low_, high_;
  int64_t every_;
};

// A rate set from the settings thread in play (the member's property)
// gets its engine made there too: no block remakes it, and past the change
// the sine plays on, not silence.
TEST_F(RealtimeChain, ARateSetInPlayGetsItsEngineOffTheAudioThread) {
  struct Change {
    const char* what;
    int key;
    int32_t value;
    int32_t rate;  // of the engine after the change
    bool kind16;
  };
  const Change changes[] = {{"rate 48 kHz", 1, 48000, 48000, false}, {"rate 32 kHz", 1, 32000, 32000, false}};
  const int64_t changeAt = 3 * 44100 / 2;
  const int64_t outputFrames = 6 * 44100;
  for (const Change& c : changes)
  for (int32_t frames : {1, 441, GetPlayBufferSize(), 16384}) {
    SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
    auto* t = new CTempoPitchEff();
    t->SetParameterValueById(kTempoPitchModeParameter, 1.0f);
    t->SetParameterValueById(kPitchFactorParameter, 3.0f);
    PlayingChain play(t);
    ASSERT_TRUE(play.Prepared());
    const SineRun run = PlaySineWhileChanging(
        play, frames, changeAt, outputFrames, [&] { EXPECT_EQ(t->SetProperty(c.key, c.value), 0); }, true);
    const std::vector<float>& left = run.left;
    EXPECT_EQ(run.failures, 0);
    EXPECT_EQ(run.violations, 0u);
    const rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sampleRate, c.rate);
    EXPECT_EQ(e->kind16, c.kind16);
    // (The sine's frequency is counted in frames of 44.1 kHz.)
    ExpectSineKept(left, static_cast<int64_t>(left.size()) - 2 * 44100, c.what,
                   kSineHz * std::exp2(3.0 / 12.0));
  }
}

// A lane that crosses an octave again and again, up and down: the engine
// made for the lane's whole reach plays every crossing on, with no block
// that allocates, waits or fails. Each second after its first quarter
// carries the sine at the lane's pitch and level; a crossing's overlap of
// the two pitches stays near the level.
TEST_F(RealtimeChain, ALaneCrossingAnOctaveAgainAndAgainPlaysEveryPitch) {
  const int64_t every = 44100;
  const int64_t outputFrames = 9 * every;
  for (float high : {14.0f, -14.0f}) {
    std::vector<int32_t> blocks = {1, 441, GetPlayBufferSize(), 16384};
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (int32_t frames : blocks) {
      SCOPED_TRACE(testing::Message() << "lane +3 and " << high << ", blocks of " << frames);
      auto* t = new AlternatingLaneEffect(3.0f, high, every);
      t->SetParameterValueById(kTempoPitchModeParameter, 1.0f);
      t->SetParameterValueById(kPitchFactorParameter, 3.0f);
      t->SetParameterValueById(kAutomationParameter, 1.0f);
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      std::vector<float> io(2 * static_cast<size_t>(frames)), left;
      left.reserve(static_cast<size_t>(outputFrames + frames));
      uint64_t violations = 0;
      int failures = 0;
      for (int64_t n = 0; static_cast<int64_t>(left.size()) < outputFrames;) {
        for (int32_t i = 0; i < frames; ++i, ++n) {
          const float s = kSineLevel * static_cast<float>(std::sin(6.283185307179586 * kSineHz * n / 44100.0));
          io[2 * i] = s;
          io[2 * i + 1] = -s;
        }
        {
          RealtimeScope rt;
          if (play.Block(io.data(), frames) < 0) ++failures;
          violations += rt.Violations();
        }
        for (int32_t i = 0; i < frames; ++i) left.push_back(io[2 * i]);
      }
      EXPECT_EQ(failures, 0);
      EXPECT_EQ(violations, 0u);
      // The first second is the lead-in; from the second on, eight
      // crossings.
      for (int64_t second = 2; second < 9; ++second) {
        const double semitones = second % 2 == 0 ? high : 3.0;
        const int64_t from = second * every;
        float peak = 0.0f;
        for (int64_t i = from; i < from + every; ++i) peak = std::max(peak, std::fabs(left[static_cast<size_t>(i)]));
        EXPECT_LT(peak, 1.2f * kSineLevel) << "second " << second;
        ExpectSineKept(std::vector<float>(left.begin() + from + every / 4, left.begin() + from + every), 0,
                       "after a crossing", kSineHz * std::exp2(semitones / 12.0));
      }
    }
  }
}

}  // namespace

namespace {

// Every change a user can make in play that needs another engine (a tempo
// or pitch beyond the engine's range, another algorithm, another rate, a
// lane crossing an octave) reaches its engine without the last resort: play
// goes on for more than its ten seconds past the change and the count of
// engines remade in a block for a change nobody announced stays where it
// was, with no block that allocates, waits or fails.
TEST_F(RealtimeChain, EveryChangeMadeInPlayIsAnnouncedAndNeverNeedsTheLastResort) {
  struct Change {
    const char* what;
    float algorithm, tempo, pitch;
    bool lane;  // the pitch steps from +3 to `value` semitones on the lane
    std::function<void(CTempoPitchEff*)> change;  // from the settings thread
    int32_t rate;                                  // the engine's after the change
  };
  const Change changes[] = {
      {"tempo 0.8 to 0.4", 8.0f, 0.8f, 0.0f, false,
       [](CTempoPitchEff* t) { t->SetParameterValueById(kTempoFactorParameter, 0.4f); }, 44100},
      {"pitch +3 to +14", 8.0f, 1.0f, 3.0f, false,
       [](CTempoPitchEff* t) { t->SetParameterValueById(kPitchFactorParameter, 14.0f); }, 44100},
      {"algorithm 8 to 1", 8.0f, 1.0f, 3.0f, false,
       [](CTempoPitchEff* t) { t->SetParameterValueById(kTempoPitchModeParameter, 1.0f); }, 44100},
      {"algorithm 1 to 8", 1.0f, 1.0f, 3.0f, false,
       [](CTempoPitchEff* t) { t->SetParameterValueById(kTempoPitchModeParameter, 8.0f); }, 44100},
      {"rate 48 kHz", 1.0f, 1.0f, 3.0f, false, [](CTempoPitchEff* t) { EXPECT_EQ(t->SetProperty(1, 48000), 0); },
       48000},
      {"lane +3 to +14", 1.0f, 1.0f, 3.0f, true, nullptr, 44100},
  };
  const int64_t changeAt = 44100;
  const int64_t outputFrames = changeAt + 12 * 44100;
  for (const Change& c : changes)
    for (int32_t frames : {1, GetPlayBufferSize(), 16384}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      CTempoPitchEff* t = c.lane ? new StepLaneEffect(3.0f, 14.0f, changeAt) : new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, c.algorithm);
      t->SetParameterValueById(kTempoFactorParameter, c.tempo);
      t->SetParameterValueById(kPitchFactorParameter, c.pitch);
      if (c.lane) t->SetParameterValueById(kAutomationParameter, 1.0f);
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      const uint64_t remakes = rx::tempo::UnannouncedEngineRemakes();
      std::function<void()> change;
      if (c.change) change = [&] { c.change(t); };
      // The block after the change waits until the settings call returned.
      const SineRun run = PlaySineWhileChanging(play, frames, changeAt, outputFrames, change, true);
      EXPECT_EQ(rx::tempo::UnannouncedEngineRemakes(), remakes);
      EXPECT_EQ(run.failures, 0);
      EXPECT_EQ(run.violations, 0u);
      const rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->sampleRate, c.rate);
    }
}

// The last resort itself: an engine whose rate moved behind the settings'
// back (nothing announced it, nothing offers the engine it now needs) plays
// silence rather than misread samples, and ten seconds later the block
// remakes it; the count rises by exactly one and the sine plays again.
TEST_F(RealtimeChain, AChangeNothingAnnouncedIsRemadeInTheBlockAfterTenSecondsAndCounted) {
  for (int32_t frames : {441, GetPlayBufferSize()}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* t = new CTempoPitchEff();
    t->SetParameterValueById(kTempoPitchModeParameter, 1.0f);
    t->SetParameterValueById(kPitchFactorParameter, 3.0f);
    PlayingChain play(t);
    ASSERT_TRUE(play.Prepared());
    const uint64_t remakes = rx::tempo::UnannouncedEngineRemakes();
    std::vector<float> io(2 * static_cast<size_t>(frames)), left;
    const int64_t moveAt = 44100, total = moveAt + 13 * 44100;
    left.reserve(static_cast<size_t>(total + frames));
    int64_t remadeAt = -1;
    for (int64_t n = 0; n < total;) {
      if (n >= moveAt && n < moveAt + frames) {
        rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
        ASSERT_NE(e, nullptr);
        e->sampleRate = 48000;  // what no settings call ever does
      }
      for (int32_t i = 0; i < frames; ++i, ++n) {
        const float s = kSineLevel * static_cast<float>(std::sin(6.283185307179586 * kSineHz * n / 44100.0));
        io[2 * i] = s;
        io[2 * i + 1] = -s;
      }
      ASSERT_GE(play.Block(io.data(), frames), 0);
      if (remadeAt < 0 && rx::tempo::UnannouncedEngineRemakes() != remakes) remadeAt = n;
      for (int32_t i = 0; i < frames; ++i) left.push_back(io[2 * i]);
    }
    EXPECT_EQ(rx::tempo::UnannouncedEngineRemakes(), remakes + 1);
    // Not before its ten seconds (counted at the rate the engine believes
    // it runs at), and within a few blocks of them (the rate moves at a
    // block's start, the count is read at a block's end).
    EXPECT_GE(remadeAt, moveAt + 10 * 48000);
    EXPECT_LE(remadeAt, moveAt + 10 * 48000 + 3 * frames);
    EXPECT_EQ(rx::tempo::GetTempoPitchEngine(t->GetFillContext())->sampleRate, 44100);
    // Silent while it waited, the sine again once remade.
    double energy = 0.0;
    for (int64_t i = moveAt + 44100; i < moveAt + 9 * 44100; ++i) energy += double{left[i]} * left[i];
    EXPECT_LT(std::sqrt(energy / (8 * 44100)), 1e-4);
    ExpectSineKept(left, total - 44100, "after the remake", kSineHz * std::exp2(3.0 / 12.0));
  }
}

}  // namespace

namespace {

// The rate set from the settings thread while a block is running, not
// between blocks: the call lands at any point of the block (several tries
// at each size move it), and whatever it meets, the block neither makes
// nor starts an engine itself, allocates, waits or fails; the engine the
// settings thread made plays from a later block on.
TEST_F(RealtimeChain, ARateSetWhileABlockRunsNeverStartsAnEngineInTheBlock) {
  const int64_t changeAt = 44100;
  const int64_t outputFrames = changeAt + 2 * 44100;
  for (int32_t frames : {1, 441, GetPlayBufferSize(), 16384})
    for (int attempt = 0; attempt < 4; ++attempt) {
      SCOPED_TRACE(testing::Message() << "blocks of " << frames << ", attempt " << attempt);
      auto* t = new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, 1.0f);
      t->SetParameterValueById(kPitchFactorParameter, 3.0f);
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      std::atomic<int64_t> fed{0};
      std::atomic<bool> inBlock{false}, done{false}, changed{false};
      std::thread settings([&] {
        // Into a block that runs: the first one past changeAt, and a little
        // later into it with each attempt.
        while (!done.load() && !(fed.load() >= changeAt && inBlock.load())) std::this_thread::yield();
        if (done.load()) return;
        for (int spin = 0; spin < attempt * 2000; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
        EXPECT_EQ(t->SetProperty(1, 48000), 0);
        changed.store(true);
      });
      std::vector<float> io(2 * static_cast<size_t>(frames)), left;
      left.reserve(static_cast<size_t>(outputFrames + frames));
      uint64_t violations = 0;
      int failures = 0;
      // Two seconds on past the call's return: the blocks here may run
      // ahead of it by far.
      int64_t until = outputFrames;
      for (int64_t n = 0; static_cast<int64_t>(left.size()) < until;) {
        for (int32_t i = 0; i < frames; ++i, ++n) {
          const float s = kSineLevel * static_cast<float>(std::sin(6.283185307179586 * kSineHz * n / 44100.0));
          io[2 * i] = s;
          io[2 * i + 1] = -s;
        }
        {
          RealtimeScope rt;
          inBlock.store(true);
          if (play.Block(io.data(), frames) < 0) ++failures;
          inBlock.store(false);
          violations += rt.Violations();
        }
        fed.store(n);
        for (int32_t i = 0; i < frames; ++i) left.push_back(io[2 * i]);
        // Blocks run here faster than a stream plays them; while the call
        // is on its way the time between blocks is left idle, as the
        // stream leaves it, for the settings thread to do its work in.
        if (n >= changeAt && !changed.load()) {
          std::this_thread::sleep_for(std::chrono::microseconds(300));
          until = std::max<int64_t>(until, static_cast<int64_t>(left.size()) + 2 * 44100);
        }
      }
      done.store(true);
      settings.join();
      EXPECT_TRUE(changed.load());
      EXPECT_EQ(failures, 0);
      EXPECT_EQ(violations, 0u);
      // No stretch passed on unprocessed (a clean sine at its own pitch,
      // not three semitones up), the blocks that came while the change was
      // made included: each is processed by the engine it had.
      for (int64_t at = 0; at + 2048 <= static_cast<int64_t>(left.size()); at += 1024) {
        const SineMeasure m = MeasureSine(left.data() + at, 2048);
        ASSERT_FALSE(std::fabs(m.hz - kSineHz) < 0.01 * kSineHz && m.share > 0.9) << "unprocessed at " << at;
      }
      const rx::tempo::TempoPitchEngine* e = rx::tempo::GetTempoPitchEngine(t->GetFillContext());
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->sampleRate, 48000);
      ExpectSineKept(left, static_cast<int64_t>(left.size()) - 44100, "after the change",
                     kSineHz * std::exp2(3.0 / 12.0));
    }
}

// The stream brings stereo float: a processing format it cannot be widened
// to (16-bit, or mono) set while the member plays would have the member
// read float bits as 16-bit values (noise from then on). It is refused and
// the member plays on as it did; its own format is accepted.
TEST_F(RealtimeChain, AProcessingFormatTheStreamCannotBeWidenedToIsRefusedInPlay) {
  struct Case {
    const char* what;
    int32_t format;
    int answer;
  };
  const Case cases[] = {{"16-bit stereo", 6, afx::kBadFormat}, {"float mono", 5, afx::kBadFormat},
                        {"16-bit mono", 4, afx::kBadFormat}, {"float stereo, as it is", 7, 0}};
  for (const Case& c : cases)
    for (int32_t frames : {1, GetPlayBufferSize()}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      auto* t = new CTempoPitchEff();
      t->SetParameterValueById(kTempoPitchModeParameter, 1.0f);
      t->SetParameterValueById(kPitchFactorParameter, 3.0f);
      PlayingChain play(t);
      ASSERT_TRUE(play.Prepared());
      int32_t format = 0;
      ASSERT_EQ(t->GetProperty(11, &format), 0);
      ASSERT_EQ(format, 7);
      const SineRun run = PlaySineWhileChanging(
          play, frames, 44100, 3 * 44100, [&] { EXPECT_EQ(t->SetProperty(11, c.format), c.answer); }, true);
      EXPECT_EQ(run.failures, 0);
      EXPECT_EQ(run.violations, 0u);
      ASSERT_EQ(t->GetProperty(11, &format), 0);
      EXPECT_EQ(format, 7);
      ExpectSineKept(run.left, static_cast<int64_t>(run.left.size()) - 44100, "after the call",
                     kSineHz * std::exp2(3.0 / 12.0));
    }
}

}  // namespace

namespace {

// Every kind of member (simple effects, the declipper, the compound
// chains) refuses, while it plays a stereo float stream, a processing
// format the stream cannot be widened to, keeps its own, and plays on
// with what it had: no block fails, and none comes out as float bits
// read as 16-bit values or one channel's frames read as two.
TEST_F(RealtimeChain, EveryMemberKindRefusesANarrowerProcessingFormatInPlay) {
  const int32_t frames = GetPlayBufferSize();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    CAudioEffect* e = c.make();
    ASSERT_NE(e, nullptr);
    PlayingChain play(e);
    ASSERT_TRUE(play.Prepared());
    int32_t format = 0;
    ASSERT_EQ(e->GetProperty(11, &format), 0);
    ASSERT_EQ(format, 7);
    std::vector<float> io = NoisyMusic(8 * frames, 3);
    ASSERT_TRUE(play.Run(&io, frames));
    for (int32_t narrower : {6, 5, 4}) {
      SCOPED_TRACE(narrower);
      EXPECT_EQ(e->SetProperty(11, narrower), afx::kBadFormat);
      ASSERT_EQ(e->GetProperty(11, &format), 0);
      EXPECT_EQ(format, 7);
    }
    EXPECT_EQ(e->SetProperty(11, 7), 0);
    io = NoisyMusic(16 * frames, 4);
    const std::vector<float> in = io;
    ASSERT_TRUE(play.Run(&io, frames));
    float peakIn = 0.0f, peakOut = 0.0f;
    for (float v : in) peakIn = std::max(peakIn, std::fabs(v));
    for (float v : io) {
      ASSERT_TRUE(std::isfinite(v));
      peakOut = std::max(peakOut, std::fabs(v));
    }
    EXPECT_LT(peakOut, 2.0f * peakIn);
  }
}

}  // namespace

// The settings thread edits a playing chain in a loop, as a user does in
// the rack while play runs: it turns its members' controls, switches and
// bypasses them, inserts a member, swaps it with another and removes it
// again. Meanwhile the audio
// thread runs blocks of every size from one frame to the largest: no
// block allocates, frees or waits, each one succeeds, and each edit
// reaches the blocks (a removed member is let go off the audio thread).
TEST_F(RealtimeChain, EditsOfAPlayingChainNeverMakeABlockWaitAllocateOrFree) {
  for (int32_t frames : {1, 64, 441, GetPlayBufferSize(), 4096, 16384}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    CAudioEffect* echo = CreateAudioEffect(45);
    CAudioEffect* compressor = CreateAudioEffect(81);
    ASSERT_NE(echo, nullptr);
    ASSERT_NE(compressor, nullptr);
    PlayingChain play(std::vector<CAudioEffect*>{echo, CreateAudioEffect(124), compressor});
    ASSERT_TRUE(play.Prepared());
    CAudioEffChain* chain = play.Chain();
    std::atomic<bool> stop{false};
    std::atomic<int> edits{0};
    std::atomic<int> failures{0};
    std::thread ui([&] {
      for (int k = 0; !stop.load(); ++k) {
        for (CAudioEffect* m : {echo, compressor}) {
          float lo = 0, hi = 1, def = 0;
          if (m->GetParameterRange(0, &lo, &hi, &def)) m->SetParameterValue(0, lo + (hi - lo) * (k % 7) / 7.0f);
        }
        // Switched off and on, bypassed and back, as the rack's buttons do.
        compressor->SetBypass(k % 2 == 0);
        echo->SetOn(k % 3 != 0);
        CAudioEffect* extra = CreateAudioEffect(101);
        if (!extra) {
          ++failures;
          return;
        }
        extra->ApplyPreset(1, 0);
        extra->SetOn(true);
        extra->AddReference();  // kept to remove it by
        if (chain->InsertEffect(extra, echo, true, nullptr) < 0) ++failures;
        if (chain->SwapEffects(extra, compressor) < 0) ++failures;
        if (chain->SwapEffects(extra, compressor) < 0) ++failures;
        if (chain->RemoveEffect(extra, true) < 0) ++failures;
        extra->Release();
        ++edits;
      }
    });
    const int32_t span = std::max(frames, 4096);
    const std::vector<float> input = NoisyMusic(span, 17);
    std::vector<float> io(input.size());
    int64_t blocks = 0;
    uint64_t violations = 0, frees = 0;
    int failed = 0;
    // Enough edits to cross many blocks; bounded in blocks, never in time.
    while (edits.load() < 25 && blocks < 2000000) {
      const size_t at = 2 * static_cast<size_t>((blocks * frames) % (span - frames + 1));
      std::copy(input.begin() + at, input.begin() + at + 2 * frames, io.begin());
      RealtimeScope rt;
      if (play.Block(io.data(), frames) < 0) ++failed;
      violations += rt.Violations();
      frees += rt.Frees();
      ++blocks;
    }
    stop = true;
    ui.join();
    echo->SetOn(true);
    compressor->SetBypass(false);
    EXPECT_GE(edits.load(), 25);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(violations, 0u);
    EXPECT_EQ(frees, 0u);
    EXPECT_EQ(play.PassedBy(), 0);  // no edit kept a block out
    EXPECT_EQ(chain->GetMemberCount(), 3);
  }
}

// A block's reference on a member that the settings side let go meanwhile
// may be the last one: the block drops it without freeing (the member
// waits for the settings side), and the settings side frees it when it
// drains the queue. References that are not the last are just dropped.
TEST_F(RealtimeChain, ABlocksLastReferenceIsFreedOffTheAudioThread) {
  (void)DrainBlockReleases();
  auto* e = new CountingEffect();
  e->AddReference();  // the chain's and the block's
  {
    RealtimeScope rt;
    ReleaseFromBlock(e);
    EXPECT_EQ(rt.Violations(), 0u);
    EXPECT_EQ(rt.Frees(), 0u);
  }
  EXPECT_EQ(e->GetRefCount(), 1);
  EXPECT_EQ(PendingBlockReleases(), 0u);
  {
    RealtimeScope rt;
    ReleaseFromBlock(e);  // the chain let it go: the block's is the last
    EXPECT_EQ(rt.Violations(), 0u);
    EXPECT_EQ(rt.Frees(), 0u);
  }
  EXPECT_EQ(e->GetRefCount(), 1);
  EXPECT_EQ(PendingBlockReleases(), 1u);
  const uint64_t before = rx::testing::ThreadFrees();
  EXPECT_EQ(DrainBlockReleases(), 1u);
  EXPECT_GT(rx::testing::ThreadFrees(), before);  // freed here
  EXPECT_EQ(PendingBlockReleases(), 0u);
}

namespace {

// Blocks of `frames` through `play` keep the audio thread's rules and give
// their input times `gain` (gains of powers of two: known to the bit).
void ExpectScaledBlocks(PlayingChain* play, int32_t frames, float gain, const char* phase) {
  const std::vector<float> input = NoisyMusic(std::max(4 * frames, 4096), 21);
  std::vector<float> io = input;
  RunEveryBlockClean(play, &io, frames, phase);
  for (size_t i = 0; i < io.size(); ++i) ASSERT_EQ(io[i], input[i] * gain) << phase << ", sample " << i;
}

// The audio thread stopped for a while between the mix's hold on the chain
// and the block's start (descheduled under load): an edit made meanwhile
// neither takes the lock the mix holds nor waits for the block, so when the
// block goes on it finds the chain free and plays the edited list. Edits
// once guessed from the time since the last block that none were coming
// and took the chain's lock, which kept the blocks that came then out.
TEST_F(RealtimeChain, AnEditWhileTheBlockThreadStandsStillKeepsNoBlockOut) {
  for (int32_t frames : {1, GetPlayBufferSize()}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* first = new GainEffect(0.5f);
    PlayingChain play(std::vector<CAudioEffect*>{first, new GainEffect(1.0f)});
    ASSERT_TRUE(play.Prepared());
    CAudioEffChain* chain = play.Chain();
    auto expectScaled = [&](float gain, const char* phase) { ExpectScaledBlocks(&play, frames, gain, phase); };
    expectScaled(0.5f, "before");
    auto* extra = new GainEffect(0.25f);
    std::atomic<int> edited{0};
    std::thread ui;
    {
      // The mix holds the chain for its next block and stands still.
      EffectTryLockScope mix(chain);
      ASSERT_TRUE(mix.Owns());
      ui = std::thread([&] {
        // Longer than any blocks' time without a block.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        extra->AddReference();  // kept to remove it by
        if (chain->InsertEffect(extra, first, true, nullptr) == 0) ++edited;
        if (chain->RemoveEffect(extra, false) == 0) ++edited;
        if (chain->InsertEffect(extra, nullptr, true, nullptr) == 0) ++edited;
      });
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (edited.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Done while the block stood still: no edit waited for its lock.
      EXPECT_EQ(edited.load(), 3);
    }
    ui.join();
    EXPECT_EQ(edited.load(), 3);
    EXPECT_EQ(chain->GetMemberCount(), 3);
    // The next blocks play the edited list, none passed by.
    expectScaled(0.125f, "after");
    EXPECT_EQ(play.PassedBy(), 0);
    extra->Release();  // the chain's stays
  }
}

// A member another thread holds while it plays (a change that shuts its
// blocks out, as taking a preset does) is passed by for the blocks that
// come meanwhile, never waited for: the held first member leaves the last
// one its input, a held last member the chain's. Let go, it plays again.
TEST_F(RealtimeChain, AMemberAnotherThreadHoldsIsPassedByNeverWaitedFor) {
  struct Held {
    const char* what;
    size_t member;
    float gain;  // of the chain meanwhile
  };
  const Held cases[] = {{"the first held", 0, 0.25f}, {"the last held", 1, 1.0f}};
  for (const Held& c : cases)
    for (int32_t frames : {1, 441, GetPlayBufferSize(), 16384}) {
      SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << frames);
      std::vector<CAudioEffect*> members{new GainEffect(0.5f), new GainEffect(0.25f)};
      PlayingChain play(members);
      ASSERT_TRUE(play.Prepared());
      ExpectScaledBlocks(&play, frames, 0.125f, "before");
      std::atomic<bool> held{false}, done{false};
      std::thread settings([&] {
        EffectLockScope lock(members[c.member], 0);
        held = true;
        // Let go after a while at the latest, so a block that waits shows
        // as a wait rather than hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done.load() && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ExpectScaledBlocks(&play, frames, c.gain, "held");
      done = true;
      settings.join();
      ExpectScaledBlocks(&play, frames, 0.125f, "let go");
      EXPECT_EQ(play.PassedBy(), 0);
    }
}

// A copy made of a member while it plays (the copy a rack editor opens)
// leaves the member playing as it did: its engine runs on and the blocks
// go on computing with it, none waits.
TEST_F(RealtimeChain, ACopyOfAPlayingMemberLeavesItPlaying) {
  for (int32_t frames : {1, GetPlayBufferSize()}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* gain = new GainEffect(0.5f);
    PlayingChain play(gain);
    ASSERT_TRUE(play.Prepared());
    ExpectScaledBlocks(&play, frames, 0.5f, "before");
    CAudioEffect* copy = gain->Duplicate(0x14);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(gain->HasFlag(EFFECT_ENGINE_RUNNING));
    ExpectScaledBlocks(&play, frames, 0.5f, "copied");
    copy->Release();
  }
}

// The settings thread opens edit copies of a playing chain's members in a
// loop, as the rack's editors do, turns a control of the copy and keeps or
// reverts it; blocks of every size from one frame to the largest run
// meanwhile: none allocates, frees or waits, none fails or is kept out.
TEST_F(RealtimeChain, EditCopiesOpenedInPlayNeverMakeABlockWaitAllocateOrFree) {
  for (int32_t frames : {1, 64, 441, GetPlayBufferSize(), 4096, 16384}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    CAudioEffect* echo = CreateAudioEffect(45);
    CAudioEffect* compressor = CreateAudioEffect(81);
    ASSERT_NE(echo, nullptr);
    ASSERT_NE(compressor, nullptr);
    PlayingChain play(std::vector<CAudioEffect*>{echo, CreateAudioEffect(124), compressor});
    ASSERT_TRUE(play.Prepared());
    CAudioEffChain* chain = play.Chain();
    std::atomic<bool> stop{false};
    std::atomic<int> edits{0}, failures{0};
    std::thread ui([&] {
      CAudioEffect* members[2] = {echo, compressor};
      for (int k = 0; !stop.load(); ++k) {
        CAudioEffect*& member = members[k % 2];
        CAudioEffect* copy = rx::effects::BeginMemberEditCopy(member, chain);
        if (!copy) {
          ++failures;
          return;
        }
        float lo = 0, hi = 1, def = 0;
        if (copy->GetParameterRange(0, &lo, &hi, &def)) copy->SetParameterValue(0, lo + (hi - lo) * (k % 5) / 5.0f);
        if (k % 4 < 2) {
          if (!rx::effects::AcceptChainEditCopy(copy)) ++failures;
          member = copy;
        } else {
          CAudioEffect* back = copy->CancelEditCopy(nullptr);
          if (!back) ++failures;
          member = back ? back : copy;
        }
        ++edits;
      }
    });
    const int32_t span = std::max(frames, 4096);
    const std::vector<float> input = NoisyMusic(span, 27);
    std::vector<float> io(input.size());
    int64_t blocks = 0;
    uint64_t violations = 0, frees = 0;
    int failed = 0;
    while (edits.load() < 20 && failures.load() == 0 && blocks < 2000000) {
      const size_t at = 2 * static_cast<size_t>((blocks * frames) % (span - frames + 1));
      std::copy(input.begin() + at, input.begin() + at + 2 * frames, io.begin());
      RealtimeScope rt;
      if (play.Block(io.data(), frames) < 0) ++failed;
      violations += rt.Violations();
      frees += rt.Frees();
      ++blocks;
    }
    stop = true;
    ui.join();
    EXPECT_GE(edits.load(), 20);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(violations, 0u);
    EXPECT_EQ(frees, 0u);
    EXPECT_EQ(play.PassedBy(), 0);
    EXPECT_EQ(chain->GetMemberCount(), 3);
  }
}

// Reverting an edit copy while its blocks hold it (a block running the copy
// holds its lock) takes nothing the blocks hold: the revert never waits for
// them, and they are never shut out (the copy heard dry) by the revert.
TEST_F(RealtimeChain, ARevertedEditCopyNeverWaitsForTheCopysBlocks) {
  for (int32_t frames : {1, 441, GetPlayBufferSize(), 16384}) {
    SCOPED_TRACE(testing::Message() << "blocks of " << frames);
    auto* gain = new GainEffect(0.5f);
    PlayingChain play(gain);
    ASSERT_TRUE(play.Prepared());
    CAudioEffect* copy = rx::effects::BeginMemberEditCopy(gain, play.Chain());
    ASSERT_NE(copy, nullptr);
    {
      std::vector<float> io = NoisyMusic(std::max(4 * frames, 4096), 21);
      RunEveryBlockClean(&play, &io, frames, "the copy plays");
    }
    copy->AddReference();  // the holder's, so that the copy outlives the revert
    std::atomic<bool> held{false}, done{false};
    std::thread block([&] {
      EffectLockScope lock(copy, 0);
      held = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      while (!done.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint64_t waits = rx::platform::ThreadLockWaits();
    CAudioEffect* back = copy->CancelEditCopy(nullptr);
    const uint64_t waited = rx::platform::ThreadLockWaits() - waits;
    const bool stillHeld = !done.load();
    done = true;
    block.join();
    EXPECT_EQ(back, gain);
    EXPECT_EQ(waited, 0u);
    EXPECT_TRUE(stillHeld) << "the revert waited for the block to let go";
    copy->Release();
    ExpectScaledBlocks(&play, frames, 0.5f, "reverted");
    EXPECT_EQ(play.PassedBy(), 0);
    EXPECT_EQ(play.Chain()->GetMemberCount(), 1);
  }
}

}  // namespace
