/*
 * Builds small wave files byte by byte, loads or checks them, and compares both the result and
 * what is left on disk. The tests share the project fixture, whose bridge supplies queued
 * requester answers and records the questions asked. An answer therefore has to be queued before
 * the call that may ask for it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/import/filecheck.h"
#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using namespace importtest;

class LoaderTest : public projecttest::ProjectTest {};

// Modification time in nanoseconds. If stat fails, the zeroed struct makes the result 0.
int64_t MTimeNs(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TEST_F(LoaderTest, WaveFileOpensInPlaceWithoutBeingWritten) {
  WavSpec s;
  s.channels = 2;
  // 1000 values over two channels give the 500 frames expected as pi_Length below.
  for (int i = 0; i < 1000; ++i) Put16(s.data, static_cast<uint32_t>(i * 3));
  std::vector<uint8_t> cue;
  Put32(cue, 1);
  // One cue point: id, position, chunk name, chunk start, block start and sample offset, after the
  // count written above.
  Put32(cue, 1); Put32(cue, 123); PutId(cue, "data"); Put32(cue, 0); Put32(cue, 0); Put32(cue, 123);
  PutChunk(s.after, "cue ", cue);
  const std::vector<uint8_t> bytes = BuildWav(s);
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    std::string path = TempPath(readOnly ? "inplace_ro.wav" : "inplace.wav");
    // A read-only file left at this path by an interrupted run would otherwise block the write.
    chmod(path.c_str(), 0644);
    WriteBytes(path, bytes);
    if (readOnly) chmod(path.c_str(), 0444);
    const int64_t before = MTimeNs(path);
    ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pi_Length, 500);
    SampleInfo* smp = GetProjektSample(p, 0);
    int16_t v[4];
    // Offset and length are in bytes: byte 200 is 16-bit value 100, stored as 100 * 3 = 300, and 8
    // bytes fill v.
    ASSERT_TRUE(ReadSampleValues(smp, 2 * 100, v, 8));
    EXPECT_EQ(v[0], 300);
    EXPECT_EQ(p->pi_MarkerCount[0], 1);
    EXPECT_EQ((p->pi_Flags & kPiNoWrite) == kPiNoWrite, readOnly);
    CloseProjekt(p, 0);
    EXPECT_EQ(ReadBytes(path), bytes);
    // Equal bytes alone would not reveal a rewrite with the same content; the time does.
    EXPECT_EQ(MTimeNs(path), before);
    chmod(path.c_str(), 0644);
  }
}

TEST_F(LoaderTest, InformationOnlyFillsTheRecord) {
  WavSpec s;
  s.data.assign(200, 0);
  std::string path = TempPath("info.wav");
  WriteBytes(path, BuildWav(s));
  const int before = SysBase->sb_ProjektCount;
  ProjektInfoRecord info;
  // With an info record passed, null is the expected return, so success shows only in the record's
  // fields.
  EXPECT_EQ(LoadHDProjekt(path, nullptr, 32, false, &info, nullptr, "", false, 0, 0), nullptr);
  EXPECT_EQ(info.length, 100);
  EXPECT_EQ(info.mode, 1);
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
}

TEST_F(LoaderTest, DamagedChannelFileIsRepairedOnlyWithConsent) {
  WavSpec s;
  s.channels = 2;
  s.data.assign(4000, 7);
  std::vector<uint8_t> bytes = BuildWav(s);
  const uint32_t claimed = 5000;  // 1000 bytes more than the file holds
  // Byte 40 is the data chunk's size field: 12 bytes of RIFF header, 24 of format chunk, 4 of
  // chunk id.
  std::memcpy(&bytes[40], &claimed, 4);
  const std::string path = TempPath("damaged.wav");
  WriteBytes(path, bytes);
  const ChannelFileVerdict v = CheckChannelFile(path);
  EXPECT_TRUE(v.opened);
  EXPECT_TRUE(v.sizeTooLarge);
  EXPECT_EQ(v.trueDataSize, 4000);
  EXPECT_EQ(ReadBytes(path), bytes);  // looking changed nothing

  struct Case {
    int button;
    int result;
    uint32_t size;
  };
  // Only button 0 changes the header, to the 4000 bytes present; 1 and 2 leave 5000 and differ in
  // the result. The file is written anew for each case so that no case sees an earlier repair.
  for (const Case c : {Case{1, 0, 5000}, Case{2, 2, 5000}, Case{0, 1, 4000}}) {
    SCOPED_TRACE(c.button);
    WriteBytes(path, bytes);
    bridge_->bridge.QueueRequesterAnswer(c.button);
    EXPECT_EQ(CheckAndRepairChannelFiles(TempPath("damaged.HDP"), path, 2), c.result);
    const std::vector<uint8_t> now = ReadBytes(path);
    uint32_t size;
    std::memcpy(&size, &now[40], 4);
    EXPECT_EQ(size, c.size);
  }
  // Block align rounds the true size down.
  bytes.push_back(1);
  bytes.push_back(2);
  WriteBytes(path, bytes);
  // 4002 bytes now follow the header; with 4-byte stereo frames that rounds down to 4000.
  EXPECT_EQ(CheckChannelFile(path).trueDataSize, 4000);
  // A sound file asks nothing.
  WriteBytes(path, BuildWav(s));
  // Drops the questions recorded by the cases above, so the emptiness check covers the next call
  // alone.
  bridge_->bridge.ClearQuestions();
  EXPECT_EQ(CheckAndRepairChannelFiles(TempPath("damaged.HDP"), path, 2), 1);
  EXPECT_TRUE(bridge_->bridge.Questions().empty());
  // Three channels are always damaged.
  bridge_->bridge.QueueRequesterAnswer(1);
  EXPECT_EQ(CheckAndRepairChannelFiles(TempPath("damaged.HDP"), path, 3), 0);
}

TEST_F(LoaderTest, LoadedFileBecomesAnObject) {
  WavSpec s;
  s.data.assign(2000, 0);
  std::string path = TempPath("obj.wav");
  WriteBytes(path, BuildWav(s));
  ProjektInfo* arr = Arrangement("arr", 2);
  ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, false, nullptr, arr, "", true, 0, 0);
  ASSERT_NE(p, nullptr);
  int objects = 0;
  // Sums over all samples of the arrangement, so the test does not depend on which list entry
  // received the object.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t)) {
    objects += t->si_ObjectCount;
  }
  EXPECT_EQ(objects, 1);
}

}  // namespace
}  // namespace rx
