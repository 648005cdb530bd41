// Set-up rules of the tempo/pitch engine and the ring it reads through.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/tempo/engine_ring.h"
#include "effects/tempo/tempo_setup.h"
#include "engine/core/diagnostic_trace.h"

using namespace rx::tempo;

// A tempo too close to zero counts as unset and gives 1, so 5e-7 becomes 1.0, while a negative one
// is clamped like any small value: -1.5 gives the lower limit 0.25. Code 128 has the wider range,
// 0.1 to 10, against 0.25 to 4 for code 4.
TEST(TempoSetup, FactorLimitsByCode) {
  struct Case {
    int32_t code;
    float tempo;
    float expected;
  } cases[] = {
      {4, 0.0f, 1.0f}, {4, 5e-7f, 1.0f}, {4, 20.0f, 4.0f}, {128, 20.0f, 10.0f}, {4, 0.05f, 0.25f}, {128, 0.05f, 0.1f},
      {8, -1.5f, 0.25f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ClampTempoFactor(c.code, c.tempo), c.expected) << c.code << " " << c.tempo;
  EXPECT_FLOAT_EQ(ClampPitch(30.0f), 24.0f);
  EXPECT_FLOAT_EQ(ClampPitch(-30.0f), -24.0f);
}

// The parameter is a float but acts as an index. A value with no entry gives -2: 6 inside the
// range, 9 and -1 outside it, and 2.5 because it is not rounded to a neighbour.
TEST(TempoSetup, AlgorithmParameterCodes) {
  const float parameters[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2.5f, -1};
  const int32_t codes[] = {2, 8, 4, 32, 16, 512, -2, 128, 2048, -2, -2, -2};
  for (size_t i = 0; i < std::size(parameters); ++i)
    EXPECT_EQ(AlgorithmParameterToCode(parameters[i]), codes[i]) << parameters[i];
  // Only the pair of code 2 and second argument 1 is replaced here, by code 8; with 2 as the
  // argument, code 2 stays.
  EXPECT_EQ(EffectiveStretchCode(2, 1), 8);
  EXPECT_EQ(EffectiveStretchCode(2, 2), 2);
  EXPECT_EQ(EffectiveStretchCode(4, 0), 4);
}

// An unknown code is no error: 77 falls back to 90000, the same length as codes 2 and 2048.
TEST(TempoSetup, RingLengthByCodeAndMarkers) {
  struct Case {
    int32_t code;
    bool patched;
    int32_t length;
  } cases[] = {{2, false, 90000}, {4, true, 30000}, {8, true, 28000},  {16, false, 40000}, {32, true, 28000},
               {128, false, 40000}, {512, true, 30000}, {2048, false, 90000}, {77, false, 90000}};
  for (const Case& c : cases) EXPECT_EQ(ChooseRingBufferLength(c.code, c.patched), c.length) << c.code;
}

// The return value says whether the engine must be remade, and the state keeps the buffer
// multiplier to remake it with. Code 4 at tempo 5.0 is first clamped to 4.0 and so gets multiplier
// 2, where code 128 keeps 5.0 and gets 5.
TEST(TempoSetup, RangeChangesRemakeWithTheirMultiplier) {
  struct Step {
    float tempo;
    float pitch;
    bool remake;
    int32_t multiplier;
  };
  struct Case {
    int32_t code;
    std::vector<Step> steps;
  } cases[] = {
      {128, {{1.5f, 0, false, 1}, {3.0f, 0, true, 2}}},
      {128, {{1.5f, 0, false, 1}, {5.0f, 0, true, 5}}},
      {4, {{1.5f, 0, false, 1}, {ClampTempoFactor(4, 5.0f), 0, true, 2}}},
      {4, {{1.0f, 5, false, 1}, {1.0f, 14, true, 2}, {1.0f, 5, true, 1}}},
      // A class change and an octave change at once count the octave once.
      {4, {{3.0f, 14, true, 4}, {3.0f, 14, false, 4}, {1.0f, 14, true, 1}}},
      // The octave state never applies to code 128.
      {128, {{1.0f, 20, false, 1}}},
  };
  for (const Case& c : cases) {
    // One state lives through all steps of a case, since a remake depends on the step before: 3.0
    // with pitch 14 remakes once, and the same values again return false but leave the multiplier
    // at 4.
    EngineRangeState s;
    for (const Step& step : c.steps) {
      EXPECT_EQ(UpdateEngineRange(s, c.code, step.tempo, step.pitch), step.remake) << c.code << " " << step.tempo;
      EXPECT_EQ(s.bufferMultiplier, step.multiplier) << c.code << " " << step.tempo << " " << step.pitch;
    }
  }
}

// Without a pitch shift a ratio at or very near 1 is pushed off it, upwards from 1.0 and downwards
// from just below. With a pitch of 3, or at a ratio of 1.25, the value must come back unchanged,
// hence the exact compares.
TEST(TempoSetup, SpeedRatioLeavesUnity) {
  EXPECT_EQ(NudgeSpeedRatio(1.0f, 0.0f), 1.00001f);
  EXPECT_EQ(NudgeSpeedRatio(0.9999995f, 0.0f), 0.999999f);
  EXPECT_EQ(NudgeSpeedRatio(1.0f, 3.0f), 1.0f);
  EXPECT_EQ(NudgeSpeedRatio(1.25f, 0.0f), 1.25f);
  // The ratio runs against the pitch: an octave up halves it, an octave down doubles it.
  EXPECT_DOUBLE_EQ(SemitonesToReadRatio(12.0), 0.5);
  EXPECT_DOUBLE_EQ(SemitonesToReadRatio(-12.0), 2.0);
}

// Lengths are set for 44100 and scale with the rate, cut to whole frames: 1400 * 96000 / 44100 =
// 3047.6 gives 3047. The base does not scale and stays 1000 at 96000.
TEST(TempoSetup, GrainLengthsFollowRatioAndRate) {
  struct Case {
    int32_t mode;
    double ratio;
    int32_t rate;
    bool shortGrains;
    int32_t longLength, shortLength, base;
  } cases[] = {
      {1, 1.3, 44100, false, 3700, 1400, 1000}, {1, 1.3, 96000, false, 8054, 3047, 1000},
      {1, 2.5, 44100, false, 900, 900, 900},    {1, 1.0, 44100, false, 1000, 1000, 1000},
      {1, 1.3, 44100, true, 950, 950, 1000},    {4, 1.3, 48000, true, 1034, 1034, 1000},
      {1, 0.7, 44100, false, 1700, 1100, 1000}, {0, 1.3, 44100, false, 1000, 1000, 1000},
      {4, 0.5, 44100, false, 900, 900, 900},
  };
  for (const Case& c : cases) {
    const GrainLengths g = ChooseGrainLengths(c.mode, c.ratio, c.rate, c.shortGrains);
    EXPECT_EQ(g.longLength, c.longLength) << c.mode << " " << c.ratio << " " << c.rate;
    EXPECT_EQ(g.shortLength, c.shortLength) << c.mode << " " << c.ratio << " " << c.rate;
    EXPECT_EQ(g.base, c.base);
  }
}

// The correction moves by how far the fill lies beyond 2 * g: at exactly that fill 5 rises to 8,
// 11 beyond leaves it, 13 beyond takes off 1, and 1500 beyond takes off 101.
TEST(TempoSetup, DriftCorrection) {
  const int32_t g = 64;
  struct Case {
    int32_t start;
    int64_t fill;
    int32_t expected;
  } cases[] = {{5, 2 * g, 8}, {5, 2 * g + 11, 5}, {5, 2 * g + 13, 4}, {200, 2 * g + 1500, 99}, {5, 2 * g + 1500, -2},
               {10000, 2 * g + 5001, 10000 - 10101}, {-2, 2 * g + 6000, -2}};
  // The result never goes below -2, so the table may hold the plain difference: 10000 - 10101 =
  // -101 is compared as -2.
  for (const Case& c : cases) EXPECT_EQ(UpdateDriftCorrection(c.start, c.fill, g), std::max(c.expected, -2)) << c.fill;
}

// Codes round differently: 1000 * 1.2345 = 1234.5 is cut to 1234 for code 4 but rounded up to 1235
// for code 8. The last argument divides, so 1000 / 0.8 gives 1250.
TEST(TempoSetup, OutputLengthRounding) {
  EXPECT_EQ(BlockOutputLength(4, 1000, 1.2345, 1.0), 1234);
  EXPECT_EQ(BlockOutputLength(8, 1000, 1.2345, 1.0), 1235);
  EXPECT_EQ(BlockOutputLength(16, 1000, 1.0, 0.8), 1250);
  EXPECT_EQ(BlockOutputLength(128, 1000, 1.0, 2.0), 500);
}

// In each row the long transform is four times the short one and the hop a 32nd of the short one.
// Rates 2000 and 1000 give equal sizes, as they stop shrinking at 256, 64 and 2.
TEST(TempoSetup, AnalysisSizesFollowTheRate) {
  struct Case {
    int32_t rate;
    int32_t q, p, hop;
  } cases[] = {{44100, 4096, 1024, 32}, {48000, 4096, 1024, 32}, {96000, 8192, 2048, 64},
               {22050, 2048, 512, 16},  {2000, 256, 64, 2},      {1000, 256, 64, 2}};
  for (const Case& c : cases) {
    const AnalysisSizes s = ChooseAnalysisSizes(c.rate, false);
    EXPECT_EQ(s.longFft, c.q) << c.rate;
    EXPECT_EQ(s.shortFft, c.p) << c.rate;
    EXPECT_EQ(s.hop, c.hop) << c.rate;
  }
  EXPECT_EQ(ChooseAnalysisSizes(44100, true).shortFft, 4096);
}

TEST(TempoSetup, NoteNames) {
  struct Case {
    double frequency;
    uint32_t flags;
    const char* text;
    int32_t cents;
  } cases[] = {{440.0, 0, " A3", 0},      {466.16, 0, "A#3", 0}, {445.0, 1, " A3 20", 20}, {880.0, 0, " A4", 0},
               {523.25, 0, " C4", 0},     {0.0, 0, "", 0},     {220.0, 0, " A2", 0},     {427.5, 1, " A3 -50", -50}};
  for (const Case& c : cases) {
    // Both outputs start with values no case expects, so a frequency of 0 must really clear the
    // text and the cents.
    char text[32] = "x";
    int32_t cents = -99;
    FrequencyToNoteName(text, sizeof text, c.frequency, 440.0, c.flags, &cents);
    EXPECT_STREQ(text, c.text) << c.frequency;
    EXPECT_EQ(cents, c.cents) << c.frequency;
  }
}

namespace {

// A source whose frame at stream position p holds p in both channels, with
// markers at fixed stream positions.
struct CountingSource {
  // Runs parallel to markerNames: entry m of both describes one marker, so they must have the same
  // length.
  std::vector<int64_t> markerPositions;
  std::vector<std::string> markerNames;
  // Kept in the source because the caller gets a pointer into it; that pointer holds until the
  // next Read refills the list.
  std::vector<RingMarker> delivered;
  int32_t reads = 0;

  static int32_t Read(void* user, void* destination, int32_t frames, int64_t pos, bool kind16,
                      const RingMarker** markers, int32_t* count) {
    auto* self = static_cast<CountingSource*>(user);
    ++self->reads;
    for (int32_t i = 0; i < frames; ++i) {
      if (kind16) {
        auto* d = static_cast<int16_t*>(destination);
        // The modulo keeps the position within 16 bits, so 16-bit values equal the position only
        // below 30000.
        d[2 * i] = d[2 * i + 1] = static_cast<int16_t>((pos + i) % 30000);
      } else {
        auto* d = static_cast<float*>(destination);
        d[2 * i] = d[2 * i + 1] = static_cast<float>(pos + i);
      }
    }
    self->delivered.clear();
    for (size_t m = 0; m < self->markerPositions.size(); ++m) {
      const int64_t p = self->markerPositions[m];
      // Positions are handed over relative to the start of the read: a marker at 150 in a read
      // from 100 goes out as 50.
      if (p >= pos && p < pos + frames) self->delivered.push_back({p - pos, self->markerNames[m].c_str()});
    }
    *markers = self->delivered.data();
    *count = static_cast<int32_t>(self->delivered.size());
    return frames;
  }
  RingSource source() { return {this, &CountingSource::Read}; }
};

}  // namespace

TEST(EngineRing, ReadsFillWrapAndRefuse) {
  CountingSource src;
  EngineRingBuffer ring(2, 0, 1000, 0);
  ASSERT_EQ(ring.capacity(), 1000);
  EXPECT_TRUE(ring.fresh());
  std::vector<float> out(2 * 1000);
  // A fill of the capacity is refused, as is one of nothing or of the
  // other kind.
  rx::ClearDiagnosticTrace();
  EXPECT_FALSE(ring.FillRingFloat(1000, src.source(), nullptr, 0));
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "RB Anforderung > RBSize");
  EXPECT_FALSE(ring.FillRingFloat(0, src.source(), nullptr, 0));
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "RB Anforderung < 0");
  EXPECT_FALSE(ring.FillRing16(10, src.source(), nullptr, 0));
  // Refusals come before the source is asked, so no stream data is lost to them.
  EXPECT_EQ(src.reads, 0);
  // A fill that reaches the end of the storage wraps with an empty rest.
  EXPECT_TRUE(ring.FillRingFloat(600, src.source(), nullptr, 0));
  EXPECT_TRUE(ring.FillRingFloat(400, src.source(), nullptr, 600));
  EXPECT_TRUE(ring.wrapped());
  EXPECT_EQ(ring.writeIndex(), 0);
  EXPECT_EQ(ring.oldestFrame(), 0);
  // Reading ahead fills what is missing; the oldest frames fall out.
  EXPECT_EQ(ring.ReadRing(out.data(), nullptr, 1100, 100, src.source(), nullptr, false), 100);
  EXPECT_FLOAT_EQ(out[0], 1100.0f);
  EXPECT_FLOAT_EQ(out[2 * 99 + 1], 1199.0f);
  // The ring held frames 0 to 999; reading up to 1199 appended 200 more, which pushed out the
  // first 200.
  EXPECT_EQ(ring.oldestFrame(), 200);
  // A read starting 5 frames before the oldest starts at the oldest.
  EXPECT_EQ(ring.ReadRing(out.data(), nullptr, 195, 10, src.source(), nullptr, true), 10);
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "Ringbuffermaterial zu wenig am Anfang");
  EXPECT_FLOAT_EQ(out[0], 200.0f);
  EXPECT_FLOAT_EQ(out[18], 209.0f);
  // A read needing more than the ring holds is refused with silence, not
  // with what an earlier read left there.
  std::vector<int16_t> out16(2 * 10, 7);
  // The stream has been read up to 1200, so reaching 5010 would take 3810 new frames, more than
  // the capacity of 1000.
  EXPECT_EQ(ring.ReadRing(nullptr, out16.data(), 5000, 10, src.source(), nullptr, false), -1);
  for (int16_t v : out16) EXPECT_EQ(v, 0);
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "Man will mehr lesen als im Ringbuffer vorhanden ist");
}

