// The tempo/pitch engine end to end: every code stretches a tone to the
// length its tempo gives and plays it at the pitch asked for, whatever the
// block size; and the slicing, multi-process and splice pieces on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/compute/grain_helpers.h"
#include "effects/framework/fill_context.h"
#include "effects/tempo/fill_engine.h"
#include "effects/tempo/engine_run.h"
#include "effects/tempo/multi_process.h"
#include "effects/tempo/process_slots.h"
#include "effects/tempo/slice_stretch.h"
#include "effects/tempo/stretched_length.h"
#include "effects/tempo/tempo_engine.h"
#include "engine/core/diagnostic_trace.h"
#include "tone_measure.h"
#include "polyphase_on_every_path.h"

using namespace rx::tempo;

namespace {

using tone_test::Cents;
using tone_test::MedianFrequency;
using tone_test::Tone;

// Plays one block of 64 frames through `context` with no effect to feed it
// (which makes or keeps its engine) and returns the engine.
TempoPitchEngine* PlayEmptyBlock(TAFXFillContext& context, const TempoPitchJob& job) {
  std::vector<float> block(2 * 64);
  (void)ProcessTempoPitchBlock(&context, nullptr, job, reinterpret_cast<uint8_t*>(block.data()), 64 * 8);
  return GetTempoPitchEngine(&context);
}

// The frame after the last one louder than `level`.
int64_t SoundEnd(const std::vector<float>& v, float level) {
  for (int64_t i = static_cast<int64_t>(v.size() / 2) - 1; i >= 0; --i)
    if (std::fabs(v[static_cast<size_t>(2 * i)]) > level) return i + 1;
  return 0;
}

// The longest run of frames quieter than `level` between from and to: a
// steady tone stretched must not fall silent between its grains.
int64_t LongestQuietRun(const std::vector<float>& v, int64_t from, int64_t to, float level) {
  int64_t longest = 0, run = 0;
  for (int64_t i = from; i < to; ++i) {
    run = std::fabs(v[static_cast<size_t>(2 * i)]) < level ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

// Run with each converter path forced: a block-size freedom that held only
// on this machine's path would not hold on most users' processors.
class TempoEngineEndToEndOnPath : public OnPolyphasePath<> {};
RX_ON_EVERY_POLYPHASE_PATH(TempoEngineEndToEndOnPath);

TEST_P(TempoEngineEndToEndOnPath, EveryCodeKeepsLengthAndPitchInAnyBlocks) {
  const int32_t codes[] = {2, 4, 8, 16, 32, 128, 512, 2048};
  const float tempos[] = {0.8f, 1.25f};
  const float pitches[] = {-5.0f, 0.0f, 5.0f};
  for (int32_t rate : {44100, 96000}) {
    const int64_t frames = 2 * rate;  // two seconds of tone, then silence
    const std::vector<float> in = Tone(440.0, rate, frames, 0.5f);
    std::vector<int64_t> beats;  // every half second, for the marker codes
    for (int64_t b = rate / 2; b < frames; b += rate / 2) beats.push_back(b);
    for (int32_t code : codes)
      for (float tempo : tempos)
        for (float pitch : pitches) {
          SCOPED_TRACE(testing::Message() << "code " << code << " tempo " << tempo << " pitch " << pitch << " rate "
                                          << rate);
          TempoPitchJob job;
          job.code = code;
          job.tempo = tempo;
          job.pitch = pitch;
          const int32_t beatCount = static_cast<int32_t>(beats.size());
          const int64_t length = StretchedLength(code, frames, tempo, beatCount);
          const double exact = static_cast<double>(frames) / tempo;
          const StretchCodeInfo* row = FindStretchCode(EffectiveStretchCode(code, beatCount));
          ASSERT_NE(row, nullptr);
          const int64_t rounded = row->rounding == OutputRounding::kNearest ? static_cast<int64_t>(exact + 0.5)
                                                                            : static_cast<int64_t>(exact);
          EXPECT_EQ(length, rounded);
          // Half a second more shows where the sound stops.
          const int64_t total = length + rate / 2;
          std::vector<float> whole(static_cast<size_t>(2 * total)), blocks(static_cast<size_t>(2 * total));
          ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, whole.data(), total,
                                         static_cast<int32_t>(total), beats.data(), beatCount));
          ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, blocks.data(), total, 333, beats.data(),
                                         beatCount));
          EXPECT_TRUE(whole == blocks) << "one block and blocks of 333 differ";
          // The tone ends where the tempo puts its end; the standard code
          // lays its last 8000-frame segment whole, so a tenth of a second
          // either side.
          EXPECT_NEAR(static_cast<double>(SoundEnd(whole, 0.05f)), static_cast<double>(length), 0.1 * rate);
          const double wanted = code == 128 ? 440.0 * tempo : 440.0 * std::exp2(pitch / 12.0);
          EXPECT_NEAR(Cents(MedianFrequency(whole, length / 10, length - length / 10, rate), wanted), 0.0, 5.0);
          // A 440 Hz tone crosses zero every 1.1 ms; a quiet run of 5 ms is
          // a hole in the sound.
          EXPECT_LT(LongestQuietRun(whole, length / 10, length - length / 10, 0.01f), rate / 200);
        }
  }
}

