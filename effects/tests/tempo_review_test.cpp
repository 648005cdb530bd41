// The tempo/pitch effect from the outside: output lengths by the code's
// rounding, the effect's own fill path at the factor limits and odd rates
// in blocks of any size, and objects rendered offline through their chains
// (mono sources, a stretch cut at the destination's end, a failing chain).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <cstring>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "effects/beats/fill_markers.h"
#include "effects/chains/chain_core.h"
#include "effects/chains/object_play_state.h"
#include "effects/framework/fill_context.h"
#include "effects/services/offline_object_render.h"
#include "effects/services/project_chains.h"
#include "effects/tempo/dspc4_stretch.h"
#include "effects/tempo/engine_ring.h"
#include "effects/tempo/object_tempo.h"
#include "effects/tempo/stretched_length.h"
#include "effects/tempo/tempo_container.h"
#include "effects/tempo/tempo_engine.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "effects/tempo/tempo_setup.h"
#include "effects/resample/resample_effect.h"
#include "engine/core/diagnostic_trace.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/project/objects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/storage/progress.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/project_test_util.h"
#include "test_effects.h"
#include "tone_measure.h"
#include "polyphase_on_every_path.h"

using namespace rx::tempo;
using rx::PlayListEntry;

namespace {

using tone_test::Cents;
using tone_test::MedianFrequency;
using tone_test::Tone;

}  // namespace

// 1000 frames at tempo 0.7 are 1428.57 frames long: the codes that round
// to the nearest frame give 1429, the others 1428; at 0.6 (1666.67) the
// same split, at 1.6 (625 exactly) all agree.
TEST(TempoReview, StretchedLengthRoundsByTheCodesTable) {
  struct Case {
    int32_t code, beats;
    int64_t at07, at06, at16;
  } cases[] = {
      {2, 4, 1428, 1666, 625},  {2, 1, 1429, 1667, 625},  // one beat: sliced as code 8
      {4, 0, 1428, 1666, 625},  {8, 0, 1429, 1667, 625},   {16, 0, 1428, 1666, 625}, {32, 0, 1429, 1667, 625},
      {128, 0, 1428, 1666, 625}, {512, 0, 1428, 1666, 625}, {2048, 0, 1429, 1667, 625},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StretchedLength(c.code, 1000, 0.7, c.beats), c.at07) << c.code << " " << c.beats;
    EXPECT_EQ(StretchedLength(c.code, 1000, 0.6, c.beats), c.at06) << c.code << " " << c.beats;
    EXPECT_EQ(StretchedLength(c.code, 1000, 1.6, c.beats), c.at16) << c.code << " " << c.beats;
  }
}

namespace {

// Plays `input` (stereo float frames at `rate`) through a fresh effect fed
// by its own fill context and gives `frames` output frames asked for in
// blocks of `block`.
std::vector<float> PlayThroughEffect(const std::vector<float>& input, int32_t rate, float algorithm, float tempo,
                                     float pitch, int64_t frames, int32_t block, CTempoPitchEff* made = nullptr,
                                     bool automation = false) {
  TestSource source;
  source.Set(input);
  std::unique_ptr<CTempoPitchEff> effect(made ? made : new CTempoPitchEff());
  effect->SetProperty(4, 7);
  effect->SetProperty(5, 7);
  TAFXStreamInfo s = TestStream(0x10);
  s.sampleRate = rate;
  EXPECT_EQ(effect->GlobalPlayStart(&s), 0);
  effect->SetProperty(1, rate);
  const TAFXSourceDesc d = source.Desc();
  EXPECT_EQ(effect->SetFillSource(&d, 0, &TestSource::Fill), 0);
  EXPECT_EQ(effect->LocalPlayStart(0), 0);
  effect->SetOn(true);
  effect->SetParameterValueById(kTempoPitchModeParameter, algorithm);
  effect->SetParameterValueById(kTempoFactorParameter, tempo);
  effect->SetParameterValueById(kPitchFactorParameter, pitch);
  effect->SetParameterValueById(kAutomationParameter, automation ? 1.0f : 0.0f);
  std::vector<float> out(static_cast<size_t>(2 * frames));
  for (int64_t done = 0; done < frames; done += block) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(block, frames - done));
    EXPECT_EQ(effect->Process(reinterpret_cast<uint8_t*>(out.data() + 2 * done), n * 8, nullptr, nullptr), 0);
  }
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  return out;
}

class TempoReviewPlay : public ::testing::Test {
 protected:
  ActiveRecordPools pools_;

