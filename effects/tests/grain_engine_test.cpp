// The grain table of the stretch modes: fades, resampling, the full table
// and the output writers.
#include "effects/tempo/grain_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "effects/tempo/grain_vocoder.h"
#include "effects/tempo/marker_frames.h"
#include "effects/compute/grain_helpers.h"
#include "dsp_alloc_probe.h"
#include "tone_measure.h"

namespace {

using namespace rx::tempo;
using tone_test::Cents;
using tone_test::CrossingFrequency;
using tone_test::Rms;
using tone_test::Tone;

// A source whose frame p holds (p, -p).
int32_t RampRead(void*, float* destination, int64_t pos, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    destination[2 * i] = static_cast<float>(pos + i);
    destination[2 * i + 1] = -static_cast<float>(pos + i);
  }
  return n;
}

// A source of constant 1.0 frames.
int32_t OneRead(void*, float* destination, int64_t, int32_t n) {
  std::fill(destination, destination + 2 * n, 1.0f);
  return n;
}

GrainRequest Request(int64_t source, int64_t output, int32_t length) {
  GrainRequest r;
  r.sourceStart = source;
  r.outputStart = output;
  r.length = length;
  r.sourceEnd = 1 << 30;
  r.slotLength = 1 << 30;
  return r;
}

TEST(GrainProcessor, FadesAreCutToTheGrainAndShapedLinearly) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(4, 44100));
  const GrainSource one{nullptr, OneRead};
  struct Case {
    int32_t length, fadeIn, fadeOut, wantIn, wantOut;
  };
  for (const Case& c : {Case{100, 500, 300, 100, 100}, Case{100, 10, 20, 10, 20}, Case{0, 5, 5, 0, 0}}) {
    GrainRequest r = Request(0, 0, c.length);
    r.fadeIn = c.fadeIn;
    r.fadeOut = c.fadeOut;
    ASSERT_EQ(p.AddGrain(r, {}, nullptr, one), kGrainAdded);
    const Grain& g = p.grain(0);
    EXPECT_EQ(g.fadeIn, c.wantIn) << c.length;
    EXPECT_EQ(g.fadeOut, c.wantOut) << c.length;
    p.ClearGrainTable();
  }
  // Frame v of a 10-frame fade-in is v / 10; the fade-out ends at 1 / 20.
  GrainRequest r = Request(0, 0, 100);
  r.fadeIn = 10;
  r.fadeOut = 20;
  ASSERT_EQ(p.AddGrain(r, {}, nullptr, one), kGrainAdded);
  const Grain& g = p.grain(0);
  EXPECT_FLOAT_EQ(g.data[0], 0.0f);
  EXPECT_FLOAT_EQ(g.data[2 * 3], 0.3f);
  EXPECT_FLOAT_EQ(g.data[2 * 50 + 1], 1.0f);
  EXPECT_FLOAT_EQ(g.data[2 * 80], 1.0f);
  EXPECT_FLOAT_EQ(g.data[2 * 99 + 1], 1.0f / 20.0f);
  // With the no-fade flag nothing is faded.
  p.ClearGrainTable();
  r.noFade = true;
  ASSERT_EQ(p.AddGrain(r, {}, nullptr, one), kGrainAdded);
  EXPECT_EQ(p.grain(0).fadeIn, 0);
  EXPECT_FLOAT_EQ(p.grain(0).data[0], 1.0f);
}

