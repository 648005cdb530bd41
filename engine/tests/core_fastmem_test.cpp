/*
 * Exercises bulk memory routines, a stereo filter, timing counters, processor detection, a random
 * source, growable arrays and pixel conversion. Results are compared with the standard library,
 * with hand-worked tables or with relations between fields. The counter test resets the shared
 * counters before and after itself, and the random test seeds its generator first, so neither
 * depends on what ran earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/core/arrays.h"
#include "engine/core/fastmem.h"
#include "engine/core/random.h"

namespace rx {
namespace {

TEST(FastMem, OverlappingCopies) {
  struct Case {
    size_t bytes;
    ptrdiff_t shift;  // destination minus source
  };
  for (const Case c : {Case{10, 1}, Case{10, -1}, Case{300000, 1}, Case{300000, -7},
                       Case{300000, 4096}, Case{1 << 20, 3}}) {
    // The 8192 spare bytes are 4096 on either side of the source, so the largest shift, 4096, ends
    // exactly at the end of the buffer.
    std::vector<uint8_t> buffer(c.bytes + 8192);
    std::iota(buffer.begin(), buffer.end(), 0);
    std::vector<uint8_t> expected = buffer;
    uint8_t* src = buffer.data() + 4096;
    std::memmove(expected.data() + 4096 + c.shift, expected.data() + 4096, c.bytes);
    FastMemCopy(src + c.shift, src, c.bytes);
    EXPECT_EQ(buffer, expected) << c.bytes << " " << c.shift;
  }
}

TEST(FastMem, LargeAndSmallPathsGiveTheSameResult) {
  for (size_t bytes : {size_t{262143}, size_t{262144}, size_t{262144 * 2 + 17}}) {
    std::vector<uint8_t> from(bytes + 16), to(bytes + 16, 0xCC);
    std::iota(from.begin(), from.end(), 1);
    FastMemCopy(to.data() + 3, from.data() + 5, bytes);
    EXPECT_EQ(std::memcmp(to.data() + 3, from.data() + 5, bytes), 0) << bytes;
    EXPECT_EQ(to[2], 0xCC);
    EXPECT_EQ(to[bytes + 3], 0xCC);
    // The copied pattern contains zeros of its own, so without this refill some bytes would
    // already be zero before FastMemZero runs.
    std::fill(to.begin(), to.end(), 0xCC);
    FastMemZero(to.data() + 1, bytes);
    EXPECT_EQ(to[0], 0xCC);
    EXPECT_EQ(to[bytes + 1], 0xCC);
    for (size_t i = 1; i <= bytes; ++i) ASSERT_EQ(to[i], 0) << bytes << " at " << i;
  }
}

TEST(FastMem, FlushTinyFloats) {
  struct Case {
    float in, out;
  };
  // The cut-off lies between 1e-15 and 1e-14 in magnitude, for both signs; 1e-40 is a subnormal
  // float. The comparison accepts either sign of zero.
  const Case cases[] = {{1e-15f, 0.0f}, {-1e-15f, 0.0f}, {1e-14f, 1e-14f}, {-1e-14f, -1e-14f},
                        {0.5f, 0.5f},   {1e-40f, 0.0f},  {-3.0f, -3.0f}};
  for (const Case c : cases) {
    float v = c.in;
    FlushTinyFloats(&v, 1);
    EXPECT_EQ(v, c.out) << c.in;
  }
}

TEST(FastMem, AllpassNeedsTwoChannels) {
  FilterSection l{}, r{};
  l.inputGain = r.inputGain = 1.0f;
  l.sumGain = r.sumGain = 1.0f;
  float block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  float copy[8];
  std::memcpy(copy, block, sizeof block);
  EXPECT_EQ(StereoAllpassFilter(&l, &r, block, 4, 1, 2), 1);
  EXPECT_EQ(std::memcmp(block, copy, sizeof block), 0);
}

TEST(FastMem, AllpassRunsTheSecondOrderSection) {
  // With a1 = a2 = 0 the allpass output is the input two frames back, so the
  // sum branch gives x[n] + x[n-2] per channel, state carried across calls.
  FilterSection l{}, r{};
  l.inputGain = r.inputGain = 1.0f;
  l.sumGain = r.sumGain = 1.0f;
  float block[8] = {1, 10, 2, 20, 3, 30, 4, 40};
  EXPECT_EQ(StereoAllpassFilter(&l, &r, block, 4, 2, 2), 2);
  // Samples are interleaved. Left is 1, 2, then 3 + 1 = 4 and 4 + 2 = 6; right is 10, 20, then 30
  // + 10 = 40 and 40 + 20 = 60.
  const float expected[8] = {1, 10, 2, 20, 4, 40, 6, 60};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(block[i], expected[i]) << i;
  int16_t pcm[4] = {30000, -30000, 30000, -30000};
  FilterSection l16{}, r16{};
  l16.inputGain = r16.inputGain = 1.0f;
  // A sum gain of 2 takes the first frame to 60000 and -60000, outside the 16-bit range, so the
  // result must saturate and not wrap.
  l16.sumGain = r16.sumGain = 2.0f;
  StereoAllpassFilter16(&l16, &r16, pcm, 2, 2, 2);
  EXPECT_EQ(pcm[0], 32767);   // clipped
  EXPECT_EQ(pcm[1], -32768);
}

TEST(PerfMon, LongNamesShareTheFirst31Characters) {
  ResetPerfCounters();
  // Both longer names begin with these 31 characters, so their calls land in one counter with a
  // call count of 2. Each timer sits in its own block and is destroyed before the counters are
  // read.
  const std::string base(31, 'n');
  { CPerfMon a((base + "first").c_str()); }
  { CPerfMon b((base + "second").c_str()); }
  { CPerfMon c(""); }
  const auto counters = CPerfMon::Counters();
  ASSERT_EQ(counters.size(), 1u);
  EXPECT_EQ(std::string(counters[0].name), base);
  EXPECT_EQ(counters[0].calls, 2);
  EXPECT_GE(counters[0].ticks, 0);
  const auto bytes = CPerfMon::SerializeCounters();
  ASSERT_EQ(bytes.size(), 2u + 48u);
  EXPECT_EQ(bytes[0], 1);
  ResetPerfCounters();
  EXPECT_TRUE(CPerfMon::Counters().empty());
}

TEST(Processor, DetectionFillsTheRecord) {
  ProcessorDetails d{};
  DetectProcessor(&d);
  EXPECT_EQ(ProcessorInfo.mmx, ProcessorInfo.mmx2);
  EXPECT_EQ(ProcessorInfo.sse, ProcessorInfo.sse2Byte);
  EXPECT_EQ(ProcessorInfo.sse, static_cast<uint8_t>(d.sse));
  EXPECT_LT(std::strlen(d.vendor), sizeof d.vendor);
  EXPECT_STREQ(ProcessorFamilyName(6, 1), "Pentium III");
  EXPECT_STREQ(ProcessorFamilyName(15, 0), "Pentium 4");
  EXPECT_STREQ(ProcessorFamilyName(7, 0), "");
}

TEST(Random, FifteenBitValues) {
  SeedRandom15(12345);
  int maxSeen = 0;
  for (int i = 0; i < 10000; ++i) {
    const int v = Random15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kRandom15Max);
    maxSeen = std::max(maxSeen, v);
  }
  // A generator yielding only 14 bits, at most 16383, would pass the range checks above but fail
  // here.
  EXPECT_GT(maxSeen, 30000);
}

TEST(Arrays, GrowthSteps) {
  CVelmoposArray a;
  a.SetSize(4);
  for (int i = 0; i < 4; ++i) a.SetAt(i, i);
  EXPECT_EQ(a.GetCapacity(), 4);
  EXPECT_EQ(a.Add(4), 4);
  // SetSize allocates exactly what is asked, while Add to a full array grows it by a step: 4 at
  // this size, 1024 at 16000.
  EXPECT_EQ(a.GetCapacity(), 8);
  a.SetSize(16000);
  EXPECT_EQ(a.GetCapacity(), 16000);
  a.Add(7);
  EXPECT_EQ(a.GetCapacity(), 16000 + 1024);
  EXPECT_EQ(a.GetAt(3), 3);
  EXPECT_EQ(a.GetAt(5000), 0);  // new elements are zero
  const int32_t capacity = a.GetCapacity();
  EXPECT_EQ(a.RemoveAt(0, a.GetSize()), 0);
  EXPECT_EQ(a.GetCapacity(), capacity);
  a.RemoveAll();
  EXPECT_EQ(a.GetCapacity(), 0);
}

TEST(Arrays, RemoveAppendAndSetAtGrow) {
  CVelmoposArray a, b;
  for (int i = 0; i < 6; ++i) a.Add(i * 10);
  // From 0, 10, 20, 30, 40, 50 this drops 10 and 20 and returns the 4 elements left. Append then
  // also returns 4, the index of its first new element.
  EXPECT_EQ(a.RemoveAt(1, 2), 4);
  EXPECT_EQ(a.GetAt(1), 30);
  b.Add(-1);
  b.Add(-2);
  EXPECT_EQ(a.Append(b), 4);
  EXPECT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a.GetAt(5), -2);
  EXPECT_TRUE(a.SetAtGrow(9, 99));
  EXPECT_EQ(a.GetSize(), 10);
  EXPECT_EQ(a.GetAt(8), 0);
  EXPECT_EQ(a.GetAt(9), 99);
}

TEST(Arrays, StoredAndReloaded) {
  CVelmoposArray a;
  // 70000 exceeds 65535, the most a 2-byte count can hold, so 6 bytes precede the elements,
  // against 2 for the short array below. The values lie far below the 32-bit range, which would
  // expose a truncated element.
  for (int64_t i = 0; i < 70000; ++i) a.Add(i * 1000003 - (int64_t{1} << 40));
  CArchive out;
  ASSERT_TRUE(a.Serialize(out));
  EXPECT_EQ(out.Bytes().size(), 2u + 4u + 70000u * 8u);
  CArchive in(out.Bytes());
  CVelmoposArray b;
  ASSERT_TRUE(b.Serialize(in));
  ASSERT_EQ(b.GetSize(), a.GetSize());
  for (int i = 0; i < a.GetSize(); ++i) ASSERT_EQ(a.GetAt(i), b.GetAt(i));

  CVelmoDoubleArray d;
  d.SetSize(3);
  d.SetAt(2, 0.25);
  CArchive dout;
  d.Serialize(dout);
  EXPECT_EQ(dout.Bytes().size(), 2u + 24u);
  CArchive din(dout.Bytes());
  CVelmoDoubleArray e;
  ASSERT_TRUE(e.Serialize(din));
  EXPECT_EQ(e.GetAt(2), 0.25);

  std::vector<uint8_t> truncated = out.Bytes();
  // These 100 bytes hold the 6-byte count and 94 bytes of data, 11 elements and a fragment, while
  // the count still promises 70000.
  truncated.resize(100);
  CArchive bad(truncated);
  CVelmoposArray c;
  EXPECT_FALSE(c.Serialize(bad));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST(VideoPixels, Rgb24ToRgb32FlipsRowsAndStaysInsideTheRow) {
  // Two rows of two pixels, bottom-up; each row is exactly 6 bytes long.
  const uint8_t src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint8_t dst[16];
  ConvertRgb24ToRgb32(dst, src, 8, 6, 2, 2, 1);
  // The second source row comes out first. The fourth byte of a pixel is the first byte of the
  // next one, 10 or 4; the last pixel of a row gets 0, because reading on would leave the row.
  const uint8_t expected[16] = {7, 8, 9, 10, 10, 11, 12, 0, 1, 2, 3, 4, 4, 5, 6, 0};
  EXPECT_EQ(std::memcmp(dst, expected, 16), 0);
}

TEST(VideoPixels, Rgb24ToYuy2StudioRange) {
  struct Case {
    uint8_t b, g, r;
    int y, u, v;
  };
  for (const Case c : {Case{255, 255, 255, 235, 128, 128}, Case{0, 0, 0, 16, 128, 128},
                       Case{255, 0, 0, 41, 239, 110}, Case{0, 0, 255, 81, 90, 240}}) {
    const uint8_t src[6] = {c.b, c.g, c.r, c.b, c.g, c.r};
    uint8_t dst[4];
    ConvertRgb24ToYuy2(dst, src, 4, 6, 2, 1, 0);
    EXPECT_EQ(dst[0], c.y);
    EXPECT_EQ(dst[2], c.y);
    EXPECT_NEAR(dst[1], c.u, 2);
    EXPECT_NEAR(dst[3], c.v, 2);
  }
}

}  // namespace
}  // namespace rx