  // Starts a tempo/pitch effect playing `source` (stereo frames of `format`:
  // 7 float, 6 16-bit) at `tempo`, in `algorithm` unless none is given, and
  // plays `blocks` float blocks of 4096 frames so that its engine is made.
  // Null when the effect refuses to start or to play.
  template <class Source>
  static std::unique_ptr<CTempoPitchEff> StartPlaying(Source& source, std::optional<float> algorithm, float tempo,
                                                      int format = 7, int blocks = 0) {
    auto effect = std::make_unique<CTempoPitchEff>();
    effect->SetProperty(4, format);
    effect->SetProperty(5, format);
    const TAFXStreamInfo s = TestStream(0x10);
    if (!Started(effect->GlobalPlayStart(&s))) return nullptr;
    const TAFXSourceDesc d = source.Desc();
    if (!Started(effect->SetFillSource(&d, 0, &Source::Fill)) || !Started(effect->LocalPlayStart(0))) return nullptr;
    effect->SetOn(true);
    if (algorithm) effect->SetParameterValueById(kTempoPitchModeParameter, *algorithm);
    effect->SetParameterValueById(kTempoFactorParameter, tempo);
    std::vector<float> block(2 * 4096);
    for (int k = 0; k < blocks; ++k)
      if (!Started(effect->Process(reinterpret_cast<uint8_t*>(block.data()), 4096 * 8, nullptr, nullptr))) return nullptr;
    return effect;
  }

  // Runs `check` on an effect playing four seconds of a 440 Hz tone at tempo
  // 0.8 with its engine made, once in each grain mode (codes 4, 8 and 512),
  // and stops the effect after it.
  template <class Check>
  static void InEachGrainMode(Check check) {
    const std::vector<float> in = Tone(440.0, 44100, 4 * 44100, 0.5f);
    for (const float algorithm : {2.0f, 1.0f, 5.0f}) {
      SCOPED_TRACE(algorithm);
      TestSource source;
      source.Set(in);
      const auto effect = StartPlaying(source, algorithm, 0.8f, 7, 4);
      ASSERT_NE(effect, nullptr);
      TempoPitchEngine* e = GetTempoPitchEngine(effect->GetFillContext());
      ASSERT_NE(e, nullptr);
      check(*effect, e);
      effect->LocalPlayStop();
      effect->GlobalPlayStop();
    }
  }

 private:
  static bool Started(int result) {
    EXPECT_EQ(result, 0);
    return result == 0;
  }
};

}  // namespace

// At the factor limits (and beyond them, clamped) and at pitches close to
// two octaves, at rates far from 44.1 kHz: the effect's own fill path plays
// finite sound at the tone's level, and blocks of 7 frames (and of one, at
// 8 kHz) play what blocks of 4096 do.
// Run with each converter path forced: a block-size freedom that held only
// on this machine's path would not hold on most users' processors.
class TempoReviewPlayOnPath : public OnPolyphasePath<TempoReviewPlay> {};
RX_ON_EVERY_POLYPHASE_PATH(TempoReviewPlayOnPath);

TEST_P(TempoReviewPlayOnPath, FactorLimitsAtOddRatesPlayTheSameInAnyBlocks) {
  struct Setting {
    float tempo, pitch;
  } settings[] = {{10.0f, 0.0f}, {0.1f, 0.0f}, {1.0f, 23.6f}, {1.3f, -23.6f}};
  for (int32_t rate : {8000, 192000}) {
    const std::vector<float> in = Tone(rate > 48000 ? 1760.0 : 220.0, rate, 2 * rate, 0.5f);
    for (float algorithm : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 8.0f})
      for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << "rate " << rate << " algorithm " << algorithm << " tempo " << s.tempo
                                        << " pitch " << s.pitch);
        const std::vector<float> big = PlayThroughEffect(in, rate, algorithm, s.tempo, s.pitch, 6000, 4096);
        const std::vector<float> small = PlayThroughEffect(in, rate, algorithm, s.tempo, s.pitch, 6000, 7);
        float peak = 0.0f;
        for (float v : big) {
          ASSERT_TRUE(std::isfinite(v));
          peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LT(peak, 0.75f);
        EXPECT_GT(peak, 0.2f);
        EXPECT_TRUE(big == small) << "blocks of 4096 and of 7 differ";
        if (rate == 8000) {
          const std::vector<float> single = PlayThroughEffect(in, rate, algorithm, s.tempo, s.pitch, 6000, 1);
          EXPECT_TRUE(big == single) << "blocks of 4096 and of 1 differ";
        }
      }
  }
}