TEST(GrainProcessor, ResamplingByTheRatioAtUnityGain) {
  struct Case {
    int32_t frames;
    double ratio;
    int32_t out;
  };
  for (const Case& c : {Case{100, 0.5, 199}, Case{100, 2.0, 50}, Case{100, 1.0, 100}, Case{1, 0.5, 1},
                        Case{0, 0.5, 0}, Case{101, 0.25, 401}}) {
    std::vector<int16_t> in(2 * static_cast<size_t>(c.frames) + 2);
    for (int32_t i = 0; i < c.frames; ++i) {
      in[2 * i] = static_cast<int16_t>(100 * i);
      in[2 * i + 1] = static_cast<int16_t>(-100 * i);
    }
    std::vector<int16_t> out(2 * static_cast<size_t>(ResampledGrainFrames(c.frames, c.ratio)) + 2);
    EXPECT_EQ(ResampledGrainFrames(c.frames, c.ratio), c.out) << c.ratio;
    ASSERT_EQ(ResampleGrain16(c.frames, in.data(), out.data(), c.ratio), c.out) << c.ratio;
    // Output frame o sits at source frame o x ratio, on both channels alike.
    for (int32_t o = 0; o < c.out; ++o) {
      const double at = o * (c.ratio == 1.0 ? 1.0 : c.ratio);
      EXPECT_NEAR(out[2 * o], 100.0 * at, 1.0) << c.ratio << " " << o;
      EXPECT_NEAR(out[2 * o + 1], -100.0 * at, 1.0) << c.ratio << " " << o;
    }
  }
  std::vector<float> fin = {0, 0, 1, -1, 2, -2}, fout(12);
  ASSERT_EQ(ResampleGrainFloat(3, fin.data(), fout.data(), 0.5), 5);
  EXPECT_FLOAT_EQ(fout[2], 0.5f);
  EXPECT_FLOAT_EQ(fout[3], -0.5f);
}

TEST(GrainProcessor, PitchFactorResamplesTheGrainAndUnityLeavesIt) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(2, 44100));
  const GrainSource ramp{nullptr, RampRead};
  GrainDescription d;
  d.pitchFactor = 1.0;
  ASSERT_EQ(p.AddGrain(Request(10, 0, 50), d, nullptr, ramp), kGrainAdded);
  EXPECT_EQ(p.grain(0).length, 50);
  EXPECT_EQ(p.grain(0).data, p.grain(0).samples.data());
  EXPECT_FLOAT_EQ(p.grain(0).data[2 * 7], 17.0f);
  d.pitchFactor = 0.5;
  ASSERT_EQ(p.AddGrain(Request(10, 100, 50), d, nullptr, ramp), kGrainAdded);
  EXPECT_EQ(p.grain(1).length, 99);
  EXPECT_EQ(p.grain(1).outputEnd, 199);
  EXPECT_FLOAT_EQ(p.grain(1).data[2 * 3], 11.5f);
  // The unit-factor flag keeps the grain as read.
  p.ClearGrainTable();
  GrainRequest r = Request(10, 0, 50);
  r.unitFactor = true;
  ASSERT_EQ(p.AddGrain(r, d, nullptr, ramp), kGrainAdded);
  EXPECT_EQ(p.grain(0).length, 50);
}

TEST(GrainProcessor, AFullTableIsReportedAndDropsNothingSilently) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(3, 44100));
  const GrainSource one{nullptr, OneRead};
  GrainSlotState slot;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.AddGrain(Request(0, 100 * i, 100), {}, &slot, one), kGrainAdded);
  EXPECT_EQ(p.AddGrain(Request(0, 300, 100), {}, &slot, one), kGrainTableFull);
  EXPECT_EQ(p.live(), 3);
  EXPECT_EQ(slot.grainCount, 3);
  // Nothing to do: a range that ends before it starts.
  GrainRequest empty = Request(500, 0, 10);
  empty.sourceEnd = 100;
  EXPECT_EQ(p.AddGrain(empty, {}, &slot, one), kGrainAdded);
  EXPECT_EQ(p.AddGrain(Request(0, 0, -1), {}, &slot, one), kGrainNoMemory);
  EXPECT_EQ(p.live(), 3);
}

