// A track's control table read from and written to its "nsml" chunks,
// with hand-written bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/lists.h"
#include "engine/mixing/mixer_services.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/projectfile/track_control_chunks.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using projectfile::ApplyTrackControlChunks;
using projectfile::ReplaceTrackControlChunks;
using projectfile::WholeChunk;

// The words are number, id, column 3, link, mode 4 and a zero, followed by the double 0.25 at byte
// 24. A size below 32 cuts the end off: 8 leaves only number and id.
std::string Entry(int32_t number, int32_t id, int32_t link, size_t size = 32) {
  std::string b(32, '\0');
  const int32_t words[6] = {number, id, 3, link, 4, 0};
  std::memcpy(b.data(), words, sizeof words);
  const double ref = 0.25;
  std::memcpy(b.data() + 24, &ref, 8);
  b.resize(size);
  return WholeChunk("nsml", b);
}

class TrackControlChunksTest : public projecttest::ProjectTest {};

TEST_F(TrackControlChunksTest, TheTableIsSetUpByEntryZeroAndFilledOnlyWithinItsBound) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    bool table;           // the track has a table afterwards
    int32_t linkOfEntry3;  // entry 3's link (when there is a table)
    int32_t idOfEntry1;
  };
  // Numbers 0 to 99 fit the table, so -1 and 100 lie just outside. An entry that no chunk fills
  // has id -1 and link 0, which is what the cases expect where entry 1 or 3 is not stored. Without
  // a table the last two values are not looked at.
  const Case cases[] = {
      {"entry 0 then 3", {Entry(0, 200, 1), Entry(3, 201, 9)}, true, 9, -1},
      {"no entry 0: nothing is set up", {Entry(3, 201, 9)}, false, 0, 0},
      {"entry 100 lies beyond the table", {Entry(0, 200, 1), Entry(100, 201, 9)}, true, 0, -1},
      {"a negative number is left out", {Entry(0, 200, 1), Entry(-1, 201, 9)}, true, 0, -1},
      {"a chunk of 3 bytes is no entry", {WholeChunk("nsml", std::string(3, '\0'))}, false, 0, 0},
      {"a short entry fills what it holds", {Entry(0, 200, 1), Entry(1, 202, 5, 8)}, true, 0, 202},
      {"a later entry 0 sets the table up afresh", {Entry(0, 200, 1), Entry(3, 201, 9), Entry(0, 200, 1)}, true, 0,
       -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new project, so no table from the case before can be mistaken for its
    // result.
    ProjektInfo* p = Arrangement(("ctl" + std::to_string(n++)).c_str(), 1);
    SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
    ASSERT_NE(t, nullptr);
    ApplyTrackControlChunks(c.chunks, t);
    // With false, a track that has no table gives null; the writing test below passes true to have
    // one set up.
    const MixerControlEntry* table = TrackControlTable(t, false);
    ASSERT_EQ(table != nullptr, c.table);
    if (!table) continue;
    EXPECT_EQ(table[0].id, 200);
    EXPECT_EQ(table[0].column, 3);
    EXPECT_EQ(table[0].mode, 4);
    EXPECT_DOUBLE_EQ(table[0].reference, 0.25);
    EXPECT_EQ(table[3].link, c.linkOfEntry3);
    EXPECT_EQ(table[1].id, c.idOfEntry1);
    EXPECT_EQ(table[99].id, -1) << "untouched entries end the list";
  }
}

TEST_F(TrackControlChunksTest, TheTableIsWrittenWholeAfterTheSurroundChunksInPlaceOfTheStoredOnes) {
  ProjektInfo* p = Arrangement("ctlw", 1);
  SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples);
  const std::string tsur = WholeChunk("tsur", std::string(8, '\0')), mmsr = WholeChunk("mmsr", std::string(8, '\0'));
  const std::string teq1 = WholeChunk("teq1", std::string(16, '\0'));
  std::vector<std::string> chunks = {tsur, mmsr, Entry(0, 200, 1), teq1};
  std::vector<std::string> untouched = chunks;
  ReplaceTrackControlChunks(&untouched, t);
  EXPECT_EQ(untouched, chunks) << "a track without a table keeps what it stored";

  MixerControlEntry* table = TrackControlTable(t, true);
  ASSERT_NE(table, nullptr);
  // The link 73000 does not fit in 16 bits, so a narrower field on the way to the file would show.
  table[0] = MixerControlEntry{0, 200, 0, 73000, 4, 0, 0.5};
  ReplaceTrackControlChunks(&chunks, t);
  // The one stored "nsml" chunk gives way to 100, one for each table entry, and the other three
  // chunks stay.
  ASSERT_EQ(chunks.size(), 3u + 100u);
  EXPECT_EQ(chunks[0], tsur);
  EXPECT_EQ(chunks[1], mmsr);
  EXPECT_EQ(chunks.back(), teq1);
  std::string first(32, '\0');
  const int32_t words[6] = {0, 200, 0, 73000, 4, 0};
  std::memcpy(first.data(), words, sizeof words);
  const double half = 0.5;
  std::memcpy(first.data() + 24, &half, 8);
  // The expected bytes are put together by hand and not copied from the struct, so the stored
  // layout itself is checked.
  EXPECT_EQ(chunks[2], WholeChunk("nsml", first));
  // Entry 57: its number in word 0, an end mark.
  std::string end(32, '\0');
  const int32_t endWords[2] = {57, -1};
  std::memcpy(end.data(), endWords, sizeof endWords);
  // The table starts at index 2, behind the two surround chunks, so entry 57 is chunk 59.
  EXPECT_EQ(chunks[2 + 57], WholeChunk("nsml", end));
}

}  // namespace
}  // namespace rx