namespace {

constexpr int64_t kToneFrames = 44100;

// Objects of an arrangement rendered offline through their chains.
class TempoReviewRender : public rx::projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
    rx::ProcessRunFlag.store(1);
    wasFloat_ = ProgramProcessesInFloat();
    vip_ = Arrangement("song.VIP", 1);
    ASSERT_NE(vip_, nullptr);
  }
  void TearDown() override {
    SetProgramProcessesInFloat(wasFloat_);
    ProjectTest::TearDown();
  }
  // A 440 Hz tone of 8000 in every channel, placed as an object whose
  // tempo/pitch member plays it at `tempo`.
  PlayListEntry* ToneObject(const char* name, int channels, float tempo, int32_t rate = 44100,
                            int64_t frames = kToneFrames) {
    rx::ProjektInfo* tone =
        Wave(name, frames, rate, 16, rx::kSiRam | (channels == 2 ? rx::kSiStereo : 0u), channels);
    EXPECT_NE(tone, nullptr);
    if (tone == nullptr) return nullptr;
    std::vector<double> values(static_cast<size_t>(channels * frames));
    for (int64_t i = 0; i < frames; ++i)
      for (int ch = 0; ch < channels; ++ch)
        values[static_cast<size_t>(channels * i + ch)] = std::round(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
    rx::edittest::WriteValues(rx::GetProjektSample(tone, 0), values);
    rx::SetActiveProject(tone);
    tone->pi_RangeInfo.ri_Left = 0;
    tone->pi_RangeInfo.ri_Right = frames;
    PlayListEntry* o = rx::InsertNewObject(vip_, at_ += 100000, 0, 0, 0, 0, "", 0, nullptr, rx::kFadeDefaults, 0);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    EXPECT_EQ(o->ple_PI, tone);
    o->ple_Flags2 &= ~kStretchModeBits;  // the tempo/pitch member, which keeps the pitch
    // A tempo of 1 changes nothing and says so.
    EXPECT_EQ(SetObjectTempoFactor(o, tempo, kTempoOptCreate), tempo != 1.0f);
    return o;
  }
  // The left channel (or the only one) of a destination as floats.
  static std::vector<float> Channel(rx::ProjektInfo* p, int channels) {
    const std::vector<double> v = rx::edittest::ReadValues(rx::GetProjektSample(p, 0));
    std::vector<float> out(2 * v.size() / static_cast<size_t>(channels));
    for (size_t i = 0; i < out.size() / 2; ++i) out[2 * i] = out[2 * i + 1] = static_cast<float>(v[channels * i]);
    return out;
  }
  // A ToneObject rendered `stretched` frames long at `rate`: the tone's
  // level in the middle half, its pitch, its level in the last tenth of a
  // second, and silence for `after` frames past the stretched end.
  static void ExpectStretchedTone(const std::vector<float>& left, int64_t stretched, int32_t rate, int64_t after) {
    double peak = 0.0;
    for (int64_t i = stretched / 4; i < 3 * stretched / 4; ++i) peak = std::max(peak, std::fabs(double{left[2 * i]}));
    EXPECT_NEAR(peak, 8000.0, 400.0);
    EXPECT_NEAR(Cents(MedianFrequency(left, stretched / 10, stretched - stretched / 10, rate), 440.0), 0.0, 5.0);
    double tail = 0.0;
    for (int64_t i = stretched - rate / 10; i < stretched; ++i) tail = std::max(tail, std::fabs(double{left[2 * i]}));
    EXPECT_GT(tail, 4000.0);  // the tone lasts to the stretched end
    for (int64_t i = stretched; i < stretched + after; ++i) ASSERT_EQ(left[2 * i], 0.0f) << i;
  }

  rx::ProjektInfo* vip_ = nullptr;
  int64_t at_ = 0;
  bool wasFloat_ = false;
};

}  // namespace

// A mono source plays in both channels of the chains: a mono destination
// keeps its level and a stereo one gets it on both sides, stretched to the
// object's length at the tone's pitch, in float and in 16-bit.
TEST_F(TempoReviewRender, AMonoSourceRendersAtItsLevelLengthAndPitch) {
  for (const bool inFloat : {true, false})
    for (const int destinationChannels : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "float " << inFloat << " destination channels " << destinationChannels);
      SetProgramProcessesInFloat(inFloat);
      PlayListEntry* o = ToneObject("mono.rap", 1, 0.8f);  // 1.25 times as long
      ASSERT_NE(o, nullptr);
      const int64_t stretched = static_cast<int64_t>(kToneFrames * 1.25);
      rx::ProjektInfo* out =
          Wave("out.rap", stretched + 4000, 44100, 16,
               rx::kSiRam | (destinationChannels == 2 ? rx::kSiStereo : 0u), destinationChannels);
      ASSERT_NE(out, nullptr);
      ASSERT_TRUE(rx::effects::RenderObjectEffectsToProject(out, o, 0, 0, 1.25));
      const std::vector<double> v = rx::edittest::ReadValues(rx::GetProjektSample(out, 0));
      ASSERT_EQ(static_cast<int64_t>(v.size()), destinationChannels * (stretched + 4000));
      if (destinationChannels == 2) {
        for (int64_t i = 0; i < stretched; ++i) ASSERT_EQ(v[2 * i], v[2 * i + 1]) << i;
      }
      ExpectStretchedTone(Channel(out, destinationChannels), stretched, 44100, 4000);
    }
}

// Sources at rates far from 44.1 kHz render at their own rate: the tone
// keeps its pitch and level over the stretched length of a mono object.
TEST_F(TempoReviewRender, OddRatesRenderAtTheirOwnRate) {
  for (const int32_t rate : {8000, 11025, 192000}) {
    SCOPED_TRACE(rate);
    const int64_t frames = rate;  // one second
    PlayListEntry* o = ToneObject("rate.rap", 1, 0.8f, rate, frames);
    ASSERT_NE(o, nullptr);
    const int64_t stretched = static_cast<int64_t>(frames * 1.25);
    rx::ProjektInfo* out = Wave("out.rap", stretched + rate / 10, rate, 16, rx::kSiRam, 1);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(rx::effects::RenderObjectEffectsToProject(out, o, 0, 0, 1.25));
    ExpectStretchedTone(Channel(out, 1), stretched, rate, rate / 10);
  }
}

