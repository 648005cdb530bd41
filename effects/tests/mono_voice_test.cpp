// The monophone voice's synthesis: voice pitches, harmonizer voices and the
// grains laid at the new periods.
#include "effects/tempo/mono_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "effects/framework/effect_memory.h"
#include "effects/tempo/monophone_mode.h"
#include "effects/tests/dsp_alloc_probe.h"
#include "effects/tests/sung_tone.h"
#include "effects/tempo/tempo_analysis.h"
#include "effects/tempo/tempo_pitch_effect.h"

namespace {

using namespace rx::tempo;

// A tempo/pitch effect whose lanes hold one value each (none where unset).
class LaneEffect : public CTempoPitchEff {
 public:
  float GetAutomatedValue(TAFXAutomationQuery* query) override {
    auto it = lanes.find(query->laneId);
    if (it == lanes.end()) {
      query->flags |= 0x40;
      return 0.0f;
    }
    return it->second;
  }
  std::map<int32_t, float> lanes;
};

int32_t OneRead(void*, float* destination, int64_t, int32_t n) {
  std::fill(destination, destination + 2 * n, 1.0f);
  return n;
}

TEST(Harmonizer, VoiceCountsGainsAndOffsets) {
  const int32_t counts[] = {1, 3, 3, 3, 3, 3, 3, 4, 4, 1, 1};
  for (int32_t setting = 0; setting <= 9; ++setting)
    EXPECT_EQ(HarmonizerVoiceCount(setting), counts[setting]) << setting;
  EXPECT_EQ(HarmonizerVoiceCount(-1), 1);
  EXPECT_FLOAT_EQ(HarmonizerGain(3), 1.0f / 1.8f);
  EXPECT_FLOAT_EQ(HarmonizerGain(4), 1.0f / 2.4f);
  EXPECT_FLOAT_EQ(HarmonizerGain(1), 1.0f);

  LaneEffect effect;
  effect.SetParameterValueById(1012, 0.6f);
  EXPECT_DOUBLE_EQ(HarmonizerOffset(0, &effect), 0.0);
  EXPECT_NEAR(HarmonizerOffset(1, &effect), 0.6, 1e-6);
  EXPECT_NEAR(HarmonizerOffset(2, &effect), 0.3, 1e-6);
  EXPECT_DOUBLE_EQ(HarmonizerOffset(2, nullptr), 0.0);
}

TEST(Harmonizer, VoicePitchesFollowTheirLanesWithinTwoOctaves) {
  LaneEffect effect;
  effect.lanes = {{4, 5.0f}, {14, 30.0f}, {15, -30.0f}, {16, 12.0f}};
  struct Case {
    int32_t voice;
    double pitch;
  };
  for (const Case& c : {Case{0, 5.0}, Case{1, 18.0}, Case{2, -18.0}, Case{3, 12.0}}) {
    VoiceState v;
    v.voice = c.voice;
    const double ratio = VoicePitchRatio(1, &v, 1000, 0, 1.0, &effect, 44100);
    EXPECT_NEAR(v.pitch, c.pitch, 1e-5) << c.voice;
    EXPECT_NEAR(ratio, std::exp2(-c.pitch / 12.0), 1e-9) << c.voice;
  }
  // Mode 0 takes the fixed ratio (the formant voice keeps it), other modes 1.
  VoiceState formant;
  formant.formantVoice = true;
  EXPECT_DOUBLE_EQ(VoicePitchRatio(0, &formant, 0, 0, 0.75, &effect, 44100), 0.75);
  EXPECT_DOUBLE_EQ(formant.formantRatio, 0.75);
  EXPECT_DOUBLE_EQ(VoicePitchRatio(2, &formant, 0, 0, 0.75, &effect, 44100), 1.0);
  // Smoothing over the distance between the positions.
  effect.SetParameterValueById(19, 1.0f);
  VoiceState smooth;
  const double s = 2.2 * 100.0 / (std::log(2.0) * 48000.0);
  VoicePitchRatio(1, &smooth, 100, 0, 1.0, &effect, 48000);
  EXPECT_NEAR(smooth.pitch, s * 5.0, 1e-5);
  // Where the lane has nothing, the pitch decays.
  effect.lanes.erase(4);
  VoiceState decaying;
  decaying.pitch = 8.0f;
  VoicePitchRatio(1, &decaying, 100, 0, 1.0, &effect, 48000);
  EXPECT_NEAR(decaying.pitch, (1.0 - s) * 8.0, 1e-5);
}

// Marks every 100 samples; the grains laid in one block.
std::vector<int64_t> GrainStarts(float voicing, int mode, double fixedRatio, int32_t voiceNumber, LaneEffect* effect) {
  std::vector<PitchMark> marks;
  for (int i = 0; i <= 100; ++i) marks.push_back(PitchMark{100 * i, 0.0f, voicing});
  GrainProcessor grains;
  EXPECT_TRUE(grains.Configure(800, 44100));
  MonophoneSlot slot;
  VoiceState voice;
  voice.voice = voiceNumber;
  MonophoneBlockArgs args;
  args.marks = marks.data();
  args.markCount = static_cast<int32_t>(marks.size());
  args.blockStart = 0;
  args.blockEnd = 2000;
  args.first = true;
  args.mode = mode;
  args.fixedPitchRatio = fixedRatio;
  args.effect = effect;
  EXPECT_EQ(MonophoneBlock(grains, GrainSource{nullptr, OneRead}, args, &slot, &voice), kGrainAdded);
  // Grains take the records in the order they are laid. The first opens
  // the voice without a fade-in, so it starts at its mark and the others
  // their fade-in before theirs.
  std::vector<int64_t> starts;
  for (int32_t i = 1; i < grains.size(); ++i)
    if (grains.grain(i).inUse) starts.push_back(grains.grain(i).outputStart);
  return starts;
}

TEST(MonophoneVoice, VoicedPeriodsTakeTheVoicePitch) {
  LaneEffect effect;
  effect.lanes = {{14, 30.0f}};
  struct Case {
    float voicing;
    int mode;
    double fixedRatio;
    int32_t voice;
    int64_t spacing;
  };
  const Case cases[] = {
      {1.0f, 0, 0.5, 0, 50},   // an octave up
      {0.0f, 0, 0.5, 0, 100},  // unvoiced: the period stays
      {0.5f, 0, 0.5, 0, 75},   // half voiced
      {1.0f, 0, 1.0, 0, 100},  // no change
      {1.0f, 1, 1.0, 1, 35},   // harmonizer lane +30 plays +18
  };
  for (const Case& c : cases) {
    const std::vector<int64_t> starts = GrainStarts(c.voicing, c.mode, c.fixedRatio, c.voice, &effect);
    ASSERT_GT(starts.size(), 3u) << c.voicing << " " << c.mode;
    for (size_t i = 1; i < starts.size(); ++i)
      EXPECT_EQ(starts[i] - starts[i - 1], c.spacing) << c.voicing << " " << c.mode << " " << i;
  }
  // Without marks nothing is laid.
  GrainProcessor grains;
  ASSERT_TRUE(grains.Configure(8, 44100));
  MonophoneSlot slot;
  VoiceState voice;
  MonophoneBlockArgs none;
  none.blockEnd = 1000;
  EXPECT_EQ(MonophoneBlock(grains, GrainSource{nullptr, OneRead}, none, &slot, &voice), 0);
  EXPECT_EQ(grains.live(), 0);
  // A table too small for three voices: the block reports it.
  std::vector<PitchMark> marks;
  for (int i = 0; i <= 100; ++i) marks.push_back(PitchMark{100 * i, 0.0f, 1.0f});
  MonophoneBlockArgs args;
  args.marks = marks.data();
  args.markCount = static_cast<int64_t>(marks.size());
  args.blockEnd = 2000;
  args.first = true;
  MonophoneVoices voices;
  float gain = 0.0f;
  ASSERT_TRUE(grains.Configure(25, 44100));
  EXPECT_EQ(MonophoneVoicesBlock(grains, GrainSource{nullptr, OneRead}, args, 3, &voices, &gain), kGrainTableFull);
  EXPECT_FLOAT_EQ(gain, 1.0f / 1.8f);
  ASSERT_TRUE(grains.Configure(200, 44100));
  MonophoneVoices fresh;
  EXPECT_EQ(MonophoneVoicesBlock(grains, GrainSource{nullptr, OneRead}, args, 3, &fresh, &gain), kGrainAdded);
}

}  // namespace

