// The monophone voice's synthesis: voice pitches, harmonizer voices and the
// grains laid at the new periods.
#include "effects/tempo/monophone_voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "effects/tempo/tempo_pitch_effect.h"

namespace {

using namespace rx::tempo;

// A tempo/pitch effect whose lanes hold one value each (none where unset).
class LaneEffect : public CTempoPitchEff {
 public:
  // A lane without an entry sets flag 0x40 as well as returning 0, so the code under test can tell
  // "nothing here" from a lane that really holds 0. The decay case below depends on that
  // difference.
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

// Serves constant interleaved stereo, 2 * n floats for n frames, and ignores the position, so a
// grain may ask for frames anywhere, even before 0.
int32_t OneRead(void*, float* destination, int64_t, int32_t n) {
  std::fill(destination, destination + 2 * n, 1.0f);
  return n;
}

TEST(Harmonizer, VoiceCountsGainsAndOffsets) {
  const int32_t counts[] = {1, 3, 3, 3, 3, 3, 3, 4, 4, 1, 1};
  for (int32_t setting = 0; setting <= 9; ++setting)
    EXPECT_EQ(HarmonizerVoiceCount(setting), counts[setting]) << setting;
  EXPECT_EQ(HarmonizerVoiceCount(-1), 1);
  // Both gains fit 1 / (0.6 * voices): 0.6 * 3 = 1.8 and 0.6 * 4 = 2.4. One voice stays at 1,
  // where that formula would boost it.
  EXPECT_FLOAT_EQ(HarmonizerGain(3), 1.0f / 1.8f);
  EXPECT_FLOAT_EQ(HarmonizerGain(4), 1.0f / 2.4f);
  EXPECT_FLOAT_EQ(HarmonizerGain(1), 1.0f);

  LaneEffect effect;
  effect.SetParameterValueById(1012, 0.6f);
  EXPECT_DOUBLE_EQ(HarmonizerOffset(0, &effect), 0.0);
  // Voice 1 takes parameter 1012 whole and voice 2 takes half of it. The tolerance covers 0.6f not
  // being exactly 0.6 as a double.
  EXPECT_NEAR(HarmonizerOffset(1, &effect), 0.6, 1e-6);
  EXPECT_NEAR(HarmonizerOffset(2, &effect), 0.3, 1e-6);
  EXPECT_DOUBLE_EQ(HarmonizerOffset(2, nullptr), 0.0);
}

TEST(Harmonizer, VoicePitchesFollowTheirLanesWithinTwoOctaves) {
  LaneEffect effect;
  // Voice 0 reads lane 4 and voices 1 to 3 read lanes 14 to 16. The two values beyond 24 semitones
  // come back by an octave: 30 - 12 = 18 and -30 + 12 = -18.
  effect.lanes = {{4, 5.0f}, {14, 30.0f}, {15, -30.0f}, {16, 12.0f}};
  struct Case {
    int32_t voice;
    double pitch;
  };
  for (const Case& c : {Case{0, 5.0}, Case{1, 18.0}, Case{2, -18.0}, Case{3, 12.0}}) {
    VoiceState v;
    v.voice = c.voice;
    // Parameter 19 has not been set yet, and a fresh voice is expected to reach its lane's pitch
    // in this single call.
    const double ratio = VoicePitchRatio(1, &v, 1000, 0, 1.0, &effect, 44100);
    EXPECT_NEAR(v.pitch, c.pitch, 1e-5) << c.voice;
    // The ratio scales the period, not the frequency, hence the minus sign: +12 semitones gives
    // 0.5, a period half as long.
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
  // The share of the way covered in 100 frames at 48 kHz, about 0.0066. From 0 towards 5 semitones
  // that makes about 0.033.
  const double s = 2.2 * 100.0 / (std::log(2.0) * 48000.0);
  VoicePitchRatio(1, &smooth, 100, 0, 1.0, &effect, 48000);
  EXPECT_NEAR(smooth.pitch, s * 5.0, 1e-5);
  // Where the lane has nothing, the pitch decays.
  effect.lanes.erase(4);
  VoiceState decaying;
  // The same share is taken off towards 0, so 8 semitones become about 7.947.
  decaying.pitch = 8.0f;
  VoicePitchRatio(1, &decaying, 100, 0, 1.0, &effect, 48000);
  EXPECT_NEAR(decaying.pitch, (1.0 - s) * 8.0, 1e-5);
}

// Marks every 100 samples; the grains laid in one block.
std::vector<int64_t> GrainStarts(float voicing, int mode, double fixedRatio, int32_t voiceNumber, LaneEffect* effect) {
  std::vector<PitchMark> marks;
  // The marks run to 10000, well past the block's end at 2000, so the last grains still have marks
  // after them.
  for (int i = 0; i <= 100; ++i) marks.push_back(PitchMark{100 * i, 0.0f, voicing});
  GrainProcessor grains;
  EXPECT_TRUE(grains.Configure(800));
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
  std::vector<int64_t> starts;
  // Starts are collected in record order, not sorted by time. The spacing check therefore relies
  // on a fresh table handing out its records in the order the grains are laid.
  for (int32_t i = 0; i < grains.size(); ++i)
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
  // Voicing blends the source period of 100 with the shifted one: half voiced at ratio 0.5 gives
  // 0.5 * 100 + 0.5 * 50 = 75. In the last case 100 * 2^(-18/12) is 35.36, and every gap is
  // expected to be 35, so the fraction is dropped per period and not carried into later gaps.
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
    // The gap between the first two grains is not compared. With at least four starts asserted
    // above, two or more gaps still are.
    for (size_t i = 2; i < starts.size(); ++i)
      EXPECT_EQ(starts[i] - starts[i - 1], c.spacing) << c.voicing << " " << c.mode << " " << i;
  }
  // Without marks nothing is laid.
  GrainProcessor grains;
  ASSERT_TRUE(grains.Configure(8));
  MonophoneSlot slot;
  VoiceState voice;
  MonophoneBlockArgs none;
  none.blockEnd = 1000;
  EXPECT_EQ(MonophoneBlock(grains, GrainSource{nullptr, OneRead}, none, &slot, &voice), 0);
  EXPECT_EQ(grains.live(), 0);
}

}  // namespace

namespace {

// Mono samples, unlike the stereo that OneRead fills. At 0.01 cycles per sample, 400 samples hold
// four cycles.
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
  // Same frequency as the voiced tone, so only the level can make it unvoiced.
  const std::vector<float> quiet = Tone(0.01, 300.0, 400);
  std::vector<float> noise(400);
  // Its RMS of 6000 is above the voiced tone's (about 5657), so what sets it apart is the sign
  // flipping at every sample.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = (i % 2 ? 6000.0f : -6000.0f);
  VoicingState state;
  // An empty history counts as unvoiced, so the result turns only at the fourth voiced decision.
  const int expected[] = {0, 0, 0, 1, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(DecideVoicing(&state, voiced.data(), 400, 0.0), expected[k]) << k;
  EXPECT_FLOAT_EQ(state.confidence, 1.0f);
  // Four unvoiced decisions leave four voiced ones: still voiced.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(DecideVoicing(&state, quiet.data(), 400, 0.0), 1) << k;
  // The tenth decision: the last eight now hold three voiced ones, one short of the four needed.
  EXPECT_EQ(DecideVoicing(&state, noise.data(), 400, 0.0), 0);
  EXPECT_FLOAT_EQ(state.confidence, 0.0f);
  // With a reference pitch a jump of more than 10 % is unvoiced.
  VoicingState pitched;
  // Without this the first call would compare 200 with the state's initial pitch instead of an
  // equal one.
  pitched.lastPitch = 200.0;
  for (int k = 0; k < 8; ++k) DecideVoicing(&pitched, voiced.data(), 400, 200.0);
  EXPECT_EQ(DecideVoicing(&pitched, voiced.data(), 400, 200.0), 1);
  VoicingState jumping;
  for (int k = 0; k < 8; ++k) EXPECT_EQ(DecideVoicing(&jumping, quiet.data(), 400, k % 2 ? 100.0 : 300.0), 0) << k;
  // A null pointer with a count of 0 is accepted, and on a history without voiced decisions the
  // answer stays unvoiced.
  EXPECT_EQ(DecideVoicing(&jumping, nullptr, 0, 0.0), 0);
}

}  // namespace