// Half the tempo makes twice the source, written from the destination
// start on; a destination that ends sooner is filled to its end and the
// render succeeds. What lies before the start and after the stretch stays.
TEST_F(TempoReviewRender, TwiceTheSourceIsCutAtTheDestinationsEnd) {
  struct Case {
    int64_t destination, start;
  };
  for (const Case c : {Case{kToneFrames, 0}, Case{2 * kToneFrames + 2000, 0}, Case{kToneFrames + 5000, 5000},
                       Case{2 * kToneFrames + 9000, 5000}}) {
    SCOPED_TRACE(testing::Message() << c.destination << " from " << c.start);
    PlayListEntry* o = ToneObject("half.rap", 2, 0.5f);
    ASSERT_NE(o, nullptr);
    rx::ProjektInfo* out = Wave("out.rap", c.destination, 44100, 16, rx::kSiRam | rx::kSiStereo, 2);
    ASSERT_NE(out, nullptr);
    rx::edittest::WriteValues(rx::GetProjektSample(out, 0), std::vector<double>(2 * c.destination, 7.0));
    ASSERT_TRUE(rx::effects::RenderObjectEffectsToProject(out, o, 0, c.start, 2.0));
    const std::vector<float> left = Channel(out, 2);
    const int64_t end = std::min<int64_t>(c.destination, c.start + 2 * kToneFrames);
    for (int64_t i = 0; i < c.start; ++i) ASSERT_EQ(left[2 * i], 7.0f) << i;
    double tail = 0.0;
    for (int64_t i = end - 4410; i < end; ++i) tail = std::max(tail, std::fabs(double{left[2 * i]}));
    EXPECT_GT(tail, 4000.0);
    for (int64_t i = end; i < c.destination; ++i) ASSERT_EQ(left[2 * i], 7.0f) << i;
    const int64_t sounding = end - c.start;
    EXPECT_NEAR(Cents(MedianFrequency(left, c.start + sounding / 10, end - sounding / 10, 44100), 440.0), 0.0, 5.0);
  }
}

namespace {

// Fails every block, as a chain that breaks down.
class FailingEffect : public GainEffect {
 public:
  int ProcessBlock(uint8_t*, int32_t, EffectWorkBufferSet*) override { return afx::kWrongState; }
};

}  // namespace

// Every chain of an object works on the render: when a later chain cannot
// start or fails its blocks, the render is no success.
TEST_F(TempoReviewRender, AFailingLaterChainFailsTheRender) {
  for (const int startResult : {0, static_cast<int>(afx::kNoMemory)}) {
    SCOPED_TRACE(startResult);
    PlayListEntry* o = ToneObject("chains.rap", 2, 0.8f);
    ASSERT_NE(o, nullptr);
    int32_t count = 0;
    CAudioEffect** chains = rx::effects::GetObjectAudioFXChains(o, &count);
    ASSERT_EQ(count, 1);
    auto* second = new FailingEffect();
    second->startResult = startResult;
    CAudioEffect* both[2] = {chains[0], second};
    CAudioEffect** kept = o->ple_Effects;
    const int32_t keptCount = o->ple_EffectCount;
    o->ple_Effects = both;
    o->ple_EffectCount = 2;
    rx::ProjektInfo* out = Wave("out.rap", kToneFrames * 2, 44100, 16, rx::kSiRam | rx::kSiStereo, 2);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(rx::effects::RenderObjectEffectsToProject(out, o, 0, 0, 1.25));
    EXPECT_FALSE(second->HasFlag(EFFECT_LOCAL_PLAYING));
    EXPECT_FALSE(second->HasFlag(EFFECT_GLOBAL_PLAYING));
    o->ple_Effects = kept;
    o->ple_EffectCount = keptCount;
    second->Release();
  }
}

// A grain the table has no room for leaves a hole in the output; the block
// that laid it must not pass for a sound one, as a refused ring read or a
// beat list that overflowed do not. Shrinking the table of a running
// engine to one record makes every block after it lose grains. (At the
// codes' own sizes the end-to-end table never fills one: its blocks pass.)
TEST_F(TempoReviewPlay, AGrainTheTableCannotHoldFailsTheBlock) {
  InEachGrainMode([](CTempoPitchEff& effect, TempoPitchEngine* e) {
    std::vector<float> block(2 * 4096);
    ASSERT_TRUE(e->grainTable.Configure(1, 44100));
    const int64_t droppedBefore = e->grainTable.droppedGrains();
    int failed = 0;
    for (int k = 0; k < 8; ++k) {
      rx::ClearDiagnosticTrace();
      const int64_t dropped = e->grainTable.droppedGrains();
      const int r = effect.Process(reinterpret_cast<uint8_t*>(block.data()), 4096 * 8, nullptr, nullptr);
      // Every block that lost a grain fails, whichever of its passes and
      // mode steps lost it, and gives silence rather than the holed sound.
      EXPECT_EQ(r == afx::kWrongState, e->grainTable.droppedGrains() != dropped) << k;
      if (r != afx::kWrongState) continue;
      ++failed;
      const char* trace = rx::LastDiagnosticTrace();
      EXPECT_STREQ(trace ? trace : "", "Graintabelle voll") << k;
      EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; })) << k;
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(e->grainTable.droppedGrains(), droppedBefore);
  });
}

