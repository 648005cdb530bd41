// Unbuffered transfers, the record write-behind and the overview worker,
// on small files in a temporary folder.
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/diskcache/read_ahead_cache.h"
#include "engine/storage/cursor.h"
#include "engine/diskcache/overview_thread.h"
#include "engine/diskcache/unbuffered_file.h"
#include "engine/diskcache/write_behind.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/project/objects.h"
#include "engine/recording/record_units.h"
#include "engine/services/project_engine.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

std::string MakeTempFolder(const char* stem) {
  std::string f = (std::filesystem::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
  EXPECT_NE(::mkdtemp(f.data()), nullptr);
  return f + "/";
}

std::vector<uint8_t> Pattern(int64_t n, int seed) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + seed * 13 + (i >> 9)) & 0xFF);
  return v;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}

// ---- unbuffered file ---------------------------------------------------------------------

class UnbufferedFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder("rx_unbuf"); }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(UnbufferedFileTest, ReadsGiveExactlyTheBytesAskedFromAnyPosition) {
  const std::string name = folder_ + "data.bin";
  const std::vector<uint8_t> data = Pattern(200000, 1);
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  struct Case { int64_t pos, count, expect; };
  const Case cases[] = {
      {0, 4096, 4096}, {1, 1, 1}, {511, 3, 3}, {4095, 8193, 8193}, {12345, 70001, 70001},
      {0, 200000, 200000}, {199990, 100, 10}, {200000, 10, 0}, {7, 0, 0},
  };
  UnbufferedFile file(65536);  // smaller than some reads: they loop
  ASSERT_EQ(file.OpenRead(name), 1) << "O_DIRECT refused on the temporary folder";
  EXPECT_EQ(file.OpenRead(name), 1);  // the same name: nothing changes
  for (const Case& c : cases) {
    std::vector<uint8_t> out(static_cast<size_t>(c.count) + 16, 0xEE);
    EXPECT_EQ(file.Read(out.data(), c.count, c.pos), c.expect) << c.pos << "+" << c.count;
    for (int64_t i = 0; i < c.expect; ++i) {
      ASSERT_EQ(out[static_cast<size_t>(i)], data[static_cast<size_t>(c.pos + i)]) << c.pos << " at " << i;
    }
    EXPECT_EQ(out[static_cast<size_t>(c.expect)], 0xEE) << "wrote past the count";
  }
}

TEST_F(UnbufferedFileTest, ContinuingWritesGoOutAsWholeBuffersAndFlushWritesTheRest) {
  const std::string name = folder_ + "out.bin";
  const std::vector<uint8_t> data = Pattern(300000, 2);
  {
    UnbufferedFile file(65536);
    ASSERT_EQ(file.OpenWrite(name), 1);
    const int sector = file.WriteSector();
    // A start on a sector boundary writes one whole sector through the
    // ordinary descriptor first.
    EXPECT_EQ(file.Write(data.data(), 1000, 0), 1000);
    EXPECT_EQ(file.PendingStart(), sector);
    EXPECT_EQ(file.bufferedWrites, 1);
    int64_t pos = 1000;
    for (int64_t step : {5000, 70000, 1, 99999}) {
      EXPECT_EQ(file.Write(data.data() + pos, step, pos), step);
      pos += step;
    }
    EXPECT_GE(file.directWrites, 2);
    EXPECT_GT(file.PendingCount(), 0);
    // A jump elsewhere flushes what is pending and starts a new region.
    EXPECT_EQ(file.Write(data.data() + 250000, 50000, 250000), 50000);
    EXPECT_EQ(file.Write(data.data() + pos, 250000 - pos, pos), 250000 - pos);
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(file.PendingCount(), 0);
  }
  EXPECT_EQ(ReadFile(name), data);
}

TEST_F(UnbufferedFileTest, AFailedWriteIsReportedNotIgnored) {
  const std::string name = folder_ + "fail.bin";
  const std::vector<uint8_t> data = Pattern(10000, 3);
  UnbufferedFile file(8192);
  file.OpenWrite(name);
  platform::ScopedWriteFault fault(0);
  EXPECT_EQ(file.Write(data.data(), 100, 0), 0);
  EXPECT_TRUE(file.Failed());
}