TEST(GrainProcessor, PreparationSetsTheRateAndRoomAndResetMakesRecordsNeutral) {
  GrainProcessor p;
  // The stream's rate is required: no silent 44.1 kHz.
  EXPECT_FALSE(p.Configure(4, 0));
  EXPECT_FALSE(InitEngineFFTs(&p, -1));
  struct Case {
    int32_t rate, fft;
  };
  for (const Case& c : {Case{44100, 2048}, Case{48000, 2048}, Case{96000, 4096}, Case{22050, 1024}}) {
    ASSERT_TRUE(p.Configure(4, c.rate)) << c.rate;
    EXPECT_EQ(p.sampleRate(), c.rate);
    EXPECT_EQ(GrainSpliceFFTSize(c.rate), c.fft) << c.rate;
  }
  // Grains up to the lengths given at preparation take no memory while
  // playing, stretched by their second factor included.
  ASSERT_TRUE(p.Configure(kPreparedGrainRecords + 1, 44100, 3000, 6000));
  const GrainSource one{nullptr, OneRead};
  GrainDescription twice;
  twice.secondFactor = 2.0;
  {
    DspAllocProbe probe;
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(p.AddGrain(Request(0, 100 * i, 3000), i % 2 ? twice : GrainDescription{}, nullptr, one), kGrainAdded);
    EXPECT_EQ(probe.Allocations(), 0u);
  }
  EXPECT_EQ(p.grain(1).length, 6000);
  EXPECT_EQ(p.grain(1).secondFactor, 2.0);
  p.ResetGrainRecords();
  EXPECT_EQ(p.live(), 0);
  EXPECT_EQ(p.size(), kPreparedGrainRecords + 1);
  for (int32_t i = 0; i < p.size(); ++i) {
    const Grain& g = p.grain(i);
    EXPECT_FALSE(g.inUse);
    EXPECT_EQ(g.length, 0);
    EXPECT_EQ(g.outputStart, 0);
    EXPECT_EQ(g.timeFactor, 1.0);
    EXPECT_EQ(g.pitchFactor, 1.0);
    EXPECT_EQ(g.secondFactor, 1.0);
  }
  // Without the splice search the second factor still gives the exact length.
  FreeEngineFFTs(&p);
  ASSERT_EQ(p.AddGrain(Request(0, 0, 4999), twice, nullptr, one), kGrainAdded);
  EXPECT_EQ(p.grain(p.lastAdded()).length, 9998);
}

TEST(GrainProcessor, TransitionsMoveAndShortenTheGrain) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(4, 44100));
  const GrainSource ramp{nullptr, RampRead};
  GrainSlotState slot;
  slot.leadingTransition = 400;   // K = 200 - 100
  slot.trailingTransition = 300;  // M = 150 - 75
  GrainRequest r = Request(1000, 5000, 2000);
  r.longFade = true;
  r.shortFade = true;
  r.fadeIn = 400;
  r.fadeOut = 300;
  ASSERT_EQ(p.AddGrain(r, {}, &slot, ramp), kGrainAdded);
  const Grain& g = p.grain(0);
  EXPECT_EQ(g.sourceStart, 1100);
  EXPECT_EQ(g.outputStart, 5100);
  EXPECT_EQ(g.length, 2000 - 100 - 75);
  EXPECT_EQ(g.fadeIn, 200);
  EXPECT_EQ(g.fadeOut, 150);
  // The last block of a slot that starts here: a 200-sample lead-in.
  GrainSlotState start;
  start.startFlag = true;
  GrainRequest edge = Request(1000, 5000, 500);
  edge.lastBlock = true;
  ASSERT_EQ(p.AddGrain(edge, {}, &start, ramp), kGrainAdded);
  EXPECT_EQ(p.grain(1).sourceStart, 800);
  EXPECT_EQ(p.grain(1).length, 700);
  EXPECT_EQ(p.grain(1).fadeIn, 200);
}

