// The tempo/pitch effect: its codes and settings, and the stretch it plays,
// in real time through its fill context and offline over a whole signal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/framework/effect_memory.h"
#include "effects/framework/fill_context.h"
#include "effects/beats/fill_markers.h"
#include "effects/chains/chain_core.h"
#include "effects/tempo/engine_run.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/diagnostic_trace.h"
#include "engine/core/pools.h"
#include "engine/mixing/mix_chains.h"
#include "test_effects.h"
#include "tone_measure.h"
#include "polyphase_on_every_path.h"
#include "platform/testing/realtime_scope.h"

using namespace rx::tempo;

namespace {

using tone_test::Cents;
using tone_test::MedianFrequency;
using tone_test::Tone;

}  // namespace

TEST(TempoPitchEffect, ParametersCodesAndAudibleSettings) {
  CTempoPitchEff e;
  EXPECT_STREQ(e.GetEffectName(), "Tempo-Pitch effect");
  EXPECT_EQ(e.GetEffectId(), 148);
  EXPECT_FALSE(e.IsOn());
  EXPECT_EQ(e.GetParameterCount(), 21);
  EXPECT_STREQ(e.GetParameterNameById(1011), "pda version");
  EXPECT_FLOAT_EQ(e.GetParameterValueById(1011), 1.0f);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(16), 3.0f);

  TAFXFillContext job;
  const float algorithms[] = {0, 1, 2, 3, 4, 5, 7, 8, 6};
  const int32_t codes[] = {2, 8, 4, 32, 16, 512, 128, 2048, -2};
  for (size_t i = 0; i < std::size(algorithms); ++i) {
    job.algorithmCode = 77;
    e.SetParameterValueById(kTempoPitchModeParameter, algorithms[i], false);
    EXPECT_EQ(e.GetAlgorithmCode(&job), codes[i]) << algorithms[i];
    EXPECT_EQ(job.algorithmCode, codes[i] < 0 ? 77 : codes[i]);
  }
  // An explicit algorithm ends the automatic choice.
  e.SetParameterValueById(kAutomaticAlgorithmParameter, 1.0f, false);
  e.SetParameterValueById(kTempoPitchModeParameter, 2.0f, false);
  EXPECT_FLOAT_EQ(e.GetParameterValueById(kAutomaticAlgorithmParameter), 0.0f);

  struct Case {
    float tempo, pitch, automation;
    bool audible;
  } cases[] = {{1.0f, 0.0f, 0.0f, false}, {1.0000005f, 0.0f, 0.0f, false}, {1.00001f, 0.0f, 0.0f, true},
               {1.0f, 0.01f, 0.0f, true}, {1.0f, 0.0f, 1.0f, true}};
  for (const Case& c : cases) {
    e.SetParameterValueById(kTempoFactorParameter, c.tempo, false);
    e.SetParameterValueById(kPitchFactorParameter, c.pitch, false);
    e.SetParameterValueById(kAutomationParameter, c.automation, false);
    EXPECT_EQ(e.HasAudibleSetting(0), c.audible) << c.tempo << " " << c.pitch;
  }
  int32_t latency = -1;
  TAFXLatencyQuery query;
  latency = e.GetLatency(&query);
  EXPECT_EQ(latency, 0);
  EXPECT_EQ(query.latency, 0);
}

TEST(TempoPitchEffect, RatioCheckNeedsTheSettingsBit) {
  struct Case {
    uint32_t flags;
    float tempo, pitch;
    bool automation, expected;
  } cases[] = {{0x800, 1, 12, false, true}, {0x800, 1, 3, false, false}, {0, 1, 12, false, false},
               {0x800, 1, 12, true, false}, {0x800, 1.3f, 0, false, true}, {0x800, 0, 12, false, false}};
  for (const Case& c : cases) {
    SetDspSettingsFlags(c.flags);
    EXPECT_EQ(CTempoPitchEff::RatioCheck(c.tempo, c.pitch, c.automation), c.expected) << c.tempo << " " << c.pitch;
  }
  SetDspSettingsFlags(0);
}

TEST(TempoStretch, LevelHoldsThroughTheSplices) {
  // A steady tone keeps its level where the splicing codes cross-fade: the
  // fades of two pieces add up to one.
  const std::vector<float> in = Tone(440.0, 44100, 44100, 0.5f);
  for (int32_t code : {4, 8, 32, 128, 2048})
    for (float tempo : {0.8f, 1.25f}) {
      TempoPitchJob job;
      job.code = code;
      job.tempo = tempo;
      const int64_t length = StretchedLength(code, 44100, tempo);
      std::vector<float> out(static_cast<size_t>(2 * length));
      ASSERT_TRUE(StretchInterleaved(in.data(), 44100, 44100, job, out.data(), length));
      float peak = 0.0f, low = 1.0f;
      for (int64_t i = length / 8; i < length - length / 8; i += 50) {
        float local = 0.0f;  // the peak of the 200 frames around i
        for (int64_t k = i; k < i + 200; ++k) local = std::max(local, std::fabs(out[2 * k]));
        peak = std::max(peak, local);
        low = std::min(low, local);
      }
      EXPECT_NEAR(peak, 0.5f, 0.03f) << code << " " << tempo;
      EXPECT_GT(low, 0.4f) << code << " " << tempo;
    }
}

namespace {

// Serves a fixed interleaved signal (float or 16-bit) as the effect's input.
struct SignalSource : SelfDescribedSource<SignalSource> {
  std::vector<float> samples;
  int64_t next = 0;
  bool isFloat = true;
  std::vector<int64_t> beats;  // "Beat" markers that come with the frames
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<SignalSource**>(c->source->data);
    const int frames = c->destinationLength / (self->isFloat ? 8 : 4);
    for (int64_t b : self->beats)
      if (b >= self->next && b < self->next + frames) AddMarkerToList(&c->markers, b - self->next, "Beat", kMarkerKeepSecond);
    for (int i = 0; i < frames; ++i, ++self->next) {
      const bool inside = self->next < static_cast<int64_t>(self->samples.size() / 2);
      for (int ch = 0; ch < 2; ++ch) {
        const float v = inside ? self->samples[static_cast<size_t>(2 * self->next + ch)] : 0.0f;
        if (self->isFloat)
          reinterpret_cast<float*>(c->destination)[2 * i + ch] = v;
        else
          reinterpret_cast<int16_t*>(c->destination)[2 * i + ch] = static_cast<int16_t>(std::lrint(v));
      }
    }
    return 1;
  }
};