namespace {

// The wrap of a ring of 100 frames (200 values) from its storage start.
template <typename T>
void ExpectCursorsWrap(T* start, const EngineRingBuffer& ring, T* (EngineRingBuffer::*forward)(T*) const,
                       T* (EngineRingBuffer::*back)(T*) const) {
  ASSERT_NE(start, nullptr);
  EXPECT_EQ((ring.*forward)(start + 200), start);
  EXPECT_EQ((ring.*forward)(start + 198), start + 198);
  // Going back from the start gives the position just past the last frame, not the last frame
  // itself, so it must be stepped back before use.
  EXPECT_EQ((ring.*back)(start), start + 200);
  EXPECT_EQ((ring.*back)(start + 2), start + 2);
}

}  // namespace

TEST(EngineRing, CursorsWrapAtTheRingsEnds) {
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    CountingSource src;
    EngineRingBuffer ring(kind, 0, 100, 0);
    // A cursor one frame past the last goes to the start, one before the
    // start to the end; a cursor inside stays.
    if (kind == 1)
      ExpectCursorsWrap(ring.storage16(), ring, &EngineRingBuffer::WrapForward16, &EngineRingBuffer::WrapBack16);
    else
      ExpectCursorsWrap(ring.storageFloat(), ring, &EngineRingBuffer::WrapForwardFloat,
                        &EngineRingBuffer::WrapBackFloat);
    // A read across the end of the storage continues at its start.
    auto fill = [&](int32_t n, int64_t at) {
      return kind == 1 ? ring.FillRing16(n, src.source(), nullptr, at) : ring.FillRingFloat(n, src.source(), nullptr, at);
    };
    ASSERT_TRUE(fill(90, 0));
    // Ten of these frames fit before the end of the storage and twenty go to its start, leaving 20
    // to 119 in the ring. The read of 95 to 114 therefore crosses the seam after five frames.
    ASSERT_TRUE(fill(30, 90));
    std::vector<float> out(2 * 20);
    ASSERT_EQ(ring.ReadRing(out.data(), nullptr, 95, 20, src.source(), nullptr, true), 20);
    for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(out[2 * i], 95.0f + i) << i;
  }
}