namespace {

// A source whose frames hold their own position (left) and its negative.
int32_t PositionRead(void*, float* destination, int64_t pos, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    destination[2 * i] = static_cast<float>(pos + i);
    destination[2 * i + 1] = -static_cast<float>(pos + i);
  }
  return n;
}

struct LaidGrain {
  int64_t source, output;
  int32_t length, fadeIn, fadeOut;
};

std::vector<LaidGrain> LiveGrains(const GrainProcessor& g) {
  std::vector<LaidGrain> out;
  for (int32_t i = 0; i < g.size(); ++i) {
    const Grain& x = g.grain(i);
    if (x.inUse) out.push_back({x.sourceStart, x.outputStart, x.length, x.fadeIn, x.fadeOut});
  }
  std::sort(out.begin(), out.end(), [](const LaidGrain& a, const LaidGrain& b) { return a.output < b.output; });
  return out;
}

}  // namespace

TEST(SliceStretch, SpliceFindsWhereTheSourceContinuesTheTarget) {
  // Noise has one place only where a stretch of it recurs.
  std::vector<float> candidates(2 * 600 + 1200);
  uint32_t seed = 12345;
  for (float& v : candidates) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(static_cast<int32_t>(seed >> 8) % 2001 - 1000) / 1000.0f;
  }
  const int32_t u = 1200, radius = 600;
  for (int32_t lag : {0, 37, -53, 600, -600, 1, -1}) {
    std::vector<float> target(candidates.begin() + radius + lag, candidates.begin() + radius + lag + u);
    EXPECT_EQ(FindSplice(target.data(), candidates.data(), u, radius), lag);
  }
  const std::vector<float> silent(static_cast<size_t>(u), 0.0f);
  EXPECT_EQ(FindSplice(silent.data(), candidates.data(), u, radius), 0);
  // Without windows there is no lag to find.
  rx::ClearDiagnosticTrace();
  EXPECT_EQ(FindSplice(nullptr, candidates.data(), u, radius), 0);
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "Problem Korrelation");
}

