// The FFT and filter holders of the engines.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/fir_filter.h"
#include "effects/dsp/iir_biquad.h"
#include "effects/dsp/real_fft_holders.h"
#include "effects/dsp/vector_ops.h"
#include "platform/dsp/fir.h"
#include "platform/dsp/shared_fft.h"

namespace {

// Returns n random values in [-1, 1) followed by two zeros. The two extra floats are room for the
// half spectrum: n real samples become n/2 + 1 complex bins, which is n + 2 floats. The same seed
// repeats the same values within a run.
std::vector<float> Noise(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(static_cast<size_t>(n) + 2, 0.0f);
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = d(rng);
  return v;
}

float MaxDiff(const float* a, const float* b, int n) {
  float m = 0.0f;
  for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(a[i] - b[i]));
  return m;
}

// SetUp runs before each test of the fixture, so the shared setup call has to return 0 every time
// it is repeated. A failed assertion there keeps the test body from running.
class SharedFFT : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitSharedFFTSpecs(), 0); }
};

// Every holder: forward then inverse returns the input, bins 0 and N/2 have
// no imaginary part, and the per-block transform allocates nothing.
TEST_F(SharedFFT, EveryHolderRoundTripsEverySize) {
  // Gives three differently shaped interfaces one signature, so the same checks run on each of
  // them. The SharedRealFFT entries ignore the length and use the captured order instead.
  struct Holder {
    const char* name;
    std::function<void(float*, int)> forward, inverse;
  };
  {
    // The probe sees planning, so a zero below means none happened.
    DspAllocProbe probe;
    CRealFFT planned;
    ASSERT_EQ(planned.Init(512), 0);
    EXPECT_GT(probe.Allocations(), 0u);
  }
  // These are orders 8 to 13, and then 16.
  for (int n : {256, 512, 1024, 2048, 4096, 8192, 65536}) {
    const int order = FFTOrderOfSize(n);
    CRealFFT fft;
    ASSERT_EQ(fft.Init(n), 0) << n;
    CRealFFTBank bank;
    // The tables for this size are built here, ahead of the probe in the inner loop. Without this
    // call the planning could fall inside the measured transform.
    ASSERT_NE(bank.Prepare(n), nullptr);
    const Holder holders[] = {
        {"CRealFFT", [&](float* d, int len) { EXPECT_EQ(fft.Forward(d, len), 0); },
         [&](float* d, int len) { EXPECT_EQ(fft.Inverse(d, len), 0); }},
        {"CRealFFTBank", [&](float* d, int len) { EXPECT_EQ(bank.Forward(d, len), 0); },
         [&](float* d, int len) { EXPECT_EQ(bank.Holder(order)->Inverse(d, len), 0); }},
        {"SharedRealFFT", [&](float* d, int) { EXPECT_EQ(SharedRealFFT(d, order, 1), 0); },
         [&](float* d, int) { EXPECT_EQ(SharedRealFFT(d, order, 2), 0); }},
    };
    for (const Holder& h : holders) {
      SCOPED_TRACE(::testing::Message() << h.name << " N=" << n);
      const std::vector<float> input = Noise(n, 7u + static_cast<unsigned>(n));
      std::vector<float> data = input;
      // Created after both vectors and the callables exist, so their own allocations are not
      // counted against the transforms.
      DspAllocProbe probe;
      h.forward(data.data(), n);
      // The spectrum is interleaved real and imaginary parts, so index 1 is the imaginary part of
      // bin 0 and index n + 1 that of bin n/2. For n = 256, bin 128 sits at 256 and 257.
      EXPECT_EQ(data[1], 0.0f);
      EXPECT_EQ(data[static_cast<size_t>(n) + 1], 0.0f);
      h.inverse(data.data(), n);
      EXPECT_EQ(probe.Allocations(), 0u);
      // Only the n samples are compared, since the last two floats are not part of the signal. No
      // scaling is applied here, so the forward and inverse pair must already cancel the factor n
      // between them.
      EXPECT_LT(MaxDiff(data.data(), input.data(), n), 1e-5f);
    }
  }
}