class TempoEffectPlay : public ::testing::Test {
 protected:
  ActiveRecordPools pools_;
  void TearDown() override {
    StopObjectChain();
    if (started_) {
      effect_->LocalPlayStop();
      effect_->GlobalPlayStop();
    }
    effect_.reset();
  }
  // Plays `effect` (a new plain one when null; the fixture takes it over),
  // on a stream of `rate` when one is given.
  void Start(int format, CTempoPitchEff* effect = nullptr, int32_t rate = 0) {
    effect_.reset(effect ? effect : new CTempoPitchEff());
    source_.isFloat = (format & 1) != 0;
    effect_->SetProperty(4, format);
    effect_->SetProperty(5, format);
    TAFXStreamInfo s = TestStream(0x10);
    if (rate > 0) s.sampleRate = rate;
    ASSERT_EQ(effect_->GlobalPlayStart(&s), 0);
    if (rate > 0) effect_->SetProperty(1, rate);
    const TAFXSourceDesc d = source_.Desc();
    ASSERT_EQ(effect_->SetFillSource(&d, 0, &SignalSource::Fill), 0);
    ASSERT_EQ(effect_->LocalPlayStart(0), 0);
    effect_->SetOn(true);
    started_ = true;
  }
  // Plays `effect` (the chain takes it over) as the member of an object's
  // chain in float frames.
  void StartObjectChain(CTempoPitchEff* effect, int format = 7) {
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_EQ(chain_->AppendEffect(effect), 0);
    source_.isFloat = (format & 1) != 0;
    chain_->SetProperty(4, format);
    chain_->SetProperty(5, format);
    const TAFXStreamInfo s = TestStream(0x10);
    ASSERT_EQ(chain_->GlobalPlayStart(&s), 0);
    TAFXSourceDesc d = source_.Desc();
    d.kind = 4;  // an object's chain
    ASSERT_EQ(chain_->SetFillSource(&d, 0, &SignalSource::Fill), 0);
    ASSERT_EQ(chain_->LocalPlayStart(0), 0);
    chainStarted_ = true;
  }
  void StopObjectChain() {
    if (!chain_) return;
    if (chainStarted_) {
      chain_->LocalPlayStop();
      chain_->GlobalPlayStop();
    }
    chain_->Release();
    chain_ = nullptr;
    chainStarted_ = false;
  }
  // Plays `frames` output frames in blocks of `block`.
  template <typename T>
  std::vector<T> Play(int64_t frames, int32_t block, int expect = 0) {
    std::vector<T> out(static_cast<size_t>(2 * frames));
    for (int64_t done = 0; done < frames; done += block) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, frames - done));
      EXPECT_EQ(effect_->Process(reinterpret_cast<uint8_t*>(out.data() + 2 * done), n * 2 * sizeof(T), nullptr, nullptr),
                expect);
    }
    return out;
  }

  SignalSource source_;
  std::unique_ptr<CTempoPitchEff> effect_;
  bool started_ = false;
  CAudioEffChain* chain_ = nullptr;
  bool chainStarted_ = false;
};

}  // namespace

TEST_F(TempoEffectPlay, BlocksOfAnySizePlayWhatTheOfflineStretchGives) {
  source_.samples = Tone(440.0, 44100, 44100, 0.5f);
  const int64_t frames = 30000;
  TempoPitchJob job;
  job.code = 8;
  job.tempo = 1.25f;
  job.pitch = 3.0f;
  std::vector<float> offline(static_cast<size_t>(2 * frames));
  ASSERT_TRUE(StretchInterleaved(source_.samples.data(), 44100, 44100, job, offline.data(), frames));
  std::vector<float> previous;
  for (int32_t block : {512, 4096, 30000}) {
    source_.next = 0;
    Start(7);
    effect_->SetParameterValueById(kTempoPitchModeParameter, 1.0f);
    effect_->SetParameterValueById(kTempoFactorParameter, 1.25f);
    effect_->SetParameterValueById(kPitchFactorParameter, 3.0f);
    const std::vector<float> out = Play<float>(frames, block);
    for (int64_t i = 0; i < 2 * frames; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], offline[static_cast<size_t>(i)]) << block << " " << i;
    effect_->LocalPlayStop();
    effect_->GlobalPlayStop();
    started_ = false;
  }
}

TEST_F(TempoEffectPlay, SixteenBitBlocksAllocateNothingOnceRunning) {
  // Every algorithm, once running, plays blocks without an allocation (the
  // grain buffers have grown to the longest grain by then).
  struct Run {
    float algorithm, quality;  // quality 24: the polyphase output stage
  };
  for (const Run run : {Run{0, 0}, Run{1, 0}, Run{2, 0}, Run{3, 0}, Run{4, 0}, Run{5, 0}, Run{7, 0}, Run{8, 0},
                        Run{1, 24}, Run{8, 24}}) {
    const float algorithm = run.algorithm;
    SCOPED_TRACE(testing::Message() << algorithm << " quality " << run.quality);
    source_.samples = Tone(440.0, 44100, 8 * 44100, 12000.0f);
    source_.next = 0;
    Start(6);
    effect_->SetParameterValueById(kTempoPitchModeParameter, algorithm);
    effect_->SetParameterValueById(kTempoFactorParameter, 0.8f);
    effect_->SetParameterValueById(kPitchFactorParameter, 2.0f);
    effect_->SetParameterValueById(kQualityParameter, run.quality);
    std::vector<int16_t> out = Play<int16_t>(48 * 1024, 1024);
    std::vector<int16_t> block(2 * 1024);
    DspAllocProbe probe;
    const uint64_t before = EffectAllocationCount();
    for (int k = 0; k < 16; ++k) {
      ASSERT_EQ(effect_->Process(reinterpret_cast<uint8_t*>(block.data()), 1024 * 4, nullptr, nullptr), 0);
      std::copy(block.begin(), block.end(), out.begin() + 2 * 1024 * (32 + k));
    }
    EXPECT_EQ(probe.Allocations(), 0u);
    EXPECT_EQ(EffectAllocationCount(), before);
    // Code 128's output stage alone changes the speed: always polyphase.
    const TempoPitchEngine* engine = GetTempoPitchEngine(effect_->GetFillContext());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->activeResamplerKind, run.quality == 24.0f || algorithm == 7.0f ? 24 : 0);
    // The drift control keeps the output stage's FIFO near its delay.
    const int64_t held = (engine->fifo.written - engine->fifo.read) / 2;
    EXPECT_GE(held, 0);
    EXPECT_LT(held, 2 * engine->resamplerDelay + 64);
    std::vector<float> left(out.size());
    for (size_t i = 0; i < out.size(); ++i) left[i] = out[i];
    // Code 128 follows the tempo; the others keep the pitch asked for.
    const double wanted = algorithm == 7.0f ? 440.0 * 0.8 : 440.0 * std::exp2(2.0 / 12.0);
    EXPECT_NEAR(Cents(MedianFrequency(left, 8 * 1024, 48 * 1024, 44100), wanted), 0.0, 5.0);
    effect_->LocalPlayStop();
    effect_->GlobalPlayStop();
    started_ = false;
  }
}

TEST_F(TempoEffectPlay, AlgorithmWithoutCodeFailsTheBlock) {
  source_.samples = Tone(440.0, 44100, 44100, 0.5f);
  Start(7);
  effect_->SetParameterValueById(kTempoPitchModeParameter, 6.0f);
  effect_->SetParameterValueById(kTempoFactorParameter, 1.25f);
  (void)Play<float>(512, 512, afx::kWrongState);
}

