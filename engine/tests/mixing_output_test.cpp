// The output side of the mix: device conversions with dither, the channel
// matrices, the float cleaner, the dither table, the stereo placement of
// objects, meter events and the master peak hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "effects/tests/dsp_alloc_probe.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/meter_events.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/output_conversion.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/storage/systembase.h"

namespace rx {
namespace {

// Fixture for expected values that must come out exact: with noise in the table the conversions
// would vary around each step. The settings alone are not enough, so SetUp also rebuilds the table
// from them. TearDown puts back the default settings but not the table, so a test that wants noise
// builds its own.
class MixNoDither : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
  }
  void TearDown() override { SetDitherSettings(DitherSettings{}); }
};

// Joins three bytes, lowest first, and then shifts up and down by 8 to carry the sign bit through
// the top byte. Bytes 00 00 80 make 0x800000, then 0x80000000, then -0x800000.
int32_t Read24(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16) << 8 >> 8;
}

TEST_F(MixNoDither, DeviceConversionsAtTheEndsOfTheScale) {
  const float inf = std::numeric_limits<float>::infinity();
  // Both ends of the scale, a value beyond it, an infinity, a NaN, the largest step of an 8-bit
  // scale, and half a 16-bit step, which the deeper formats can still hold.
  const std::vector<float> in = {1.0f, -1.0f, 0.5f, 2.0f, -inf, std::nanf(""), 127.0f / 128.0f, -0.5f / 32768.0f};
  const int n = static_cast<int>(in.size());
  std::vector<uint8_t> b24(3 * in.size());
  FloatTo24BitDithered(b24.data(), in.data(), 0, 0, n, 0);
  // The scale is 2^23 and out-of-range input is clipped: 1.0 would be 0x800000, one more than
  // fits, so it gives 0x7FFFFF. NaN becomes 0, and half a 16-bit step is 0.5 x 256 = 128 here.
  const int32_t want24[] = {0x7FFFFF, -0x800000, 0x400000, 0x7FFFFF, -0x800000, 0, 0x7F0000, -128};
  for (int i = 0; i < n; ++i) EXPECT_EQ(Read24(&b24[3 * i]), want24[i]) << i;
  std::vector<int32_t> b32(in.size());
  FloatTo32Dithered(b32.data(), in.data(), 0, 0, n, 0);
  // The scale is 2^31. Clipped positive values end at 0x7FFFFFFE, one below INT32_MAX, while the
  // negative end reaches INT32_MIN.
  const int32_t want32[] = {0x7FFFFFFE, INT32_MIN, 0x40000000, 0x7FFFFFFE, INT32_MIN, 0, 0x7F000000, -32768};
  for (int i = 0; i < n; ++i) EXPECT_EQ(b32[i], want32[i]) << i;
  std::vector<int16_t> b16(in.size());
  FloatTo16Dithered(b16.data(), in.data(), n);
  const int16_t want16[] = {32767, -32768, 16384, 32767, -32768, 0, 32512, 0};  // -0.5 rounds to even
  for (int i = 0; i < n; ++i) EXPECT_EQ(b16[i], want16[i]) << i;
  std::vector<uint8_t> b8(in.size());
  FloatTo8Dithered(b8.data(), in.data(), n);
  // Bytes are unsigned around 128: 0.5 gives 128 + 64 = 192 and 127/128 gives 128 + 127 = 255. 1.0
  // would be 256 and is clipped to 255; NaN lands on the middle, 128.
  const uint8_t want8[] = {255, 0, 192, 255, 0, 128, 255, 128};
  for (int i = 0; i < n; ++i) EXPECT_EQ(b8[i], want8[i]) << i;
  // Indices are in samples; nothing for a count of 0.
  std::vector<int32_t> off(4, 7);
  // Output index 2, input index 1, count 1: in[1] is -1.0, so INT32_MIN lands in off[2] and its
  // neighbours keep their 7.
  FloatTo32Dithered(off.data(), in.data(), 2, 1, 1, 0);
  FloatTo32Dithered(off.data(), in.data(), 0, 0, 0, 0);
  EXPECT_EQ(off, (std::vector<int32_t>{7, 7, INT32_MIN, 7}));
}

