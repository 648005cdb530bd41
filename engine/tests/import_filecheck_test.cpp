/*
 * Writes small files built byte by byte to a temporary path, opens them and compares the kind that
 * CheckFile or CheckRiffFile reports with the expected one. The table pairs content with a file
 * name, because the answer depends on both. Details of the last check come back through the shared
 * record behind GetImportFileInfo, so a test reads it after its own check, and the table loop
 * clears it before each case. The tests close their handles themselves once the check has
 * returned.
 */
#include <gtest/gtest.h>

#include "engine/import/filecheck.h"
#include "engine/import/wavechunks.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using namespace importtest;

// The name in file matters as well as the bytes: the same six-channel data is expected as
// kFtLargeWave in six.wav and as kFtWave in six.bin.
struct CheckCase {
  const char* name;
  std::string file;
  std::vector<uint8_t> bytes;
  int32_t expected;
  int32_t bits;  // expected ImportFileInfo bits, -1 not checked
};

std::vector<uint8_t> Text(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

// The block align is given apart from channels and bits so that a header can contradict itself: 2
// channels of 24 bits need 6 bytes a frame, and one case passes 8. The default of 24 data bytes is
// a whole number of frames for aligns of 3, 4, 6 and 8.
std::vector<uint8_t> Wav(int tag, int channels, int bits, int align, size_t bytes = 24) {
  WavSpec s;
  s.tag = tag;
  s.channels = channels;
  s.bits = bits;
  s.blockAlign = align;
  s.data.assign(bytes, 0x11);
  return BuildWav(s);
}

// An n beyond the end would add zeros instead of cutting. The cut at 30 keeps the 12-byte form,
// the 8-byte chunk head and 10 of the 16 format bytes.
std::vector<uint8_t> Prefix(std::vector<uint8_t> v, size_t n) {
  v.resize(n);
  return v;
}

// extra counts the zero bytes after the two 4-byte words: with VELH, 28 make a 36-byte file that
// is accepted, 20 a 28-byte file that is not.
std::vector<uint8_t> Wolb(const char* tag, size_t extra) {
  std::vector<uint8_t> v = Text("WOLB");
  std::vector<uint8_t> t = Text(tag);
  v.insert(v.end(), t.begin(), t.end());
  v.resize(v.size() + extra, 0);
  return v;
}

std::vector<uint8_t> Project(const char* first) {
  std::vector<uint8_t> v;
  PutId(v, "RIFF");
  Put32(v, 12);
  PutId(v, "WOLB");
  PutChunk(v, first, std::vector<uint8_t>(4, 0));
  return v;
}

class FileCheckTest : public projecttest::ProjectTest {};

TEST_F(FileCheckTest, NamesEveryKind) {
  WavSpec rf;
  rf.rf64 = true;
  rf.channels = 2;
  rf.data.assign(16, 0);
  WavSpec six;
  six.channels = 6;
  six.bits = 24;
  six.data.assign(36, 0);
  WavSpec noData;
  std::vector<uint8_t> wavNoData;
  PutId(wavNoData, "RIFF");
  // 4 for the form id, 8 for the chunk head and 16 for the format body give 28.
  Put32(wavNoData, 28);
  PutId(wavNoData, "WAVE");
  {
    std::vector<uint8_t> fmt;
    Put16(fmt, 1); Put16(fmt, 1); Put32(fmt, 44100); Put32(fmt, 88200); Put16(fmt, 2); Put16(fmt, 16);
    PutChunk(wavNoData, "fmt ", fmt);
  }
  std::vector<uint8_t> layout = Text("MainWindow and more");
  const std::vector<CheckCase> cases = {
      {"playlist in capitals", "list.M3U", {}, kFtPlayList, -1},
      {"cue sheet", "a.cue", {}, kFtCueSheet, -1},
      {"mpeg-4", "a.m4a", {}, kFtMpeg4, -1},
      {"rf64 wav", "big.wav", BuildWav(rf), kFtLargeWave, -1},
      {"six channels", "six.wav", BuildWav(six), kFtLargeWave, -1},
      {"six channels not .wav", "six.bin", BuildWav(six), kFtWave, 24},
      {"24 bit align 6", "a.wav", Wav(1, 2, 24, 6), kFtWave24Stereo, 24},
      {"24 bit align 3", "a.wav", Wav(1, 1, 24, 3), kFtWave24Mono, 24},
      // A block align that disagrees with the bits would be read as noise.
      {"24 bit align 8", "a.wav", Wav(1, 2, 24, 8), kFtUnknown, -1},
      {"20 bit align 6", "a.wav", Wav(1, 2, 20, 6), kFtWave20Stereo, 24},
      {"32 bit pcm mono", "a.wav", Wav(1, 1, 32, 4), kFtWave32IntMono, 32},
      {"32 bit pcm stereo", "a.wav", Wav(1, 2, 32, 8), kFtWave32IntStereo, 32},
      {"32 bit float", "a.wav", Wav(3, 1, 32, 4), kFtWave, 32},
      {"16 bit", "a.wav", Wav(1, 2, 16, 4), kFtWave, 16},
      // MPEG data in a WAV goes on to the readers; without one it is
      // refused, never read as raw data.
      {"mpeg in wav", "a.wav", Wav(80, 2, 16, 4), kFtUnknown, -1},
      {"adpcm in wav", "a.wav", Wav(2, 2, 4, 4), kFtUnknown, -1},
      {"wav without data", "a.wav", wavNoData, kFtRaw, -1},
      {"virtual project", "a.VIP", Project("SVIP"), kFtVirtualProject, -1},
      {"hard-disk project", "a.HDP", Project("SHDP"), kFtHdProject, -1},
      {"mixer set-up", "a.MIX", Project("SMIX"), kFtMixerSetup, -1},
      {"old hd project", "a.old", Wolb("VELH", 28), kFtOldHdProject, -1},
      {"old hd project short", "a.old", Wolb("VELH", 20), kFtUnknown, -1},
      {"old play list", "a.old", Wolb("PLAY", 0), kFtOldPlayList, -1},
      {"old vip3", "a.old", Wolb("VIP3", 0), kFtOldVip3, -1},
      {"wolb rang", "a.old", Wolb("RANG", 28), kFtUnknown, -1},
      {"layout", "STARTUP.VEL", layout, kFtLayout, -1},
      {"layout bytes as text", "a.txt", layout, kFtRaw, -1},
      {"edl", "cut.edl", Text("anything"), kFtEdl, -1},
      {"no extension", "rawdata", Text("xyz"), kFtRaw, -1},
      {"zero length", "empty.dat", {}, kFtUnknown, -1},
      {"zero length wav", "empty.wav", {}, kFtUnknown, -1},
      {"truncated wav", "cut.wav", Prefix(Wav(1, 2, 16, 4), 30),
       kFtRaw, -1},
      {"unknown bytes", "a.xyz", Text("hello world"), kFtRaw, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(c.file);
    // The playlist case writes no bytes, so its kind has to come from the name. The search is
    // case-sensitive and matches list.M3U alone.
    if (c.file.find(".M3U") == std::string::npos) WriteBytes(path, c.bytes);
    // Without this, bits left by an earlier case could satisfy the comparison below.
    GetImportFileInfo() = ImportFileInfo{};
    MmioHandle h = MyOpen(path, kMmioRead, false);
    // The handle goes in by address, so the close below uses whatever h holds after the call,
    // which may be null.
    const int32_t id = CheckFile(&h, path, false, false, 0);
    if (h != nullptr) MyClose(h);
    EXPECT_EQ(id, c.expected);
    if (c.bits >= 0) {
      EXPECT_EQ(GetImportFileInfo().bits, c.bits);
    }
    std::remove(path.c_str());
  }
  // Checked after the whole table, so a handle left open by one of the cases shows here.
  EXPECT_EQ(OpenFileCount(), 0);
}

// The table expects kFtRaw for these same bytes under a.xyz; the third argument, true here and
// false there, makes the difference.
TEST_F(FileCheckTest, QuickModeGivesZeroForUnknownFiles) {
  const std::string path = TempPath("q.xyz");
  WriteBytes(path, Text("hello world"));
  MmioHandle h = MyOpen(path, kMmioRead, false);
  EXPECT_EQ(CheckFile(&h, path, true, false, 0), kFtUnknown);
  MyClose(h);
}

TEST_F(FileCheckTest, WavInfoAndDataLength) {
  WavSpec s;
  s.channels = 2;
  s.data.assign(400, 1);
  std::vector<uint8_t> bytes = BuildWav(s);
  const std::string path = TempPath("len.wav");
  WriteBytes(path, bytes);
  MmioHandle h = MyOpen(path, kMmioRead, false);
  ASSERT_EQ(CheckFile(&h, path, false, false, 0), kFtWave);
  MyClose(h);
  const ImportFileInfo& i = GetImportFileInfo();
  EXPECT_EQ(i.kind, kFtWave);
  EXPECT_EQ(i.channels, 2);
  EXPECT_EQ(i.rate, 44100);
  EXPECT_EQ(i.sampleFlags, 0xA0);
  EXPECT_EQ(i.dataLength, 400);

  // A data size of 0 means up to the end of the file.
  const size_t at = bytes.size() - 400 - 4;
  // The data chunk comes last, so its size word is the four bytes before the data: 444 - 400 - 4 =
  // 40.
  std::memset(&bytes[at], 0, 4);
  WriteBytes(path, bytes);
  h = MyOpen(path, kMmioRead, false);
  ASSERT_EQ(CheckFile(&h, path, false, false, 0), kFtWave);
  MyClose(h);
  EXPECT_EQ(GetImportFileInfo().dataLength, 400);
}

// The table gives this same content to CheckFile, which answers kFtUnknown; the RIFF check below
// it still tells MPEG data apart.
TEST_F(FileCheckTest, RiffCheckNamesMpegData) {
  const std::string path = TempPath("mpeg.wav");
  WriteBytes(path, Wav(80, 2, 16, 4));
  MmioHandle h = MyOpen(path, kMmioRead, false);
  EXPECT_EQ(CheckRiffFile(h, false), kFtWaveMpeg);
  MyClose(h);
}

TEST_F(FileCheckTest, MissingDataChunkIsReported) {
  std::vector<uint8_t> v;
  PutId(v, "RIFF");
  Put32(v, 28);
  PutId(v, "WAVE");
  std::vector<uint8_t> fmt;
  Put16(fmt, 1); Put16(fmt, 1); Put32(fmt, 44100); Put32(fmt, 88200); Put16(fmt, 2); Put16(fmt, 16);
  PutChunk(v, "fmt ", fmt);
  const std::string path = TempPath("nodata.wav");
  WriteBytes(path, v);
  MmioHandle h = MyOpen(path, kMmioRead, false);
  // The second argument is true here, and the missing chunk leaves a message as well as the result
  // 0.
  EXPECT_EQ(CheckRiffFile(h, true), 0);
  MyClose(h);
  const auto asked = Messages();
  // Stops the test on an empty list, since back() below needs an element.
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked.back().find("WAV-file has no Data-Chunk !"), std::string::npos);
}

}  // namespace
}  // namespace rx