TEST_F(TempoEffectPlay, TempoRangeChangesRemakeTheEngineStream) {
  source_.samples = Tone(440.0, 44100, 4 * 44100, 0.5f);
  Start(7);
  effect_->SetParameterValueById(kTempoPitchModeParameter, 7.0f);  // code 128
  const struct {
    float tempo, pitch;
    int32_t multiplier;
    int32_t capacity;  // ring frames: 40000 + multiplier x play buffer
  } steps[] = {{1.5f, 0.0f, 1, 40000 + GetPlayBufferSize()},
               {3.0f, 0.0f, 2, 40000 + 2 * GetPlayBufferSize()},
               {5.0f, 0.0f, 5, 40000 + 5 * GetPlayBufferSize()},
               {1.0f, 5.0f, 1, 40000 + GetPlayBufferSize()}};
  for (const auto& s : steps) {
    effect_->SetParameterValueById(kTempoFactorParameter, s.tempo);
    effect_->SetParameterValueById(kPitchFactorParameter, s.pitch);
    (void)Play<float>(1024, 1024);
    const TempoPitchEngine* e = GetTempoPitchEngine(effect_->GetFillContext());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->range.bufferMultiplier, s.multiplier) << s.tempo;
    EXPECT_EQ(e->ring->capacity(), s.capacity) << s.tempo;
    EXPECT_EQ(e->code, 128);
  }
  // Freeing the engine leaves the context without one.
  EXPECT_EQ(effect_->FreeEngine(), 0);
  EXPECT_EQ(GetTempoPitchEngine(effect_->GetFillContext()), nullptr);
}

namespace {

// A tempo/pitch effect whose pitch lane holds one value everywhere.
class LaneTempoEffect : public CTempoPitchEff {
 public:
  float GetAutomatedValue(TAFXAutomationQuery* query) override {
    if (query->laneId != 4) return CTempoPitchEff::GetAutomatedValue(query);
    ++reads;
    return lane;
  }
  float lane = 12.0f;
  int64_t reads = 0;
};

}  // namespace

TEST_F(TempoEffectPlay, AutomationPlaysThePitchOfTheLane) {
  struct Case {
    float parameter;  // algorithm
    float lane;
    double frequency;
  };
  // Code 8 follows the lane; code 4 keeps the pitch parameter.
  for (const Case& c : {Case{1.0f, 12.0f, 880.0}, Case{1.0f, -5.0f, 440.0 * std::exp2(-5.0 / 12.0)},
                        Case{1.0f, 0.02f, 440.0}, Case{2.0f, 12.0f, 440.0}}) {
    source_.samples = Tone(440.0, 44100, 4 * 44100, 0.5f);
    source_.next = 0;
    auto* lane = new LaneTempoEffect();
    lane->lane = c.lane;
    Start(7, lane);
    effect_->SetParameterValueById(kTempoPitchModeParameter, c.parameter);
    effect_->SetParameterValueById(kAutomationParameter, 1.0f);
    const std::vector<float> out = Play<float>(32 * 1024, 1024);
    EXPECT_NEAR(Cents(MedianFrequency(out, 8 * 1024, 30 * 1024, 44100), c.frequency), 0.0, 5.0)
        << c.parameter << " " << c.lane;
    EXPECT_EQ(lane->reads > 0, c.parameter == 1.0f);
    effect_->LocalPlayStop();
    effect_->GlobalPlayStop();
    started_ = false;
  }
}

namespace {

// A pitch lane given by a function of the position.
constexpr int64_t kRampFrames = 4 * 16384;
class FunctionLaneEffect : public CTempoPitchEff {
 public:
  explicit FunctionLaneEffect(double (*lane)(int64_t)) : lane_(lane) {}
  float GetAutomatedValue(TAFXAutomationQuery* query) override {
    if (query->laneId != 4) return CTempoPitchEff::GetAutomatedValue(query);
    return static_cast<float>(lane_(query->position));
  }

 private:
  double (*lane_)(int64_t);
};
// From 0 to +12 semitones over kRampFrames.
double Ramp(int64_t p) { return 12.0 * std::clamp<double>(static_cast<double>(p), 0.0, kRampFrames) / kRampFrames; }
// 0, then beyond the octave from frame 16384 on: the engine is remade
// for the wider range while playing.
double StepBeyondOctave(int64_t p) { return p < 16384 ? 0.0 : 14.0; }

}  // namespace

TEST_F(TempoEffectPlay, AutomationMovesThePitchFrameByFrameInsideABlock) {
  // Blocks of a quarter of the ramp: a pitch held per block would stay put
  // inside one, three semitones off at its end. Measured in windows of 2048
  // frames the tone follows the lane wherever they lie.
  for (int32_t block : {16384, 1000}) {
    SCOPED_TRACE(block);
    source_.samples = Tone(440.0, 44100, 3 * 44100, 0.5f);
    source_.next = 0;
    Start(7, new FunctionLaneEffect(&Ramp));
    effect_->SetParameterValueById(kTempoPitchModeParameter, 1.0f);  // code 8
    effect_->SetParameterValueById(kAutomationParameter, 1.0f);
    const std::vector<float> out = Play<float>(kRampFrames, block);
    for (int64_t from = 16384; from + 2048 <= kRampFrames; from += 4096) {
      const double lane = 12.0 * (from + 1024) / kRampFrames;
      EXPECT_NEAR(Cents(MedianFrequency(out, from, from + 2048, 44100), 440.0 * std::exp2(lane / 12.0)), 0.0, 20.0)
          << "at " << from;
    }
    effect_->LocalPlayStop();
    effect_->GlobalPlayStop();
    started_ = false;
  }
}

TEST_F(TempoEffectPlay, AutomationGoesOnWhereItWasWhenTheEngineIsRemade) {
  source_.samples = Tone(440.0, 44100, 3 * 44100, 0.5f);
  Start(7, new FunctionLaneEffect(&StepBeyondOctave));
  effect_->SetParameterValueById(kTempoPitchModeParameter, 1.0f);  // code 8
  effect_->SetParameterValueById(kAutomationParameter, 1.0f);
  const std::vector<float> out = Play<float>(kRampFrames, 4096);
  EXPECT_NEAR(Cents(MedianFrequency(out, 4096, 14336, 44100), 440.0), 0.0, 10.0);
  EXPECT_NEAR(Cents(MedianFrequency(out, 32768, kRampFrames, 44100), 440.0 * std::exp2(14.0 / 12.0)), 0.0, 10.0);
  const TempoPitchEngine* e = GetTempoPitchEngine(effect_->GetFillContext());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->range.octaveMultiplier, 2);  // remade for the wider range
}

