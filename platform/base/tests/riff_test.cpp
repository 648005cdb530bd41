/*
 * Drives RiffFile through real files, then checks the raw bytes on disk or what a RiffFile reads
 * back from them. Several tests share the nested file that WriteNested builds, so their offsets
 * and sizes derive from that one layout. CreateChunk or Descend enters a chunk and Ascend leaves
 * it, innermost first, with one RiffChunk per level carrying the id, type and size between the
 * calls. The other tests take the file without that layout: mixed buffered and direct access,
 * offsets past 32 bits, open modes and error codes.
 */
#include "platform/base/riff.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "test_files_util.h"

namespace rx::platform {
using testutil::FreshFolder;
using testutil::Slurp;

namespace {
// The cast through unsigned char keeps bytes from 0x80 up from sign-extending over the higher bits
// where char is signed. The caller must keep at + 3 inside the string, as operator[] checks no
// range.
uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
}  // namespace

TEST(Riff, FourCCIsStoredLittleEndian) {
  // The first character takes the lowest byte: 'R' 0x52, 'I' 0x49, 'F' 0x46 and 'F' 0x46 make
  // 0x46464952.
  static_assert(MakeFourCC("RIFF") == 0x46464952u);
  static_assert(MakeFourCC("WOLB") == ('W' | 'O' << 8 | 'L' << 16 | 'B' << 24));
  // A code of three characters is filled up with a blank, not a zero byte.
  static_assert(MakeFourCC("fmt") == MakeFourCC("fmt "));
  EXPECT_EQ(FourCCToString(MakeFourCC("SVIP")), "SVIP");
}

class RiffFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test and emptied first, so no test sees a file that
    // another test or an earlier run left.
    dir_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    path_ = dir_ + "/p.VIP";
  }
  // RIFF "WOLB" { "SVIP"(3 bytes) LIST "AUFX" { "FXHD"(5 bytes) } "tail"(4 bytes) }
  void WriteNested() {
    // A failed ASSERT in here returns from this helper only; the calling test carries on and meets
    // an incomplete file.
    RiffFile f;
    ASSERT_EQ(f.Open(path_, kRiffCreate), RiffError::kOk);
    RiffChunk form;
    form.fccType = MakeFourCC("WOLB");
    ASSERT_EQ(f.CreateChunk(form, kCreateRiff), RiffError::kOk);
    RiffChunk svip;
    svip.id = MakeFourCC("SVIP");
    ASSERT_EQ(f.CreateChunk(svip), RiffError::kOk);
    ASSERT_EQ(f.Write("abc", 3), 3);
    ASSERT_EQ(f.Ascend(svip), RiffError::kOk);
    RiffChunk list;
    list.fccType = MakeFourCC("AUFX");
    ASSERT_EQ(f.CreateChunk(list, kCreateList), RiffError::kOk);
    RiffChunk fxhd;
    fxhd.id = MakeFourCC("FXHD");
    ASSERT_EQ(f.CreateChunk(fxhd), RiffError::kOk);
    ASSERT_EQ(f.Write("12345", 5), 5);
    ASSERT_EQ(f.Ascend(fxhd), RiffError::kOk);
    // The list is left after its child, since its size has to take in the child's header, data and
    // padding.
    ASSERT_EQ(f.Ascend(list), RiffError::kOk);
    RiffChunk tail;
    tail.id = MakeFourCC("tail");
    ASSERT_EQ(f.CreateChunk(tail), RiffError::kOk);
    ASSERT_EQ(f.Write("WXYZ", 4), 4);
    ASSERT_EQ(f.Ascend(tail), RiffError::kOk);
    ASSERT_EQ(f.Ascend(form), RiffError::kOk);
    ASSERT_EQ(f.Close(), RiffError::kOk);
  }
  std::string dir_, path_;
};

TEST_F(RiffFileTest, CreatedChunksGetSizesAndPadBytes) {
  WriteNested();
  const std::string b = Slurp(path_);
  // 12 form + (8+3+1) SVIP + (12 + 8+5+1) LIST + (8+4) tail
  ASSERT_EQ(b.size(), 12u + 12u + 26u + 12u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // The size leaves out the 8 bytes of id and size in front of it: 62 - 8 = 54.
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 4), "WOLB");
  EXPECT_EQ(b.substr(12, 4), "SVIP");
  EXPECT_EQ(Le32(b, 16), 3u);  // the size stays odd; the pad byte follows
  // The explicit length 4 keeps the zero byte in the expected string; without it the string would
  // end after "abc".
  EXPECT_EQ(b.substr(20, 4), std::string("abc\0", 4));
  EXPECT_EQ(b.substr(24, 4), "LIST");
  EXPECT_EQ(Le32(b, 28), 4u + 8u + 5u + 1u);  // the inner pad byte counts for the list
  EXPECT_EQ(b.substr(32, 4), "AUFX");
  EXPECT_EQ(b.substr(36, 4), "FXHD");
  EXPECT_EQ(Le32(b, 40), 5u);
  // FXHD starts at 36, so its data fills 44 to 48 and its pad byte is at 49.
  EXPECT_EQ(b[49], '\0');
  EXPECT_EQ(b.substr(50, 4), "tail");
}