// Wrong or impossible lengths are refused with a status and leave the
// buffer as it was.
TEST_F(SharedFFT, WrongLengthsAreRefusedAndTouchNothing) {
  CRealFFT fft;
  ASSERT_EQ(fft.Init(1024), 0);
  CRealFFTBank bank;
  struct Case {
    const char* what;
    // Returns the raw status, so that one loop can demand a negative value from every case.
    std::function<int(float*)> call;
  } cases[] = {
      {"forward 512 on 1024", [&](float* d) { return fft.Forward(d, 512); }},
      {"inverse 2048 on 1024", [&](float* d) { return fft.Inverse(d, 2048); }},
      {"bank 1000", [&](float* d) { return bank.Forward(d, 1000); }},
      {"shared order 17", [&](float* d) { return SharedRealFFT(d, 17, 1); }},
      {"shared order -1", [&](float* d) { return SharedRealFFT(d, -1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer holds 2050 floats, enough for the 2048 case but far short of the 131072 points of
    // order 17. That refusal has to come before the data is touched.
    const std::vector<float> input = Noise(2048, 3);
    std::vector<float> data = input;
    EXPECT_LT(c.call(data.data()), 0);
    // Compares the whole vector, the two trailing floats included.
    EXPECT_EQ(data, input);
  }
  // A size that is not a power of two makes no transform.
  CRealFFT odd;
  EXPECT_EQ(odd.Init(1000), -6);
  // A failed Init leaves the holder empty, with size 0.
  EXPECT_EQ(odd.Size(), 0);
  EXPECT_EQ(FFTOrderOfSize(1000), -1);
  EXPECT_EQ(bank.Prepare(1000), nullptr);
}

TEST_F(SharedFFT, BankGrowsItsTablesAndKeepsEarlierOrders) {
  CRealFFTBank bank;
  // A bank that has prepared nothing reports -9.
  EXPECT_EQ(bank.Status(), -9);
  std::vector<float> a = Noise(512, 1), b = Noise(4096, 2);
  ASSERT_EQ(bank.Forward(a.data(), 512), 0);
  // The table is indexed by order and reaches from 0 to the highest one used: 512 is order 9,
  // which makes 10 entries, and 4096 is order 12, which makes 13.
  EXPECT_EQ(bank.Count(), 10);
  CRealFFT* order9 = bank.Holder(9);
  ASSERT_EQ(bank.Forward(b.data(), 4096), 0);
  EXPECT_EQ(bank.Count(), 13);
  // Growing the table must not move the holders already in it, or a pointer obtained earlier would
  // dangle.
  EXPECT_EQ(bank.Holder(9), order9);
  bank.Free();
  EXPECT_EQ(bank.Count(), 0);
}

// Three threads on one order at once: all three results are right, and the
// one that finds both slots taken still transforms.
TEST_F(SharedFFT, ThreadsOnOneOrderAllGetTheRightResult) {
  constexpr int kN = 4096, kOrder = 12, kRounds = 300;
  const std::vector<float> input = Noise(kN, 11);
  std::vector<float> reference = input;
  ASSERT_EQ(SharedRealFFT(reference.data(), kOrder, 1), 0);
  // Workers count their failures here, and the main thread checks the total once they have joined.
  std::atomic<int> failures{0};
  std::atomic<bool> go{false};
  // Each worker transforms its own buffer and only reads the shared input and reference. Waiting
  // for go makes the threads start together, so that their calls overlap.
  auto worker = [&] {
    std::vector<float> d(input.size());
    while (!go.load()) std::this_thread::yield();
    for (int r = 0; r < kRounds; ++r) {
      d = input;
      // The forward check covers all kN + 2 floats of the spectrum. Its tolerance is wider than
      // that of the samples because each bin sums 4096 products and so gathers more rounding
      // error.
      if (SharedRealFFT(d.data(), kOrder, 1) != 0 || MaxDiff(d.data(), reference.data(), kN + 2) > 1e-3f) ++failures;
      if (SharedRealFFT(d.data(), kOrder, 2) != 0 || MaxDiff(d.data(), input.data(), kN) > 1e-5f) ++failures;
    }
  };
  std::thread t1(worker), t2(worker), t3(worker);
  go = true;
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(failures.load(), 0);
}

// --- Filters ---

std::vector<float> LowPass(int taps, int nonZero, int centre) {
  // Entries from nonZero on stay zero. LowPass(64, 41, 20) and LowPass(128, 41, 20) therefore
  // describe the same filter and differ only in tap count.
  std::vector<float> h(static_cast<size_t>(taps), 0.0f);
  const double fc = 0.05;
  double sum = 0;
  for (int i = 0; i < nonZero; ++i) {
    const double x = i - centre;
    // A raised cosine window around the centre. With nonZero = 41 the divisor is 21.5, so the
    // weight falls from 1.0 at x = 0 to about 0.09 at x = 20 or -20.
    const double w = 0.54 + 0.46 * std::cos(M_PI * x / (nonZero / 2.0 + 1));
    // At x = 0 the quotient would be 0/0, so its limit 2 * fc = 0.1 is used.
    const double s = x == 0 ? 2 * fc : std::sin(2 * M_PI * fc * x) / (M_PI * x);
    h[static_cast<size_t>(i)] = static_cast<float>(w * s);
    sum += w * s;
  }
  // Dividing by the sum makes the taps add up to 1, which gives a constant signal a gain of 1.
  for (float& v : h) v = static_cast<float>(v / sum);
  return h;
}

TEST(DspFIRFilter, TapChangesAndChannels) {
  constexpr int kBlock = 256;
  const std::vector<float> taps64 = LowPass(64, 41, 20), taps128 = LowPass(128, 41, 20);
  const std::vector<float> impulse = {1.0f}, half = {0.5f}, third = {0.25f};

  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"64 to 128 taps in the middle of a sine: both channels continue without a step",
       [&] {
         CFIRFilter f;
         // The last argument sets up two channels. The later calls pass 0, and both channels keep
         // running with the new taps.
         ASSERT_EQ(f.SetTaps(taps64.data(), 64, nullptr, 2), 0);
         std::vector<float> out[2];
         std::vector<float> in(kBlock), y(kBlock);
         for (int b = 0; b < 16; ++b) {
           // Block 8 starts at sample 8 * 256 = 2048. Both tap sets have the same response, so a
           // jump there can only come from the change itself, such as lost history.
           if (b == 8) {
             ASSERT_EQ(f.SetTaps(taps128.data(), 128, nullptr, 0), 0);
           }
           for (int c = 0; c < 2; ++c) {
             // The phase runs on across blocks, and the channel number shifts it by one radian, so
             // the channels carry different signals and mixed-up histories would show.
             for (int i = 0; i < kBlock; ++i)
               in[static_cast<size_t>(i)] =
                   10000.0f * static_cast<float>(std::sin(0.01 * (b * kBlock + i) + c));
             // Covers every block, including the one that takes up the new taps, so the swap may
             // not allocate either.
             DspAllocProbe probe;
             f.Process(in.data(), y.data(), kBlock, c, true);
             EXPECT_EQ(probe.Allocations(), 0u);
             out[c].insert(out[c].end(), y.begin(), y.end());
           }
         }
         EXPECT_EQ(f.CurrentTapCount(0), 128);
         EXPECT_EQ(f.CurrentTapCount(1), 128);
         for (int c = 0; c < 2; ++c) {
           float steady = 0.0f, atSwap = 0.0f;
           // The first 200 outputs are skipped because the history starts out empty and the output
           // is still building up.
           for (size_t i = 200; i < out[c].size(); ++i) {
             const float step = std::fabs(out[c][i] - out[c][i - 1]);
             // Samples 2044 to 2052 surround the swap; all other steps go into steady.
             if (i >= 8 * kBlock - 4 && i <= 8 * kBlock + 4) {
               atSwap = std::max(atSwap, step);
             } else {
               steady = std::max(steady, step);
             }
           }
           // The sine moves by at most about 10000 * 0.01 = 100 per sample, so the limit is near
           // 106. A cleared history would make a step of thousands.
           EXPECT_LT(atSwap, steady * 1.05f + 1.0f) << "channel " << c;
         }
       }},
      {"SetTaps twice without Process: only the second set becomes current",
       [&] {
         CFIRFilter f;
         ASSERT_EQ(f.SetTaps(impulse.data(), 1, nullptr, 1), 0);
         ASSERT_EQ(f.SetTaps(half.data(), 1, nullptr, 0), 0);
         ASSERT_EQ(f.SetTaps(third.data(), 1, nullptr, 0), 0);
         // SetTaps only leaves the new set waiting; the next Process takes it up.
         EXPECT_TRUE(f.SwapPending());
         float x[4] = {4, 4, 4, 4}, y[4] = {};
         f.Process(x, y, 4, 0, true);
         EXPECT_FALSE(f.SwapPending());
         // The input 4 times the last gain 0.25 gives 1. The skipped set would give 2 and the
         // first one 4. Checking y[0] shows that the swap happens before the first sample of the
         // block.
         EXPECT_FLOAT_EQ(y[0], 1.0f);
         EXPECT_FLOAT_EQ(y[3], 1.0f);
       }},
      {"channel 2 and channels without a state write nothing",
       [&] {
         CFIRFilter f;
         // The -7 marks output that was never written.
         float x[4] = {1, 2, 3, 4}, y[4] = {-7, -7, -7, -7};
         f.Process(x, y, 4, 0, true);  // no taps yet
         ASSERT_EQ(f.SetTaps(impulse.data(), 1, nullptr, 2), 0);
         f.Process(x, y, 4, 2, true);
         f.Process(x, y, 4, -1, true);
         for (float v : y) EXPECT_EQ(v, -7.0f);
         EXPECT_TRUE(f.IsReady(1));
         EXPECT_FALSE(f.IsReady(2));
       }},
      {"refused tap sets change nothing",
       [&] {
         CFIRFilter f;
         // Refused in turn: null taps, a tap count of zero, and three channels.
         EXPECT_LT(f.SetTaps(nullptr, 4, nullptr, 1), 0);
         EXPECT_LT(f.SetTaps(impulse.data(), 0, nullptr, 1), 0);
         EXPECT_LT(f.SetTaps(impulse.data(), 1, nullptr, 3), 0);
         EXPECT_FALSE(f.IsReady(0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the case runs. Each case owns its filter locally, so by the second reading the
    // filter is destroyed and the states it held, waiting ones included, must be gone.
    const long states = rx::dsp::FIRStateLiveCount();
    c.run();
    EXPECT_EQ(rx::dsp::FIRStateLiveCount(), states);  // every replaced state was freed
  }
}

// The audio thread swapping while the user-interface thread keeps replacing
// the taps: no state is freed under the filter (the sanitizer build watches),
// and every output is one of the two gains.
// Outputs worked out in pairs equal those worked out one at a time, bit for
// bit, at tap counts around each of the vector steps.
TEST(DspFIRFilter, BlockOutputsEqualSampleBySampleOutputs) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> input(700);
  for (float& x : input) x = dist(rng);
  for (int taps : {1, 2, 3, 4, 5, 7, 15, 16, 17, 19, 20, 33, 107, 301}) {
    std::vector<float> h(static_cast<size_t>(taps));
    for (float& x : h) x = dist(rng) * 0.1f;
    // One state gets the input in two blocks and the other gets it sample by sample. Both start
    // from the same taps and an empty history.
    rx::dsp::FIRState* whole = nullptr;
    rx::dsp::FIRState* single = nullptr;
    ASSERT_EQ(rx::dsp::FIRStateCreate(&whole, h.data(), taps, nullptr), 0);
    ASSERT_EQ(rx::dsp::FIRStateCreate(&single, h.data(), taps, nullptr), 0);
    std::vector<float> a(input.size()), b(input.size());
    // Splitting after 333 samples also checks that the history carries over between calls: the
    // second block needs the last taps - 1 inputs of the first.
    ASSERT_EQ(rx::dsp::FIRFilter(whole, input.data(), a.data(), 333), 0);  // an odd block, then the rest
    ASSERT_EQ(rx::dsp::FIRFilter(whole, input.data() + 333, a.data() + 333, 367), 0);
    for (size_t i = 0; i < input.size(); ++i) ASSERT_EQ(rx::dsp::FIRFilter(single, &input[i], &b[i], 1), 0);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << taps;
    // These states are created directly, without a CFIRFilter to own them, so the test has to free
    // them.
    rx::dsp::FIRStateFree(whole);
    rx::dsp::FIRStateFree(single);
  }
}

TEST(DspFIRFilter, TapChangesWhileAudioRuns) {
  CFIRFilter f;
  // With single taps and a constant input of 1.0 the output is exactly 1 or 2, so exact comparison
  // works and any other value is an error.
  const float g1[1] = {1.0f}, g2[1] = {2.0f};
  ASSERT_EQ(f.SetTaps(g1, 1, nullptr, 2), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread audio([&] {
    std::vector<float> x(64, 1.0f), y(64);
    while (!stop.load()) {
      for (int c = 0; c < 2; ++c) {
        // Both channels run in each round, but the last argument is true only for channel 0.
        f.Process(x.data(), y.data(), 64, c, c == 0);
        for (float v : y) {
          if (v != 1.0f && v != 2.0f) ++bad;
        }
      }
    }
  });
  // Even rounds send g2 and odd ones g1, so every call changes the gain.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(f.SetTaps(i % 2 ? g1 : g2, 1, nullptr, 0), 0);
  stop = true;
  // The thread uses f by reference and must end before f is destroyed.
  audio.join();
  EXPECT_EQ(bad.load(), 0);
}

// Two threads replacing the taps at once (a dialog and a parameter change)
// while audio runs: every state made is freed exactly once.
TEST(DspFIRFilter, TapChangesFromTwoThreadsWhileAudioRuns) {
  // Read outside the inner scope, as the filter has to be destroyed before the counts can match.
  const long before = rx::dsp::FIRStateLiveCount();
  {
    CFIRFilter f;
    // The sets differ in length as well as gain. The trailing zeros keep the output at exactly 2,
    // whatever the history holds.
    const float g1[1] = {1.0f}, g2[3] = {2.0f, 0.0f, 0.0f};
    ASSERT_EQ(f.SetTaps(g1, 1, nullptr, 2), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, refused{0};
    std::thread audio([&] {
      std::vector<float> x(64, 1.0f), y(64);
      while (!stop.load()) {
        for (int c = 0; c < 2; ++c) {
          f.Process(x.data(), y.data(), 64, c, c == 0);
          for (float v : y) {
            if (v != 1.0f && v != 2.0f) ++bad;
          }
        }
      }
    });
    auto ui = [&](int phase) {
      for (int i = 0; i < 3000; ++i) {
        // The phase makes the two threads send opposite sets at the same index: at i = 0, phase 0
        // sends g2 and phase 1 sends g1.
        const bool one = (i + phase) % 2 != 0;
        if (f.SetTaps(one ? g1 : g2, one ? 1 : 3, nullptr, 0) != 0) ++refused;
      }
    };
    std::thread ui1(ui, 0), ui2(ui, 1);
    ui1.join();
    ui2.join();
    // Set only after both writers are done, so audio runs throughout their changes.
    stop = true;
    audio.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(refused.load(), 0);
  }
  EXPECT_EQ(rx::dsp::FIRStateLiveCount(), before);
}

TEST(DspIIRBiquad, PassThroughResetAndTaps) {
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"without taps every section passes the input through",
       [] {
         CIIRBiquad q;
         EXPECT_EQ(q.Status(), -9);
         ASSERT_EQ(q.InitBiquad(4, nullptr), 0);
         std::vector<float> in = Noise(512, 5), out(512);
         DspAllocProbe probe;
         ASSERT_EQ(q.Process(in.data(), out.data(), 512), 0);
         EXPECT_EQ(probe.Allocations(), 0u);
         // Compares bits, so passing through may not even round.
         EXPECT_EQ(0, std::memcmp(in.data(), out.data(), 512 * sizeof(float)));
       }},
      {"ResetDelayLine forgets the history and keeps the coefficients",
       [] {
         CIIRBiquad q;
         // y = x + 0.5 y1
         const float taps[6] = {1, 0, 0, 1, -0.5f, 0};
         ASSERT_EQ(q.InitBiquad(1, taps), 0);
         float a[3] = {1, 0, 0};
         q.ProcessInPlace(a, 3);
         // The impulse decays as 1, 0.5, 0.25.
         EXPECT_FLOAT_EQ(a[2], 0.25f);
         ASSERT_EQ(q.ResetDelayLine(), 0);
         int32_t count = 0;
         const float* buf = q.GetTapBuffer(&count);
         EXPECT_EQ(count, 6);
         EXPECT_EQ(buf[4], -0.5f);
         float b[3] = {1, 0, 0};
         q.ProcessInPlace(b, 3);
         // The previous run ended on 0.25, so without the reset this would be 1 + 0.125.
         EXPECT_FLOAT_EQ(b[0], 1.0f);
         EXPECT_FLOAT_EQ(b[2], 0.25f);
       }},
      {"SetTaps keeps the history unless asked to reset it",
       [] {
         CIIRBiquad q;
         const float taps[6] = {1, 0, 0, 1, -0.5f, 0};
         ASSERT_EQ(q.InitBiquad(1, taps), 0);
         float a[1] = {1};
         q.ProcessInPlace(a, 1);
         ASSERT_EQ(q.SetTaps(taps, false), 0);
         float b[1] = {0};
         q.ProcessInPlace(b, 1);
         // The input is 0, so the 0.5 comes entirely from the kept output of 1.
         EXPECT_FLOAT_EQ(b[0], 0.5f);
         ASSERT_EQ(q.SetTaps(taps, true), 0);
         float c[1] = {0};
         q.ProcessInPlace(c, 1);
         // With the history kept this would be 0.25.
         EXPECT_FLOAT_EQ(c[0], 0.0f);
       }},
      {"a section with a0 = 0 is refused; a freed filter refuses to run",
       [] {
         CIIRBiquad q;
         // a0, the fourth value, is what a section is normalised by, so zero cannot be used.
         const float taps[6] = {1, 0, 0, 0, 0, 0};
         EXPECT_LT(q.InitBiquad(1, taps), 0);
         float x[2] = {3, 3};
         // After the refused InitBiquad there is nothing to run: the call returns -8 and leaves
         // the data alone.
         EXPECT_EQ(q.ProcessInPlace(x, 2), -8);
         EXPECT_EQ(x[0], 3.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

}  // namespace

namespace {

// Each wrapper on a small fixed input against values worked out by hand.
TEST(DspVectorOps, WrappersAndTheirRefusals) {
  struct Case {
    // Returns 0 for the expected outcome. The refusal cases turn the expected error into 0 and
    // anything else into -100, so the loop needs just one check.
    const char* what;
    std::function<int(float*)> call;
    // The threshold case keeps values equal to a limit. Magnitude reads the pairs (3, 4) and (0,
    // -2) and writes 5 and 2 behind them. The median must work from the original values: the third
    // window is 1, 9, 2 and gives 2, but with the second value already replaced by 5 it would give
    // 5.
    std::vector<float> input, expect;
  } cases[] = {
      {"sqrt", [](float* d) { return VectorSqrtInPlace(d, 3); }, {0, 4, 2.25f}, {0, 2, 1.5f}},
      {"ln", [](float* d) { return VectorLn(d, d, 2); }, {1, std::exp(2.0f)}, {0, 2}},
      {"abs", [](float* d) { return VectorAbsInPlace(d, 3); }, {-1, 0, 2}, {1, 0, 2}},
      {"threshold", [](float* d) { return VectorThresholdInPlace(d, 4, 0, -9, 10, 99); }, {-1, 0, 10, 11}, {-9, 0, 10, 99}},
      {"clamp", [](float* d) { return VectorClampInPlace(d, 3, -1, 1); }, {-5, 0.5f, 5}, {-1, 0.5f, 1}},
      {"scale", [](float* d) { return VectorScaleInPlace(-2, d, 2); }, {1.5f, -3}, {-3, 6}},
      {"magnitude", [](float* d) { return VectorMagnitude(d, d + 4, 2); }, {3, 4, 0, -2, 0, 0}, {3, 4, 0, -2, 5, 2}},
      {"median of 3, ends repeated", [](float* d) { return VectorMedianInPlace(d, 5, 3); }, {5, 1, 9, 2, 7}, {5, 5, 2, 7, 7}},
      {"even median window refused, data kept", [](float* d) { return VectorMedianInPlace(d, 3, 2) < 0 ? 0 : -100; }, {3, 1, 2}, {3, 1, 2}},
      {"missing data refused", [](float*) { return VectorSqrtInPlace(nullptr, 3) == -8 ? 0 : -100; }, {1}, {1}},
      {"zero length refused", [](float* d) { return VectorAbsInPlace(d, 0) < 0 ? 0 : -100; }, {-1}, {-1}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> d = c.input;
    EXPECT_EQ(c.call(d.data()), 0);
    // Fatal, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(d.size(), c.expect.size());
    for (size_t i = 0; i < d.size(); ++i) EXPECT_NEAR(d[i], c.expect[i], 1e-5) << i;
  }
  // Polar and back.
  const float cpx[4] = {1, 1, -2, 0};
  float mag[2], ph[2], back[4];
  ASSERT_EQ(CartToPolar(cpx, mag, ph, 2), 0);
  EXPECT_NEAR(mag[0], std::sqrt(2.0f), 1e-6);
  // The second pair, (-2, 0), lies on the negative real axis, so its angle is pi.
  EXPECT_NEAR(ph[1], M_PI, 1e-6);
  ASSERT_EQ(PolarToCart(mag, ph, back, 2), 0);
  // A tolerance is needed because pi as a float is inexact: the last imaginary part comes back as
  // a tiny value near zero.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], cpx[i], 1e-6);
  float f[2] = {1, 2};
  const float g[2] = {3, 4};
  // The second argument is both factor and result, so f becomes {3, 8}.
  ASSERT_EQ(VectorMulInPlace(g, f, 2), 0);
  EXPECT_EQ(f[1], 8.0f);
}

}  // namespace
