// The signal-processing routines of the dialogs and engines.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "effects/compute/dynamics_state.h"
#include "effects/compute/fft_helpers.h"
#include "effects/compute/indexed_values.h"
#include "effects/compute/node_pool.h"
#include "effects/compute/remez.h"
#include "effects/compute/response_curves.h"
#include "effects/compute/magnitude_curves.h"
#include "effects/compute/stereo_blocks.h"
#include "effects/compute/windows.h"
#include "platform/dsp/shared_fft.h"

namespace {

// One labelled check. The bodies are closures returning void, which the ASSERT macros require of
// the function they stand in.
struct Case {
  const char* what;
  std::function<void()> run;
};
// A failing ASSERT returns only from the closure it stands in, so the cases after it still run.
// The trace adds the label to each failure message, as the line number alone would not tell which
// pass of a loop or which case was running.
void RunAll(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

TEST(ComputeWindows, KindsTaperAndDynamics) {
  RunAll({
      {"periodic Hann and triangle of 4: 0, .5, 1, .5",
       [] {
         for (uint32_t kind : {kWindowHann, kWindowTriangle, kWindowTriangleAlt}) {
           float v[4];
           float scale = 0;
           // The fourth argument 1 selects the periodic form, whose period is the full count:
           // value 2 of 4 is the peak and the closing zero is left out. A symmetric window of 4
           // would have no sample at its centre.
           CreateWindowFunction(v, 4, kind, 1, &scale);
           EXPECT_FLOAT_EQ(scale, 1.0f);
           EXPECT_NEAR(v[0], 0.0f, 1e-7);
           EXPECT_NEAR(v[1], 0.5f, 1e-7);
           EXPECT_NEAR(v[2], 1.0f, 1e-7);
           EXPECT_NEAR(v[3], 0.5f, 1e-7);
         }
       }},
      {"kind 9 and kinds above 11 leave the values; the scale is still written",
       [] {
         for (uint32_t kind : {9u, 12u, 200u}) {
           float v[3] = {7, 7, 7}, scale = 0;
           // An unknown kind is no error to the caller: the 7s stay in place, and the scale must
           // still be set, here to 4/3 for three values.
           CreateWindowFunction(v, 3, kind, 0, &scale);
           EXPECT_EQ(v[1], 7.0f);
           EXPECT_FLOAT_EQ(scale, 4.0f / 3.0f);
         }
       }},
      {"no count, or a symmetric window of one value, gives no inf or NaN",
       [] {
         float scale = 5;
         float v[1] = {7};
         CreateWindowFunction(v, 0, kWindowHann, 0, &scale);
         EXPECT_EQ(scale, 0.0f);
         EXPECT_EQ(v[0], 7.0f);
         // Nothing is compared after this call; it only has to return without writing through a
         // negative count.
         CreateWindowFunction(v, -4, kWindowHann, 0, &scale);
         for (uint32_t kind : {kWindowHann, kWindowSqrtHann, kWindowBlackman, kWindowBohman, kWindowTriangle}) {
           // A symmetric window spans count - 1 steps, which is 0 for one value, so the plain
           // formula would divide by zero. The null pointer shows that the scale is optional.
           CreateWindowFunction(v, 1, kind, 0, nullptr);
           EXPECT_TRUE(std::isfinite(v[0])) << kind;
         }
       }},
      {"square roots of the Hann window",
       [] {
         float a[8], b[8];
         CreateWindowFunction(a, 8, kWindowHann, 1, nullptr);
         CreateWindowFunction(b, 8, kWindowSqrtHann, 1, nullptr);
         for (int i = 0; i < 8; ++i) EXPECT_NEAR(b[i] * b[i], a[i], 1e-6);
       }},
      {"Hamming taper of 1: 0.08, 1, 0.08",
       [] {
         float t[3];
         // The pointer passed is the centre of the taper, not its start. A half-width of 1 writes
         // indices -1 to 1, so the caller must own that many values on both sides. The ends are
         // 0.54 - 0.46 = 0.08.
         MakeHammingTaper(t + 1, 1);
         EXPECT_NEAR(t[0], 0.08f, 1e-6);
         EXPECT_EQ(t[1], 1.0f);
         EXPECT_NEAR(t[2], 0.08f, 1e-6);
       }},
      {"dynamics: 20 and 100 ms at 44.1 kHz on two channels give 1764, 8820 and a hold of 1764",
       [] {
         DynamicsState s{};
         s.Attack = 20;
         s.Release = 100;
         s.Type = 4;
         s.Ratio = 2;
         // Lengths count interleaved samples, not frames: 20 ms at 44100 is 882 frames, times two
         // channels 1764; 100 ms is 4410 frames and 8820 samples.
         SetupDynamicsState(&s, 0, 44100, 0);
         EXPECT_FLOAT_EQ(s.attackLength, 1764.0f);
         EXPECT_FLOAT_EQ(s.releaseLength, 8820.0f);
         EXPECT_EQ(s.holdLength, 1764);
         EXPECT_FLOAT_EQ(s.mixK, 0.0f);
         EXPECT_FLOAT_EQ(s.mixComplement, 1.0f);
         EXPECT_FLOAT_EQ(s.currentGain, 1.0f);
       }},
      {"indexed values sort descending and ascending",
       [] {
         IndexedValue* v = nullptr;
         // Only the values are filled in below, so the allocation itself has to number the entries
         // 0, 1, 2. Sorting moves each index along with its value: 3, 1, 2 in descending order
         // leaves the indices 0, 2, 1.
         ASSERT_TRUE(AllocIndexedValues(&v, 3));
         v[0].value = 3;
         v[1].value = 1;
         v[2].value = 2;
         SortIndexedValues(v, 3, 0);
         EXPECT_EQ(v[0].index, 0);
         EXPECT_EQ(v[1].index, 2);
         EXPECT_EQ(v[2].index, 1);
         SortIndexedValues(v, 3, 1);
         EXPECT_EQ(v[0].index, 1);
         FreeIndexedValues(v, 3);
         // A count of zero fails and also clears the pointer, so the caller is not left with the
         // address from the earlier allocation.
         EXPECT_FALSE(AllocIndexedValues(&v, 0));
         EXPECT_EQ(v, nullptr);
       }},
  });
}

TEST(ComputeFFT, HelpersRadixAndConvolution) {
  // The shared transforms used by the cases need their tables first. This ASSERT stands in the
  // test body itself, so a failure here skips all the cases.
  ASSERT_EQ(InitSharedFFTSpecs(), 0);
  RunAll({
      {"radix-4 of eight 1.0: 8 at bin 0, 0 elsewhere",
       [] {
         // A real transform of n points works in place and yields n/2 + 1 complex bins, which
         // takes n + 2 floats: 10 for 8 points.
         std::vector<float> d(10, 0.0f);
         for (int i = 0; i < 8; ++i) d[static_cast<size_t>(i)] = 1.0f;
         ASSERT_TRUE(RadixFourRealFFT(d.data(), 8));
         EXPECT_FLOAT_EQ(d[0], 8.0f);
         for (size_t i = 1; i < d.size(); ++i) EXPECT_NEAR(d[i], 0.0f, 1e-6) << i;
       }},
      {"radix-4 equals the shared transform for 2 .. 4096 points",
       [] {
         // Doubling covers powers of four such as 16 and also lengths such as 8, which radix-4
         // stages alone cannot factor.
         for (int n = 2; n <= 4096; n *= 2) {
           std::vector<float> a(static_cast<size_t>(n) + 2, 0.0f);
           for (int i = 0; i < n; ++i) a[static_cast<size_t>(i)] = std::sin(0.37f * i) + 0.1f * (i % 7);
           std::vector<float> b = a;
           ASSERT_TRUE(RadixFourRealFFT(a.data(), n));
           ASSERT_EQ(RealFFTForwardAlt(b.data(), n), 0);
           // The tolerance grows with the square root of the length, as the bins and their
           // rounding errors do: about 0.0014 for 2 points and 0.064 for 4096.
           for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-3f * std::sqrt(static_cast<float>(n))) << n << " " << i;
         }
         float d[4] = {1, 2, 3, 4};
         EXPECT_FALSE(RadixFourRealFFT(d, 3));
       }},
      {"a length that is not a power of two is refused, not rounded",
       [] {
         std::vector<float> d(1002, 1.0f);
         EXPECT_LT(RealFFTForward(d.data(), 1000), 0);
         EXPECT_LT(RealFFTInverseAlt(d.data(), 1000), 0);
         EXPECT_EQ(d[5], 1.0f);
         // This length is a power of two, 131072, and is still refused: the shared transform has
         // an upper limit as well.
         std::vector<float> big((1 << 17) + 2, 1.0f);
         EXPECT_LT(RealFFTForwardAlt(big.data(), 1 << 17), 0);
       }},
      {"an impulse as the only tap reproduces the input, block after block",
       [] {
         constexpr int kCount = 64;
         std::vector<float> spectrum(2 * kCount + 2, 0.0f), overlap(kCount, 0.0f), work(2 * kCount + 2, 0.0f);
         // An impulse at index 0 has the value 1 in every bin, so multiplying by its spectrum must
         // leave a block as it was.
         spectrum[0] = 1.0f;
         ASSERT_EQ(RealFFTForward(spectrum.data(), 2 * kCount), 0);
         for (int blk = 0; blk < 3; ++blk) {
           std::vector<float> out(kCount);
           // The input enters through the first 64 values of work, and the upper half keeps
           // whatever the previous call left there. The ramp runs on across the blocks, 0 to 191,
           // so a stale overlap or a swapped block would show as an offset.
           for (int i = 0; i < kCount; ++i) work[static_cast<size_t>(i)] = static_cast<float>(blk * kCount + i);
           FFTConvolveBlock(kCount, out.data(), spectrum.data(), overlap.data(), work.data(), 0, false, true);
           for (int i = 0; i < kCount; ++i) ASSERT_NEAR(out[static_cast<size_t>(i)], blk * kCount + i, 1e-2);
         }
       }},
      {"stereo FFT and FIR filtering with a gain tap agree",
       [] {
         constexpr int kCount = 32;
         std::vector<float> in(2 * kCount), fftOut(2 * kCount), firOut(2 * kCount);
         for (int i = 0; i < 2 * kCount; ++i) in[static_cast<size_t>(i)] = static_cast<float>(i % 5) - 2.0f;
         const float half[1] = {0.5f}, twice[1] = {2.0f};
         std::vector<float> os(2 * kCount + 2), es(2 * kCount + 2), oo(kCount + 2), eo(kCount + 2), w(2 * kCount + 2);
         // The first tap pointer belongs to the odd samples of the interleaved block and the
         // second to the even ones, so half comes before twice here while the direct filter below
         // names twice as left. Input 0 is -2 and becomes -4; input 1 is -1 and becomes -0.5.
         FFTFilterStereoBlock(true, false, kCount, 1, half, twice, in.data(), fftOut.data(), os.data(), es.data(),
                              oo.data(), eo.data(), w.data(), false, 0, false);
         std::vector<float> dl(2), dr(2), si(kCount), so(kCount);
         DirectFIR left{twice, 1, dl.data(), 0}, right{half, 1, dr.data(), 0};
         FIRFilterStereoBlock(kCount, in.data(), firOut.data(), si.data(), so.data(), &left, &right, false, nullptr);
         for (int i = 0; i < 2 * kCount; ++i) {
           const float expect = in[static_cast<size_t>(i)] * (i % 2 ? 0.5f : 2.0f);
           EXPECT_NEAR(fftOut[static_cast<size_t>(i)], expect, 1e-3) << i;
           EXPECT_NEAR(firOut[static_cast<size_t>(i)], expect, 1e-6) << i;
         }
       }},
  });
}

// The largest deviation of a linear-phase filter's response from the ideal
// on a band.
double BandError(const std::vector<float>& h, double lo, double hi, double ideal) {
  double worst = 0;
  // The 401 points include both band edges, where the error of an equiripple design reaches its
  // maximum.
  for (int i = 0; i <= 400; ++i) {
    const double f = lo + (hi - lo) * i / 400.0;
    std::complex<double> s = 0;
    for (size_t n = 0; n < h.size(); ++n) s += static_cast<double>(h[n]) * std::polar(1.0, -2 * M_PI * f * n);
    // Taking the magnitude removes the linear phase, so the filter's delay does not count as
    // error. With an ideal of 0 the result is the largest stop-band gain.
    worst = std::max(worst, std::fabs(std::abs(s) - ideal));
  }
  return worst;
}

TEST(ComputeRemez, DesignsAndLimits) {
  RunAll({
      {"numtaps 1 designs 2 taps; 600 with a limit of 500 designs 500",
       [] {
         // The 99s mark taps that were not written, which shows how many the design really
         // produced. The array is longer than the 600 requested, so ignoring the limit of 500
         // would be caught without writing past its end.
         std::vector<float> t(700, 99.0f);
         EXPECT_GE(DesignRemezLowpass(t.data(), 1, 0.1f, 0.2f, 0, 500), 0);
         EXPECT_NE(t[1], 99.0f);
         EXPECT_EQ(t[2], 99.0f);
         t.assign(700, 99.0f);
         EXPECT_GE(DesignRemezLowpass(t.data(), 600, 0.1f, 0.2f, 0, 500), 0);
         EXPECT_NE(t[499], 99.0f);
         EXPECT_EQ(t[500], 99.0f);
       }},
      {"an equiripple low-pass: symmetric, stop ripple twice the pass ripple (weights 2 and 1)",
       [] {
         // Odd and even lengths are both needed: an odd count has a centre tap, while an even one
         // has its axis of symmetry between two taps.
         for (int taps : {31, 32, 61}) {
           std::vector<float> h(static_cast<size_t>(taps));
           ASSERT_EQ(DesignRemezLowpass(h.data(), taps, 0.1f, 0.2f, 0, 500), kRemezOk) << taps;
           for (int i = 0; i < taps / 2; ++i) EXPECT_NEAR(h[static_cast<size_t>(i)], h[static_cast<size_t>(taps - 1 - i)], 1e-6);
           const double dp = BandError(h, 0.0, 0.1, 1.0), ds = BandError(h, 0.2, 0.5, 0.0);
           EXPECT_LT(ds, 0.05) << taps;
           // The design equalises weight times error over both bands, so 2 * dp = 1 * ds and the
           // stop ripple is twice the pass ripple.
           EXPECT_NEAR(ds / dp, 2.0, 0.1) << taps;
         }
       }},
      {"3 taps: the closed-form minimax filter (extremals 0.1, 0.2, 0.5; ripple 0.441709)",
       [] {
         // Solved by hand from the alternation W (D - A) = +d, -d, +d at the
         // three extremals, A(f) = b + 2 a cos(2 pi f); no other set keeps the
         // error within d.
         float t[3];
         // With a = 0.337436 and b = 0.233163 the response is 0.779146 at 0.1, 0.441709 at 0.2 and
         // -0.441709 at 0.5. The pass error 0.220854 times its weight 2 is 0.441709 too, so all
         // three weighted errors are equal and alternate in sign.
         ASSERT_EQ(DesignRemezLowpass(t, 3, 0.1f, 0.2f, 0, 500), kRemezOk);
         EXPECT_NEAR(t[0], 0.33743594f, 1e-5);
         EXPECT_NEAR(t[1], 0.23316250f, 1e-5);
         EXPECT_NEAR(t[2], 0.33743594f, 1e-5);
       }},
      {"edges out of order or beyond half the rate are refused and write nothing",
       [] {
         std::vector<float> t(16, 99.0f);
         EXPECT_EQ(DesignRemezLowpass(t.data(), 15, 0.3f, 0.2f, 0, 500), kRemezBadArgument);
         EXPECT_EQ(DesignRemezLowpass(t.data(), 15, 0.1f, 0.7f, 0, 500), kRemezBadArgument);
         EXPECT_EQ(t[0], 99.0f);
         // A zero or non-finite weight has no design (it would fill the taps
         // with NaN and report success).
         const double bands[4] = {0.0, 0.1, 0.2, 0.5}, des[2] = {1.0, 0.0};
         // NaN needs its own place in the list: every ordered comparison with it is false, so a
         // test for weights of zero or less would let it through.
         for (const double w1 : {0.0, -1.0, std::nan("")}) {
           const double weight[2] = {1.0, w1};
           EXPECT_EQ(RemezFIRDesign(t.data(), 15, 2, bands, des, weight, kRemezBandPass), kRemezBadArgument) << w1;
           EXPECT_EQ(t[0], 99.0f);
         }
       }},
      {"windowed sinc at cutoff 0: the normalised window, no infinity",
       [] {
         float t[5];
         // At cutoff 0 the sinc argument is 0 for every tap, not just the centre one, which makes
         // each a 0/0 unless it is handled apart.
         WindowedSincLowPass(t, 5, 0.0f);
         float sum = 0.0f;
         for (float v : t) {
           EXPECT_TRUE(std::isfinite(v));
           sum += v;
         }
         EXPECT_NEAR(sum, 0.9999f, 1e-6);
       }},
      {"windowed sinc of 5 taps: symmetric around 2, sum 0.9999",
       [] {
         float t[5];
         WindowedSincLowPass(t, 5, 0.5f);
         EXPECT_NEAR(t[0], t[4], 1e-7);
         EXPECT_NEAR(t[1], t[3], 1e-7);
         EXPECT_NEAR(t[0] + t[1] + t[2] + t[3] + t[4], 0.9999f, 1e-6);
       }},
  });
}

TEST(ComputeNodePool, TakeRemoveCompactCopyRelease) {
  // The header has to be the first member, because the pool hands out PoolNodeHeader pointers that
  // the cases cast back to Leaf.
  struct Leaf {
    PoolNodeHeader h;
    int payload;
  };
  // Level 0 nodes have children and need the larger inner header; level 1 is the last level, so a
  // plain node header is enough there. Both sizes include the payload behind the header.
  const int32_t sizes[2] = {kPoolInnerHeaderBytes + 8, static_cast<int32_t>(sizeof(Leaf))};
  const int32_t perBlock[2] = {4, 8};
  RunAll({
      {"the first node allocates one block; the last level gets no children",
       [&] {
         PoolInnerNode root{};
         CNodeTreePool pool;
         ASSERT_TRUE(pool.Init(&root, 2, sizes, perBlock));
         PoolNodeHeader* a = pool.AddChild(&root);
         ASSERT_NE(a, nullptr);
         EXPECT_EQ(pool.Blocks(0), 1);
         EXPECT_EQ(pool.Total(0), 4);
         PoolNodeHeader* leaf = pool.AddChild(a);
         ASSERT_NE(leaf, nullptr);
         // The pool was set up with two levels and leaf is on the second, so there is no node size
         // for a child of it.
         EXPECT_EQ(pool.AddChild(leaf), nullptr);
       }},
      {"removing a subtree returns every node; Compact(0) frees the emptied blocks",
       [&] {
         PoolInnerNode root{};
         CNodeTreePool pool;
         ASSERT_TRUE(pool.Init(&root, 2, sizes, perBlock));
         PoolNodeHeader* a = pool.AddChild(&root);
         for (int i = 0; i < 20; ++i) ASSERT_NE(pool.AddChild(a), nullptr);
         EXPECT_EQ(pool.InUse(1), 20);
         // Twenty leaves at 8 per block need three blocks, or 24 slots.
         EXPECT_EQ(pool.Blocks(1), 3);
         pool.RemoveNode(a);
         EXPECT_EQ(pool.InUse(0), 0);
         EXPECT_EQ(pool.InUse(1), 0);
         pool.SetSpareThreshold(0);
         // The 2 is not the number of freed blocks: one block goes at level 0 and three at level
         // 1.
         EXPECT_EQ(pool.Compact(), 2);
         EXPECT_EQ(pool.Blocks(0), 0);
         EXPECT_EQ(pool.Blocks(1), 0);
         EXPECT_EQ(pool.TotalBytes(), 0);
         EXPECT_NE(pool.AddChild(&root), nullptr);  // the free lists hold no freed node
       }},
      {"children keep their order; a subtree copies with its payloads",
       [&] {
         PoolInnerNode root{};
         CNodeTreePool pool;
         ASSERT_TRUE(pool.Init(&root, 2, sizes, perBlock));
         PoolNodeHeader* a = pool.AddChild(&root);
         PoolNodeHeader* b = pool.AddChild(&root);
         EXPECT_TRUE(pool.CopySubtree(b, a));  // nothing to copy
         PoolNodeHeader* x = pool.AddChild(a);
         PoolNodeHeader* z = pool.AddChild(a);
         PoolNodeHeader* y = pool.InsertChildAfter(a, x);
         PoolNodeHeader* w = pool.AddChildFirst(a);
         int n = 0;
         // The payloads follow the expected list order w, x, y, z and not the order of creation,
         // which was x, z, y, w. Walking the copy must then read 1, 2, 3, 4.
         for (PoolNodeHeader* c : {w, x, y, z}) reinterpret_cast<Leaf*>(c)->payload = ++n;
         ASSERT_TRUE(pool.CopySubtree(b, a));
         int expect = 0;
         for (PoolNodeHeader* c = static_cast<PoolInnerNode*>(b)->firstChild; c != nullptr; c = c->next)
           EXPECT_EQ(reinterpret_cast<Leaf*>(c)->payload, ++expect);
         EXPECT_EQ(expect, 4);
         EXPECT_FALSE(pool.CopySubtree(b, x));  // different levels
         // Copying a node into itself would append to the very list being walked, so the walk
         // would never reach its end. The count below shows that the refusal came before any child
         // was added.
         EXPECT_FALSE(pool.CopySubtree(a, a));  // into itself: refused, not endless
         EXPECT_EQ(static_cast<PoolInnerNode*>(a)->childCount, 4);
       }},
      {"Release leaves the root as an empty tree",
       [&] {
         PoolInnerNode root{};
         CNodeTreePool pool;
         ASSERT_TRUE(pool.Init(&root, 2, sizes, perBlock));
         pool.AddChild(&root);
         // The root belongs to the caller and not to the pool. Release therefore has to clear its
         // child link and count, or it would go on pointing at freed nodes.
         pool.Release();
         EXPECT_EQ(root.firstChild, nullptr);
         EXPECT_EQ(root.childCount, 0);
         const int32_t tooSmall[2] = {4, 4};
         EXPECT_FALSE(pool.Init(&root, 2, tooSmall, nullptr));
       }},
  });
}

TEST(ComputeCurves, ResponseStereoAndSpectra) {
  RunAll({
      {"response finders stay inside the curve",
       [] {
         const float low[4] = {0.1f, 0.1f, 0.1f, 0.1f};
         // No value reaches the level 1.0, and the result is then the count, 4. That is one past
         // the last index, so callers must check it before using it to read the curve.
         EXPECT_EQ(FindLowerCutoffIndex(low, 4, 1.0f), 4);
         const float band[6] = {0.1f, 0.5f, 1.0f, 0.95f, 0.3f, 0.1f};
         EXPECT_EQ(FindLowerCutoffIndex(band, 6, 0.0f), 2);
         // The curve falls from 0.95 at index 3 to 0.3 at index 4, so the upper edge is a
         // fractional position between them, while the lower finder returns a whole index.
         const float up = FindUpperCutoffPosition(band, 6, 0.0f);
         EXPECT_GT(up, 3.0f);
         EXPECT_LT(up, 4.0f);
         EXPECT_FLOAT_EQ(FindPassbandCenter(band, 6), 3.0f);
         const float rising[3] = {0.0f, 0.5f, 1.0f};  // never falls back: no read past the end
         EXPECT_TRUE(std::isfinite(FindUpperCutoffPosition(rising, 3, 0.0f)));
       }},
      {"mid/side round trip restores left and right",
       [] {
         float block[6] = {1, 2, -3, 5, 0.5f, -0.25f};
         // The round trip works in place on block, so the reference has to be a separate copy.
         const float orig[6] = {1, 2, -3, 5, 0.5f, -0.25f};
         float side[6];
         EncodeMidSide(block, side, 3);
         DecodeMidSide(block, side, 3);
         for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(block[i], orig[i]);
       }},
      {"neutral stereo settings leave the block; solo 0 writes nothing",
       [] {
         float block[4] = {1, -2, 3, 4};
         StereoSettings s;
         ProcessStereoBand(block, 2, &s, 0, false);
         EXPECT_FLOAT_EQ(block[1], -2.0f);
         EXPECT_FLOAT_EQ(block[2], 3.0f);
         float out[4] = {9, 9, 9, 9};
         EXPECT_EQ(SumOrSoloBands(out, block, block, block, 0, 2, 0, 0, 1), 0);
         EXPECT_EQ(out[0], 9.0f);
         EXPECT_EQ(SumOrSoloBands(out, block, block, block, 0, 2, 1, 0, 0), 1);
       }},
      {"spectra: islands, stretching, temporal smoothing, display conversion",
       [] {
         std::vector<float> flat(1025, 0.5f), out(1025), ref(1025, 1.0f);
         RemoveSpectralIslands(flat.data(), out.data(), ref.data(), 2048, 0.0f);
         EXPECT_EQ(out, flat);
         std::vector<float> in(16), st(16, -1.0f);
         for (int i = 0; i < 16; ++i) in[static_cast<size_t>(i)] = static_cast<float>(i + 1);
         // A factor of 0.5 turns 16 values into 8, and what lies behind them stays untouched. With
         // a factor of 2 below, the output would need 32 values but stops at 16; the 17th element
         // is there to catch an overrun.
         StretchLinear(0, 16, in.data(), st.data(), 0.5f);
         EXPECT_NE(st[7], -1.0f);
         EXPECT_EQ(st[8], -1.0f);
         std::vector<float> st2(17, -1.0f);
         StretchLinear(0, 16, in.data(), st2.data(), 2.0f);
         EXPECT_NE(st2[15], -1.0f);
         EXPECT_EQ(st2[16], -1.0f);
         std::vector<float> state(4, 0.0f), o(4);
         // A size of 8 means 4 bins, so index 3 is the last one. With both smoothing factors 0,
         // nothing of the old state remains and the input value 4 reaches output and state alike.
         SmoothSpectrumTemporal(in.data(), o.data(), state.data(), 8, 0.0f, 0.0f);
         EXPECT_EQ(state[3], 4.0f);
         EXPECT_EQ(o[3], 4.0f);
         float v[4] = {4, 9, 16, 25};
         ConvertSpectrumForDisplay(v, 4, 1.0f, 0, false, true);
         ConvertSpectrumForDisplay(v, 4, 1.0f, 0, false, true);
         EXPECT_FLOAT_EQ(v[1], 3.0f);
       }},
      {"a curve interpolates onto bins in dB; no points give 1.0",
       [] {
         const float f[2] = {0.0f, 1000.0f}, val[2] = {1.0f, 100.0f};
         float out[4];
         InterpolateCurveToBins(out, 4, f, val, 2, 2000.0f);  // bins at 0, 250, 500, 750 Hz
         EXPECT_FLOAT_EQ(out[0], 1.0f);
         // Halfway between 0 dB and 40 dB is 20 dB, a factor of 10. Interpolating the plain values
         // would give 50.5.
         EXPECT_NEAR(out[2], 10.0f, 1e-3);
         InterpolateCurveToBins(out, 4, f, val, 0, 2000.0f);
         EXPECT_EQ(out[3], 1.0f);
       }},
  });
}

}  // namespace

