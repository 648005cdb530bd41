// Copies between samples, page reloads from the project file, extra chunks
// behind the data of wave files, recent folders and the deletion of wave
// projects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/import/sampledata.h"
#include "engine/import/wavechunks.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_copyrange.h"
#include "engine/playback/dither.h"
#include "engine/services/storage_recentfolders.h"
#include "engine/storage/cursor.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/projektprobe.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/tests/core_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

// Counts 16-bit values, not bytes, in one cache page. Tests build their sizes from it so that a
// run is sure to cross page borders whatever the page size is.
constexpr int64_t kValuesPerPage16 = SamplePageSize / 2;

// mkdtemp replaces the X characters in place, so it needs the string's own writable buffer. The
// result ends in a slash in both cases, because callers simply append a file name to it.
std::string MakeTempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string pattern = std::string(t != nullptr && *t ? t : "/tmp") + "/copyXXXXXX";
  char* made = ::mkdtemp(pattern.data());
  return made != nullptr ? std::string(made) + "/" : std::string("/tmp/");
}

// Replaces the contents of an existing file, which lets a test write the same project file twice.
// A failed open ends only this helper: ASSERT returns from the function it stands in, and the
// calling test runs on.
void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A file that cannot be opened reads as an empty string, so callers check the size before they
// look at offsets inside it.
std::string ReadAll(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Builds the bytes by shifting, least significant first, so the result does not depend on the
// host's byte order: 1000 (0x3E8) gives E8 03 00 00.
std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Reads back what Le32 writes. Each byte passes through uint8_t first; where char is signed, a
// byte of 0x80 or more would otherwise spread its sign over the higher bytes. The caller must make
// sure that four bytes exist from the offset on.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Gives each test a running system base, a temporary folder and samples that are deleted for it. A
// test which links a sample into a list or to another sample by hand has to undo that before it
// returns, since the deletion happens later, in TearDown.
class SampleFixture : public ::testing::Test {
 protected:
  // Dithering is switched off so that conversions between widths give exact values that can be
  // compared with ==. The run flag is global and may have been cleared by a stopped run, so it is
  // set again for each test.
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    SetPageLimit(15);
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    dir_ = MakeTempDir();
    ProcessRunFlag.store(1);
  }
  // The samples go first, while the system base they were created under still exists.
  void TearDown() override {
    for (SampleInfo* s : samples_) DeleteSample(nullptr, s, 0);
    FreeSystemBase();
  }

  // Samples are mono, so frames and values are the same number here. An empty name is passed on
  // without the folder, as the memory samples use it; disk samples also get the wave file flag.
  // Only a sample that was really created is remembered for deletion, and the caller has to check
  // for null.
  SampleInfo* Sample(const std::string& name, int64_t values, int bits, uint32_t storage) {
    SampleRequest req;
    req.frames = values;
    req.bits = bits;
    req.flags = storage | kSiMono | ((storage & kSiDisk) ? kSiWaveFile : 0);
    SampleInfo* s = CreateSample(nullptr, req, name.empty() ? "" : dir_ + name, 1);
    if (s != nullptr) samples_.push_back(s);
    return s;
  }

  // One cursor is created at value 0 and moves on by one value with each write. The values may
  // still be only in cached pages afterwards; a test that needs them in the file calls
  // WriteAllPagesForSI.
  static void Fill(SampleInfo* s, float (*value)(int64_t)) {
    VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
    ASSERT_NE(vp, nullptr);
    for (int64_t i = 0; i < s->si_Size; ++i) WriteVPointerSample(vp, value(i));
    FreeVPointer(vp, __FILE__, __LINE__);
  }

  // Reads through the cache with one advancing cursor. Without a cursor the result is empty, so a
  // test that indexes into it should compare the size first.
  static std::vector<float> Values(SampleInfo* s) {
    std::vector<float> out;
    VPointer* vp = CreateVPointerAuto(s, 0, 0, __FILE__, __LINE__, 0);
    if (vp == nullptr) return out;
    for (int64_t i = 0; i < s->si_Size; ++i) out.push_back(ReadVPointerSample(vp));
    FreeVPointer(vp, __FILE__, __LINE__);
    return out;
  }

  std::string dir_;
  std::vector<SampleInfo*> samples_;
};

// Runs from -15000 to 15010 and starts again at 30011, so it stays inside the 16-bit range. These
// are whole numbers that a float holds exactly, which allows the tests to compare with != and no
// tolerance.
float Ramp(int64_t i) { return static_cast<float>(i % 30011 - 15000); }
float Cycle(int64_t i) { return static_cast<float>(i % 1000); }

// ---- CopySampleRange ------------------------------------------------------------------

using StorageCopyTest = SampleFixture;

