// Page cache and cursors at page boundaries, against fixed header bytes, and
// on a disk whose writes fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/edit/copy_samples.h"
#include "engine/edit/range_kernels.h"
#include "engine/playback/dither.h"
#include "engine/services/edit_copyrange.h"
#include "engine/storage/cursor.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/progress.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "engine/tests/core_test_util.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"
#include "platform/testing/expect_failure.h"

namespace rx {
namespace {

constexpr int64_t kPage16 = SamplePageSize / 2;  // 16-bit values in one page

std::string FileBytes(const std::string& path, size_t count) {
  std::string b(count, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  const ssize_t n = ::pread(fd, b.data(), count, 0);
  ::close(fd);
  b.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return b;
}

int16_t FileValue16(const std::string& path, int64_t index) {
  int16_t v = -1;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (::pread(fd, &v, 2, 44 + index * 2) != 2) v = -1;
  ::close(fd);
  return v;
}

class StorageFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    SetPageLimit(15);
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    const char* t = std::getenv("TMPDIR");
    std::string pattern = std::string(t != nullptr && *t ? t : "/tmp") + "/faultsXXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override {
    for (SampleInfo* s : samples_) DeleteSample(nullptr, s, 0);
    FreeSystemBase();
  }
  SampleInfo* DiskSample(const std::string& name, int64_t values, int bits = 16) {
    SampleRequest req;
    req.frames = values;
    req.bits = bits;
    req.flags = kSiDisk | kSiWaveFile | kSiMono;
    SampleInfo* s = CreateSample(nullptr, req, dir_ + name, 1);
    if (s != nullptr) samples_.push_back(s);
    return s;
  }
  // A 16-bit sample of two pages whose value i is i % 10000, written out.
  SampleInfo* Ramp(const std::string& name) {
    SampleInfo* s = DiskSample(name, 2 * kPage16);
    if (s == nullptr) return nullptr;
    VPointer* w = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < 2 * kPage16; ++i) WriteVPointerSample(w, static_cast<float>(i % 10000));
    FreeVPointer(w, __FILE__, __LINE__);
    EXPECT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);
    return s;
  }
  std::string dir_;
  std::vector<SampleInfo*> samples_;
};

float Value(int64_t i) { return static_cast<float>(i % 10000); }

TEST_F(StorageFaults, CursorsCrossPageBoundaries) {
  SampleInfo* s = Ramp("ramp.wav");
  ASSERT_NE(s, nullptr);
  // Backwards from the first value of the second page.
  VPointer* back = CreateVPointer(s, kPage16, 0, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ReadVPointerSampleBack(back), Value(kPage16));
  EXPECT_EQ(VPointerIndex(back), kPage16 - 1);
  EXPECT_EQ(ReadVPointerSampleBack(back), Value(kPage16 - 1));
  EXPECT_EQ(VPointerIndex(back), kPage16 - 2);
  FreeVPointer(back, __FILE__, __LINE__);

  // Skipping exactly what is left of a page, one less, and one more.
  for (const int64_t extra : {-1, 0, 1}) {
    SCOPED_TRACE(extra);
    VPointer* vp = CreateVPointer(s, 5, 0, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(vp, nullptr);
    SkipVPointerSamples(vp, kPage16 - 5 + extra);
    EXPECT_EQ(VPointerIndex(vp), kPage16 + extra);
    EXPECT_EQ(PeekVPointerSample(vp), Value(kPage16 + extra));
    FreeVPointer(vp, __FILE__, __LINE__);
  }
}

TEST_F(StorageFaults, StereoCursorRestoresTheSkippedChannelFromTheFile) {
  struct Case {
    uint32_t skip;
    int restored;  // 0 the first value of a frame, 1 the second
  };
  for (const Case c : {Case{0x1000, 1}, Case{0x2000, 0}}) {
    SCOPED_TRACE(c.skip);
    SampleRequest req;
    req.frames = 8;
    req.flags = kSiDisk | kSiWaveFile | kSiStereo;
    SampleInfo* s = CreateSample(nullptr, req, dir_ + "stereo" + std::to_string(c.skip) + ".wav", 1);
    ASSERT_NE(s, nullptr);
    samples_.push_back(s);
    ASSERT_EQ(s->si_Channels, 2);
    VPointer* w = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
    for (int i = 0; i < 8; ++i) {
      WriteVPointerSample(w, static_cast<float>(100 + i));
      WriteVPointerSample(w, static_cast<float>(-100 - i));
    }
    FreeVPointer(w, __FILE__, __LINE__);
    ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);

    VPointer* edit = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
    for (int i = 0; i < 16; ++i) WriteVPointerSample(edit, 7.0f);
    MovePointer(edit, 0);
    s->si_SkipChannels = c.skip;
    RestoreOtherChannelOfPage(edit);
    s->si_SkipChannels = 0;
    for (int i = 0; i < 8; ++i) {
      const float first = ReadVPointerSample(edit);
      const float second = ReadVPointerSample(edit);
      EXPECT_EQ(first, c.restored == 0 ? static_cast<float>(100 + i) : 7.0f) << i;
      EXPECT_EQ(second, c.restored == 1 ? static_cast<float>(-100 - i) : 7.0f) << i;
    }
    FreeVPointer(edit, __FILE__, __LINE__);
  }
}