TEST(GrainProcessor, WritersSumOverlappingGrainsAndReleaseWrittenOnes) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(4, 44100));
  const GrainSource one{nullptr, OneRead};
  ASSERT_EQ(p.AddGrain(Request(0, 0, 100), {}, nullptr, one), kGrainAdded);
  ASSERT_EQ(p.AddGrain(Request(0, 50, 100), {}, nullptr, one), kGrainAdded);
  std::vector<float> out(2 * 64, 7.0f);
  p.WriteGrainsOutputFloat(out.data(), 0, 64, 1.0f);
  EXPECT_FLOAT_EQ(out[2 * 10], 1.0f);
  EXPECT_FLOAT_EQ(out[2 * 60 + 1], 2.0f);
  EXPECT_EQ(p.live(), 2);
  p.WriteGrainsOutputFloat(out.data(), 64, 128, 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 0], 1.0f);   // frame 64: both grains at half gain
  EXPECT_FLOAT_EQ(out[2 * 40], 0.5f);  // frame 104: only the second
  EXPECT_EQ(p.live(), 1);              // the first was written to its end
  std::vector<int16_t> out16(2 * 64, 5);
  p.WriteGrainsOutput16(out16.data(), 128, 192, 1, 1.0f);
  EXPECT_EQ(out16[2 * 0], 1);
  EXPECT_EQ(out16[2 * 30], 0);  // past the second grain
  EXPECT_EQ(p.live(), 0);
  // A grain that ended before the block goes without being written.
  ASSERT_EQ(p.AddGrain(Request(0, 0, 10), {}, nullptr, one), kGrainAdded);
  p.WriteGrainsOutputFloat(out.data(), 500, 564, 1.0f);
  EXPECT_EQ(p.live(), 0);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(GrainProcessor, SecondFactorStretchKeepsThePitchAndMakesTheExactLength) {
  struct Case {
    int32_t rate, fft;
  };
  for (const Case rc : {Case{44100, 2048}, Case{48000, 2048}, Case{96000, 4096}, Case{22050, 1024}}) {
    EXPECT_EQ(GrainSpliceFFTSize(rc.rate), rc.fft) << rc.rate;
  }
  for (int32_t rate : {44100, 96000}) {
    std::vector<float> work(static_cast<size_t>(GrainStretchWorkFloats(rate)));
    const int32_t step = 900 * rate / 44100;
    for (int32_t frames : {1500, 24000}) {
      const std::vector<float> in = Tone(440.0, rate, frames, 0.5f);
      for (double ratio : {0.8, 1.25, 1.6, 1.0}) {
        const int32_t want = static_cast<int32_t>(std::trunc(frames * ratio));
        EXPECT_EQ(StretchedGrainFrames(frames, ratio), want);
        std::vector<float> out(2 * static_cast<size_t>(std::max(frames, want)) + 2, 9.0f);
        ASSERT_EQ(StretchGrainFloat(frames, in.data(), out.data(), rate, ratio, step, work.data()), want)
            << rate << " " << frames << " " << ratio;
        EXPECT_FLOAT_EQ(out[2 * static_cast<size_t>(want)], 9.0f) << "written past its length";
        if (frames < 10000) continue;
        // Splices where the waveforms match keep pitch and level.
        EXPECT_NEAR(Cents(CrossingFrequency(out, want / 10, want - want / 10, rate), 440.0), 0.0, 5.0)
            << rate << " " << ratio;
        EXPECT_NEAR(Rms(out, want / 10, want - want / 10), 0.5 / std::sqrt(2.0), 0.02) << rate << " " << ratio;
        EXPECT_NEAR(Rms(out, want / 10, want - want / 10, 1), 0.5 / std::sqrt(2.0), 0.02) << rate << " " << ratio;
      }
    }
  }
  // The 16-bit form makes the same length and pitch.
  std::vector<int16_t> in16(2 * 24000), out16(2 * 30000 + 2);
  const std::vector<float> tone = Tone(440.0, 44100, 24000, 16000.0f);
  for (size_t i = 0; i < in16.size(); ++i) in16[i] = static_cast<int16_t>(tone[i]);
  std::vector<float> work(static_cast<size_t>(GrainStretchWorkFloats(44100)));
  ASSERT_EQ(StretchGrain16(24000, in16.data(), out16.data(), 44100, 1.25, 900, work.data()), 30000);
  std::vector<float> back(out16.begin(), out16.end());
  EXPECT_NEAR(Cents(CrossingFrequency(back, 3000, 27000, 44100), 440.0), 0.0, 5.0);
}

TEST(GrainProcessor, PitchAndSecondFactorsSetTheGrainLength) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(4, 44100));
  const GrainSource one{nullptr, OneRead};
  struct Case {
    double pitch, second;
    int32_t length, want;
  };
  for (const Case& c : {Case{1.0, 0.8, 1000, 800}, Case{0.5, 1.25, 100, 248}, Case{2.0, 1.5, 1001, 751},
                        Case{1.0, 1.0, 300, 300}}) {
    GrainDescription d;
    d.pitchFactor = c.pitch;
    d.secondFactor = c.second;
    ASSERT_EQ(p.AddGrain(Request(0, 50, c.length), d, nullptr, one), kGrainAdded);
    const Grain& g = p.grain(0);
    EXPECT_EQ(g.length, c.want) << c.pitch << " " << c.second;
    EXPECT_EQ(g.outputEnd, 50 + c.want);
    // A steady source stays at unity through both (no 0.98 on a channel).
    EXPECT_FLOAT_EQ(g.data[2 * (c.want / 2)], 1.0f);
    EXPECT_FLOAT_EQ(g.data[2 * (c.want / 2) + 1], 1.0f);
    p.ClearGrainTable();
  }
}