TEST(SliceStretch, PiecesCrossFadeAndKeepTheRatio) {
  struct Case {
    double ratio;
    int32_t grain;
    int64_t end;  // output laid (the table holds 800 grains, none written out)
  } cases[] = {{1.25, 1400, 200000}, {0.8, 1200, 200000}, {1.0, 1000, 200000}, {1.00001, 1000, 200000},
               {1.99, 900, 200000},  {0.61, 1000, 200000}, {0.1, 900, 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    GrainProcessor grains;
    ASSERT_TRUE(grains.Configure(800, 44100));
    SliceScratch scratch;
    ASSERT_TRUE(scratch.Reserve(c.grain));
    SliceJob job;
    job.grains = &grains;
    job.source = GrainSource{nullptr, PositionRead};
    job.scratch = &scratch;
    job.ratio = c.ratio;
    job.grainLength = c.grain;
    ProcessSlot slot;
    slot.leadingTransition = 0;
    const int64_t end = c.end;
    ASSERT_EQ(SliceStretchBlock(job, &slot, end, true), kGrainAdded);
    const std::vector<LaidGrain> laid = LiveGrains(grains);
    ASSERT_GT(laid.size(), 2u);
    EXPECT_EQ(laid[0].source, 0);
    EXPECT_EQ(laid[0].output, 0);
    EXPECT_EQ(laid[0].fadeIn, 0);
    // Pieces cross-fade over a grain, or over a whole splice cycle where
    // that is shorter.
    const int32_t fade = c.ratio < 0.5 ? static_cast<int32_t>(c.grain / (1.0 - c.ratio) * c.ratio) : c.grain;
    for (size_t i = 1; i < laid.size(); ++i) {
      // Each piece starts where the one before fades out, with a fade-in as
      // long; no piece outgrows the plain step.
      EXPECT_EQ(laid[i].output, laid[i - 1].output + laid[i - 1].length - laid[i - 1].fadeOut) << i;
      EXPECT_EQ(laid[i].fadeIn, laid[i - 1].fadeOut) << i;
      EXPECT_NEAR(laid[i - 1].fadeOut, fade, 1) << i;
      EXPECT_LE(laid[i].length, 2 * (c.grain + kPlainPieceStep) + c.grain);
      // The splice moves a piece at most half a grain off the ratio's place.
      const double nominal = static_cast<double>(laid[i].output) / c.ratio;
      EXPECT_NEAR(static_cast<double>(laid[i].source), nominal, c.grain / 2 + c.grain + 2.0) << i;
    }
    if (c.ratio == 1.0) {
      for (const LaidGrain& g : laid) EXPECT_EQ(g.source, g.output);
    }
    EXPECT_GE(slot.writePosition, end);
  }
}

TEST(SliceStretch, ALaneNearUnityPlaysUnspliced) {
  struct Case {
    double ratio;
    bool automation;
    double runs;
  };
  const Case cases[] = {
      {1.02, true, 1.0},   {0.951, true, 1.0},  {1.049, true, 1.0}, {0.95, true, 0.95},
      {1.05, true, 1.05},  {1.3, true, 1.3},    {1.02, false, 1.02},
  };
  for (const Case& c : cases) EXPECT_EQ(AutomatedSliceRatio(c.ratio, c.automation), c.runs) << c.ratio;
}

TEST(MultiProcess, SegmentsStartAtTheirPositionsInSlotsOfTheirOwn) {
  struct Case {
    std::vector<int64_t> positions;
    double ratio;
    int64_t blockEnd;
    int expected;        // result of the block
    int32_t slotsInUse;  // after it
    int32_t skipped;
    bool held = false;   // every slot holds a segment running far past the block
  };
  std::vector<int64_t> dense;  // a position every 100 frames
  for (int64_t p = 100; p < 5000; p += 100) dense.push_back(p);
  const Case cases[] = {
      // Segments between positions, each started at its own place.
      {{10000, 30000, 44000}, 1.25, 60000, kGrainAdded, 4, 0},
      // No positions: one default run in 8000-frame steps.
      {{}, 0.8, 60000, kGrainAdded, 1, 0},
      // More segments in one block than slots (40 and 32): the running ones
      // are carried to the block end and free their slots, none is left out.
      {dense, 1.0, 4000, kGrainAdded, 20, 0},
      {dense, 1.25, 4000, kGrainAdded, 12, 0},
      // Segments that overlap in every slot: the new ones are left out, the
      // held ones go on.
      {{10000, 30000, 44000}, 1.25, 60000, kNoFreeSlot, kProcessSlotCount, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.positions.size());
    GrainProcessor grains;
    ASSERT_TRUE(grains.Configure(800, 44100));
    SliceScratch scratch;
    ASSERT_TRUE(scratch.Reserve(4000));
    ProcessSlots slots;
    slots.InitProcessSlots(ProcessSlot{});
    MultiProcessJob job;
    job.slice.grains = &grains;
    job.slice.source = GrainSource{nullptr, PositionRead};
    job.slice.scratch = &scratch;
    job.slice.ratio = c.ratio;
    job.slice.grainLength = 1000;
    job.longGrain = 2000;
    job.shortGrain = 1000;
    std::vector<int64_t> positions = c.positions;
    positions.push_back(0);
    job.positions = positions.data();
    job.count = static_cast<int32_t>(positions.size());
    for (int i = 0; c.held && i < kProcessSlotCount; ++i) {
      ProcessSlotStart start;
      start.segmentStart = start.firstPosition = 0;
      start.segmentEnd = start.limit = 1000000;
      start.outputEnd = 1250000;
      start.grainLength = 2000;
      ASSERT_TRUE(slots.StartProcessSlot(slots.AllocProcessSlot(), start));
    }
    MultiProcessState state;
    EXPECT_EQ(MultiProcessBlock(job, slots, &state, c.blockEnd, true), c.expected);
    int32_t inUse = 0;
    for (int i = 0; i < kProcessSlotCount; ++i) inUse += slots.slot(i).inUse;
    EXPECT_EQ(inUse, c.slotsInUse);
    EXPECT_EQ(state.skipped, c.skipped);
    if (c.held) {
      EXPECT_STREQ(rx::LastDiagnosticTrace(), "Alle Prozesse belegt");
      // Processing went on: every held segment is laid up to the block end.
      for (int i = 0; i < kProcessSlotCount; ++i) EXPECT_GE(slots.slot(i).writePosition, c.blockEnd) << i;
      continue;
    }
    // The first piece of every segment comes from its position, at the
    // position's stretched place.
    const std::vector<LaidGrain> laid = LiveGrains(grains);
    int64_t output = 0, previous = 0;
    for (int64_t p : c.positions) {
      const int64_t at = output + RoundToInt(static_cast<double>(p - previous) * c.ratio, 0.5);
      if (at >= c.blockEnd) break;
      output = at;
      previous = p;
      const bool found = std::any_of(laid.begin(), laid.end(),
                                     [&](const LaidGrain& g) { return g.source == p && g.output == output; });
      EXPECT_TRUE(found) << p;
    }
    if (c.positions.empty()) {
      EXPECT_EQ(state.write % RoundToInt(8000 * c.ratio, 0.5), 0);
    }
  }
}

TEST(TempoEngineSetUp, EachCodeRunsItsModeWithItsRatios) {
  struct Case {
    int32_t code;
    int32_t beats;  // the source announces
    float tempo, pitch;
    int32_t runCode, mode, grainSlots;
    double speedRatio, resampleRatio, stretchRatio;
    int32_t longGrain, shortGrain;
    bool longTransition = false;
    int32_t rate = 44100;
    uint32_t jobFlags = 0;
  };
  const float nudged = 1.00001f;  // tempo 1 at pitch 0 must not stand still
  const Case cases[] = {
      {2, 1, 1.25f, 0.0f, 8, 1, 100, 0.8, 1.0, 0.8, 2200, 1200},  // one beat: slices as code 8
      {2, 2, 1.25f, 0.0f, 2, 4, 800, 0.8, 1.0, 0.8, 2200, 1200},
      {4, 0, 0.8f, 0.0f, 4, 0, 100, 1.25, 1.0, 1.25, 1000, 1000},
      {8, 0, 1.0f / 1.3f, 0.0f, 8, 1, 100, 1.3, 1.0, 1.3, 3700, 1400},
      {8, 0, 1.0f / 1.3f, 0.0f, 8, 1, 100, 1.3, 1.0, 1.3, 8054, 3047, false, 96000},  // grains follow the rate
      {32, 0, 1.25f, 0.0f, 32, 4, 250, 0.8, 1.0, 0.8, 1034, 1034, false, 48000},
      {8, 0, 0.8f, 12.0f, 8, 1, 100, 1.25, 0.5, 2.5, 900, 900},
      {8, 0, 1.0f, 0.0f, 8, 1, 100, nudged, 1.0, nudged, 1400, 1000},
      {16, 0, 0.8f, 0.0f, 16, 3, 800, 1.25, 1.0, 1.25, 1000, 1000},
      {32, 0, 1.25f, 0.0f, 32, 4, 250, 0.8, 1.0, 0.8, 950, 950},  // short grains unless long transitions
      {32, 0, 1.25f, 0.0f, 32, 4, 250, 0.8, 1.0, 0.8, 2200, 1200, true},
      // The source object's long-transition hint does what the flag does.
      {32, 0, 1.25f, 0.0f, 32, 4, 250, 0.8, 1.0, 0.8, 2200, 1200, false, 44100, kJobFlagLongTransition},
      {2048, 0, 1.25f, 0.0f, 2048, 4, 800, 0.8, 1.0, 0.8, 2200, 1200, false, 44100, kJobFlagLongTransition},
      {2048, 0, 1.25f, 0.0f, 2048, 4, 800, 0.8, 1.0, 0.8, 950, 950, false, 44100, kJobFlagPlayStarted},
      {128, 0, 2.0f, 3.0f, 128, 1, 100, 0.5, 0.5, 1.0, 1000, 1000},  // the stage alone changes the speed
      {512, 0, 0.8f, 0.0f, 512, 2, 500, 1.25, 1.0, 1.25, 1000, 1000},
      {2048, 0, 1.25f, -12.0f, 2048, 4, 800, 0.8, 2.0, 0.4, 950, 950},
      // A tempo of 0 means none; 20 is held at each code's limit.
      {8, 0, 0.0f, 0.0f, 8, 1, 100, nudged, 1.0, nudged, 1400, 1000},
      {4, 0, 20.0f, 0.0f, 4, 0, 100, 0.25, 1.0, 0.25, 900, 900},
      {128, 0, 20.0f, 0.0f, 128, 1, 100, 0.1, 0.1, 1.0, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " beats " << c.beats << " tempo " << c.tempo << " rate "
                                    << c.rate);
    TAFXFillContext context;
    context.beatCount = c.beats;
    TempoPitchJob job;
    job.code = c.code;
    job.tempo = c.tempo;
    job.pitch = c.pitch;
    job.longTransition = c.longTransition;
    job.sampleRate = c.rate;
    job.jobFlags = c.jobFlags;
    std::vector<float> block(2 * 256);
    // Without an effect there is no input: the block fails, the set-up stands.
    EXPECT_EQ(ProcessTempoPitchBlock(&context, nullptr, job, reinterpret_cast<uint8_t*>(block.data()), 256 * 8), -1);
    const TempoPitchEngine* e = GetTempoPitchEngine(&context);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->runCode, c.runCode);
    EXPECT_EQ(e->mode, c.mode);
    EXPECT_EQ(e->grainSlots, c.grainSlots);
    EXPECT_EQ(e->grainTable.size(), c.grainSlots);
    EXPECT_FLOAT_EQ(static_cast<float>(e->speedRatio), static_cast<float>(c.speedRatio));
    EXPECT_FLOAT_EQ(static_cast<float>(e->resampleRatio), static_cast<float>(c.resampleRatio));
    EXPECT_NEAR(e->stretchRatio, c.stretchRatio, 1e-6);
    EXPECT_EQ(e->grains.longLength, c.longGrain);
    EXPECT_EQ(e->grains.shortLength, c.shortGrain);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; }));
    FreeFillContextEngine(&context);
  }
}

