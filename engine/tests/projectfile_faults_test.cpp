// Chunk bytes of project files against fixed bytes, damaged chunk trees, and
// saves and loads on a disk that fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/projectfile/project_file.h"
#include "engine/projectfile/riff_bytes.h"
#include "platform/base/writefault.h"

using namespace rx::projectfile;

namespace {

// Low byte first, one byte per step: 46 becomes 2E 00 00 00. The expected sizes are built here and
// not by RiffWriter, so a wrong byte order in the writer can't hide in both sides of the
// comparison.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(ProjectFileBytes, OddChunksArePaddedAndTheContainerCountsThePad) {
  RiffWriter w;
  w.BeginForm("WOLB");
  w.Chunk("odd ", "abc", 3);
  w.BeginList("AUFX");
  w.BeginChunk("one ");
  w.Write("z", 1);
  ASSERT_TRUE(w.End());
  ASSERT_TRUE(w.End());
  w.Chunk("zero", "", 0);
  ASSERT_TRUE(w.End());
  ASSERT_TRUE(w.Ok());
  // Sizes add up from the inside. "one " takes 8 header bytes, 1 data byte and 1 pad, so 10; its
  // list takes 8 + 4 + 10 = 22, and "odd " takes 8 + 3 + 1 = 12. A chunk's own size leaves its pad
  // out (3, 1), while the container around it counts the pad. The explicit lengths 4 and 2 keep
  // the trailing zero byte, which a plain literal would lose.
  const std::string expected = "RIFF" + Le32(4 + 12 + 22 + 8) + "WOLB" + "odd " + Le32(3) + std::string("abc\0", 4) +
                               "LIST" + Le32(4 + 10) + "AUFX" + "one " + Le32(1) + std::string("z\0", 2) + "zero" +
                               Le32(0);
  EXPECT_EQ(w.Bytes(), expected);
}

TEST(ProjectFileBytes, WalkSkipsPadBytesFindsAnEmptyLastChunkAndStopsAtOverruns) {
  struct Case {
    const char* name;
    std::string block;
    std::vector<std::string> ids;  // the chunks walked
    bool truncated;
  };
  // The last two cases differ in how far they overrun: "long" claims 9 bytes with 4 left, and the
  // other claims 5 with 4 left, which catches a bounds check that is off by one. Chunks before the
  // damage are still handed out.
  const Case cases[] = {
      {"pad before the next chunk", "odd " + Le32(3) + std::string("abc\0", 4) + "next" + Le32(2) + "xy",
       {"odd ", "next"}, false},
      {"empty chunk at the very end", "aaaa" + Le32(2) + "xy" + "zero" + Le32(0), {"aaaa", "zero"}, false},
      {"chunk running past the block", "aaaa" + Le32(2) + "xy" + "long" + Le32(9) + "1234", {"aaaa"}, true},
      {"one byte past the block", "aaaa" + Le32(5) + "1234", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RiffReader r(c.block);
    RiffChunk chunk;
    std::vector<std::string> seen;
    while (r.Next(&chunk)) seen.push_back(chunk.id);
    EXPECT_EQ(seen, c.ids);
    EXPECT_EQ(r.Truncated(), c.truncated);
  }
  // The block gets a name because the chunk's data is a view into it, so it has to outlive the
  // checks below.
  const std::string oddBlock = "odd " + Le32(3) + std::string("abc\0", 4);
  RiffReader odd(oddBlock);
  RiffChunk chunk;
  ASSERT_TRUE(odd.Next(&chunk));
  EXPECT_EQ(chunk.data, "abc");
  // The whole chunk spans 8 header bytes, 3 data bytes and the pad, while its data stops before
  // the pad.
  EXPECT_EQ(chunk.whole.size(), 12u);
}

TEST(ProjectFileBytes, SaveOnAFullDiskFailsAndKeepsTheOldFile) {
  const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/full.VIP";
  ProjectFileDocument doc;
  doc.header.SetText(ProjectFileHeader::kPath, 260, "/music/song.VIP");
  ASSERT_TRUE(SaveProjectFile(path, doc));
  const std::string before = Slurp(path);
  ASSERT_FALSE(before.empty());
  // The document must now differ from the file on disk, otherwise a save that wrongly replaced the
  // file would leave the same bytes and pass.
  doc.header.SetText(ProjectFileHeader::kPath, 260, "/music/other.VIP");
  for (const bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite);
    std::string error;
    {
      // The fault ends with this inner block, before the file is read back. The hit count shows
      // that the save failed on the injected fault and not for some other reason.
      rx::platform::ScopedWriteFault fault(0, shortWrite);
      EXPECT_FALSE(SaveProjectFile(path, doc, &error));
      EXPECT_GE(rx::platform::WriteFaultsHit(), 1);
    }
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(path), before);
  }
  for (const bool shortRead : {false, true}) {
    SCOPED_TRACE(shortRead);
    rx::platform::ScopedReadFault fault(0, shortRead);
    EXPECT_FALSE(LoadProjectFile(path).ok);
  }
  // With no fault active the same file loads, so the failures above came from the reads and not
  // from its content.
  EXPECT_TRUE(LoadProjectFile(path).ok);
}

}  // namespace
