// Plans made once per size for the process: specs of one size share them,
// transform exactly alike and as a plain DFT does, and threads making,
// using and freeing specs of one size at once never disturb each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/real_fft.h"

namespace {

using rx::dsp::RealFFTSpec;

std::vector<float> Signal(int n, int seed) {
  std::vector<float> data(static_cast<size_t>(n + 2), 0.0f);
  for (int i = 0; i < n; ++i)
    data[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.37 * i + seed) + 0.25 * ((i * 7 + seed) % 11) - 1.0);
  return data;
}

// The CCS spectrum by a direct DFT in double precision.
std::vector<double> DirectSpectrum(const std::vector<float>& x, int n) {
  std::vector<double> out(static_cast<size_t>(n + 2), 0.0);
  for (int k = 0; k <= n / 2; ++k) {
    double re = 0.0, im = 0.0;
    for (int t = 0; t < n; ++t) {
      const double a = -2.0 * M_PI * k * t / n;
      re += x[static_cast<size_t>(t)] * std::cos(a);
      im += x[static_cast<size_t>(t)] * std::sin(a);
    }
    out[static_cast<size_t>(2 * k)] = re;
    out[static_cast<size_t>(2 * k + 1)] = k == 0 || 2 * k == n ? 0.0 : im;
  }
  return out;
}

TEST(FFTPlanCache, SpecsOfOneSizeShareThePlansAndTransformAlike) {
  struct Case {
    int order;
    size_t offset;  // floats into the buffer: 1 gives an unaligned buffer
  };
  const Case cases[] = {{0, 0}, {3, 1}, {10, 0}, {10, 1}, {17, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " offset " << c.offset);
    RealFFTSpec* a = nullptr;
    RealFFTSpec* b = nullptr;
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&a, c.order, true), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&b, c.order, false), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(a, false), rx::dsp::RealFFTSpecPlan(b, false));
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(a, true), rx::dsp::RealFFTSpecPlan(b, true));
    const int n = 1 << c.order;
    const std::vector<float> x = Signal(n, c.order);
    std::vector<float> bufA(x.size() + 1), bufB(x.size() + 1);
    std::copy(x.begin(), x.end(), bufA.begin() + static_cast<std::ptrdiff_t>(c.offset));
    std::copy(x.begin(), x.end(), bufB.begin() + static_cast<std::ptrdiff_t>(c.offset));
    float* da = bufA.data() + c.offset;
    float* db = bufB.data() + c.offset;
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(a, da), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(b, db), rx::dsp::kStsOk);
    EXPECT_EQ(bufA, bufB);
    const std::vector<float> spectrum(da, da + n + 2);
    if (n <= 1024) {
      const std::vector<double> want = DirectSpectrum(x, n);
      for (int i = 0; i < n + 2; ++i) EXPECT_NEAR(da[i], want[static_cast<size_t>(i)], 1e-3 * (1 + n / 64)) << i;
    }
    // The scaled inverse gives the signal back; the unscaled one n times it.
    ASSERT_EQ(rx::dsp::RealFFTInverseCCS(a, da), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTInverseCCS(b, db), rx::dsp::kStsOk);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(da[i], x[static_cast<size_t>(i)], 1e-4);
      EXPECT_NEAR(db[i], x[static_cast<size_t>(i)] * n, 1e-4 * n);
    }
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(a), rx::dsp::kStsOk);
    // The other spec still holds the plans (a large size's go with the last).
    std::copy(x.begin(), x.end(), db);
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(b, db), rx::dsp::kStsOk);
    EXPECT_EQ(std::vector<float>(db, db + n + 2), spectrum);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(b), rx::dsp::kStsOk);
  }
}

