// Frame layouts, buffers, delay lines, block transfer and the life cycle of
// the DSP engine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/delay_lines.h"
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/frame_layout.h"
#include "effects/compute/fft_helpers.h"
#include "platform/dsp/shared_fft.h"

namespace {

// Plays the effect an engine serves. The tests set the block size and the number of channels it
// delivers, and read back which updates the engine asked for. The buffers it hands out are its own
// vectors, so they hold only while the link lives and no larger fill resizes them.
class FakeLink : public EngineEffectLink {
 public:
  int32_t blockSamples = 0;
  int32_t channelsDelivered = 1;
  std::vector<float> floats;
  std::vector<int16_t> words;
  std::vector<uint32_t> reasons;
  int32_t GetEffectBlockSamples() override { return blockSamples; }
  bool ReadFillInput(int32_t samples, int32_t bytesPerSample, bool, ChannelBufferSet* out) override {
    // Resizing to the present size keeps the values a test put in beforehand; a larger request
    // would add zeros behind them. Both vectors are sized whichever format is asked for.
    floats.resize(static_cast<size_t>(samples));
    words.resize(static_cast<size_t>(samples));
    out->count = channelsDelivered;
    // Every delivered channel points to the same vector, chosen by the sample width: 4 bytes give
    // the floats, any other width the words.
    for (int32_t c = 0; c < channelsDelivered; ++c)
      out->channels[c] = bytesPerSample == 4 ? static_cast<void*>(floats.data()) : static_cast<void*>(words.data());
    return true;
  }
  void RequestEngineUpdate(uint32_t reason) override { reasons.push_back(reason); }
};

// Exits with the number of the first check that failed, 0 when all held.
[[noreturn]] void CheckAnEngineMakesTheSharedOrdersOfItsFrame() {
  {
    // Order k belongs to a transform of 2^k points, so 2048 is order 11. The block destroys this
    // engine before the next is made, but its shared orders stay for the process.
    CDSPEngine engine(3, 1, 0, 2048);
    for (int set : {0, 1})
      if (SharedFFTSpec(set, 0) == nullptr || SharedFFTSpec(set, 11) == nullptr) std::_Exit(1);
    // Both sets have to stop at the engine's own order. An order made here in advance would also
    // spoil the checks below, which rely on 12 and 13 not being there yet.
    for (int order = 12; order <= kSharedFFTMaxOrder; ++order)
      if (SharedFFTSpec(0, order) != nullptr || SharedFFTSpec(1, order) != nullptr) std::_Exit(2);
  }
  // A frame length between two orders takes the larger.
  CDSPEngine uneven(3, 1, 0, 3000);
  // 3000 lies between 2048 (order 11) and 4096 (order 12), so order 12 is made. Order 13 must
  // still be absent, as the next step shows it being made at first use.
  if (SharedFFTSpec(0, 12) == nullptr || SharedFFTSpec(0, 13) != nullptr) std::_Exit(3);
  // A larger transform through the helpers the engine uses makes its order
  // at first use and transforms: an impulse at 1 gives cos and -sin.
  std::vector<float> data(8194, 0.0f);
  data[1] = 1.0f;
  // The buffer has two floats more than the 8192 points, because the result holds 4097 pairs of
  // real and imaginary part, bins 0 to 4096.
  if (RealFFTForward(data.data(), 8192, 0, 0) != 0 || SharedFFTSpec(0, 13) == nullptr) std::_Exit(4);
  const double w = 2.0 * M_PI / 8192;
  // The bins include both ends: bin 0 gives 1 and 0, and bin 4096, where the angle is pi, gives -1
  // and 0 in the last pair of the buffer.
  for (int k : {0, 1, 100, 4096})
    if (std::fabs(data[2 * k] - std::cos(w * k)) > 1e-5 || std::fabs(data[2 * k + 1] + std::sin(w * k)) > 1e-5)
      std::_Exit(5);
  // Ends the child at once, without running the destructor of the engine still alive; code 0 is
  // what the parent waits for.
  std::_Exit(0);
}

// In a fresh process: the sets are made once for the process.
TEST(DspEngineLife, AnEngineMakesTheSharedTransformOrdersOfItsFrameAndNoMore) {
  // The threadsafe style starts the test binary anew for the child. A plain fork would inherit the
  // shared orders that earlier tests in this process had made, and the checks for absent orders
  // would fail.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckAnEngineMakesTheSharedOrdersOfItsFrame(), ::testing::ExitedWithCode(0), "");
}

// A frame length set after the engine was made (a dialog's FFT size, the
// noise analysis) makes its order there, before the blocks transform.
[[noreturn]] void CheckANewFrameLengthMakesItsOrder() {
  CDSPEngine engine(3, 1, 0, 2048);
  // Order 12 must be absent at the start, or the later check could not tell what the new frame
  // length made.
  if (SharedFFTSpec(0, 11) == nullptr || SharedFFTSpec(0, 12) != nullptr) std::_Exit(1);
  // 16384 is 2^14, so order 14 has to be there in both sets as soon as this call returns, before
  // any transform asks for it, and order 15 must not be.
  engine.SetFFTLength(16384);
  for (int set : {0, 1})
    if (SharedFFTSpec(set, 14) == nullptr || SharedFFTSpec(set, 15) != nullptr) std::_Exit(2);
  if (engine.FFTLength() != 16384) std::_Exit(3);
  std::_Exit(0);
}

TEST(DspEngineLife, ANewFrameLengthMakesTheSharedOrdersOfThatFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckANewFrameLengthMakesItsOrder(), ::testing::ExitedWithCode(0), "");
}