// The source starts at 50 and the destination at 7, so the two sides reach their page borders at
// different moments and the copy has to split its run at both.
TEST_F(StorageCopyTest, ARunAcrossThreePagesAtOtherOffsetsCopiesEveryValue) {
  SampleInfo* src = Sample("src.wav", 3 * kValuesPerPage16 + 100, 16, kSiDisk);
  SampleInfo* dst = Sample("dst.wav", 3 * kValuesPerPage16 + 100, 16, kSiDisk);
  ASSERT_TRUE(src && dst);
  Fill(src, Ramp);
  // The longest run the source can give from value 50. In the destination it ends at 7 + count,
  // which is 43 values before the end.
  const int64_t count = src->si_Size - 50;
  ASSERT_EQ(CopySampleRange(dst, src, 7, 50, count, kCuttingTextId, 0), 1);
  ASSERT_EQ(WriteAllPagesForSI(nullptr, dst, 1), 1);
  const std::vector<float> got = Values(dst);
  ASSERT_EQ(static_cast<int64_t>(got.size()), dst->si_Size);
  int64_t wrong = 0;
  // Mismatches are added up and checked once, so a broken copy gives one failure instead of one
  // for each of many thousands of values. The size check above keeps the unchecked indexing in
  // bounds.
  for (int64_t i = 0; i < count; ++i) wrong += got[static_cast<size_t>(7 + i)] != Ramp(50 + i);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(got[0], 0.0f);  // before the run nothing changed
}

// A page of the source or of the destination cannot be read (nor on the
// loader's second try) part of the way through a copy, a move inside one
// sample or an exchange over several pages, at each read in turn: the run
// stops there and says so, the values it counted are in place, and nothing
// after them changed in the files (no silence of the unreadable page).
TEST_F(StorageCopyTest, AnUnreadablePageStopsTheRunBeforeItsSilenceIsCopied) {
  enum Kind { kCopy, kMove, kSwap };
  const int64_t size = 3 * kValuesPerPage16 + 100;
  // More than a page, so that a value's old and new places in the move lie on different pages.
  const int64_t shift = kValuesPerPage16 + 1000;
  for (const Kind kind : {kCopy, kMove, kSwap}) {
    SCOPED_TRACE(kind == kCopy ? "copy" : kind == kMove ? "move" : "exchange");
    int failures = 0, hit = 1;
    // Each round lets one more read through before the fault strikes. The loop ends with the first
    // round in which no read was left to fail; hit starts at 1 only to enter it, and 30 is a bound
    // in case that round never comes.
    for (int passing = 0; hit > 0 && passing < 30; ++passing) {
      SCOPED_TRACE(testing::Message() << "reads passing " << passing);
      // The samples of earlier rounds live until TearDown, so each round needs file names of its
      // own.
      const std::string tag = std::to_string(kind) + "_" + std::to_string(passing);
      SampleInfo* a = Sample("a" + tag + ".wav", size, 16, kSiDisk);
      // A move works inside one sample, so b is the same pointer as a. The loops over {a, b} below
      // then handle it twice, and the second pass must succeed with nothing left to do.
      SampleInfo* b = kind == kMove ? a : Sample("b" + tag + ".wav", size, 16, kSiDisk);
      ASSERT_TRUE(a && b);
      Fill(a, Ramp);
      if (b != a) Fill(b, Cycle);
      // The pages are written and then dropped, so that the run has to load them from the files.
      // Pages still in the cache would be used without a read, and the fault would have nothing to
      // hit.
      for (SampleInfo* s : {a, b}) {
        ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
        ASSERT_EQ(FreeAllPagesForSI(s), 1);
      }
      int64_t done = 0, count = 0;
      int result = 0;
      {
        coretest::ScopedBridge quiet;
        // Two reads in a row fail, the first try and the loader's retry. With passing 0 that is
        // the very first page load; with passing 3 three reads succeed before it. The fault ends
        // with this block, so the checks below read normally.
        platform::ScopedPassingReadFault fault(passing, 2);
        switch (kind) {
          case kCopy:
            count = size - 50;
            result = CopySampleRangeCounted(b, a, 7, 50, count, kCuttingTextId, 0, &done);
            break;
          case kMove:
            count = size - shift;
            result = CopySampleRangeCounted(a, a, 0, shift, count, kCuttingTextId, 0, &done);
            break;
          case kSwap:
            count = size;
            result = SwapSampleValuesCounted(a, 0, b, 0, count, kCuttingTextId, &done);
            break;
        }
        // Taken while the fault object is still alive; it decides whether another round follows.
        hit = platform::ReadFaultsHit();
      }
      // The result and the counter have to agree: success means the full count, and a stopped run
      // must have counted fewer values than were asked for.
      if (result == 1) {
        EXPECT_EQ(done, count);
      } else {
        ++failures;
        EXPECT_LT(done, count);
      }
      // Whatever the run left in the cache goes to the files and is dropped, so Values shows what
      // the files hold and not what the cache remembers.
      for (SampleInfo* s : {a, b}) {
        ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
        ASSERT_EQ(FreeAllPagesForSI(s), 1);
      }
      const std::vector<float> va = Values(a);
      const std::vector<float> vb = Values(b);
      int64_t wrong = 0;
      for (int64_t i = 0; i < size; ++i) {
        const auto at = static_cast<size_t>(i);
        switch (kind) {
          case kCopy:
            // With done = 100, places 7 to 106 must hold Ramp(50) to Ramp(149), and all others
            // their old Cycle values.
            wrong += vb[at] != (i >= 7 && i < 7 + done ? Ramp(i - 7 + 50) : Cycle(i));
            break;
          case kMove:
            // The move goes towards the start, so the values from done on, including the tail that
            // no value is moved into, must still be the original ramp.
            wrong += va[at] != (i < done ? Ramp(i + shift) : Ramp(i));
            break;
          case kSwap:
            // An exchange must stop at the same value on both sides. If one side were a value
            // ahead, that value would exist twice and the other one would be lost.
            wrong += va[at] != (i < done ? Cycle(i) : Ramp(i));
            wrong += vb[at] != (i < done ? Ramp(i) : Cycle(i));
            break;
        }
      }
      EXPECT_EQ(wrong, 0) << "stopped after " << done << " of " << count;
    }
    // Shows that the loop ended because a whole run got by without a failing read, and not because
    // it reached the bound of 30 rounds.
    EXPECT_EQ(hit, 0) << "the run ran out of reads to fail";
    EXPECT_GE(failures, 2) << "a page of either side fails the run";
  }
}

