// Page cache, cursors and sample creation over real files.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/core/pools.h"
#include "engine/import/sampledata.h"
#include "engine/playback/play_project.h"
#include "engine/project/overview.h"
#include "engine/services/project_engine.h"
#include "engine/playback/dither.h"
#include "engine/storage/cursor.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/testing/expect_failure.h"
#include "engine/project/project_shell.h"

namespace rx {
namespace {

// Counted for 16-bit samples: a page is a fixed number of bytes, so block n of such a sample
// starts at value n * kValuesPerPage16. Samples of another width must divide SamplePageSize by
// their own width, as the width test does.
constexpr int64_t kValuesPerPage16 = SamplePageSize / 2;

// Takes TMPDIR when it is set and not empty, else /tmp. mkdtemp fills in the X characters in
// place, which is why the pattern is a writable string. The result ends in a slash so that callers
// can append a file name directly; if no folder can be made, the files go to /tmp/ itself.
std::string MakeTempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string pattern = std::string(t != nullptr && *t ? t : "/tmp") + "/storageXXXXXX";
  char* made = ::mkdtemp(pattern.data());
  return made != nullptr ? std::string(made) + "/" : std::string("/tmp/");
}

// Reads through a descriptor of its own, past the page cache, so it shows what has reached the
// file and not what a dirty page still holds. The 44 is the header of a 16-bit WAVE file: value 3
// lies at byte 50. A short read gives -1, so -1 is a poor value for a test to expect here.
int16_t FileValue16(const std::string& path, int64_t index) {
  int16_t v = 0;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (::pread(fd, &v, 2, 44 + index * 2) != 2) v = -1;
  ::close(fd);
  return v;
}

// The display's defaults are set once the base exists, by the display's
// own handler; without a display nothing is set.
TEST(SystemBaseTest, DisplayDefaultsAreSetAtTheEndOfTheStart) {
  SetDisplayDefaultsHandler(nullptr);
  ASSERT_EQ(InitSystemBase(), 1);  // no handler: nothing to call
  FreeSystemBase();
  int calls = 0;
  bool baseReady = false;
  // The lambda notes whether SysBase was already set at the moment of the call; checking it after
  // InitSystemBase returned would not show the order.
  SetDisplayDefaultsHandler([&] {
    ++calls;
    baseReady = SysBase != nullptr;
  });
  ASSERT_EQ(InitSystemBase(), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(baseReady);
  FreeSystemBase();
  // The handler holds references to this test's locals, and the fixture below calls InitSystemBase
  // again, so it has to be taken out before they go.
  SetDisplayDefaultsHandler(nullptr);
}

// Gives a test a fresh base, a cache of 15 pages, a folder of its own and counters at zero.
// Samples made through DiskSample and RamSample are deleted at the end; a sample a test creates
// itself must be added to samples_ or deleted there.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    // The page counts in the tests rest on this limit. It is kept in SysBase, so it can be set
    // only after the base exists.
    SetPageLimit(15);
    // The settings come before the noise table that is made from them. With dither off, the
    // dithered writes give exact results that a test can compare.
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    dir_ = MakeTempDir();
    ResetPageCacheCounters();
  }
  void TearDown() override {
    // Samples go before the base they were created under. A sample that a test has already deleted
    // must have left samples_ by now, or it would be deleted twice.
    for (SampleInfo* s : samples_) DeleteSample(nullptr, s, 0);
    FreeSystemBase();
  }

  // A 16-bit mono WAVE disk sample of `values` values.
  SampleInfo* DiskSample(const std::string& name, int64_t values, int bits = 16) {
    // The sample is mono, so its frames and its values are the same number.
    SampleRequest req;
    req.frames = values;
    req.bits = bits;
    req.flags = kSiDisk | kSiWaveFile | kSiMono;
    SampleInfo* s = CreateSample(nullptr, req, dir_ + name, 1);
    if (s != nullptr) samples_.push_back(s);
    return s;
  }

  // The counterpart of DiskSample without a file, hence the empty path. A failed creation comes
  // back as null and is not recorded, so callers check the result.
  SampleInfo* RamSample(int64_t values, int bits) {
    SampleRequest req;
    req.frames = values;
    req.bits = bits;
    req.flags = kSiRam | kSiMono;
    SampleInfo* s = CreateSample(nullptr, req, "", 1);
    if (s != nullptr) samples_.push_back(s);
    return s;
  }

  // Maps block n with a cursor and leaves it again.
  void Touch(SampleInfo* s, int64_t block, uint32_t mode = 0, float value = 0.0f) {
    // The start is reckoned in 16-bit values, so this fits 16-bit samples alone. The mode decides
    // what is left behind: 0 leaves a clean page, kCursorWrite a dirty one.
    VPointer* vp = CreateVPointer(s, block * kValuesPerPage16, mode, 2, __FILE__, __LINE__, 0);
    // A failed ASSERT leaves just this helper; the calling test is marked as failed but runs on.
    ASSERT_NE(vp, nullptr);
    if (mode & kCursorWrite) WriteVPointerSample(vp, value);
    FreeVPointer(vp, __FILE__, __LINE__);
  }

  std::string dir_;
  // Samples that TearDown deletes, in the order they were added.
  std::vector<SampleInfo*> samples_;
};

// Blocks 0 to 14 fill the 15 pages, with block 0 released first and dirty. Mapping block 15 must
// then take over block 0's page, and the 1234 in it has to reach the file before the page is read
// over.
TEST_F(StorageTest, SixteenthBlockReusesLeastRecentlyReleasedPageWritingItFirst) {
  SampleInfo* s = DiskSample("lru.wav", 17 * kValuesPerPage16);
  ASSERT_NE(s, nullptr);
  Touch(s, 0, kCursorWrite, 1234.0f);  // oldest, and dirty
  for (int b = 1; b < 15; ++b) Touch(s, b);
  EXPECT_EQ(SysBase->sb_PageCount, 15);
  // A dirty page stays in memory while there is room; nothing is written until its page is needed.
  EXPECT_EQ(GetPageCacheCounters().writes, 0);

  const int64_t readsBefore = GetPageCacheCounters().reads;
  Touch(s, 15);
  EXPECT_EQ(SysBase->sb_PageCount, 15);
  EXPECT_EQ(GetPageCacheCounters().reads, readsBefore + 1);
  // One write was needed, for block 0. Log entries are byte offsets into the sample data without
  // the header, so block 0 shows as 0 and block 1 would show as SamplePageSize.
  ASSERT_EQ(PageWriteLogSize(), 1);
  EXPECT_EQ(PageWriteLogEntry(0), 0);
  EXPECT_EQ(FileValue16(dir_ + "lru.wav", 0), 1234);

  // Block 1 is still cached; block 0 must be read again.
  Touch(s, 1);
  EXPECT_EQ(GetPageCacheCounters().reads, readsBefore + 1);
  // Block 1 has just been released again, so block 2 is now the oldest and gives up its page here.
  Touch(s, 0);
  EXPECT_EQ(GetPageCacheCounters().reads, readsBefore + 2);
}