// Frames of a steady tone read `factor` times closer than they are laid:
// through the pass they must join into the tone at its pitch and level.
struct VocoderRun {
  std::vector<float> out;
  int32_t frameLength = 0;
  int32_t hop = 0;
  int64_t laid = 0;  // output frames the frames cover fully
};

VocoderRun RunVocoder(int32_t rate, double frequency, double factor, int32_t quality, bool withPass) {
  MarkerFrames f;
  EXPECT_TRUE(BuildMarkerFrames(&f, quality, factor));
  GrainVocoder v;
  EXPECT_TRUE(v.Prepare(rate));
  v.SetFrames(f.analysis.data(), f.synthesis.data(), f.grainLength, f.outputHop);
  const int32_t n = f.grainLength, h = f.outputHop;
  const int32_t frames = 80;
  const int64_t inLength = static_cast<int64_t>(std::ceil(frames * h / factor)) + n + 2;
  const std::vector<float> in = Tone(frequency, rate, inLength, 0.5f);
  VocoderRun run;
  run.out.assign(2 * static_cast<size_t>(frames * h + n), 0.0f);
  run.frameLength = n;
  run.hop = h;
  run.laid = static_cast<int64_t>(frames - 1) * h;
  std::vector<float> grain(2 * static_cast<size_t>(n));
  int64_t previous = 0;
  for (int32_t m = 0; m < frames; ++m) {
    const int64_t read = std::llround(m * h / factor);
    std::copy(in.begin() + 2 * read, in.begin() + 2 * (read + n), grain.begin());
    if (withPass) {
      v.ProcessFrame(grain.data(), n, static_cast<int32_t>(read - previous), m == 0);
    } else {
      // Laid as read, windowed alike and scaled to add up to one.
      double sum = 0.0;
      for (int32_t j = 0; j < n; ++j) sum += f.analysis[j] * f.synthesis[j];
      for (int32_t j = 0; j < n; ++j) {
        const float w = static_cast<float>(f.analysis[j] * f.synthesis[j] * h / sum);
        grain[2 * j] *= w;
        grain[2 * j + 1] *= w;
      }
    }
    previous = read;
    for (int32_t j = 0; j < 2 * n; ++j) run.out[static_cast<size_t>(2 * m * h) + j] += grain[j];
  }
  return run;
}

TEST(GrainVocoder, SteadyToneKeepsItsFrequencyAndLevelAtTheStreamRate) {
  const double level = 0.5 / std::sqrt(2.0);
  struct Case {
    int32_t rate;
    double frequency, factor;
    int32_t quality;
  };
  for (const Case& c : {Case{44100, 440.0, 1.25, 2}, Case{44100, 440.0, 0.8, 2}, Case{96000, 440.0, 1.25, 2},
                        Case{96000, 1000.0, 0.8, 2}, Case{48000, 3000.0, 1.6, 0}, Case{44100, 440.0, 1.0, 5},
                        Case{44100, 216.2, 1.25, 2}, Case{96000, 110.0, 0.8, 5}}) {
    const VocoderRun run = RunVocoder(c.rate, c.frequency, c.factor, c.quality, true);
    const int64_t from = run.frameLength, to = run.laid;
    ASSERT_GT(to, from + 4 * run.hop);
    EXPECT_NEAR(Cents(CrossingFrequency(run.out, from, to, c.rate), c.frequency), 0.0, 2.0)
        << c.rate << " " << c.frequency << " " << c.factor;
    EXPECT_NEAR(Cents(CrossingFrequency(run.out, from, to, c.rate, 1), c.frequency), 0.0, 2.0);
    // The level holds frame by frame, not just on average: frames whose
    // phases did not continue each other would beat.
    for (int64_t at = from; at + run.hop <= to; at += run.hop) {
      EXPECT_NEAR(20.0 * std::log10(Rms(run.out, at, at + run.hop) / level), 0.0, 0.5)
          << c.rate << " " << c.frequency << " " << c.factor << " at " << at;
    }
    // The start of the run keeps the level before later frames reach it.
    EXPECT_NEAR(20.0 * std::log10(Rms(run.out, 0, run.frameLength) / level), 0.0, 0.5) << c.rate;
  }
  // Without the pass the same frames beat (at 216.2 Hz the 102 frames by
  // which the hops differ are half a period): the test sees the difference.
  const VocoderRun plain = RunVocoder(44100, 216.2, 1.25, 2, false);
  EXPECT_LT(20.0 * std::log10(Rms(plain.out, plain.frameLength, plain.laid) / level), -1.5);
}