TEST_F(StorageCopyTest, EmptyAndOverlongRuns) {
  SampleInfo* src = Sample("", 1000, 16, kSiRam);
  SampleInfo* dst = Sample("", 100, 16, kSiRam);
  ASSERT_TRUE(src && dst);
  Fill(src, Cycle);
  Fill(dst, [](int64_t) { return -7.0f; });
  // A run of no values counts as a success and leaves the destination alone.
  EXPECT_EQ(CopySampleRange(dst, src, 0, 0, 0, kCuttingTextId, 0), 1);
  EXPECT_EQ(Values(dst)[0], -7.0f);
  // A run that would pass the destination's end is shortened to fit.
  EXPECT_EQ(CopySampleRange(dst, src, 40, 500, 900, kCuttingTextId, 0), 1);
  const std::vector<float> got = Values(dst);
  EXPECT_EQ(got[39], -7.0f);
  // Only 100 - 40 = 60 of the 900 values fit, so source values 500 to 559 land on places 40 to 99.
  // The destination must not grow to take the rest.
  EXPECT_EQ(got[40], 500.0f);
  EXPECT_EQ(got[99], 559.0f);
  EXPECT_EQ(dst->si_Size, 100);
}

TEST_F(StorageCopyTest, DifferentWidthsConvertThroughTheSixteenBitScale) {
  struct Case {
    int fromBits, toBits;
    float in, out;
  };
  // 32-bit values are floats with full scale at 1.0, so 16384 / 32768 gives 0.5. One 8-bit step is
  // 256 steps of 16 bits, so -2 becomes -512. From 32 to 8 bits, -0.5 is -16384 on the 16-bit
  // scale, and divided by 256 that is -64.
  const Case cases[] = {{16, 32, 16384.0f, 0.5f}, {8, 16, -2.0f, -512.0f}, {32, 8, -0.5f, -64.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromBits << " -> " << c.toBits);
    SampleInfo* src = Sample("", 10, c.fromBits, kSiRam);
    SampleInfo* dst = Sample("", 10, c.toBits, kSiRam);
    ASSERT_TRUE(src && dst);
    VPointer* vp = CreateVPointerAuto(src, 3, kCursorWrite, __FILE__, __LINE__, 0);
    WriteVPointerSample(vp, c.in);
    FreeVPointer(vp, __FILE__, __LINE__);
    ASSERT_EQ(CopySampleRange(dst, src, 0, 0, 10, kCuttingTextId, 0), 1);
    EXPECT_EQ(Values(dst)[3], c.out);
  }
}