TEST(FFTPlanCache, ThreadsMakingUsingAndFreeingSpecsOfOneSizeAgree) {
  // Order 17 is above the sizes kept for the run: its plans are made and
  // destroyed again while other threads hold and run them.
  const int orders[] = {9, 11, 17};
  std::vector<std::vector<float>> want;
  for (int order : orders) {
    RealFFTSpec* s = nullptr;
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&s, order, true), rx::dsp::kStsOk);
    std::vector<float> x = Signal(1 << order, order);
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(s, x.data()), rx::dsp::kStsOk);
    ASSERT_EQ(rx::dsp::RealFFTSpecFree(s), rx::dsp::kStsOk);
    want.push_back(x);
  }
  std::atomic<int> mismatches{0}, failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 12; ++round) {
        const size_t which = static_cast<size_t>((t + round) % 3);
        const int order = orders[which];
        RealFFTSpec* s = nullptr;
        if (rx::dsp::RealFFTSpecCreate(&s, order, true) != rx::dsp::kStsOk) {
          ++failures;
          continue;
        }
        const std::vector<float> x = Signal(1 << order, order);
        std::vector<float> y = x;
        if (rx::dsp::RealFFTForwardCCS(s, y.data()) != rx::dsp::kStsOk) ++failures;
        if (y != want[which]) ++mismatches;
        if (rx::dsp::RealFFTInverseCCS(s, y.data()) != rx::dsp::kStsOk) ++failures;
        for (int i = 0; i < (1 << order); ++i)
          if (std::fabs(y[static_cast<size_t>(i)] - x[static_cast<size_t>(i)]) > 1e-3f) {
            ++mismatches;
            break;
          }
        if (rx::dsp::RealFFTSpecFree(s) != rx::dsp::kStsOk) ++failures;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

// Every offset of a caller's buffer from SIMD alignment transforms to the
// bits of an aligned buffer, forward and back, scaled or not; the two floats
// past an inverse's result keep what they held.
TEST(FFTPlanCache, BuffersAtAnyOffsetGiveTheBitsOfAnAlignedOne) {
  for (int order : {1, 4, 11, 16}) {
    for (bool scaled : {true, false}) {
      SCOPED_TRACE(testing::Message() << "order " << order << (scaled ? " scaled" : " unscaled"));
      RealFFTSpec* s = nullptr;
      ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&s, order, scaled), rx::dsp::kStsOk);
      const int n = 1 << order;
      const std::vector<float> x = Signal(n, order + 3);
      float* aligned = fftwf_alloc_real(static_cast<size_t>(n + 2 + 4));
      std::copy(x.begin(), x.end(), aligned);
      ASSERT_EQ(rx::dsp::RealFFTForwardCCS(s, aligned), rx::dsp::kStsOk);
      const std::vector<float> spectrum(aligned, aligned + n + 2);
      ASSERT_EQ(rx::dsp::RealFFTInverseCCS(s, aligned), rx::dsp::kStsOk);
      const std::vector<float> back(aligned, aligned + n);
      for (size_t offset : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        float* d = aligned + offset;
        ASSERT_NE(fftwf_alignment_of(d), 0);
        std::copy(x.begin(), x.end(), d);
        ASSERT_EQ(rx::dsp::RealFFTForwardCCS(s, d), rx::dsp::kStsOk);
        EXPECT_EQ(std::vector<float>(d, d + n + 2), spectrum);
        ASSERT_EQ(rx::dsp::RealFFTInverseCCS(s, d), rx::dsp::kStsOk);
        EXPECT_EQ(std::vector<float>(d, d + n), back);
        EXPECT_EQ(d[n], spectrum[static_cast<size_t>(n)]);
        EXPECT_EQ(d[n + 1], spectrum[static_cast<size_t>(n + 1)]);
      }
      fftwf_free(aligned);
      EXPECT_EQ(rx::dsp::RealFFTSpecFree(s), rx::dsp::kStsOk);
    }
  }
}

// The in-place inverse, which no transform runs, is planned at the first
// ask: it inverts in place, every later ask and every transform set of the
// size get that one plan, and the transforms' bits are those from before it
// existed. Order 17 is above the sizes kept for the run: its plan goes with
// its last set.
TEST(FFTPlanCache, TheInPlaceInverseIsPlannedAtTheFirstAskAndInvertsInPlace) {
  for (int order : {0, 6, 13, 17}) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    const int n = 1 << order;
    RealFFTSpec* s = nullptr;
    RealFFTSpec* t = nullptr;
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&s, order, true), rx::dsp::kStsOk);
    const std::vector<float> x = Signal(n, order + 1);
    std::vector<float> spectrum = x;
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(s, spectrum.data()), rx::dsp::kStsOk);
    std::vector<float> back = spectrum;
    ASSERT_EQ(rx::dsp::RealFFTInverseCCS(s, back.data()), rx::dsp::kStsOk);

    const fftwf_plan inverse = rx::dsp::RealFFTSpecPlan(s, true);
    ASSERT_NE(inverse, nullptr);
    EXPECT_NE(inverse, rx::dsp::RealFFTSpecPlan(s, false));
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(s, true), inverse);
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&t, order, false), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecPlan(t, true), inverse);

    float* d = fftwf_alloc_real(static_cast<size_t>(n + 2));
    std::copy(spectrum.begin(), spectrum.end(), d);
    fftwf_execute_dft_c2r(inverse, reinterpret_cast<fftwf_complex*>(d), d);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(d[i], x[static_cast<size_t>(i)] * n, 1e-4 * n) << i;
    fftwf_free(d);

    std::vector<float> again = x;
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(t, again.data()), rx::dsp::kStsOk);
    EXPECT_EQ(again, spectrum);
    ASSERT_EQ(rx::dsp::RealFFTInverseCCS(s, again.data()), rx::dsp::kStsOk);
    EXPECT_EQ(std::vector<float>(again.begin(), again.begin() + n), std::vector<float>(back.begin(), back.begin() + n));
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(t), rx::dsp::kStsOk);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(s), rx::dsp::kStsOk);
  }
}