// The failed direct write may carry bytes of earlier calls; the answer
// counts only this call's bytes that reached the file.
TEST_F(UnbufferedFileTest, AFailedDirectWriteAnswersTheBytesThatReachedTheFile) {
  const std::vector<uint8_t> data = Pattern(40000, 4);
  struct Case {
    const char* what;
    int64_t first;   // written before the fault
    int64_t second;  // the call that meets the fault
    int passing;     // writes that still go through
    int64_t expect;
  };
  const Case cases[] = {
      {"the buffer holds bytes of the call before", 1000, 8000, 0, 0},
      {"one whole buffer goes out before the fault", 1000, 20000, 1, 8192 - 488},
      {"the head of a new region goes out, its buffer fails", 0, 20000, 1, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = folder_ + "direct_fail.bin";
    std::filesystem::remove(name);
    UnbufferedFile file(8192);
    ASSERT_EQ(file.OpenWrite(name), 1);
    ASSERT_EQ(file.WriteSector(), 512);
    if (c.first > 0) {
      ASSERT_EQ(file.Write(data.data(), c.first, 0), c.first);
    }
    platform::ScopedWriteFault fault(c.passing);
    const int64_t got = file.Write(data.data() + c.first, c.second, c.first);
    EXPECT_EQ(got, c.expect);
    EXPECT_TRUE(file.Failed());
  }
}

// A direct write refused once (the device, not the disk): the buffer, which
// holds bytes an earlier call was told were taken, goes out through the
// ordinary descriptor, and nothing of either call is lost.
TEST_F(UnbufferedFileTest, ARefusedDirectWriteGoesOutThroughThePlainDescriptor) {
  const std::vector<uint8_t> data = Pattern(40000, 5);
  const std::string name = folder_ + "direct_once.bin";
  UnbufferedFile file(8192);
  ASSERT_EQ(file.OpenWrite(name), 1);
  if (!file.DirectWrite()) GTEST_SKIP() << "the temporary folder refuses unbuffered writes";
  ASSERT_EQ(file.Write(data.data(), 1000, 0), 1000);
  platform::ArmWriteFaultOnce(0);
  EXPECT_EQ(file.Write(data.data() + 1000, 20000, 1000), 20000);
  platform::ClearWriteFault();
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(file.Write(data.data() + 21000, 19000, 21000), 19000);
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(ReadFile(name), data);
}

TEST(SectorSize, UsableSizeFallsBackTo512OutsideItsBounds) {
  EXPECT_EQ(UsableSectorSize(16, 1 << 20, 4), 512);
  EXPECT_EQ(UsableSectorSize(4096, 8192, 4), 512);
  EXPECT_EQ(UsableSectorSize(4096, 16384, 4), 4096);
  EXPECT_EQ(UsableSectorSize(4096, 8192, 2), 4096);
  EXPECT_GE(GetSectorSize(std::filesystem::temp_directory_path().string()), 512);
}

// ---- bulk copies ----------------------------------------------------------------------------

class DiskSampleTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = MakeTempFolder("rx_wb");
    // These cases count the queue's entries and writes as they are made:
    // a disk-cache thread some earlier play or take left running would
    // write the queue out under them.
    StopDiskCacheThread();
    RecordState().RecordAbortRequest = 0;
    RecordState().RecordWriteError = 0;
    RecordState().RecordDiskFull = 0;
  }
  void TearDown() override {
    FlushRecordWriteBehind();
    SetRecordFreeBytesForTesting(-2);
    for (SampleInfo* s : forget_) ForgetRecordFile(s);
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  ProjektInfo* DiskWave(const char* name, int64_t frames, bool stereo) {
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = frames;
    r.rate = 44100;
    r.bits = 16;
    r.flags = kSiDisk | kSiWaveFile | (stereo ? kSiStereo : kSiMono);
    r.channels = stereo ? 2 : 1;
    r.name = name;
    r.folder = folder_;
    return CreateProjekt(&r);
  }
  SampleInfo* Track(ProjektInfo* p) {
    SampleInfo* s = GetProjektSample(p, 0);
    forget_.push_back(s);
    return s;
  }
  std::string folder_;
  std::vector<SampleInfo*> forget_;
};