TEST_F(TempoEffectPlay, AutomatedBlocksAllocateNothingOnceRunning) {
  // The lane's ratios go into the ring made with the engine.
  for (float algorithm : {1.0f, 3.0f, 8.0f}) {
    SCOPED_TRACE(algorithm);
    source_.samples = Tone(440.0, 44100, 4 * 44100, 12000.0f);
    source_.next = 0;
    Start(6, new FunctionLaneEffect(&Ramp));
    effect_->SetParameterValueById(kTempoPitchModeParameter, algorithm);
    effect_->SetParameterValueById(kTempoFactorParameter, 0.8f);
    effect_->SetParameterValueById(kAutomationParameter, 1.0f);
    effect_->SetParameterValueById(kSmoothingTimeParameter, 0.5f);
    Play<int16_t>(32 * 1024, 1024);
    std::vector<int16_t> block(2 * 1024);
    DspAllocProbe probe;
    for (int k = 0; k < 16; ++k)
      ASSERT_EQ(effect_->Process(reinterpret_cast<uint8_t*>(block.data()), 1024 * 4, nullptr, nullptr), 0);
    EXPECT_EQ(probe.Allocations(), 0u);
    const TempoPitchEngine* engine = GetTempoPitchEngine(effect_->GetFillContext());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->automation.mode, 1);
    effect_->LocalPlayStop();
    effect_->GlobalPlayStop();
    started_ = false;
  }
}

TEST(TempoPitchEffect, StoredSettingsWithoutADetectorVersionAreOfTheFirst) {
  CTempoPitchEff effect;
  EXPECT_FLOAT_EQ(effect.GetParameterValueById(kPdaVersionParameter), 1.0f);
  EXPECT_EQ(effect.BeforeReadRiff(), 0);
  EXPECT_FLOAT_EQ(effect.GetParameterValueById(kPdaVersionParameter), 0.0f);
  // Without a source there is no lane to ask for.
  effect.SetParameterValueById(kAutomationParameter, 1.0f);
  effect.SetParameterValueById(kHarmonizerVoicesParameter, 2.0f);
  effect.BeforeFill();
}

TEST_F(TempoEffectPlay, ARatioCheckTurningWhilePlayingRestartsTheObjectChain) {
  const uint32_t flags = GetDspSettingsFlags();
  SetDspSettingsFlags(flags | 0x800);
  source_.samples = Tone(440.0, 44100, 4 * 44100, 0.5f);
  auto* effect = new CTempoPitchEff();
  ASSERT_NO_FATAL_FAILURE(StartObjectChain(effect));
  CAudioEffChain* chain = chain_;
  chain->SetOn(true);
  effect->SetOn(true);
  effect->SetParameterValueById(kTempoPitchModeParameter, 1.0f);  // code 8
  effect->SetParameterValueById(kTempoFactorParameter, 1.05f);
  std::vector<float> block(2 * 1024);
  for (int k = 0; k < 2; ++k)
    ASSERT_EQ(chain->Process(reinterpret_cast<uint8_t*>(block.data()), 1024 * 8, nullptr, nullptr), 0);
  EXPECT_FALSE(chain->HasFlag(0x10000));
  // An octave up: the ratio leaves 0.8..1.2 and the check turns.
  effect->SetParameterValueById(kPitchFactorParameter, 12.0f);
  ASSERT_EQ(chain->Process(reinterpret_cast<uint8_t*>(block.data()), 1024 * 8, nullptr, nullptr), 0);
  EXPECT_TRUE(chain->HasFlag(0x10000));
  StopObjectChain();
  SetDspSettingsFlags(flags);
}

// A pending change with option bit 1 (the automation lanes changed) makes
// the object source refill; without the bit nothing happens.
TEST_F(TempoEffectPlay, PendingAutomationChangesRefreshTheObjectSource) {
  source_.samples = Tone(440.0, 44100, 44100, 0.5f);
  auto* effect = new CTempoPitchEff();
  ASSERT_NO_FATAL_FAILURE(StartObjectChain(effect));
  CAudioEffChain* chain = chain_;
  TAFXFillContext* context = chain->GetFillContext();
  ASSERT_NE(context, nullptr);
  context->restartRequest = 0;
  EXPECT_EQ(effect->ApplyPendingChanges(0, 0), 0);
  EXPECT_EQ(context->restartRequest, 0);
  EXPECT_EQ(effect->ApplyPendingChanges(0, 1), 0);
  EXPECT_EQ(context->restartRequest, 1);
  StopObjectChain();
}

TEST_F(TempoEffectPlay, BeatMarkersThatComeWithTheInputCutTheSegments) {
  source_.samples = Tone(440.0, 44100, 4 * 44100, 0.5f);
  for (int64_t b = 11025; b < 4 * 44100; b += 11025) source_.beats.push_back(b);
  Start(7);
  effect_->GetFillContext()->beatCount = static_cast<int32_t>(source_.beats.size());
  effect_->SetParameterValueById(kTempoPitchModeParameter, 0.0f);  // code 2: follows the markers
  effect_->SetParameterValueById(kTempoFactorParameter, 0.8f);
  const std::vector<float> out = Play<float>(16 * 4096, 4096);
  const TempoPitchEngine* e = GetTempoPitchEngine(effect_->GetFillContext());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->runCode, 2);
  EXPECT_EQ(e->mode, 4);
  // Each marker reached the engine once, at its place in the stream.
  ASSERT_GE(e->markers->beatCount, 4);
  for (int32_t i = 0; i < e->markers->beatCount; ++i) EXPECT_EQ(e->markers->beats[i], 11025 * (i + 1)) << i;
  // The segments run from marker to marker: the walk stands on one.
  EXPECT_EQ(e->multi.cursor.position % 11025, 0);
  EXPECT_GT(e->multi.cursor.position, 0);
  EXPECT_NEAR(Cents(MedianFrequency(out, 4096, 16 * 4096, 44100), 440.0), 0.0, 5.0);
}