// The run is 1000 values longer than the shift, so the end of one range is the start of the other.
// Moving up, a plain front-to-back copy would overwrite those values before reading them; moving
// down, a back-to-front copy would. Both directions must give the original values.
TEST_F(StorageCopyTest, OverlappingMovesInsideOneSampleRepeatNothing) {
  for (int direction : {+1, -1}) {
    SCOPED_TRACE(direction);
    SampleInfo* s = Sample(direction > 0 ? "up.wav" : "down.wav", 2 * kValuesPerPage16 + 3000, 16,
                           kSiDisk);
    ASSERT_NE(s, nullptr);
    Fill(s, Cycle);
    const int64_t shift = kValuesPerPage16 + 1000;  // more than a page
    const int64_t count = s->si_Size - shift;
    const int64_t to = direction > 0 ? shift : 0;
    const int64_t from = direction > 0 ? 0 : shift;
    ASSERT_EQ(CopySampleRange(s, s, to, from, count, kCuttingTextId, 0), 1);
    const std::vector<float> got = Values(s);
    int64_t wrong = 0;
    for (int64_t i = 0; i < count; ++i) wrong += got[static_cast<size_t>(to + i)] != Cycle(from + i);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(StorageCopyTest, AStoppedRunReportsIt) {
  SampleInfo* src = Sample("", 4 * kValuesPerPage16, 16, kSiRam);
  SampleInfo* dst = Sample("", 4 * kValuesPerPage16, 16, kSiRam);
  ASSERT_TRUE(src && dst);
  AbortAllowed.store(1);  // an operation around the copy owns the run
  // A cleared run flag is the request to stop. The copy must return 0 for it and not report the
  // run as finished.
  ProcessRunFlag.store(0);
  EXPECT_EQ(CopySampleRange(dst, src, 0, 0, src->si_Size, kCuttingTextId, 0), 0);
  // Both flags are global. SetUp sets only the run flag again, so AbortAllowed would stay on for
  // later tests if it were not put back here.
  AbortAllowed.store(0);
  ProcessRunFlag.store(1);
  EXPECT_EQ(CopySampleRange(dst, src, 0, 0, src->si_Size, kCuttingTextId, 0), 1);
}

TEST_F(StorageCopyTest, CopySampleDataOfAWaveProjectCopiesTheWholeTrack) {
  SampleInfo* src = Sample("", 5000, 16, kSiRam);
  SampleInfo* dst = Sample("", 5000, 16, kSiRam);
  ASSERT_TRUE(src && dst);
  Fill(src, Cycle);
  ProjektInfo project{};
  project.pi_Kind = kProjektWave;
  project.pi_Length = 5000;
  EXPECT_EQ(CopySampleData(&project, dst, src), 1);
  EXPECT_EQ(Values(dst), Values(src));
  // Without a project the call reports failure, even though both samples are valid.
  EXPECT_EQ(CopySampleData(nullptr, dst, src), 0);
}

// ---- the project-file probe and ReloadProjektPages ------------------------------------

std::string ProjectFile(const char* headerId, const std::string& body) {
  // The inner part is the form type, a four-character chunk id, the body's size and the body. The
  // outer RIFF size counts all of that but not its own eight bytes: a body of 824 bytes gives 836
  // in a file of 844.
  std::string form = std::string("WOLB") + headerId + Le32(static_cast<uint32_t>(body.size())) + body;
  return "RIFF" + Le32(static_cast<uint32_t>(form.size())) + form;
}

// Sets only the fields the tests ask for: the length in eight bytes at 0, the channels at 8, the
// bits at 12 and the sample file name at 40. The name is copied without its terminator and ended
// by the zero fill, so it must be shorter than the 784 bytes left there.
std::string WaveHeaderBody(int64_t length, int channels, const char* sampleFile) {
  std::string body(824, '\0');
  for (int i = 0; i < 8; ++i) body[i] = static_cast<char>(static_cast<uint64_t>(length) >> (8 * i));
  body.replace(8, 4, Le32(static_cast<uint32_t>(channels)));
  body.replace(12, 4, Le32(16));
  std::memcpy(&body[40], sampleFile, std::strlen(sampleFile));
  return body;
}

using StorageProbeTest = SampleFixture;

TEST_F(StorageProbeTest, TheFirstHeaderChunkAnswersWhatIsAsked) {
  // The length needs more than 32 bits, so a probe that read only the lower four bytes would
  // answer 0x34567890 and fail.
  WriteBytes(dir_ + "a.HDP", ProjectFile("SHDP", WaveHeaderBody(0x1234567890LL, 2, "take.wav")));
  std::string vipBody(416, '\0');
  vipBody.replace(8, 4, Le32(5));
  WriteBytes(dir_ + "b.VIP", ProjectFile("SVIP", vipBody));
  WriteBytes(dir_ + "c.wav", "RIFF\4\0\0\0WAVE");
  struct Case {
    const char* file;
    int what;
    int64_t expected;
  };
  const Case cases[] = {
      {"a.HDP", kProbeChannels, 2},    {"a.HDP", kProbeLegacyBits, 16},
      {"a.HDP", kProbeLength, 0x1234567890LL}, {"b.VIP", kProbeChannels, 5},
      {"b.VIP", kProbeLength, 0},      {"c.wav", kProbeChannels, 0},
      {"missing.HDP", kProbeLength, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.what);
    EXPECT_EQ(ProbeProjektFileHeader(dir_ + c.file, c.what), c.expected);
  }
  // The stored sample file name comes back through the optional last argument, whichever value is
  // asked for.
  std::string stored;
  ProbeProjektFileHeader(dir_ + "a.HDP", kProbeLength, &stored);
  EXPECT_EQ(stored, "take.wav");
}

TEST_F(StorageProbeTest, ReloadProjektPagesTakesTheStoredLength) {
  SampleInfo* s = Sample("proj.wav", 1000, 16, kSiDisk);
  ASSERT_NE(s, nullptr);
  ProjektInfo project{};
  project.pi_Kind = kProjektWave;
  ListInit(&project.pi_Samples, &project.pi_Mode);
  ListAddTail(&project.pi_Samples, &s->node, &project.pi_Mode, 0);
  // Folder and name together must spell the path that WriteBytes uses below; the folder already
  // ends in its slash.
  std::snprintf(project.pi_Folder, sizeof project.pi_Folder, "%s", dir_.c_str());
  std::snprintf(project.pi_Name, sizeof project.pi_Name, "proj.HDP");

  // No file, or no length in it: nothing changes.
  EXPECT_EQ(ReloadProjektPages(&project), 0);
  EXPECT_EQ(s->si_Size, 1000);
  WriteBytes(dir_ + "proj.HDP", ProjectFile("SHDP", WaveHeaderBody(0, 1, "")));
  EXPECT_EQ(ReloadProjektPages(&project), 0);
  EXPECT_EQ(s->si_Size, 1000);

  WriteBytes(dir_ + "proj.HDP", ProjectFile("SHDP", WaveHeaderBody(600, 1, "proj.wav")));
  EXPECT_EQ(ReloadProjektPages(&project), 600);
  EXPECT_EQ(s->si_Size, 600);
  // The project lives on the stack while the sample is deleted later in TearDown, so the sample
  // has to leave the list before the project is gone.
  ListRemove(&s->node, &project.pi_Mode, 0);
}

// The overview read again with the stored length has an entry per channel
// for every block of 128 frames begun, as a new project's has: a last
// block cut short keeps its entries, in pairs for a stereo track, and the
// level above, kept in memory only, is made again from what was read.
TEST_F(StorageProbeTest, ReloadProjektPagesKeepsTheOverviewsLastPartBlock) {
  struct Case {
    int channels;
    int64_t frames;   // stored length
    int64_t entries;  // overview values afterwards
  };
  // 600 frames begin 5 blocks of 128, so there are 5 entries, or 10 for stereo. 640 is exactly 5
  // blocks and must not gain a sixth. 129 frames begin a second block, which makes 2 x 2 = 4, and
  // a single frame still has its entry.
  const Case cases[] = {{1, 600, 5}, {2, 600, 10}, {1, 640, 5}, {2, 129, 4}, {1, 1, 1}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " x " << c.frames);
    const std::string name = "p" + std::to_string(n++);
    SampleInfo* s = Sample(name + ".wav", 2000, 16, kSiDisk);
    SampleInfo* peak = Sample(name + ".peak", 32, 16, kSiDisk);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(peak, nullptr);
    // The level above lives in memory; it starts with entries of nothing.
    SampleInfo* upper = Sample("", 8, 16, kSiRam);
    ASSERT_NE(upper, nullptr);
    // Sample makes everything mono. The channel count is set afterwards on all three levels, which
    // must agree because their values are interleaved by channel.
    s->si_Channels = peak->si_Channels = upper->si_Channels = c.channels;
    s->si_Peak = peak;
    peak->si_Peak = upper;
    std::vector<int16_t> stored(32);
    // The entries rise from 100 to 410, so the largest one of a channel is its last one read.
    // Dropping the part block at the end would therefore show in the level above.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<int16_t>(100 + 10 * i);
    ASSERT_TRUE(WriteSampleValues(peak, 0, stored.data(), 64));
    ASSERT_EQ(WriteAllPagesForSI(nullptr, peak, 0), 1);
    ProjektInfo project{};
    project.pi_Kind = kProjektWave;
    ListInit(&project.pi_Samples, &project.pi_Mode);
    ListAddTail(&project.pi_Samples, &s->node, &project.pi_Mode, 0);
    std::snprintf(project.pi_Folder, sizeof project.pi_Folder, "%s", dir_.c_str());
    std::snprintf(project.pi_Name, sizeof project.pi_Name, "%s.HDP", name.c_str());
    WriteBytes(dir_ + name + ".HDP",
               ProjectFile("SHDP", WaveHeaderBody(c.frames, c.channels, (name + ".wav").c_str())));
    EXPECT_EQ(ReloadProjektPages(&project), c.frames);
    // si_Size counts values over all channels: 600 stereo frames are 1200 values.
    EXPECT_EQ(s->si_Size, c.frames * c.channels);
    EXPECT_EQ(peak->si_Size, c.entries);
    // The level above follows, its last block begun kept too: per channel
    // the largest of the entries read again.
    ASSERT_EQ(upper->si_Size, c.channels) << "the upper level";
    for (int ch = 0; ch < c.channels; ++ch) {
      int16_t want = 0;
      // For 129 stereo frames the four entries are 100, 110, 120 and 130, so the first channel
      // wants 120 and the second 130.
      for (int64_t i = ch; i < c.entries; i += c.channels) want = std::max(want, stored[static_cast<size_t>(i)]);
      int16_t got = 0;
      ASSERT_TRUE(ReadSampleValues(upper, ch * 2, &got, 2));
      EXPECT_EQ(got, want) << "channel " << ch;
    }
    // All three samples are in samples_ and are deleted one by one, so the links between them are
    // cut first.
    peak->si_Peak = nullptr;
    s->si_Peak = nullptr;
    ListRemove(&s->node, &project.pi_Mode, 0);
  }
}

// ---- extra chunks behind the data ----------------------------------------------------

class StorageChunkTest : public SampleFixture {
 protected:
  // The project needs this state flag for the kept chunks to be written at all; a test below
  // clears it to show that.
  void SetUp() override {
    SampleFixture::SetUp();
    project_.pi_Kind = kProjektWave;
    project_.pi_StateFlags = kPiStateExtraChunks;
  }
  // "smpl" (4 bytes) and "cust" (3 bytes and its pad byte), as read from a file.
  static std::string Extras() { return std::string("smpl\4\0\0\0abcdcust\3\0\0\0xyz\0", 24); }
  // Puts a block into the sample's file info as if it had been read from a file. It is allocated
  // with the engine's own allocator, and the size is set first because the allocation and the
  // header update both go by it. The sample needs a file extension, so it must be a disk sample.
  static void Keep(SampleInfo* s, const std::string& block) {
    SampleFileInfo* fi = s->si_Extension;
    fi->sfi_ExtraChunkSize = static_cast<int32_t>(block.size());
    fi->sfi_ExtraChunks = static_cast<uint8_t*>(MyGlobalAllocMemPtr(fi->sfi_ExtraChunkSize, mem::kWorkBuffer));
    std::memcpy(fi->sfi_ExtraChunks, block.data(), block.size());
  }
  ProjektInfo project_{};
};

TEST_F(StorageChunkTest, ExtraChunksFollowTheDataAndTheFormEndsTheFile) {
  SampleInfo* s = Sample("x.wav", 1001, 8, kSiDisk);  // odd data: a pad byte follows
  ASSERT_NE(s, nullptr);
  Keep(s, Extras());
  ASSERT_EQ(UpdateSampleFileHeader(s, &project_, -1), 1);
  std::string file = ReadAll(dir_ + "x.wav");
  // Header 44, data 1001, one pad byte and 24 bytes of chunks make 1070. The RIFF size is 1062 and
  // includes the pad byte, while the data size at offset 40 stays 1001.
  ASSERT_EQ(file.size(), 44u + 1001 + 1 + 24);
  EXPECT_EQ(U32(file, 4), file.size() - 8);
  EXPECT_EQ(U32(file, 40), 1001u);
  EXPECT_EQ(file.substr(44 + 1002), Extras());

  // The reader side finds them in the written form.
  MmioHandle h = MyOpen(dir_ + "x.wav", kMmioRead, false);
  ASSERT_NE(h, nullptr);
  int64_t size = 0;
  EXPECT_TRUE(FindWaveChunk(h, MakeFourCC("cust"), &size, false));
  EXPECT_EQ(size, 3);
  MyClose(h);

  // After shrinking they move with the data end; nothing stale stays behind.
  ASSERT_EQ(SetSampleSize(s, 500, 0, 0), 1);
  ASSERT_EQ(UpdateSampleFileHeader(s, &project_, -1), 1);
  file = ReadAll(dir_ + "x.wav");
  // 500 is even, so there is no pad byte now and the chunks start at 544. A file that had not been
  // cut would be longer and keep parts of the old block at its end.
  ASSERT_EQ(file.size(), 44u + 500 + 24);
  EXPECT_EQ(U32(file, 4), file.size() - 8);
  EXPECT_EQ(file.substr(544), Extras());
}

TEST_F(StorageChunkTest, ASplitFileKeepsThemBehindTheDataOfItsFirstFile) {
  // As 16-bit values this is 1024 bytes more than one file may hold, so exactly those 1024 bytes
  // go into a second file, big.W01. sfi_Parts counts the files after the first one.
  SampleInfo* s = Sample("big.wav", (LargeWaveMaxPartBytes + 1024) / 2, 16, kSiDisk);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->si_Extension->sfi_Parts, 1);
  Keep(s, Extras());
  ASSERT_EQ(UpdateSampleFileHeader(s, &project_, -1), 1);
  const int64_t formEnd = 44 + LargeWaveMaxPartBytes + 24;
  EXPECT_EQ(GetFileSize64(dir_ + "big.wav"), formEnd);
  const std::string head = ReadAll(dir_ + "big.W01").substr(0, 44);
  EXPECT_EQ(U32(head, 40), 1024u);  // the part is a WAVE file of its own data only
  // Only the header and the last 24 bytes are read, since ReadAll would pull the whole full-size
  // part into memory.
  FILE* f = std::fopen((dir_ + "big.wav").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string first(44, '\0');
  ASSERT_EQ(std::fread(first.data(), 1, 44, f), 44u);
  std::string tail(24, '\0');
  ASSERT_EQ(::fseeko(f, 44 + LargeWaveMaxPartBytes, SEEK_SET), 0);
  ASSERT_EQ(std::fread(tail.data(), 1, 24, f), 24u);
  std::fclose(f);
  EXPECT_EQ(U32(first, 4), static_cast<uint32_t>(formEnd - 8));
  EXPECT_EQ(tail, Extras());
}

TEST_F(StorageChunkTest, WithoutTheProjectFlagNoChunksAreWritten) {
  SampleInfo* s = Sample("y.wav", 100, 16, kSiDisk);
  ASSERT_NE(s, nullptr);
  Keep(s, Extras());
  // The sample still holds its chunks; only the project's flag decides. The file is then just 44 +
  // 200 bytes, with a RIFF size of 236.
  project_.pi_StateFlags = 0;
  ASSERT_EQ(UpdateSampleFileHeader(s, &project_, -1), 1);
  const std::string file = ReadAll(dir_ + "y.wav");
  EXPECT_EQ(file.size(), 44u + 200);
  EXPECT_EQ(U32(file, 4), 36u + 200);
}

// The header of such a file is not the usual 44 bytes, so writing the standard one over it would
// destroy the LIST chunk and the start of the data. Only the sizes may be updated in place.
TEST_F(StorageChunkTest, AFileWithChunksBeforeItsDataKeepsThemWhenItsHeaderIsUpdated) {
  const std::string list = std::string("LIST") + Le32(10) + std::string("INFOISFT\2\0", 10);
  const std::string fmt = std::string("fmt ") + Le32(16) + std::string("\1\0\1\0", 4) +
                          Le32(44100) + Le32(88200) + std::string("\2\0\x10\0", 4);
  const std::string data = std::string("data") + Le32(200) + std::string(200, '\0');
  const std::string tail = std::string("LIST") + Le32(4) + "INFO";
  const std::string form = "WAVE" + list + fmt + data + tail;
  WriteBytes(dir_ + "user.wav", "RIFF" + Le32(static_cast<uint32_t>(form.size())) + form);
  SampleInfo* s = Sample("user.wav", 100, 16, kSiDisk | kSiOpenExisting);
  ASSERT_NE(s, nullptr);
  // 12 bytes of RIFF head, 18 of LIST, 24 of fmt and the 8-byte head of the data chunk put the
  // first value at offset 62, and the data size field four bytes before it at 58.
  ASSERT_EQ(s->si_Extension->sfi_DataOffset, 12 + 18 + 24 + 8);
  VPointer* vp = CreateVPointerAuto(s, 0, kCursorWrite, __FILE__, __LINE__, 0);
  WriteVPointerSample(vp, 0x1234);
  FreeVPointer(vp, __FILE__, __LINE__);
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);
  const std::string file = ReadAll(dir_ + "user.wav");
  EXPECT_EQ(file.substr(12, list.size()), list);
  EXPECT_EQ(file.substr(30, 8), fmt.substr(0, 8));
  EXPECT_EQ(U32(file, 58), 200u);
  // Four bytes hold two 16-bit values; the mask keeps the first, which is the one written above.
  EXPECT_EQ(U32(file, 62) & 0xFFFF, 0x1234u);
  EXPECT_EQ(U32(file, 4), file.size() - 8);  // the chunk behind the data stays in the form
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
}