TEST(GrainVocoder, TransformsFollowTheFrameAndRatesTheStream) {
  struct Case {
    int32_t rate, quality, fft;
    double binSpacing;
  };
  for (const Case& c : {Case{44100, 0, 512, 44100.0 / 512}, Case{44100, 2, 2048, 44100.0 / 2048},
                        Case{96000, 5, 8192, 96000.0 / 8192}, Case{48000, 4, 4096, 48000.0 / 4096}}) {
    MarkerFrames f;
    ASSERT_TRUE(BuildMarkerFrames(&f, c.quality, 1.0));
    GrainVocoder v;
    ASSERT_TRUE(v.Prepare(c.rate));
    v.SetFrames(f.analysis.data(), f.synthesis.data(), f.grainLength, f.outputHop);
    EXPECT_EQ(v.fftSize(), c.fft);
    EXPECT_DOUBLE_EQ(v.binSpacing(), c.binSpacing);
    EXPECT_DOUBLE_EQ(v.outputFrameRate(), static_cast<double>(c.rate) / f.outputHop);
  }
  // Without the stream's rate nothing is prepared, so no grain is measured
  // at a rate it does not have.
  GrainVocoder none;
  EXPECT_FALSE(none.Prepare(0));
  EXPECT_FALSE(none.prepared());
  MarkerStretchState state;
  EXPECT_FALSE(PrepareMarkerStretch(&state, 0));
}

// Left p + 1 and right p + 3 at frame p: the mix is p + 2.
int32_t OffsetRead(void*, float* destination, int64_t pos, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    destination[2 * i] = static_cast<float>(pos + i + 1);
    destination[2 * i + 1] = static_cast<float>(pos + i + 3);
  }
  return n;
}

TEST(GrainProcessor, WindowsHoldTheirFirstReadUntilReleased) {
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(2, 44100));
  const GrainSource src{nullptr, OffsetRead};
  ASSERT_TRUE(p.ReadBlockWindow(100, 50, src));
  ASSERT_TRUE(p.ReadBlockWindow(900, 80, src));  // already holds data
  EXPECT_EQ(p.window(GrainWindowId::kBlock).start, 100);
  EXPECT_EQ(p.window(GrainWindowId::kBlock).length, 50);
  EXPECT_FLOAT_EQ(p.window(GrainWindowId::kBlock).samples[2 * 10 + 1], 113.0f);
  p.ClearGrainWindow(GrainWindowId::kBlock);
  ASSERT_TRUE(p.ReadBlockWindow(900, 80, src));
  EXPECT_EQ(p.window(GrainWindowId::kBlock).start, 900);

  struct Case {
    int which, channels;
    double factor;
    int32_t held;
    float at3;  // value 3 of the window read from 1000
  };
  auto read = [&](int which, int64_t start, int32_t channels, double factor) {
    return which == 1 ? p.ReadCorrelationWindow1(start, 64, channels, factor, src)
                      : p.ReadCorrelationWindow2(start, 64, channels, factor, src);
  };
  for (const Case& c : {Case{1, 2, 1.0, 64, 1005.0f}, Case{2, 1, 1.0, 64, 1004.0f}, Case{1, 2, 0.5, 127, 1003.5f},
                        Case{2, 2, 2.0, 32, 1008.0f}}) {
    const GrainWindowId id = c.which == 1 ? GrainWindowId::kCorrelation1 : GrainWindowId::kCorrelation2;
    ASSERT_TRUE(read(c.which, 1000, c.channels, c.factor));
    const GrainWindow& w = p.window(id);
    EXPECT_EQ(w.length, c.held) << c.factor;
    EXPECT_FLOAT_EQ(w.samples[3], c.at3) << c.which << " " << c.channels << " " << c.factor;
    ASSERT_TRUE(read(c.which, 5000, c.channels, 1.0));
    EXPECT_EQ(p.window(id).start, 1000);
    // The other window stays as it was.
    EXPECT_FALSE(p.window(c.which == 1 ? GrainWindowId::kCorrelation2 : GrainWindowId::kCorrelation1).filled);
    p.ClearGrainWindow(id);
  }
  // Clearing the table empties every window.
  ASSERT_TRUE(p.ReadCorrelationWindow1(10, 8, 2, 1.0, src));
  ASSERT_TRUE(p.ReadCorrelationWindow2(10, 8, 2, 1.0, src));
  p.ClearGrainTable();
  for (GrainWindowId id : {GrainWindowId::kBlock, GrainWindowId::kCorrelation1, GrainWindowId::kCorrelation2})
    EXPECT_FALSE(p.window(id).filled);
}