TEST_F(TempoEffectPlay, BeatMarkersPassingThroughTheMemberTakeNoMemoryOnceRunning) {
  // The markers come with the input block after block: through the
  // member's sample FIFO into its fill context and on to the engine's ring.
  // Once the first blocks have grown what grows, no block takes or gives
  // back memory for them, at the mix's block size and at a small one.
  for (const int32_t block : {1024, 256}) {
    SCOPED_TRACE(block);
    source_.samples = Tone(440.0, 44100, 4 * 44100, 0.5f);
    source_.beats.clear();
    source_.next = 0;
    for (int64_t b = 2205; b < 4 * 44100; b += 2205) source_.beats.push_back(b);
    Start(7);
    effect_->GetFillContext()->beatCount = static_cast<int32_t>(source_.beats.size());
    effect_->SetParameterValueById(kTempoPitchModeParameter, 0.0f);  // code 2: follows the markers
    effect_->SetParameterValueById(kTempoFactorParameter, 0.8f);
    std::vector<float> out(2 * static_cast<size_t>(block));
    for (int i = 0; i < 16; ++i)
      ASSERT_EQ(effect_->Process(reinterpret_cast<uint8_t*>(out.data()), block * 8, nullptr, nullptr), 0);
    uint64_t allocations = 0, frees = 0;
    for (int i = 0; i < 64; ++i) {
      rx::testing::RealtimeScope rt;
      ASSERT_EQ(effect_->Process(reinterpret_cast<uint8_t*>(out.data()), block * 8, nullptr, nullptr), 0);
      allocations += rt.Allocations();
      frees += rt.Frees();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
    const TempoPitchEngine* e = GetTempoPitchEngine(effect_->GetFillContext());
    ASSERT_NE(e, nullptr);
    EXPECT_GE(e->markers->beatCount, 20);  // the beats did come through
    effect_->LocalPlayStop();
    effect_->GlobalPlayStop();
    started_ = false;
    effect_.reset();
  }
}

TEST_F(TempoEffectPlay, FactorsAndBlockSizesChangingWhilePlayingStaySound) {
  // Every algorithm while tempo and pitch move each block and blocks of
  // any size come: the output stays finite and within the tone's level.
  struct Step {
    float tempo, pitch;
    int32_t frames;
  };
  const Step steps[] = {{0.8f, 0.0f, 1},      {1.3f, 5.0f, 9000}, {0.5f, -7.0f, 333}, {2.5f, 12.0f, 4096},
                        {1.0f, 0.0f, 2},      {0.26f, -24.0f, 7}, {3.9f, 24.0f, 5000}, {1.01f, 0.3f, 1500},
                        {0.99f, -0.3f, 16384}, {1.25f, 14.0f, 777}};
  for (float algorithm : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 8.0f}) {
    SCOPED_TRACE(algorithm);
    source_.samples = Tone(440.0, 44100, 8 * 44100, 0.5f);
    source_.next = 0;
    Start(7);
    effect_->SetParameterValueById(kTempoPitchModeParameter, algorithm);
    float peak = 0.0f;
    for (int round = 0; round < 2; ++round)
      for (const Step& s : steps) {
        effect_->SetParameterValueById(kTempoFactorParameter, s.tempo);
        effect_->SetParameterValueById(kPitchFactorParameter, s.pitch);
        const std::vector<float> out = Play<float>(s.frames, s.frames);
        for (float v : out) {
          ASSERT_TRUE(std::isfinite(v));
          peak = std::max(peak, std::fabs(v));
        }
      }
    EXPECT_LT(peak, 1.5f);
    effect_->LocalPlayStop();
    effect_->GlobalPlayStop();
    started_ = false;
  }
}

// The stream's rate reaches the engine; at rates far from 44.1 kHz, in 16
// bit and float, blocks of one or seven frames play what blocks of 4096 do.
// Run with each converter path forced: a block-size freedom that held only
// on this machine's path would not hold on most users' processors.
class TempoEffectPlayOnPath : public OnPolyphasePath<TempoEffectPlay> {};
RX_ON_EVERY_POLYPHASE_PATH(TempoEffectPlayOnPath);

TEST_P(TempoEffectPlayOnPath, OddRatesAndTinyBlocksPlayAsLargeBlocks) {
  for (int32_t rate : {8000, 11025, 192000})
    for (int format : {6, 7})
      for (float algorithm : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 8.0f}) {
        SCOPED_TRACE(testing::Message() << rate << " fmt " << format << " alg " << algorithm);
        std::vector<std::vector<float>> outs;
        for (int32_t block : {4096, 7, 1}) {
          if (block == 1 && rate > 11025) continue;
          source_.samples = Tone(440.0, rate, rate, format == 6 ? 12000.0f : 0.5f);
          source_.next = 0;
          ASSERT_NO_FATAL_FAILURE(Start(format, nullptr, rate));
          effect_->SetParameterValueById(kTempoPitchModeParameter, algorithm);
          effect_->SetParameterValueById(kTempoFactorParameter, 0.7f);
          effect_->SetParameterValueById(kPitchFactorParameter, 3.5f);
          std::vector<float> out;
          if (format == 6) {
            auto o = Play<int16_t>(8192, block);
            out.assign(o.begin(), o.end());
          } else {
            out = Play<float>(8192, block);
          }
          int32_t r = 0;
          effect_->GetProperty(1, &r);
          EXPECT_EQ(r, rate);
          float peak = 0.0f;
          for (float v : out) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
          }
          EXPECT_NEAR(peak, format == 6 ? 12000.0f : 0.5f, format == 6 ? 300.0f : 0.0125f);
          outs.push_back(out);
          effect_->LocalPlayStop();
          effect_->GlobalPlayStop();
          started_ = false;
        }
        for (size_t i = 1; i < outs.size(); ++i) EXPECT_TRUE(outs[i] == outs[0]) << "block variant " << i;
      }
}

namespace {

// The room of every grain record's buffers: what a block may grow.
std::vector<size_t> GrainRoom(const TempoPitchEngine& e) {
  std::vector<size_t> room;
  for (int32_t i = 0; i < e.grainTable.size(); ++i) {
    room.push_back(e.grainTable.grain(i).samples.capacity());
    room.push_back(e.grainTable.grain(i).resampled.capacity());
  }
  return room;
}

}  // namespace

TEST_F(TempoEffectPlay, APreparedChainsFirstBlockMakesNothingButGrainsAndPlaysAsUnprepared) {
  // The engine is made as the chain starts for its stream; the first block
  // finds it ready (each of its allocations is a grain buffer growing) and
  // plays what an engine made by the block itself plays. Settings changed
  // after the start, and a pitch that follows its lane, set the run up
  // again on the first block, to the same output.
  struct Case {
    float algorithm;  // code 4, 16, 128, 2048 (8 with a lane)
    int format;       // 6 16-bit, 7 float
    float laterTempo;  // set after the start when not 0
    bool lane = false;  // the pitch follows a ramp lane
  } cases[] = {{2, 6, 0}, {2, 7, 0}, {4, 6, 0}, {4, 7, 0}, {7, 6, 0}, {7, 7, 0}, {8, 6, 0}, {8, 7, 0},
               {2, 7, 1.25f}, {8, 6, 3.0f}, {1, 7, 0, true}, {8, 6, 0, true}};
  constexpr int32_t kBlock = 1024;
  constexpr int kBlocks = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " format " << c.format << " later "
                                    << c.laterTempo << " lane " << c.lane);
    const int frameBytes = c.format == 6 ? 4 : 8;
    std::vector<std::vector<uint8_t>> outputs;
    for (const bool prepared : {true, false}) {
      source_.samples = Tone(440.0, 44100, 2 * 44100, c.format == 6 ? 12000.0f : 0.5f);
      source_.next = 0;
      auto* effect = c.lane ? new FunctionLaneEffect(&Ramp) : new CTempoPitchEff();
      if (c.lane) effect->SetParameterValueById(kAutomationParameter, 1.0f);
      effect->SetParameterValueById(kTempoPitchModeParameter, c.algorithm);
      effect->SetParameterValueById(kTempoFactorParameter, 0.8f);
      effect->SetParameterValueById(kPitchFactorParameter, 2.0f);
      effect->SetOn(true);
      ASSERT_NO_FATAL_FAILURE(StartObjectChain(effect, c.format));
      chain_->SetOn(true);
      TempoPitchEngine* engine = GetTempoPitchEngine(effect->GetFillContext());
      ASSERT_NE(engine, nullptr);
      EXPECT_TRUE(engine->preparedRun);
      if (!prepared) {
        EXPECT_EQ(effect->FreeEngine(), 0);  // the block makes it
      }
      if (c.laterTempo != 0.0f) effect->SetParameterValueById(kTempoFactorParameter, c.laterTempo);
      std::vector<uint8_t> out(static_cast<size_t>(kBlocks) * kBlock * frameBytes);
      for (int k = 0; k < kBlocks; ++k) {
        uint8_t* block = out.data() + static_cast<size_t>(k) * kBlock * frameBytes;
        const bool probeIt = k == 0 && prepared && c.laterTempo == 0.0f;
        const std::vector<size_t> room = probeIt ? GrainRoom(*engine) : std::vector<size_t>{};
        DspAllocProbe probe;
        const uint64_t effectAllocations = EffectAllocationCount();
        const int64_t records = rx::MemTypeTotal(rx::mem::kEffectRecord);  // the source's lane records
        ASSERT_EQ(chain_->Process(block, kBlock * frameBytes, nullptr, nullptr), 0);
        const uint64_t allocations = probe.Allocations();
        const int64_t recordsAfter = rx::MemTypeTotal(rx::mem::kEffectRecord);
        if (!probeIt) continue;
        ASSERT_EQ(GetTempoPitchEngine(effect->GetFillContext()), engine);  // not remade
        const std::vector<size_t> after = GrainRoom(*engine);
        ASSERT_EQ(after.size(), room.size());
        uint64_t grown = 0;
        for (size_t i = 0; i < room.size(); ++i) grown += after[i] != room[i] ? 1 : 0;
        EXPECT_EQ(allocations, grown);
        EXPECT_EQ(EffectAllocationCount(), effectAllocations);
        EXPECT_EQ(recordsAfter, records);
      }
      outputs.push_back(std::move(out));
      StopObjectChain();
    }
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_TRUE(outputs[0] == outputs[1]);
    // Not silence: the comparison means something.
    int64_t energy = 0;
    for (size_t i = outputs[0].size() / 2; i < outputs[0].size(); ++i) energy += outputs[0][i] != 0 ? 1 : 0;
    EXPECT_GT(energy, 1000);
  }
}