// ---- recent folders -------------------------------------------------------------------

class StorageRecentFolderTest : public SampleFixture {
 protected:
  // The list of folders is shared by the whole program, so it is emptied before and after each
  // test to keep one test's folders out of the next.
  void SetUp() override {
    SampleFixture::SetUp();
    ClearRecentFolders();
  }
  void TearDown() override {
    ClearRecentFolders();
    SampleFixture::TearDown();
  }
};

TEST_F(StorageRecentFolderTest, NewestFirstWithoutDuplicatesAndAtMostSixteen) {
  // Twenty folders are added and sixteen stay, so /f0 to /f3 drop out and /f4 is the oldest left.
  // The empty name added next must not take a place.
  for (int i = 0; i < 20; ++i) AddRecentFolder("/f" + std::to_string(i));
  AddRecentFolder("");
  std::vector<std::string> list = GetRecentFolders();
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(list.front(), "/f19");
  EXPECT_EQ(list.back(), "/f4");
  AddRecentFolder("/f10/");  // the same folder with its separator
  list = GetRecentFolders();
  EXPECT_EQ(list.size(), 16u);
  EXPECT_EQ(list.front(), "/f10/");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/f10"), 0);
}

TEST_F(StorageRecentFolderTest, TheProgramIniKeepsThemInKeyOrder) {
  const std::string ini = dir_ + "prog.ini";
  // The keys stand out of order and one is empty. The list must follow the key numbers and not the
  // lines, and skip the empty entry, which gives /a/ and then /c/.
  WriteBytes(ini,
             "[Paths]\r\nFormatFileDialog_RecentDir3=/c/\r\nFormatFileDialog_RecentDir0=/a/\r\n"
             "FormatFileDialog_RecentDir1=\r\n");
  ApplyProgramIni(ini);
  EXPECT_EQ(GetRecentFolders(), (std::vector<std::string>{"/a/", "/c/"}));
  AddRecentFolder("/new/");
  ASSERT_TRUE(WriteRecentFolders(ini));
  // Emptied first, so that the folders compared below can only have come from the file.
  ClearRecentFolders();
  ReadRecentFolders(ini);
  EXPECT_EQ(GetRecentFolders(), (std::vector<std::string>{"/new/", "/a/", "/c/"}));
}