TEST(TempoEngineSetUp, NeutralBlocksClearTheActiveFlagAfterTen) {
  TAFXFillContext context;
  TempoPitchJob job;
  job.code = 8;
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(PlayEmptyBlock(context, job)->active, n <= 10) << n;
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "Pitchfaktor falsch");
  job.pitch = 1.0f;  // a change wakes it at once
  EXPECT_TRUE(PlayEmptyBlock(context, job)->active);
  FreeFillContextEngine(&context);
}

TEST(TempoEngineEndToEnd, ExtremeFactorsKeepPitchAndLevel) {
  // Two octaves against the fastest or slowest tempo: splice cycles far
  // shorter or longer than a grain, alone and in multi-process segments.
  struct Case {
    int32_t code;
    float tempo, pitch;
  } cases[] = {{8, 4.0f, -24.0f}, {8, 0.25f, 24.0f}, {32, 4.0f, -24.0f}, {32, 0.25f, 24.0f}, {8, 4.0f, 0.0f},
               {8, 0.25f, 0.0f}, {2048, 4.0f, -24.0f}, {2048, 4.0f, 24.0f}, {2048, 0.25f, -24.0f},
               {2048, 0.25f, 24.0f}};
  const int32_t rate = 44100;
  const int64_t frames = 4 * rate;
  const std::vector<float> in = Tone(440.0, rate, frames, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " tempo " << c.tempo << " pitch " << c.pitch);
    TempoPitchJob job;
    job.code = c.code;
    job.tempo = c.tempo;
    job.pitch = c.pitch;
    const int64_t length = std::min<int64_t>(StretchedLength(c.code, frames, c.tempo), 4 * rate);
    std::vector<float> out(static_cast<size_t>(2 * length));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, out.data(), length));
    const double wanted = 440.0 * std::exp2(c.pitch / 12.0);
    EXPECT_NEAR(Cents(MedianFrequency(out, length / 10, length - length / 10, rate), wanted), 0.0, 5.0);
    double sum = 0.0;
    for (int64_t i = length / 10; i < length - length / 10; ++i) sum += static_cast<double>(out[2 * i]) * out[2 * i];
    const double rms = std::sqrt(sum / static_cast<double>(length - 2 * (length / 10)));
    EXPECT_NEAR(20.0 * std::log10(rms / (0.5 / std::sqrt(2.0))), 0.0, 1.5);
  }
}