TEST_F(RiffFileTest, DescendFindsNestedChunksAndAscendSkipsPadding) {
  WriteNested();
  RiffFile f;
  ASSERT_EQ(f.Open(path_, kRiffRead), RiffError::kOk);
  RiffChunk form;
  form.fccType = MakeFourCC("WOLB");
  ASSERT_EQ(f.Descend(form, nullptr, kFindRiff), RiffError::kOk);
  // Id, size and form type take 4 bytes each, which leaves the position at the first inner chunk.
  EXPECT_EQ(f.Tell(), 12);

  RiffChunk list;
  list.fccType = MakeFourCC("AUFX");
  ASSERT_EQ(f.Descend(list, &form, kFindList), RiffError::kOk);  // skips "SVIP" and its pad byte
  EXPECT_EQ(list.id, kFourCCList);
  RiffChunk fxhd;
  // Without a find flag the next chunk is taken whatever it is, and its id and size are filled in.
  ASSERT_EQ(f.Descend(fxhd, &list), RiffError::kOk);
  EXPECT_EQ(fxhd.id, MakeFourCC("FXHD"));
  // The zeros behind the 5 bytes read end the string for EXPECT_STREQ.
  char data[8] = {};
  ASSERT_EQ(f.Read(data, fxhd.size), 5);
  EXPECT_STREQ(data, "12345");
  ASSERT_EQ(f.Ascend(fxhd), RiffError::kOk);
  RiffChunk none;
  // Leaving FXHD moved past its pad byte to 50, which is also where the list ends (32 + 18).
  EXPECT_EQ(f.Descend(none, &list), RiffError::kChunkNotFound);  // end of the list
  ASSERT_EQ(f.Ascend(list), RiffError::kOk);

  RiffChunk tail;
  ASSERT_EQ(f.Descend(tail, &form), RiffError::kOk);
  EXPECT_EQ(tail.id, MakeFourCC("tail"));
  ASSERT_EQ(f.Ascend(tail), RiffError::kOk);
  EXPECT_EQ(f.Tell(), static_cast<int64_t>(Slurp(path_).size()));
}

TEST_F(RiffFileTest, FailedFindLeavesThePositionAlone) {
  WriteNested();
  RiffFile f;
  ASSERT_EQ(f.Open(path_, kRiffRead), RiffError::kOk);
  RiffChunk form;
  ASSERT_EQ(f.Descend(form), RiffError::kOk);
  const int64_t at = f.Tell();
  RiffChunk missing;
  missing.id = MakeFourCC("SHDP");
  // SVIP is the first chunk in the form, so the search for it below succeeds only if this failed
  // one puts the position back.
  EXPECT_EQ(f.Descend(missing, &form, kFindChunk), RiffError::kChunkNotFound);
  EXPECT_EQ(f.Tell(), at);
  RiffChunk svip;
  svip.id = MakeFourCC("SVIP");
  EXPECT_EQ(f.Descend(svip, &form, kFindChunk), RiffError::kOk);
  EXPECT_EQ(svip.size, 3u);
  // Without a parent, the search stops at the end of the file.
  RiffFile g;
  ASSERT_EQ(g.Open(path_, kRiffRead), RiffError::kOk);
  RiffChunk other;
  other.fccType = MakeFourCC("WAVE");
  EXPECT_EQ(g.Descend(other, nullptr, kFindRiff), RiffError::kChunkNotFound);
  EXPECT_EQ(g.Tell(), 0);
}

TEST_F(RiffFileTest, TruncatedFileGivesErrorsNotCrashes) {
  WriteNested();
  std::string b = Slurp(path_);
  // What is left of the list is its id at 24 to 27 and two of its four size bytes.
  testutil::Spit(path_, b.substr(0, 30));  // cut inside "LIST"
  RiffFile f;
  ASSERT_EQ(f.Open(path_, kRiffRead), RiffError::kOk);
  RiffChunk form;
  ASSERT_EQ(f.Descend(form), RiffError::kOk);
  RiffChunk c;
  // SVIP lies before the cut, at 12 to 23, and so still reads as a whole chunk.
  ASSERT_EQ(f.Descend(c, &form), RiffError::kOk);
  ASSERT_EQ(f.Ascend(c), RiffError::kOk);
  RiffChunk list;
  // Six bytes remain, too few for an 8-byte chunk header, although the form's size still promises
  // more.
  EXPECT_EQ(f.Descend(list, &form), RiffError::kChunkNotFound);
  char buf[16];
  f.Seek(28);
  // From 28 only bytes 28 and 29 exist: a short read returns its count, and the next one returns 0
  // for the end, not -1.
  EXPECT_EQ(f.Read(buf, 16), 2);
  EXPECT_EQ(f.Read(buf, 16), 0);
}