// The depth is limited to 0..16 (the "Sync" keys are read by the program's
// settings block, which hands them here).
TEST(MixDither, TheDepthStaysWithinItsRange) {
  // The limit is applied when the settings are stored, so reading them back shows it without a
  // table being built.
  SetDitherSettings({40.0f, kDitherRectangular});
  EXPECT_FLOAT_EQ(GetDitherSettings().bits, 16.0f);
  EXPECT_EQ(GetDitherSettings().type, kDitherRectangular);
  SetDitherSettings({-1.0f, kDitherNone});
  EXPECT_FLOAT_EQ(GetDitherSettings().bits, 0.0f);
  SetDitherSettings({});
}

// The bounds grow as 2 to the power of the depth: 129 at depth 0 becomes 129 x 4 = 516 at depth 2.
// Without dither the table must hold zeros throughout.
TEST(MixDither, TableShapesAndTheConvertersUseIt) {
  struct Case {
    int type;
    float bits;
    float lo, hi;
  } cases[] = {{kDitherNone, 0.0f, 0.0f, 0.0f},
               {kDitherRectangular, 0.0f, -129.0f, 129.0f},
               {kDitherTriangular, 0.0f, -129.0f, 129.0f},
               {kDitherTriangular, 2.0f, -516.0f, 516.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetDitherSettings({c.bits, c.type});
    SetupDitherNoise();
    double sum = 0.0;
    // Both extremes start at 0, which suits the case without dither and does no harm to noise that
    // lies on both sides of 0.
    float lo = 0.0f, hi = 0.0f;
    for (float v : DitherNoiseTable) {
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // The noise has to average to nothing, or dithering would add a constant offset to the signal.
    EXPECT_NEAR(sum / kDitherNoiseTableSize, 0.0, 1e-3);
    EXPECT_GE(lo, c.lo);
    EXPECT_LE(hi, c.hi);
    // A table of zeros cannot pass a strict comparison with 0, so the reach is tested for real
    // noise: at depth 0 the lowest value must lie below -122.55.
    if (c.type != kDitherNone) {
      EXPECT_LT(lo, c.lo * 0.95f);  // the noise spans its range
    }
  }
  // With triangular noise of 0.5 bits a value halfway between two steps
  // rounds both ways; noDither rounds it alike every time.
  SetDitherSettings({4.0f, kDitherTriangular});
  SetupDitherNoise();
  // Half of one 24-bit step, the point where a little noise decides between neighbouring steps.
  std::vector<float> half(4000, 0.5f / 8388608.0f);
  std::vector<uint8_t> out(3 * half.size());
  FloatTo24BitDithered(out.data(), half.data(), 0, 0, 4000, 0);
  int ones = 0;
  // Counts every output that is not 0, negative ones included. The wide limits of 100 and 3900
  // allow for the randomness while still failing if all values went the same way.
  for (int i = 0; i < 4000; ++i) ones += Read24(&out[3 * i]) != 0;
  EXPECT_GT(ones, 100);
  EXPECT_LT(ones, 3900);
  // The last argument is now 1, so the noise still in the table must not be applied; the tie
  // between 0 and 1 then goes to 0 for each sample.
  FloatTo24BitDithered(out.data(), half.data(), 0, 0, 4000, 1);
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(Read24(&out[3 * i]), 0);
  SetDitherSettings({20.0f, kDitherTriangular});
  EXPECT_EQ(GetDitherSettings().bits, 16.0f);
  SetDitherSettings({-1.0f, kDitherNone});
  EXPECT_EQ(GetDitherSettings().bits, 0.0f);
  // Rebuilt while the type is still none, which leaves a table of zeros behind; the line after it
  // changes the settings alone.
  SetupDitherNoise();
  SetDitherSettings(DitherSettings{});
}

// Values on an output step pass the dither unchanged (an unedited 16-bit
// file rendered again keeps its samples), while a value between two steps
// is still spread both ways. Odd counts reach the scalar tail too.
TEST(MixDither, ExactStepsKeepTheirValue) {
  // Takes the default depth but names the type, so the test has noise whatever the default type
  // is.
  SetDitherSettings({DitherSettings{}.bits, kDitherTriangular});
  SetupDitherNoise();
  for (const int32_t n : {4000, 4001, 3}) {
    SCOPED_TRACE(n);
    std::vector<float> steps(n);
    // Steps of 37 wrap round the 16-bit range, so a few thousand samples spread over all of it: i
    // = 0 gives -32768 and i = 1000 gives 4232. A multiple of 1/32768 in this range is exact in a
    // float, so any difference comes from the converter.
    for (int32_t i = 0; i < n; ++i) steps[i] = static_cast<float>((i * 37) % 65536 - 32768) / 32768.0f;
    std::vector<int16_t> out16(n);
    FloatTo16Dithered(out16.data(), steps.data(), n);
    std::vector<uint8_t> out24(3 * n);
    FloatTo24BitDithered(out24.data(), steps.data(), 0, 0, n, 0);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(out16[i], (i * 37) % 65536 - 32768) << i;
      // A 16-bit step is 256 steps of the 24-bit scale: 4232 must read back as 1083392.
      ASSERT_EQ(Read24(&out24[3 * i]), ((i * 37) % 65536 - 32768) * 256) << i;
    }
  }
  // Halfway between steps 100 and 101. This guards against a converter that passes the exact steps
  // above because it applies no noise at all.
  std::vector<float> half(4000, 100.5f / 32768.0f);
  std::vector<int16_t> out(half.size());
  FloatTo16Dithered(out.data(), half.data(), 4000);
  int up = 0;
  for (int16_t v : out) up += v == 101;
  EXPECT_GT(up, 100);
  EXPECT_LT(up, 3900);
  SetDitherSettings(DitherSettings{});
  // The table follows the settings only when it is built, so both are put back.
  SetupDitherNoise();
}

TEST(MixOutput, WideningsPackingsAndMatrices) {
  const uint8_t u8[] = {0, 128, 255};
  std::vector<int16_t> w(3);
  // With a last argument of 1 the bytes are unsigned around 128: 0 becomes -128 x 256 = -32768 and
  // 255 becomes 127 x 256 = 32512. The float call below passes 0, and the same byte 128 then means
  // -128.
  Int8To16(w.data(), u8, 3, 8, 1);
  EXPECT_EQ(w, (std::vector<int16_t>{-32768, 0, 32512}));
  std::vector<float> f(3);
  Int8ToFloat(f.data(), u8, 3, 0);  // signed: 0, -128, -1
  EXPECT_EQ(f, (std::vector<float>{0.0f, -1.0f, -1.0f / 128.0f}));
  const int16_t s16[] = {-32768, 256, -1, 32767, 5};
  std::vector<float> a(5), b(5);
  Int16ToFloat(a.data(), s16, 5);
  // Both versions must agree to the bit. Five samples do not divide into groups of two or four, so
  // the leftover samples count too.
  Int16ToFloatUnrolled(b.data(), s16, 5);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[0], -1.0f);
  std::vector<uint8_t> p24(6);
  // Starts at output 0 and input 1 for two samples. 256 becomes 0x010000, stored lowest byte first
  // as 0, 0, 1; -1 becomes 0, FF, FF.
  Int16To24(p24.data(), s16, 0, 1, 2);
  EXPECT_EQ(p24, (std::vector<uint8_t>{0, 0, 1, 0, 0xFF, 0xFF}));
  std::vector<uint8_t> p8(2);
  Int16To8(p8.data(), s16, 2);
  EXPECT_EQ(p8, (std::vector<uint8_t>{0, 129}));

  // Three stereo frames. Mode 1 takes the left, 3 the mean, 6 the sum and 7 half of left minus
  // right. Halves drop their fraction towards zero: (7 - 8) / 2 gives 0 and (7 + 8) / 2 gives 7.
  // The sum -40000 wraps to 25536. Modes with 0x10000 write their result to both channels.
  const int16_t st[] = {1000, 3000, -20000, -20000, 7, -8};
  struct Case {
    int mode;
    std::vector<int16_t> want;
  } cases[] = {{1, {1000, -20000, 7}},
               {3, {2000, -20000, 0}},
               {6, {4000, 25536, -1}},  // the 16-bit sum wraps
               {7, {-1000, 0, 7}},
               {0x10003, {2000, 2000, -20000, -20000, 0, 0}},
               {0x10002, {3000, 3000, -20000, -20000, -8, -8}},
               {4, {9, 9, 9}}};  // unknown: nothing written
  for (const Case& c : cases) {
    // Sized by the expected result, as some modes write one value per frame and others two. The
    // filler 9 shows whether a mode wrote anything.
    std::vector<int16_t> out(c.want.size(), 9);
    ChannelMatrix16(out.data(), st, 3, c.mode);
    EXPECT_EQ(out, c.want) << c.mode;
  }
  std::vector<float> fs = {0.5f, 0.25f, -1.0f, 1.0f};
  // Source and target are the same buffer, so both channels of a frame must be read before either
  // is written.
  ChannelMatrixFloat(fs.data(), fs.data(), 2, 0x10003);
  EXPECT_EQ(fs, (std::vector<float>{0.375f, 0.375f, 0.0f, 0.0f}));
}