TEST(TempoEngineSetUp, AResizeFollowsThePlayBufferAndStartsAfresh) {
  TAFXFillContext context;
  TempoPitchJob job;
  job.code = 8;
  job.tempo = 1.25f;
  TempoPitchEngine* e = PlayEmptyBlock(context, job);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->ring->fresh());
  const int32_t before = GetPlayBufferSize();
  SetPlayBufferSize(2 * before);
  EXPECT_TRUE(ResizeEngineRingBuffer(&context));
  EXPECT_EQ(GetTempoPitchEngine(&context), e);
  EXPECT_EQ(e->ring->capacity(), 70000 + 2 * before);
  EXPECT_TRUE(e->ring->fresh());
  SetPlayBufferSize(before);
  FreeFillContextEngine(&context);
}

TEST(TempoEngineSetUp, AFreshRunForgetsTheMarkersOfTheLast) {
  TAFXFillContext context;
  TempoPitchJob job;
  job.code = 2;
  job.tempo = 0.8f;
  TempoPitchEngine* e = PlayEmptyBlock(context, job);
  ASSERT_NE(e, nullptr);
  // The last play handed on beats up to the full list.
  for (int32_t i = 0; i < RingMarkerSink::kLimit; ++i) e->markers->beats[i] = 11025 * (i + 1);
  e->markers->beatCount = RingMarkerSink::kLimit;
  e->markers->barCount = 3;
  e->markers->overflow = true;
  EXPECT_TRUE(ResizeEngineRingBuffer(&context));
  ASSERT_EQ(PlayEmptyBlock(context, job), e);
  EXPECT_FALSE(e->ring->fresh());
  EXPECT_EQ(e->markers->beatCount, 0);
  EXPECT_EQ(e->markers->barCount, 0);
  EXPECT_FALSE(e->markers->overflow);
  FreeFillContextEngine(&context);
}