// An edit with the right channel kept walks two and a half pages (the last
// one short): every page left gets the right channel back from the file,
// and one buffer serves the whole walk.
TEST_F(StorageFaults, WalkWithOneChannelKeptRestoresEveryPageFromOneBuffer) {
  const int64_t frames = kPage16 * 5 / 4;
  SampleRequest req;
  req.frames = frames;
  req.flags = kSiDisk | kSiWaveFile | kSiStereo;
  const std::string path = dir_ + "walk.wav";
  SampleInfo* s = CreateSample(nullptr, req, path, 1);
  ASSERT_NE(s, nullptr);
  samples_.push_back(s);
  const auto right = [](int64_t f) { return static_cast<float>(-1 - f % 1000); };
  VPointer* w = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(w, nullptr);
  for (int64_t f = 0; f < frames; ++f) {
    WriteVPointerSample(w, static_cast<float>(f % 1000));
    WriteVPointerSample(w, right(f));
  }
  FreeVPointer(w, __FILE__, __LINE__);
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);

  const int64_t workBefore = MemTypeTotal(mem::kWorkBuffer);
  s->si_SkipChannels = 0x1000;
  VPointer* edit = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(edit, nullptr);
  for (int64_t i = 0; i < 2 * frames; ++i) WriteVPointerSample(edit, 7.0f);
  EXPECT_LE(MemTypeTotal(mem::kWorkBuffer) - workBefore, SamplePageSize);
  FreeVPointer(edit, __FILE__, __LINE__);
  s->si_SkipChannels = 0;
  EXPECT_EQ(MemTypeTotal(mem::kWorkBuffer), workBefore);
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);
  for (const int64_t f : {int64_t{0}, kPage16 / 2 - 1, kPage16 / 2, kPage16, frames - 1}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(FileValue16(path, 2 * f), 7);
    EXPECT_EQ(FileValue16(path, 2 * f + 1), right(f));
  }
}

// With the right channel kept, a reader stands on the first page while
// writers edit the first two pages, before and after the pages reach the
// file: the right channel comes back from the file every time a writer
// leaves a page, and the reader's own restore (its buffer used again for
// each page) never brings back older bytes.
TEST_F(StorageFaults, KeptChannelSurvivesWritersAroundAStandingReader) {
  const int64_t frames = kPage16;  // two pages of stereo frames
  SampleRequest req;
  req.frames = frames;
  req.flags = kSiDisk | kSiWaveFile | kSiStereo;
  const std::string path = dir_ + "shared.wav";
  SampleInfo* s = CreateSample(nullptr, req, path, 1);
  ASSERT_NE(s, nullptr);
  samples_.push_back(s);
  const auto right = [](int64_t f) { return static_cast<float>(-1 - f % 1000); };
  VPointer* w = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(w, nullptr);
  for (int64_t f = 0; f < frames; ++f) {
    WriteVPointerSample(w, static_cast<float>(f % 1000));
    WriteVPointerSample(w, right(f));
  }
  FreeVPointer(w, __FILE__, __LINE__);
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);

  s->si_SkipChannels = 0x1000;
  VPointer* reader = CreateVPointer(s, 0, 0, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(reader, nullptr);
  for (const float left : {7.0f, 9.0f}) {
    SCOPED_TRACE(left);
    VPointer* edit = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(edit, nullptr);
    for (int64_t i = 0; i < 2 * frames; ++i) WriteVPointerSample(edit, left);
    FreeVPointer(edit, __FILE__, __LINE__);
    // The reader walks off the first page and back onto it.
    MovePointer(reader, 2 * frames - 1);  // cursor indices count values
    MovePointer(reader, 2 * 3);
    EXPECT_EQ(ReadVPointerSample(reader), left);
    EXPECT_EQ(ReadVPointerSample(reader), right(3));
    ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);
  }
  FreeVPointer(reader, __FILE__, __LINE__);
  s->si_SkipChannels = 0;
  ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);
  for (const int64_t f : {int64_t{0}, int64_t{3}, kPage16 / 2 - 1, kPage16 / 2, frames - 1}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(FileValue16(path, 2 * f), 9);
    EXPECT_EQ(FileValue16(path, 2 * f + 1), right(f));
  }
}

