// The file layer: split part files, file management, names and paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "platform/base/writefault.h"

namespace rx {
namespace {

// mkdtemp writes the unique name over the six X characters in place, which is why the pattern is a
// mutable string. The result ends with a slash, so tests append a bare file name.
std::string MakeTempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string pattern = std::string(t != nullptr && *t ? t : "/tmp") + "/filesXXXXXX";
  char* made = ::mkdtemp(pattern.data());
  return made != nullptr ? std::string(made) + "/" : std::string("/tmp/");
}

// ASSERT_NE needs a function that returns void, and it leaves only this helper: the calling test
// goes on after a failed open.
void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> ReadBytes(const std::string& path, int64_t offset, int64_t count) {
  // The 0xEE fill is what a caller gets when the file can't be opened; a short read gives an empty
  // vector instead. Neither can pass for zeros that were really read.
  std::vector<uint8_t> out(static_cast<size_t>(count), 0xEE);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    if (::pread(fd, out.data(), static_cast<size_t>(count), offset) != count) out.clear();
    ::close(fd);
  }
  return out;
}

// Little-endian, as RIFF stores its sizes: bytes 00 04 00 00 give 1024. Each byte is widened
// before its shift, because a plain int shifted by 24 could reach the sign bit. At least four
// bytes must follow from at.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The bridge is a member, so TearDown has to put the previous one back before the fixture is
// destroyed; otherwise the platform would keep a dangling pointer.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitSystemBase(), 1);
    dir_ = MakeTempDir();
    old_ = platform::SetUserBridge(&bridge_);
  }
  void TearDown() override {
    platform::SetUserBridge(old_);
    FreeSystemBase();
  }
  std::string dir_;
  platform::ScriptedUserBridge bridge_;
  platform::UserBridge* old_ = nullptr;
};

struct PartNameCase {
  const char* first;
  int part;
  const char* expected;
};

class PartNameTest : public ::testing::TestWithParam<PartNameCase> {};

TEST_P(PartNameTest, NamesThePartFiles) {
  EXPECT_EQ(LargeWavePartName(GetParam().first, GetParam().part), GetParam().expected);
}

// The part number normally fills the two digits after W. When the first file already ends in WA
// and a digit, that digit stays last and the part number takes the place of the A: part 3 of
// song.WA1 is song.W31.
INSTANTIATE_TEST_SUITE_P(Parts, PartNameTest,
                         ::testing::Values(PartNameCase{"/a/song.wav", 1, "/a/song.W01"},
                                           PartNameCase{"/a/song.wav", 3, "/a/song.W03"},
                                           PartNameCase{"/a/song.wav", 15, "/a/song.W15"},
                                           PartNameCase{"/a/song.WA0", 2, "/a/song.W20"},
                                           PartNameCase{"/a/song.WA1", 3, "/a/song.W31"},
                                           PartNameCase{"/a/song.wa1", 4, "/a/song.W41"}));