TEST(TempoPitchEngineMaking, AStreamWithoutARateIsRefused) {
  const std::vector<float> in = Tone(440.0, 44100, 4096, 0.5f);
  std::vector<float> out(2 * 4096);
  TempoPitchJob job;
  job.code = 4;
  job.tempo = 0.8f;
  EXPECT_FALSE(StretchInterleaved(in.data(), 4096, 0, job, out.data(), 4096));
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "Samplerate fehlt");
  TAFXFillContext context;
  job.sampleRate = 0;
  EXPECT_FALSE(CreateTempoPitchEngine(&context, job, 90000, 1));
  EXPECT_EQ(GetTempoPitchEngine(&context), nullptr);
  FreeFillContextEngine(&context);
  job.sampleRate = 96000;
  ASSERT_TRUE(CreateTempoPitchEngine(&context, job, 90000, 1));
  EXPECT_EQ(GetTempoPitchEngine(&context)->sampleRate, 96000);
  FreeFillContextEngine(&context);
}

// A made engine keeps the stream's rate in its settings, and a run set up
// without a rate is refused: it never falls back on 44.1 kHz.
TEST(TempoPitchEngineMaking, ARunWithoutARateIsRefusedAndTheEngineKeepsItsRate) {
  TAFXFillContext context;
  TempoPitchJob job;
  job.code = 4;
  job.tempo = 0.8f;
  job.sampleRate = 22050;
  ASSERT_TRUE(CreateTempoPitchEngine(&context, job, 90000, 1));
  TempoPitchEngine* e = GetTempoPitchEngine(&context);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->settings.sampleRate, 22050);
  StretchSettings settings = e->settings;
  settings.speedRatio = 1.25;
  for (const int32_t rate : {0, -1}) {
    SCOPED_TRACE(rate);
    settings.sampleRate = rate;
    rx::ClearDiagnosticTrace();
    EXPECT_FALSE(ConfigureTempoPitchEngine(e, settings));
    EXPECT_STREQ(rx::LastDiagnosticTrace(), "Samplerate fehlt");
    EXPECT_EQ(e->sampleRate, 22050);
  }
  settings.sampleRate = 22050;
  EXPECT_TRUE(ConfigureTempoPitchEngine(e, settings));
  EXPECT_EQ(e->sampleRate, 22050);
  FreeFillContextEngine(&context);
}

TEST(TempoPitchEngineMaking, AChainPreparedForAStreamHoldsItsMembersEngine) {
  // The mix prepares a track's chains before play: an audible tempo/pitch
  // member has its engine then, for the stream's rate and its own code; a
  // neutral or switched-off one makes none.
  struct Case {
    float tempo;
    bool on;
    int32_t code;  // 0: no engine
  } cases[] = {{0.8f, true, 2048}, {1.0f, true, 0}, {0.8f, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tempo << " on " << c.on);
    CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
    auto* effect = new CTempoPitchEff();
    effect->SetParameterValueById(kTempoPitchModeParameter, 8.0f);
    effect->SetParameterValueById(kTempoFactorParameter, c.tempo);
    ASSERT_EQ(chain->AppendEffect(effect), 0);
    chain->SetOn(true);  // switches its members on
    effect->SetOn(c.on);
    TAFXStreamInfo info = TestStream(0x80, 1024 * 8);
    info.sampleRate = 48000;
    info.format = 7;
    rx::PrepareChainForStream(chain, &info);
    ASSERT_TRUE(effect->HasFlag(EFFECT_LOCAL_PLAYING));
    const TempoPitchEngine* engine = GetTempoPitchEngine(effect->GetFillContext());
    ASSERT_EQ(engine != nullptr, c.code != 0);
    if (engine) {
      EXPECT_EQ(engine->code, c.code);
      EXPECT_EQ(engine->sampleRate, 48000);
      EXPECT_FALSE(engine->kind16);
      EXPECT_TRUE(engine->preparedRun);
      EXPECT_EQ(engine->settings.blockLength, 1024);
    }
    EXPECT_TRUE(rx::StopChainPlay(chain, 0));
    chain->Release();
  }
}