TEST_F(StorageTest, HeldPagesNeverRefuseACursorAndTheSurplusGoesWhenReleased) {
  // Beyond twice the limit (15): every cursor stands on its own block.
  constexpr int kCursors = 40;
  // One block more than there are cursors: block 40 stays unmapped until the last step, where it
  // must cost a read.
  SampleInfo* s = DiskSample("busy.wav", (kCursors + 1) * kValuesPerPage16);
  ASSERT_NE(s, nullptr);
  std::vector<VPointer*> open;
  for (int b = 0; b < kCursors; ++b) {
    VPointer* vp = CreateVPointer(s, b * kValuesPerPage16, b == 30 ? kCursorWrite : 0, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(vp, nullptr) << "block " << b;
    if (b == 30) WriteVPointerSample(vp, 4321.0f);
    open.push_back(vp);
  }
  // With a cursor on each of them none of the 40 pages can be reused, so the cache grows past its
  // limit of 15 instead of refusing.
  EXPECT_EQ(SysBase->sb_PageCount, kCursors);
  // Cursors leaving above the limit give their clean pages back; the dirty
  // one stays until written.
  for (int b = kCursors - 1; b >= 0; --b) FreeVPointer(open[static_cast<size_t>(b)], __FILE__, __LINE__);
  open.clear();
  // Going from block 39 down, 39 to 31 give back 9 pages, dirty block 30 keeps its page, and 29 to
  // 14 give back 16 more. That leaves 40 - 25 = 15: blocks 13 to 0 and block 30.
  EXPECT_EQ(SysBase->sb_PageCount, 15);
  // Still the zero of the new file: leaving the cursor did not write the value, it is held in the
  // dirty page alone.
  EXPECT_EQ(FileValue16(dir_ + "busy.wav", 30 * kValuesPerPage16), 0);
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
  EXPECT_EQ(FileValue16(dir_ + "busy.wav", 30 * kValuesPerPage16), 4321);
  // At the limit again, the cache works as before: the least recently
  // released page serves the next block.
  const int64_t reads = GetPageCacheCounters().reads;
  Touch(s, kCursors);
  EXPECT_EQ(GetPageCacheCounters().reads, reads + 1);
  EXPECT_EQ(SysBase->sb_PageCount, 15);
}

TEST_F(StorageTest, AdjacentDirtyPagesAreWrittenInFileOrderWhateverTheReleaseOrder) {
  SampleInfo* s = DiskSample("order.wav", 4 * kValuesPerPage16);
  ASSERT_NE(s, nullptr);
  // Block 2 gets the earlier page of the list; block 1 is released first.
  VPointer* b2 = CreateVPointer(s, 2 * kValuesPerPage16, kCursorWrite, 2, __FILE__, __LINE__, 0);
  // Neither cursor writes a value. Opening with kCursorWrite is enough for the page to count as
  // dirty and be written later.
  VPointer* b1 = CreateVPointer(s, 1 * kValuesPerPage16, kCursorWrite, 2, __FILE__, __LINE__, 0);
  ASSERT_TRUE(b1 && b2);
  FreeVPointer(b1, __FILE__, __LINE__);
  FreeVPointer(b2, __FILE__, __LINE__);
  // Clears the write log as well as the counters, so the two entries below come from the flush
  // alone.
  ResetPageCacheCounters();
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
  ASSERT_EQ(PageWriteLogSize(), 2);
  EXPECT_EQ(PageWriteLogEntry(0), 1 * SamplePageSize);
  EXPECT_EQ(PageWriteLogEntry(1), 2 * SamplePageSize);
}

// With two pages, both dirty, block 2 needs the page of block 1, the oldest. Its neighbour block 0
// is dirty too and goes out in the same turn, ahead of it, so the log reads 0, SamplePageSize
// although block 1 was released first.
TEST_F(StorageTest, DirtyNeighboursAreWrittenInFileOrderWhenAPageIsReclaimed) {
  SetPageLimit(2);
  SampleInfo* s = DiskSample("reclaim.wav", 3 * kValuesPerPage16);
  ASSERT_NE(s, nullptr);
  Touch(s, 1, kCursorWrite, 11.0f);  // released first: the oldest
  Touch(s, 0, kCursorWrite, 10.0f);
  Touch(s, 2);
  ASSERT_EQ(PageWriteLogSize(), 2);
  EXPECT_EQ(PageWriteLogEntry(0), 0);
  EXPECT_EQ(PageWriteLogEntry(1), SamplePageSize);
  EXPECT_EQ(FileValue16(dir_ + "reclaim.wav", 0), 10);
  EXPECT_EQ(FileValue16(dir_ + "reclaim.wav", kValuesPerPage16), 11);
}

TEST_F(StorageTest, PageLeftAndReenteredIsNotReadAgain) {
  SampleInfo* s = DiskSample("reenter.wav", 3 * kValuesPerPage16);
  ASSERT_NE(s, nullptr);
  // Stands on the last value of block 0, so that a single read carries the cursor over the page
  // end.
  VPointer* vp = CreateVPointer(s, kValuesPerPage16 - 1, 0, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  const int64_t reads = GetPageCacheCounters().reads;
  ReadVPointerSample(vp);  // into block 1
  EXPECT_EQ(GetPageCacheCounters().reads, reads + 1);
  ReadVPointerSampleBack(vp);
  ReadVPointerSampleBack(vp);  // back into block 0
  // Block 1 was left but its page is still cached, well under the limit of 15, so going in again
  // adds no read.
  ASSERT_EQ(MovePointer(vp, kValuesPerPage16 + 5), 1);
  EXPECT_EQ(GetPageCacheCounters().reads, reads + 1);
  FreeVPointer(vp, __FILE__, __LINE__);
}

TEST_F(StorageTest, FreeAllPagesRefusesWhileACursorStandsOnAPage) {
  SampleInfo* s = DiskSample("users.wav", 2 * kValuesPerPage16);
  ASSERT_NE(s, nullptr);
  // Opened for reading, so the page is clean and the cursor on it is the sole reason for the
  // refusal.
  VPointer* vp = CreateVPointer(s, 0, 0, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  {
    // The refusal is also reported as an internal failure, which this scope expects; the call that
    // succeeds further down stands outside it.
    ExpectInternalFailure expect;
    EXPECT_EQ(FreeAllPagesForSI(s), 0);
  }
  // A refused call must leave the cursor usable: its block still has the page, and the page still
  // belongs to this sample.
  EXPECT_NE(vp->vp_Block->be_Page, nullptr);
  EXPECT_EQ(vp->vp_Block->be_Page->pe_Owner, s);
  FreeVPointer(vp, __FILE__, __LINE__);
  EXPECT_EQ(FreeAllPagesForSI(s), 1);
}

TEST_F(StorageTest, FreeAllPagesStopsAtADirtyPage) {
  SampleInfo* s = DiskSample("dirty.wav", 2 * kValuesPerPage16);
  ASSERT_NE(s, nullptr);
  // Here no cursor is left on the page. What holds it is the value not yet written, which freeing
  // the page would lose.
  Touch(s, 0, kCursorWrite, 5.0f);
  {
    ExpectInternalFailure expect;
    EXPECT_EQ(FreeAllPagesForSI(s), 0);
  }
  // Writing makes the page clean, and the same call then succeeds.
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
  EXPECT_EQ(FreeAllPagesForSI(s), 1);
}

TEST_F(StorageTest, BlockNotYetOnDiskShowsSilenceNotAnotherSamplesBytes) {
  // Two pages are as many as sample a fills, so mapping a block of b has to reuse a page that held
  // a's 777s.
  SetPageLimit(2);
  SampleInfo* a = DiskSample("a.wav", 2 * kValuesPerPage16);
  SampleInfo* b = DiskSample("b.wav", 2 * kValuesPerPage16);
  ASSERT_TRUE(a && b);
  // Fill both pages with non-zero data of sample a, then write them out.
  for (int blk = 0; blk < 2; ++blk) {
    VPointer* vp = CreateVPointer(a, blk * kValuesPerPage16, kCursorWrite, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(vp, nullptr);
    for (int i = 0; i < 100; ++i) WriteVPointerSample(vp, 777.0f);
    FreeVPointer(vp, __FILE__, __LINE__);
  }
  // The last index is inclusive, so the range covers both blocks of b whole. Their file contents
  // are not to be read, which means the reused page must be cleared instead.
  MarkBlocksNotOnDisk(b, 0, 2 * kValuesPerPage16 - 1);
  VPointer* vp = CreateVPointer(b, 0, 0, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  // Checks the first 100 values, the places where the page held 777 before.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ReadVPointerSample(vp), 0.0f) << i;
  FreeVPointer(vp, __FILE__, __LINE__);
}

TEST_F(StorageTest, EightBitDiskDataIsSignedInMemoryAndUnsignedInTheFile) {
  const std::string path = dir_ + "eight.wav";
  {
    SampleInfo* s = DiskSample("eight.wav", 4, 8);
    ASSERT_NE(s, nullptr);
    // Deleting the sample leaves its file behind, so the bytes can be put in from outside and
    // opened again. Clearing samples_ keeps TearDown from deleting it a second time.
    DeleteSample(nullptr, s, 0);
    samples_.clear();
  }
  const uint8_t bytes[4] = {0x00, 0x80, 0xFF, 0x7F};
  int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_EQ(::pwrite(fd, bytes, 4, 44), 4);
  ::close(fd);

  SampleRequest req;
  req.frames = 4;
  req.bits = 8;
  // kSiOpenExisting takes the file as it stands, so the four bytes written above are what the
  // cursor reads.
  req.flags = kSiDisk | kSiWaveFile | kSiMono | kSiOpenExisting;
  SampleInfo* s = CreateSample(nullptr, req, path, 1);
  ASSERT_NE(s, nullptr);
  samples_.push_back(s);
  VPointer* vp = CreateBytePointer(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  // A file byte becomes a signed value by taking 128 off: 0x00 gives -128, 0x80 gives 0, 0xFF
  // gives 127 and 0x7F gives -1. In the 16-bit scale that is times 256, so -128 reads as -32768.
  EXPECT_EQ(PeekVPointerSample(vp), -128.0f);
  EXPECT_EQ(PeekVPointerSample16(vp), -32768.0f);
  // Puts the same value back, which makes the page dirty and moves the cursor to the second value.
  // The write below then has to turn the whole page back into unsigned bytes.
  WriteVPointerSample(vp, -128.0f);
  EXPECT_EQ(ReadVPointerSample(vp), 0.0f);
  EXPECT_EQ(ReadVPointerSample(vp), 127.0f);
  EXPECT_EQ(ReadVPointerSample(vp), -1.0f);
  WriteVPointerSample(vp, 3.0f);  // past the end: dropped
  FreeVPointer(vp, __FILE__, __LINE__);
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
  uint8_t back[4] = {1, 1, 1, 1};
  fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::pread(fd, back, 4, 44), 4);
  ::close(fd);
  // The bytes are those put in at the start, so the two conversions undo each other and the
  // dropped write did not disturb the last value.
  EXPECT_EQ(back[0], 0x00);
  EXPECT_EQ(back[1], 0x80);
  EXPECT_EQ(back[2], 0xFF);
  EXPECT_EQ(back[3], 0x7F);
}

TEST_F(StorageTest, ReadPastTheDataEndGivesZeros) {
  SampleInfo* s = DiskSample("end.wav", 100);
  ASSERT_NE(s, nullptr);
  {
    // Data, then bytes behind the data chunk that are not sample data.
    std::vector<uint8_t> junk(400, 0x11);
    const int fd = ::open((dir_ + "end.wav").c_str(), O_RDWR);
    ASSERT_EQ(::pwrite(fd, junk.data(), 400, 44), 400);
    ::close(fd);
  }
  // 0xAB is neither the file's 0x11 nor silence, so a byte the read left alone would show.
  std::vector<uint8_t> buf(400, 0xAB);
  // 100 values of 2 bytes make 200 bytes of data, and from byte 100 on 100 of them are left. The
  // rest of the 400 must be zero, even though the file has 0x11 in data bytes 200 to 399 as well.
  ASSERT_EQ(ReadPositionZeroFilled(s, buf.data(), 400, 100), 1);
  for (int i = 0; i < 400; ++i) ASSERT_EQ(buf[static_cast<size_t>(i)], i < 100 ? 0x11 : 0) << i;
}

TEST_F(StorageTest, RunAcrossThreePagesReadsWhatThePlainFileHolds) {
  const int64_t n = 3 * kValuesPerPage16 + 1000;
  const std::string path = dir_ + "run.wav";
  SampleInfo* s = DiskSample("run.wav", n);
  ASSERT_NE(s, nullptr);
  {
    std::vector<int16_t> v(static_cast<size_t>(n));
    // Neighbouring values differ widely, so a cursor that is off by one value shows at once.
    for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    const int fd = ::open(path.c_str(), O_RDWR);
    // Written straight to the file before a cursor has mapped a page; a page already in the cache
    // would still hold the old data.
    ASSERT_EQ(::pwrite(fd, v.data(), static_cast<size_t>(n * 2), 44), n * 2);
    ::close(fd);
  }
  // From the middle of block 0 the run covers the rest of it, block 1 and half of block 2 plus 500
  // values, so it crosses two page ends.
  const int64_t start = kValuesPerPage16 / 2;
  const int64_t count = 2 * kValuesPerPage16 + 500;
  VPointer* vp = CreateShortPointer(s, start, 0, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  std::vector<int16_t> plain(static_cast<size_t>(count));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::pread(fd, plain.data(), static_cast<size_t>(count * 2), 44 + start * 2), count * 2);
  ::close(fd);
  for (int64_t i = 0; i < count; ++i) {
    ASSERT_EQ(ReadVPointerSample(vp), static_cast<float>(plain[static_cast<size_t>(i)])) << i;
  }
  // Skipping lands on the same values.
  ASSERT_EQ(MovePointer(vp, 10), 1);
  // Moves on without handing out the values in between: from 10 in block 0 to the same place in
  // block 2.
  SkipVPointerSamples(vp, 2 * kValuesPerPage16);
  EXPECT_EQ(VPointerIndex(vp), 10 + 2 * kValuesPerPage16);
  FreeVPointer(vp, __FILE__, __LINE__);
}

// Four values of each width written as file bytes so that the page end falls
// between the second and the third; the cursor reads them on either side of
// it in both scales and then stands on the first value of the next page.
struct WidthCase {
  int bits;
  uint8_t bytes[16];  // four values as the file holds them
  // What ReadVPointerSample gives: the values as the width itself counts them, with 8-bit data
  // already signed.
  float native[4];
  // What ReadVPointerSample16 gives: 8-bit values times 256, 16-bit values unchanged, float values
  // times 32768.
  float scaled16[4];
};

// Builds on StorageTest, so each width runs with its own base, page limit and folder.
class CursorWidthTest : public StorageTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(CursorWidthTest, ReadsAcrossThePageEndWhatTheFileBytesHold) {
  const WidthCase& c = GetParam();
  const int64_t width = c.bits / 8;
  // Values to a page shrink as they get wider, so the page end is worked out here per width and
  // kValuesPerPage16 does not apply.
  const int64_t perPage = SamplePageSize / width;
  const std::string name = "width" + std::to_string(c.bits) + ".wav";
  // Two values past the page end make a second block that holds just those two.
  SampleInfo* s = DiskSample(name, perPage + 2, c.bits);
  ASSERT_NE(s, nullptr);
  {
    const int fd = ::open((dir_ + name).c_str(), O_RDWR);
    // Behind the file's own header: 44 bytes, 58 for float data.
    const int64_t data = s->si_Extension->sfi_DataOffset;
    ASSERT_EQ(data, c.bits == 32 ? 58 : 44);
    ASSERT_EQ(::pwrite(fd, c.bytes, static_cast<size_t>(4 * width), data + (perPage - 2) * width), 4 * width);
    ::close(fd);
  }
  for (const bool scaled : {false, true}) {
    VPointer* vp = CreateVPointerAuto(s, perPage - 2, 0, __FILE__, __LINE__, 0);
    ASSERT_NE(vp, nullptr);
    for (int i = 0; i < 4; ++i) {
      // After two reads the cursor must already stand on the next page, before a value of it has
      // been asked for.
      if (i == 2) {
        EXPECT_EQ(VPointerIndex(vp), perPage) << c.bits;
      }
      const float v = scaled ? ReadVPointerSample16(vp) : ReadVPointerSample(vp);
      EXPECT_EQ(v, scaled ? c.scaled16[i] : c.native[i]) << c.bits << " value " << i << " scaled " << scaled;
    }
    // Past the last value the cursor stays on it.
    EXPECT_EQ(VPointerIndex(vp), perPage + 1);
    EXPECT_EQ(vp->vp_AtEnd, 1);
    FreeVPointer(vp, __FILE__, __LINE__);
  }
}

// Bytes are little-endian: 0xFF 0x7F is 32767, and 0x00 0x00 0x80 0xBF is -1.0. In the 8-bit row
// 0xFF is 127 and, times 256, 32512, so the 16-bit scale does not reach 32767 from 8-bit data.
INSTANTIATE_TEST_SUITE_P(
    Widths, CursorWidthTest,
    ::testing::Values(
        // 8-bit files are unsigned, 0x80 is silence.
        WidthCase{8, {0x00, 0x7F, 0x80, 0xFF}, {-128, -1, 0, 127}, {-32768, -256, 0, 32512}},
        WidthCase{16, {0x00, 0x80, 0xFF, 0xFF, 0x01, 0x00, 0xFF, 0x7F}, {-32768, -1, 1, 32767},
                  {-32768, -1, 1, 32767}},
        // 0.5, -1, 0.25, 1 as IEEE floats.
        WidthCase{32,
                  {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3F},
                  {0.5f, -1.0f, 0.25f, 1.0f},
                  {16384, -32768, 8192, 32768}}));

// ---- value scales ------------------------------------------------------------------

struct ScaleCase {
  const char* what;
  int bits;
  int op;  // 0 Write, 1 Write16, 2 WriteDithered
  // In the native scale for op 0 and in the 16-bit scale for op 1. The op 2 cases are on 16-bit
  // samples, where the two scales are the same.
  float in;
  float stored;  // read back in the native scale
};

class CursorScaleTest : public StorageTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CursorScaleTest, StoresTheClippedConvertedValue) {
  const ScaleCase& c = GetParam();
  SampleInfo* s = RamSample(8, c.bits);
  ASSERT_NE(s, nullptr);
  VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  switch (c.op) {
    case 0: WriteVPointerSample(vp, c.in); break;
    case 1: WriteVPointerSample16(vp, c.in); break;
    default: WriteVPointerSampleDithered(vp, c.in); break;
  }
  // The write moved the cursor to the next value, so it has to go back before the stored one can
  // be looked at.
  ASSERT_EQ(MovePointer(vp, 0), 1);
  EXPECT_EQ(PeekVPointerSample(vp), c.stored) << c.what;
  FreeVPointer(vp, __FILE__, __LINE__);
}

// Plain writes cut towards zero (1.9 gives 1, -1.9 gives -1), while dithered ones round to the
// nearest with ties to even (1.5 and 2.5 both give 2). Integer samples clip to their range, float
// samples keep 3.5. Turning NaN into an integer is undefined in C++, so it needs its own treatment
// and is stored as 0.
INSTANTIATE_TEST_SUITE_P(
    Scales, CursorScaleTest,
    ::testing::Values(ScaleCase{"16-bit over", 16, 0, 40000.0f, 32767.0f},
                      ScaleCase{"16-bit under", 16, 0, -40000.0f, -32768.0f},
                      ScaleCase{"16-bit truncates", 16, 0, 1.9f, 1.0f},
                      ScaleCase{"16-bit truncates negative", 16, 0, -1.9f, -1.0f},
                      ScaleCase{"8-bit from 16 scale", 8, 1, 256.0f, 1.0f},
                      ScaleCase{"8-bit clips", 8, 0, 300.0f, 127.0f},
                      ScaleCase{"float from 16 scale", 32, 1, 16384.0f, 0.5f},
                      ScaleCase{"float unclipped", 32, 0, 3.5f, 3.5f},
                      ScaleCase{"dither off rounds 1.5 up", 16, 2, 1.5f, 2.0f},
                      ScaleCase{"dither off rounds 2.5 to even", 16, 2, 2.5f, 2.0f},
                      ScaleCase{"dithered clips", 16, 2, 40000.0f, 32767.0f},
                      ScaleCase{"NaN stores 0", 16, 0, NAN, 0.0f}));

TEST_F(StorageTest, ReadsInTheSixteenBitScale) {
  SampleInfo* f = RamSample(4, 32);
  SampleInfo* b = RamSample(4, 8);
  ASSERT_TRUE(f && b);
  VPointer* vf = CreateFloatPointer(f, 0, kCursorWrite, __FILE__, __LINE__, 0);
  VPointer* vb = CreateBytePointer(b, 0, kCursorWrite, __FILE__, __LINE__, 0);
  ASSERT_TRUE(vf && vb);
  // Poke stores without moving the cursor, so the Peek below sees this very value.
  PokeVPointerSampleDithered(vf, 0.5f);
  WriteVPointerSample(vb, -2.0f);
  // Write has moved on to the second value; reading backwards brings the cursor to the first
  // again.
  ReadVPointerSampleBack(vb);
  EXPECT_EQ(PeekVPointerSample16(vf), 16384.0f);
  // -2 times 256. The float above is 0.5 times 32768.
  EXPECT_EQ(ReadVPointerSample16(vb), -512.0f);
  // The typed creators refuse other widths.
  {
    ExpectInternalFailure expect;
    EXPECT_EQ(CreateShortPointer(f, 0, 0, __FILE__, __LINE__, 0), nullptr);
  }
  FreeVPointer(vf, __FILE__, __LINE__);
  FreeVPointer(vb, __FILE__, __LINE__);
}

TEST_F(StorageTest, CursorAddressesAndEnds) {
  SampleInfo* s = RamSample(10, 16);
  ASSERT_NE(s, nullptr);
  VPointer* last = CreateVPointer(s, 10, kCursorWrite, 2, __FILE__, __LINE__, 0);
  // Index 10 equals the size and is still accepted, but the cursor is held on the last value, 9.
  // Farther out, as with 12, or below zero there is no cursor.
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(VPointerIndex(last), 9);
  EXPECT_EQ(CreateVPointer(s, 12, 0, 2, __FILE__, __LINE__, 1), nullptr);
  EXPECT_EQ(CreateVPointer(s, -1, 0, 2, __FILE__, __LINE__, 1), nullptr);

  // Writing the last value and then past it: the extra write is dropped.
  WriteVPointerSample(last, 100.0f);
  // The last value itself was stored. The overrun counts the step behind it, which the cursor
  // could not take.
  EXPECT_EQ(last->vp_Overruns, 1);
  WriteVPointerSample(last, 200.0f);
  EXPECT_EQ(last->vp_DroppedWrites, 1);
  EXPECT_EQ(PeekVPointerSample(last), 100.0f);
  // Reading past the end repeats the last value.
  EXPECT_EQ(ReadVPointerSample(last), 100.0f);
  EXPECT_EQ(ReadVPointerSample(last), 100.0f);
  EXPECT_GE(last->vp_Overruns, 3);
  // Moving back makes writes land again.
  ReadVPointerSampleBack(last);
  // Reading backwards brought the cursor to index 8, so 50 lands there and the cursor moves to 9,
  // which still holds 100.
  WriteVPointerSample(last, 50.0f);
  EXPECT_EQ(PeekVPointerSample(last), 100.0f);
  FreeVPointer(last, __FILE__, __LINE__);
  // The two refused cursors must not have left a count behind.
  EXPECT_EQ(s->si_PointerCount, 0);
}

TEST_F(StorageTest, StereoOverviewLimitsTheNegatedMinimum) {
  SampleRequest req;
  req.frames = 256;
  req.bits = 16;
  req.flags = kSiRam | kSiStereo;
  SampleInfo* s = CreateSample(nullptr, req, "", 1);
  // One overview frame stands for 128 frames of the sample, so 256 frames need two. The flags
  // still say stereo, which gives an entry for each channel.
  req.frames = 2;
  SampleInfo* peak = CreateSample(nullptr, req, "", 1);
  ASSERT_TRUE(s && peak);
  s->si_Peak = peak;
  samples_.push_back(s);
  samples_.push_back(peak);
  // Interleaved values, left then right: 256 of them are 128 frames, just the first overview unit.
  std::vector<int16_t> data(256, 0);
  data[0] = 100;
  data[2] = -32768;  // left channel
  data[1] = 5;
  data[3] = -7;      // right channel
  ASSERT_EQ(WriteOverviewFromShort(s, nullptr, 0, 256, data.data(), 0), 1);
  VPointer* vp = CreateShortPointer(peak, 0, 0, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  // Left holds 100 and -32768. Negated, the minimum would be 32768, one more than a 16-bit value
  // can hold, so it is limited to 32767. On the right -7 outweighs 5 and gives 7.
  EXPECT_EQ(ReadVPointerSample(vp), 32767.0f);
  EXPECT_EQ(ReadVPointerSample(vp), 7.0f);
  FreeVPointer(vp, __FILE__, __LINE__);
}

TEST_F(StorageTest, WritingCursorKeepsTheOverviewInStep) {
  const int64_t n = kValuesPerPage16 + 256;  // two blocks
  SampleInfo* s = RamSample(n, 16);
  // Rounded up, so that a run cut short at the end would still have an entry.
  SampleInfo* peak = RamSample((n + 127) / 128, 16);
  ASSERT_TRUE(s && peak);
  s->si_Peak = peak;
  VPointer* vp = CreateShortPointer(s, 0, kCursorWrite | kCursorOverview, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  for (int64_t i = 0; i < n; ++i) {
    const int64_t run = i / 128;
    // Even runs hold their own number, so an entry that lands in the wrong place shows. Odd runs
    // hold -32768, whose negation has to be limited. The runs go on past the page end into the
    // second block.
    WriteVPointerSample(vp, run % 2 == 0 ? static_cast<float>(run) : -32768.0f);
  }
  FreeVPointer(vp, __FILE__, __LINE__);
  s->si_Peak = nullptr;
  VPointer* pv = CreateShortPointer(peak, 0, 0, __FILE__, __LINE__, 0);
  ASSERT_NE(pv, nullptr);
  for (int64_t run = 0; run < peak->si_Size; ++run) {
    ASSERT_EQ(ReadVPointerSample(pv), run % 2 == 0 ? static_cast<float>(run) : 32767.0f) << run;
  }
  FreeVPointer(pv, __FILE__, __LINE__);
}

// Each overview entry is the run's largest magnitude, the negated minimum
// held to the limit: with the extreme at every place of short and whole
// runs (a sample's last unit may hold one frame), for float mono and
// stereo and 16-bit stereo, against the entry worked out here; a NaN after
// the first value is passed over.
TEST_F(StorageTest, OverviewEntriesAreTheRunsPeaksWhereverTheyLie) {
  struct Format {
    bool isFloat, stereo;
  };
  for (const Format fmt : {Format{true, false}, Format{true, true}, Format{false, true}}) {
    const int ch = fmt.stereo ? 2 : 1;
    SampleRequest req;
    req.frames = 128;
    req.bits = fmt.isFloat ? 32 : 16;
    req.flags = kSiRam | (fmt.stereo ? kSiStereo : kSiMono);
    SampleInfo* s = CreateSample(nullptr, req, "", 1);
    // The overview takes over the channel flags but is float for the 16-bit sample too, so the
    // entries can be compared to the bit below.
    req.frames = 1;
    req.bits = 32;
    SampleInfo* peak = CreateSample(nullptr, req, "", 1);
    ASSERT_TRUE(s && peak);
    s->si_Peak = peak;
    samples_.push_back(s);
    samples_.push_back(peak);
    // The limit depends on the layout: stereo uses the sample's si_MaxValue, mono float a value so
    // large that -32768 comes out as 32768.
    const float lim = fmt.stereo ? static_cast<float>(s->si_MaxValue) : (fmt.isFloat ? 3.0e38f : 32767.0f);
    for (const int frames : {1, 3, 4, 5, 6, 8, 9, 13, 127, 128}) {
      for (int at = 0; at < frames; ++at) {
        for (const float big : {20000.0f, -32768.0f, 0.0f, -0.0f}) {
          SCOPED_TRACE(::testing::Message() << (fmt.isFloat ? "float " : "short ") << ch << " channels, " << frames
                                          << " frames, " << big << " at " << at);
          std::vector<float> v(static_cast<size_t>(frames * ch));
          // The filler stays within -3 to 3, so `big` stands out wherever it is put. For the zero
          // cases the run is all zeros, and what matters is their signs; -0.0f also passes the ==
          // 0.0f test.
          for (int i = 0; i < frames * ch; ++i) v[static_cast<size_t>(i)] = big == 0.0f ? 0.0f : static_cast<float>(i % 7 - 3);
          if (big == 0.0f) v[0] = -0.0f;
          v[static_cast<size_t>(at * ch)] = big;
          // The right channel gets its extreme with the opposite sign and at the mirrored frame,
          // so mixing up the channels shows.
          if (ch == 2) v[static_cast<size_t>((frames - 1 - at) * 2 + 1)] = -big;
          // Frame 1 of the first channel; the first frame stays a number because the walk below
          // starts from it.
          if (fmt.isFloat && frames > 2 && big != 0.0f) v[static_cast<size_t>(ch)] = std::nanf("");
          std::vector<int16_t> shorts(v.begin(), v.end());
          // What is expected must follow from the shorts handed in. They have no negative zero,
          // for instance.
          if (!fmt.isFloat) v.assign(shorts.begin(), shorts.end());
          std::vector<float> want(static_cast<size_t>(ch));
          for (int c = 0; c < ch; ++c) {
            float mx = v[static_cast<size_t>(c)], mn = mx;
            for (int i = 1; i < frames; ++i) {
              const float x = v[static_cast<size_t>(i * ch + c)];
              // A comparison with NaN is false, so a NaN changes neither bound. As the starting
              // value it would stay to the end.
              if (mx < x) mx = x;
              if (x < mn) mn = x;
            }
            // With maximum 3, minimum -32768 and a limit of 32767 this gives 32767. On a tie
            // std::max returns its first argument, so a run of zeros starting with -0.0 keeps -0.0
            // although the negated minimum is +0.0.
            want[static_cast<size_t>(c)] = std::max(mx, std::min(-mn, lim));
          }
          if (fmt.isFloat) {
            ASSERT_EQ(WriteOverviewFromFloat(s, nullptr, 0, frames * ch, v.data(), 0), 1);
          } else {
            ASSERT_EQ(WriteOverviewFromShort(s, nullptr, 0, frames * ch, shorts.data(), 0), 1);
          }
          std::vector<float> got(static_cast<size_t>(ch));
          ASSERT_TRUE(ReadSampleValues(peak, 0, got.data(), ch * 4));
          // Compares by value, for which 0.0 and -0.0 are equal.
          EXPECT_EQ(got, want);
          // To the bit: the sign of a zero peak is the walk's too.
          EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
        }
      }
    }
  }
}

// ---- sample creation and sizing ------------------------------------------------------------

TEST_F(StorageTest, RamSampleBlocksAndStereoSizes) {
  SampleInfo* s = RamSample(262145, 8);
  ASSERT_NE(s, nullptr);
  // An 8-bit value is one byte, so the first block takes 262144 of them and one is left for the
  // second.
  EXPECT_EQ(s->si_Blocks, 2);
  EXPECT_EQ(FindLastBlockEntry(s)->be_Length, 1);
  SampleRequest req;
  req.frames = 1000;
  req.flags = kSiRam | kSiStereo;
  SampleInfo* st = CreateSample(nullptr, req, "", 1);
  ASSERT_NE(st, nullptr);
  samples_.push_back(st);
  // si_Size counts the values of both channels, not frames: 1000 frames are 2000 values.
  EXPECT_EQ(st->si_Size, 2000);
  EXPECT_EQ(st->si_Channels, 2);
  for (uint32_t bad : {3u, 0x8001u}) {
    req.flags = bad;
    EXPECT_EQ(CreateSample(nullptr, req, "", 1), nullptr) << bad;
  }
}

TEST_F(StorageTest, GrowingFillsTheLastBlockAndShrinkingFreesBlocksAndOverview) {
  SampleInfo* s = DiskSample("grow.wav", kValuesPerPage16 / 2);
  ASSERT_NE(s, nullptr);
  Touch(s, 0, kCursorWrite, 42.0f);
  ASSERT_EQ(SetSampleSize(s, 2 * kValuesPerPage16 + 10, 0, 0), 1);
  EXPECT_EQ(s->si_Blocks, 3);
  // be_Length is in bytes. The block was half full before, and growing has to fill it up before
  // new ones follow, since lookups count on full blocks in front of the last.
  EXPECT_EQ(ListFirstAs<BlockEntry>(&s->si_BlockList)->be_Length, SamplePageSize);
  EXPECT_EQ(GetFileSize64(dir_ + "grow.wav"), 44 + (2 * kValuesPerPage16 + 10) * 2);
  EXPECT_EQ(FileValue16(dir_ + "grow.wav", 0), 42);  // written before the page went

  SampleRequest req;
  req.frames = s->si_Size / 128;
  req.flags = kSiRam | kSiMono;
  s->si_Peak = CreateSample(nullptr, req, "", 1);
  ASSERT_NE(s->si_Peak, nullptr);
  // 100 values need one block and, rounded up to a unit of 128, one overview entry.
  ASSERT_EQ(SetSampleSize(s, 100, 0, 0), 1);
  EXPECT_EQ(s->si_Blocks, 1);
  EXPECT_EQ(s->si_Size, 100);
  EXPECT_EQ(s->si_Peak->si_Size, 1) << "the unit the end cuts short keeps its entry";
  EXPECT_EQ(GetFileSize64(dir_ + "grow.wav"), 44 + 200);
  // This overview was not added to samples_, so the test deletes it and clears the link before
  // TearDown deletes the sample.
  DeleteSample(nullptr, s->si_Peak, 0);
  s->si_Peak = nullptr;
  // A negative size is refused with 0 and reported; the scope runs to the end of the test.
  ExpectInternalFailure expect;
  EXPECT_EQ(SetSampleSize(s, -1, 0, 0), 0);
}

// Cut to a length inside, at or just past a block of 128 frames, mono and
// stereo, both overview levels hold the peaks of what is left: every block
// begun keeps its entries, and the entries of a block the end cuts short
// stand for the values that stay.
TEST_F(StorageTest, ShrinkingLeavesBothOverviewLevelsThePeaksOfWhatIsLeft) {
  for (const int ch : {1, 2}) {
    // 16384 is 128 * 128, the frames behind one second-level entry. One frame more leaves 129
    // first-level units and 2 of the second level.
    for (const int64_t frames : {0, 1, 127, 128, 129, 16384 + 1}) {
      SCOPED_TRACE(::testing::Message() << ch << " channels, " << frames << " frames");
      const int64_t full = 3 * 16384 + 77;
      SampleRequest req;
      req.frames = full;
      req.flags = kSiRam | (ch == 2 ? kSiStereo : kSiMono);
      SampleInfo* s = CreateSample(nullptr, req, "", 1);
      ASSERT_NE(s, nullptr);
      samples_.push_back(s);
      // 49229 frames round up to 385 first-level units, and those to 4 of the second level.
      req.frames = (full + 127) / 128;
      SampleInfo* p1 = CreateSample(nullptr, req, "", 1);
      req.frames = (req.frames + 127) / 128;
      SampleInfo* p2 = CreateSample(nullptr, req, "", 1);
      ASSERT_TRUE(p1 && p2);
      samples_.push_back(p1);
      samples_.push_back(p2);
      p1->si_Level = 1;
      p2->si_Level = 2;
      s->si_Peak = p1;
      p1->si_Peak = p2;
      std::vector<float> v(static_cast<size_t>(full * ch));
      // Loud values at the end of every block: a cut short entry must lose them.
      for (size_t i = 0; i < v.size(); ++i) {
        const int64_t f = static_cast<int64_t>(i) / ch;
        // Frame 127 of a unit is loud and the others stay within -1000 to 1000. Cut to 129 frames,
        // the second unit keeps just frame 128: in mono that is value 128, or -266, so its entry
        // must fall from 30000 to 266.
        v[i] = f % 128 == 127 ? 30000.0f : static_cast<float>((static_cast<int64_t>(i) * 37) % 2001 - 1000);
      }
      VPointer* w = CreateVPointerAuto(s, 0, kCursorWrite | kCursorOverview, __FILE__, __LINE__, 0);
      for (float x : v) WriteVPointerSample(w, x);
      FreeVPointer(w, __FILE__, __LINE__);
      // Fills the second level from the first, so that before the cut both describe the full
      // length.
      BuildUpperPeakLevel(s, 0, 0, 0);
      ASSERT_EQ(SetSampleSize(s, frames * ch, 0, 0), 1);
      auto read = [](SampleInfo* x) {
        std::vector<float> r(static_cast<size_t>(x->si_Size));
        // An emptied sample gets no cursor; the loop below then has no values to fill and does not
        // use the null pointer.
        VPointer* vp = x->si_Size > 0 ? CreateVPointerAuto(x, 0, 0, __FILE__, __LINE__, 0) : nullptr;
        for (float& y : r) y = ReadVPointerSample(vp);
        if (vp != nullptr) FreeVPointer(vp, __FILE__, __LINE__);
        return r;
      };
      // The plain reckoning to compare with: the largest magnitude per unit of 128 frames and
      // channel, with a part unit at the end counted as one. Zero frames give an empty list.
      auto peaks = [ch](const std::vector<float>& in, int64_t n) {
        const int64_t units = (n + 127) / 128;
        std::vector<float> out(static_cast<size_t>(units * ch), 0.0f);
        for (int64_t f = 0; f < n; ++f) {
          for (int c = 0; c < ch; ++c) {
            float& o = out[static_cast<size_t>(f / 128 * ch + c)];
            o = std::max(o, std::fabs(in[static_cast<size_t>(f * ch + c)]));
          }
        }
        return out;
      };
      const std::vector<float> want1 = peaks(v, frames);
      EXPECT_EQ(read(p1), want1) << "first level";
      // The second level is reckoned from the expected first level in the same way, so one input
      // serves both.
      EXPECT_EQ(read(p2), peaks(want1, static_cast<int64_t>(want1.size()) / ch)) << "second level";
      s->si_Peak = nullptr;
      p1->si_Peak = nullptr;
    }
  }
}

// The block that holds an index, found by walking the list as the lookup
// always did.
BlockEntry* WalkToBlock(SampleInfo* s, int64_t index) {
  for (BlockEntry* b = ListFirstAs<BlockEntry>(&s->si_BlockList); b; b = ListNextAs(b)) {
    // be_EndSample is one past the block's last value, and the blocks lie in rising order, so the
    // first end beyond the index is the right one. An index of -1 finds the first block, and one
    // at or past the last end gives null.
    if (b->be_EndSample > index) return b;
  }
  return nullptr;
}

TEST_F(StorageTest, BlockLookupAndMarkingFollowTheBlocksThroughGrowingAndShrinking) {
  constexpr int64_t P = kValuesPerPage16;
  SampleInfo* ram = RamSample(3 * P + 7, 16);
  SampleInfo* disk = DiskSample("lookup.wav", 2 * P - 1);
  ASSERT_TRUE(ram && disk);
  // Sizes the samples pass through: grow within a block, across blocks,
  // shrink into the middle of one, to one value, to nothing, and grow again.
  const int64_t sizes[] = {5 * P + 1, 5 * P + 100, 2 * P + 3, 2 * P, 1, 0, 4 * P - 1, 7 * P};
  for (SampleInfo* s : {ram, disk}) {
    for (int64_t size : sizes) {
      SCOPED_TRACE(::testing::Message() << (s == ram ? "ram " : "disk ") << size);
      ASSERT_EQ(SetSampleSize(s, size, 0, 0), 1);
      const int64_t probes[] = {-1, 0, 1, P - 1, P, P + 1, 2 * P - 1, 2 * P, size - 1, size, size + P, 9 * P};
      // Compares the entries themselves, so a lookup that kept a block freed by shrinking would be
      // caught. The probes sit on both sides of block ends and outside the sample.
      for (int64_t i : probes) EXPECT_EQ(FindBlockForSample(s, i), WalkToBlock(s, i)) << i;
      // With no values, size - 1 would make a range starting at -1.
      if (size == 0) continue;
      // Marking touches exactly the blocks the range meets (readable) or
      // covers whole (not on disk).
      const int64_t first = std::min<int64_t>(P + 5, size - 1), last = std::min<int64_t>(3 * P + 1, size - 1);
      // With the flag set everywhere, what MarkBlocksReadable clears can be told apart from what
      // it left alone.
      for (BlockEntry* b = ListFirstAs<BlockEntry>(&s->si_BlockList); b; b = ListNextAs(b)) b->be_Flags |= kBlockNotOnDisk;
      MarkBlocksReadable(s, first, last);
      for (BlockEntry* b = ListFirstAs<BlockEntry>(&s->si_BlockList); b; b = ListNextAs(b)) {
        // Both ends of the range are inclusive. At size 5 * P + 1 it runs from P + 5 to 3 * P + 1
        // and meets blocks 1, 2 and 3.
        const bool meets = b->be_EndSample > first && b->be_FirstSample <= last;
        EXPECT_EQ((b->be_Flags & kBlockNotOnDisk) == 0, meets) << b->be_FirstSample;
      }
      // In that example only block 2 is covered whole and gets the flag back. Blocks 1 and 3 are
      // met in part; flagging them would turn their values outside the range into silence.
      MarkBlocksNotOnDisk(s, first, last);
      for (BlockEntry* b = ListFirstAs<BlockEntry>(&s->si_BlockList); b; b = ListNextAs(b)) {
        const bool meets = b->be_EndSample > first && b->be_FirstSample <= last;
        const bool covers = b->be_FirstSample >= first && b->be_EndSample - 1 <= last;
        // Blocks outside the range still carry the flag from the first loop, which is why they are
        // expected to have it.
        EXPECT_EQ((b->be_Flags & kBlockNotOnDisk) != 0, !meets || covers) << b->be_FirstSample;
      }
      // The next size starts from blocks without the flag.
      for (BlockEntry* b = ListFirstAs<BlockEntry>(&s->si_BlockList); b; b = ListNextAs(b)) b->be_Flags &= ~kBlockNotOnDisk;
    }
  }
  // A copy into a RAM sample that starts in one block and ends two later
  // lands where a cursor reads it.
  std::vector<int16_t> values(static_cast<size_t>(P + 20));
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(i * 7 - 3000);
  // P + 20 values from 2 * P - 10 on take the last 10 of block 1, the whole of block 2 and the
  // first 10 of block 3.
  const int64_t at = 2 * P - 10;
  // Offset and length are in bytes, hence the factor 2 on both.
  ASSERT_TRUE(WriteSampleValues(ram, at * 2, values.data(), static_cast<int64_t>(values.size()) * 2));
  VPointer* vp = CreateVPointer(ram, at, 0, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(vp, nullptr);
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(ReadVPointerSample(vp), values[i]) << i;
  FreeVPointer(vp, __FILE__, __LINE__);
  std::vector<int16_t> back(values.size());
  ASSERT_TRUE(ReadSampleValues(ram, at * 2, back.data(), static_cast<int64_t>(back.size()) * 2));
  EXPECT_EQ(back, values);
}

TEST_F(StorageTest, WaveHeaderOfFloatAndSixteenBitSamples) {
  for (int bits : {16, 32}) {
    const std::string name = "hdr" + std::to_string(bits) + ".wav";
    SampleInfo* s = DiskSample(name, 10, bits);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(UpdateSampleFileHeader(s, nullptr, -1), 1);
    uint8_t h[58];
    const int fd = ::open((dir_ + name).c_str(), O_RDONLY);
    // Even the 16-bit file is long enough for this read: 44 bytes of header and 20 of data.
    ASSERT_EQ(::pread(fd, h, 58, 0), 58);
    ::close(fd);
    EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
    // In a WAVE file 3 stands for IEEE float and 1 for PCM. The low bytes are enough here, since
    // the sizes checked are small.
    EXPECT_EQ(h[16], bits == 32 ? 18 : 16);  // float data: the extended format chunk
    EXPECT_EQ(h[20], bits == 32 ? 3 : 1);
    EXPECT_EQ(h[32], bits / 8);  // block align of one channel
    // Float data names its frame count in a "fact" chunk before the data.
    const uint8_t* data = bits == 32 ? h + 50 : h + 36;
    if (bits == 32) {
      EXPECT_EQ(std::memcmp(h + 38, "fact", 4), 0);
      EXPECT_EQ(h[46], 10);
    }
    EXPECT_EQ(std::memcmp(data, "data", 4), 0);
    EXPECT_EQ(data[4], 10 * bits / 8);
  }
}

TEST_F(StorageTest, StripWaveChunksByFlag) {
  SampleInfo* s = DiskSample("chunks.wav", 10);
  ASSERT_NE(s, nullptr);
  auto fill = [&] {
    // Three chunks, each with a 4-character id, a 4-byte little-endian length and its data: "bext"
    // at byte 0, "cue " at 10 and the empty "JUNK" at 20, 28 bytes in all.
    const char chunks[] = "bext\2\0\0\0abcue \2\0\0\0cdJUNK\0\0\0\0";
    SampleFileInfo* fi = s->si_Extension;
    // The buffer belongs to the sample's file info, so the second call fills the one already
    // there.
    if (fi->sfi_ExtraChunks == nullptr) {
      fi->sfi_ExtraChunkSize = 28;
      fi->sfi_ExtraChunks = static_cast<uint8_t*>(MyGlobalAllocMemPtr(28, mem::kWorkBuffer));
    }
    std::memcpy(fi->sfi_ExtraChunks, chunks, 28);
  };
  fill();
  // Flag 1 takes out "bext", and what follows moves to the front.
  StripWaveChunks(s, 1);
  EXPECT_EQ(std::memcmp(s->si_Extension->sfi_ExtraChunks, "cue ", 4), 0);
  fill();
  StripWaveChunks(s, 4);
  EXPECT_EQ(std::memcmp(s->si_Extension->sfi_ExtraChunks, "bext", 4), 0);
  EXPECT_EQ(s->si_Extension->sfi_ExtraChunks[10], 0);  // "cue " and "JUNK" are gone
}

TEST_F(StorageTest, SampleFileNames) {
  // The number 0 gives the plain ending; a higher one takes the place of its last character, as in
  // .wa1. The slash after the folder is added when it is missing.
  EXPECT_EQ(MakeSampleFileName("/p", "song", 0, kSiWaveFile, 1, "", ""), "/p/song.wav");
  EXPECT_EQ(MakeSampleFileName("/p", "song", 1, kSiWaveFile, 2, "", ""), "/p/song.wa1");
  EXPECT_EQ(MakeSampleFileName("/p", "song", 3, kSiDisk, 2, "", ""), "/p/song.S3");
  EXPECT_EQ(MakeSampleFileName("/p", "song", 0, kSiOwnExtension, 2, ".raw", ""), "/p/song.raw");
  EXPECT_EQ(MakePeakFileName("/p/", "song", 0, 0), "/p/song.H0");
  EXPECT_EQ(MakePeakFileName("/p", "song", 1, kSiMp3Source), "/p/song.HM1");
  // The letter behind H tells the kind of source, M for MP3 and A for AIFF. Numbers past 9 go on
  // with letters, so 10 becomes a, and the path's own ending is dropped.
  EXPECT_EQ(MakePeakFileNameFromPath("/p/song.wav", 10, kSiAiffSource), "/p/song.HAa");
}

TEST_F(StorageTest, PageLimitComesFromTheProgramIni) {
  // A file that does not exist leaves the limit as SetUp made it.
  ApplyProgramIni(dir_ + "missing.ini");
  EXPECT_EQ(SysBase->sb_PageLimit, 15);
  const std::string ini = dir_ + "prog.ini";
  FILE* f = std::fopen(ini.c_str(), "w");
  std::fputs("[Special]\r\nMaxBlockNumber=9\r\n[Sync]\r\nDitherFlags=3\r\nDitherBits=1\r\n", f);
  std::fclose(f);
  ApplyProgramIni(ini);
  EXPECT_EQ(SysBase->sb_PageLimit, 9);
  double sum = 0.0;
  bool nonZero = false;
  for (float v : DitherNoiseTable) {
    sum += v;
    nonZero = nonZero || v != 0.0f;
  }
  EXPECT_TRUE(nonZero);
  // The noise must average out to nearly zero, or dithering would shift the signal.
  EXPECT_NEAR(sum / kDitherNoiseTableSize, 0.0, 1e-3);
  // Back to the quiet settings, with the table made anew from them.
  SetDitherSettings({0.0f, kDitherNone});
  SetupDitherNoise();
}

TEST_F(StorageTest, OutsideProgramsComeFromThePathsSection) {
  // A copy, since GetProgramFolders hands out the shared settings themselves; the last line
  // assigns the copy back through the same reference.
  const ProgramFolders kept = GetProgramFolders();
  const std::string discwave = kept.discwave;
  const std::string ini = dir_ + "paths.ini";
  FILE* f = std::fopen(ini.c_str(), "w");
  std::fputs("[Paths]\r\nAC3EncoderPath=C:\\Tools\\enc\r\nKestrovaPath=/opt/video/run\r\n", f);
  std::fclose(f);
  ApplyProgramIni(ini);
  // A key not in the file keeps the program's own default.
  EXPECT_EQ(GetProgramFolders().discwave, discwave);
  // Backslashes in the file's path come back as forward slashes.
  EXPECT_EQ(GetProgramFolders().ac3Encoder, "C:/Tools/enc");
  EXPECT_EQ(GetProgramFolders().videoProgram, "/opt/video/run");
  GetProgramFolders() = kept;
}

TEST_F(StorageTest, RangeFromAnIndexMarker) {
  ProjektInfo project{};
  ListInit(&project.pi_Markers[0], &project.pi_MarkerCount[0]);
  ListInit(&project.pi_Markers[1], &project.pi_MarkerCount[1]);
  project.pi_Length = 1000;
  project.pi_Mode = 2;
  project.pi_RangeInfo = {100, 100, 0, 0, -1, -1};
  MarkerListEntry* m = CreateMarkerListEntry();
  ASSERT_NE(m, nullptr);
  // The name is what the index is matched against: 3 finds "F3", and 4 finds nothing and returns
  // false.
  SetMarkerName(m, "F3");
  m->ml_Position = 10;
  m->ml_End = 5000;
  m->ml_StartChannel = -1;
  m->ml_EndChannel = -1;
  ListAddTail(&project.pi_Markers[0], &m->node, &project.pi_MarkerCount[0], 0);
  EXPECT_FALSE(SelectIndexMarkerRange(&project, 4));
  ASSERT_TRUE(SelectIndexMarkerRange(&project, 3));
  // The range keeps its own left edge and takes over the marker's length: 100 + (5000 - 10) would
  // be 5090, which is cut to 1000. Marker channels of -1 come out as both channels of this
  // project, 0 to 1.
  EXPECT_EQ(project.pi_RangeInfo.ri_Left, 100);
  EXPECT_EQ(project.pi_RangeInfo.ri_Right, 1000);  // limited to the project length
  EXPECT_EQ(project.pi_RangeInfo.ri_StartChannel, 0);
  EXPECT_EQ(project.pi_RangeInfo.ri_EndChannel, 1);
  EXPECT_EQ(SysBase->sb_CurrentProjekt, &project);
  // The entry leaves the list before it is freed, so that the list does not point to freed memory.
  ListRemove(&m->node, &project.pi_MarkerCount[0], 0);
  FreeMarkerListEntry(m);
}

// The range goes through the view (which repaints it), and playback of
// that project starts again at the cursor; a single-position marker keeps
// the range's length.
TEST_F(StorageTest, RangeFromAMarkerIsAppliedAndRestartsItsPlayback) {
  ProjektInfo project{};
  ProjektInfo other{};
  project.pi_Length = 1000;
  project.pi_Mode = 1;
  project.pi_RangeInfo = {100, 300, 0, 0, -1, -1};
  std::vector<ProjektInfo*> repainted, restarted;
  // Both callbacks write into this test's vectors, so they are taken out again at the end.
  GetShellHooks().repaintRange = [&](ProjektInfo* p) { repainted.push_back(p); };
  SetPlaybackRestarter([&](ProjektInfo* p) { restarted.push_back(p); });
  MarkerListEntry m{};
  m.ml_Position = 10;
  m.ml_End = 60;
  m.ml_StartChannel = 0;
  m.ml_EndChannel = 0;
  // First another project is playing: the range changes and is repainted, but playback is left
  // alone. Then this project plays: the range is already right, so there is a restart and no
  // repaint.
  for (ProjektInfo* playing : {&other, &project}) {
    SetPlayingProjekt(playing);
    SetPlayingFlag(1);
    SetRangeFromMarker(&project, &m);
  }
  // Left edge 100 plus the marker's length of 50.
  EXPECT_EQ(project.pi_RangeInfo.ri_Right, 150);
  // The second marker leaves the range as the first made it: nothing to paint.
  EXPECT_EQ(repainted, (std::vector<ProjektInfo*>{&project}));
  EXPECT_EQ(restarted, (std::vector<ProjektInfo*>{&project}));
  // This bit makes it a single-position marker, so ml_End does not count. Otherwise the right edge
  // would move to 100 + 890 = 990.
  m.ml_TypeBits = 0x40;
  m.ml_End = 900;
  SetRangeFromMarker(&project, &m);
  EXPECT_EQ(project.pi_RangeInfo.ri_Right, 150);
  SetPlayingFlag(0);
  // The playing project is a local of this test and must not stay registered after it.
  SetPlayingProjekt(nullptr);
  SetPlaybackRestarter(nullptr);
  GetShellHooks().repaintRange = nullptr;
}

}  // namespace
}  // namespace rx