TEST_F(FilesTest, SplitWaveFileWritesAcrossAPartEndAndKeepsEveryPartValid) {
  const std::string path = dir_ + "big.wav";
  // One full part plus 1024 bytes, so one extra file is needed. A 16-bit mono frame takes two
  // bytes, hence bytes / 2 frames.
  const int64_t bytes = LargeWaveMaxPartBytes + 1024;
  SampleRequest req;
  req.frames = bytes / 2;
  req.bits = 16;
  req.flags = kSiDisk | kSiWaveFile | kSiMono;
  SampleInfo* s = CreateSample(nullptr, req, path, 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->si_Extension->sfi_Parts, 1);
  EXPECT_TRUE(s->si_Flags & 0x4000);
  const std::string part1 = dir_ + "big.W01";
  // Both files have their full length once the sample is created, before any data is written, and
  // each has its own 44-byte header.
  EXPECT_EQ(GetFileSize64(path), 44 + LargeWaveMaxPartBytes);
  EXPECT_EQ(GetFileSize64(part1), 44 + 1024);

  const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Positions count data bytes across the files, without headers. This write starts two bytes
  // before the part end: 1 and 2 finish the first file, 3 to 10 begin the data of the second.
  ASSERT_EQ(WriteSampleData(s, ten, LargeWaveMaxPartBytes - 2, 10, true), 10);
  EXPECT_EQ(ReadBytes(path, 44 + LargeWaveMaxPartBytes - 2, 2), (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(ReadBytes(part1, 44, 8), (std::vector<uint8_t>{3, 4, 5, 6, 7, 8, 9, 10}));
  uint8_t back[10] = {};
  ASSERT_EQ(ReadSampleData(s, back, LargeWaveMaxPartBytes - 2, 10, true), 10);
  EXPECT_EQ(std::memcmp(back, ten, 10), 0);

  ASSERT_EQ(UpdateSampleFileHeader(s, nullptr, -1), 1);
  // Each header describes its own file alone, so each part can be read as a wave file by itself.
  // The RIFF size is the file length less 8: for the part 44 + 1024 - 8 = 1060, which is dataBytes
  // + 36.
  for (const auto& [file, dataBytes] :
       {std::pair<std::string, int64_t>{path, LargeWaveMaxPartBytes}, {part1, 1024}}) {
    const std::vector<uint8_t> h = ReadBytes(file, 0, 44);
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(std::memcmp(h.data(), "RIFF", 4), 0) << file;
    EXPECT_EQ(std::memcmp(h.data() + 8, "WAVEfmt ", 8), 0) << file;
    EXPECT_EQ(std::memcmp(h.data() + 36, "data", 4), 0) << file;
    EXPECT_EQ(U32(h, 40), static_cast<uint32_t>(dataBytes)) << file;
    EXPECT_EQ(U32(h, 4), static_cast<uint32_t>(dataBytes + 36)) << file;
  }
  EXPECT_EQ(GetLargeWaveSize(path), 2 * 44 + bytes);

  // Shrinking below the first part's end removes the part file.
  ASSERT_EQ(SetSampleSize(s, 1000, 0, 0), 1);
  EXPECT_FALSE(FileExists(part1));
  // The 0x4000 bit goes with having part files: it was set after creation and is clear once the
  // only part is gone.
  EXPECT_FALSE(s->si_Flags & 0x4000);
  // The new size was given in frames: 1000 frames of two bytes make 2000 data bytes.
  EXPECT_EQ(GetFileSize64(path), 44 + 2000);
  DeleteSample(nullptr, s, 0);
}

TEST_F(FilesTest, PartFilesAreReadThroughTheirHeaderAndFoundOnDisk) {
  const std::string path = dir_ + "parts.wav";
  const int64_t bytes = LargeWaveMaxPartBytes + 1024;
  SampleRequest req;
  req.frames = bytes / 2;
  req.bits = 16;
  req.flags = kSiDisk | kSiWaveFile | kSiMono;
  SampleInfo* s = CreateSample(nullptr, req, path, 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(UpdateSampleFileHeader(s, nullptr, -1), 1);
  // The files stay on disk after this. The first is opened again below, and the part is
  // overwritten with a hand-made one.
  DeleteSample(nullptr, s, 0);
  // Another writer's part: a chunk between "fmt " and "data".
  std::string part;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) part.push_back(static_cast<char>(v >> (8 * i)));
  };
  part += "RIFF";
  // The RIFF size leaves out its own 8-byte chunk header: 4 for "WAVE", 24 for the fmt chunk, 12
  // for LIST with "INFO", 8 for the data chunk's header and 1024 data bytes, 1072 in all.
  put32(4 + 24 + 12 + 8 + 1024);
  part += "WAVEfmt ";
  put32(16);
  // The 16 bytes of fmt as little-endian words. The first and last hold two 16-bit fields each:
  // format 1 (PCM) with 1 channel, and 2 bytes per frame with 16 bits. 88200 is 44100 frames of 2
  // bytes.
  for (uint32_t w : {0x00010001u, 44100u, 88200u, 0x00100002u}) put32(w);
  part += "LIST";
  put32(4);
  part += "INFO";
  part += "data";
  put32(1024);
  std::string data(1024, '\0');
  // Marks the true start of the data, which lies at byte 56 here. A reader that assumed a 44-byte
  // header would return the 'I' and 'N' of "INFO" instead of 9 and 10.
  data[0] = 9;
  data[1] = 10;
  part += data;
  WriteFile(dir_ + "parts.W01", part);

  // Opened with the length of its first file only, the part is found.
  req.frames = LargeWaveMaxPartBytes / 2;
  req.flags |= kSiOpenExisting;
  s = CreateSample(nullptr, req, path, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(RescanPartFiles(s), bytes);
  // RescanPartFiles returns data bytes, while si_Size counts frames and has grown from the first
  // file's length to both.
  EXPECT_EQ(s->si_Size, bytes / 2);
  EXPECT_TRUE(s->si_Flags & 0x4000);
  uint8_t back[2] = {};
  ASSERT_EQ(ReadSampleData(s, back, LargeWaveMaxPartBytes, 2, true), 2);
  EXPECT_EQ(back[0], 9);
  EXPECT_EQ(back[1], 10);
  // A header update keeps the other writer's chunk and sets the sizes.
  ASSERT_EQ(LargeWaveUpdateHeaders(s, nullptr), 1);
  const std::vector<uint8_t> h = ReadBytes(dir_ + "parts.W01", 0, 56);
  EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "LIST");
  EXPECT_EQ(std::string(h.begin() + 44, h.begin() + 52), "INFOdata");
  EXPECT_EQ(U32(h, 52), 1024u);
  DeleteSample(nullptr, s, 0);
}

TEST_F(FilesTest, DeleteRemovesOnlyTheNamedFile) {
  WriteFile(dir_ + "take.wav", "x");
  // The missing name begins with the existing one, so a delete that matched by prefix would take
  // take.wav with it.
  EXPECT_EQ(MyDeleteFile(dir_ + "take.wavx", false, false), 0);
  EXPECT_TRUE(FileExists(dir_ + "take.wav"));
  EXPECT_EQ(MyDeleteFile(dir_ + "take.wav", false, false), 1);
  EXPECT_FALSE(FileExists(dir_ + "take.wav"));
}

TEST_F(FilesTest, ReadOnlyFileStaysReadOnly) {
  const std::string path = dir_ + "ro.wav";
  WriteFile(path, "data");
  ASSERT_EQ(SetFileAttributesMasked(path, kAttrReadOnly), 0);
  const int before = OpenFileCount();
  EXPECT_EQ(MyOpen(path, kMmioReadWrite, false), nullptr);
  // The refused open must not leave a handle counted, nor clear the read-only attribute to get its
  // way.
  EXPECT_EQ(OpenFileCount(), before);
  uint32_t attr = 0;
  ASSERT_EQ(GetFileAttributesMasked(path, &attr), 0);
  EXPECT_TRUE(attr & kAttrReadOnly);
  MmioHandle h = MyOpen(path, kMmioRead, false);
  ASSERT_NE(h, nullptr);
  char buf[4];
  EXPECT_EQ(MyRead(h, buf, 4), 4);
  // The first read used up all four bytes. A read that can't be filled gives -1, not 0 or a
  // partial count.
  EXPECT_EQ(MyRead(h, buf, 1), -1);  // short
  MyClose(h);
  EXPECT_EQ(OpenFileCount(), before);
}

TEST_F(FilesTest, RenameResultsAreDistinct) {
  WriteFile(dir_ + "a.wav", "aaa");
  EXPECT_EQ(RenameFileAsk(dir_ + "a.wav", dir_ + "a.wav", true, false), RenameResult::kNothingToDo);
  EXPECT_EQ(RenameFileAsk(dir_ + "none.wav", dir_ + "b.wav", true, false),
            RenameResult::kNothingToDo);
  EXPECT_EQ(RenameFileAsk(dir_ + "a.wav", dir_ + "b.wav", true, false), RenameResult::kRenamed);
  EXPECT_TRUE(FileExists(dir_ + "b.wav"));
  WriteFile(dir_ + "c.wav", "ccc");
  bridge_.QueueRequesterAnswer(1);  // "Cancel"
  // The target exists this time, so the user is asked; cancelling leaves the source under its old
  // name.
  EXPECT_EQ(RenameFileAsk(dir_ + "b.wav", dir_ + "c.wav", true, false), RenameResult::kCancelled);
  EXPECT_TRUE(FileExists(dir_ + "b.wav"));
  EXPECT_EQ(RenameFileAsk(dir_ + "b.wav", dir_ + "c.wav", false, true), RenameResult::kRenamed);
  EXPECT_FALSE(FileExists(dir_ + "b.wav"));
  EXPECT_EQ(GetFileSize64(dir_ + "c.wav"), 3);
}

TEST_F(FilesTest, SetFileLengthGrowsInSteps) {
  const std::string path = dir_ + "len.bin";
  MmioHandle h = MyOpen(path, kMmioReadWrite | kMmioCreate, false);
  ASSERT_NE(h, nullptr);
  // The return value is the new length, for growing to 20971520 bytes as well as for cutting back
  // to 10.
  EXPECT_EQ(SetFileLength(&h, 20 * 1024 * 1024, 0, path, true), 20 * 1024 * 1024);
  EXPECT_EQ(SetFileLength(&h, 10, 0, path, true), 10);
  EXPECT_EQ(GetFileSize64(path), 10);
  MyClose(h);
}

// A handle that reads until its first write opens the file for writing
// again through its name. When that name goes (deleted, or another file
// moved over it) while the handle stays open, the first write fails, or
// lands in the other file; a handle opened for writing while the name still
// stood writes into its own file to the end, and leaves the other file be.
TEST_F(FilesTest, AHandleOpenedForWritingBeforeItsNameGoesWritesIntoItsOwnFile) {
  const struct {
    const char* name;
    bool openedFirst, replaced;
  } cases[] = {
      {"deleted, opened for writing before", true, false},
      {"replaced, opened for writing before", true, true},
      {"deleted, left to open on the first write", false, false},
      {"replaced, left to open on the first write", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "side.H0", other = dir_ + "other.H0";
    WriteFile(path, "old!");
    MmioHandle h = MyOpen(path, kMmioReadWrite | kMmioWriteOnDemand, false);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(MmioUntouched(h));
    if (c.openedFirst) {
      EXPECT_TRUE(MmioOpenForWritingNow(h));
      EXPECT_EQ(ReadBytes(path, 0, 4), std::vector<uint8_t>({'o', 'l', 'd', '!'})) << "the open changed the file";
    }
    if (c.replaced) {
      WriteFile(other, "new!");
      // rename gives the name to the other file, while the old file lives on without a name as
      // long as the handle holds it open.
      ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    } else {
      ASSERT_EQ(::unlink(path.c_str()), 0);
    }
    const bool wrote = MmioWriteAt(h, "NEW!", 4, 0) == 4;
    char back[4] = {};
    const bool read = MmioReadAt(h, back, 4, 0) == 4;
    // Only the deleted file that was not opened first fails here, as no name is left to open. A
    // replaced name still opens, so that write and read succeed, though in the other file.
    EXPECT_EQ(wrote && read && std::memcmp(back, "NEW!", 4) == 0, c.openedFirst || c.replaced);
    if (c.replaced) {
      // Tells the two replaced cases apart: the newcomer keeps "new!" only if the handle was
      // opened for writing before the swap.
      EXPECT_EQ(ReadBytes(path, 0, 4) == std::vector<uint8_t>({'n', 'e', 'w', '!'}), c.openedFirst)
          << "the write went into the file that took the name";
    }
    MyClose(h);
    ::unlink(path.c_str());
  }
}

// A reservation the disk refuses says why, as a failed write does.
TEST_F(FilesTest, ARefusedReservationLeavesTheReasonAndTheLength) {
  const std::string path = dir_ + "room.bin";
  WriteFile(path, "abc");
  MmioHandle h = MyOpen(path, kMmioReadWrite, false);
  ASSERT_NE(h, nullptr);
  {
    // The disk counts as full only inside this block; the same reservation succeeds after it.
    // errno is cleared first so that ENOSPC must come from this call.
    platform::ScopedFullFolder full(dir_);
    errno = 0;
    EXPECT_FALSE(MmioReserveLength(h, 1 << 20));
    EXPECT_EQ(errno, ENOSPC);
  }
  EXPECT_EQ(GetFileSize64(path), 3);
  EXPECT_TRUE(MmioReserveLength(h, 1 << 20));
  EXPECT_EQ(GetFileSize64(path), 1 << 20);
  MyClose(h);
}

TEST(FileNames, Extensions) {
  std::string p = "/a/take.aiff";
  // With false an existing extension is kept and only a missing one is added; with true it is
  // replaced.
  SetExtensionWAV(p, false);
  EXPECT_EQ(p, "/a/take.aiff");
  SetExtensionWAV(p, true);
  EXPECT_EQ(p, "/a/take.wav");
  // The dot belongs to the folder, so the name counts as having no extension.
  p = "/a.b/take";
  SetExtensionHDP(p, false);
  EXPECT_EQ(p, "/a.b/take.HDP");
  EXPECT_TRUE(IsHardDiskProjectFile("x.hgp"));
  EXPECT_FALSE(IsHardDiskProjectFile("x.wav"));
  EXPECT_EQ(ProjektFlagsFromExtension("a.AIFF"), 0x28000000u);
  EXPECT_EQ(ProjektFlagsFromExtension("a.wav"), 0u);
  p = "x.wav";
  SetProjektFileExtension(p, 0x80000000u);
  EXPECT_EQ(p, "x.HMP");
  SetPeakFileExtension(p, 0x2000000u);
  EXPECT_EQ(p, "x.HG0");
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(GetPathFileName("C:\\x\\y.wav"), "y.wav");
  EXPECT_EQ(JoinFolderAndName("", "b"), "");
}

TEST_F(FilesTest, UniqueProjectNamesByFiles) {
  std::string name = "Take12.wav";
  MakeUniqueProjektName(nullptr, name, dir_, nullptr, true);
  EXPECT_EQ(name, "Take12.wav");
  // Existence alone matters, so empty files will do. With Take12 and Take01 taken the result is
  // Take02: the search starts from 01, not after 12, and keeps two digits.
  WriteFile(dir_ + "Take12.wav", "");
  WriteFile(dir_ + "Take01.wav", "");
  MakeUniqueProjektName(nullptr, name, dir_, nullptr, true);
  EXPECT_EQ(name, "Take02.wav");
  name = "Song7";
  MakeUniqueProjektName(nullptr, name, dir_, ".HDP", true);
  EXPECT_EQ(name, "Song7.HDP");
}

struct CleanCase {
  const char* in;
  int mode;  // 0 StripInvalidNameChars, 1 SanitizeName replace, 2 SanitizeName remove
  const char* out;
  // The expected return value: true when the name needed no change.
  bool clean;
};

class CleanNameTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanNameTest, Cleans) {
  std::string s = GetParam().in;
  bool r = GetParam().mode == 0 ? StripInvalidNameChars(s) : SanitizeName(s, GetParam().mode == 2);
  EXPECT_EQ(s, GetParam().out);
  EXPECT_EQ(r, GetParam().clean);
}

// In replace mode separators and other forbidden characters each become one underscore, so "C:\\"
// gives two, while a dot is dropped: "a/b.c" becomes "a_bc".
INSTANTIATE_TEST_SUITE_P(Names, CleanNameTest,
                         ::testing::Values(CleanCase{"a*b?c", 0, "abc", false},
                                           CleanCase{"abc", 0, "abc", true},
                                           CleanCase{"a/b.c", 1, "a_bc", false},
                                           CleanCase{"a*b?c", 2, "abc", false},
                                           CleanCase{"C:\\x|y", 1, "C__x_y", false}));

TEST_F(FilesTest, MirrorPathsLandInTheProjectFilesFolder) {
  std::string folder;
  ASSERT_TRUE(GetProjectFilesFolder(&folder));
  std::string p = "C:\\Audio\\x.wav";
  MakeMirrorPath(p);
  // Unlike SanitizeName, the colon and backslash after the drive letter give a single underscore
  // here, and a leading slash gives none.
  EXPECT_EQ(p, folder + "C_Audio_x.wav");
  p = "/home/u/take.wav";
  MakeMirrorPath(p);
  EXPECT_EQ(p, folder + "home_u_take.wav");
}

TEST_F(FilesTest, EffectFileNames) {
  EXPECT_EQ(FindFreeFxNumber(dir_ + "none_FX"), 1);
  WriteFile(dir_ + "s_FX001.wav", "");
  EXPECT_EQ(FindFreeFxNumber(dir_ + "s_FX"), 2);
  ProjektInfo project{};
  std::snprintf(project.pi_Folder, sizeof project.pi_Folder, "%s", dir_.c_str());
  // The name already ends in an effect suffix. It is reused rather than doubled, so the result is
  // Song_FX and not Song_FX001_FX.
  std::snprintf(project.pi_Name, sizeof project.pi_Name, "Song_FX001.wav");
  std::string out;
  MakeFxFileName(&project, out, 0, true, nullptr, 255);
  EXPECT_EQ(out, dir_ + "Song_FX.wav");
  GetFxFileNameSettings().numbered = true;
  MakeFxFileName(&project, out, 0, true, nullptr, 255);
  EXPECT_EQ(out, dir_ + "Song_FX001.wav");
  // The settings are shared and outlive this test, so the switch is put back for later ones.
  GetFxFileNameSettings().numbered = false;
}

TEST_F(FilesTest, FileDialogSplitsTheChosenPath) {
  std::string folder = dir_;
  std::string name = "in.wav";
  std::string result;
  bridge_.QueueFileDialogAnswer({"/x/y/chosen.wav"});
  EXPECT_EQ(ShowFileDialog(1, folder, name, "Wave|*.wav||", 0, 0, nullptr, &result), 1);
  EXPECT_EQ(folder, "/x/y/");
  EXPECT_EQ(name, "chosen.wav");
  EXPECT_EQ(result, "/x/y/chosen.wav");
  // An empty answer stands for a cancelled dialog, which returns 0.
  bridge_.QueueFileDialogAnswer({});
  EXPECT_EQ(ShowFileDialogFilter(1, folder, name, "*.wav"), 0);
  EXPECT_FALSE(ShowFileDialogTo(nullptr, 1, folder, name, 0, 0));
}


// Heap memory that held audio before must not reappear in a new sample.
TEST_F(FilesTest, NewRamSampleIsSilentEvenWhereTheHeapHeldData) {
  // Each round fills eight page-sized blocks with 0x5A and frees them just before creating the
  // sample, so the allocator is likely to hand the same memory back for its pages.
  for (int round = 0; round < 3; ++round) {
    std::vector<void*> dirty;
    for (int i = 0; i < 8; ++i) {
      void* p = std::malloc(SamplePageSize);
      std::memset(p, 0x5A, SamplePageSize);
      dirty.push_back(p);
    }
    for (void* p : dirty) std::free(p);
    SampleRequest req;
    req.frames = 4 * SamplePageSize / 2;
    req.bits = 16;
    req.flags = kSiRam | kSiMono;
    SampleInfo* s = CreateSample(nullptr, req, "ram", 1);
    ASSERT_NE(s, nullptr);
    int64_t nonZero = 0;
    // Looks at one frame in 997, which reaches all four pages at varying offsets without reading
    // each frame.
    for (int64_t i = 0; i < req.frames; i += 997) {
      const BlockEntry* b = FindBlockForSample(s, i);
      ASSERT_NE(b, nullptr);
      // Starts non-zero so that only a real zero from the page counts as silence.
      int16_t v = 1;
      std::memcpy(&v, b->be_Memory + 2 * (i - b->be_FirstSample), 2);
      nonZero += v != 0;
    }
    EXPECT_EQ(nonZero, 0) << round;
    DeleteSample(nullptr, s, 0);
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The cache's reads of a split file: each read stays inside one part.
TEST(FindFileSegmentTest, APositionBecomesPartRelativeAndTheCountStopsAtThePartsEnd) {
  auto fi = std::make_unique<SampleFileInfo>();
  // Built by hand without flags or files: the lookup needs only sfi_Parts from the extension,
  // which fi owns until the test ends.
  SampleInfo s{};
  s.si_Extension = fi.get();
  constexpr int64_t kPart = LargeWaveMaxPartBytes;
  struct Case {
    int parts;
    int64_t position, count;
    int part;
    int64_t partPosition, partCount;
  };
  // sfi_Parts counts the files after the first, so 2 means files 0, 1 and 2, and 3 * kPart is
  // already outside. Position 2 * kPart + 7 lies in part 2 at 7. A result of -1 leaves position
  // and count as they were.
  const Case cases[] = {
      {0, kPart + 10, 4096, 0, kPart + 10, 4096},         // not split: unchanged
      {2, 100, 4096, 0, 100, 4096},                       // inside the first file
      {2, kPart - 1000, 4096, 0, kPart - 1000, 1000},     // cut at the first file's end
      {2, kPart, 4096, 1, 0, 4096},                       // the first byte of part 1
      {2, 2 * kPart + 7, 64, 2, 7, 64},                   // the last part
      {2, 3 * kPart, 64, -1, 3 * kPart, 64},              // past the last part
      {2, -4, 64, -1, -4, 64},                            // before the data
  };
  for (const Case& c : cases) {
    fi->sfi_Parts = c.parts;
    int64_t position = c.position, count = c.count;
    // Position and count are changed in place, hence the fresh copies for each case. A caller that
    // gets a shorter count has to ask again for the rest.
    EXPECT_EQ(FindFileSegment(&s, &position, &count), c.part) << c.position;
    EXPECT_EQ(position, c.partPosition) << c.position;
    EXPECT_EQ(count, c.partCount) << c.position;
  }
  int64_t position = 0, count = 0;
  EXPECT_EQ(FindFileSegment(nullptr, &position, &count), -1);
  EXPECT_EQ(FindFileSegment(&s, nullptr, &count), -1);
}

}  // namespace
}  // namespace rx