// Stored settings of the tempo/pitch effect and of its container that are
// cut short or carry damaged words load into values inside each
// parameter's range, never past the words there are.
TEST(TempoReviewStored, ShortAndDamagedRecordsLoadInsideTheRanges) {
  FactoryBindingsGuard bindings;
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  for (const AudioEffectId id : {AudioEffectId{148}, AudioEffectId{150}}) {
    SCOPED_TRACE(id);
    CAudioEffect* source = CreateAudioEffect(id);
    ASSERT_NE(source, nullptr);
    source->SetParameterValueById(0, 2.0f);
    source->SetParameterValueById(1, -7.5f);
    int32_t length = 0;
    const int32_t* saved = source->SaveParametersToBuffer(&length);
    ASSERT_NE(saved, nullptr);
    ASSERT_GE(length, 5);
    const std::vector<int32_t> whole(saved, saved + length);
    auto expectInRange = [&](CAudioEffect* e, const char* what, int32_t at) {
      for (int i = 0; i < e->GetParameterCount(); ++i) {
        float lo = 0, hi = 0;
        float def = 0;
        ASSERT_TRUE(e->GetParameterRange(i, &lo, &hi, &def)) << i;
        const float v = e->GetParameterValue(i);
        ASSERT_TRUE(std::isfinite(v)) << what << " " << at << " parameter " << i;
        ASSERT_GE(v, std::min(lo, hi)) << what << " " << at << " parameter " << i;
        ASSERT_LE(v, std::max(lo, hi)) << what << " " << at << " parameter " << i;
      }
    };
    for (int32_t cut = 1; cut <= length; ++cut) {
      CAudioEffect* e = CreateAudioEffect(id);
      // Only the words there are: a copy of exactly that many.
      std::vector<int32_t> words(whole.begin(), whole.begin() + cut);
      (void)e->LoadParametersFromBuffer(words.data(), cut);
      expectInRange(e, "cut", cut);
      e->Release();
    }
    for (int32_t at = 0; at < length; ++at)
      for (const int32_t damaged : {0, -1, 0x7fffffff, static_cast<int32_t>(0x80000000), 3}) {
        CAudioEffect* e = CreateAudioEffect(id);
        std::vector<int32_t> words = whole;
        words[static_cast<size_t>(at)] = damaged;
        (void)e->LoadParametersFromBuffer(words.data(), length);
        expectInRange(e, "damaged", at);
        e->Release();
      }
    source->Release();
  }
}

// A container that plays switches from its tempo/pitch member to the
// resampler and back between blocks: each stretch plays at the pitch of the
// member that makes it (the resampler's follows the speed), at the tone's
// level, in float and in 16-bit.
TEST_F(TempoReviewPlay, AContainerSwitchedWhilePlayingKeepsEachMembersPitch) {
  FactoryBindingsGuard bindings;
  RegisterResampleEffects();
  RegisterTempoPitchEffects();
  for (const int format : {7, 6}) {
    SCOPED_TRACE(format);
    const float level = format == 7 ? 0.5f : 12000.0f;
    const std::vector<float> tone = Tone(440.0, 44100, 12 * 44100, level);
    TestSource source;
    if (format == 7) {
      source.Set(tone);
    } else {
      std::vector<int16_t> pcm(tone.size());
      for (size_t i = 0; i < tone.size(); ++i) pcm[i] = static_cast<int16_t>(std::lrint(tone[i]));
      source.Set(pcm);
    }
    CAudioEffect* container = CreateAudioEffect(150);
    ASSERT_NE(container, nullptr);
    TempoPitchResampleAccess access;
    access.SetContainer(container);
    access.SetTempoFactor(0, 1.25f, 1);
    const TAFXSourceDesc d = source.Desc();
    ASSERT_EQ(container->SetFillSource(&d, 0, &TestSource::Fill), 0);
    ASSERT_EQ(StartTestPlay(*container, format, 0x10), 0);
    constexpr int32_t kBlock = 1024, kBlocks = 48;
    // Tempo/pitch, then the resampler, then tempo/pitch again. The
    // accessor's factor 1.25 is the members' parameter 0.8: 1.25 times as
    // long, which the resampler plays 0.8 times as high.
    const double wanted[] = {440.0, 440.0 * 0.8, 440.0};
    for (int part = 0; part < 3; ++part) {
      SCOPED_TRACE(part);
      if (part == 1) access.SelectResample();
      if (part == 2) access.SelectTempoPitch();
      std::vector<float> left(2 * kBlock * kBlocks);
      std::vector<uint8_t> block(static_cast<size_t>(kBlock) * (format == 7 ? 8 : 4));
      for (int k = 0; k < kBlocks; ++k) {
        ASSERT_EQ(container->Process(block.data(), static_cast<int32_t>(block.size()), nullptr, nullptr), 0);
        for (int32_t i = 0; i < kBlock; ++i) {
          float v;
          if (format == 7) {
            std::memcpy(&v, block.data() + 8 * i, 4);
          } else {
            int16_t s;
            std::memcpy(&s, block.data() + 4 * i, 2);
            v = s;
          }
          ASSERT_TRUE(std::isfinite(v));
          left[2 * (k * kBlock + i)] = v;
        }
      }
      // The first blocks after a switch may carry the change over.
      const int64_t from = 8 * kBlock, to = kBlocks * kBlock;
      float peak = 0.0f;
      for (int64_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(left[2 * i]));
      EXPECT_NEAR(peak, level, 0.1f * level);
      EXPECT_NEAR(Cents(MedianFrequency(left, from, to, 44100), wanted[part]), 0.0, 5.0);
    }
    container->LocalPlayStop();
    container->GlobalPlayStop();
    container->Release();
  }
}