TEST(MixOutput, CleanerTestsEverySample) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> v(64, 0.5f);
  v[3] = 0.0f;
  v[20] = std::nanf("");
  v[40] = -inf;
  v[50] = 1e-20f;  // below 2^-47
  v[63] = -1e-40f;  // denormal
  // The read-only check finds each value the clean changes, in a piece
  // and past the pieces, and no other.
  std::vector<float> scan(67, 0.5f);
  // Negative zero and exactly 2^-47 need no cleaning; they sit in the background so that a check
  // that is too strict fails at once.
  scan[1] = -0.0f;
  scan[2] = 0x1p-47f;
  EXPECT_FALSE(FloatBlockNeedsCleaning(scan.data(), 67));
  for (const int at : {20, 50, 63, 64, 66}) {
    for (const float bad : {std::nanf(""), -inf, 1e-20f, -1e-40f, -0x1p-48f}) {
      std::vector<float> one = scan;
      one[static_cast<size_t>(at)] = bad;
      EXPECT_TRUE(FloatBlockNeedsCleaning(one.data(), 67)) << at << " " << bad;
      // The count ends just before the bad value, so a check that reads past its count is caught.
      EXPECT_FALSE(FloatBlockNeedsCleaning(one.data(), at)) << "before " << at;
    }
  }
  EXPECT_FALSE(FloatBlockNeedsCleaning(nullptr, 4));
  EXPECT_TRUE(FloatBlockNeedsCleaning(v.data(), 64));
  // The result counts samples that are zero afterwards, not samples changed: the 0.0 at index 3 is
  // one of the five.
  EXPECT_EQ(CleanFloatBlock(v.data(), 64, 1), 5);
  EXPECT_FALSE(FloatBlockNeedsCleaning(v.data(), 64)) << "a cleaned block needs no more";
  for (int i : {3, 20, 40, 50, 63}) EXPECT_EQ(v[i], 0.0f) << i;
  EXPECT_EQ(v[0], 0.5f);
  // Past the vectorised pieces (67 = 4 x 16 + 3): the edges of the rule and
  // the sign of a zero, which is counted but kept.
  std::vector<float> edges(67, -0.25f);
  edges[1] = -0.0f;
  edges[17] = 0x1p-47f;   // kept
  edges[33] = -0x1p-48f;  // cleared
  edges[64] = inf;
  edges[66] = -0x1p-47f;
  // Counted are the negative zero at 1, the small value at 33 and the infinity at 64. The two
  // values of magnitude 2^-47 lie on the limit and stay.
  EXPECT_EQ(CleanFloatBlock(edges.data(), 67, 1), 3);
  EXPECT_TRUE(std::signbit(edges[1]) && edges[1] == 0.0f);
  EXPECT_EQ(edges[17], 0x1p-47f);
  EXPECT_EQ(edges[33], 0.0f);
  EXPECT_FALSE(std::signbit(edges[33]));
  EXPECT_EQ(edges[64], 0.0f);
  EXPECT_EQ(edges[66], -0x1p-47f);
  EXPECT_EQ(edges[65], -0.25f);
  // A step reads every second value only.
  std::vector<float> w = {std::nanf(""), std::nanf(""), 1.0f, std::nanf("")};
  // Two values at a step of 2 are w[0] and w[2]. The NaN at w[1] belongs to the other channel and
  // must survive.
  EXPECT_EQ(CleanFloatBlock(w.data(), 2, 2), 1);
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_TRUE(std::isnan(w[1]));
  std::vector<float> quiet = {1e-10f, -1e-12f, 1e-6f, 0.0f};
  // The silent test has the lower limit: 1e-10 passes it and 1e-6 does not, while the quiet test
  // accepts both.
  EXPECT_EQ(IsFloatChannelSilent(quiet.data(), 2, 1), 1);
  EXPECT_EQ(IsFloatChannelSilent(quiet.data(), 3, 1), 0);
  EXPECT_EQ(IsFloatChannelQuiet(quiet.data(), 4, 1), 1);
  EXPECT_EQ(IsFloatChannelSilent(quiet.data(), 2, 2), 0);  // 1e-10 and 1e-6
}