TEST(EngineRing, ResetWithALongerPlayBufferGrowsTheStorage) {
  CountingSource src;
  EngineRingBuffer ring(1, 1, 100, 100);
  ASSERT_EQ(ring.capacity(), 200);
  // The new length replaces only the play part; the other 100 frames stay on top, which makes
  // 5100. The allocation may be larger than the capacity.
  ASSERT_TRUE(ring.ResetRing(5000));
  EXPECT_EQ(ring.capacity(), 5100);
  EXPECT_GE(ring.allocatedFrames(), 5100);
  EXPECT_TRUE(ring.FillRing16(5000, src.source(), nullptr, 0));
  std::vector<int16_t> out(2 * 10);
  EXPECT_EQ(ring.ReadRing(nullptr, out.data(), 4990, 10, src.source(), nullptr, true), 10);
  EXPECT_EQ(out[0], 4990);
  EXPECT_EQ(out[19], 4999);
}

// Names match as a whole and "beat" also in lower case, so "Beats" is passed over. The bar list
// takes "Quar" at 40 and not "Bar" at 50.
TEST(EngineRing, MarkerPickup) {
  CountingSource src;
  src.markerPositions = {10, 20, 30, 40, 50};
  src.markerNames = {"Beat", "beat", "Beats", "Quar", "Bar"};
  EngineRingBuffer ring(2, 0, 1000, 0);
  auto sink = std::make_unique<RingMarkerSink>();
  sink->keepList = true;
  ASSERT_TRUE(ring.FillRingFloat(100, src.source(), sink.get(), 0));
  ASSERT_EQ(sink->beatCount, 2);
  EXPECT_EQ(sink->beats[0], 10);
  EXPECT_EQ(sink->beats[1], 20);
  ASSERT_EQ(sink->barCount, 1);
  EXPECT_EQ(sink->bars[0], 40);
  // The same stretch read again hands nothing on twice.
  ASSERT_TRUE(ring.FillRingFloat(100, src.source(), sink.get(), 0));
  EXPECT_EQ(sink->beatCount, 2);
  // A "Data end" counts as one more beat.
  src.markerPositions = {150};
  src.markerNames = {"Data end"};
  ASSERT_TRUE(ring.FillRingFloat(100, src.source(), sink.get(), 100));
  EXPECT_EQ(sink->beatCount, 3);
  // The marker came in as offset 50 of a read from 100, and the ring turns it back into a stream
  // position.
  EXPECT_EQ(ring.dataEnd(), 150);
}

TEST(EngineRing, FullBeatArrayStopsInsteadOfWrapping) {
  CountingSource src;
  EngineRingBuffer ring(2, 0, 1000, 0);
  auto sink = std::make_unique<RingMarkerSink>();
  sink->keepList = true;
  // Leaves one free slot: the beat at 10 takes it and the one at 20 finds the array full. The fill
  // itself still succeeds.
  sink->beatCount = RingMarkerSink::kLimit - 1;
  sink->beats[0] = 77;
  src.markerPositions = {10, 20};
  src.markerNames = {"Beat", "Beat"};
  ASSERT_TRUE(ring.FillRingFloat(100, src.source(), sink.get(), 0));
  EXPECT_EQ(sink->beatCount, RingMarkerSink::kLimit);
  EXPECT_TRUE(sink->overflow);
  EXPECT_STREQ(rx::LastDiagnosticTrace(), "zu viele Marker ");
  // The 77 marks the first slot, which a wrapping index would have overwritten.
  EXPECT_EQ(sink->beats[0], 77);
}