TEST(TempoEngineRun, TheOutputStageIsAskedForEnoughNeverLess) {
  struct Case {
    double ratio;
    int32_t frames, drift, delay;
    bool first;
    int64_t held;  // frames the stage's FIFO holds already
    int32_t expected;
  } cases[] = {
      {0.5, 1024, 5, 0, false, 10, 2053},     // frames / ratio + drift
      {0.5, 1024, -2, 0, false, 0, 2053},     // a low drift would leave the FIFO short
      {0.5, 1024, 5, 64, true, 0, 2181},      // the first block also covers the converter's delay
      {2.0, 1024, 5, 0, false, 600, 517},
      {2.0, 1024, -2, 0, false, 4000, 510},   // a full FIFO takes what the drift says
      {1.0, 1024, 5, 0, false, 0, 1029},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StageInputLength(c.ratio, c.frames, c.drift, c.delay, c.first, c.held), c.expected)
        << c.ratio << " " << c.drift << " " << c.held;
}

TEST(SliceStretch, OnsetsArePlayedOnceWholeAndInPlace) {
  const std::vector<int64_t> onsets = {20000, 45000, 45900, 90000, 0};
  for (double ratio : {1.25, 0.8, 1.6, 0.66}) {
    SCOPED_TRACE(ratio);
    GrainProcessor grains;
    ASSERT_TRUE(grains.Configure(800, 44100));
    SliceScratch scratch;
    ASSERT_TRUE(scratch.Reserve(1400));
    SliceJob job;
    job.grains = &grains;
    job.source = GrainSource{nullptr, PositionRead};
    job.scratch = &scratch;
    job.ratio = ratio;
    job.grainLength = 1200;
    job.positions = onsets.data();
    job.positionCount = static_cast<int32_t>(onsets.size());
    ProcessSlot slot;
    ASSERT_EQ(SliceStretchBlock(job, &slot, 150000, true), kGrainAdded);
    const std::vector<LaidGrain> laid = LiveGrains(grains);
    for (int64_t p : {int64_t{20000}, int64_t{45000}, int64_t{90000}}) {
      // Every piece that holds the onset puts it at one and the same place
      // (a splice over it would double it or drop it), near where the
      // ratio puts it.
      std::vector<int64_t> places;
      for (const LaidGrain& g : laid)
        if (p >= g.source && p < g.source + g.length) places.push_back(g.output + (p - g.source));
      ASSERT_FALSE(places.empty()) << p;
      for (int64_t at : places) EXPECT_EQ(at, places[0]) << p;
      EXPECT_NEAR(static_cast<double>(places[0]), p * ratio, job.grainLength) << p;
    }
  }
}