TEST_F(StorageFaults, FailedPageWriteFailsAndKeepsThePageDirty) {
  for (const bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite);
    const std::string name = shortWrite ? "short.wav" : "full.wav";
    SampleInfo* s = DiskSample(name, kPage16);
    ASSERT_NE(s, nullptr);
    VPointer* w = CreateVPointer(s, 3, kCursorWrite, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(w, nullptr);
    WriteVPointerSample(w, 1234.0f);
    FreeVPointer(w, __FILE__, __LINE__);
    {
      platform::ScopedWriteFault fault(0, shortWrite);
      EXPECT_EQ(WriteAllPagesForSI(nullptr, s, 0), 0);
      EXPECT_GE(platform::WriteFaultsHit(), 1);
    }
    // Once the disk has room again the same page is written.
    EXPECT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
    EXPECT_EQ(FileValue16(dir_ + name, 3), 1234);
  }
}

// A block that cannot be read is never written back as silence over the
// file: a write cursor is refused it (what it wrote would be lost with the
// page unseen), a reader gets silence and knows it, the user is told, and
// once the disk reads again the file's own values come back.
TEST_F(StorageFaults, AReadFaultIsReportedAndNeverWrittenBackOverTheFile) {
  for (const bool shortRead : {false, true}) {
    SCOPED_TRACE(shortRead ? "short read" : "read error");
    const std::string name = shortRead ? "rshort.wav" : "rfail.wav";
    SampleInfo* s = Ramp(name);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(FreeAllPagesForSI(s), 1);  // the next cursor reads the file
    std::vector<std::string> shown;
    {
      coretest::ScopedBridge bridge;
      platform::ScopedReadFault fault(0, shortRead);
      VPointer* w = CreateVPointer(s, 3, kCursorWrite, 2, __FILE__, __LINE__, 0);
      EXPECT_EQ(w, nullptr) << "a writer is refused an unreadable block";
      WriteVPointerSample(w, 1234.0f);
      FreeVPointer(w, __FILE__, __LINE__);
      VPointer* r = CreateVPointer(s, 3, 0, 2, __FILE__, __LINE__, 0);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(ReadVPointerSample(r), 0.0f) << "an unreadable block reads as silence";
      EXPECT_TRUE(CursorReadSilence(r));
      FreeVPointer(r, __FILE__, __LINE__);
      EXPECT_GE(platform::ReadFaultsHit(), 1);
      for (const auto& q : bridge.bridge.Questions()) shown.push_back(q.text);
      WriteAllPagesForSI(nullptr, s, 0);
    }
    bool told = false;
    for (const std::string& t : shown) told = told || t.find("Reading error in file") != std::string::npos;
    EXPECT_TRUE(told) << "the read fault was not reported";
    for (int64_t i : {int64_t{0}, int64_t{3}, int64_t{4}, kPage16 - 1}) {
      EXPECT_EQ(FileValue16(dir_ + name, i), Value(i)) << "value " << i << " was overwritten";
    }
    // The disk reads again: the values are the file's, not the silence.
    VPointer* r = CreateVPointer(s, 5, 0, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ReadVPointerSample(r), Value(5));
    FreeVPointer(r, __FILE__, __LINE__);
  }
}