// The block-wise stretch at the ends of what it is given: empty and tiny
// sources, the dialog's extreme factors, rates far from 44.1 kHz and
// qualities outside 1..5 read only the source there is and write each
// output sample at most once, finite, inside the stretched length.
TEST(TempoReviewDspc4, TinySourcesExtremeFactorsAndOddQualitiesStayInside) {
  const auto before = rx::ProcessRunFlag.load();
  rx::ProcessRunFlag.store(1);
  struct Case {
    int64_t length;
    double ratio;
    int32_t rate, quality;
  } cases[] = {{0, 1.5, 44100, 3},     {1, 1.5, 44100, 3},     {5, 8.0, 44100, 1},    {100, 0.125, 44100, 5},
               {20001, 8.0, 8000, 5},  {20001, 0.125, 192000, 1}, {3000, 1.5, 44100, 0}, {3000, 1.5, 44100, 6},
               {3000, 1.0, 11025, 2},  {4097, 0.5, 22050, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " x " << c.ratio << " at " << c.rate << " quality " << c.quality);
    const Dspc4Plan plan = PlanDspc4Stretch(c.length, c.ratio, c.rate, c.quality);
    EXPECT_EQ(plan.outLength, static_cast<int64_t>(c.length * c.ratio + 0.5));
    std::vector<int> hits(static_cast<size_t>(plan.outLength) + 1, 0);
    bool inside = true;
    ASSERT_TRUE(RunDspc4Stretch(
        plan, c.length,
        [&](int64_t i) {
          if (i < 0 || i >= c.length) inside = false;
          return static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        },
        [&](int64_t j, float v) {
          ASSERT_GE(j, 0);
          ASSERT_LT(j, plan.outLength);
          ASSERT_TRUE(std::isfinite(v));
          ++hits[static_cast<size_t>(j)];
        }));
    EXPECT_TRUE(inside) << "read outside the source";
    for (int64_t j = 0; j < plan.outLength; ++j) ASSERT_LE(hits[static_cast<size_t>(j)], 1) << j;
  }
  rx::ProcessRunFlag.store(before);
}

// A frequency no note can name (infinite, not a number, not above 0, or so
// far from the reference that its octave has no number) gives an empty
// text and 0 cents, as 0 Hz does, instead of an index outside the twelve
// names. Twelve octaves either side of the reference are still named.
TEST(TempoReviewNotes, FrequenciesBeyondAnyOctaveNameNothing) {
  struct Case {
    double frequency, reference;
    const char* text;
  } cases[] = {
      {static_cast<double>(INFINITY), 440.0, ""},  {-static_cast<double>(INFINITY), 440.0, ""},
      {std::nan(""), 440.0, ""},                   {-440.0, 440.0, ""},
      {0.0, 440.0, ""},                            {1e300, 440.0, ""},
      {440.0 * 1e200, 440.0, ""},                  {1e-300, 440.0, ""},
      {440.0, static_cast<double>(INFINITY), ""},  {440.0, std::nan(""), ""},
      {440.0, 1e-300, ""},                         {440.0 * 4096 * 1.05, 440.0, ""},
      {440.0 / 4096 / 1.05, 440.0, ""},            {440.0 * 4096, 440.0, " A15 0"},
      {440.0 / 4096, 440.0, " A-9 0"},
  };
  for (const Case& c : cases) {
    char text[32] = "x";
    int32_t cents = -99;
    FrequencyToNoteName(text, sizeof text, c.frequency, c.reference, 1, &cents);
    EXPECT_STREQ(text, c.text) << c.frequency << " against " << c.reference;
    EXPECT_EQ(cents, 0) << c.frequency << " against " << c.reference;
  }
  char text[32] = "x";
  FrequencyToNoteName(text, sizeof text, 440.0, INFINITY, 0, nullptr);
  EXPECT_STREQ(text, "");
}

namespace {

// A tempo/pitch effect whose pitch lane gives `bad` from frame `from` on
// and 5 semitones before.
class BadLaneEffect : public CTempoPitchEff {
 public:
  BadLaneEffect(float bad, int64_t from) : bad_(bad), from_(from) {}
  float GetAutomatedValue(TAFXAutomationQuery* query) override {
    if (query->laneId != 4) return CTempoPitchEff::GetAutomatedValue(query);
    return query->position >= from_ ? bad_ : 5.0f;
  }

 private:
  float bad_;
  int64_t from_;
};

}  // namespace