TEST_F(StorageRecentFolderTest, AChosenFileMakesItsFolderTheNewest) {
  coretest::ScopedBridge bridge;
  // The answer has to be queued before the dialog is shown, because the scripted bridge replies
  // during the call.
  bridge.bridge.QueueFileDialogAnswer({"/music/takes/one.wav"});
  std::string folder = "/start/";
  std::string name;
  std::string result;
  ASSERT_EQ(ShowFileDialog(1, folder, name, "Wave|*.wav||", 0, 0, nullptr, &result), 1);
  EXPECT_EQ(GetRecentFolders(), (std::vector<std::string>{"/music/takes/"}));
  // A format import dialog clears the caller's in/out flags.
  uint32_t inOut = 0x4;
  bridge.bridge.QueueFileDialogAnswer({"/music/other.mp3"});
  ASSERT_EQ(ShowFileDialog(1, folder, name, "", 0, 0x8, &inOut, &result), 1);
  EXPECT_EQ(inOut, 0u);
  EXPECT_EQ(GetRecentFolders().front(), "/music/");
}

using StorageIniTest = SampleFixture;

TEST_F(StorageIniTest, AnIniReadBeforeTheSystemBaseExistsIsNotLost) {
  const std::string ini = dir_ + "early.ini";
  WriteBytes(ini, "[Special]\r\nMaxBlockNumber=9\r\n");
  // SetUp has already built the system base, so it is taken down again to get the state of an
  // early program start.
  FreeSystemBase();
  ApplyProgramIni(ini);
  ASSERT_EQ(InitSystemBase(), 1);
  EXPECT_EQ(SysBase->sb_PageLimit, 9);
  EXPECT_EQ(GetProgramDefaults().maxBlockNumber, 9);
  // A later start without a fresh read begins from the creation defaults.
  FreeSystemBase();
  ASSERT_EQ(InitSystemBase(), 1);
  // The 9 from the file was used up by the first start; this one must not find it again. The base
  // created here is also the one that TearDown frees.
  EXPECT_EQ(SysBase->sb_PageLimit, 8);
  ClearRecentFolders();
}