TEST_F(RiffFileTest, BufferedReadsAndWritesMixWithSeeks) {
  RiffFile f;
  ASSERT_EQ(f.Open(path_, kRiffCreate), RiffError::kOk);
  std::vector<unsigned char> big(200000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(f.Write(big.data(), 1000), 1000);      // buffered
  ASSERT_EQ(f.Write(big.data() + 1000, 199000), 199000);  // direct
  EXPECT_EQ(f.Size(), 200000);
  ASSERT_EQ(f.Seek(10), 10);
  ASSERT_EQ(f.Write("ab", 2), 2);  // small write inside written data
  // The write ended at 12, so this goes back to 8, and the six bytes read are 8 to 13, with "ab"
  // at got[2] and got[3]. The read has to see the new bytes without a Close in between.
  ASSERT_EQ(f.Seek(-4, kSeekCurrent), 8);
  unsigned char got[6];
  ASSERT_EQ(f.Read(got, 6), 6);
  EXPECT_EQ(got[2], 'a');
  EXPECT_EQ(got[3], 'b');
  EXPECT_EQ(got[4], big[12]);
  // A seek before the start is refused and leaves the position at 14, where the read ended.
  EXPECT_EQ(f.Seek(-1), -1);
  EXPECT_EQ(f.Tell(), 14);
  ASSERT_EQ(f.Seek(0, kSeekEnd), 200000);
  EXPECT_EQ(f.Read(got, 1), 0);
  ASSERT_EQ(f.Close(), RiffError::kOk);

  const std::string b = Slurp(path_);
  ASSERT_EQ(b.size(), 200000u);
  EXPECT_EQ(b[10], 'a');
  // The cast matters here: 150000 * 7 leaves 144 in a byte, which a signed char would give as
  // -112.
  EXPECT_EQ(static_cast<unsigned char>(b[150000]), big[150000]);
}

TEST_F(RiffFileTest, PositionsBeyondFourGigabytes) {
  RiffFile f;
  ASSERT_EQ(f.Open(path_, kRiffCreate), RiffError::kOk);
  // The shift needs a 64-bit operand; shifting a 32-bit int by 32 is undefined.
  const int64_t far = (int64_t{1} << 32) + 100;
  RiffChunk data;
  data.id = MakeFourCC("data");
  ASSERT_EQ(f.CreateChunk(data), RiffError::kOk);
  // The gap is never written, so a file system with sparse files spends hardly any space on it.
  ASSERT_EQ(f.Seek(far), far);
  ASSERT_EQ(f.Write("x", 1), 1);
  EXPECT_EQ(f.Size(), far + 1);
  // The 32-bit size field cannot hold this; nothing wrapped is written.
  EXPECT_EQ(f.Ascend(data), RiffError::kCannotWrite);
  // The refused Ascend must leave the file usable, so the data is read back through the same
  // object.
  ASSERT_EQ(f.Seek(far), far);
  char c = 0;
  ASSERT_EQ(f.Read(&c, 1), 1);
  EXPECT_EQ(c, 'x');
  ASSERT_EQ(f.Seek(0), 0);
  char head[8];
  ASSERT_EQ(f.Read(head, 8), 8);
  // The chunk holds 2^32 + 93 bytes after its header; cut to 32 bits that would read as 93, but
  // the field stays 0.
  EXPECT_EQ(Le32(std::string(head, 8), 4), 0u);
  ASSERT_EQ(f.Close(), RiffError::kOk);
  ::unlink(path_.c_str());
}

TEST_F(RiffFileTest, ModesAndMissingFiles) {
  RiffFile f;
  EXPECT_EQ(f.Open(dir_ + "/missing.wav", kRiffRead), RiffError::kCannotOpen);
  EXPECT_FALSE(f.LastErrorText().empty());
  // With no file open even an empty read gives -1, which sets it apart from the 0 at the end of a
  // file.
  EXPECT_EQ(f.Read(nullptr, 0), -1);
  // POSIX open() accepts a folder for reading, so the refusal is worth pinning down.
  EXPECT_EQ(f.Open(dir_, kRiffRead), RiffError::kCannotOpen);
  WriteNested();
  ASSERT_EQ(f.Open(path_, kRiffRead), RiffError::kOk);
  EXPECT_EQ(f.Write("x", 1), -1);
  // Opening again needs no Close first; the object moves on to the new file or mode.
  ASSERT_EQ(f.Open(path_, kRiffWrite), RiffError::kOk);
  char c;
  EXPECT_EQ(f.Read(&c, 1), -1);
  ASSERT_EQ(f.Open(path_, kRiffReadWrite), RiffError::kOk);
  // Cuts the file down to the form header, which the size on disk confirms after Close.
  ASSERT_EQ(f.SetLength(12), RiffError::kOk);
  EXPECT_EQ(f.Size(), 12);
  ASSERT_EQ(f.Close(), RiffError::kOk);
  EXPECT_EQ(f.Close(), RiffError::kNotOpen);
  EXPECT_EQ(Slurp(path_).size(), 12u);
}

}  // namespace rx::platform