// A pitch lane that yields no number, or an infinite one, from the start or
// while playing: every algorithm that follows the lane plays on with finite
// output no louder than the tone.
TEST_F(TempoReviewPlay, APitchLaneWithoutANumberPlaysOnFinite) {
  const std::vector<float> in = Tone(440.0, 44100, 4 * 44100, 0.5f);
  for (const float bad : {std::nanf(""), static_cast<float>(INFINITY), -static_cast<float>(INFINITY)})
    for (const int64_t from : {int64_t{0}, int64_t{20000}})
      for (const float algorithm : {0.0f, 1.0f, 3.0f, 5.0f, 8.0f}) {
        SCOPED_TRACE(testing::Message() << "lane " << bad << " from " << from << " algorithm " << algorithm);
        const std::vector<float> out =
            PlayThroughEffect(in, 44100, algorithm, 1.0f, 0.0f, 16 * 4096, 4096, new BadLaneEffect(bad, from), true);
        float peak = 0.0f;
        for (float v : out) {
          ASSERT_TRUE(std::isfinite(v));
          peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LT(peak, 0.75f);
      }
}

// A block whose grains ask the ring for more than it can hold plays
// silence and fails, rather than passing off what the ring held before.
// A ring of 64 frames put under a running engine makes every grain read
// such a request.
TEST_F(TempoReviewPlay, AGrainReadTheRingCannotServeFailsTheBlock) {
  InEachGrainMode([](CTempoPitchEff& effect, TempoPitchEngine* e) {
    std::vector<float> block(2 * 4096);
    ASSERT_NE(e->ring, nullptr);
    e->ring = std::make_unique<EngineRingBuffer>(2, 0, 64, 0);
    e->ring->clearFresh();
    int failed = 0;
    for (int k = 0; k < 4; ++k) {
      std::fill(block.begin(), block.end(), 0.25f);
      if (effect.Process(reinterpret_cast<uint8_t*>(block.data()), 4096 * 8, nullptr, nullptr) == afx::kWrongState) {
        ++failed;
        for (float v : block) ASSERT_EQ(v, 0.0f);
      }
    }
    EXPECT_GT(failed, 0);
  });
}

// Blocks that end inside a frame (or hold less than one) never make the
// engine touch bytes beyond them (the sanitizer build sees any): fewer
// than four bytes are refused, the others processed within their length.
TEST_F(TempoReviewPlay, BlocksEndingInsideAFrameStayInsideThem) {
  const std::vector<float> in = Tone(440.0, 44100, 44100, 0.5f);
  for (const int format : {7, 6})
    for (const float algorithm : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 8.0f}) {
      SCOPED_TRACE(testing::Message() << "format " << format << " algorithm " << algorithm);
      TestSource source;
      source.Set(in);
      const auto effect = StartPlaying(source, algorithm, 1.3f, format);
      ASSERT_NE(effect, nullptr);
      effect->SetParameterValueById(kPitchFactorParameter, 2.5f);
      for (const int32_t bytes : {2, 3, 6, 12, 20, 4098, 1, 4096, 8190}) {
        // Exactly the bytes given, so a write past them is caught.
        std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(bytes)]());
        const int r = effect->Process(block.get(), bytes, nullptr, nullptr);
        EXPECT_EQ(r, bytes < 4 ? afx::kBadArgument : 0) << bytes;
      }
      effect->LocalPlayStop();
      effect->GlobalPlayStop();
    }
}

namespace {

// Serves stereo float frames with markers at fixed stream positions, handed
// over with each stretch read in position order as a marker list is.
struct MarkedSource : SelfDescribedSource<MarkedSource> {
  std::vector<float> samples;
  std::vector<std::pair<int64_t, const char*>> markers;  // sorted by position
  int64_t next = 0;
  static int Fill(TAFXFillContext* c) {
    auto* self = *static_cast<MarkedSource**>(c->source->data);
    const int frames = c->destinationLength / 8;
    for (const auto& [at, name] : self->markers)
      if (at >= self->next && at < self->next + frames) AddMarkerToList(&c->markers, at - self->next, name, kMarkerKeepSecond);
    auto* out = reinterpret_cast<float*>(c->destination);
    for (int i = 0; i < frames; ++i, ++self->next)
      for (int ch = 0; ch < 2; ++ch)
        out[2 * i + ch] = self->next < static_cast<int64_t>(self->samples.size() / 2)
                              ? self->samples[static_cast<size_t>(2 * self->next + ch)]
                              : 0.0f;
    return 1;
  }
};

}  // namespace