TEST_P(TempoEngineEndToEndOnPath, TheVarispeedCodeReadsUpToTenTimesFasterWithoutGaps) {
  // Code 128 changes the speed in its output stage alone; at its fastest a
  // pass of output reads ten times its length of stretched frames, more
  // than a block buffer holds. Blocks of any size give the same output,
  // with the tone everywhere and at the pitch the speed gives.
  const int32_t rate = 44100;
  const int64_t frames = 12 * rate;
  const std::vector<float> in = Tone(110.0, rate, frames, 0.5f);
  for (float tempo : {6.5f, 8.0f, 10.0f}) {
    SCOPED_TRACE(tempo);
    TempoPitchJob job;
    job.code = 128;
    job.tempo = tempo;
    const int64_t length = StretchedLength(128, frames, tempo);
    std::vector<float> big(static_cast<size_t>(2 * length)), small(static_cast<size_t>(2 * length));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, big.data(), length, 4096));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, small.data(), length, 7));
    EXPECT_TRUE(big == small) << "blocks of 4096 and of 7 differ";
    EXPECT_LT(LongestQuietRun(big, length / 10, length - length / 10, 0.01f), rate / 200);
    EXPECT_NEAR(Cents(MedianFrequency(big, length / 10, length - length / 10, rate), 110.0 * tempo), 0.0, 5.0);
  }
}