// Follows a quality setting through to its frame mode, its layout and the latency reported for it,
// for a frame of 2048.
TEST(DspFrames, QualityModeLayoutGeometryAndLatency) {
  struct ModeCase {
    int32_t quality, mode, layout;
  } modes[] = {{0, 3, 3}, {2, 3, 3}, {7, 3, 3}, {9, 3, 3}, {10, 3, 3}, {-3, 3, 3},
               {1, 8, 2}, {15, 15, 16}, {16, 16, 15}, {3, 7, 7}, {8, 9, 9}};
  // Several qualities, a negative one among them, fall back to mode 3. Mode and layout numbers are
  // not the same thing: mode 8 uses layout 2, and modes 15 and 16 use each other's number.
  for (const ModeCase& c : modes) {
    SCOPED_TRACE(c.quality);
    EXPECT_EQ(MapQualityToEngineMode(c.quality), c.mode);
    EXPECT_EQ(MapFrameModeToLayout(MapQualityToEngineMode(c.quality)), c.layout);
  }
  // A mode without a layout answers -1 and is not given a default.
  EXPECT_EQ(MapFrameModeToLayout(1), -1);

  struct LayoutCase {
    int32_t mode, span, hop, rings;
  } layouts[] = {{3, 2048, 683, 8}, {10, 3071, 1536, 6}, {5, 8191, 1170, 16}, {4, 2047, 512, 4}, {11, 2048, 512, 4}};
  // Mode 3 moves on by a third of the frame, 2048 / 3 = 682.67, rounded up to 683. Rounding down
  // would give 682 and leave the three hops short of a frame.
  for (const LayoutCase& c : layouts) {
    SCOPED_TRACE(c.mode);
    FrameLayoutGeometry g;
    ASSERT_TRUE(ComputeFrameLayout(c.mode, 2048, &g));
    EXPECT_EQ(g.span, c.span);
    EXPECT_EQ(g.hop, c.hop);
    EXPECT_EQ(g.ringBlocks, c.rings);
  }

  // For modes 3 and 4 the delay is the frame less the hop of the table above: 2048 - 683 = 1365
  // and 2048 - 512 = 1536.
  struct DelayCase {
    int32_t mode, delay;
  } delays[] = {{3, 1365}, {2, 2048}, {7, 4096}, {4, 1536}, {9, 1792}, {10, 0}, {5, 0}};
  for (const DelayCase& c : delays) {
    SCOPED_TRACE(c.mode);
    // All four start at -1, so a result the call did not write cannot pass for a valid one, such
    // as the delay of 0 in modes 10 and 5.
    int32_t d = -1, s = -1, s2 = -1, p = -1;
    ASSERT_TRUE(GetFrameGeometry(c.mode, 2048, &d, &s, &s2, &p));
    EXPECT_EQ(d, c.delay);
    EXPECT_GE(p, 1);  // layout 5 too: a latency never divides by 0
  }
  int32_t d = 0, s = 0, s2 = 0, p = 0;
  // Mode 0 has no geometry; the call says so by its result.
  EXPECT_FALSE(GetFrameGeometry(0, 2048, &d, &s, &s2, &p));

  struct LatencyCase {
    int32_t quality;
    bool record, align, offline;
    int32_t answer, output;
  } latencies[] = {
      {0, false, false, false, 4096, 0},  {3, false, false, false, 8192, 0},
      {0, true, true, false, 4608, 5120}, {0, true, true, true, 4096, 4096},
      {0, true, false, false, 4096, 4096}, {5, false, false, false, 8192, 0},
  };
  // Alignment adds the effect's block to a live latency, once to the answer and twice to the
  // output: 4096 + 512 = 4608 and 4096 + 2 * 512 = 5120. Offline, or without the alignment
  // request, both stay at 4096.
  for (const LatencyCase& c : latencies) {
    SCOPED_TRACE(c.quality);
    EngineLatencyRecord r;
    r.alignRequest = c.align ? 1 : 0;
    r.blockA = r.blockB = 512;
    // The record may be null; then the answer is the only result. When it is given, its input
    // latency equals the answer.
    EXPECT_EQ(GetEngineLatency(c.quality, 2048, c.record ? &r : nullptr, c.offline), c.answer);
    if (c.record) {
      EXPECT_EQ(r.outputLatency, c.output);
      EXPECT_EQ(r.inputLatency, c.answer);
    }
  }
}