TEST_P(TempoEffectPlayOnPath, AnObjectChainTakesTheEngineMadeAtItsGlobalStart) {
  // An object's chain gets its source and starts locally inside the mix's
  // first block for the object; its member's engine was made at the global
  // start, before play, for float frames. The first block takes it over
  // and plays what the offline stretch gives. A 16-bit object's chain
  // makes its own and frees the spare.
  struct Case {
    float algorithm;  // code 4, 16, 128, 2048
    int format;
  } cases[] = {{2, 7}, {4, 7}, {7, 7}, {8, 7}, {2, 6}};
  constexpr int32_t kFrames = 8192;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " format " << c.format);
    source_.samples = Tone(440.0, 44100, 44100, c.format == 6 ? 12000.0f : 0.5f);
    source_.next = 0;
    source_.isFloat = c.format == 7;
    chain_ = CreateAudioEffectChain(nullptr);
    auto* effect = new CTempoPitchEff();
    ASSERT_EQ(chain_->AppendEffect(effect), 0);
    chain_->SetOn(true);
    effect->SetParameterValueById(kTempoPitchModeParameter, c.algorithm);
    effect->SetParameterValueById(kTempoFactorParameter, 0.8f);
    effect->SetParameterValueById(kPitchFactorParameter, 2.0f);
    chain_->SetProperty(4, c.format);
    chain_->SetProperty(5, c.format);
    TAFXStreamInfo info = TestStream(0x10);
    info.contextKind = 4;  // an object's stream
    ASSERT_EQ(chain_->GlobalPlayStart(&info), 0);
    chainStarted_ = true;
    const TempoPitchEngine* spare = effect->SpareEngine();
    ASSERT_NE(spare, nullptr);
    EXPECT_FALSE(spare->kind16);
    // The mix's first block for the object.
    const int frameBytes = c.format == 6 ? 4 : 8;
    std::vector<uint8_t> out(static_cast<size_t>(kFrames) * frameBytes);
    TAFXSourceDesc desc = source_.Desc();
    desc.kind = 4;
    for (int32_t done = 0; done < kFrames; done += 1024)
      ASSERT_GE(chain_->ProcessFromSource(out.data() + static_cast<size_t>(done) * frameBytes, 1024 * frameBytes,
                                          &desc, done, c.format, c.format, &SignalSource::Fill),
                0);
    const TempoPitchEngine* playing = GetTempoPitchEngine(effect->GetFillContext());
    ASSERT_NE(playing, nullptr);
    // The 16-bit chain's own engine may take the freed spare's address.
    if (c.format == 7) {
      EXPECT_EQ(playing, spare);
    }
    EXPECT_EQ(playing->kind16, c.format == 6);
    // A spare that does not fit is freed as the chain makes its own: it
    // would only hold its memory until play stops.
    EXPECT_EQ(effect->SpareEngine(), nullptr);
    if (c.format == 7) {
      TempoPitchJob job;
      job.code = playing->code;
      job.tempo = 0.8f;
      job.pitch = 2.0f;
      std::vector<float> offline(2 * kFrames);
      ASSERT_TRUE(StretchInterleaved(source_.samples.data(), 44100, 44100, job, offline.data(), kFrames));
      EXPECT_EQ(std::memcmp(out.data(), offline.data(), out.size()), 0);
    }
    chain_->LocalPlayStop();
    chain_->GlobalPlayStop();
    chainStarted_ = false;
    EXPECT_EQ(effect->SpareEngine(), nullptr);  // freed at the global stop
    StopObjectChain();
  }
}

TEST(TempoPitchEngineMaking, OnlySoManyObjectChainsMakeTheirEngineAhead) {
  // Every object's chain starts globally at play start: engines are made
  // ahead for the first few, and a stop gives its room to the next start.
  std::vector<CAudioEffChain*> chains;
  std::vector<CTempoPitchEff*> effects;
  TAFXStreamInfo info = TestStream(0x10);
  info.contextKind = 4;
  for (int32_t i = 0; i <= kMaxSpareTempoEngines; ++i) {
    chains.push_back(CreateAudioEffectChain(nullptr));
    effects.push_back(new CTempoPitchEff());
    ASSERT_EQ(chains.back()->AppendEffect(effects.back()), 0);
    chains.back()->SetOn(true);
    effects.back()->SetParameterValueById(kTempoPitchModeParameter, 7.0f);  // code 128, the smallest engine
    effects.back()->SetParameterValueById(kTempoFactorParameter, 0.8f);
    chains.back()->SetProperty(4, 7);
    chains.back()->SetProperty(5, 7);
    ASSERT_EQ(chains.back()->GlobalPlayStart(&info), 0);
    EXPECT_EQ(effects.back()->SpareEngine() != nullptr, i < kMaxSpareTempoEngines) << i;
  }
  chains.front()->GlobalPlayStop();
  EXPECT_EQ(effects.front()->SpareEngine(), nullptr);
  chains.back()->GlobalPlayStop();
  ASSERT_EQ(chains.back()->GlobalPlayStart(&info), 0);
  EXPECT_NE(effects.back()->SpareEngine(), nullptr);
  for (CAudioEffChain* c : chains) {
    c->GlobalPlayStop();
    c->Release();
  }
}

namespace {

// What a pass's wrap allocates: the local stop at its end and the first
// block of the next pass, which gives the chain its fill source again.
struct WrapCount {
  uint64_t news = 0;
  uint64_t effectMemory = 0;
  bool operator==(const WrapCount&) const = default;
};
class WrapProbe {
 public:
  WrapCount Count() const {
    return {probe_.Allocations(), EffectAllocationCount() - effectMemory_};
  }

 private:
  DspAllocProbe probe_;
  uint64_t effectMemory_ = EffectAllocationCount();
};

}  // namespace