// ---- DeleteWaveProjectsDialog --------------------------------------------------------

class StorageDeleteProjectsTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    dir_ = MakeTempDir();
    NewProjectRequest r;
    r.kind = kProjektWave;
    r.length = 1000;
    r.flags = kSiDisk | kSiWaveFile;
    r.name = "Song.wav";
    r.folder = dir_;
    project_ = CreateProjekt(&r);
    ASSERT_NE(project_, nullptr);
  }
  // The project is created under its wave name, but it is looked up by the path of its .HDP file.
  bool Open() { return FindProjekt(nullptr, 1, 0, (dir_ + "Song.HDP").c_str()) != nullptr; }
  platform::ScriptedUserBridge& Bridge() { return bridge_->bridge; }

  std::string dir_;
  ProjektInfo* project_ = nullptr;
};

TEST_F(StorageDeleteProjectsTest, TheUserConfirmsTwiceBeforeAnOpenProjectIsClosed) {
  struct Case {
    std::vector<int> answers;  // requester buttons: 0 erase, 1 cancel
    bool stillOpen;
    size_t questions;  // file dialog included
  };
  // The cases share one project and run in this order, so the one that really closes it has to be
  // last. The question counts include the file dialog: one answer makes 2, two answers make 3.
  const Case cases[] = {
      {{1}, true, 2},        // "Delete file(s)?" cancelled
      {{0, 1}, true, 3},     // "already open" cancelled
      {{0, 0}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.size());
    ASSERT_TRUE(Open());
    Bridge().ClearQuestions();
    // The dialog names the chosen file by its wave name; the project file is meant.
    Bridge().QueueFileDialogAnswer({dir_ + "Song.wav"});
    for (int a : c.answers) Bridge().QueueRequesterAnswer(a);
    // The dialog gets a copy of the folder, so dir_ stays as it is for Open and the next case.
    std::string folder = dir_;
    DeleteWaveProjectsDialog(kDeleteProjectsTitleId, folder, 0);
    EXPECT_EQ(Open(), c.stillOpen);
    const auto asked = Bridge().Questions();
    ASSERT_EQ(asked.size(), c.questions);
    EXPECT_EQ(asked[0].kind, platform::ScriptedUserBridge::Asked::kFileDialog);
    EXPECT_EQ(asked[1].text, "Delete file(s)?\nSong.wav");
    if (c.questions > 2) {
      EXPECT_EQ(asked[2].text, "The file is already open!\nDo you still wish to delete it?");
    }
  }
}

TEST_F(StorageDeleteProjectsTest, CancelOrQuietModeDeletesNothing) {
  // An empty answer stands for a cancelled file dialog.
  Bridge().QueueFileDialogAnswer({});
  std::string folder = dir_;
  EXPECT_EQ(DeleteWaveProjectsDialog(kDeleteProjectsTitleId, folder, 0), 0);
  coretest::ScopedRuntimeFlag quiet(kRuntimeQuiet);
  EXPECT_EQ(DeleteWaveProjectsDialog(kDeleteProjectsTitleId, folder, 0), 0);
  EXPECT_TRUE(Open());
  // The one question is the file dialog of the first call. In quiet mode the second call must
  // return without asking anything.
  EXPECT_EQ(Bridge().Questions().size(), 1u);
}

}  // namespace
}  // namespace rx