namespace {

std::vector<float> Tone(double cyclesPerSample, double amplitude, int32_t count) {
  std::vector<float> v(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    v[static_cast<size_t>(i)] =
        static_cast<float>(amplitude * std::sin(2.0 * 3.14159265358979 * cyclesPerSample * i + 0.3));
  return v;
}

TEST(MonophoneVoice, VoicingNeedsFourOfTheLastEight) {
  // A loud low tone is voiced; quiet or noisy stretches are not.
  const std::vector<float> voiced = Tone(0.01, 8000.0, 400);
  const std::vector<float> quiet = Tone(0.01, 300.0, 400);
  std::vector<float> noise(400);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = (i % 2 ? 6000.0f : -6000.0f);
  VoicingState state;
  const int expected[] = {0, 0, 0, 1, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(DecideVoicing(&state, voiced.data(), 400, 0.0), expected[k]) << k;
  EXPECT_FLOAT_EQ(state.confidence, 1.0f);
  // Four unvoiced decisions leave four voiced ones: still voiced.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(DecideVoicing(&state, quiet.data(), 400, 0.0), 1) << k;
  EXPECT_EQ(DecideVoicing(&state, noise.data(), 400, 0.0), 0);
  EXPECT_FLOAT_EQ(state.confidence, 0.0f);
  // With a reference pitch a jump of more than 10 % is unvoiced.
  VoicingState pitched;
  pitched.lastPitch = 200.0;
  for (int k = 0; k < 8; ++k) DecideVoicing(&pitched, voiced.data(), 400, 200.0);
  EXPECT_EQ(DecideVoicing(&pitched, voiced.data(), 400, 200.0), 1);
  VoicingState jumping;
  for (int k = 0; k < 8; ++k) EXPECT_EQ(DecideVoicing(&jumping, quiet.data(), 400, k % 2 ? 100.0 : 300.0), 0) << k;
  EXPECT_EQ(DecideVoicing(&jumping, nullptr, 0, 0.0), 0);
}

}  // namespace

// The monophone mode end to end: the pitch analysis of a sung tone feeds
// the voices, whose grains make the output block by block.
namespace {

struct ArraySource {
  const std::vector<float>* stereo;
  static int32_t Read(void* user, float* destination, int64_t pos, int32_t n) {
    const auto* self = static_cast<ArraySource*>(user);
    const int64_t frames = static_cast<int64_t>(self->stereo->size() / 2);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t p = pos + i;
      const bool inside = p >= 0 && p < frames;
      destination[2 * i] = inside ? (*self->stereo)[static_cast<size_t>(2 * p)] : 0.0f;
      destination[2 * i + 1] = inside ? (*self->stereo)[static_cast<size_t>(2 * p + 1)] : 0.0f;
    }
    return n;
  }
};

struct Render {
  double tempo = 1.0;
  // From this output position on the tempo is laterTempo (-1: never).
  int64_t tempoChange = -1;
  double laterTempo = 1.0;
  int64_t outFrames = -1;  // -1: input / tempo and 0.1 s
  double pitch = 0.0;
  int32_t voiceCount = 1;
  int32_t onlyVoice = -1;  // a single voice through MonophoneBlock
  int32_t blockFrames = 1024;
  // Allocations of the blocks from this output position on, when given.
  int64_t probeFrom = -1;
  uint64_t* allocations = nullptr;
  // A run that restarts: the table, analysis and mode of an earlier run.
  GrainProcessor* grains = nullptr;
  SpectralAnalysisBlock* analysis = nullptr;
  MonophoneModeState* mode = nullptr;
};

// The output of the monophone mode for an input, with 0.1 s to spare after
// input / tempo, in blocks as the engine's mode runs them.
std::vector<float> RenderMonophone(const std::vector<float>& in, int32_t rate, const Render& r, LaneEffect* effect) {
  SpectralAnalysisBlock ownAnalysis;
  const PitchAnalysisSettings settings{0, rate, 0};
  if (!r.analysis) {
    EXPECT_TRUE(InitPitchAnalysis(&ownAnalysis, &settings));
  }
  SpectralAnalysisBlock& analysis = r.analysis ? *r.analysis : ownAnalysis;
  const int64_t inFrames = static_cast<int64_t>(in.size() / 2);
  const int64_t outFrames = r.outFrames >= 0 ? r.outFrames : static_cast<int64_t>(inFrames / r.tempo) + rate / 10;
  std::vector<float> out(static_cast<size_t>(2 * outFrames));
  ArraySource array{&in};
  const GrainSource source{&array, &ArraySource::Read};
  GrainProcessor own;
  if (!r.grains) {
    EXPECT_TRUE(own.Configure(800, 44100));
  }
  GrainProcessor& grains = r.grains ? *r.grains : own;
  grains.ClearGrainTable();
  MonophoneModeState ownMode;
  MonophoneModeState& mode = r.mode ? *r.mode : ownMode;
  MonophoneSlot slot;
  VoiceState single;
  single.voice = r.onlyVoice;
  std::unique_ptr<DspAllocProbe> probe;
  uint64_t effectAllocations = 0;
  for (int64_t start = 0; start < outFrames; start += r.blockFrames) {
    const int64_t end = std::min<int64_t>(start + r.blockFrames, outFrames);
    if (r.allocations && !probe && r.probeFrom >= 0 && start >= r.probeFrom) {
      probe = std::make_unique<DspAllocProbe>();
      effectAllocations = EffectAllocationCount();
    }
    MonophoneModeJob job;
    job.grains = &grains;
    job.source = source;
    job.analysis = &analysis;
    job.blockStart = start;
    job.blockEnd = end;
    job.first = start == 0;
    job.blockRatio = 1.0 / (r.tempoChange >= 0 && start >= r.tempoChange ? r.laterTempo : r.tempo);
    job.fixedPitchRatio = std::exp2(-r.pitch / 12.0);
    job.voiceCount = r.voiceCount;
    job.effect = effect;
    job.sampleRate = rate;
    float gain = 1.0f;
    if (r.onlyVoice >= 0) {
      // The analysis as the mode keeps it, then one voice on its lane.
      KeepAnalysisAhead(job, &mode);
      MonophoneBlockArgs args;
      PitchMarksForBlock(analysis, &args);
      args.blockStart = start;
      args.blockEnd = end;
      args.first = start == 0;
      args.blockRatio = job.blockRatio;
      args.mode = 1;
      args.effect = effect;
      args.sampleRate = rate;
      EXPECT_EQ(MonophoneBlock(grains, source, args, &slot, &single), kGrainAdded);
    } else {
      EXPECT_EQ(MonophoneModeBlock(job, &mode, &gain), kGrainAdded);
    }
    grains.WriteGrainsOutputFloat(out.data() + 2 * start, start, end, gain);
  }
  if (probe) *r.allocations = probe->Allocations() + (EffectAllocationCount() - effectAllocations);
  FreePitchAnalysis(&ownAnalysis);
  return out;
}

// The fundamental near a frame centre, by autocorrelation of the left
// channel within half an octave of the expected period.
double FrameFrequency(const std::vector<float>& stereo, int64_t centre, int32_t rate, double expected) {
  const int32_t length = rate / 25;
  const int64_t from = centre - length / 2;
  const int32_t lo = static_cast<int32_t>(rate / expected / 1.41), hi = static_cast<int32_t>(rate / expected * 1.41);
  auto x = [&](int64_t i) { return static_cast<double>(stereo[static_cast<size_t>(2 * (from + i))]); };
  std::vector<double> score(static_cast<size_t>(hi + 2), -2.0);
  for (int32_t lag = lo - 1; lag <= hi + 1; ++lag) {
    double sum = 0.0, a = 0.0, b = 0.0;
    for (int32_t i = 0; i < length; ++i) {
      sum += x(i) * x(i + lag);
      a += x(i) * x(i);
      b += x(i + lag) * x(i + lag);
    }
    score[static_cast<size_t>(lag)] = sum / std::sqrt(a * b + 1e-20);
  }
  int32_t best = lo;
  for (int32_t lag = lo; lag <= hi; ++lag)
    if (score[static_cast<size_t>(lag)] > score[static_cast<size_t>(best)]) best = lag;
  EXPECT_GT(best, lo) << "period at the edge of the search";
  EXPECT_LT(best, hi) << "period at the edge of the search";
  const double l = score[static_cast<size_t>(best - 1)], m = score[static_cast<size_t>(best)],
               n = score[static_cast<size_t>(best + 1)];
  const double shift = (l - n) / (2.0 * (l - 2.0 * m + n));
  return rate / (best + shift);
}

TEST(MonophoneVoice, ASungToneKeepsItsShiftedPitchAndItsStretchedLength) {
  constexpr double kF0 = 220.0;
  constexpr double kSeconds = 1.5;
  for (int32_t rate : {44100, 96000}) {
    const std::vector<float> in = SungTone(rate, kF0, kSeconds);
    const int64_t inFrames = static_cast<int64_t>(in.size() / 2);
    for (double tempo : {0.8, 1.25}) {
      for (double pitch : {-5.0, 0.0, 5.0}) {
        Render r;
        r.tempo = tempo;
        r.pitch = pitch;
        r.blockFrames = rate / 50;
        const std::vector<float> out = RenderMonophone(in, rate, r, nullptr);
        const double length = inFrames / tempo;
        // Pitch: output frames against the input at the same place of the
        // tone, over several cycles of the vibrato.
        double sum = 0.0;
        int32_t frames = 0;
        for (double at = 0.15; at <= 0.85; at += 0.02, ++frames) {
          const int64_t centre = static_cast<int64_t>(at * length);
          const double fOut = FrameFrequency(out, centre, rate, kF0 * std::exp2(pitch / 12.0));
          const double fIn = FrameFrequency(in, static_cast<int64_t>(centre * tempo), rate, kF0);
          const double cents = 1200.0 * std::log2(fOut / fIn) - 100.0 * pitch;
          EXPECT_LT(std::fabs(cents), 30.0) << rate << " " << tempo << " " << pitch << " at " << at;
          sum += cents;
        }
        EXPECT_LT(std::fabs(sum / frames), 5.0) << rate << " " << tempo << " " << pitch;
        // Length: sound up to input / tempo without a gap, nothing after.
        const int64_t window = rate / 100;
        double level = 0.0;
        for (int64_t i = 0; i < inFrames; ++i) level += static_cast<double>(in[static_cast<size_t>(2 * i)]) * in[static_cast<size_t>(2 * i)];
        level = std::sqrt(level / inFrames);
        for (int64_t w = static_cast<int64_t>(0.02 * length); w + window < static_cast<int64_t>(0.98 * length); w += window) {
          double e = 0.0;
          for (int64_t i = w; i < w + window; ++i) e += static_cast<double>(out[static_cast<size_t>(2 * i)]) * out[static_cast<size_t>(2 * i)];
          ASSERT_GT(std::sqrt(e / window), 0.4 * level) << rate << " " << tempo << " " << pitch << " gap at " << w;
        }
        int64_t last = 0;
        for (int64_t i = 0; i < static_cast<int64_t>(out.size() / 2); ++i)
          if (std::fabs(out[static_cast<size_t>(2 * i)]) > 0.01f) last = i;
        EXPECT_NEAR(static_cast<double>(last), length, 0.01 * rate) << rate << " " << tempo << " " << pitch;
      }
    }
  }
}

TEST(MonophoneVoice, ASteadyVoiceKeepsItsLevelAtAnyTempoAndPitch) {
  // Grains laid at a new period cross-fade over source that does not
  // continue itself: the voice must come out at the input's level.
  constexpr int32_t kRate = 44100;
  std::vector<float> sine(2 * 2 * kRate);
  for (size_t i = 0; i < sine.size() / 2; ++i)
    sine[2 * i] = sine[2 * i + 1] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 220.0 * i / kRate));
  const std::vector<float> voice = SungTone(kRate, 220.0, 2.0, 0.0);
  auto rms = [](const std::vector<float>& v, int64_t from, int64_t to) {
    double sum = 0.0;
    for (int64_t i = from; i < to; ++i) {
      const double x = v[static_cast<size_t>(2 * i)];
      sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
  };
  struct Case {
    const std::vector<float>* in;
    double tempo, pitch;
  };
  const Case cases[] = {{&voice, 0.8, -5.0}, {&voice, 1.25, -3.0}, {&voice, 1.0, 0.0}, {&voice, 0.8, 3.0},
                        {&voice, 1.25, 3.0}, {&voice, 1.0, 5.0},   {&sine, 1.25, -5.0}, {&sine, 0.8, 3.0},
                        {&sine, 1.0, 5.0}};
  for (const Case& c : cases) {
    Render r;
    r.tempo = c.tempo;
    r.pitch = c.pitch;
    const std::vector<float> out = RenderMonophone(*c.in, kRate, r, nullptr);
    const int64_t n = static_cast<int64_t>(c.in->size() / 2), length = static_cast<int64_t>(n / c.tempo);
    const double db = 20.0 * std::log10(rms(out, length / 5, length - length / 5) / rms(*c.in, n / 5, n - n / 5));
    EXPECT_NEAR(db, 0.0, 0.5) << (c.in == &sine ? "sine" : "voice") << " tempo " << c.tempo << " pitch " << c.pitch;
  }
}

TEST(MonophoneVoice, ANewTempoGoesOnFromWhereTheVoiceIs) {
  // Half the tone at tempo 1, the rest at 0.5 (or 2): the rest takes twice
  // (half) its time, and the pitch stays.
  constexpr int32_t kRate = 44100;
  const std::vector<float> in = SungTone(kRate, 220.0, 1.0);
  const int64_t inFrames = static_cast<int64_t>(in.size() / 2);
  for (double later : {0.5, 2.0}) {
    Render r;
    r.tempoChange = inFrames / 2;  // a block boundary
    r.laterTempo = later;
    r.blockFrames = 441;
    const double length = inFrames / 2.0 + (inFrames / 2.0) / later;
    r.outFrames = static_cast<int64_t>(length) + kRate / 10;
    const std::vector<float> out = RenderMonophone(in, kRate, r, nullptr);
    int64_t last = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(out.size() / 2); ++i)
      if (std::fabs(out[static_cast<size_t>(2 * i)]) > 0.01f) last = i;
    EXPECT_NEAR(static_cast<double>(last), length, 0.01 * kRate) << later;
    for (double at : {0.25, 0.75}) {
      const int64_t centre = static_cast<int64_t>(at * length);
      EXPECT_NEAR(1200.0 * std::log2(FrameFrequency(out, centre, kRate, 220.0) / 220.0), 0.0, 35.0) << later;
    }
  }
}