// Beat markers among many markers of other names (the declicker marks every
// click) still reach the engine, each once at its place: a stretch read
// with more markers than a handful must not lose the later ones.
TEST_F(TempoReviewPlay, BeatsAmongManyOtherMarkersAllReachTheEngine) {
  for (const int64_t spacing : {int64_t{0}, int64_t{3000}, int64_t{300}, int64_t{30}}) {
  SCOPED_TRACE(spacing);
  MarkedSource source;
  source.samples = Tone(440.0, 44100, 4 * 44100, 0.5f);
  std::vector<int64_t> beats;
  for (int64_t b = 11025; b < 4 * 44100; b += 11025) beats.push_back(b);
  const int64_t step = spacing > 0 ? spacing : 4 * 44100;
  for (int64_t p = 0; p < 4 * 44100; p += step) {
    for (int64_t b : beats)
      if (b >= p && b < p + step) source.markers.emplace_back(b, "Beat");
    if (spacing > 0) source.markers.emplace_back(p + 1, "Click");
  }
  // Algorithm code 2 follows the markers; the beat count is read as the
  // blocks play.
  const auto effect = StartPlaying(source, 0.0f, 0.8f);
  ASSERT_NE(effect, nullptr);
  effect->GetFillContext()->beatCount = static_cast<int32_t>(beats.size());
  std::vector<float> block(2 * 4096);
  for (int k = 0; k < 16; ++k)
    ASSERT_EQ(effect->Process(reinterpret_cast<uint8_t*>(block.data()), 4096 * 8, nullptr, nullptr), 0);
  const TempoPitchEngine* e = GetTempoPitchEngine(effect->GetFillContext());
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->markers, nullptr);
  // The ring has read well past the first five beats by now.
  ASSERT_GT(source.next, 5 * 11025 + 1);
  const int64_t read = source.next;
  int32_t wanted = 0;
  for (int64_t b : beats) wanted += b < read ? 1 : 0;
  EXPECT_EQ(e->markers->beatCount, wanted);
  for (int32_t i = 0; i < std::min(e->markers->beatCount, wanted); ++i) EXPECT_EQ(e->markers->beats[i], 11025 * (i + 1)) << i;
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
  }
}

// Tempo settings at the ends of their ranges go through a project file and
// come back as they were set: the factors, the pitch, the algorithm and the
// formant of each object.
TEST_F(TempoReviewRender, SettingsAtTheirLimitsSurviveAProjectFile) {
  InstallObjectTempoRecordHooks();
  struct Reset {
    ~Reset() { rx::projectfile::GetObjectTempoRecordHooks() = rx::projectfile::ObjectTempoRecordHooks{}; }
  } reset;
  struct Case {
    float tempo, pitch, formant;
    int32_t code;
  } cases[] = {{2.0f, -23.5f, -12.0f, 2048}, {0.5f, 23.75f, 12.0f, 16}, {1.0f, 0.125f, 0.0f, 8},
               {0.3f, -0.01f, 3.5f, 512}};
  std::vector<PlayListEntry*> objects;
  for (const Case& c : cases) {
    PlayListEntry* o = ToneObject("limits.rap", 2, c.tempo, 44100, 4410);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(SetObjectPitchFactor(o, c.pitch, kTempoOptCreate));
    SetObjectStretchAlgorithm(o, c.code, kTempoOptCreate);
    SetObjectFormantFactor(o, c.formant, kTempoOptCreate);
    objects.push_back(o);
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rx-tempo-review-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "limits.VIP").string();
  ASSERT_EQ(rx::projectfile::WriteProjektFile(vip_, path, false, 0, nullptr), 1);
  uint32_t options = 0;
  rx::ProjektInfo* loaded = rx::projectfile::ReadProjektFile(path, false, nullptr, 0, -1, &options);
  ASSERT_NE(loaded, nullptr);
  PlayListEntry* o = rx::ListFirstAs<PlayListEntry>(&rx::GetTrack(loaded, 0)->si_Objects);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(GetObjectTempoFactor(o, 0), c.tempo);
    EXPECT_FLOAT_EQ(GetObjectPitchFactor(o, 0), c.pitch);
    EXPECT_EQ(GetObjectStretchAlgorithm(o, 0), c.code);
    EXPECT_FLOAT_EQ(GetObjectFormantFactor(o, 0), c.formant);
    o = rx::ListNextAs(o);
  }
  rx::projectfile::ReleaseProjektFileState(loaded);
  std::filesystem::remove_all(dir);
}

// The user moves tempo, pitch and algorithm from another thread while the
// playback thread runs blocks: the engine is remade on the playing thread
// as the ranges change, and every block comes back finite.
TEST_F(TempoReviewPlay, SettingsMovedFromAnotherThreadWhilePlayingStaySound) {
  TestSource source;
  source.Set(Tone(440.0, 44100, 20 * 44100, 0.5f));
  const auto effect = StartPlaying(source, std::nullopt, 1.25f);
  ASSERT_NE(effect, nullptr);
  std::atomic<bool> stop{false};
  std::thread user([&] {
    const float tempos[] = {0.3f, 1.0f, 3.0f, 8.0f, 0.8f};
    const float pitches[] = {-14.0f, 0.0f, 14.0f, 3.5f};
    const float algorithms[] = {0, 1, 2, 3, 4, 5, 7, 8};
    for (int k = 0; !stop; ++k) {
      effect->SetParameterValueById(kTempoFactorParameter, tempos[k % 5]);
      effect->SetParameterValueById(kPitchFactorParameter, pitches[k % 4]);
      if (k % 7 == 0) effect->SetParameterValueById(kTempoPitchModeParameter, algorithms[(k / 7) % 8]);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  std::vector<float> block(2 * 1024);
  for (int k = 0; k < 300; ++k) {
    const int r = effect->Process(reinterpret_cast<uint8_t*>(block.data()), 1024 * 8, nullptr, nullptr);
    EXPECT_EQ(r, 0) << k;
    for (float v : block) ASSERT_TRUE(std::isfinite(v));
  }
  stop = true;
  user.join();
  effect->LocalPlayStop();
  effect->GlobalPlayStop();
}