// Sets up the stage for different qualities and checks the windows by their sum and their
// position, then the growth of the rings and the change report of the mode.
TEST(DspFrames, SetupBuildsWindowsOfEveryKind) {
  struct Case {
    // A negative sum marks the case that has no window sum to check; its scale and gain are
    // compared instead.
    int32_t quality, variant, halfSpan;
    float analysisSum;
  } cases[] = {{0, 0, 1023, 2.0f}, {10, 0, 1023, 2.0f}, {1, 4, 2048, 2.0f}, {11, 0, 2048, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    CDSPEngine e(2, 1, 0, 2048);
    e.SetEngineMode(c.quality);
    ASSERT_EQ(e.SetupFFTMode(e.FrameMode(), c.variant), 1);
    FFTStage* s = e.Stage();
    // A half span of 0 means that the stage is described by its whole span, so that is compared
    // then.
    EXPECT_EQ(s->analysisHalfSpan == 0 ? s->span : s->analysisHalfSpan, c.halfSpan);
    if (c.analysisSum > 0) {
      double sum = 0;
      // The pointer stands at the middle of the window, so negative indices are valid: a half span
      // of 1023 covers -1023 to 1023, which is 2047 values.
      const float* a = s->analysisCentre;
      for (int i = -s->analysisHalfSpan; i <= s->analysisHalfSpan; ++i) sum += a[i];
      EXPECT_NEAR(sum, c.analysisSum, 1e-3);
      EXPECT_EQ(s->analysisPosition, s->analysisHalfSpan + 1);
    } else {
      EXPECT_FLOAT_EQ(s->shortTimeScale, 4.0f / 2048.0f);
      EXPECT_FLOAT_EQ(s->gain, 0.6666667f);
    }
  }
  {
    // A layout with larger rings makes them anew; a smaller one keeps them.
    CDSPEngine g(2, 1, 0, 2048);
    // Mode 3 needs 8 blocks of 2048 and mode 7 needs 16. Mode 4 would do with 4 but keeps the 16
    // it finds, so switching back and forth does not allocate each time. The normalisation ring is
    // twice as long as an input ring.
    g.SetupFFTMode(3, 0);
    EXPECT_EQ(g.Stage()->channels[0].inputRing.floats, 8 * 2048);
    g.SetupFFTMode(7, 0);
    EXPECT_EQ(g.Stage()->channels[0].inputRing.floats, 16 * 2048);
    EXPECT_EQ(g.Stage()->normalisationRing.floats, 2 * 16 * 2048);
    g.SetupFFTMode(4, 0);
    EXPECT_EQ(g.Stage()->channels[0].inputRing.floats, 16 * 2048);
  }
  CDSPEngine e(2, 1, 0, 2048);
  // The result tells whether the frame mode changed, not whether the quality is valid. Quality 0
  // stands for mode 3, which a new engine already has; quality 3 stands for mode 7.
  EXPECT_FALSE(e.SetEngineMode(0));  // already frame mode 3
  EXPECT_TRUE(e.SetEngineMode(3));
  e.SaveStageSettings();
  EXPECT_FALSE(e.StageSettingsChanged());
  e.SetEngineMode(4);
  EXPECT_TRUE(e.StageSettingsChanged());
}

// Each case builds its own engine and lets it go at the end of its function, so after all of them
// the total of the restoration memory must be back at its first value.
TEST(DspBuffers, FamiliesGrowNeverTwiceAndBalance) {
  const int64_t before = rx::MemTypeTotal(rx::mem::kRestoreWork);
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"Reconfigure twice makes nothing the second time",
       [] {
         // The link is declared before the engine and so is destroyed after it: the engine never
         // holds a pointer to an effect that is gone.
         FakeLink link;
         link.blockSamples = 4096;
         CDSPEngine e(2, 1, 0, 2048);
         e.SetServedEffect(&link);
         e.Reconfigure();
         const int64_t after = rx::MemTypeTotal(rx::mem::kRestoreWork);
         // The probe starts only after the first configuration, whose allocations are expected.
         // The memory total covers a single memory type; the probe adds what goes through operator
         // new.
         DspAllocProbe probe;
         e.Reconfigure();
         EXPECT_EQ(rx::MemTypeTotal(rx::mem::kRestoreWork), after);
         EXPECT_EQ(probe.Allocations(), 0u);
       }},
      {"kind 9, B 4096: output buffers 17288 planar, 32576 interleaved",
       [] {
         FakeLink link;
         link.blockSamples = 4096;
         for (int planar : {1, 0}) {
           CDSPEngine e(9, 1, 0, 2048);
           // The sample arrangement has to be set before the buffers are configured, since their
           // lengths follow from it. Interleaving doubles the block buffer, 4 * 4096 = 16384 to
           // 32768 floats, but not the whole output buffer.
           e.SetPlanar(planar);
           e.SetServedEffect(&link);
           e.Reconfigure();
           EXPECT_EQ(e.Output()->outputBufferLength, planar ? 17288 : 32576);
           EXPECT_EQ(e.Brilliance()->blockBufferLength, 4 * (planar ? 1 : 2) * 4096);
         }
       }},
      {"a larger FFT length makes the spectral buffers anew, a smaller one keeps them",
       [] {
         // Kind 13 starts with a frame of 512 whatever length it is given, hence 512 floats and
         // not 2048. After the growth to 4096, a frame of 1024 goes on using the larger buffers.
         CDSPEngine e(13, 1, 0, 2048);
         e.Reconfigure();
         EXPECT_EQ(e.Spectral()->basic[0].floats, 512);
         e.SetFFTLength(4096);
         e.Reconfigure();
         EXPECT_EQ(e.Spectral()->basic[0].floats, 4096);
         e.SetFFTLength(1024);
         e.Reconfigure();
         EXPECT_EQ(e.Spectral()->basic[0].floats, 4096);
       }},
      {"analysis buffers marked keep survive a release; the next allocation clears the mark",
       [] {
         CDSPEngine e(3, 1, 0, 2048);
         e.AllocAnalysisBuffers();
         // The mark protects the buffers from the release that follows. Since the next allocation
         // takes the mark away, the second release really frees them; a caller who wants to keep
         // them again must set it again.
         e.Analysis()->keep = 1;
         e.FreeAnalysisBuffers();
         EXPECT_TRUE(e.Analysis()->buffers[12].Present());
         e.AllocAnalysisBuffers();
         EXPECT_EQ(e.Analysis()->keep, 0);
         e.FreeAnalysisBuffers();
         EXPECT_FALSE(e.Analysis()->buffers[0].Present());
       }},
      {"multiband release with keep taps leaves taps and curves",
       [] {
         CDSPEngine e(8, 2, 0, 2048);
         e.SetBankRingLength(0, 1000, 10);
         e.AllocMultibandBuffers();
         EXPECT_EQ(e.ControlWord(1), 1);
         // A value written by hand serves as a trace: if the taps were freed or cleared between
         // release and allocation, it would be gone. The band buffers of the channels are released
         // all the same, and control word 1 goes back to 0.
         e.BandSplit()->crossoverTaps[0].data[5] = 0.5f;
         e.FreeMultibandBuffers(true);
         EXPECT_EQ(e.ControlWord(1), 0);
         EXPECT_EQ(e.BandSplit()->crossoverTaps[0].data[5], 0.5f);
         EXPECT_FALSE(e.BandSplit()->channels[1].bands[0].Present());
         e.AllocMultibandBuffers();
         EXPECT_EQ(e.BandSplit()->crossoverTaps[0].data[5], 0.5f);
       }},
      {"enhancer without split mode releases what split mode made",
       [] {
         CDSPEngine e(6, 1, 0, 2048);
         // The mode has to be set before the allocation, which reads it to decide on the crossover
         // buffers. After the change to 0, the next allocation must leave none of them, while the
         // common work buffers are there.
         e.Enhancer()->splitMode = 1;
         e.AllocEnhancerBuffers();
         EXPECT_TRUE(e.Enhancer()->crossover[8].Present());
         e.FreeEnhancerBuffers(true);
         e.Enhancer()->splitMode = 0;
         e.AllocEnhancerBuffers();
         EXPECT_FALSE(e.Enhancer()->crossover[8].Present());
         EXPECT_TRUE(e.Enhancer()->work[1].Present());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
  EXPECT_EQ(rx::MemTypeTotal(rx::mem::kRestoreWork), before);
}

// A delay line of one channel over memory of its own, with 4 floats beyond the ring length. The
// bank points into the vector of the same object, so a Ring must not be copied: the copy's bank
// would use the memory of the original.
struct Ring {
  std::vector<float> memory;
  DelayLineBank bank;
  explicit Ring(int32_t length) : memory(static_cast<size_t>(length) + 4, 0.0f) {
    bank.ringLength = length;
    bank.allocatedLength = length + 4;
    bank.start[0] = memory.data();
    // The reset comes last, after the start and the length it works with are set.
    DelayLineBank::ResetChannel(&bank, 0);
  }
};

// Each sample's value tells its place in the signal, so a shifted, lost or repeated sample shows
// up as a wrong number.
std::vector<float> Ramp(int n, float from) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = from + static_cast<float>(i);
  return v;
}

TEST(DspDelayLines, DelaysWrapsAndHolds) {
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"write then read returns the frames; a second write first delays by 100",
       [] {
         Ring r(1000);
         const std::vector<float> a = Ramp(100, 1), b = Ramp(100, 1001);
         std::vector<float> out(100);
         DelayLineWrite(100, a.data(), 0, true, true, &r.bank, 0);
         DelayLineWrite(100, b.data(), 0, false, true, &r.bank, 0);
         // The reader begins at the start of the ring while the writer already stands at 200, so
         // it gets the first block and not the second.
         DelayLineRead(100, out.data(), true, true, &r.bank, 0);
         EXPECT_EQ(out, a);
       }},
      {"write ahead by d delays by d (zeros first in a fresh ring)",
       [] {
         for (int d : {0, 7, 250}) {
           Ring r(512);
           std::vector<float> got;
           // Six blocks make 768 frames in a ring of 512, so both the writer and the reader pass
           // the end of the ring, also with the longest delay of 250.
           for (int blk = 0; blk < 6; ++blk) {
             const std::vector<float> in = Ramp(128, 1.0f + 128.0f * blk);
             std::vector<float> out(128);
             // The probe is made after the vectors of this round, so it counts only the write and
             // the read, which must not allocate.
             DspAllocProbe probe;
             DelayLineWriteAhead(128, in.data(), 0, d, blk == 0, true, &r.bank, 0);
             DelayLineRead(128, out.data(), blk == 0, true, &r.bank, 0);
             EXPECT_EQ(probe.Allocations(), 0u);
             got.insert(got.end(), out.begin(), out.end());
           }
           // With d = 7 the first seven values are the zeros of the fresh ring, and got[7] is 1,
           // the first sample written.
           for (int i = 0; i < static_cast<int>(got.size()); ++i)
             ASSERT_EQ(got[static_cast<size_t>(i)], i < d ? 0.0f : static_cast<float>(i - d + 1)) << "d " << d;
         }
       }},
      {"offsets larger than the ring wrap modulo its length",
       [] {
         Ring r(100);
         const std::vector<float> in = Ramp(10, 1);
         DelayLineWriteAhead(10, in.data(), 0, 250, true, true, &r.bank, 0);  // 250 % 100 = 50
         EXPECT_EQ(r.memory[50], 1.0f);
         EXPECT_EQ(r.memory[59], 10.0f);
         // The write ahead moved the write position by its 10 frames only, not by its offset. From
         // 10, a delay of 330 leads to -320, and adding 4 * 100 gives 80.
         DelayLineWrite(10, in.data(), 330, false, true, &r.bank, 0);  // 10 - 330 wraps to 80
         EXPECT_EQ(r.memory[80], 1.0f);
       }},
      {"interleaved writes across the end wrap and count frames",
       [] {
         Ring r(10);
         const std::vector<float> in = Ramp(8, 1);
         DelayLineWrite(4, in.data(), 0, true, false, &r.bank, 0);
         // A frame is two floats here, so the second block starts at float 8 of 10 and its third
         // value overwrites the 1 at the start. Four frames in each write make 8, not the 16
         // floats.
         DelayLineWrite(4, in.data(), 0, false, false, &r.bank, 0);
         EXPECT_EQ(r.bank.written[0], 8);
         EXPECT_EQ(r.memory[0], 3.0f);  // floats 8, 9 then 0.. of the second block
         EXPECT_EQ(r.memory[9], 2.0f);
       }},
      {"a block longer than the ring reads back its last ring-full in order, after silence",
       [] {
         // Both readers have their own position, and each must treat an overlong block the same
         // way.
         for (const bool second : {false, true}) {
           Ring r(10);
           const std::vector<float> in = Ramp(25, 1);
           // Filled with -1, so the silence in front has to be written by the reader and cannot be
           // left over.
           std::vector<float> out(25, -1.0f);
           DelayLineWrite(25, in.data(), 0, true, true, &r.bank, 0);
           if (second) {
             DelayLineReadSecond(25, out.data(), true, true, &r.bank, 0);
           } else {
             DelayLineRead(25, out.data(), true, true, &r.bank, 0);
           }
           // Of 25 values the ring of 10 keeps the last 10, 16 to 25, so 25 - 10 = 15 zeros go
           // before them. The read position ends at 25 % 10 = 5.
           std::vector<float> want(15, 0.0f);
           for (float v = 16; v <= 25; ++v) want.push_back(v);
           EXPECT_EQ(out, want) << (second ? "second reader" : "reader");
           EXPECT_EQ((second ? r.bank.read2[0] : r.bank.read[0]), r.bank.start[0] + 5);
         }
       }},
      {"hold of 12000 in blocks of 2048 ends in the sixth block",
       [] {
         Ring r(40000);
         DelayLineStartHold(&r.bank, 12000);
         std::vector<float> out(2048);
         int endedIn = 0;
         // The limit of eight blocks ends the loop even if the hold never does; endedIn then stays
         // 0 and the check fails.
         for (int blk = 1; blk <= 8 && endedIn == 0; ++blk) {
           DelayLineReadWithHold(2048, out.data(), blk == 1, true, &r.bank, 0, true);
           if (r.bank.holdCounter >= r.bank.holdTarget) endedIn = blk;
         }
         EXPECT_EQ(endedIn, 6);
         // Five blocks make 10240 frames, six make 12288. The reader stands still during the hold
         // and moves on only by the 288 frames of the sixth block that lie beyond it.
         EXPECT_EQ(r.bank.read[0], r.bank.start[0] + (6 * 2048 - 12000));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

// Samples inside the engine have the 16-bit range. Floats leave divided by 32768 and without a
// limit, so -49152 becomes -1.5; words are limited to 32767 on either side and cut towards zero,
// so 29491.2 becomes 29491 and -0.9 becomes 0.
TEST(DspTransfer, OutputScalingAndInputChannels) {
  CDSPEngine e(7, 1, 0, 2048);
  float fl[4] = {};
  int16_t w[4] = {};
  e.Banks()->floatDestinations[0] = fl;
  e.Banks()->wordDestinations[0] = w;
  const float src[4] = {32768.0f, -49152.0f, 29491.2f, -0.9f};
  DspAllocProbe probe;
  e.WriteEffectOutput(src, 4, true, true, 0);
  e.WriteEffectOutput(src, 4, false, true, 0);
  EXPECT_EQ(probe.Allocations(), 0u);
  EXPECT_FLOAT_EQ(fl[0], 1.0f);
  EXPECT_FLOAT_EQ(fl[1], -1.5f);
  EXPECT_EQ(w[0], 32767);
  EXPECT_EQ(w[1], -32767);
  EXPECT_EQ(w[2], 29491);
  EXPECT_EQ(w[3], 0);

  // On the way in, floats are scaled up, 0.5 * 32768 = 16384, and words keep their value. When the
  // effect delivers two channels to this engine of one, the destination is filled with silence.
  struct Case {
    int32_t delivered;
    bool asFloat;
    float expect;
  } cases[] = {{1, true, 16384.0f}, {1, false, 1234.0f}, {2, true, 0.0f}};
  for (const Case& c : cases) {
    FakeLink link;
    link.channelsDelivered = c.delivered;
    link.floats.assign(8, 0.5f);
    link.words.assign(8, 1234);
    // The -5 tells a destination that was silenced from one that was never written.
    std::vector<float> dst(8, -5.0f);
    float* dsts[1] = {dst.data()};
    e.SetPlanar(1);
    e.ReadEffectInput(&link, dsts, 8, c.asFloat, false);
    EXPECT_EQ(dst[7], c.expect) << c.delivered << c.asFloat;
  }
}

// Builds an engine of every kind, with all the buffers it can have, and destroys it; the memory
// total at the end shows whether a destructor forgot a group.
TEST(DspEngineLife, EveryKindBuildsAndFreesItsGroups) {
  const int64_t before = rx::MemTypeTotal(rx::mem::kRestoreWork);
  struct Case {
    int32_t kind;
    uint32_t groups;
    int32_t fft;
  } cases[] = {
      {1, kGroupFFT | kGroupStream | kGroupSpectral | kGroupSecondPath | kGroupDynamics | kGroupRecord39 |
              kGroupEnhancer | kGroupDynamicsSettings | kGroupHistories, 2048},
      {2, kGroupFFT | kGroupStream | kGroupSpectral | kGroupRecord39 | kGroupHistories, 2048},
      {3, kGroupFFT | kGroupStream | kGroupSpectral | kGroupRecord22 | kGroupHistories, 2048},
      {4, 0, 2048},
      {5, kGroupFFT | kGroupStream | kGroupDynamics | kGroupRecord39 | kGroupDynamicsSettings, 2048},
      {6, kGroupFFT | kGroupStream | kGroupDynamics | kGroupRecord39 | kGroupEnhancer, 2048},
      {7, kGroupStream | kGroupDynamics | kGroupDynamicsSettings, 2048},
      {8, kGroupFFT | kGroupStream | kGroupDynamics | kGroupRecord39 | kGroupBand, 2048},
      {9, kGroupFFT | kGroupStream | kGroupSpectral | kGroupBrilliance | kGroupHistories, 2048},
      {10, 0, 2048}, {11, 0, 2048}, {12, 0, 2048},
      {13, kGroupFFT | kGroupStream | kGroupSpectral | kGroupRecord39 | kGroupRecord25 | kGroupHistories, 512},
      {14, 0, 2048},
      {15, kGroupStream | kGroupDynamics | kGroupDynamicsSettings | kGroupDeclipper, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* e = new CDSPEngine(c.kind, 1, 0, 2048);
    // The groups are compared as a whole mask, so one group too many fails just like one too few.
    // Kinds 4, 10, 11, 12 and 14 have none.
    EXPECT_EQ(e->Groups(), c.groups);
    EXPECT_EQ(e->FFTLength(), c.fft);
    EXPECT_EQ(e->ControlWord(2), 1);
    EXPECT_EQ(e->ControlWord(5), 1);
    EXPECT_EQ(e->ControlWord(6), 1);
    EXPECT_EQ(e->ControlWord(16), -1000);
    EXPECT_EQ(e->DialogSlot(kDialogDenoiser), nullptr);  // no user interface here
    // Build every family the kind has, then destroy with all of it present.
    e->Reconfigure();
    e->SetBankRingLength(0, 5000, 100);
    e->SetBankRingLength(1, 5000, 100);
    // These calls are made for every kind, also for those without the group in question, so each
    // of them has to cope with an engine that lacks it.
    e->AllocDynamicsBuffers();
    e->AllocDeclipperBuffers();
    e->AllocMultibandBuffers();
    e->AllocEnhancerBuffers();
    e->SetupFFTMode(3, 5);
    delete e;
  }
  EXPECT_EQ(rx::MemTypeTotal(rx::mem::kRestoreWork), before);
}

// The pointer to the newest stream state follows the last engine that made one. When that engine
// goes, the pointer becomes null and does not fall back to an older engine, even though a still
// lives here.
TEST(DspEngineLife, NewestStreamStateNeverOutlivesItsEngine) {
  auto* a = new CDSPEngine(2, 1, 0, 2048);
  const void* first = NewestEngineStreamState();
  ASSERT_NE(first, nullptr);
  auto* b = new CDSPEngine(7, 1, 0, 2048);
  EXPECT_NE(NewestEngineStreamState(), first);
  delete b;
  EXPECT_EQ(NewestEngineStreamState(), nullptr);
  auto* c = new CDSPEngine(4, 1, 0, 2048);  // no stream state: publishes nothing
  EXPECT_EQ(NewestEngineStreamState(), nullptr);
  // Neither deletion may bring a pointer back: c never published a state, and that of a was
  // replaced long before.
  delete c;
  delete a;
  EXPECT_EQ(NewestEngineStreamState(), nullptr);

  EngineBuffer slot;
  // The flag decides between making and freeing. A buffer that is present is kept as it is, even
  // when a larger size is asked for, so a caller who needs it to grow must free it first.
  CDSPEngine::AllocOrFreeBuffer(&slot, 16, true);
  float* made = slot.data;
  CDSPEngine::AllocOrFreeBuffer(&slot, 32, true);  // present: kept
  EXPECT_EQ(slot.data, made);
  CDSPEngine::AllocOrFreeBuffer(&slot, 0, false);
  EXPECT_FALSE(slot.Present());
}

// The setters answer whether something changed, and only a change asks the effect for an update. A
// count of 0, format 0 and a value already in use all answer false.
TEST(DspEngineLife, FormatChannelsPointersAndDialogs) {
  CDSPEngine e(2, 1, 1, 2048);
  FakeLink link;
  EXPECT_FALSE(e.SetChannelCount(0, &link));
  EXPECT_FALSE(e.SetChannelCount(1, &link));
  EXPECT_TRUE(e.SetChannelCount(2, &link));
  EXPECT_FALSE(e.SetChannelCount(2, &link));
  EXPECT_FALSE(e.SetSampleFormat(0, &link));
  EXPECT_FALSE(e.SetSampleFormat(5, &link));  // mono, as already
  EXPECT_TRUE(e.SetSampleFormat(7, &link));
  EXPECT_EQ(e.Mono(), 0);
  EXPECT_FALSE(e.SetSampleFormat(6, &link));
  // Of the six calls only two succeeded, so there are exactly two requests: 16 from the channel
  // count and 32 from the sample format.
  EXPECT_EQ(link.reasons, (std::vector<uint32_t>{16, 32}));

  float* fp[32] = {};
  int16_t* wp[32] = {};
  float a[4], b[4];
  void* set[2] = {a, b};
  float* given[2] = {a, nullptr};
  EXPECT_TRUE(e.SetChannelPointers(fp, wp, 2, true, nullptr, set, nullptr, 0));
  // The null second pointer makes the call fail, but the first channel has already been set, moved
  // on by the offset of 1. A false result therefore does not mean that the arrays are unchanged.
  EXPECT_FALSE(e.SetChannelPointers(fp, wp, 2, true, nullptr, nullptr, given, 1));
  EXPECT_EQ(fp[0], a + 1);
  // The engine has two channels by now, so a count of 1 does not match and is refused; so is a
  // null array of destinations.
  EXPECT_FALSE(e.SetChannelPointers(fp, wp, 1, true, nullptr, set, nullptr, 0));
  EXPECT_FALSE(e.SetChannelPointers(nullptr, wp, 2, true, nullptr, set, nullptr, 0));

  // Counts what the engine does with a dialog. Confirming closes the window, so a second run finds
  // none open, as with a real dialog.
  struct FakeDialog : EngineDialog {
    bool window = true, visible = true;
    int confirmed = 0, modal = 0, answer = 1;
    bool HasWindow() const override { return window; }
    bool IsVisible() const override { return visible; }
    void ConfirmOk() override { ++confirmed; window = false; }
    void DestroyWindow() override { window = false; }
    bool AttachEffect(CAudioEffect*) override { return true; }
    int DoModal() override { ++modal; return answer; }
  } dlg;
  EngineDialog* slot = nullptr;
  // Without a dialog the answer is 2, the same as from a dialog that was cancelled.
  EXPECT_EQ(e.RunEngineDialog(nullptr, false, 0, 0, nullptr, &slot), 2);
  // The window is already open, so the engine first confirms it and then runs the dialog anew; its
  // answer of 1 is passed on, and the slot holds the dialog afterwards.
  EXPECT_EQ(e.RunEngineDialog(&dlg, false, 2157, 3, nullptr, &slot), 1);
  EXPECT_EQ(slot, &dlg);
  EXPECT_EQ(dlg.confirmed, 1);
  EXPECT_EQ(dlg.modal, 1);
  dlg.answer = 2;
  EXPECT_EQ(e.RunEngineDialog(&dlg, false, 2157, 3, nullptr, &slot), 2);
}

}  // namespace

namespace {

TEST(DspEngineLife, DelayLinesAreSizedPerKind) {
  const int64_t before = rx::MemTypeTotal(rx::mem::kRestoreWork);
  // Delay and reserve are the arguments of the configuration, the rest is what it must lead to. A
  // bank can have a length without a ring, as bank 8 of kind 7 does: the length is set, but the
  // kind's allocation does not make the memory. Bank 6 of kind 6 has neither.
  struct Case {
    int32_t kind, mono, delay, reserve;
    int32_t stage;     // S
    int32_t bank, ring, bankDelay;
    bool made;  // the kind's allocation makes this bank's ring
  } cases[] = {
      {7, 0, -1, -1, 4102, 0, 4102 + 38096, 12000, true},  // no effect: 12000
      {7, 0, 600, 0, 4102, 8, 4102 + 40096, 0, false},
      {8, 0, 5, 0, 4102, 7, 4102 + 38096, 12000, true},  // never asked
      {6, 0, 1422, 4000, 4102, 5, 4102 + 8000 + 28192, 1422, true},
      {6, 0, 1422, 4000, 4102, 6, 0, 0, false},
      {15, 1, 600, 4000, 4096, 1, 4096 + 11048, 600, true},
      {15, 0, -1, -1, 8192, 8, 8192 + 2 * 11048, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " bank " << c.bank);
    FakeLink link;
    link.blockSamples = 2048;
    if (c.kind == 15) link.blockSamples = 4096;
    CDSPEngine e(c.kind, 1, c.mono, 2048);
    // The effect has to be set before the configuration, which takes the block size from it.
    e.SetServedEffect(&link);
    EXPECT_EQ(e.ConfigureBuffers(c.delay, c.reserve), c.stage);
    const DelayLineBank& b = e.Banks()->banks[c.bank];
    EXPECT_EQ(b.ringLength, c.ring);
    // A ring in use gets 4 floats more than its length, 42198 + 4 = 42202 in the first case; an
    // unused bank gets none at all.
    EXPECT_EQ(b.allocatedLength, c.ring > 0 ? c.ring + 4 : 0);
    EXPECT_EQ(b.delay, c.bankDelay);
    EXPECT_EQ(b.start[0] != nullptr, c.made);
  }
  EXPECT_EQ(rx::MemTypeTotal(rx::mem::kRestoreWork), before);
}

// The served effect's block grew between two configurations without a stop
// in between: the rings and band buffers grow with the lengths, so no delay
// line wraps beyond the memory it has.
TEST(DspEngineLife, ReconfiguredLengthsGrowTheirBuffers) {
  const int64_t before = rx::MemTypeTotal(rx::mem::kRestoreWork);
  for (const int32_t kind : {8, 6, 7, 15}) {
    SCOPED_TRACE(::testing::Message() << "kind " << kind);
    FakeLink link;
    link.blockSamples = 2048;
    CDSPEngine e(kind, 1, 0, 2048);
    e.SetServedEffect(&link);
    e.ConfigureBuffers(-1, -1);
    // The block grows fourfold while the first buffers are still there, so the second
    // configuration has to replace them and cannot rely on their being absent.
    link.blockSamples = 8192;
    const int32_t s = e.ConfigureBuffers(-1, -1);
    EXPECT_GE(s, 16384);
    for (int32_t bank = 0; bank < 9; ++bank) {
      const DelayLineBank& b = e.Banks()->banks[bank];
      // Banks this kind makes no ring for are passed over; for the others the memory really held
      // must reach the length the bank believes it has.
      if (b.start[0] == nullptr) continue;
      EXPECT_GE(e.Ring(bank, 0).floats, b.allocatedLength) << "bank " << bank;
    }
    // Kind 6 has its work buffers in the enhancer, the other three in the band split; either way
    // they must hold the new stage length.
    if (kind == 6) {
      EXPECT_GE(e.Enhancer()->work[0].floats, s);
    } else {
      EXPECT_GE(e.BandSplit()->channels[0].bands[0].floats, s);
    }
  }
  EXPECT_EQ(rx::MemTypeTotal(rx::mem::kRestoreWork), before);
}

}  // namespace