TEST_F(DiskSampleTest, BulkCopiesMoveDataAndACancelReportsFailure) {
  ProjektInfo* a = DiskWave("a.wav", 3000000, false);
  ProjektInfo* b = DiskWave("b.wav", 3000000, false);
  ASSERT_TRUE(a && b);
  SampleInfo* sa = GetProjektSample(a, 0);
  SampleInfo* sb = GetProjektSample(b, 0);
  const std::vector<uint8_t> data = Pattern(6000000, 4);
  ASSERT_TRUE(WriteSampleValues(sa, 0, data.data(), 6000000));
  FreeAllPagesForProjekt(a);
  ASSERT_EQ(CopySampleDataForward(sa, sb, 100, 200, 2500000, 0, false), 1);
  std::vector<uint8_t> got(5000000);
  ASSERT_TRUE(ReadSampleValues(sb, 400, got.data(), 5000000));
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + 200));
  // Backward within one file: a move to higher positions keeps its source.
  ASSERT_EQ(CopySampleDataBackward(sa, sa, 0, 1000, 2900000, 0, false), 1);
  ASSERT_TRUE(ReadSampleValues(sa, 2000, got.data(), 5000000));
  EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
  // A read that finds nothing ends the copy with a failure.
  {
    platform::ScopedReadFault fault(0);
    EXPECT_EQ(CopySampleDataForward(sa, sb, 0, 0, 2500000, 0, false), 0);
  }
  // Cancelled through the progress display after the first step: a failure.
  struct CancelSink : ProgressDisplaySink {
    void Start(const ProgressDisplayRecord&) override {}
    void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override { ProcessRunFlag = 0; }
    void End(const ProgressDisplayRecord&) override {}
  } cancel;
  ProgressDisplaySink* old = SetProgressDisplaySink(&cancel);
  EXPECT_EQ(CopySampleDataForward(sa, sb, 0, 0, 2500000, 0, false), 0);
  EXPECT_EQ(CopySampleDataBackward(sa, sb, 0, 0, 2500000, 0, false), 0);
  SetProgressDisplaySink(old);
  ProcessRunFlag = 1;
  // Refused: different frame sizes.
  ProjektInfo* c = DiskWave("c.wav", 1000, true);
  EXPECT_EQ(CopySampleDataForward(sa, GetProjektSample(c, 0), 0, 0, 10, 0, false), 0);
}

// ---- write-behind ----------------------------------------------------------------------------

TEST_F(DiskSampleTest, GatheredWritesAlignToSectorsAndReachTheFile) {
  ProjektInfo* p = DiskWave("rec.wav", 0, true);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = Track(p);
  ASSERT_EQ(s->si_Channels, 2);
  const int64_t off = s->si_Extension->sfi_DataOffset;
  const int sector = UsableSectorSize(GetSectorSize(s->si_Extension->sfi_Name), 4 << 20, 2);
  RecordUnit unit;
  const std::vector<uint8_t> data = Pattern(1 << 20, 5);
  struct Case { const char* what; int64_t first; int64_t blocks; int64_t block; bool heads; };
  // A first block whose file position is on a sector boundary needs no head.
  const Case cases[] = {
      {"on a boundary", sector - off, 8, 16384, false},
      {"off a boundary", sector - off + 4 * 40000 + 4 * 17, 8, 12000, true},
  };
  for (const Case& c : cases) {
    ResetWriteBehindStats();
    for (int64_t i = 0; i < c.blocks; ++i) {
      ASSERT_EQ(QueueRecordWrite(&unit, s, data.data() + i * c.block, c.block, c.first + i * c.block), 1);
    }
    EXPECT_EQ(RecordQueuedBytes(s), c.blocks * c.block);
    ASSERT_EQ(WriteRecordCacheForSample(s, true), 1);
    const WriteBehindStats st = GetWriteBehindStats();
    EXPECT_EQ(st.headWrites, c.heads ? 1 : 0) << c.what;
    EXPECT_EQ(st.directWrites, 1) << c.what;
    EXPECT_EQ(st.restEntries, 0) << c.what << ": forced writes put nothing back";
    EXPECT_EQ(RecordQueuedBytes(s), 0);
    const std::vector<uint8_t> file = ReadFile(s->si_Extension->sfi_Name);
    ASSERT_GE(static_cast<int64_t>(file.size()), off + c.first + c.blocks * c.block);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + c.blocks * c.block, file.begin() + off + c.first)) << c.what;
    EXPECT_EQ(U32(file, static_cast<size_t>(off - 4)), static_cast<uint32_t>(c.first + c.blocks * c.block));
    EXPECT_EQ(U32(file, 4), static_cast<uint32_t>(off + c.first + c.blocks * c.block - 8));
  }
}

