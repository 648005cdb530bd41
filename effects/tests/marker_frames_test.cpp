// The frame set-up of the marker-stretching mode.
#include "effects/tempo/marker_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/compute/grain_helpers.h"
#include "tone_measure.h"

namespace {

using namespace rx::tempo;
using tone_test::Cents;
using tone_test::CrossingFrequency;
using tone_test::Rms;
using tone_test::Tone;

// Checks the marker mode on test tones, first its frame sizes and windows, then the stretched
// sound. The stretching tests share one cycle: a stretch call lays grains into a GrainProcessor up
// to the block's end, WriteGrainsOutputFloat renders that block, and the blocks are joined for
// measuring. A MarkerStretchState carries the write position and the windows from block to block,
// so it belongs to one segment and is prepared before the first call. RunMarker wraps the cycle
// for a whole source; tests that need slots, automation or an end that moves write the loop out.
TEST(MarkerFrames, QualitiesAndHops) {
  struct Case {
    int32_t quality;
    double factor;
    int32_t length, overlap, outputHop, inputHop, grain;
  };
  // The output hop is 2 x length / overlap cut to whole frames, and the grain is 2 x length - 1.
  // The input hop divides the quotient before it is cut: quality 4 at factor 0.5 gives 682.67 /
  // 0.5 = 1365, where 682 / 0.5 would give 1364. Qualities 6 and 9 get the sizes of quality 2. A
  // factor of 5000 would bring the hop down to 512 / 5000, below one frame, so it stops at 1.
  const Case cases[] = {
      {0, 1.0, 256, 6, 85, 85, 511},    {1, 1.0, 512, 6, 170, 170, 1023}, {2, 1.0, 1024, 4, 512, 512, 2047},
      {3, 2.0, 1024, 6, 341, 170, 2047}, {4, 0.5, 2048, 6, 682, 1365, 4095}, {5, 1.25, 4096, 4, 2048, 1638, 8191},
      {6, 1.0, 1024, 4, 512, 512, 2047}, {9, 1.0, 1024, 4, 512, 512, 2047}, {2, 5000.0, 1024, 4, 512, 1, 2047},
  };
  for (const Case& c : cases) {
    MarkerFrames f;
    ASSERT_TRUE(BuildMarkerFrames(&f, c.quality, c.factor)) << c.quality;
    EXPECT_EQ(f.frameLength, c.length) << c.quality;
    EXPECT_EQ(f.overlap, c.overlap) << c.quality;
    EXPECT_EQ(f.outputHop, c.outputHop) << c.quality;
    EXPECT_EQ(f.inputHop, c.inputHop) << c.quality << " " << c.factor;
    EXPECT_EQ(f.grainLength, c.grain) << c.quality;
    EXPECT_EQ(f.analysis.size(), static_cast<size_t>(c.grain));
  }
}

TEST(MarkerFrames, WindowsAreSymmetricAndTheAnalysisSumsToTwo) {
  MarkerFrames f;
  ASSERT_TRUE(BuildMarkerFrames(&f, 0, 1.0));
  const double sum = std::accumulate(f.analysis.begin(), f.analysis.end(), 0.0);
  // A real sine splits its amplitude between two mirrored bins, so a window that sums to 2 lets
  // one bin read the full amplitude.
  EXPECT_NEAR(sum, 2.0, 1e-4);
  // The grain length is odd (511), which gives the window one centre value at half and as many
  // values on either side; i = half compares the two end values.
  for (int32_t i = 1; i <= f.half; ++i) {
    EXPECT_FLOAT_EQ(f.analysis[f.half - i], f.analysis[f.half + i]) << i;
    EXPECT_FLOAT_EQ(f.synthesis[f.half - i], f.synthesis[f.half + i]) << i;
  }
  // The centre is the largest value and the edges fall off.
  EXPECT_GT(f.analysis[f.half], f.analysis[f.half + 40]);
  EXPECT_LT(std::fabs(f.analysis[0]), f.analysis[f.half] * 0.05f);
  // Unchanged quality and factor keep the set-up; a new factor rebuilds it.
  EXPECT_FALSE(BuildMarkerFrames(&f, 0, 1.0));
  EXPECT_TRUE(BuildMarkerFrames(&f, 0, 2.0));
  // The hop before cutting is 2 x 256 / 6 = 85.33, and 85.33 / 2 = 42.67 is cut to 42.
  EXPECT_EQ(f.inputHop, 42);
  // A zero factor is refused with false, the same value as for an unchanged set-up, so the result
  // alone does not tell a failure from nothing to do.
  EXPECT_FALSE(BuildMarkerFrames(&f, 0, 0.0));
}

// Feeds an interleaved stereo vector to the grain reader. The user pointer is the VectorSource
// itself, which holds just a pointer to the samples, so both have to outlive the run.
struct VectorSource {
  const std::vector<float>* samples;
  static int32_t Read(void* user, float* destination, int64_t pos, int32_t n) {
    const auto& v = *static_cast<VectorSource*>(user)->samples;
    const int64_t frames = static_cast<int64_t>(v.size() / 2);
    for (int32_t i = 0; i < n; ++i) {
      // Positions before the first frame or past the last read as zero in both channels, so a
      // grain may reach over either end of the source.
      const int64_t p = pos + i;
      const bool inside = p >= 0 && p < frames;
      destination[2 * i] = inside ? v[static_cast<size_t>(2 * p)] : 0.0f;
      destination[2 * i + 1] = inside ? v[static_cast<size_t>(2 * p + 1)] : 0.0f;
    }
    // The full count is reported even past the end: the caller sees silence there, not a short
    // read.
    return n;
  }
};

// What a run leaves for the checks. The output is interleaved stereo in whole blocks, so it can be
// longer than the end position, which counts frames.
struct MarkerRun {
  std::vector<float> out;
  int64_t end = 0;  // the write position once done
  // Turns false as soon as one call returns anything but kGrainAdded; the run goes on, so callers
  // test it before they trust the sound.
  bool allAdded = true;
};

// The whole source through the mode in blocks of `block` output frames,
// until the segment is done and every frame written.
MarkerRun RunMarker(const std::vector<float>& in, int32_t rate, double ratio, int32_t quality, int64_t block) {
  GrainProcessor grains;
  EXPECT_TRUE(grains.Configure(800, rate));
  MarkerStretchState state;
  EXPECT_TRUE(PrepareMarkerStretch(&state, rate));
  // Slot ends count source frames, so the interleaved size is halved.
  state.slotEnd = static_cast<int64_t>(in.size() / 2);
  state.finalState = true;
  VectorSource vs{&in};
  const GrainSource source{&vs, VectorSource::Read};
  MarkerRun run;
  std::vector<float> chunk;
  // The cap of 40 seconds of output stops the loop should the segment fail to finish; the break
  // below is the normal way out.
  for (int64_t at = 0; at < 40 * rate; at += block) {
    // Grains for a block have to be laid before it is rendered, hence the end passed is at +
    // block. The flag at == 0 marks the first block of the run; later calls go on from the state.
    if (MarkerStretchBlock(grains, source, ratio, at + block, quality, at == 0, &state) != kGrainAdded)
      run.allAdded = false;
    // Cleared for every block, so frames that no grain reaches stay silent and nothing of the
    // block before is heard again.
    chunk.assign(2 * static_cast<size_t>(block), 0.0f);
    grains.WriteGrainsOutputFloat(chunk.data(), at, at + block, 1.0f);
    run.out.insert(run.out.end(), chunk.begin(), chunk.end());
    // Once the state is done, grains already laid may still sound into later blocks, so the loop
    // also waits until none is live; stopping at done alone could cut the tail.
    if (state.done && grains.live() == 0) break;
  }
  run.end = state.writePosition;
  return run;
}

TEST(MarkerStretch, ToneKeepsItsPitchLevelAndTheSegmentLength) {
  // The RMS of a sine with peak 0.5, about 0.354, the reference for the decibel checks.
  const double level = 0.5 / std::sqrt(2.0);
  struct Case {
    int32_t rate;
    double ratio;
    int32_t quality;
  };
  for (const Case& c : {Case{44100, 1.25, 2}, Case{44100, 0.8, 2}, Case{96000, 1.25, 2}, Case{96000, 0.8, 4},
                        Case{48000, 1.6, 0}, Case{44100, 1.0, 5}}) {
    const int64_t frames = c.rate;  // one second
    const std::vector<float> in = Tone(440.0, c.rate, frames, 0.5f);
    // One second at 44100 and ratio 1.25 has to end at exactly 55125 frames.
    const int64_t want = RoundToInt(static_cast<double>(frames) * c.ratio, 0.5);
    const MarkerRun many = RunMarker(in, c.rate, c.ratio, c.quality, 512);
    ASSERT_TRUE(many.allAdded);
    EXPECT_EQ(many.end, want) << c.rate << " " << c.ratio << " " << c.quality;
    // The measurements below index up to want, so a shorter output has to stop the test here.
    ASSERT_GE(static_cast<int64_t>(many.out.size() / 2), want);
    // Sound up to the segment's end and silence after it.
    EXPECT_GT(Rms(many.out, want - 200, want), 0.1) << c.rate << " " << c.ratio;
    EXPECT_EQ(Rms(many.out, want, static_cast<int64_t>(many.out.size() / 2)), 0.0);
    // The pitch is read from the middle three quarters, away from the edges of the segment; 5
    // cents is about 1.3 Hz at 440 Hz.
    EXPECT_NEAR(Cents(CrossingFrequency(many.out, want / 8, want - want / 8, c.rate), 440.0), 0.0, 5.0)
        << c.rate << " " << c.ratio << " " << c.quality;
    // The level holds from the first frame through the last, which takes
    // the rest of the source.
    for (int64_t at = 0; at + c.rate / 50 <= want; at += c.rate / 50) {
      // Each stretch is 20 ms, 8.8 periods of the tone, so the incomplete period moves the RMS by
      // far less than the 1 dB allowed.
      EXPECT_NEAR(20.0 * std::log10(Rms(many.out, at, at + c.rate / 50) / level), 0.0, 1.0)
          << c.rate << " " << c.ratio << " " << c.quality << " at " << at;
    }
    // Long blocks or short ones give the same output, to the bit.
    MarkerRun one = RunMarker(in, c.rate, c.ratio, c.quality, 20000);
    ASSERT_TRUE(one.allAdded);
    EXPECT_EQ(one.end, want);
    // Output comes in whole blocks, so the two runs differ in length: 55125 frames need at least
    // 108 blocks of 512 (55296 frames) or three of 20000 (60000). Past the end both are silent, so
    // trimming or zero padding changes nothing that counts.
    one.out.resize(many.out.size());
    EXPECT_TRUE(one.out == many.out) << c.rate << " " << c.ratio << " " << c.quality;
  }
}

TEST(MarkerStretch, StrongShrinksKeepThePitch) {
  // Frames read further apart than half their transform: the phase advance
  // alone fits several frequencies, a bin's width apart in its aliases.
  struct Case {
    int32_t rate;
    double ratio;
    int32_t quality;
    double frequency;
  };
  // At ratio 1/16 quality 2 steps 512 x 16 = 8192 source frames for a frame length of 1024. The
  // mildest case, 0.3 at quality 0, still steps 85.33 / 0.3 = 284 frames for a length of 256.
  for (const Case& c : {Case{44100, 1.0 / 16, 2, 440.0}, Case{44100, 0.125, 2, 440.0}, Case{44100, 0.2, 2, 440.0},
                        Case{96000, 1.0 / 16, 2, 440.0}, Case{48000, 0.125, 4, 1234.5}, Case{44100, 0.3, 0, 440.0}}) {
    // The source is lengthened by 1 / ratio so that about half a second of output is left to
    // measure: ratio 1/16 at 44100 takes 352800 frames and gives about 22050.
    const std::vector<float> in = Tone(c.frequency, c.rate, static_cast<int64_t>(0.5 * c.rate / c.ratio), 0.5f);
    const MarkerRun run = RunMarker(in, c.rate, c.ratio, c.quality, 512);
    ASSERT_TRUE(run.allAdded);
    // Taken from the run and not predicted, since pitch and level are under test here, not the
    // length.
    const int64_t want = run.end;
    EXPECT_NEAR(Cents(CrossingFrequency(run.out, want / 8, want - want / 8, c.rate), c.frequency), 0.0, 5.0)
        << c.rate << " " << c.ratio << " " << c.quality;
    EXPECT_NEAR(20.0 * std::log10(Rms(run.out, want / 8, want - want / 8) / (0.5 / std::sqrt(2.0))), 0.0, 1.0)
        << c.rate << " " << c.ratio << " " << c.quality;
  }
}

TEST(MarkerStretch, ASourceShorterThanAFrameIsOneGrainOfTheSegmentLength) {
  const std::vector<float> in = Tone(440.0, 44100, 1500, 0.5f);
  {
    // Without a factor nothing is laid.
    GrainProcessor grains;
    ASSERT_TRUE(grains.Configure(10, 44100));
    MarkerStretchState state;
    ASSERT_TRUE(PrepareMarkerStretch(&state, 44100));
    VectorSource vs{&in};
    // kGrainAdded means that nothing failed, not that a grain was laid, which is why the live
    // count is checked as well.
    EXPECT_EQ(MarkerStretchBlock(grains, GrainSource{&vs, VectorSource::Read}, 0.0, 4096, 2, true, &state),
              kGrainAdded);
    EXPECT_EQ(grains.live(), 0);
    // A null state is reported as kGrainNoMemory, the result a caller would get when no state
    // could be made.
    EXPECT_EQ(MarkerStretchBlock(grains, GrainSource{&vs, VectorSource::Read}, 1.0, 4096, 2, true, nullptr),
              kGrainNoMemory);
  }
  for (double ratio : {0.8, 1.25}) {
    const MarkerRun run = RunMarker(in, 44100, ratio, 2, 256);
    // The 1500 frames are fewer than the 2047 of a quality 2 grain, yet the end still follows the
    // ratio: 1200 frames at 0.8 and 1875 at 1.25.
    const int64_t want = RoundToInt(1500 * ratio, 0.5);
    EXPECT_EQ(run.end, want);
    // Nothing laid before it, so it starts at full level.
    EXPECT_GT(std::fabs(run.out[2 * 20]), 0.05f);
    EXPECT_EQ(Rms(run.out, want, static_cast<int64_t>(run.out.size() / 2)), 0.0);
  }
}

TEST(MarkerStretch, SubProcessSlotsWriteTheirSegmentsAndAreFreed) {
  const int32_t rate = 44100;
  const std::vector<float> in = Tone(440.0, rate, 66150, 0.5f);
  const double ratio = 1.25;
  ProcessSlots slots;
  slots.ClearProcessSlots();
  // Source frames: the first segment is 0 to 30000 and the second 30000 to 66150, with no gap or
  // overlap between them.
  const int64_t cut = 30000, end = 66150;
  ProcessSlotStart a;
  a.segmentStart = a.firstPosition = 0;
  a.segmentEnd = cut;
  a.firstOutput = 0;
  a.grainLength = 3300;
  ProcessSlotStart b = a;
  b.segmentStart = b.firstPosition = cut;
  b.segmentEnd = end;
  // 30000 x 1.25 = 37500. The first slot's output end is set to this same value below, so the two
  // segments meet on one output frame.
  b.firstOutput = RoundToInt(cut * ratio, 0.5);
  a.outputEnd = b.firstOutput;
  b.outputEnd = b.firstOutput + RoundToInt((end - cut) * ratio, 0.5);
  // The checks below take the first slot allocated after the clear to be slot 0 and the next to be
  // slot 1.
  ASSERT_TRUE(slots.StartProcessSlot(slots.AllocProcessSlot(), a));
  ASSERT_TRUE(slots.StartProcessSlot(slots.AllocProcessSlot(), b));
  GrainProcessor grains;
  ASSERT_TRUE(grains.Configure(250, rate));
  MarkerStretchState states[2];
  for (MarkerStretchState& st : states) ASSERT_TRUE(PrepareMarkerStretch(&st, rate));
  VectorSource vs{&in};
  const GrainSource source{&vs, VectorSource::Read};
  std::vector<float> out, chunk;
  const int64_t block = 1024;
  for (int64_t at = 0; at < 4 * rate; at += block) {
    for (int i = 0; i < 2; ++i) {
      // States are paired with slots by index and the pairing holds for the whole loop, since a
      // state keeps the progress of its own segment. Both slots lay into one GrainProcessor, which
      // mixes them where they overlap.
      EXPECT_EQ(MarkerStretchSlot(grains, source, ratio, at + block, 2, &slots.slot(i), &states[i]), kGrainAdded);
    }
    chunk.assign(2 * block, 0.0f);
    grains.WriteGrainsOutputFloat(chunk.data(), at, at + block, 1.0f);
    out.insert(out.end(), chunk.begin(), chunk.end());
    // Frees the slots whose segments are written, after the block is rendered; the inUse test that
    // ends the loop depends on it.
    slots.FinishProcessSlots();
    if (slots.slot(0).inUse == 0 && slots.slot(1).inUse == 0 && grains.live() == 0) break;
  }
  EXPECT_EQ(slots.slot(0).inUse, 0);
  EXPECT_EQ(slots.slot(1).inUse, 0);
  // A freed slot keeps its last values until it is used again, so they can still be read here.
  EXPECT_TRUE(slots.slot(0).spectral);
  EXPECT_EQ(slots.slot(0).writePosition, b.firstOutput);
  const int64_t want = b.outputEnd;
  EXPECT_EQ(slots.slot(1).writePosition, want);
  // Each segment runs on by the join, fading out under the next one's start.
  const int32_t join = states[1].joinFade;
  // 66 frames are about 1.5 ms at 44100.
  EXPECT_EQ(join, 66);
  EXPECT_EQ(Rms(out, want + join, static_cast<int64_t>(out.size() / 2)), 0.0);
  EXPECT_NEAR(Cents(CrossingFrequency(out, 2000, want - 2000, rate), 440.0), 0.0, 5.0);
  const double level = 0.5 / std::sqrt(2.0);
  for (int64_t at = 0; at + 882 <= want; at += 882) {
    EXPECT_NEAR(20.0 * std::log10(Rms(out, at, at + 882) / level), 0.0, 1.0) << at;
  }
  // No click where the segments meet: no step between frames much above
  // the tone's own (0.5 x 2 pi x 440 / 44100 = 0.031).
  double step = 0.0;
  // Compares neighbouring frames of the left channel, hence the stride of two samples.
  for (int64_t i = 1; i < want; ++i) step = std::max(step, static_cast<double>(std::fabs(out[2 * i] - out[2 * i - 2])));
  EXPECT_LT(step, 0.04);
  // A free slot is left alone.
  EXPECT_EQ(MarkerStretchSlot(grains, source, ratio, 1 << 20, 2, &slots.slot(5), &states[0]), kGrainAdded);
  EXPECT_EQ(slots.slot(5).writePosition, 0);
}

// Slots prepared for one quality on one scratch lay that quality's windows
// from the scratch, each without a copy of its own, and write the same
// output as slots with windows of their own; a slot asked for another
// quality builds its own.
TEST(MarkerStretch, SlotsOfOneQualityShareItsWindowsAndSoundAsAlone) {
  const int32_t rate = 44100;
  const std::vector<float> in = Tone(330.0, rate, 44100, 0.5f);
  VectorSource vs{&in};
  const GrainSource source{&vs, VectorSource::Read};
  const double ratio = 0.8;
  // Returns nothing, as the ASSERT macros inside it need, and gives its output through the
  // pointer. Slots and grains are made anew per call, so the two runs differ just in the states
  // passed in.
  auto run = [&](MarkerStretchState* states, std::vector<float>* out) {
    ProcessSlots slots;
    slots.ClearProcessSlots();
    ProcessSlotStart a;
    a.segmentStart = a.firstPosition = 0;
    a.segmentEnd = 20000;
    a.firstOutput = 0;
    a.grainLength = 3300;
    ProcessSlotStart b = a;
    b.segmentStart = b.firstPosition = 20000;
    b.segmentEnd = 44100;
    b.firstOutput = a.outputEnd = RoundToInt(20000 * ratio, 0.5);
    b.outputEnd = b.firstOutput + RoundToInt(24100 * ratio, 0.5);
    ASSERT_TRUE(slots.StartProcessSlot(slots.AllocProcessSlot(), a));
    ASSERT_TRUE(slots.StartProcessSlot(slots.AllocProcessSlot(), b));
    GrainProcessor grains;
    ASSERT_TRUE(grains.Configure(250, rate));
    std::vector<float> chunk(2 * 1024);
    // No early break: both runs render the same 87 blocks of 1024, which makes the vectors
    // comparable whole.
    for (int64_t at = 0; at < 2 * rate; at += 1024) {
      for (int i = 0; i < 2; ++i)
        ASSERT_EQ(MarkerStretchSlot(grains, source, ratio, at + 1024, 2, &slots.slot(i), &states[i]), kGrainAdded);
      std::fill(chunk.begin(), chunk.end(), 0.0f);
      grains.WriteGrainsOutputFloat(chunk.data(), at, at + 1024, 1.0f);
      out->insert(out->end(), chunk.begin(), chunk.end());
      slots.FinishProcessSlots();
    }
  };
  MarkerStretchState alone[2], shared[2];
  CRealFFTBank bank;
  MarkerStretchScratch scratch;
  for (MarkerStretchState& st : alone) ASSERT_TRUE(PrepareMarkerStretch(&st, rate));
  // The quality given here has to match the one passed to MarkerStretchSlot (2), or the states
  // would build windows of their own.
  for (MarkerStretchState& st : shared) ASSERT_TRUE(PrepareMarkerStretch(&st, rate, &bank, &scratch, 2));
  std::vector<float> expected, got;
  run(alone, &expected);
  run(shared, &got);
  // Guards the comparison below, which two silent runs would also pass. The range lies inside the
  // 35280 frames of output, 16000 + 19280.
  ASSERT_GT(Rms(expected, 2000, 30000), 0.1);
  EXPECT_EQ(got, expected);
  for (const MarkerStretchState& st : shared) {
    EXPECT_EQ(st.frames.analysisWindow, scratch.windows.analysis.data());
    EXPECT_EQ(st.frames.synthesisWindow, scratch.windows.synthesis.data());
    // A capacity of zero shows that the state's own window was not even allocated, which an empty
    // size would not prove.
    EXPECT_EQ(st.frames.analysis.capacity(), 0u);
  }
  MarkerFrames other;
  // Quality 3 has the same frame length and grain length (2047) as quality 2 and differs in its
  // overlap, so a test on sizes alone would wrongly share the windows.
  ASSERT_TRUE(BuildMarkerFrames(&other, 3, ratio, &scratch.windows));
  EXPECT_EQ(other.analysisWindow, other.analysis.data());
  EXPECT_EQ(other.grainLength, 2047);
  EXPECT_NE(other.analysisWindow, scratch.windows.analysisWindow);
}

// Automation that speeds the second half of a one-second source by 1.5.
double SecondHalfFaster(void*, int64_t source, int32_t) { return source >= 22050 ? 1.5 : 1.0; }

TEST(MarkerStretch, AutomationSetsTheFactorFrameByFrame) {
  const int32_t rate = 44100;
  const std::vector<float> in = Tone(440.0, rate, rate, 0.5f);
  GrainProcessor grains;
  ASSERT_TRUE(grains.Configure(250, rate));
  MarkerStretchState state;
  ASSERT_TRUE(PrepareMarkerStretch(&state, rate));
  state.slotEnd = rate;
  // Asked with a source position, it replaces the ratio of 1.0 that the loop passes in:
  // state.factor ends at 1.5.
  state.automation.mean = SecondHalfFaster;
  VectorSource vs{&in};
  const GrainSource source{&vs, VectorSource::Read};
  std::vector<float> out, chunk;
  for (int64_t at = 0; at < 3 * rate; at += 1024) {
    EXPECT_EQ(MarkerStretchBlock(grains, source, 1.0, at + 1024, 2, at == 0, &state), kGrainAdded);
    chunk.assign(2 * 1024, 0.0f);
    grains.WriteGrainsOutputFloat(chunk.data(), at, at + 1024, 1.0f);
    out.insert(out.end(), chunk.begin(), chunk.end());
    if (state.done && grains.live() == 0) break;
  }
  // The first half as it is, the second 1.5 times as long, the change
  // coming at a frame.
  const double want = 22050 + 1.5 * 22050;
  // The expected end is 22050 + 33075 = 55125. The factor changes at a frame and not at the exact
  // source position, so one and a half output hops (768 frames) are allowed.
  EXPECT_NEAR(static_cast<double>(state.writePosition), want, 1.5 * state.frames.outputHop);
  EXPECT_DOUBLE_EQ(state.factor, 1.5);
  EXPECT_NEAR(Cents(CrossingFrequency(out, 2000, 20000, rate), 440.0), 0.0, 5.0);
  // Starts well after the change near output frame 22050, so the measured stretch holds just the
  // slowed part.
  EXPECT_NEAR(Cents(CrossingFrequency(out, 26000, state.writePosition - 2000, rate), 440.0), 0.0, 5.0);
}

TEST(MarkerStretch, PlayingBlocksAllocateNothingOnceTheGrainBuffersHaveGrown) {
  const int32_t rate = 48000;
  const std::vector<float> in = Tone(440.0, rate, 4 * rate, 0.5f);
  GrainProcessor grains;
  ASSERT_TRUE(grains.Configure(100, rate));
  MarkerStretchState state;
  ASSERT_TRUE(PrepareMarkerStretch(&state, rate));
  state.slotEnd = kUnsetPosition;  // playing: no end in sight
  VectorSource vs{&in};
  const GrainSource source{&vs, VectorSource::Read};
  // Allocated before the probe starts and not cleared between blocks, because the sound is not
  // looked at here.
  std::vector<float> chunk(2 * 512);
  auto block = [&](int64_t at, int32_t quality, double ratio) {
    EXPECT_EQ(MarkerStretchBlock(grains, source, ratio, at + 512, quality, at == 0, &state), kGrainAdded);
    grains.WriteGrainsOutputFloat(chunk.data(), at, at + 512, 1.0f);
  };
  // Once the records in use have their buffers, frames, the vocoder pass
  // and a change of the ratio allocate nothing.
  int64_t at = 0;
  // Forty blocks of warm-up let the grain records get their buffers, which are allowed to allocate
  // on first use.
  for (; at < 40 * 512; at += 512) block(at, 2, 1.25);
  DspAllocProbe probe;
  // The ratio changes at block 80, inside the probed stretch. All 120 blocks take about 32768 +
  // 25600 = 58368 source frames, well within the 192000 there are.
  for (; at < 120 * 512; at += 512) block(at, 2, at < 80 * 512 ? 1.25 : 0.8);
  EXPECT_EQ(probe.Allocations(), 0u);
  // A new quality rebuilds its windows in the room kept for them.
  const float* analysis = state.frames.analysis.data();
  block(at, 5, 0.8);
  // The same address after going from 2047 to 8191 values shows that the room was already large
  // enough for the longer window.
  EXPECT_EQ(state.frames.analysis.data(), analysis);
  EXPECT_EQ(state.frames.grainLength, 8191);
  EXPECT_FALSE(state.done);
}

TEST(MarkerStretch, AnOpenDefaultRunWalksOnUntilItsOutputEndIsSet) {
  const int32_t rate = 44100;
  const std::vector<float> in = Tone(440.0, rate, 3 * rate, 0.5f);
  const double ratio = 0.8;
  ProcessSlots slots;
  slots.ClearProcessSlots();
  ProcessSlotStart run;
  // Segment end and limit move together, here and in the loop, and both count source frames.
  run.segmentEnd = run.limit = 8000;  // decided so far
  run.endOfRun = true;                // the output end stays unset
  run.grainLength = 1000;
  const int index = slots.AllocProcessSlot();
  ASSERT_TRUE(slots.StartProcessSlot(index, run));
  GrainProcessor grains;
  ASSERT_TRUE(grains.Configure(100, rate));
  MarkerStretchState state;
  ASSERT_TRUE(PrepareMarkerStretch(&state, rate));
  VectorSource vs{&in};
  const GrainSource source{&vs, VectorSource::Read};
  std::vector<float> out, chunk;
  const int64_t closeAt = 60000;  // output frame at which the run gets its end
  const int64_t end = 90000, outputEnd = RoundToInt(end * ratio, 0.5);
  for (int64_t at = 0; at < 4 * rate; at += 1000) {
    ProcessSlot& slot = slots.slot(index);
    if (slot.outputEnd == kUnsetPosition) {
      // Each block decides another stretch of the run ahead of its output.
      slot.segmentEnd = slot.limit = std::max<int64_t>(slot.segmentEnd, static_cast<int64_t>((at + 1000) / ratio));
      if (at >= closeAt) {
        slot.segmentEnd = slot.limit = end;
        // 90000 x 0.8 = 72000, still ahead of the block at 60000 in which the end is set, so the
        // run has output left to write after it is closed.
        slot.outputEnd = outputEnd;
        slot.endOfRun = false;
      }
    }
    EXPECT_EQ(MarkerStretchSlot(grains, source, ratio, at + 1000, 2, &slot, &state), kGrainAdded);
    chunk.assign(2 * 1000, 0.0f);
    grains.WriteGrainsOutputFloat(chunk.data(), at, at + 1000, 1.0f);
    out.insert(out.end(), chunk.begin(), chunk.end());
    slots.FinishProcessSlots();
    if (at < closeAt) {
      // While the output end is unset, reaching the end of the decided source must not count as
      // finished, or the slot would be freed in the middle of the run.
      ASSERT_EQ(slots.slot(index).inUse, 1) << "freed while open at " << at;
    }
    if (slots.slot(index).inUse == 0 && grains.live() == 0) break;
  }
  EXPECT_EQ(slots.slot(index).inUse, 0);
  EXPECT_EQ(state.writePosition, outputEnd);
  EXPECT_EQ(Rms(out, outputEnd + state.joinFade, static_cast<int64_t>(out.size() / 2)), 0.0);
  EXPECT_NEAR(Cents(CrossingFrequency(out, 2000, outputEnd - 2000, rate), 440.0), 0.0, 5.0);
}

TEST(MarkerStretch, AnySourceLengthRatioQualityAndBlockEndsAtItsLength) {
  // The fixed seed repeats the same 40 cases on a given standard library, so a failure can be run
  // again.
  std::mt19937 rng(5);
  // Lengths go down to a single frame, shorter than any grain, and quality 6 takes in the fallback
  // to the sizes of quality 2.
  std::uniform_int_distribution<int32_t> length(1, 30000), quality(0, 6);
  std::uniform_int_distribution<int64_t> block(64, 5000);
  std::uniform_real_distribution<double> ratio(0.3, 3.0);
  for (int i = 0; i < 40; ++i) {
    const int32_t n = length(rng), q = quality(rng);
    const double r = ratio(rng);
    const int64_t b = block(rng);
    const std::vector<float> in = Tone(1000.0, 48000, n, 0.5f);
    const MarkerRun run = RunMarker(in, 48000, r, q, b);
    ASSERT_TRUE(run.allAdded);
    const int64_t want = RoundToInt(n * r, 0.5);
    EXPECT_EQ(run.end, want) << n << " " << r << " " << q << " " << b;
    ASSERT_GE(static_cast<int64_t>(run.out.size() / 2), want);
    EXPECT_EQ(Rms(run.out, want, static_cast<int64_t>(run.out.size() / 2)), 0.0) << n << " " << r << " " << q;
    // The tone's own RMS is 0.354, so the bound catches grains that pile up, while a quieter
    // result from very short sources passes.
    EXPECT_LT(Rms(run.out, 0, want), 0.5) << n << " " << r << " " << q;
  }
}

}  // namespace
