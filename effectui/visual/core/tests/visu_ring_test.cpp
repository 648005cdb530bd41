// The sample ring of an analyser group: conversion of each block format,
// its sizing by block length, and what snapshot and streaming readers get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_kinds.h"
#include "effectui/visual/core/visu_window_list.h"

namespace rx {
namespace {

// An analyser that only reads: the ring's behaviour alone.
class Reader : public VisuAnalyzer {
 public:
  Reader(VisuWindowList* g, uint32_t mode, int32_t frames, int32_t channels) : VisuAnalyzer(g) {
    (void)Configure(mode, frames, channels, 0);
  }
  bool Analyse() override { return ReadBlock() > 0; }
  bool GetResults(VisuResult&, VisuRegistration*) override { return false; }
  void Reset(bool) override { ++resets; }
  int32_t Read() { return ReadBlock(); }
  const std::vector<float>& Buffer() const { return buffer_; }
  int resets = 0;
};

struct Fixture {
  explicit Fixture(int32_t group = kVisuGroupRecord, int32_t channels = 2) : list(group) {
    (void)list.SetRingFormat(kVisuMinRingFrames, channels);
  }
  Reader* Add(uint32_t mode, int32_t frames, int32_t channels, int32_t overlap = 0) {
    auto r = std::make_unique<Reader>(&list, mode, frames, channels);
    Reader* raw = r.get();
    EXPECT_NE(list.Register(std::move(r), overlap), 0u);
    return raw;
  }
  // Writes `frames` stereo float frames whose left sample is its index.
  void WriteCounting(int32_t frames, int64_t first = 0) {
    std::vector<float> block(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) block[2 * i] = block[2 * i + 1] = static_cast<float>(first + i);
    for (int32_t at = 0; at < frames; at += 4096) {
      const int32_t n = std::min(4096, frames - at);
      ASSERT_EQ(list.Write(false, false, block.data() + 2 * at, kVisuFormatFloat, 2, 4096, 0, n, 0, first + at + 1), n);
    }
  }
  VisuWindowList list;
};

TEST(VisuRing, EachBlockFormatIsStoredAsFloatsOfFullScaleOne) {
  const uint8_t int16[] = {0x00, 0x80, 0xFF, 0x7F};                    // -32768, 32767
  const uint8_t int24[] = {0x00, 0x00, 0x80, 0x00, 0x00, 0x40};        // -2^23, 2^22
  const uint8_t int32[] = {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40};
  float floats[] = {0.25f, -0.5f};
  const struct Case {
    const char* name;
    int32_t format;
    const void* data;
    int32_t result;
    float left, right;
  } cases[] = {
      {"16-bit", kVisuFormatInt16, int16, 1, -1.0f, 32767.0f / 32768.0f},
      {"packed 24-bit", kVisuFormatInt24, int24, 1, -1.0f, 0.5f},
      {"32-bit", kVisuFormatInt32, int32, 1, -1.0f, 0.5f},
      {"float", kVisuFormatFloat, floats, 1, 0.25f, -0.5f},
      {"silence", kVisuFormatSilence, floats, 2, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    Reader* r = f.Add(kVisuReadSnapshot, 1, 2);
    // One frame of the format, then one more so that the first lies before the target.
    ASSERT_EQ(f.list.Write(false, false, c.data, c.format, 2, 4096, 0, 1, 0, 0), c.result);
    ASSERT_EQ(f.list.Write(false, false, c.data, c.format, 2, 4096, 0, 1, 0, 0), c.result);
    ASSERT_EQ(r->Read(), 1);
    EXPECT_FLOAT_EQ(r->Buffer()[0], c.left);
    EXPECT_FLOAT_EQ(r->Buffer()[1], c.right);
  }
  // A format the ring does not know stores nothing.
  Fixture f;
  EXPECT_EQ(f.list.Write(false, false, floats, 7, 2, 4096, 0, 1, 0, 0), 0);
  EXPECT_EQ(f.list.Written(), 0);
}

// The packed 24-bit conversion runs four samples at a time where it can:
// every length, and a block that wraps the ring, give each sample exactly.
TEST(VisuRing, PackedTwentyFourBitBlocksOfAnyLengthConvertEachSampleExactly) {
  for (const int32_t frames : {1, 2, 3, 5, 7, 64, 4095}) {
    SCOPED_TRACE(frames);
    Fixture f(kVisuGroupRecord, 2);
    Reader* r = f.Add(kVisuReadStreaming, 4096, 2);
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 2 * 3 + 1, 0xEE);  // one byte past the block
    std::vector<float> expected(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < expected.size(); ++i) {
      const uint32_t v = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
      bytes[3 * i] = static_cast<uint8_t>(v);
      bytes[3 * i + 1] = static_cast<uint8_t>(v >> 8);
      bytes[3 * i + 2] = static_cast<uint8_t>(v >> 16);
      expected[i] = static_cast<float>(static_cast<int32_t>(v << 8)) / 2147483648.0f;
    }
    // Written close to the ring's end, so that the block wraps.
    const int32_t before = kVisuMinRingFrames - frames / 2 - 1;
    std::vector<float> fill(static_cast<size_t>(before) * 2, 0.0f);
    for (int32_t at = 0; at < before; at += 4096)
      ASSERT_GT(f.list.Write(false, false, fill.data(), kVisuFormatFloat, 2, 4096, 0, std::min(4096, before - at), 0, 1),
                0);
    ASSERT_EQ(f.list.Write(false, false, bytes.data(), kVisuFormatInt24, 2, 4096, 0, frames, 0, 1), frames);
    ASSERT_EQ(f.list.Write(false, false, fill.data(), kVisuFormatFloat, 2, 4096, 0, 1, 0, 1), 1);
    f.list.MoveReadPosition(before, *f.list.FindRegistration(r));
    ASSERT_EQ(r->Read(), frames);
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(r->Buffer()[i], expected[i]) << i;
  }
}

// A block of another channel count is dropped until the user interface
// sizes the ring for it; then each of its frames is kept, every channel
// exactly, in every format. A block without channels is refused.
TEST(VisuRing, AChannelChangeResizesTheRingAndTheNextBlockKeepsEveryFrame) {
  constexpr int32_t kFrames = 4;
  // Exact in every format: -5/16 .. 9/16, each sample its own.
  auto value = [](int32_t frame, int32_t channel) { return static_cast<float>(frame * 3 + channel - 5) / 16.0f; };
  auto encode = [](int32_t format, float x, std::vector<uint8_t>& out) {
    auto put = [&out](int64_t v, int bytes) {
      for (int b = 0; b < bytes; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * b)));
    };
    switch (format) {
      case kVisuFormatInt16: put(static_cast<int64_t>(x * 32768.0f), 2); break;
      case kVisuFormatInt24: put(static_cast<int64_t>(x * 8388608.0f), 3); break;
      case kVisuFormatInt32: put(static_cast<int64_t>(static_cast<double>(x) * 2147483648.0), 4); break;
      default: {
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        put(bits, 4);
      }
    }
  };
  for (const int32_t format : {kVisuFormatInt16, kVisuFormatInt24, kVisuFormatInt32, kVisuFormatFloat}) {
    for (const int32_t channels : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << "format " << format << ", " << channels << " channels");
      Fixture f(kVisuGroupRecord, 2);
      std::vector<uint8_t> bytes;
      for (int32_t i = 0; i <= kFrames; ++i)
        for (int32_t c = 0; c < channels; ++c) encode(format, value(i, c), bytes);
      for (int32_t none : {0, -1})
        EXPECT_EQ(f.list.Write(false, false, bytes.data(), format, none, 4096, 0, kFrames + 1, 0, 0), 0) << none;
      EXPECT_EQ(f.list.DroppedBlocks(), 0u) << "refused, not waiting for a ring";
      EXPECT_FALSE(f.list.ApplyPendingFormat());
      ASSERT_EQ(f.list.Write(false, false, bytes.data(), format, channels, 4096, 0, kFrames + 1, 0, 0), 0);
      EXPECT_EQ(f.list.DroppedBlocks(), 1u);
      ASSERT_TRUE(f.list.ApplyPendingFormat());
      Reader* r = f.Add(kVisuReadSnapshot, kFrames, channels);
      // One frame more than read, so that the last one read lies before the target.
      ASSERT_EQ(f.list.Write(false, false, bytes.data(), format, channels, 4096, 0, kFrames + 1, 0, 0), kFrames + 1);
      ASSERT_EQ(r->Read(), kFrames);
      for (int32_t i = 0; i < kFrames; ++i)
        for (int32_t c = 0; c < channels; ++c)
          EXPECT_FLOAT_EQ(r->Buffer()[static_cast<size_t>(i * channels + c)], value(i, c)) << i << " " << c;
    }
  }
}

