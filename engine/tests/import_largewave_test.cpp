/*
 * Builds wave files byte by byte, runs them through the large-wave import and compares both the
 * resulting projects and the bytes on disk with the source. The first fixture covers the format
 * itself: finishing an RF64 header, walking chunks, splitting channels, refusing bad input and
 * keeping custom chunks. The second adds a progress sink, a private folder and a record of shown
 * windows, to cover output names, questions to the user and cancelling. Answers to dialogs are
 * queued before the import that will ask for them, and the projects, settings and hooks involved
 * are global, so tests compare against counts taken beforehand and put back what they change.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "engine/import/filecheck.h"
#include "engine/import/largewave.h"
#include "engine/import/sampledata.h"
#include "engine/import/wavechunks.h"
#include "engine/periphery/folders.h"
#include "engine/periphery/waveview.h"
#include "engine/playback/transport.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/progress.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/esc_bridge.h"
#include "engine/tests/import_test_util.h"
#include "platform/base/files.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using namespace importtest;

class LargeWaveTest : public projecttest::ProjectTest {};

// A sparse file with a reserve header, fmt and data chunk header, grown to
// `size` bytes without writing the data.
std::string MakeSparse(const char* name, int64_t size, bool reserve) {
  const std::string path = TempPath(name);
  std::vector<uint8_t> v;
  PutId(v, "RIFF");
  // The RIFF size here and the data size below stay 0; FinishRf64Header has to fill them in.
  Put32(v, 0);
  PutId(v, "WAVE");
  // 28 bytes is the body of a ds64 chunk without table entries: three 64-bit sizes and a 32-bit
  // table length. The reserve can therefore turn into ds64 in place, without moving the samples.
  if (reserve) PutChunk(v, "JUNK", std::vector<uint8_t>(28, 0));
  std::vector<uint8_t> fmt;
  // PCM, 2 channels, 44100 Hz, 176400 bytes per second (44100 * 4), 4 bytes per frame, 16 bits.
  Put16(fmt, 1); Put16(fmt, 2); Put32(fmt, 44100); Put32(fmt, 176400); Put16(fmt, 4); Put16(fmt, 16);
  PutChunk(v, "fmt ", fmt);
  PutId(v, "data");
  Put32(v, 0);
  WriteBytes(path, v);
  // Growing a file with truncate leaves a hole that reads as zeros, so on a file system with
  // sparse files the gigabytes take up no real space.
  EXPECT_EQ(truncate(path.c_str(), size), 0);
  return path;
}

TEST_F(LargeWaveTest, FinishHeaderOnSparseFiles) {
  constexpr int64_t kGiB = 1LL << 30;
  struct Case {
    const char* name;
    int64_t size;
    const char* form;
    const char* reserve;
  };
  // The two sizes lie on either side of 4 GiB, the point where a 32-bit size field overflows.
  // Below it the file must stay plain RIFF with its JUNK chunk; above it both IDs must change.
  const Case cases[] = {{"3 GiB", 3 * kGiB, "RIFF", "JUNK"}, {"5 GiB", 5 * kGiB, "RF64", "ds64"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeSparse("sparse.wav", c.size, true);
    // RIFF header 12, JUNK 8 + 28, fmt 8 + 16 and the data chunk header 8, together 80 bytes. This
    // must match what MakeSparse writes.
    const int64_t header = 12 + 36 + 24 + 8;
    const int64_t data = c.size - header;
    MmioHandle h = MyOpen(path, kMmioReadWrite, false);
    ASSERT_NE(h, nullptr);
    // Takes the frame count and then the byte count; a frame is 4 bytes here, hence data / 4.
    ASSERT_TRUE(FinishRf64Header(h, data / 4, data));
    // A second finish (e.g. after a rewrite) must give the same header.
    ASSERT_TRUE(FinishRf64Header(h, data / 4, data));
    MyClose(h);
    std::vector<uint8_t> head(header);
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_EQ(pread(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    close(fd);
    auto u32 = [&](size_t at) { uint32_t x; std::memcpy(&x, &head[at], 4); return x; };
    auto u64 = [&](size_t at) { uint64_t x; std::memcpy(&x, &head[at], 8); return x; };
    EXPECT_EQ(std::memcmp(head.data(), c.form, 4), 0);
    EXPECT_EQ(std::memcmp(&head[12], c.reserve, 4), 0);
    // Offset 72, where the "data" ID starts; its 32-bit size follows at 76.
    const size_t dataHdr = static_cast<size_t>(header - 8);
    if (c.size < (1LL << 32)) {
      // The RIFF size leaves out the 8 bytes of its own ID and size field.
      EXPECT_EQ(u32(4), static_cast<uint32_t>(c.size - 8));
      EXPECT_EQ(u32(dataHdr + 4), static_cast<uint32_t>(data));
    } else {
      // All ones in a 32-bit size field tells a reader to take the real size from ds64. Its body
      // starts at 20, after the 12-byte RIFF header and the 8-byte chunk header, with RIFF size,
      // data size and frame count at 20, 28 and 36.
      EXPECT_EQ(u32(4), 0xFFFFFFFFu);
      EXPECT_EQ(u32(dataHdr + 4), 0xFFFFFFFFu);
      EXPECT_EQ(u64(20), static_cast<uint64_t>(c.size - 8));
      EXPECT_EQ(u64(28), static_cast<uint64_t>(data));
      EXPECT_EQ(u64(36), static_cast<uint64_t>(data / 4));
      // The walk now takes the data size from ds64.
      h = MyOpen(path, kMmioRead, false);
      int64_t size = 0;
      ASSERT_TRUE(FindWaveChunk(h, MakeFourCC("data"), &size, false));
      EXPECT_EQ(size, data);
      MyClose(h);
      EXPECT_TRUE(IsRf64File(path));
    }
    std::remove(path.c_str());
  }
}

TEST_F(LargeWaveTest, OddChunkBeforeDataIsSkippedWithItsPad) {
  WavSpec s;
  // Chunks start at even offsets, so a body of 5 bytes takes up 6. A walk that moved on by 5 would
  // read the pad byte as the start of the next ID and miss "data".
  PutChunk(s.before, "odd ", std::vector<uint8_t>(5, 0xEE));
  s.data = {1, 2, 3, 4};
  const std::string path = TempPath("odd.wav");
  WriteBytes(path, BuildWav(s));
  MmioHandle h = MyOpen(path, kMmioRead, false);
  int64_t size = 0;
  ASSERT_TRUE(FindWaveChunk(h, MakeFourCC("data"), &size, true));
  EXPECT_EQ(size, 4);
  // A successful find leaves the handle at the chunk's first data byte, so the read needs no seek.
  uint8_t b[4];
  EXPECT_EQ(MyRead(h, b, 4), 4);
  EXPECT_EQ(b[0], 1);
  EXPECT_FALSE(FindWaveChunk(h, MakeFourCC("cue "), nullptr, true));
  MyClose(h);
}

TEST_F(LargeWaveTest, SixChannels24BitGiveSixFloatProjectsOn24BitFiles) {
  constexpr int kFrames = 70000;  // more than one copy block
  WavSpec s;
  s.channels = 6;
  s.bits = 24;
  for (int f = 0; f < kFrames; ++f) {
    for (int ch = 0; ch < 6; ++ch) {
      // Each channel has its own magnitude, the sign flips from frame to frame and f is added on
      // top, so a swapped channel or shifted frame changes the value. Channel index 2 at frame 1
      // gives -300000 + 1 = -299999. The largest magnitude stays under 670000, well within 24
      // bits.
      const int32_t v = (ch + 1) * 100000 * (f % 2 ? -1 : 1) + f;
      s.data.push_back(static_cast<uint8_t>(v));
      s.data.push_back(static_cast<uint8_t>(v >> 8));
      s.data.push_back(static_cast<uint8_t>(v >> 16));
    }
  }
  const std::string path = TempPath("six.wav");
  WriteBytes(path, BuildWav(s));
  MmioHandle h = MyOpen(path, kMmioRead, false);
  EXPECT_EQ(CheckFile(&h, path, false, false, 0), kFtLargeWave);
  MyClose(h);

  ProjektInfo* arr = Arrangement("arr", 2);
  LargeWaveImportOptions o;
  o.target = TempPath("six.wav");  // the source's own name: "_import" is added
  const LargeWaveImportResult r = ImportLargeWaveFile(arr, path, o);
  ASSERT_EQ(r.status, 1) << r.error;
  ASSERT_EQ(r.projects.size(), 6u);
  for (int ch = 0; ch < 6; ++ch) {
    SCOPED_TRACE(ch);
    ProjektInfo* p = r.projects[static_cast<size_t>(ch)];
    char name[32];
    std::snprintf(name, sizeof name, "six%02d", ch + 1);
    // rfind with position 0 tests for a prefix, so the project name may carry more text after
    // "six01".
    EXPECT_EQ(std::string(p->pi_Name).rfind(name, 0), 0u) << p->pi_Name;
    EXPECT_EQ(p->pi_Length, kFrames);
    SampleInfo* smp = GetProjektSample(p, 0);
    // 24-bit sources are read back as 4-byte floats, while the file keeps 3 bytes per sample. The
    // read offsets below therefore count 4 bytes a frame and the file offsets 3.
    ASSERT_EQ(smp->si_Width, 4);
    for (int f : {0, 1, 33000, kFrames - 1}) {
      float x;
      ASSERT_TRUE(ReadSampleValues(smp, int64_t{f} * 4, &x, 4));
      const int32_t v = (ch + 1) * 100000 * (f % 2 ? -1 : 1) + f;
      // Full scale for 24 bits is 2^23 = 8388608, so the first sample of the first channel,
      // 100000, reads as about 0.0119.
      EXPECT_FLOAT_EQ(x, static_cast<float>(v) / 8388608.0f) << f;
    }
    // On disk the channel keeps the source's 24 bits, byte for byte.
    EXPECT_TRUE(p->pi_FileFlags & kSiReader);
    const std::vector<uint8_t> file = ReadBytes(std::string(p->pi_Folder) + name + ".wav");
    // A plain 44-byte header and 70000 * 3 bytes of samples. In that header the channel count is
    // at 22, the bits per sample at 34 and the data size at 40.
    ASSERT_EQ(file.size(), 44u + kFrames * 3u);
    EXPECT_EQ(file[34], 24);
    EXPECT_EQ(file[22], 1);
    uint32_t dataSize;
    std::memcpy(&dataSize, &file[40], 4);
    EXPECT_EQ(dataSize, kFrames * 3u);
    for (int f : {0, 1, 33000, kFrames - 1}) {
      // A source frame is 6 channels * 3 bytes = 18 bytes. Frame 1 of channel index 2 starts at 18
      // + 6 = 24, while in that channel's own file it starts at 44 + 3 = 47.
      const size_t at = static_cast<size_t>(f) * 18 + static_cast<size_t>(ch) * 3;
      const std::vector<uint8_t> want(s.data.begin() + static_cast<std::ptrdiff_t>(at),
                                      s.data.begin() + static_cast<std::ptrdiff_t>(at + 3));
      EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44 + f * 3, file.begin() + 47 + f * 3), want) << f;
    }
  }
  // Placed on six consecutive tracks, all in one group.
  EXPECT_GE(arr->pi_Mode, 6);
  uint16_t group = 0;
  int objects = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t)) {
    for (PlayListEntry* o2 = ListFirstAs<PlayListEntry>(&t->si_Objects); o2; o2 = ListNextAs(o2)) {
      ++objects;
      // The first object sets the group the others must match. If no object were grouped, the
      // comparison would still pass with 0 throughout, which is why the group is tested against 0
      // after the loop.
      if (group == 0) group = o2->ple_Group;
      EXPECT_EQ(o2->ple_Group, group);
    }
  }
  EXPECT_EQ(objects, 6);
  EXPECT_NE(group, 0);
}

TEST_F(LargeWaveTest, StereoRf64GivesOneInterleavedProject) {
  WavSpec s;
  s.rf64 = true;
  s.channels = 2;
  // 400 little-endian 16-bit values counting up make 200 stereo frames: frame 0 holds 0 and 1,
  // frame 1 holds 2 and 3.
  for (int i = 0; i < 400; ++i) {
    s.data.push_back(static_cast<uint8_t>(i));
    s.data.push_back(static_cast<uint8_t>(i >> 8));
  }
  const std::string path = TempPath("rf.wav");
  WriteBytes(path, BuildWav(s));
  LargeWaveImportOptions o;
  o.target = TempPath("rf_out.wav");
  const LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, o);
  ASSERT_EQ(r.status, 1) << r.error;
  ASSERT_EQ(r.projects.size(), 1u);
  EXPECT_EQ(r.projects[0]->pi_Length, 200);
  SampleInfo* smp = GetProjektSample(r.projects[0], 0);
  EXPECT_TRUE(smp->si_Flags & kSiStereo);
  int16_t v[4];
  ASSERT_TRUE(ReadSampleValues(smp, 0, v, 8));
  // The fourth value read is the right side of frame 1. It is 3 only if left and right stayed
  // interleaved in one project.
  EXPECT_EQ(v[3], 3);
}

// An import whose target is the file of an open project must leave that
// project alone: the new-project request would hand back the open project,
// and the copy (or the clean-up after a failed copy) would overwrite or
// delete the user's samples.
TEST_F(LargeWaveTest, TargetOfAnOpenProjectIsRefusedAndTheProjectKept) {
  // A mono ramp whose step identifies the source: 3 for the project that stays open, 5 for the
  // files that try to replace it.
  auto mono = [](int frames, int step) {
    WavSpec s;
    for (int i = 0; i < frames; ++i) Put16(s.data, static_cast<uint32_t>(i * step));
    return BuildWav(s);
  };
  const std::string first = TempPath("open_a.wav");
  WriteBytes(first, mono(300, 3));
  LargeWaveImportOptions o;
  o.target = TempPath("open_out.wav");
  const LargeWaveImportResult a = ImportLargeWaveFile(nullptr, first, o);
  ASSERT_EQ(a.status, 1) << a.error;
  ASSERT_EQ(a.projects.size(), 1u);
  ProjektInfo* open = a.projects[0];
  // File bytes and project count as they were before the refused imports; both passes must leave
  // them exactly so.
  const std::vector<uint8_t> onDisk = ReadBytes(o.target);
  const int projects = SysBase->sb_ProjektCount;
  // A source shorter than the open project (its copy would land in it) and
  // a longer one (the copy fails and the clean-up takes the open project).
  for (const int frames : {100, 900}) {
    SCOPED_TRACE(frames);
    const std::string second = TempPath("open_b.wav");
    WriteBytes(second, mono(frames, 5));
    bridge_->bridge.QueueRequesterAnswer(0);  // Overwrite, should it be asked
    const LargeWaveImportResult b = ImportLargeWaveFile(nullptr, second, o);
    EXPECT_EQ(b.status, 0);
    EXPECT_NE(b.error.find("is open"), std::string::npos) << b.error;
    EXPECT_TRUE(b.projects.empty());
    EXPECT_EQ(SysBase->sb_ProjektCount, projects);
    EXPECT_EQ(ReadBytes(o.target), onDisk);
    // Asserted before the pointer is used: had the import closed the project, reading pi_Length
    // would touch freed memory.
    ASSERT_TRUE(IsValidPhysicalPI(open));
    EXPECT_EQ(open->pi_Length, 300);
    int16_t v[2] = {};
    // Byte offset 20 is frame 10 of a 16-bit mono project. The open project's ramp gives 30 and 33
    // there; samples from the second source would give 50 and 55.
    ASSERT_TRUE(ReadSampleValues(GetProjektSample(open, 0), 2 * 10, v, 4));
    EXPECT_EQ(v[0], 10 * 3);
    EXPECT_EQ(v[1], 11 * 3);
  }
}

TEST_F(LargeWaveTest, Stereo24BitGivesOneInterleavedProjectOnA24BitFile) {
  WavSpec s;
  s.channels = 2;
  s.bits = 24;
  for (int f = 0; f < 300; ++f) {
    // Left and right differ in size and sign, and the extra -1 makes the low byte matter. Frame
    // 250 holds 250000 and -750001, the values checked below.
    for (int32_t v : {f * 1000, -f * 3000 - 1}) {
      s.data.push_back(static_cast<uint8_t>(v));
      s.data.push_back(static_cast<uint8_t>(v >> 8));
      s.data.push_back(static_cast<uint8_t>(v >> 16));
    }
  }
  s.rf64 = true;
  const std::string path = TempPath("st24.wav");
  WriteBytes(path, BuildWav(s));
  LargeWaveImportOptions o;
  o.target = TempPath("st24_out.wav");
  const LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, o);
  ASSERT_EQ(r.status, 1) << r.error;
  ASSERT_EQ(r.projects.size(), 1u);
  SampleInfo* smp = GetProjektSample(r.projects[0], 0);
  EXPECT_TRUE(smp->si_Flags & kSiStereo);
  float lr[2];
  // A stereo frame in memory is two 4-byte floats, so frame 250 begins at byte 8 * 250.
  ASSERT_TRUE(ReadSampleValues(smp, 8 * 250, lr, 8));
  EXPECT_FLOAT_EQ(lr[0], 250000.0f / 8388608.0f);
  EXPECT_FLOAT_EQ(lr[1], -750001.0f / 8388608.0f);
  const std::vector<uint8_t> file = ReadBytes(o.target);
  // The source is RF64, but the output has the plain 44-byte header followed by the samples
  // unchanged.
  ASSERT_EQ(file.size(), 44u + s.data.size());
  EXPECT_EQ(file[22], 2);
  EXPECT_EQ(file[34], 24);
  EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), file.begin() + 44));
}

// An unsupported width, too many channels, a missing data chunk and an empty file must all end
// with status 0 and an error text, leaving no project behind.
TEST_F(LargeWaveTest, BadFilesFailWithACauseAndPlaceNothing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  WavSpec twelve;
  twelve.channels = 3;
  twelve.bits = 12;
  twelve.data.assign(12, 0);
  WavSpec many;
  many.channels = 100;
  many.data.assign(200, 0);
  std::vector<uint8_t> noData = BuildWav(WavSpec{});
  // With no samples, the last 8 bytes are the ID and size of the data chunk. Cutting them leaves a
  // file that ends after fmt.
  noData.erase(noData.end() - 8, noData.end());
  const Case cases[] = {
      {"12 bit", BuildWav(twelve)}, {"100 channels", BuildWav(many)}, {"no data", noData},
      {"empty", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("bad.wav");
    WriteBytes(path, c.bytes);
    const int before = SysBase->sb_ProjektCount;
    LargeWaveImportOptions o;
    o.target = TempPath("bad_out.wav");
    const LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.projects.empty());
    // Compared with the count from before the import, so a project opened and then abandoned on
    // the error path would show.
    EXPECT_EQ(SysBase->sb_ProjektCount, before);
  }
}

TEST_F(LargeWaveTest, CustomChunksBehindDataAreKeptBelowOneMiB) {
  for (size_t extra : {size_t{10 * 1024}, size_t{2 * 1024 * 1024}}) {
    SCOPED_TRACE(extra);
    WavSpec s;
    s.data.assign(64, 0);
    // extra is the size of the whole chunk, so the body is 8 bytes shorter: 10240 is an 8-byte
    // header plus 10232 bytes of content.
    PutChunk(s.after, "bext", std::vector<uint8_t>(extra - 8, 0x42));
    const std::string path = TempPath("chunks.wav");
    WriteBytes(path, BuildWav(s));
    ProjektInfo* p = Wave("chunks", 32, 44100, 16, 0x62);
    SampleInfo* smp = GetProjektSample(p, 0);
    MmioHandle h = MyOpen(path, kMmioRead, false);
    // The result is 1 on both sides of the limit: a chunk that is too large isn't an error, it is
    // just not kept.
    ASSERT_EQ(ImportCustomWaveChunks(smp, h), 1);
    MyClose(h);
    if (extra < static_cast<size_t>(kCustomChunkLimit)) {
      // The stored size includes the chunk header, and the stored bytes begin with the chunk's ID.
      ASSERT_EQ(smp->si_Extension->sfi_ExtraChunkSize, static_cast<int32_t>(extra));
      EXPECT_EQ(std::memcmp(smp->si_Extension->sfi_ExtraChunks, "bext", 4), 0);
      ProjektInfo* q = Wave("chunks2", 32, 44100, 16, 0x62);
      CopyCustomWaveChunks(p, q);
      EXPECT_EQ(GetProjektSample(q, 0)->si_Extension->sfi_ExtraChunkSize,
                static_cast<int32_t>(extra));
      CloseProjektAndFiles(q);
    } else {
      EXPECT_EQ(smp->si_Extension->sfi_ExtraChunks, nullptr);
    }
    CloseProjektAndFiles(p);
  }
}

// ---- where the outputs go, what the user sees, and a cancel ----------------------

class ImportSink : public ProgressDisplaySink {
 public:
  void Start(const ProgressDisplayRecord& r) override {
    texts.push_back(r.textId);
    // onStart runs at the first start with this text and is then cleared, so later starts don't
    // repeat the action. A test uses it to act when the copy is already under way.
    if (r.textId == 21305 && onStart) {
      onStart();
      onStart = nullptr;
    }
  }
  void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override {}
  void End(const ProgressDisplayRecord&) override {}
  std::function<void()> onStart;
  std::vector<int> texts;
};

using progresstest::EscBridge;

// Gives each test a private folder for sources and outputs, and records the progress texts and the
// projects whose window the import asks to show.
class LargeImportUseTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    projecttest::ProjectTest::SetUp();
    SetProgressDisplaySink(&sink_);
    dir_ = TempPath("large_use_XXXXXX");
    // mkdtemp writes the generated name over the X's in the string itself, so the slash can only
    // be appended afterwards.
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    dir_ += "/";
    GetShellHooks().showWindow = [this](ProjektInfo* p, int) { shown_.push_back(p); };
  }
  void TearDown() override {
    // The hook captures this and the sink is a member, so both are unregistered before the fixture
    // object goes away.
    GetShellHooks().showWindow = nullptr;
    SetProgressDisplaySink(nullptr);
    // Removes these two settings from the program's ini so that values stored during one test
    // don't reach the next.
    platform::DeleteProfileKey(platform::kProgramIni, "Factors", "Flags3");
    platform::DeleteProfileKey(platform::kProgramIni, "Paths", "HDDirectory");
    projecttest::ProjectTest::TearDown();
    std::filesystem::remove_all(dir_);
    ProcessRunFlag.store(1);  // the program starts with it set
  }
  // A 16-bit file of `channels` channels and `frames` frames in the folder.
  std::string Source(const char* name, int channels, int frames) {
    WavSpec s;
    s.channels = channels;
    // Counts up through the samples and wraps at 32768, which keeps the values non-negative in 16
    // bits however long the file is.
    for (int i = 0; i < frames * channels; ++i) Put16(s.data, static_cast<uint32_t>(i & 0x7FFF));
    const std::string path = dir_ + name;
    WriteBytes(path, BuildWav(s));
    return path;
  }
  int FileDialogs() {
    int n = 0;
    // Counts the file dialogs among the questions recorded so far, not just the latest ones; a
    // test that wants a fresh count clears the list first.
    for (const auto& q : bridge_->bridge.Questions()) n += q.kind == platform::ScriptedUserBridge::Asked::kFileDialog;
    return n;
  }

  ImportSink sink_;
  std::string dir_;
  std::vector<ProjektInfo*> shown_;
};

TEST_F(LargeImportUseTest, OpenedWithoutArrangementIsShownOrWrapped) {
  // The flags are global, so the word is kept here and put back after the loop.
  const uint32_t flags3 = GetTransportSettings().flags3;
  for (bool waveMode : {false, true}) {
    SCOPED_TRACE(waveMode ? "wave project mode" : "arrangement mode");
    // The settings word as the run holds it (read from the ini at start).
    GetTransportSettings().flags3 =
        waveMode ? flags3 | periphery::kFlags3WaveProjectMode : flags3 & ~periphery::kFlags3WaveProjectMode;
    shown_.clear();
    // Source and target names differ between the passes, since files from the first pass are still
    // in the folder and an existing output would raise a question.
    const std::string path = Source(waveMode ? "shown.wav" : "wrapped.wav", 3, 100);
    LargeWaveImportOptions o;
    o.target = dir_ + (waveMode ? "shown_out.wav" : "wrapped_out.wav");
    const LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, o);
    ASSERT_EQ(r.status, 1) << r.error;
    ASSERT_EQ(r.projects.size(), 3u);
    for (ProjektInfo* p : r.projects) {
      // In arrangement mode a project opened without an arrangement gets a virtual project around
      // it. In wave project mode there is none, and the project itself is shown.
      ProjektInfo* view = periphery::FindVipForWaveProjekt(p);
      if (waveMode) {
        EXPECT_EQ(view, nullptr);
        EXPECT_NE(std::find(shown_.begin(), shown_.end(), p), shown_.end());
      } else {
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->pi_Kind, kProjektVirtual);
      }
    }
  }
  GetTransportSettings().flags3 = flags3;
}

TEST_F(LargeImportUseTest, EscCancelFinishesTheProjectsButPlacesNothing) {
  const std::string path = Source("esc.wav", 3, 100000);  // several copy blocks
  ProjektInfo* arr = Arrangement("esc_arr", 3);
  EscBridge esc;
  esc.SetUiThreadToCurrent();
  platform::UserBridge* old = platform::SetUserBridge(&esc);
  // "Abort the process ?" answered Cancel, and Cancel again to confirm.
  esc.QueueRequesterAnswer(1);
  esc.QueueRequesterAnswer(1);
  // The key press comes when the copy's progress starts, not before the import, so the cancel hits
  // a running copy.
  sink_.onStart = [&esc] { esc.presses = 1; };
  LargeWaveImportOptions o;
  o.target = dir_ + "esc_out.wav";
  const LargeWaveImportResult r = ImportLargeWaveFile(arr, path, o);
  // esc lives on this test's stack, so the earlier bridge must be back before a failing ASSERT can
  // leave the function.
  platform::SetUserBridge(old);
  EXPECT_EQ(r.status, -1);
  // One progress display covers all three channels; it isn't restarted for each output.
  ASSERT_EQ(sink_.texts.size(), 1u);
  EXPECT_EQ(sink_.texts[0], 21305);
  ASSERT_EQ(esc.Questions().size(), 2u);
  EXPECT_EQ(esc.Questions()[0].text, "Abort the process ?");
  EXPECT_EQ(r.projects.size(), 3u);  // finished, kept, not placed
  // Walks the arrangement's tracks, none of which may hold an object after the cancel.
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&arr->pi_Samples); t; t = ListNextAs(t)) {
    EXPECT_EQ(ListFirstAs<PlayListEntry>(&t->si_Objects), nullptr);
  }
  // Cancelling must also leave the abort flag at 0, or it would carry over into the next
  // operation.
  EXPECT_EQ(AbortAllowed.load(), 0);
}

TEST_F(LargeImportUseTest, EveryExistingOutputIsAskedAbout) {
  const std::string path = Source("three.wav", 3, 50);
  // The clash is with the second of the three outputs, out01 to out03, so looking at the first
  // name alone would miss it.
  const std::string existing = dir_ + "out02.wav";
  WriteBytes(existing, {1, 2, 3});
  LargeWaveImportOptions o;
  o.target = dir_ + "out.wav";
  const int projects = SysBase->sb_ProjektCount;
  bridge_->bridge.QueueRequesterAnswer(1);  // Cancel
  LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, o);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(SysBase->sb_ProjektCount, projects);
  EXPECT_EQ(ReadBytes(existing), (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("out02.wav\nalready exists!"), std::string::npos);
  // out01.wav had no clash, yet it must not exist: the questions come before any output is
  // written, so Cancel leaves no partial set.
  EXPECT_FALSE(platform::FileExists(dir_ + "out01.wav"));

  bridge_->bridge.QueueRequesterAnswer(0);  // Overwrite
  r = ImportLargeWaveFile(nullptr, path, o);
  EXPECT_EQ(r.status, 1) << r.error;
  // More than the 3 placeholder bytes shows that Overwrite really replaced the file.
  EXPECT_GT(ReadBytes(existing).size(), 3u);
}

TEST_F(LargeImportUseTest, RemembersItsFolderAndAsksOncePerArrangement) {
  const std::string path = Source("remember.wav", 3, 50);
  const std::string chosen = dir_ + "sub/";
  std::filesystem::create_directories(chosen);
  bridge_->bridge.QueueFileDialogAnswer({chosen + "picked.wav"});
  // Empty options carry no target, so the import asks for one with the file dialog. From the
  // answer picked.wav come the folder to remember and the numbered names, such as picked01.wav.
  LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, LargeWaveImportOptions{});
  ASSERT_EQ(r.status, 1) << r.error;
  EXPECT_EQ(periphery::GetDefaultFolder(19, nullptr), chosen);
  EXPECT_TRUE(platform::FileExists(chosen + "picked01.wav"));

  ProjektInfo* arr = Arrangement("remember_arr", 3);
  // The arrangement gets a folder other than the one just remembered, so the last check can tell
  // which of the two the outputs went to.
  std::snprintf(arr->pi_Folder, sizeof arr->pi_Folder, "%s", dir_.c_str());
  // Drops the dialog recorded by the first import, so the counts below start from zero for this
  // arrangement.
  bridge_->bridge.ClearQuestions();
  bridge_->bridge.QueueFileDialogAnswer({dir_ + "first.wav"});
  r = ImportLargeWaveFile(arr, path, LargeWaveImportOptions{});
  ASSERT_EQ(r.status, 1) << r.error;
  EXPECT_EQ(FileDialogs(), 1);
  // The second import into the arrangement takes the proposed name.
  r = ImportLargeWaveFile(arr, path, LargeWaveImportOptions{});
  ASSERT_EQ(r.status, 1) << r.error;
  // Still 1: the second import opened no dialog, although its options name no target either.
  EXPECT_EQ(FileDialogs(), 1);
  EXPECT_EQ(std::string(r.projects[0]->pi_Folder), dir_);
}

}  // namespace
}  // namespace rx