TEST(TempoEngineRun, MoreBeatsThanTheEngineKeepsFailTheBlock) {
  // A beat every 100 frames fills the engine's beat list before the input
  // ends; the blocks after that are refused with silence rather than
  // stretched by a list that stopped short.
  const int32_t rate = 44100;
  const int64_t frames = 100 * (RingMarkerSink::kLimit + 1000);
  const std::vector<float> in = Tone(440.0, rate, frames, 0.5f);
  std::vector<int64_t> beats;
  for (int64_t b = 1; b < frames; b += 100) beats.push_back(b);
  std::vector<int64_t> few(beats.begin(), beats.begin() + 100);
  struct Case {
    const std::vector<int64_t>* beats;
    bool ok;
  } cases[] = {{&few, true}, {&beats, false}};
  for (const Case& c : cases) {
    TempoPitchJob job;
    job.code = 2;
    job.tempo = 0.8f;
    const int64_t length = StretchedLength(2, frames, 0.8f, static_cast<int32_t>(c.beats->size()));
    std::vector<float> out(static_cast<size_t>(2 * length));
    EXPECT_EQ(StretchInterleaved(in.data(), frames, rate, job, out.data(), length, 4096, c.beats->data(),
                                 static_cast<int32_t>(c.beats->size())),
              c.ok)
        << c.beats->size();
  }
}

TEST(TempoEngineRun, AtTheDataEndTheFinalStateStartsTheStreamOver) {
  // Half a second of 440 Hz, then half a second of 660 Hz, and the data
  // ends. The codes whose grain mode is not slicing run in the final state:
  // they play the source again from its start; the others fall silent.
  struct Case {
    int32_t code;
    float tempo;
    bool loops;
  };
  const Case cases[] = {
      {4, 0.8f, true}, {4, 1.25f, true}, {512, 0.8f, true}, {512, 1.25f, true},
      {8, 0.8f, false}, {2048, 1.25f, false},
  };
  const int32_t rate = 44100;
  const int64_t half = rate / 2;
  std::vector<float> in = Tone(440.0, rate, half, 0.5f);
  const std::vector<float> second = Tone(660.0, rate, half, 0.5f);
  in.insert(in.end(), second.begin(), second.end());
  const int64_t frames = 2 * half;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " tempo " << c.tempo);
    TempoPitchJob job;
    job.code = c.code;
    job.tempo = c.tempo;
    const int64_t length = StretchedLength(c.code, frames, c.tempo);
    const int64_t total = 2 * length + rate / 2;
    std::vector<float> out(static_cast<size_t>(2 * total)), blocks(static_cast<size_t>(2 * total));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, out.data(), total, static_cast<int32_t>(total),
                                   nullptr, 0, frames));
    ASSERT_TRUE(StretchInterleaved(in.data(), frames, rate, job, blocks.data(), total, 500, nullptr, 0, frames));
    EXPECT_TRUE(out == blocks) << "one block and blocks of 500 differ";
    // The first pass as without the marker.
    EXPECT_NEAR(Cents(MedianFrequency(out, length / 10, length * 4 / 10, rate), 440.0), 0.0, 5.0);
    EXPECT_NEAR(Cents(MedianFrequency(out, length * 6 / 10, length * 9 / 10, rate), 660.0), 0.0, 5.0);
    if (c.loops) {
      // The second pass: 440 Hz again, then 660, without holes.
      EXPECT_NEAR(Cents(MedianFrequency(out, length * 12 / 10, length * 14 / 10, rate), 440.0), 0.0, 10.0);
      EXPECT_NEAR(Cents(MedianFrequency(out, length * 16 / 10, length * 19 / 10, rate), 660.0), 0.0, 10.0);
      EXPECT_LT(LongestQuietRun(out, length * 11 / 10, length * 19 / 10, 0.01f), rate / 200);
    } else {
      EXPECT_NEAR(static_cast<double>(SoundEnd(out, 0.05f)), static_cast<double>(length), 0.1 * rate);
    }
  }
}