TEST_F(TempoEffectPlay, ALoopedObjectsChainKeepsItsEngineAndPlaysEveryPassAsTheFirst) {
  // The mix stops an object's chain locally at the end of each pass of a
  // loop and starts it again inside the first block of the next pass. The
  // engine of the last pass is kept and reset for a fresh run: every pass
  // plays what the first (a new engine) played, and the wrap allocates
  // only what the effect framework does for any chain: nothing for the
  // engine, whose grain buffers grew in the first pass, nor for the
  // member's sample FIFO or the lanes of its source.
  struct Case {
    float algorithm;  // code 2 (beats), 4, 8, 16, 32, 128, 512, 2048
    int format;       // 6 16-bit, 7 float
    bool lane = false;   // the pitch follows a ramp lane
    bool beats = false;  // "Beat" markers every 0.5 s come with the input
  } cases[] = {{2, 7}, {1, 6}, {4, 7}, {3, 7}, {7, 7}, {5, 7}, {8, 7}, {8, 6}, {1, 7, true}, {0, 7, false, true}};
  constexpr int32_t kBlock = 1024;
  constexpr int32_t kFrames = 24 * kBlock;
  TAFXStreamInfo info = TestStream(0x10);
  info.contextKind = 4;  // an object's stream
  TAFXSourceDesc desc = source_.Desc();
  desc.kind = 4;
  // Plays one pass of the object through the chain, from the block that
  // starts it (after the wrap) to the local stop at its end.
  const auto playPass = [&](int format, std::vector<uint8_t>* out, WrapProbe* wrap, WrapCount* count) {
    const int frameBytes = format == 6 ? 4 : 8;
    source_.next = 0;
    out->assign(static_cast<size_t>(kFrames) * frameBytes, 0);
    for (int32_t done = 0; done < kFrames; done += kBlock) {
      ASSERT_GE(chain_->ProcessFromSource(out->data() + static_cast<size_t>(done) * frameBytes, kBlock * frameBytes,
                                          &desc, done, format, format, &SignalSource::Fill),
                0);
      if (done == 0 && wrap) *count = wrap->Count();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " format " << c.format << " lane " << c.lane
                                    << " beats " << c.beats);
    const float level = c.format == 6 ? 12000.0f : 0.5f;
    source_.samples = Tone(440.0, 44100, kFrames, level);
    // A second tone every other 3000 frames: onsets and changing spectra.
    const std::vector<float> upper = Tone(1250.0, 44100, kFrames, level / 2);
    for (size_t i = 0; i < upper.size(); ++i) source_.samples[i] += (i / 2 / 3000) % 2 ? upper[i] : 0.0f;
    source_.beats.clear();
    for (int64_t b = 0; c.beats && b < kFrames; b += 22050) source_.beats.push_back(b);
    source_.isFloat = c.format == 7;
    // The wrap of a chain whose member makes no engine.
    chain_ = CreateAudioEffectChain(nullptr);
    ASSERT_EQ(chain_->AppendEffect(new GainEffect(0.5f)), 0);
    chain_->SetOn(true);
    chain_->SetProperty(4, c.format);
    chain_->SetProperty(5, c.format);
    ASSERT_EQ(chain_->GlobalPlayStart(&info), 0);
    chainStarted_ = true;
    std::vector<uint8_t> out;
    WrapCount plain;
    ASSERT_NO_FATAL_FAILURE(playPass(c.format, &out, nullptr, nullptr));
    {
      WrapProbe wrap;
      ASSERT_EQ(chain_->LocalPlayStop(), 0);
      ASSERT_NO_FATAL_FAILURE(playPass(c.format, &out, &wrap, &plain));
    }
    StopObjectChain();

    chain_ = CreateAudioEffectChain(nullptr);
    auto* effect = c.lane ? new FunctionLaneEffect(&Ramp) : new CTempoPitchEff();
    ASSERT_EQ(chain_->AppendEffect(effect), 0);
    chain_->SetOn(true);
    if (c.lane) effect->SetParameterValueById(kAutomationParameter, 1.0f);
    effect->SetParameterValueById(kTempoPitchModeParameter, c.algorithm);
    effect->SetParameterValueById(kTempoFactorParameter, 0.8f);
    effect->SetParameterValueById(kPitchFactorParameter, 2.0f);
    chain_->SetProperty(4, c.format);
    chain_->SetProperty(5, c.format);
    ASSERT_EQ(chain_->GlobalPlayStart(&info), 0);
    chainStarted_ = true;
    // Made before the wraps, so the probes count only what the wrap makes.
    std::vector<std::vector<uint8_t>> passes(3, std::vector<uint8_t>(static_cast<size_t>(kFrames) * (c.format == 6 ? 4 : 8)));
    ASSERT_NO_FATAL_FAILURE(playPass(c.format, &passes[0], nullptr, nullptr));
    for (size_t pass = 1; pass < passes.size(); ++pass) {
      const TempoPitchEngine* playing = GetTempoPitchEngine(effect->GetFillContext());
      ASSERT_NE(playing, nullptr);
      WrapProbe wrap;
      WrapCount count;
      ASSERT_EQ(chain_->LocalPlayStop(), 0);  // the pass ends
      EXPECT_EQ(effect->SpareEngine(), playing);  // kept for the next pass
      ASSERT_NO_FATAL_FAILURE(playPass(c.format, &passes[pass], &wrap, &count));
      EXPECT_EQ(GetTempoPitchEngine(effect->GetFillContext()), playing);
      // No more than for the plain chain: the tempo member's sample FIFO
      // keeps its storage from the last pass (the local stop empties it),
      // and the lane records of the source's fill wait in the chain's room.
      // (Under the sanitizer the probe sees the typed allocators' blocks
      // too.)
      EXPECT_EQ(count.effectMemory, plain.effectMemory) << "pass " << pass + 1;
      EXPECT_EQ(count.news, plain.news) << "pass " << pass + 1;
      EXPECT_TRUE(passes[pass] == passes[0]) << "pass " << pass + 1;
    }
    int64_t sounding = 0;
    for (size_t i = passes[0].size() / 2; i < passes[0].size(); ++i) sounding += passes[0][i] != 0 ? 1 : 0;
    EXPECT_GT(sounding, 1000);
    // The global stop frees the engine the last pass's stop kept.
    chain_->GlobalPlayStop();
    chainStarted_ = false;
    EXPECT_EQ(effect->SpareEngine(), nullptr);
    StopObjectChain();
  }
}

TEST_F(TempoEffectPlay, APassEndKeepsTheEngineWhenManyOthersAreKept) {
  // Other objects' members hold as many engines between their runs as the
  // program keeps. A looped object's member that ends its pass still keeps
  // its own for the next pass: left to the reset it would be freed at the
  // pass's end and made again at the next start, both on the playing
  // thread.
  TAFXStreamInfo info = TestStream(0x10);
  info.contextKind = 4;  // an object's stream
  std::vector<std::unique_ptr<CTempoPitchEff>> others;
  for (int i = 0; i < kMaxSpareTempoEngines; ++i) {
    others.emplace_back(new CTempoPitchEff());
    others.back()->SetParameterValueById(kTempoFactorParameter, 0.8f);
    others.back()->SetOn(true);
    others.back()->SetProperty(4, 7);
    others.back()->SetProperty(5, 7);
    ASSERT_EQ(others.back()->GlobalPlayStart(&info), 0);
  }
  ASSERT_NE(others.back()->SpareEngine(), nullptr);
  source_.samples = Tone(440.0, 44100, 44100, 0.5f);
  source_.next = 0;
  auto* effect = new CTempoPitchEff();
  effect->SetParameterValueById(kTempoFactorParameter, 0.8f);
  effect->SetOn(true);
  chain_ = CreateAudioEffectChain(nullptr);
  ASSERT_EQ(chain_->AppendEffect(effect), 0);
  chain_->SetOn(true);
  chain_->SetProperty(4, 7);
  chain_->SetProperty(5, 7);
  ASSERT_EQ(chain_->GlobalPlayStart(&info), 0);
  chainStarted_ = true;
  EXPECT_EQ(effect->SpareEngine(), nullptr);  // over the count: made at the local start
  TAFXSourceDesc desc = source_.Desc();
  desc.kind = 4;
  std::vector<uint8_t> out(1024 * 8);
  ASSERT_GE(chain_->ProcessFromSource(out.data(), 1024 * 8, &desc, 0, 7, 7, &SignalSource::Fill), 0);
  const TempoPitchEngine* playing = GetTempoPitchEngine(effect->GetFillContext());
  ASSERT_NE(playing, nullptr);
  ASSERT_EQ(chain_->LocalPlayStop(), 0);  // the pass ends
  EXPECT_EQ(effect->SpareEngine(), playing);
  source_.next = 0;
  ASSERT_GE(chain_->ProcessFromSource(out.data(), 1024 * 8, &desc, 0, 7, 7, &SignalSource::Fill), 0);
  EXPECT_EQ(GetTempoPitchEngine(effect->GetFillContext()), playing);  // the next pass plays on it
  StopObjectChain();
  for (auto& o : others) o->GlobalPlayStop();
}
