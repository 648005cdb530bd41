// How RiffFile handles damaged chunk trees, pad bytes, a full disk, a failing
// or cut-off read, and large writes over buffered bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/riff.h"
#include "platform/base/writefault.h"
#include "test_files_util.h"

namespace rx::platform {
namespace {
using testutil::FreshFolder;
using testutil::Slurp;
using testutil::Spit;

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}
std::string Chunk(const std::string& id, const std::string& data, uint32_t claimed) {
  std::string s = id + Le32(claimed) + data;
  if (data.size() & 1) s += '\0';
  return s;
}
std::string Chunk(const std::string& id, const std::string& data) {
  return Chunk(id, data, static_cast<uint32_t>(data.size()));
}
std::string Form(const std::string& type, const std::string& body) {
  return "RIFF" + Le32(static_cast<uint32_t>(body.size() + 4)) + type + body;
}

class RiffFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/f.riff";
  }
  // Opens path_ for reading and descends into the form.
  void OpenForm(RiffFile& f, RiffChunk& form) {
    ASSERT_EQ(f.Open(path_, kRiffRead), RiffError::kOk);
    ASSERT_EQ(f.Descend(form), RiffError::kOk);
  }
  std::string path_;
};

TEST_F(RiffFaults, ChunkWalkInsideTheParent) {
  struct Case {
    const char* name;
    std::string body;       // chunks inside a "TEST" form
    const char* wanted;     // id looked for
    RiffError result;
    int64_t dataOffset;     // of the chunk found
  };
  const Case cases[] = {
      // An odd chunk is stored with its pad byte; the walk skips it.
      {"pad before wanted", Chunk("odd ", "abc") + Chunk("want", "xy"), "want", RiffError::kOk, 12 + 12 + 8},
      // A chunk without data as the last of its parent is still found.
      {"empty last", Chunk("aaaa", "1234") + Chunk("want", ""), "want", RiffError::kOk, 12 + 12 + 8},
      {"missing", Chunk("aaaa", "1234"), "want", RiffError::kChunkNotFound, 0},
      // A chunk whose size runs past its parent cannot be trusted.
      {"wanted past parent", Chunk("aaaa", "1234") + Chunk("want", "xy", 100), "want", RiffError::kCannotRead, 0},
      {"wanted one byte past parent", Chunk("aaaa", "1234") + Chunk("want", "xy", 3), "want", RiffError::kCannotRead, 0},
      {"skipped past parent", Chunk("aaaa", "1234", 400) + Chunk("want", "xy"), "want", RiffError::kCannotRead, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A trailing chunk outside the form must never be found.
    Spit(path_, Form("TEST", c.body) + Chunk("want", "outside"));
    RiffFile f;
    RiffChunk form;
    OpenForm(f, form);
    const int64_t start = f.Tell();
    RiffChunk chunk;
    chunk.id = MakeFourCC(c.wanted);
    EXPECT_EQ(f.Descend(chunk, &form, kFindChunk), c.result);
    if (c.result == RiffError::kOk) {
      EXPECT_EQ(chunk.dataOffset, c.dataOffset);
      EXPECT_EQ(f.Tell(), c.dataOffset);
    } else {
      EXPECT_EQ(f.Tell(), start);
    }
  }
}

TEST_F(RiffFaults, OddChunkIsPaddedOnWriteAndSkippedOnAscend) {
  {
    RiffFile f;
    ASSERT_EQ(f.Open(path_, kRiffCreate), RiffError::kOk);
    RiffChunk form;
    form.fccType = MakeFourCC("TEST");
    ASSERT_EQ(f.CreateChunk(form, kCreateRiff), RiffError::kOk);
    RiffChunk odd;
    odd.id = MakeFourCC("odd ");
    ASSERT_EQ(f.CreateChunk(odd), RiffError::kOk);
    ASSERT_EQ(f.Write("abc", 3), 3);
    ASSERT_EQ(f.Ascend(odd), RiffError::kOk);
    EXPECT_EQ(f.Tell(), 12 + 8 + 4);
    RiffChunk next;
    next.id = MakeFourCC("next");
    ASSERT_EQ(f.CreateChunk(next), RiffError::kOk);
    ASSERT_EQ(f.Write("z", 1), 1);
    ASSERT_EQ(f.Ascend(next), RiffError::kOk);
    ASSERT_EQ(f.Ascend(form), RiffError::kOk);
    ASSERT_EQ(f.Close(), RiffError::kOk);
  }
  // The form's size counts both pad bytes, the chunk sizes count none.
  const std::string expected = std::string("RIFF") + Le32(4 + 12 + 10) + "TEST" + "odd " + Le32(3) +
                               std::string("abc\0", 4) + "next" + Le32(1) + std::string("z\0", 2);
  EXPECT_EQ(Slurp(path_), expected);

  RiffFile f;
  RiffChunk form;
  OpenForm(f, form);
  RiffChunk odd;
  ASSERT_EQ(f.Descend(odd, &form), RiffError::kOk);
  EXPECT_EQ(odd.size, 3u);
  ASSERT_EQ(f.Ascend(odd), RiffError::kOk);
  RiffChunk next;
  ASSERT_EQ(f.Descend(next, &form), RiffError::kOk);
  EXPECT_EQ(FourCCToString(next.id), "next");
}

TEST_F(RiffFaults, LargeWriteOverBufferedBytesReadsBackTheNewBytes) {
  const std::string old(200 * 1024, 'o');
  Spit(path_, old);
  for (const int64_t size : {int64_t{64 * 1024}, int64_t{64 * 1024 + 1}, int64_t{100 * 1024}}) {
    SCOPED_TRACE(size);
    RiffFile f;
    ASSERT_EQ(f.Open(path_, kRiffReadWrite), RiffError::kOk);
    // Pull the start of the file into the read buffer.
    char first[16];
    ASSERT_EQ(f.Read(first, 16), 16);
    const std::vector<char> fresh(static_cast<size_t>(size), 'n');
    ASSERT_EQ(f.Seek(8), 8);
    ASSERT_EQ(f.Write(fresh.data(), size), size);
    ASSERT_EQ(f.Seek(0), 0);
    std::vector<char> back(static_cast<size_t>(size + 16));
    ASSERT_EQ(f.Read(back.data(), size + 16), size + 16);
    EXPECT_EQ(std::string(back.data(), 8), std::string(8, 'o'));
    EXPECT_EQ(std::string(back.data() + 8, static_cast<size_t>(size)), std::string(fresh.begin(), fresh.end()));
    EXPECT_EQ(std::string(back.data() + 8 + size, 8), std::string(8, 'o'));
    ASSERT_EQ(f.Close(), RiffError::kOk);
    Spit(path_, old);
  }
}

TEST_F(RiffFaults, FullDiskFailsTheWriteThatMeetsIt) {
  for (const bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite);
    // A small chunk stays in the buffer, so the disk is met by Close.
    {
      RiffFile f;
      ASSERT_EQ(f.Open(path_, kRiffCreate), RiffError::kOk);
      RiffChunk c;
      c.id = MakeFourCC("data");
      ASSERT_EQ(f.CreateChunk(c), RiffError::kOk);
      ASSERT_EQ(f.Write("abcd", 4), 4);
      ASSERT_EQ(f.Ascend(c), RiffError::kOk);
      ScopedWriteFault fault(0, shortWrite);
      EXPECT_EQ(f.Close(), RiffError::kCannotWrite);
      EXPECT_GE(WriteFaultsHit(), 1);
    }
    // A large write goes straight to the disk and fails there.
    {
      RiffFile f;
      ASSERT_EQ(f.Open(path_, kRiffCreate), RiffError::kOk);
      const std::vector<char> big(70 * 1024, 'x');
      ScopedWriteFault fault(0, shortWrite);
      EXPECT_EQ(f.Write(big.data(), static_cast<int64_t>(big.size())), -1);
    }
  }
}

TEST_F(RiffFaults, FailingOrCutOffReadFailsTheWalk) {
  Spit(path_, Form("TEST", Chunk("aaaa", "1234") + Chunk("want", "xy")));
  {
    RiffFile f;
    ASSERT_EQ(f.Open(path_, kRiffRead), RiffError::kOk);
    ScopedReadFault fault(0);
    RiffChunk form;
    EXPECT_EQ(f.Descend(form), RiffError::kCannotRead);
    EXPECT_EQ(f.Tell(), 0);
  }
  {
    // Half the file comes, then the file seems to end.
    RiffFile f;
    ASSERT_EQ(f.Open(path_, kRiffRead), RiffError::kOk);
    ScopedReadFault fault(0, true);
    RiffChunk form;
    ASSERT_EQ(f.Descend(form), RiffError::kOk);
    RiffChunk want;
    want.id = MakeFourCC("want");
    EXPECT_NE(f.Descend(want, &form, kFindChunk), RiffError::kOk);
    char b[64];
    EXPECT_LT(f.Read(b, sizeof b), static_cast<int64_t>(sizeof b));
  }
}

}  // namespace
}  // namespace rx::platform