TEST(Harmonizer, AVoiceOnItsLaneAndThreeVoicesAtTheirGain) {
  constexpr int32_t kRate = 44100;
  const std::vector<float> in = SungTone(kRate, 220.0, 1.0);
  LaneEffect effect;
  effect.SetParameterValueById(19, 0.0f);
  effect.SetParameterValueById(1012, 0.0f);
  // A harmonizer lane at +30 semitones plays +18 (folded by an octave).
  effect.lanes = {{14, 30.0f}};
  Render voice1;
  voice1.onlyVoice = 1;
  const std::vector<float> shifted = RenderMonophone(in, kRate, voice1, &effect);
  double sum = 0.0;
  int32_t frames = 0;
  for (double at = 0.2; at <= 0.8; at += 0.05, ++frames) {
    const int64_t centre = static_cast<int64_t>(at * kRate);
    sum += 1200.0 * std::log2(FrameFrequency(shifted, centre, kRate, 220.0 * std::exp2(1.5)) /
                              FrameFrequency(in, centre, kRate, 220.0));
  }
  EXPECT_NEAR(sum / frames, 1800.0, 5.0);

  // Three voices at the main voice's pitch sum to three times it, scaled
  // by 1 / 1.8.
  effect.lanes = {{14, 0.0f}, {15, 0.0f}};
  Render one, three;
  three.voiceCount = HarmonizerVoiceCount(1);
  ASSERT_EQ(three.voiceCount, 3);
  const std::vector<float> a = RenderMonophone(in, kRate, one, &effect);
  const std::vector<float> b = RenderMonophone(in, kRate, three, &effect);
  ASSERT_EQ(a.size(), b.size());
  double peak = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_NEAR(b[i], a[i] * 3.0f / 1.8f, 1e-5) << i;
    peak = std::max(peak, std::fabs(static_cast<double>(a[i])));
  }
  EXPECT_GT(peak, 0.2);
}