TEST(MixOutput, UnitOutputBySubformat) {
  AudioOutUnit unit;
  const int before = EngineSampleFormat();
  SetEngineSampleFormat(kEngineFloat);
  const float mix[] = {1.0f, -1.0f};
  uint8_t device[8] = {};
  SetDitherSettings({0.0f, kDitherNone});
  // The count is in frames: one stereo frame fills six bytes here and eight in the float format,
  // which is copied bit for bit.
  ConvertUnitOutput(&unit, kOutputPacked24, device, mix, 1);
  EXPECT_EQ(Read24(device), 0x7FFFFF);
  EXPECT_EQ(Read24(device + 3), -0x800000);
  ConvertUnitOutput(&unit, kOutputFloat, device, mix, 1);
  EXPECT_EQ(std::memcmp(device, mix, 8), 0);
  // The 16-bit engine mixes in float as well: its output is converted, not
  // copied as 16-bit words.
  SetEngineSampleFormat(kEngine16);
  int32_t wide[2] = {};
  ConvertUnitOutput(&unit, kOutput32, wide, mix, 1);
  EXPECT_EQ(wide[0], 0x7FFFFFFE);
  EXPECT_EQ(wide[1], INT32_MIN);
  int16_t narrow[2] = {};
  ConvertUnitOutput(&unit, kOutput16, narrow, mix, 1);
  EXPECT_EQ(narrow[0], 32767);
  EXPECT_EQ(narrow[1], -32768);
  // Without a unit, or for a subformat no device has, the buffer is left
  // as it was.
  struct Case {
    AudioOutUnit* unit;
    int subformat;
  } untouched[] = {{nullptr, kOutput16}, {nullptr, kOutputFloat}, {&unit, 1}, {&unit, 8}, {&unit, -1}};
  for (const Case& c : untouched) {
    SCOPED_TRACE(testing::Message() << "unit " << (c.unit != nullptr) << " subformat " << c.subformat);
    uint8_t buffer[8];
    // A known pattern in all eight bytes, so that a write of any width shows.
    std::memset(buffer, 0xA5, sizeof buffer);
    ConvertUnitOutput(c.unit, c.subformat, buffer, mix, 1);
    for (uint8_t b : buffer) EXPECT_EQ(b, 0xA5);
  }
  SetEngineSampleFormat(before);
  SetDitherSettings(DitherSettings{});
}

