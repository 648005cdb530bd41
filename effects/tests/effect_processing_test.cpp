/*
 * Drives effects through whole play sessions and checks the result codes, the samples written back
 * into the block and the flags left behind. The usual path is formats through properties 4 and 5,
 * then GlobalPlayStart with a stream, LocalPlayStart, and blocks through Process or ProcessAsynch,
 * which overwrite the buffer they are given. The later tests call the in-place sample converters
 * and the format queries without playing audio. Format codes used throughout are 4 for mono 16
 * bit, 5 for mono float, 6 for stereo 16 bit and 7 for stereo float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "effects/framework/effect_memory.h"
#include "effects/framework/sample_fifo.h"
#include "test_effects.h"

namespace {

TEST(EffectProcessing, ResultCodesOfProcess) {
  GainEffect e(0.5f);
  int16_t samples[4] = {100, 200, 300, 400};
  auto* b = reinterpret_cast<uint8_t*>(samples);
  // Nothing has been started yet, so these two calls show that a bad length is reported as such
  // and not as a wrong play state. Three bytes would be one and a half 16-bit samples.
  EXPECT_EQ(e.Process(b, 0, nullptr, nullptr), afx::kEmptyBlock);
  EXPECT_EQ(e.Process(b, 3, nullptr, nullptr), afx::kBadArgument);
  // Direct streams are handled by ProcessAsynch only.
  ASSERT_EQ(StartTestPlay(e, 6, 0x20), 0);
  EXPECT_EQ(e.Process(b, 8, nullptr, nullptr), afx::kStreamKindNotSupported);
  EXPECT_EQ(e.ProcessAsynch(b, 8, 8, nullptr, nullptr, nullptr), 8);
  // 100 * 0.5 = 50 and 400 * 0.5 = 200, so the gain was applied exactly once. Had the refused
  // Process call touched the block first, the values would be 25 and 100.
  EXPECT_EQ(samples[0], 50);
  EXPECT_EQ(samples[3], 200);
}

TEST(EffectProcessing, PlayStartOrderAndFormats) {
  GainEffect e;
  e.SetProperty(4, 6);
  e.SetProperty(5, 6);
  EXPECT_EQ(e.LocalPlayStart(0), afx::kWrongState);  // before global play
  EXPECT_EQ(e.GlobalPlayStart(nullptr), afx::kStreamKindNotSupported);
  TAFXStreamInfo bad = TestStream(0x30);
  EXPECT_EQ(e.GlobalPlayStart(&bad), afx::kStreamKindNotSupported);
  // A refused start must not leave the global flag set, or the valid start below would count as
  // already playing and its stream would be ignored.
  EXPECT_FALSE(e.HasFlag(EFFECT_GLOBAL_PLAYING));
  const TAFXStreamInfo s = TestStream(0x40);
  ASSERT_EQ(e.GlobalPlayStart(&s), 0);
  // The second stream differs in its kind bits and block length, so the 0x40 read back afterwards
  // proves that the first stream stayed in place although the call returned 0.
  TAFXStreamInfo other = TestStream(0x80, 999);
  EXPECT_EQ(e.GlobalPlayStart(&other), 0);  // already playing: nothing changes
  EXPECT_EQ(e.GetStreamInfo().flags, 0x40u);

  // A stereo float effect fed mono 16 bit without a fill source.
  CountingEffect wide(0, 0x1B);
  wide.SetProperty(4, 4);
  wide.SetProperty(5, 7);
  EXPECT_EQ(wide.GetProcessingFormat(), 7);
  ASSERT_EQ(wide.GlobalPlayStart(&s), 0);
  // A mono 16-bit frame takes 2 bytes and a stereo float frame 8, so the input would have to grow
  // fourfold. GlobalPlayStart accepts the setup, and the refusal comes from LocalPlayStart.
  EXPECT_EQ(wide.LocalPlayStart(0), afx::kNoMemory);
  CountingEffect unset;
  ASSERT_EQ(unset.GlobalPlayStart(&s), 0);
  // Neither format property was set on this effect. Global play does not mind, but local play
  // needs the formats and answers kBadFormat.
  EXPECT_EQ(unset.LocalPlayStart(0), afx::kBadFormat);
}

TEST(EffectProcessing, FailedEngineStartIsReported) {
  GainEffect e;
  e.startResult = afx::kWrongState;
  EXPECT_EQ(StartTestPlay(e), afx::kWrongState);
  EXPECT_FALSE(e.HasFlag(EFFECT_LOCAL_PLAYING));
  e.startResult = 0;
  // LocalPlayStart alone is enough for the retry: global play outlived the failed engine start,
  // otherwise this call would answer kWrongState.
  EXPECT_EQ(e.LocalPlayStart(0), 0);
  EXPECT_TRUE(e.HasFlag(EFFECT_LOCAL_PLAYING | EFFECT_ENGINE_RUNNING));
}

TEST(EffectProcessing, OfflineEffectPullsFromItsFillSource) {
  GainEffect e(2.0f);
  TestSource source;
  // Eight values are four stereo frames or 16 bytes, which is exactly two blocks of 8 bytes. A
  // third block finds the source empty.
  source.Set(std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8});
  TAFXSourceDesc desc = source.Desc();
  ASSERT_EQ(e.SetFillSource(&desc, 0, &TestSource::Fill), 0);
  ASSERT_EQ(StartTestPlay(e, 6, 0x10), 0);
  // The buffer starts as zeros, so the values found in it after Process can only have come from
  // the fill source: 1 * 2 = 2 up to 4 * 2 = 8, then 5 * 2 = 10 in the second block.
  int16_t out[4] = {};
  ASSERT_EQ(e.Process(reinterpret_cast<uint8_t*>(out), 8, nullptr, nullptr), 0);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[3], 8);
  ASSERT_EQ(e.Process(reinterpret_cast<uint8_t*>(out), 8, nullptr, nullptr), 0);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(e.GetProcessedBytes(), 16);
  // Switched off, the input passes unchanged.
  e.SetOn(false);
  ASSERT_EQ(e.Process(reinterpret_cast<uint8_t*>(out), 8, nullptr, nullptr), 0);
  EXPECT_EQ(out[0], 0);  // beyond the source's end
  e.LocalPlayStop();
  // Stopping local play also detaches the fill source and resets the input format to 0, so both
  // have to be given again before the effect can pull data once more.
  EXPECT_FALSE(e.HasFlag(EFFECT_HAS_ASYNCH_FILL_FUNC));
  EXPECT_EQ(e.GetInputFormat(), 0);
}

TEST(EffectProcessing, BadFillSources) {
  GainEffect e;
  TAFXSourceDesc d;
  EXPECT_EQ(e.SetFillSource(nullptr, 0, &TestSource::Fill), afx::kBadArgument);
  EXPECT_EQ(e.SetFillSource(&d, -1, &TestSource::Fill), afx::kBadArgument);
  // A descriptor of unknown kind gets its own code, apart from the kBadArgument for a null
  // descriptor or a negative second argument. None of the refused calls may leave the fill flag
  // set.
  d.kind = 9;
  EXPECT_EQ(e.SetFillSource(&d, 0, &TestSource::Fill), afx::kBadDefinition);
  EXPECT_FALSE(e.HasFlag(EFFECT_HAS_ASYNCH_FILL_FUNC));
}

// With a latency of v bytes in real time the first v bytes are silent and
// the rest of the stream is the input, v bytes late.
TEST(EffectProcessing, RealTimeLatencyLeadsInWithSilence) {
  // Block length in bytes: 4096 bytes are 1024 stereo 16-bit frames, so the 300 frames of latency
  // end inside the first block.
  constexpr int32_t kBlock = 4096;
  constexpr int32_t kLatencyFrames = 300;  // 1200 bytes of stereo 16 bit
  GainEffect e(1.0f);
  e.latencyFrames = kLatencyFrames;
  e.SetProperty(4, 6);
  e.SetProperty(5, 6);
  TAFXStreamInfo s = TestStream(0x80, kBlock);
  s.latencyCompensation = 1;
  s.format = 6;
  ASSERT_GE(e.GlobalPlayStart(&s), 0);
  ASSERT_EQ(e.LocalPlayStart(0), 0);
  EXPECT_EQ(e.GetLatencyBytes(), kLatencyFrames * 4);

  std::vector<int16_t> input(kBlock * 4 / 2), output;
  // The ramp runs from 1 to 3000 and never holds 0, so lead-in silence cannot be mistaken for
  // input, and a shift by even one value shows up in the comparison.
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<int16_t>(i % 3000 + 1);
  // Taken after both starts, so buffers set up there are not counted. From here on the count must
  // stand still: playing a block may not allocate effect memory.
  const uint64_t before = EffectAllocationCount();
  for (int b = 0; b < 4; ++b) {
    // Each block is a copy because ProcessAsynch writes its result over its input, and the
    // original is still needed for the comparison. The bounds are in values: block 1 covers 2048
    // up to 4096.
    std::vector<int16_t> block(input.begin() + b * kBlock / 2, input.begin() + (b + 1) * kBlock / 2);
    ASSERT_EQ(e.ProcessAsynch(reinterpret_cast<uint8_t*>(block.data()), kBlock, kBlock, nullptr, nullptr, nullptr),
              kBlock);
    output.insert(output.end(), block.begin(), block.end());
  }
  EXPECT_EQ(EffectAllocationCount(), before);
  // 300 frames * 2 channels = 600 values of silence, so output[600] must equal input[0], which is
  // 1.
  const size_t lead = kLatencyFrames * 2;  // values
  for (size_t i = 0; i < lead; ++i) ASSERT_EQ(output[i], 0) << i;
  for (size_t i = lead; i < output.size(); ++i) ASSERT_EQ(output[i], input[i - lead]) << i;
  e.GlobalPlayStop();
}

// The post-processing of every effect: dry/wet mixes the input back in,
// the difference setting gives what the effect took out, and the peak
// meters follow the output.
TEST(EffectProcessing, DryWetAndDifferencePostProcessing) {
  struct Case {
    const char* name;
    float wet;          // dry/wet, 1 fully wet
    float difference;   // 1: half the input minus half the output
    int16_t expected;   // from an input of 1000 through a gain of 2
  };
  // With input 1000 and gain output 2000, half wet gives 0.5 * 2000 + 0.5 * 1000 = 1500 and
  // quarter wet 0.25 * 2000 + 0.75 * 1000 = 1250. The difference is 500 - 1000 = -500.
  const Case cases[] = {
      {"fully wet", 1.0f, 0.0f, 2000},
      {"half wet", 0.5f, 0.0f, 1500},
      {"quarter wet", 0.25f, 0.0f, 1250},
      {"difference", 1.0f, 1.0f, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GainEffect e(2.0f);
    // The common parameters are added to the effect first, then set by id: 16385 is dry/wet, 16386
    // the difference and 16644 the peak meter.
    ASSERT_EQ(e.AddCommonParameter(16385, 0), 0);
    ASSERT_EQ(e.AddCommonParameter(16386, 0), 0);
    ASSERT_EQ(e.AddCommonParameter(16644, 0), 0);
    e.SetParameterValueById(16385, c.wet);
    e.SetParameterValueById(16386, c.difference);
    e.SetParameterValueById(16644, 0.0f);  // the meter starts from silence
    ASSERT_EQ(StartTestPlay(e, 6, 0x40), 0);
    std::vector<int16_t> block(512, 1000);
    for (int b = 0; b < 3; ++b) {
      // The block holds the previous result after each call, so it is refilled. Without this the
      // gain of 2 would be applied to its own output, and the third block would no longer start
      // from 1000.
      std::fill(block.begin(), block.end(), 1000);
      ASSERT_GE(e.ProcessAsynch(reinterpret_cast<uint8_t*>(block.data()), 1024, 1024, nullptr, nullptr, nullptr),
                0);
    }
    EXPECT_EQ(block[0], c.expected);
    EXPECT_EQ(block[511], c.expected);
    // The meter reads in 16-bit sample units, for example 1500 for half wet. The difference case
    // is left out because its expected sample is negative.
    if (c.difference == 0.0f) {
      EXPECT_FLOAT_EQ(e.GetParameterValueById(16644), c.expected);
    }
    e.GlobalPlayStop();
  }
}

TEST(EffectProcessing, WideningInPlace) {
  // 16 bit to float: 16384 becomes 0.5.
  {
    float buffer[2] = {};
    const int16_t in[2] = {16384, -32768};
    std::memcpy(buffer, in, sizeof in);
    // The third argument is the length of the result, not of the input: two floats are 8 bytes,
    // although the samples packed at the front take up 4.
    ASSERT_EQ(WidenSamplesInPlace(reinterpret_cast<uint8_t*>(buffer), 8, 4, 5), 0);
    EXPECT_FLOAT_EQ(buffer[0], 0.5f);
    EXPECT_FLOAT_EQ(buffer[1], -1.0f);
  }
  // Mono 16 bit to stereo float: both at once, from the end backwards.
  {
    float buffer[4] = {};
    const int16_t in[2] = {8192, -16384};
    std::memcpy(buffer, in, sizeof in);
    // The first output frame covers bytes 0 to 7, and the second input sample lies in bytes 2 and
    // 3. Working from the front would overwrite that sample before it is read.
    ASSERT_EQ(WidenSamplesInPlace(reinterpret_cast<uint8_t*>(buffer), 16, 4, 7), 0);
    EXPECT_FLOAT_EQ(buffer[0], 0.25f);
    EXPECT_FLOAT_EQ(buffer[1], 0.25f);
    EXPECT_FLOAT_EQ(buffer[2], -0.5f);
    EXPECT_FLOAT_EQ(buffer[3], -0.5f);
  }
  // Mono to stereo 16 bit duplicates.
  {
    int16_t buffer[4] = {7, -9, 0, 0};
    ASSERT_EQ(WidenSamplesInPlace(reinterpret_cast<uint8_t*>(buffer), 8, 4, 6), 0);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[1], 7);
    EXPECT_EQ(buffer[2], -9);
    EXPECT_EQ(buffer[3], -9);
  }
  int16_t same[2] = {1, 2};
  // Equal formats are a successful no-op. Going from float to 16 bit is refused even when the
  // channel count grows, as in 5 to 6, and an unknown code is a bad format instead.
  EXPECT_EQ(WidenSamplesInPlace(reinterpret_cast<uint8_t*>(same), 4, 4, 4), 0);
  EXPECT_EQ(same[1], 2);
  EXPECT_EQ(WidenSamplesInPlace(reinterpret_cast<uint8_t*>(same), 4, 7, 4), afx::kNotSupported);
  EXPECT_EQ(WidenSamplesInPlace(reinterpret_cast<uint8_t*>(same), 4, 5, 6), afx::kNotSupported);
  EXPECT_EQ(WidenSamplesInPlace(reinterpret_cast<uint8_t*>(same), 4, 4, 9), afx::kBadFormat);
  // The arguments are length, target format, source format: 100 bytes of mono 16 bit are 50
  // frames, and 50 stereo float frames take 400 bytes. An unknown format gives length 0 rather
  // than an error code.
  EXPECT_EQ(ConvertFormatLength(100, 7, 4), 400);
  EXPECT_EQ(ConvertFormatLength(400, 4, 7), 100);
  EXPECT_EQ(ConvertFormatLength(400, 9, 7), 0);
  EXPECT_EQ(ConvertFormatLength(0, 9, 7), 0);
}

// A float block turned to 16-bit values in its own buffer: rounded, clipped
// at both ends, a value that is not a number silent; only the sample kind
// may change.
TEST(EffectProcessing, NarrowingFloatTo16InPlace) {
  // 1.0 scales to 32768, one more than 16 bits can hold, and becomes 32767, while -1.0 fits
  // exactly as -32768. The value at -100.6 must round to -101, where plain truncation would give
  // -100.
  const float in[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f, 100.4f / 32768.0f, -100.6f / 32768.0f, NAN};
  const int16_t want[] = {0, 16384, -16384, 32767, -32768, 32767, -32768, 100, -101, 0};
  const int n = static_cast<int>(std::size(in));
  std::vector<uint8_t> buffer(sizeof in);
  std::memcpy(buffer.data(), in, sizeof in);
  // As with widening, the length is that of the result: ten values make 20 bytes, half of what the
  // floats occupied.
  ASSERT_EQ(NarrowFloatTo16InPlace(buffer.data(), n * 2, 5, 4), 0);
  for (int i = 0; i < n; ++i) {
    int16_t v;
    std::memcpy(&v, buffer.data() + 2 * i, 2);
    EXPECT_EQ(v, want[i]) << "value " << i;
  }
  uint8_t same[8] = {};
  EXPECT_EQ(NarrowFloatTo16InPlace(same, 4, 7, 7), 0);
  EXPECT_EQ(NarrowFloatTo16InPlace(same, 4, 7, 4), afx::kNotSupported) << "stereo to mono";
  EXPECT_EQ(NarrowFloatTo16InPlace(same, 4, 4, 5), afx::kNotSupported) << "a widening";
  EXPECT_EQ(NarrowFloatTo16InPlace(same, 4, 9, 6), afx::kBadFormat);
}

TEST(EffectProcessing, RequiredFormatsAndProperties) {
  // The second constructor argument differs from the plain effect's by bit 0x10. With it a 16-bit
  // format is raised to the float format of the same channel count, 6 to 7 and 4 to 5; without it
  // the format is kept.
  CountingEffect floatOnly(0, 0x13);
  EXPECT_EQ(floatOnly.GetRequiredFormat(6), 7);
  EXPECT_EQ(floatOnly.GetRequiredFormat(4), 5);
  CountingEffect plain(0, 0x3);
  EXPECT_EQ(plain.GetRequiredFormat(6), 6);
  EXPECT_EQ(plain.GetRequiredFormat(5), 5);
  EXPECT_EQ(plain.GetRequiredFormat(9), 0);
  int32_t v = 0;
  EXPECT_EQ(plain.GetProperty(15, nullptr), afx::kBadArgument);
  // The refused format must not be stored: reading property 4 back still gives 0.
  EXPECT_EQ(plain.SetProperty(4, 3), afx::kBadFormat);
  EXPECT_EQ(plain.GetProperty(4, &v), 0);
  EXPECT_EQ(v, 0);
  // An unknown property is not an error. The call returns 0 and the value is -1, so a caller has
  // to look at the value to notice.
  EXPECT_EQ(plain.GetProperty(99, &v), 0);
  EXPECT_EQ(v, -1);
  const TAFXStreamInfo s = TestStream(0x10, 2048);
  plain.GlobalPlayStart(&s);
  EXPECT_EQ(plain.GetProperty(15, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(plain.GetProperty(17, &v), 0);
  EXPECT_EQ(v, 2048);
}

}  // namespace
