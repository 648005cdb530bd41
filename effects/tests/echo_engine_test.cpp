// The echo slot's buffers and hall design, and what the mix's echo does
// with them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effects/simple/mix_echo_buffers.h"
#include "engine/core/records.h"
#include "engine/mixing/echo_kernels.h"
#include "engine/playback/dither.h"

namespace {

using namespace rx;

class EchoBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = EngineSampleFormat();
    SetEngineSampleFormat(kEngineFloat);
    InitReverbState(&hall);
  }
  void TearDown() override {
    FreeEchoBuffers(&echo, &hall);
    SetEngineSampleFormat(saved_);
  }
  EchoSettings echo = DefaultEchoSettings();
  ReverbState hall{};
  int saved_ = 0;
};

TEST_F(EchoBuffers, HallLinesFollowRoomSizeAndReverbTime) {
  // The defaults at 44100 Hz: r = 882 samples.
  ASSERT_EQ(SetupEchoBuffers(nullptr, &echo, &hall, 0.3f, 0), 1);
  const int32_t expected[16] = {882, 1001, 1144, 1191, 1430, 1573, 1764, 1907,
                                929, 953,  1048, 1287, 617,  617,  617,  617};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(hall.lengths[i], expected[i]) << i;
  int32_t total = 0;
  for (int32_t len : expected) total += len;
  EXPECT_EQ(hall.bufferLength, total);
  EXPECT_FLOAT_EQ(hall.allPassGain, 0.70710677f);
  EXPECT_FLOAT_EQ(hall.crossMix, 0.8f);
  // Each comb falls by 60 dB over the reverb time.
  for (int i = 0; i < 12; ++i)
    EXPECT_NEAR(std::pow(hall.combFeedback[i], 1.5 * 44100 / hall.lengths[i]), 0.001, 1e-5) << i;
  // Out of range sizes and times are designed at the nearer limit.
  struct Case {
    float room, time, designedRoom, designedTime;
  } cases[] = {{60, 1500, 50, 1500}, {-5, 1500, 1, 1500}, {20, 5, 20, 20}, {20, 20000, 20, 10000}};
  for (const Case& c : cases) {
    ReverbState h{};
    InitReverbState(&h);
    h.roomSize = c.room;
    h.decayMs = c.time;
    int32_t lengths[16];
    float gains[12];
    DesignEchoHall(44100, &h, lengths, gains);
    EXPECT_FLOAT_EQ(h.roomSize, c.designedRoom) << c.room;
    EXPECT_FLOAT_EQ(h.decayMs, c.designedTime) << c.time;
    EXPECT_EQ(lengths[0], static_cast<int32_t>(c.designedRoom * 0.001 * 44100)) << c.room;
  }
}

TEST_F(EchoBuffers, DelayLengthsAndKeptRings) {
  struct Case {
    int32_t rate;
    float ms;
    int32_t samples;
  } cases[] = {{44100, 250, 22050}, {48000, 10, 960}, {44100, 0.01f, 0}, {44100, 0.0113f, 1}, {96000, 1, 192},
               // Held: negative, not a number, past a minute, and a rate only a
               // damaged header gives (the length must stay a 32-bit count).
               {44100, -5, 0}, {44100, std::nanf(""), 0}, {44100, 1e9f, 120 * 44100},
               {20000000, 60000, std::numeric_limits<int32_t>::max()}};
  for (const Case& c : cases) EXPECT_EQ(EchoDelayLength(c.rate, c.ms), c.samples) << c.rate << " " << c.ms;
  // The same delay again keeps the running ring and its position.
  ASSERT_EQ(SetupEchoBuffers(nullptr, &echo, nullptr, 0.3f, 0), 1);
  EXPECT_EQ(echo.feedback, 9830);
  echo.readPos = 123;
  void* ring = echo.buffer;
  ASSERT_EQ(SetupEchoBuffers(nullptr, &echo, nullptr, 0.5f, 0), 1);
  EXPECT_EQ(echo.buffer, ring);
  EXPECT_EQ(echo.readPos, 123);
  EXPECT_EQ(echo.feedback, 16384);
  // The offline run keeps floats, an explicit size is taken as it is.
  ASSERT_EQ(SetupEchoBuffers(nullptr, &echo, nullptr, 0.3f, 1), 1);
  EXPECT_EQ(echo.bufferBytes, 4 * 22050);
  ASSERT_EQ(SetupEchoBuffers(nullptr, &echo, nullptr, 0.3f, 4000), 1);
  EXPECT_EQ(echo.bufferBytes, 4000);
}

// A decay of 0 frees the ring: every mode, the hall included, passes the
// block unchanged. Mode 4 at wet 0 and full dry skips the hall.
TEST_F(EchoBuffers, ZeroDecayAndADryHallPass) {
  for (int mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    echo.mode = mode;
    echo.wet = 20000;
    echo.dry = 10000;
    ASSERT_EQ(SetupEchoBuffers(nullptr, &echo, &hall, 0.0f, 0), 1);
    EXPECT_EQ(echo.buffer, nullptr);
    EXPECT_EQ(echo.feedback, 0);
    std::vector<float> block(2 * 512);
    for (size_t i = 0; i < block.size(); ++i) block[i] = std::sin(0.01f * i);
    const std::vector<float> before = block;
    for (int k = 0; k < 40; ++k) ProcessEchoFloat(&echo, block.data(), 512, 2, &hall, 0);
    EXPECT_EQ(block, before);
  }
  echo.mode = 4;
  echo.wet = 0;
  echo.dry = 32767;
  ASSERT_EQ(SetupEchoBuffers(nullptr, &echo, &hall, 0.3f, 0), 1);
  ASSERT_NE(hall.buffer, nullptr);
  std::vector<float> block(2 * 512, 0.5f);
  ProcessEchoFloat(&echo, block.data(), 512, 2, &hall, 0);
  EXPECT_EQ(block, std::vector<float>(2 * 512, 0.5f));
  for (int32_t i = 0; i < hall.bufferLength; ++i) ASSERT_EQ(hall.buffer[i], 0.0f) << i;
  // Any wet level runs it (the shortest comb answers after 882 frames).
  echo.wet = 16000;
  std::vector<float> longer(2 * 2048, 0.5f);
  ProcessEchoFloat(&echo, longer.data(), 2048, 2, &hall, 0);
  EXPECT_NE(longer, std::vector<float>(2 * 2048, 0.5f));
}

}  // namespace