TEST_F(DiskSampleTest, BlocksWithAGapGoInSeparateStepsAndUnforcedRestsWait) {
  ProjektInfo* p = DiskWave("gap.wav", 0, true);
  SampleInfo* s = Track(p);
  RecordUnit unit;
  const std::vector<uint8_t> data = Pattern(400000, 6);
  ResetWriteBehindStats();
  ASSERT_EQ(QueueRecordWrite(&unit, s, data.data(), 100000, 0), 1);
  ASSERT_EQ(QueueRecordWrite(&unit, s, data.data() + 100000, 100000, 100000), 1);
  ASSERT_EQ(QueueRecordWrite(&unit, s, data.data() + 300000, 100000, 300000), 1);
  ASSERT_EQ(WriteRecordCacheForSample(s, false), 1);
  // The first stretch went; its unaligned tail waits at the head of the list.
  WriteBehindStats st = GetWriteBehindStats();
  EXPECT_EQ(st.steps, 1);
  EXPECT_EQ(st.restEntries, 1);
  const int64_t off0 = s->si_Extension->sfi_DataOffset;
  const int sector = UsableSectorSize(GetSectorSize(s->si_Extension->sfi_Name), 4 << 20, 2);
  const int64_t alignedStart = (off0 + sector - 1) / sector * sector - off0;
  EXPECT_EQ(RecordQueuedBytes(s), 100000 + (200000 - alignedStart) % sector);
  ASSERT_EQ(WriteRecordCacheForSample(s, true), 1);
  ASSERT_EQ(WriteRecordCacheForSample(s, true), 1);
  EXPECT_EQ(RecordQueuedBytes(s), 0);
  st = GetWriteBehindStats();
  EXPECT_EQ(st.steps, 3);
  const std::vector<uint8_t> file = ReadFile(s->si_Extension->sfi_Name);
  const int64_t off = s->si_Extension->sfi_DataOffset;
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 200000, file.begin() + off));
  EXPECT_TRUE(std::equal(data.begin() + 300000, data.end(), file.begin() + off + 300000));
}

TEST_F(DiskSampleTest, OverAHundredAndTwentyEightMegabytesPendingBypassesTheQueue) {
  ProjektInfo* p = DiskWave("big.wav", 0, true);
  SampleInfo* s = Track(p);
  RecordUnit unit;
  const std::vector<uint8_t> block = Pattern(1 << 20, 7);
  int64_t pos = 0;
  while (RecordPendingBytes() <= kDirectWriteThreshold) {
    ASSERT_EQ(QueueRecordWrite(&unit, s, block.data(), 1 << 20, pos), 1);
    pos += 1 << 20;
  }
  ResetWriteBehindStats();
  const int entries = RecordCacheEntryCount();
  ASSERT_EQ(QueueRecordWrite(&unit, s, block.data(), 4096, pos), 1);
  EXPECT_EQ(RecordCacheEntryCount(), entries);
  EXPECT_EQ(GetWriteBehindStats().bypassWrites, 1);
  // The block went out ahead of the queue: the file is whole only before the
  // first queued block, and a kill now must find a header that says so.
  const int64_t off = s->si_Extension->sfi_DataOffset;
  EXPECT_EQ(U32(ReadFile(s->si_Extension->sfi_Name), static_cast<size_t>(off - 4)), 0u);
  FlushRecordWriteBehind();
  EXPECT_EQ(RecordPendingBytes(), 0);
  EXPECT_EQ(RecordFramesOnDisk(s), (pos + 4096) / 4);
  EXPECT_EQ(U32(ReadFile(s->si_Extension->sfi_Name), static_cast<size_t>(off - 4)), static_cast<uint32_t>(pos + 4096));
}

TEST_F(DiskSampleTest, TooLittleFreeSpaceStopsWithDiskFullAndKeepsWhatWasRecorded) {
  ProjektInfo* p = DiskWave("full.wav", 0, true);
  SampleInfo* s = Track(p);
  RecordUnit unit;
  unit.firstUnit = 1;
  const std::vector<uint8_t> data = Pattern(65536, 8);
  SetRecordFreeBytesForTesting(kDiskFullReserve + 100000);
  ASSERT_EQ(QueueRecordWrite(&unit, s, data.data(), 65536, 0), 1);
  EXPECT_EQ(QueueRecordWrite(&unit, s, data.data(), 65536, 65536), 0);
  EXPECT_EQ(RecordState().RecordDiskFull.load(), 1);
  FlushRecordWriteBehind();
  const std::vector<uint8_t> file = ReadFile(s->si_Extension->sfi_Name);
  const int64_t off = s->si_Extension->sfi_DataOffset;
  ASSERT_EQ(static_cast<int64_t>(file.size()), off + 65536);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + off));
  EXPECT_EQ(U32(file, static_cast<size_t>(off - 4)), 65536u);
}

TEST_F(DiskSampleTest, AWriteErrorEndsTheRecordingAndIsLogged) {
  ProjektInfo* p = DiskWave("err.wav", 0, true);
  SampleInfo* s = Track(p);
  RecordUnit unit;
  const std::vector<uint8_t> data = Pattern(65536, 9);
  ASSERT_EQ(QueueRecordWrite(&unit, s, data.data(), 65536, 0), 1);
  {
    platform::ScopedWriteFault fault(0);
    EXPECT_EQ(WriteRecordCacheForSample(s, true), 0);
  }
  EXPECT_EQ(RecordState().RecordWriteError.load(), 1);
  EXPECT_EQ(RecordState().RecordAbortRequest.load(), 1);
  RecordState().RecordAbortRequest = 0;
}