namespace {

TEST(ComputeCurves, DisplayThrottlesAndNoiseGain) {
  RunAll({
      {"the counter triggers once the accumulator passes its limit",
       [] {
         RefreshThrottle t;
         t.limit = 2000;
         bool trigger = false, started = false;
         EXPECT_FALSE(RefreshCounter(&t, &trigger, &started));
         started = false;
         EXPECT_TRUE(RefreshCounter(&t, &trigger, &started));
         EXPECT_EQ(t.accumulator, 0);
       }},
      {"a loaded processor stretches the display interval",
       [] {
         // The hook is shared by the whole process. No ASSERT may come between here and its reset,
         // since an early return would leave the 99 percent load in force for later tests.
         SetProcessorLoadHook([] { return 99.0f; });
         RefreshThrottle t;
         t.blockCount = 1;
         bool trigger = false, started = false;
         for (int i = 0; i < 20; ++i) {
           started = false;
           RefreshDividerByLoad(&t, &trigger, &started, 1.0f);
         }
         EXPECT_FALSE(trigger);
         SetProcessorLoadHook(nullptr);
         started = false;
         // With the load gone, the same throttle triggers on the very next call, so the 20
         // held-back calls delayed the display without stopping it.
         EXPECT_TRUE(RefreshDividerByLoad(&t, &trigger, &started, 1.0f));
       }},
      {"noise gain display: a zero gain shows the floor, a missing noise spectrum passes",
       [] {
         // Repeated here because this test can be run on its own, without the one that prepared
         // the tables before.
         ASSERT_EQ(InitSharedFFTSpecs(), 0);
         std::vector<float> spec(64, 0.0f), out(32), noise(32, 4.0f);
         // The spectrum holds real and imaginary parts in turn, so element 2 is the real part of
         // bin 1, which is read back as out[1] below.
         spec[2] = 100.0f;
         ASSERT_TRUE(NoiseGainSpectrumForDisplay(32, spec.data(), out.data(), 1, noise.data(), nullptr, 2.0f, 0.0f, 1.0f));
         for (float v : out) EXPECT_LT(v, 0.01f);
         ASSERT_TRUE(NoiseGainSpectrumForDisplay(32, spec.data(), out.data(), 0, nullptr, nullptr, 0, 0, 0));
         EXPECT_GT(out[1], 100.0f);
         // Only the count differs from the call before: 24 is not a power of two.
         EXPECT_FALSE(NoiseGainSpectrumForDisplay(24, spec.data(), out.data(), 0, nullptr, nullptr, 0, 0, 0));
       }},
  });
}

}  // namespace