// ---- stereo placement ----------------------------------------------------------------

TEST(MixPlacement, PanWidthBalanceAndTwoPans) {
  // The first frame has opposite signs, so swapped sides and rounding direction both show. With
  // two pans at the centre each product is rounded down before the sum: 5999 - 12000 = -6001,
  // where the exact value is near -6000. With separate gains, a pan of -16384 turns down the left
  // channel instead of the right.
  const std::vector<int16_t> src = {10000, -20000, 3000, 4000};
  struct Case {
    const char* name;
    uint32_t flags, switches;
    int32_t pan;
    float width;
    std::vector<int16_t> want;
  } cases[] = {
      {"centre", 0, 0, 0, 0.0f, src},
      {"balance centre", kObjectBalanceMode, 0, 0, 0.0f, {5999, -12000, 1799, 2399}},  // x 19660 >> 15
      {"two pans apart", kObjectTwoPanMode, 0, -32768, 1.0f, src},
      {"two pans centre", kObjectTwoPanMode, 0, 0, 0.0f, {-6001, -6001, 4198, 4198}},
      {"pan right", 0, 0, 16384, 0.0f, {5000, -20000, 1500, 4000}},
      {"pan left", 0, 0, -16384, 0.0f, {10000, -10000, 3000, 2000}},
      {"swap", kObjectSwapChannels, 0, 0, 0.0f, {-20000, 10000, 4000, 3000}},
      {"separate gains", 0, kObjectSeparateGains, -16384, 0.0f, {5000, -20000, 1500, 4000}},
  };
  for (const Case& c : cases) {
    PlayListEntry o{};
    o.ple_Flags = c.flags;
    o.ple_Flags1 = c.switches;
    o.ple_Pan = c.pan;
    o.ple_Width = c.width;
    std::vector<int16_t> b = src;
    ProcessObjectFx16(&o, b.data(), 2, 2, kObjectSecondOrder);
    EXPECT_EQ(b, c.want) << c.name;
    // The same values without scaling to 1.0. Float does not round down, so a difference of up to
    // 2 from the 16-bit result is allowed.
    std::vector<float> f(src.begin(), src.end());
    ProcessObjectFxFloat(&o, f.data(), 2, 2, kObjectSecondOrder, 0);
    for (size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], c.want[i], 2.0f) << c.name << " " << i;
  }
  // One channel and the first order: no placement.
  PlayListEntry o{};
  o.ple_Flags = kObjectSwapChannels;
  std::vector<int16_t> mono = src;
  // The swap flag would change the data if placement ran. The same four samples are passed first
  // as one channel, then as stereo under the first order.
  ProcessObjectFx16(&o, mono.data(), 4, 1, kObjectSecondOrder);
  ProcessObjectFx16(&o, mono.data(), 2, 2, kObjectFirstOrder);
  EXPECT_EQ(mono, src);
}