// Threads sharing one spec on aligned and unaligned buffers at once: the
// calls that find the scratch taken work on buffers of their own, and every
// thread gets the single-threaded bits.
TEST(FFTPlanCache, ThreadsOnOneSpecWithUnalignedBuffersGetTheSameBits) {
  const int order = 12, n = 1 << order;
  RealFFTSpec* s = nullptr;
  ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&s, order, true), rx::dsp::kStsOk);
  const std::vector<float> x = Signal(n, 5);
  std::vector<float> spectrum = x, back;
  ASSERT_EQ(rx::dsp::RealFFTForwardCCS(s, spectrum.data()), rx::dsp::kStsOk);
  back = spectrum;
  ASSERT_EQ(rx::dsp::RealFFTInverseCCS(s, back.data()), rx::dsp::kStsOk);
  back.resize(static_cast<size_t>(n));
  std::atomic<int> mismatches{0}, failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::vector<float> buf(static_cast<size_t>(n + 2 + 3));
      float* d = buf.data() + t % 4;
      for (int round = 0; round < 200; ++round) {
        std::copy(x.begin(), x.end(), d);
        if (rx::dsp::RealFFTForwardCCS(s, d) != rx::dsp::kStsOk) ++failures;
        if (!std::equal(spectrum.begin(), spectrum.end(), d)) ++mismatches;
        if (rx::dsp::RealFFTInverseCCS(s, d) != rx::dsp::kStsOk) ++failures;
        if (!std::equal(back.begin(), back.end(), d)) ++mismatches;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(rx::dsp::RealFFTSpecFree(s), rx::dsp::kStsOk);
}

// The inverse into a buffer of its own gives the in-place inverse's values:
// the same bits when both buffers are aligned and apart, and through the
// in-place path for an unaligned buffer or one buffer for both.
TEST(FFTPlanCache, TheInverseIntoAnotherBufferGivesTheInPlaceValues) {
  struct Case {
    int order;
    bool scaled;
    size_t spectrumOffset, outOffset;  // floats from alignment
    bool same;                          // one buffer for both
  } cases[] = {{1, true, 0, 0, false}, {6, false, 0, 0, false}, {12, true, 0, 0, false},
               {12, true, 1, 0, false}, {12, false, 0, 3, false}, {9, true, 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " offsets " << c.spectrumOffset << "/" << c.outOffset
                                    << (c.same ? " same" : ""));
    RealFFTSpec* s = nullptr;
    ASSERT_EQ(rx::dsp::RealFFTSpecCreate(&s, c.order, c.scaled), rx::dsp::kStsOk);
    const int n = 1 << c.order;
    std::vector<float> spectrum = Signal(n, c.order);
    ASSERT_EQ(rx::dsp::RealFFTForwardCCS(s, spectrum.data()), rx::dsp::kStsOk);
    std::vector<float> want = spectrum;
    ASSERT_EQ(rx::dsp::RealFFTInverseCCS(s, want.data()), rx::dsp::kStsOk);
    float* a = fftwf_alloc_real(static_cast<size_t>(n + 2 + 4));
    float* b = fftwf_alloc_real(static_cast<size_t>(n + 2 + 4));
    float* from = a + c.spectrumOffset;
    float* to = c.same ? from : b + c.outOffset;
    std::copy(spectrum.begin(), spectrum.end(), from);
    ASSERT_EQ(rx::dsp::RealFFTInverseCCSTo(s, from, to), rx::dsp::kStsOk);
    EXPECT_EQ(std::vector<float>(to, to + n), std::vector<float>(want.begin(), want.begin() + n));
    EXPECT_EQ(rx::dsp::RealFFTInverseCCSTo(s, nullptr, to), rx::dsp::kStsNullPtrErr);
    EXPECT_EQ(rx::dsp::RealFFTInverseCCSTo(s, from, nullptr), rx::dsp::kStsNullPtrErr);
    EXPECT_EQ(rx::dsp::RealFFTInverseCCSTo(nullptr, from, to), rx::dsp::kStsNullPtrErr);
    fftwf_free(a);
    fftwf_free(b);
    EXPECT_EQ(rx::dsp::RealFFTSpecFree(s), rx::dsp::kStsOk);
  }
}

}  // namespace