// After a failed write the file takes no more blocks: the header names the
// whole part before the failure, and a new take may write again.
TEST_F(DiskSampleTest, AFailedWriteLeavesTheFileWholeBeforeItAndRefusesWhatFollows) {
  ProjektInfo* p = DiskWave("hole.wav", 0, true);
  SampleInfo* s = Track(p);
  RecordUnit unit;
  const std::vector<uint8_t> data = Pattern(3 * 65536, 11);
  ASSERT_EQ(QueueRecordWrite(&unit, s, data.data(), 65536, 0), 1);
  ASSERT_EQ(WriteRecordCacheForSample(s, true), 1);
  ASSERT_EQ(QueueRecordWrite(&unit, s, data.data() + 65536, 65536, 65536), 1);
  {
    platform::ScopedWriteFault fault(0);
    EXPECT_EQ(WriteRecordCacheForSample(s, true), 0);
  }
  EXPECT_EQ(RecordFileFailedAt(s), 65536);
  EXPECT_FALSE(RecordFileFailureReason(s).empty());
  EXPECT_EQ(QueueRecordWrite(&unit, s, data.data() + 131072, 65536, 131072), 0) << "a block behind the hole";
  FlushRecordWriteBehind();
  const std::vector<uint8_t> file = ReadFile(s->si_Extension->sfi_Name);
  const int64_t off = s->si_Extension->sfi_DataOffset;
  EXPECT_EQ(U32(file, static_cast<size_t>(off - 4)), 65536u);
  EXPECT_EQ(U32(file, 4), static_cast<uint32_t>(off + 65536 - 8));
  ASSERT_GE(static_cast<int64_t>(file.size()), off + 65536);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 65536, file.begin() + off));
  ClearRecordFileFailure(s);
  EXPECT_EQ(RecordFileFailedAt(s), -1);
  EXPECT_EQ(QueueRecordWrite(&unit, s, data.data() + 65536, 65536, 65536), 1) << "the next take writes again";
  FlushRecordWriteBehind();
  EXPECT_EQ(U32(ReadFile(s->si_Extension->sfi_Name), static_cast<size_t>(off - 4)), 131072u);
  RecordState().RecordAbortRequest = 0;
  RecordState().RecordWriteError = 0;
}

// A recording killed outright keeps every block the write-behind wrote, in
// a wave file whose sizes match them, and that file opens as a project.
TEST_F(DiskSampleTest, AKilledRecordingLeavesAValidWaveFile) {
  ProjektInfo* p = DiskWave("killed.wav", 0, true);
  SampleInfo* s = Track(p);
  const std::string name = s->si_Extension->sfi_Name;
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const int64_t block = 44100;  // odd-sized blocks: heads and rests on the way
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipefd[0]);
    RecordUnit unit;
    const std::vector<uint8_t> data = Pattern(block * 64, 10);
    for (int i = 0;; ++i) {
      const int64_t at = block * (i % 64);
      QueueRecordWrite(&unit, s, data.data() + at, block, block * i);
      WriteBehindStep(false);
      const int64_t frames = RecordFramesOnDisk(s);
      if (::write(pipefd[1], &frames, sizeof frames) != sizeof frames) _exit(1);
    }
  }
  ::close(pipefd[1]);
  int64_t frames = 0, last = 0;
  bool alive = true;
  while (frames < 200000 && alive) {
    // A child that stops reporting fails the test instead of hanging it.
    pollfd p{pipefd[0], POLLIN, 0};
    alive = ::poll(&p, 1, 20000) == 1 && ::read(pipefd[0], &last, sizeof last) == static_cast<ssize_t>(sizeof last);
    frames = last;
  }
  EXPECT_TRUE(alive) << "the recording child stopped reporting";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipefd[0]);
  const std::vector<uint8_t> file = ReadFile(name);
  const int64_t off = s->si_Extension->sfi_DataOffset;
  ASSERT_GE(static_cast<int64_t>(file.size()), off);
  const uint32_t dataSize = U32(file, static_cast<size_t>(off - 4));
  EXPECT_GE(dataSize, static_cast<uint32_t>(frames * 4));
  EXPECT_LE(off + dataSize, static_cast<int64_t>(file.size()));
  EXPECT_EQ(U32(file, 4), off + dataSize - 8);
  EXPECT_EQ(dataSize % 4, 0u);
  const std::vector<uint8_t> data = Pattern(block * 64, 10);
  for (uint32_t i = 0; i < dataSize; ++i) {
    ASSERT_EQ(file[static_cast<size_t>(off + i)], data[(i % (block * 64))]) << i;
  }
  std::string path = folder_ + "copy.wav";
  std::filesystem::copy_file(name, path);
  ProjektInfo* loaded = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->pi_Length, dataSize / 4);
}