// Source frames up to 1000 read at 0.5 (twice the frames), later ones at 2.
double SlowThenFast(void*, int64_t position) { return position < 1000 ? 0.5 : 2.0; }

TEST(GrainProcessor, AutomatedRatiosResampleFrameByFrame) {
  const GrainRatioReader reader{nullptr, SlowThenFast};
  // 100 frames from 950: the clock stands at 0, 0.5 .. 49 (99 frames) while
  // slow, then at 49.5, 51.5 .. 97.5 (25).
  EXPECT_EQ(VaryingResampledFrames(100, reader, 950), 124);
  EXPECT_EQ(VaryingResampledFrames(100, reader, 0), 199);
  GrainProcessor p;
  ASSERT_TRUE(p.Configure(2, 44100));
  const GrainSource ramp{nullptr, RampRead};
  GrainDescription d;
  d.pitchFactor = 4.0;  // the reader's ratios take its place
  d.pitchReader = &reader;
  ASSERT_EQ(p.AddGrain(Request(950, 0, 100), d, nullptr, ramp), kGrainAdded);
  const Grain& g = p.grain(0);
  EXPECT_EQ(g.length, 124);
  EXPECT_EQ(g.outputEnd, 124);
  EXPECT_FLOAT_EQ(g.data[2 * 10], 955.0f);
  EXPECT_FLOAT_EQ(g.data[2 * 10 + 1], -955.0f);
  EXPECT_FLOAT_EQ(g.data[2 * 110], 950.0f + 49.5f + 2.0f * 11.0f);
  // Capacity limits what is written.
  std::vector<float> in(200, 1.0f), out(2 * 10, 0.0f);
  EXPECT_EQ(ResampleGrainVaryingFloat(100, in.data(), out.data(), 10, reader, 0), 10);
}

TEST(GrainProcessor, StretchStaysInsideItsBuffersForAnyLengthRatioAndStep) {
  // Splices placed near a grain's ends, jumps longer than the grain, steps
  // of one frame: every case writes exactly its length and nothing past it
  // (the sanitizers watch the reads).
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> frames(1, 9000), step(1, 4000);
  std::uniform_real_distribution<double> ratio(0.05, 4.0);
  std::vector<float> work(static_cast<size_t>(GrainStretchWorkFloats(96000)));
  for (int i = 0; i < 300; ++i) {
    const int32_t n = frames(rng), c = step(rng);
    const double r = ratio(rng);
    const int32_t rate = i % 2 ? 44100 : 96000;
    std::vector<float> in(2 * static_cast<size_t>(n));
    for (size_t k = 0; k < in.size(); ++k) in[k] = static_cast<float>(std::sin(0.01 * static_cast<double>(k)));
    const int32_t want = StretchedGrainFrames(n, r);
    std::vector<float> out(2 * static_cast<size_t>(std::max(n, want)) + 2, 7.0f);
    ASSERT_EQ(StretchGrainFloat(n, in.data(), out.data(), rate, r, c, work.data()), want) << n << " " << r << " " << c;
    ASSERT_FLOAT_EQ(out[2 * static_cast<size_t>(want)], 7.0f) << n << " " << r << " " << c;
    for (int32_t k = 0; k < 2 * want; ++k) ASSERT_LE(std::fabs(out[static_cast<size_t>(k)]), 1.0f) << n << " " << r;
  }
}

}  // namespace