// A writer that comes to a block the cache could not read stops there and
// says so: what it would have written into the block's silence went with
// the page unseen, the edit reported done. Each writer runs from the first
// page (read) into the second (its reads fail); afterwards the first page's
// changes reach the file, the second keeps the file's values, and the
// writer answered failure.
TEST_F(StorageFaults, AWriterStopsAtABlockThatCouldNotBeReadAndSaysSo) {
  struct Case {
    const char* name;
    std::function<bool(SampleInfo*)> write;  // true: the writer says it is done
    float firstPage;                         // value 10 afterwards
  };
  SampleRequest ram;
  ram.frames = 2 * kPage16;
  ram.flags = kSiRam | kSiMono;
  const Case cases[] = {
      {"cursor walk",
       [](SampleInfo* s) {
         VPointer* w = CreateVPointer(s, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
         for (int64_t i = 0; i < 2 * kPage16; ++i) WriteVPointerSample(w, 7.0f);
         const bool done = !CursorStopped(w);
         FreeVPointer(w, __FILE__, __LINE__);
         return done;
       },
       7.0f},
      {"zero", [](SampleInfo* s) { return ZeroSamples(s, 0, 2 * kPage16, 0, 1, 0) != 0; }, 0.0f},
      {"louder", [](SampleInfo* s) { return ScaleSamples(s, 0, 2 * kPage16, 1, 0, 1) == KernelResult::kDone; },
       2.0f * Value(10)},
      {"copy",
       [&ram](SampleInfo* s) {
         SampleInfo* from = CreateSample(nullptr, ram, "", 1);
         const bool done = CopySampleRange(s, from, 0, 0, 2 * kPage16, 0, 0) != 0;
         DeleteSample(nullptr, from, 0);
         return done;
       },
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".wav";
    SampleInfo* s = Ramp(name);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(FreeAllPagesForSI(s), 1);
    bool done = true;
    {
      coretest::ScopedBridge bridge;
      platform::ScopedPassingReadFault fault(1, 2);  // the loader reads a block twice
      ProcessRunFlag.store(1);
      done = c.write(s);
      EXPECT_GE(platform::ReadFaultsHit(), 1);
    }
    EXPECT_FALSE(done) << "a writer that stopped said it was done";
    ASSERT_EQ(WriteAllPagesForSI(nullptr, s, 0), 1);
    EXPECT_EQ(FileValue16(dir_ + name, 10), c.firstPage) << "the first page's changes";
    for (int64_t i : {kPage16, kPage16 + 1, 2 * kPage16 - 1}) {
      EXPECT_EQ(FileValue16(dir_ + name, i), Value(i)) << "value " << i << " of the unreadable block";
    }
    // Read again, the block gives the file's values, not silence.
    VPointer* r = CreateVPointer(s, kPage16 + 1, 0, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ReadVPointerSample(r), Value(kPage16 + 1));
    EXPECT_FALSE(CursorReadSilence(r));
    FreeVPointer(r, __FILE__, __LINE__);
  }
}

// Mixing a second track into a track reads the second through its own
// cursor. A block of it that could not be read is silence in the cache, not
// the wave: the mix stops there and says so, and the values from that block
// on keep what they held.
TEST_F(StorageFaults, AMixIntoATrackStopsAtABlockOfTheOtherTrackThatCouldNotBeRead) {
  struct Case {
    const char* name;
    std::function<KernelResult(SampleInfo*, SampleInfo*)> mix;
    float firstPage;  // value 10 of the track mixed into, afterwards
  };
  const Case cases[] = {
      {"add", [](SampleInfo* from, SampleInfo* into) { return AddSampleInto(from, into, 0, 0, 2 * kPage16); },
       100.0f + Value(10)},
      {"average", [](SampleInfo* from, SampleInfo* into) { return AverageSampleInto(from, into, 0, 2 * kPage16); },
       (100.0f + Value(10)) / 2.0f},
  };
  SampleRequest ram;
  ram.frames = 2 * kPage16;
  ram.flags = kSiRam | kSiMono;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleInfo* from = Ramp(std::string(c.name) + ".wav");
    ASSERT_NE(from, nullptr);
    SampleInfo* into = CreateSample(nullptr, ram, "", 1);
    ASSERT_NE(into, nullptr);
    samples_.push_back(into);
    VPointer* w = CreateVPointer(into, 0, kCursorWrite, 2, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < 2 * kPage16; ++i) WriteVPointerSample(w, 100.0f);
    FreeVPointer(w, __FILE__, __LINE__);
    ASSERT_EQ(FreeAllPagesForSI(from), 1);
    KernelResult r = KernelResult::kDone;
    {
      coretest::ScopedBridge bridge;
      platform::ScopedPassingReadFault fault(1, 2);  // the loader reads a block twice
      ProcessRunFlag.store(1);
      r = c.mix(from, into);
      EXPECT_GE(platform::ReadFaultsHit(), 1);
    }
    EXPECT_EQ(r, KernelResult::kFailed) << "a mix of silence for the unreadable block said it was done";
    VPointer* rd = CreateVPointer(into, 0, 0, 2, __FILE__, __LINE__, 0);
    ASSERT_NE(rd, nullptr);
    std::vector<float> got(static_cast<size_t>(2 * kPage16));
    for (float& x : got) x = ReadVPointerSample(rd);
    FreeVPointer(rd, __FILE__, __LINE__);
    EXPECT_EQ(got[10], c.firstPage) << "the first page's mix";
    for (int64_t i : {kPage16, kPage16 + 1, 2 * kPage16 - 1}) {
      EXPECT_EQ(got[static_cast<size_t>(i)], 100.0f) << "value " << i << " behind the unreadable block";
    }
  }
}

// A block that lies wholly past the data's end (the file was found shorter
// when the pages were read again) holds silence; that is no read fault: the
// user is not told of one and the page is no unreadable one.
TEST_F(StorageFaults, ABlockPastTheDataEndReadsAsSilenceWithoutAReadFault) {
  SampleInfo* s = Ramp("shorter.wav");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(FreeAllPagesForSI(s), 1);
  VPointer* r = CreateVPointer(s, kPage16 + 5, 0, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(r, nullptr);
  coretest::ScopedBridge bridge;
  {
    ExpectInternalFailure expect;  // a page a cursor stands on is read again under it
    EXPECT_EQ(ReReadAllPagesForSI(s, kPage16), 1);
  }
  EXPECT_FALSE(CursorPageUnreadable(r));
  EXPECT_EQ(PeekVPointerSample(r), 0.0f);
  for (const auto& q : bridge.bridge.Questions()) EXPECT_EQ(q.text.find("Reading error"), std::string::npos) << q.text;
  FreeVPointer(r, __FILE__, __LINE__);
}

// A disk that refuses the write of a changed page, also the one a grow must
// write out first, is an outside condition: the call fails and the size
// stays, no internal failure is logged, the page keeps its change, and once
// the disk takes writes again the change reaches the file and the grow goes
// through.
TEST_F(StorageFaults, ARefusedPageWriteFailsTheCallWithoutAnInternalFailure) {
  const std::string name = "refused.wav";
  SampleInfo* s = DiskSample(name, kPage16 + 100);
  ASSERT_NE(s, nullptr);
  const int64_t last = s->si_Size - 1;
  VPointer* w = CreateVPointer(s, last, kCursorWrite, 2, __FILE__, __LINE__, 0);
  ASSERT_NE(w, nullptr);
  WriteVPointerSample(w, 1234.0f);
  FreeVPointer(w, __FILE__, __LINE__);
  coretest::ClearCrashLog();
  {
    platform::ScopedWriteFault full(0);
    EXPECT_EQ(WriteAllPagesForSI(nullptr, s, 0), 0);
    EXPECT_EQ(SetSampleSize(s, s->si_Size + 10, 0, 1), 0);
    EXPECT_GE(platform::WriteFaultsHit(), 2);
  }
  EXPECT_EQ(s->si_Size, last + 1);
  EXPECT_EQ(coretest::ReadCrashLog().find("Internal Failure"), std::string::npos) << coretest::ReadCrashLog();
  EXPECT_EQ(SetSampleSize(s, s->si_Size + 10, 0, 0), 1);
  EXPECT_EQ(s->si_Size, last + 11);
  EXPECT_EQ(WriteAllPagesForSI(nullptr, s, 1), 1);
  EXPECT_EQ(FileValue16(dir_ + name, last), 1234);
}

TEST_F(StorageFaults, WaveHeaderBytes) {
  auto le16 = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
  auto le32 = [&](int v) { return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF); };
  struct Case {
    int bits;
    std::string header;
  } cases[] = {
      {16, "RIFF" + le32(36 + 20) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(44100) + le32(88200) +
               le16(2) + le16(16) + "data" + le32(20)},
      // Float data: the format's size word (0) and the frame count.
      {32, "RIFF" + le32(50 + 40) + "WAVEfmt " + le32(18) + le16(3) + le16(1) + le32(44100) + le32(176400) +
               le16(4) + le16(32) + le16(0) + "fact" + le32(4) + le32(10) + "data" + le32(40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::string name = "hdr" + std::to_string(c.bits) + ".wav";
    SampleInfo* s = DiskSample(name, 10, c.bits);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(UpdateSampleFileHeader(s, nullptr, -1), 1);
    EXPECT_EQ(FileBytes(dir_ + name, c.header.size()), c.header);
    EXPECT_EQ(platform::FileSize(dir_ + name), static_cast<int64_t>(c.header.size()) + 10 * c.bits / 8);
    // sox reads the file as written, without a word of warning.
    std::string said;
    if (FILE* p = ::popen(("sox '" + dir_ + name + "' -n stat 2>&1").c_str(), "r")) {
      char buf[512];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) said.append(buf, n);
      ::pclose(p);
    }
    EXPECT_EQ(said.find("WARN"), std::string::npos) << said;
    EXPECT_NE(said.find("Samples read:                10"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace rx