// ---- meter events and peak hold ------------------------------------------------------

class MixMeters : public ::testing::Test {
 protected:
  // The event list hangs on SysBase, so that must exist first. The speed is set to 1 because at
  // speed 0 no events are posted.
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    saved_ = EngineSampleFormat();
    SetEngineSampleFormat(kEngine16);
    SetPlaySpeed(1.0);
  }
  // The records are cleared while the system base that holds their list still exists; the reverse
  // order would reach into freed state.
  void TearDown() override {
    ClearPositionRecords();
    FreeSystemBase();
    SetEngineSampleFormat(saved_);
  }
  // Copies the queued events in list order, oldest first. Tests clear the records between cases,
  // or events of the previous case would be counted again.
  std::vector<MeterEventFields> Events() {
    std::vector<MeterEventFields> out;
    for (auto* e = ListFirstAs<PeakPositionListEntry>(&SysBase->sb_OutputEvents); e; e = ListNextAs(e))
      out.push_back(ReadMeterEvent(e));
    return out;
  }
  // The initial value matters if SetUp stops at its assertion: TearDown still runs and then
  // restores this format.
  int saved_ = kEngineFloat;
};

TEST_F(MixMeters, BlocksSplitIntoPiecesWithTheirPeaks) {
  struct Case {
    int32_t frames, pieces, length;
  } cases[] = {{64, 1, 64}, {800, 8, 100}, {4096, 16, 256}, {250, 2, 125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(MeterPieceFrames(c.frames), c.length);
    ClearPositionRecords();
    std::vector<int16_t> block(2 * static_cast<size_t>(c.frames), 0);
    // The magnitude 32768 does not fit in 16 bits, so the peak expected below is 32767.
    block[2 * (c.frames - 1)] = -32768;  // the last piece has the left peak
    block[1] = 1234;
    AudioOutUnit unit;
    unit.renderedTotal = 5000;
    // The peaks are running maxima that the call raises but never lowers: 1234 on the right stays
    // below the 2000 already there.
    int32_t left = 0, right = 2000;
    const int at = PostBlockMeterEvents(&unit, block.data(), 0, c.frames, &left, &right, 3, 1000, nullptr, 0);
    const auto events = Events();
    ASSERT_EQ(static_cast<int>(events.size()), c.pieces);
    EXPECT_EQ(left, 32767);
    EXPECT_EQ(right, 2000);
    // The returned offset is the start of the last piece, which here also holds the loudest
    // sample: (8 - 1) x 100 = 700 for 800 frames.
    EXPECT_EQ(at, (c.pieces - 1) * c.length);
    EXPECT_EQ(events[0].track, 3);
    // An event is stamped with the end of its piece: 5000 rendered less the 1000 passed in, plus
    // the length, so 4100 for pieces of 100.
    EXPECT_EQ(events[0].time, 4000 + c.length);
    EXPECT_EQ(events.back().peakLeft, 32767);
    EXPECT_EQ(events[0].peakRight, 1234);
  }
}

TEST_F(MixMeters, QueueKeepsTheNewestAndSpeedZeroPostsNothing) {
  // Reserved at play start, the events never make the pool grow.
  ASSERT_EQ(ReserveMeterEvents(), 1);
  const int64_t before = MemTypeTotal(mem::kPeakPoolMemory);
  DspAllocProbe probe;
  // One event more than the queue holds, with times from 0 to the limit. The post must still
  // succeed by giving up the oldest, so the list then starts at time 1.
  for (int i = 0; i < kMeterEventLimit + 1; ++i) ASSERT_NE(PostMeterEvent(nullptr, i, 0, 0, -1, 0, 0, 0), nullptr);
  EXPECT_EQ(probe.Allocations(), 0u);
  EXPECT_EQ(MemTypeTotal(mem::kPeakPoolMemory), before);
  const auto events = Events();
  ASSERT_EQ(static_cast<int>(events.size()), kMeterEventLimit);
  EXPECT_EQ(events.front().time, 1);
  EXPECT_EQ(events.back().time, kMeterEventLimit);

  ClearPositionRecords();
  SetPlaySpeed(0.0);
  std::vector<int16_t> block(128, 300);
  int32_t left = 0;
  // Speed 0 suppresses the events but not the peak, which is still raised to 300. The call also
  // accepts no unit and no right peak.
  PostBlockMeterEvents(nullptr, block.data(), 0, 64, &left, nullptr, -1, 0, nullptr, 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(left, 300);
}

TEST(MixPeakHold, RaisesWithThePositionAndResets) {
  ResetPeakHold();
  AudioOutUnit unit;
  unit.audiblePosition = 1000;
  UpdatePeakHold(0, 0, &unit, 10);  // -110 dB never beats -100
  EXPECT_EQ(GetPeakHold().levelLeft, -100.0f);
  EXPECT_EQ(GetPeakHold().positionLeft, -1);
  // Levels are relative to 32767, so 16384 is about -6.02 dB. The position is the unit's audible
  // position plus the offset: 1000 + 10.
  UpdatePeakHold(32767, 16384, &unit, 10);
  MasterPeakHold h = GetPeakHold();
  EXPECT_NEAR(h.levelLeft, 0.0f, 1e-4f);
  EXPECT_NEAR(h.levelRight, -6.02f, 0.01f);
  EXPECT_EQ(h.positionLeft, 1010);
  // The sides are held separately: 100 is about -50 dB and leaves the left with its old position,
  // while the right rises to 0 dB and moves to 1020.
  UpdatePeakHold(100, 32767, &unit, 20);
  h = GetPeakHold();
  EXPECT_EQ(h.positionLeft, 1010);
  EXPECT_EQ(h.positionRight, 1020);
  ResetPeakHold();
  h = GetPeakHold();
  EXPECT_EQ(h.levelRight, -100.0f);
  EXPECT_EQ(h.further[3], -100.0f);
  EXPECT_EQ(h.positionRight, -1);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A tone on one side only, in each engine format: every piece's event
// carries the tone's peak and energy on its side and nothing on the other,
// the block's peaks and the master peak hold likewise. The expected values
// come from the tone's own 16-bit values (energy: sum of squares / 32768).
TEST_F(MixMeters, AToneOnOneSideMetersOnThatSideOnly) {
  constexpr int32_t kFrames = 800, kPiece = 100;
  // Energies are compared below, so the analyser has to ask for them. The callback is global and
  // is taken out again at the end of the test.
  SetAnalyserWantsEnergy([] { return true; });
  for (const int format : {kEngine16, kEngineFloat}) {
    for (const int side : {0, 1}) {
      SCOPED_TRACE(std::string(format == kEngineFloat ? "float" : "16-bit") + (side ? " right" : " left"));
      SetEngineSampleFormat(format);
      ClearPositionRecords();
      std::vector<int32_t> tone(kFrames);
      for (int32_t i = 0; i < kFrames; ++i)
        tone[static_cast<size_t>(i)] = static_cast<int32_t>(std::lround(12000.0 * std::sin(i * 2.0 * M_PI * 1000.0 / 44100.0)));
      std::vector<int16_t> block16(2 * kFrames, 0);
      std::vector<float> blockFloat(2 * kFrames, 0.0f);
      for (int32_t i = 0; i < kFrames; ++i) {
        block16[static_cast<size_t>(2 * i + side)] = static_cast<int16_t>(tone[static_cast<size_t>(i)]);
        // A 16-bit value divided by 32768 is exact in a float, so both engines carry the same tone
        // and share one set of expected peaks and energies.
        blockFloat[static_cast<size_t>(2 * i + side)] = static_cast<float>(tone[static_cast<size_t>(i)]) / 32768.0f;
      }
      const void* block = format == kEngineFloat ? static_cast<const void*>(blockFloat.data()) : block16.data();
      AudioOutUnit unit;
      int32_t peaks[2] = {0, 0};
      PostBlockMeterEvents(&unit, block, 0, kFrames, &peaks[0], &peaks[1], -1, 0, nullptr, 1);
      const auto events = Events();
      ASSERT_EQ(static_cast<int>(events.size()), kFrames / kPiece);
      int32_t blockPeak = 0;
      for (size_t e = 0; e < events.size(); ++e) {
        int32_t peak = 0;
        double energy = 0.0;
        for (int32_t i = 0; i < kPiece; ++i) {
          // Piece e starts at frame e x 100. A tone period is 44.1 frames, so each piece holds
          // more than two and its peak comes close to 12000.
          const int32_t v = tone[e * kPiece + static_cast<size_t>(i)];
          peak = std::max(peak, std::abs(v));
          energy += static_cast<double>(v) * v;
        }
        energy /= 32768.0;
        blockPeak = std::max(blockPeak, peak);
        const int32_t eventPeaks[2] = {events[e].peakLeft, events[e].peakRight};
        const double energies[2] = {events[e].energyLeft, events[e].energyRight};
        EXPECT_EQ(eventPeaks[side], peak) << "piece " << e;
        EXPECT_EQ(eventPeaks[1 - side], 0) << "piece " << e;
        // The tolerance is relative, since the energies are large sums whose rounding may depend
        // on the order of adding.
        EXPECT_NEAR(energies[side], energy, energy * 1e-9) << "piece " << e;
        EXPECT_EQ(energies[1 - side], 0.0) << "piece " << e;
        EXPECT_EQ(events[e].frames, kPiece);
      }
      EXPECT_EQ(peaks[side], blockPeak);
      EXPECT_EQ(peaks[1 - side], 0);

      ResetPeakHold();
      UpdatePeakHold(peaks[0], peaks[1], &unit, 0);
      const MasterPeakHold h = GetPeakHold();
      const float levels[2] = {h.levelLeft, h.levelRight};
      // A peak near 12000 gives about -8.7 dB. The silent side never beats the reset level and
      // stays at exactly -100.
      EXPECT_NEAR(levels[side], 20.0 * std::log10(blockPeak / 32767.0), 0.01);
      EXPECT_EQ(levels[1 - side], -100.0f);
    }
  }
  SetAnalyserWantsEnergy(nullptr);
}

}  // namespace
}  // namespace rx