TEST(MonophoneVoice, AnySplitIntoBlocksGivesTheSameOutput) {
  constexpr int32_t kRate = 44100;
  const std::vector<float> in = SungTone(kRate, 180.0, 0.6);
  Render big;
  big.tempo = 0.8;
  big.pitch = 3.0;
  big.blockFrames = 8192;
  Render small = big;
  small.blockFrames = 333;
  const std::vector<float> a = RenderMonophone(in, kRate, big, nullptr);
  const std::vector<float> b = RenderMonophone(in, kRate, small, nullptr);
  ASSERT_EQ(a.size(), b.size());
  // The same grains at the same places; only the order in which the
  // writer sums overlapping grains may differ.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6) << i;
}

TEST(MonophoneVoice, RunningBlocksAllocateNothingAndARestartPlaysAsAFreshRun) {
  // The grain buffers grow while longer grains come (the one allocation a
  // running engine makes); once a run has grown them, the same run started
  // again (analysis and three voices back at their start) allocates nothing
  // from its first block on. Started again on other material, it plays as
  // a fresh run.
  constexpr int32_t kRate = 48000;
  const std::vector<float> in = SungTone(kRate, 200.0, 1.2);
  const std::vector<float> other = SungTone(kRate, 150.0, 1.0);
  LaneEffect effect;
  effect.lanes = {{14, 4.0f}, {15, 7.0f}};
  for (int32_t blockFrames : {64, 441, 4096}) {
    GrainProcessor grains;
    ASSERT_TRUE(grains.Configure(800, 44100));
    SpectralAnalysisBlock analysis;
    const PitchAnalysisSettings settings{0, kRate, 0};
    ASSERT_TRUE(InitPitchAnalysis(&analysis, &settings));
    auto mode = std::make_unique<MonophoneModeState>();
    Render r;
    r.analysis = &analysis;
    r.mode = mode.get();
    r.tempo = 1.25;
    r.pitch = -2.0;
    r.voiceCount = 3;
    r.blockFrames = blockFrames;
    r.grains = &grains;
    const std::vector<float> first = RenderMonophone(in, kRate, r, &effect);
    uint64_t allocations = 99;
    r.probeFrom = 0;
    r.allocations = &allocations;
    EXPECT_EQ(RenderMonophone(in, kRate, r, &effect), first) << blockFrames;
    EXPECT_EQ(allocations, 0u) << blockFrames;

    r.allocations = nullptr;
    const std::vector<float> again = RenderMonophone(other, kRate, r, &effect);
    Render fresh = r;
    fresh.grains = nullptr;
    fresh.analysis = nullptr;
    fresh.mode = nullptr;
    const std::vector<float> expected = RenderMonophone(other, kRate, fresh, &effect);
    ASSERT_EQ(again.size(), expected.size());
    for (size_t i = 0; i < again.size(); ++i) ASSERT_NEAR(again[i], expected[i], 1e-6) << blockFrames << " " << i;
    FreePitchAnalysis(&analysis);
  }
}

}  // namespace