TEST(VisuRing, TheCapacityFollowsTheBlockLengthAndTheUserInterfaceSizesIt) {
  const struct {
    int32_t block;
    int32_t capacity;
  } cases[] = {{512, 131072}, {4096, 131072}, {32768, 262144}, {64000, 512000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    VisuWindowList list(kVisuGroupRecord);
    std::vector<float> block(static_cast<size_t>(c.block) * 2, 0.1f);
    // The audio thread never sizes the ring: the block is dropped and counted.
    EXPECT_EQ(list.Write(false, false, block.data(), kVisuFormatFloat, 2, c.block, 0, c.block, 0, 0), 0);
    EXPECT_EQ(list.DroppedBlocks(), 1u);
    EXPECT_TRUE(list.ApplyPendingFormat());
    EXPECT_EQ(list.RingCapacity(), c.capacity);
    EXPECT_EQ(list.RingChannels(), 2);
    EXPECT_EQ(list.Write(false, false, block.data(), kVisuFormatFloat, 2, c.block, 0, c.block, 0, 0), c.block);
    std::string name;
    EXPECT_TRUE(list.GetChannelName(1, name));
    EXPECT_EQ(name, "Right");
  }
}

TEST(VisuRing, BlocksThatDoNotFitAreRefused) {
  Fixture f;
  float block[8] = {};
  EXPECT_EQ(f.list.Write(false, false, nullptr, kVisuFormatFloat, 2, 4096, 0, 4, 0, 0), 0);
  EXPECT_EQ(f.list.Write(false, false, block, kVisuFormatFloat, 2, 4096, 0, 0, 0, 0), 0);
  EXPECT_EQ(f.list.Write(false, false, block, kVisuFormatFloat, 2, 4096, 4094, 4, 0, 0), 0) << "beyond the block";
  EXPECT_EQ(f.list.Written(), 0);
}

// A refused block changes nothing: not even a restart or a new clock
// offset it carries resets the frames the ring holds.
TEST(VisuRing, ARefusedBlockLeavesTheRingAsItWas) {
  const struct {
    const char* what;
    bool restart;
    bool nullSamples;
    int32_t offset, frames, clockOffset;
  } cases[] = {
      {"no frames, a new clock offset", false, false, 0, 0, 7},
      {"no frames, a restart", true, false, 0, 0, 0},
      {"fewer than no frames", true, false, 0, -1, 7},
      {"a negative offset", false, false, -1, 4, 7},
      {"one frame past the block", false, false, 4093, 4, 7},
      {"no samples", true, true, 0, 4, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    float block[64] = {};
    ASSERT_EQ(f.list.Write(false, false, block, kVisuFormatFloat, 2, 4096, 0, 32, 0, 100), 32);
    EXPECT_EQ(f.list.Write(c.restart, false, c.nullSamples ? nullptr : block, kVisuFormatFloat, 2, 4096, c.offset,
                           c.frames, c.clockOffset, 0),
              0);
    EXPECT_EQ(f.list.Written(), 32);
    // The block at the edge itself is taken.
    EXPECT_EQ(f.list.Write(false, false, block, kVisuFormatFloat, 2, 4096, 4092, 4, 0, 132), 4);
    EXPECT_EQ(f.list.Written(), 36);
  }
}

TEST(VisuRing, ASnapshotEndsAtTheTargetAndAStreamingReaderOverlaps) {
  {
    Fixture f;
    Reader* r = f.Add(kVisuReadSnapshot, 800, 2);
    f.WriteCounting(300);
    const int32_t n = r->Read();
    EXPECT_LE(n, 300);
    EXPECT_EQ(n, 299) << "up to the target W - 1";
    EXPECT_EQ(r->Buffer()[0], 0.0f);
  }
  {
    Fixture f;
    Reader* r = f.Add(kVisuReadStreaming, 2048, 2, 50);
    f.WriteCounting(8192);
    ASSERT_EQ(r->Read(), 2048);
    const float lastOfFirst = r->Buffer()[2 * 2047];
    ASSERT_EQ(r->Read(), 2048);
    EXPECT_EQ(r->Buffer()[0], lastOfFirst + 1 - 1024) << "the next read starts 1024 frames back";
  }
  {
    Fixture f;
    Reader* r = f.Add(kVisuReadStreaming, 1000, 2, 90);
    f.WriteCounting(8000);
    (void)r->Read();
    EXPECT_EQ(f.list.FindRegistration(r)->overlap, kVisuMaxOverlap);
    const float end = r->Buffer()[2 * 999];
    (void)r->Read();
    EXPECT_EQ(r->Buffer()[0], end + 1 - 750);
  }
  {
    // Less than a frame of overlap moves nothing, at the written end too
    // (where the playback group's reader gets when it is past the audible
    // position).
    Fixture f(kVisuGroupPlayback);
    int64_t audible = 0;
    f.list.SetAudibleClock([&] { return audible; });
    const std::vector<float> block(2 * 4000, 0.0f);
    ASSERT_EQ(f.list.Write(false, false, block.data(), kVisuFormatFloat, 2, 4096, 0, 4000, 0, 1000), 4000);
    audible = 1000 + 4000 - 64;
    Reader* r = f.Add(kVisuReadStreaming, 64, 2, 1);
    ASSERT_EQ(r->Read(), 64);
    EXPECT_EQ(r->Read(), 0);
    EXPECT_EQ(f.list.FindRegistration(r)->readIndex, 4000);
  }
}

TEST(VisuRing, AReaderThatFellBehindAWholeRingRestartsAtTheOldestFrameHeld) {
  Fixture f;
  Reader* r = f.Add(kVisuReadStreaming, 1024, 2);
  for (int i = 0; i < 40; ++i) f.WriteCounting(4096, static_cast<int64_t>(i) * 4096);
  const int64_t written = f.list.Written();
  ASSERT_EQ(written, 40 * 4096);
  ASSERT_EQ(r->Read(), 1024);
  EXPECT_EQ(r->Buffer()[0], static_cast<float>(written - kVisuMinRingFrames));
  // The ring has wrapped: the samples still come in order.
  for (int i = 1; i < 1024; ++i) ASSERT_EQ(r->Buffer()[2 * i], r->Buffer()[0] + static_cast<float>(i));
}

TEST(VisuRing, AMonoRingGivesBothDestinationChannelsItsSample) {
  Fixture f(kVisuGroupRecord, 1);
  Reader* r = f.Add(kVisuReadSnapshot, 4, 2);
  const float mono[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  ASSERT_EQ(f.list.Write(false, false, mono, kVisuFormatFloat, 1, 4096, 0, 8, 0, 0), 8);
  ASSERT_EQ(r->Read(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r->Buffer()[2 * i], r->Buffer()[2 * i + 1]);
}

TEST(VisuRing, RestartsAndClockOffsetsResetTheRingOnce) {
  Fixture f;
  Reader* r = f.Add(kVisuReadStreaming, 16, 2);
  float block[64] = {};
  ASSERT_EQ(f.list.Write(false, false, block, kVisuFormatFloat, 2, 4096, 0, 32, 0, 100), 32);
  ASSERT_EQ(f.list.Write(true, false, block, kVisuFormatFloat, 2, 4096, 0, 32, 0, 0), 32);
  ASSERT_EQ(f.list.Write(true, false, block, kVisuFormatFloat, 2, 4096, 0, 32, 0, 0), 32);
  EXPECT_EQ(f.list.Written(), 64) << "a run of restart blocks resets once";
  ASSERT_EQ(f.list.Write(false, false, block, kVisuFormatFloat, 2, 4096, 0, 32, 7, 32), 32);
  EXPECT_EQ(f.list.Written(), 32) << "a new clock offset resets";
  // The analyser resets on the user-interface thread, at its next analysis.
  VisuResult result;
  const int before = r->resets;
  (void)f.list.Analyse(f.list.FindRegistration(r)->id, result);
  EXPECT_EQ(r->resets, before + 1);
}

// The frames heard are those up to the audible position less the clock
// position of the first block, also when that is 0; after a reset nothing
// is read until the next block.
TEST(VisuRing, ThePlaybackGroupReadsUpToTheAudiblePosition) {
  for (const int64_t start : {1000, 0}) {
    SCOPED_TRACE(start);
    Fixture f(kVisuGroupPlayback);
    int64_t audible = 0;
    f.list.SetAudibleClock([&] { return audible; });
    Reader* r = f.Add(kVisuReadSnapshot, 100, 2);
    // Rendered ahead: 4000 frames from the clock position.
    std::vector<float> block(8000);
    for (int i = 0; i < 4000; ++i) block[2 * i] = static_cast<float>(i);
    ASSERT_EQ(f.list.Write(false, false, block.data(), kVisuFormatFloat, 2, 4096, 0, 4000, 0, start), 4000);
    EXPECT_EQ(f.list.StartPosition(), start);
    audible = start;
    EXPECT_EQ(r->Read(), 0) << "nothing heard yet";
    audible = start + 500;
    ASSERT_EQ(r->Read(), 100);
    EXPECT_EQ(r->Buffer()[2 * 99], 499.0f) << "the frames heard, not the frames rendered";
    EXPECT_EQ(r->Flags() & kVisuReadAtAudible, kVisuReadAtAudible);
    ASSERT_TRUE(f.list.ResetRing());
    EXPECT_EQ(r->Read(), 0) << "nothing fed since the reset";
  }
}

// A ring of frames without channels holds nothing and has no capacity.
TEST(VisuRing, ARingWithoutChannelsHoldsNothing) {
  VisuWindowList list(kVisuGroupRecord);
  EXPECT_EQ(list.SetRingFormat(4096, 2), 4096 * 2 * 4);
  EXPECT_EQ(list.RingCapacity(), 4096);
  EXPECT_EQ(list.SetRingFormat(4096, 0), 0);
  EXPECT_EQ(list.RingCapacity(), 0);
}

// A freed ring (the last window of its group closed) has written nothing,
// for a mono ring too, where one sample is a frame; sized again by the
// next block's format, it counts from its first block.
TEST(VisuRing, AFreedRingHasWrittenNothingAndCountsAgainOnceSized) {
  for (const int32_t channels : {1, 2}) {
    SCOPED_TRACE(channels);
    Fixture f(kVisuGroupRecord, channels);
    std::vector<float> block(static_cast<size_t>(37) * channels, 0.5f);
    ASSERT_EQ(f.list.Write(false, false, block.data(), kVisuFormatFloat, channels, 4096, 0, 37, 0, 0), 37);
    ASSERT_EQ(f.list.Written(), 37);
    f.list.FreeRing();
    EXPECT_EQ(f.list.Written(), 0);
    EXPECT_EQ(f.list.RingCapacity(), 0);
    EXPECT_EQ(f.list.Write(false, false, block.data(), kVisuFormatFloat, channels, 4096, 0, 1, 0, 37), 0)
        << "no ring to write to";
    EXPECT_EQ(f.list.Written(), 0);
    EXPECT_TRUE(f.list.ApplyPendingFormat());
    ASSERT_EQ(f.list.Write(false, false, block.data(), kVisuFormatFloat, channels, 4096, 0, 5, 0, 38), 5);
    EXPECT_EQ(f.list.Written(), 5);
  }
}

TEST(VisuRing, ChannelNamesAndRegistrations) {
  VisuWindowList list(kVisuGroupPlayback);
  EXPECT_TRUE(list.SetChannelNames(2));
  EXPECT_FALSE(list.SetChannelNames(2)) << "the same count changes nothing";
  std::string name;
  ASSERT_TRUE(list.GetChannelName(0, name));
  EXPECT_EQ(name, "Left");
  EXPECT_TRUE(list.SetChannelNames(6));
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(list.GetChannelName(i, name));
    EXPECT_EQ(name, "CH0" + std::to_string(i + 1));
  }
  EXPECT_FALSE(list.GetChannelName(6, name));
  EXPECT_TRUE(list.SetChannelNames(1));
  ASSERT_TRUE(list.GetChannelName(0, name));
  EXPECT_EQ(name, "Mono");
  EXPECT_TRUE(list.SetChannelNames(0)) << "no channels: the names go";
  EXPECT_FALSE(list.GetChannelName(0, name));
  EXPECT_FALSE(list.SetChannelNames(-1));
  // A ring of another channel count drops the names; the same count keeps them.
  (void)list.SetRingFormat(kVisuMinRingFrames, 2);
  ASSERT_TRUE(list.SetChannelNames(2));
  (void)list.SetRingFormat(2 * kVisuMinRingFrames, 2);
  EXPECT_TRUE(list.GetChannelName(1, name)) << "two channels again";
  (void)list.SetRingFormat(kVisuMinRingFrames, 1);
  EXPECT_FALSE(list.GetChannelName(0, name)) << "one channel";

  const uint32_t a = list.Register(std::make_unique<Reader>(&list, kVisuReadSnapshot, 8, 2), 0);
  const uint32_t b = list.Register(std::make_unique<Reader>(&list, kVisuReadSnapshot, 8, 2), 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(list.Register(nullptr, 0), 0u);
  EXPECT_NE(list.Unregister(a), nullptr);
  EXPECT_EQ(list.Unregister(a), nullptr);
  EXPECT_EQ(list.Register(std::make_unique<Reader>(&list, kVisuReadSnapshot, 8, 2), 0), b + 1)
      << "ids grow while windows come and go";
  EXPECT_EQ(list.RegisteredCount(), 2);
}

}  // namespace
}  // namespace rx