// ---- overview worker ----------------------------------------------------------------------

TEST_F(DiskSampleTest, OverviewsAreBuiltOnceAndWaitWhileAProjectIsMade) {
  ProjektInfo* p = DiskWave("ov.wav", 50000, false);
  SampleInfo* s = GetProjektSample(p, 0);
  ProjektInfo* ram = Wave("ram.rap", 1000);
  SampleInfo* rs = GetProjektSample(ram, 0);
  ScheduleOverviewUpdate(ram, rs);
  EXPECT_FALSE(rs->si_Flags3 & kSiOverviewPending) << "memory samples are not marked";
  EnableOverviewWorker(true);
  const int64_t before = OverviewBuildsDone();
  {
    coretest::ScopedRuntimeFlag making(kRuntimeNoReaderData);
    ScheduleOverviewUpdate(p, s);
    ScheduleOverviewUpdate(nullptr, s);  // the project is found
    EXPECT_GT(GetPendingOverviewBytes(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(s->si_Flags3 & kSiOverviewPending) << "built while a project is being made";
    EXPECT_EQ(OverviewBuildsDone(), before);
  }
  for (int i = 0; i < 100 && (s->si_Flags3 & kSiOverviewPending); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(s->si_Flags3 & kSiOverviewPending);
  EXPECT_TRUE(s->si_Flags & kSiWaveFile) << "the mark is not a storage flag";
  EXPECT_EQ(OverviewBuildsDone(), before + 1);
  EXPECT_FALSE(p->pi_Flags & kPiOverviewInvalid);
  EnableOverviewWorker(false);
  EXPECT_TRUE(WaitOverviewWorkerEnd(2000));
}

// A file scheduled while the worker runs is built in the same run, and the
// run's progress range grows to hold it: the bar never passes its end.
TEST_F(DiskSampleTest, WorkScheduledDuringARunWidensItsProgressRange) {
  ProjektInfo* first = DiskWave("first.wav", 50000, false);
  ProjektInfo* second = DiskWave("second.wav", 70000, true);
  ASSERT_TRUE(first && second);
  SampleInfo* a = GetProjektSample(first, 0);
  SampleInfo* b = GetProjektSample(second, 0);
  const int64_t bytesA = a->si_Size * int64_t{a->si_Width};
  const int64_t bytesB = b->si_Size * int64_t{b->si_Width};
  platform::ScriptedUserBridge bridge;
  bridge.SetHasMainWindow(true);
  bridge.SetUiThreadToCurrent();  // the worker posts its progress
  std::mutex m;
  std::vector<int64_t> rangeEnds;
  bridge.OnPost([&](uint32_t msg, uintptr_t w, intptr_t l) {
    if (msg != kMsgProgressReporter) return;
    if (w == 1) {
      std::lock_guard<std::mutex> g(m);
      rangeEnds.push_back((*reinterpret_cast<std::shared_ptr<ProgressShared>*>(l))->end.load());
    }
    HandleProgressReporterMessage(w, l);
  });
  platform::UserBridge* old = platform::SetUserBridge(&bridge);
  std::atomic<bool> scheduled{false};
  SetOverviewRedrawHook([&](ProjektInfo* project) {
    // The second file arrives while the first run goes on.
    if (project == first && !scheduled.exchange(true)) ScheduleOverviewUpdate(second, b);
  });
  EnableOverviewWorker(true);
  ScheduleOverviewUpdate(first, a);
  // The worker runs at the lowest priority: on a loaded machine it may
  // wait long for its turn, so the waits are generous (they end as soon as
  // the work is done).
  for (int i = 0; i < 600 && (!scheduled.load() || (b->si_Flags3 & kSiOverviewPending)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EnableOverviewWorker(false);
  EXPECT_TRUE(WaitOverviewWorkerEnd(30000));
  SetOverviewRedrawHook(nullptr);
  platform::SetUserBridge(old);
  EXPECT_FALSE(b->si_Flags3 & kSiOverviewPending);
  std::lock_guard<std::mutex> g(m);
  ASSERT_FALSE(rangeEnds.empty());
  EXPECT_EQ(rangeEnds.front(), bytesA);
  EXPECT_NE(std::find(rangeEnds.begin(), rangeEnds.end(), bytesA + bytesB), rangeEnds.end())
      << "the run's range never grew to the second file";
}

// After a build the worker, running at the lowest priority, redraws the
// wave project and every arrangement that plays from it, and no other.
TEST_F(DiskSampleTest, AFinishedOverviewRedrawsTheArrangementsThatUseItsProject) {
  ProjektInfo* p = DiskWave("used.wav", 50000, false);
  SampleInfo* s = GetProjektSample(p, 0);
  ProjektInfo* user = Arrangement("user", 1);
  ProjektInfo* other = Arrangement("other", 1);
  ASSERT_NE(projecttest::PlaceObject(GetTrack(user, 0), p, 0, 1000), nullptr);
  std::mutex m;
  std::vector<ProjektInfo*> redrawn;
  SetOverviewRedrawHook([&](ProjektInfo* project) {
    std::lock_guard<std::mutex> g(m);
    redrawn.push_back(project);
  });
  EnableOverviewWorker(true);
  ScheduleOverviewUpdate(p, s);
  for (int i = 0; i < 100 && (s->si_Flags3 & kSiOverviewPending); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(s->si_Flags3 & kSiOverviewPending);
  EXPECT_TRUE(OverviewWorkerAtLowestPriority());
  EnableOverviewWorker(false);
  EXPECT_TRUE(WaitOverviewWorkerEnd(2000));
  SetOverviewRedrawHook(nullptr);
  std::lock_guard<std::mutex> g(m);
  EXPECT_NE(std::find(redrawn.begin(), redrawn.end(), p), redrawn.end());
  EXPECT_NE(std::find(redrawn.begin(), redrawn.end(), user), redrawn.end());
  EXPECT_EQ(std::find(redrawn.begin(), redrawn.end(), other), redrawn.end());
}


// A 16-bit stereo WAV of `frames` frames: in block b of 128 frames the left
// channel peaks at LeftPeak(b) in one frame and the right one dips to
// -RightPeak(b), every other value lying closer to 0.
int16_t LeftPeak(int64_t block) { return static_cast<int16_t>(100 + (block * 37) % 30000); }
int16_t RightPeak(int64_t block) { return static_cast<int16_t>(50 + (block * 53) % 30000); }

void WriteStereoWave(const std::string& path, int64_t frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    const int64_t b = i / 128, at = i % 128;
    v[static_cast<size_t>(2 * i)] = at == (b * 11) % 128 ? LeftPeak(b) : static_cast<int16_t>(at - 64);
    v[static_cast<size_t>(2 * i + 1)] = at == (b * 5) % 128 ? static_cast<int16_t>(-RightPeak(b)) : static_cast<int16_t>(at % 3);
  }
  const uint32_t bytes = static_cast<uint32_t>(v.size() * 2);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t x) { out.write(reinterpret_cast<const char*>(&x), 4); };
  auto u16 = [&](uint16_t x) { out.write(reinterpret_cast<const char*>(&x), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(v.data()), bytes);
}

std::vector<float> LevelValues(SampleInfo* level) {
  std::vector<float> out;
  VPointer* vp = CreateVPointer(level, 0, 0, level->si_Width, __FILE__, __LINE__, 0);
  if (vp == nullptr) return out;
  for (int64_t i = 0; i < level->si_Size; ++i) out.push_back(ReadVPointerSample(vp));
  FreeVPointer(vp, __FILE__, __LINE__);
  return out;
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  for (int i = 0; i < ms / 10 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A file too long for the overview to be built while it opens gets it from
// the worker, which builds it a stretch at a time: both levels hold every
// block's peak across the stretch borders and in the last, partial block.
TEST_F(DiskSampleTest, ALongFileGetsBothOverviewLevelsFromTheWorkerAcrossItsStretches) {
  const int64_t frames = kOverviewStepFrames * 2 + 128 * 128 * 20 + 77;
  std::string path = folder_ + "long.wav";
  WriteStereoWave(path, frames);
  ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = GetProjektSample(p, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->si_Peak, nullptr);
  ASSERT_GE(s->si_Size, kImmediateOverviewLimit) << "short enough to be built while it opens";
  EXPECT_TRUE(s->si_Flags3 & kSiOverviewPending);
  std::atomic<int> redraws{0};
  SetOverviewRedrawHook([&](ProjektInfo* project) { redraws += project == p; });
  EnableOverviewWorker(true);
  WakeOverviewWorker();
  EXPECT_TRUE(WaitUntil([&] { return !(s->si_Flags3 & kSiOverviewPending); }, 60000));
  EnableOverviewWorker(false);
  EXPECT_TRUE(WaitOverviewWorkerEnd(30000));
  SetOverviewRedrawHook(nullptr);
  EXPECT_GE(redraws.load(), 1);
  EXPECT_FALSE(p->pi_Flags & kPiOverviewInvalid);
  const int64_t blocks = (frames + 127) / 128;
  const std::vector<float> first = LevelValues(s->si_Peak);
  ASSERT_GE(static_cast<int64_t>(first.size()), blocks * 2);
  for (int64_t b = 0; b < blocks; ++b) {
    // The last block is short: its peak frame may lie beyond the end.
    if (b == blocks - 1) break;
    ASSERT_EQ(first[static_cast<size_t>(2 * b)], LeftPeak(b)) << "left, block " << b;
    ASSERT_EQ(first[static_cast<size_t>(2 * b + 1)], RightPeak(b)) << "right, block " << b;
  }
  ASSERT_NE(s->si_Peak->si_Peak, nullptr);
  const std::vector<float> second = LevelValues(s->si_Peak->si_Peak);
  const int64_t upper = (blocks + 127) / 128;
  ASSERT_GE(static_cast<int64_t>(second.size()), upper * 2);
  for (int64_t u = 0; u < upper; ++u) {
    float left = 0, right = 0;
    for (int64_t b = u * 128; b < std::min(blocks, (u + 1) * 128); ++b) {
      left = std::max(left, first[static_cast<size_t>(2 * b)]);
      right = std::max(right, first[static_cast<size_t>(2 * b + 1)]);
    }
    ASSERT_EQ(second[static_cast<size_t>(2 * u)], left) << "second level, left, " << u;
    ASSERT_EQ(second[static_cast<size_t>(2 * u + 1)], right) << "second level, right, " << u;
  }
}

// A view reads a sample whose overview is no longer pending as whole: the
// worker keeps the mark up between its stretches (watched as closely as a
// thread can, over many stretch borders), so that the first moment the mark
// is seen down every block of both levels holds its peak.
TEST_F(DiskSampleTest, AnOverviewIsNeverSeenDoneBetweenTheWorkersStretches) {
  const int64_t frames = kOverviewStepFrames * 12 + 77;
  for (int round = 0; round < 3; ++round) {
    // A file of its own each round: a closed file keeps its overview.
    std::string path = folder_ + "stretches" + std::to_string(round) + ".wav";
    WriteStereoWave(path, frames);
    ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(p, nullptr);
    SampleInfo* s = GetProjektSample(p, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->si_Flags3 & kSiOverviewPending);
    EnableOverviewWorker(true);
    WakeOverviewWorker();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((std::atomic_ref<uint32_t>(s->si_Flags3).load() & kSiOverviewPending) &&
           std::chrono::steady_clock::now() < until) {
    }
    // What the view would draw at that moment: the upper level's last entry
    // is built last.
    const std::vector<float> upper = LevelValues(s->si_Peak->si_Peak);
    const std::vector<float> first = LevelValues(s->si_Peak);
    EnableOverviewWorker(false);
    ASSERT_TRUE(WaitOverviewWorkerEnd(30000));
    const int64_t blocks = (frames + 127) / 128;
    ASSERT_GE(static_cast<int64_t>(first.size()), blocks * 2);
    for (int64_t b = 0; b + 1 < blocks; ++b) {
      ASSERT_EQ(first[static_cast<size_t>(2 * b)], LeftPeak(b)) << "round " << round << ", block " << b;
    }
    const int64_t last = (blocks - 2) / 128;
    ASSERT_GE(upper[static_cast<size_t>(2 * last)], LeftPeak(blocks - 2)) << "round " << round;
    EXPECT_EQ(DeleteProjekt(p), 1);
  }
}

// A file closed while the worker builds its overview: the close waits for
// the build to stop, so the worker never reads a freed sample (a sanitized
// build sees it), and the build does not count as done.
TEST_F(DiskSampleTest, ClosingAFileWhileItsOverviewIsBuiltStopsTheBuildFirst) {
  std::string path = folder_ + "closed.wav";
  WriteStereoWave(path, kOverviewStepFrames * 12);
  ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, false, nullptr, nullptr, "", false, 0, 0);
  ASSERT_NE(p, nullptr);
  SampleInfo* s = GetProjektSample(p, 0);
  const int64_t before = OverviewBuildsDone();
  EnableOverviewWorker(true);
  WakeOverviewWorker();
  ASSERT_TRUE(WaitUntil([&] { return (p->pi_StateFlags & kPiStateOverviewBusy) != 0; }, 30000))
      << "the worker never took the file up";
  ASSERT_TRUE(s->si_Flags3 & kSiOverviewPending) << "built before the close could meet it";
  EXPECT_EQ(DeleteProjekt(p), 1);
  // The worker goes on to nothing and ends.
  EnableOverviewWorker(false);
  EXPECT_TRUE(WaitOverviewWorkerEnd(30000));
  EXPECT_EQ(OverviewBuildsDone(), before);
}

}  // namespace
}  // namespace rx
