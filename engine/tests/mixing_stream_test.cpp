/*
 * Checks how an object is read through a chain's fill context: which samples arrive, which markers
 * come with them and how far the read and stream positions move. The fixture links a wave, an
 * object, a stream record and a source descriptor by pointer, so one ObjectFillCallback call
 * reaches them all through context_. Fill() runs that call into buffer_, and Left() and Markers()
 * turn the outcome into values to compare. The context keeps its state from one fill to the next,
 * so each table case resets it first. The last test counts and copies beat markers without a fill.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/beats/fill_markers.h"
#include "effects/framework/fill_context.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/pools.h"
#include "engine/mixing/object_stream.h"
#include "engine/playback/object_positions.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

// A mono 16-bit source whose frame i holds i, with "Beat" markers at 5 and
// 40, read by an object through a chain's fill context.
class ObjectStream : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    source_ = Wave("stream", 1000);
    ASSERT_NE(source_, nullptr);
    SampleInfo* s = ListFirstAs<SampleInfo>(&source_->pi_Samples);
    // The wave's data may span several blocks: the outer loop looks up the block holding frame i,
    // the inner one writes up to its exclusive end, with offsets counted from the block's own
    // first frame.
    for (int64_t i = 0; i < 1000;) {
      BlockEntry* b = FindBlockForSample(s, i);
      ASSERT_NE(b, nullptr);
      for (; i < b->be_EndSample && i < 1000; ++i) {
        const auto v = static_cast<int16_t>(i);
        std::memcpy(b->be_Memory + 2 * (i - b->be_FirstSample), &v, 2);
      }
    }
    for (int64_t at : {5, 40}) {
      MarkerListEntry* m = CreateMarkerListEntry();
      ASSERT_NE(m, nullptr);
      m->ml_Position = m->ml_End = at;
      SetMarkerName(m, "Beat");
      ListAddTail(&source_->pi_Markers[0], &m->node, &source_->pi_MarkerCount[0], kListIndexLists);
    }
    object_.ple_PI = source_;
    object_.ple_SI = s;
    object_.ple_Stretch = 1.0f;
    object_.ple_State = kObjectSpeedIsTempo;
    stream_.object = &object_;
    stream_.project = source_;
    desc_.kind = kObjectStreamSourceKind;
    desc_.data = &stream_;
    desc_.dataLength = sizeof stream_;
    context_.source = &desc_;
    PrepareFillMarkerList(&context_);
  }
  void TearDown() override {
    FreeFillMarkers(&context_);
    FreeFillAutomation(&context_);
    ProjectTest::TearDown();
  }

  // The 0x55 pattern makes a frame the callback leaves unwritten differ from the expected value,
  // silence included. Format 6 takes 4 bytes a frame (two 16-bit samples), format 7 takes 8 (two
  // floats).
  int Fill(int format, int32_t frames) {
    buffer_.assign(8 * static_cast<size_t>(frames), 0x55);
    context_.inputFormat = static_cast<uint8_t>(format);
    context_.destination = buffer_.data();
    context_.destinationLength = (format == 6 ? 4 : 8) * frames;
    return ObjectFillCallback(&context_);
  }
  // Both formats come back in 16-bit steps, so one expected value serves either: a float of 5 /
  // 32768 reads as 5.
  float Left(int format, int i, int side = 0) const {
    if (format == 7) {
      float f;
      std::memcpy(&f, buffer_.data() + 8 * i + 4 * side, 4);
      return f * 32768.0f;
    }
    int16_t h;
    std::memcpy(&h, buffer_.data() + 4 * i + 2 * side, 2);
    return h;
  }
  std::string Markers() const {
    std::string out;
    for (auto* m = ListFirstAs<MarkerListEntry>(&context_.markers.list); m; m = ListNextAs(m)) {
      if (!out.empty()) out += ' ';
      out += std::string(m->ml_Name) + "@" + std::to_string(m->ml_Position);
      // The end field holds the object's whole source length, wherever the fill started: with 100
      // frames it is 100 even for "Data end@50".
      if (std::strcmp(m->ml_Name, "Data end") == 0) {
        EXPECT_EQ(m->ml_End, rem_) << out;
      }
      if (m->ml_End == -2) {
        EXPECT_NE(m->ml_Flags & kMarkerFlagNameTravels, 0u) << out;
      }
    }
    return out;
  }

  ProjektInfo* source_ = nullptr;
  PlayListEntry object_{};
  ObjectStreamSource stream_;
  TAFXSourceDesc desc_;
  TAFXFillContext context_;
  std::vector<uint8_t> buffer_;
  int64_t rem_ = 0;
};

TEST_F(ObjectStream, MarkersOfTheDataAndItsEnds) {
  struct Case {
    const char* what;
    int format;
    int32_t in, out, loopStart, loopEnd;  // loopEnd 0: no loop
    uint32_t flags1;
    int64_t stream;
    int32_t lookAhead, frames, fills;
    // Positions count from the first frame of that fill: in "second fill, look-ahead" the fill
    // starts at 20, so the beat at 40 is listed at 20.
    const char* markers;  // of the last fill
    // The read position follows the loop, the stream position does not: 50 frames with a loop of
    // 10 to 30 read 0 to 30, then 10 to 30 again, ending at 30 and 50.
    int64_t readAfter, streamAfter;
  } cases[] = {
      {"request past the end", 7, 0, 100, 0, 0, 0, 0, 0, 128, 1,
       "LEN_F_1000@0 LEN_O_100@0 Beat@5 Beat@40 Data end@100 Beat@100 Data end@100 Beat@100", 100, 100},
      {"loop shorter than the piece", 7, 0, 1000, 10, 30, kObjectRemix, 0, 0, 50, 1,
       "LEN_F_1000@0 RMX@0 LEN_O_1000@0 Beat@5 Loop end@10 Beat@10 Loop end@30 Beat@30", 30, 50},
      {"mono 16-bit loop", 6, 0, 1000, 10, 30, 0, 0, 0, 50, 1,
       "LEN_F_1000@0 LEN_O_1000@0 Beat@5 Loop end@10 Beat@10 Loop end@30 Beat@30", 30, 50},
      {"second fill, look-ahead", 7, 0, 100, 0, 0, 0, 0, 30, 20, 2, "Beat@20", 40, 40},
      {"look-ahead over the end", 7, 0, 100, 0, 0, 0, 0, 70, 20, 2, "Beat@20 Data end@80 Beat@80", 40, 40},
      {"the fill that reaches the end", 7, 0, 100, 0, 0, 0, 0, 0, 50, 2, "Data end@50 Beat@50", 100, 100},
      {"at the end nothing moves", 7, 0, 100, 0, 0, 0, 0, 0, 50, 3, "", 100, 100},
      {"past the end all moves", 7, 0, 100, 0, 0, 0, 150, 0, 50, 1, "LEN_F_1000@0 LEN_O_100@0", 200, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    object_.ple_SourceInSamples = c.in;
    object_.ple_SourceOutSamples = c.out;
    object_.ple_LoopStartSamples = c.loopStart;
    object_.ple_LoopEndSamples = c.loopEnd;
    object_.ple_Flags = c.loopEnd > 0 ? kObjectLoop : 0;
    object_.ple_Flags1 = c.flags1;
    rem_ = c.out - c.in;
    // With the flags cleared the next fill starts afresh, whatever read position the case before
    // left behind.
    context_.flags = 0;
    context_.streamPosition = c.stream;
    context_.lookAhead = c.lookAhead;
    int64_t before = 0;
    for (int f = 0; f < c.fills; ++f) {
      before = context_.readPosition;
      ASSERT_EQ(Fill(c.format, c.frames), 1);
    }
    EXPECT_EQ(context_.flags & 0x3, 0x3u);
    EXPECT_EQ(Markers(), c.markers);
    EXPECT_EQ(context_.readPosition, c.readAfter);
    EXPECT_EQ(context_.streamPosition, c.streamAfter);
    for (int i = 0; i < c.frames; ++i) {
      // A single fill from 0 cannot use before, which still holds the previous case's read
      // position; after several fills it is where the last one began.
      int64_t want = c.fills == 1 && c.stream == 0 ? i : before + i;
      // Folds the frame into the loop: 35 in a loop of 10 to 30 becomes 10 + 25 % 20 = 15.
      if (c.loopEnd > 0 && want >= c.loopStart) want = c.loopStart + (want - c.loopStart) % (c.loopEnd - c.loopStart);
      if (c.stream >= c.out || want >= c.out) want = 0;
      ASSERT_EQ(Left(c.format, i), static_cast<float>(want)) << i;
      ASSERT_EQ(Left(c.format, i, 1), static_cast<float>(want)) << i;  // mono in both channels
    }
  }
}

// An unsupported format answers -1, a foreign or absent source 0. None of them sets flag 0x1,
// which a successful fill leaves set.
TEST_F(ObjectStream, CallbackAnswers) {
  EXPECT_EQ(Fill(5, 16), -1);
  desc_.kind = 3;
  EXPECT_EQ(Fill(7, 16), 0);
  context_.source = nullptr;
  EXPECT_EQ(Fill(7, 16), 0);
  EXPECT_EQ(context_.flags & 0x1, 0u);
}

TEST_F(ObjectStream, BeatMarkersCountedAndCopied) {
  EXPECT_EQ(CountBeatMarkersInRange(source_, 0, 0, 0), 2);  // the whole project
  EXPECT_EQ(CountBeatMarkersInRange(source_, 2, 0, 5), 1);   // both ends count
  EXPECT_EQ(CountBeatMarkersInRange(source_, 1, 0, 0), 0);   // the grid list
  EXPECT_EQ(CountBeatMarkersInRange(nullptr, 0, 0, 0), 0);
  EXPECT_EQ(CopyMarkersToEffect(&context_, source_, 5, 35, 100, 4), 1);  // 40 lies outside
  EXPECT_EQ(CopyMarkersToEffect(&context_, source_, 0, 1000, 0, 1), 0);  // the grid list is empty
  // The empty second copy added nothing, so the head is still the beat from 5, the start of the
  // copied range, moved to 100.
  auto* m = ListFirstAs<MarkerListEntry>(&context_.markers.list);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->ml_Position, 100);
  EXPECT_EQ(m->ml_End, 100);
  EXPECT_NE(m->ml_TypeBits & kMarkerTypeBeat, 0u);
}

}  // namespace
}  // namespace rx
