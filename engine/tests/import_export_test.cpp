/*
 * Tests the writing of projects as WAVE files and raw dumps, mostly by comparing the bytes on disk
 * or by importing the file again. The fixture fills samples with known values and brings a
 * project's samples into one interleaved order, so that projects with different sample layouts can
 * be compared. The later tests put an old file at the target and make the export fail or succeed
 * over it: a failure must leave the old bytes, a success must also clear the project and peak
 * files that belonged to them. Dialogs are answered by queued replies or a global hook.
 */
#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/import/exporter.h"
#include "engine/import/filecheck.h"
#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/storage/progress.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/import_test_util.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"
#include "engine/projectfile/project_binding.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using namespace importtest;

class ExportTest : public projecttest::ProjectTest {
 protected:
  // The format hook is global and outlives a test, so it is removed here to keep one test's answer
  // from reaching the next.
  void TearDown() override {
    SetExportFormatDialog(nullptr);
    projecttest::ProjectTest::TearDown();
  }
  // Fills every sample of the project with a ramp that reaches both ends of
  // the resolution.
  static void Fill(ProjektInfo* p, int bits) {
    // The track number shifts k, so samples with different track numbers get different values and
    // swapped channels would show. The first value of each sample is the lowest one of its format.
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      const int w = s->si_Width;
      std::vector<uint8_t> v(static_cast<size_t>(SampleDataBytes(s)));
      for (int64_t i = 0; i < s->si_Size; ++i) {
        const int64_t k = i * 7919 + s->si_TrackNumber;
        if (w == 1) {
          // 0x80 is -128 as a signed byte, and the cast keeps the low 8 bits of k, so the rest
          // runs through the range.
          v[static_cast<size_t>(i)] = static_cast<uint8_t>(i == 0 ? 0x80 : k);
        } else if (w == 2) {
          const int16_t x = static_cast<int16_t>(i == 0 ? -32768 : k * 13);
          std::memcpy(&v[static_cast<size_t>(2 * i)], &x, 2);
        } else {
          // Steps of 2^-23 for the 24-bit export; any float otherwise.
          const int32_t q = static_cast<int32_t>((k * 104729) % 16777216) - 8388608;
          // q lies between -8388608 and 8388607, and a float holds 24 significant bits, so the
          // division by 2^23 is exact and the export to 24 bits can lose nothing.
          float f = bits == 24 ? static_cast<float>(q) / 8388608.0f
                               : static_cast<float>(std::sin(static_cast<double>(k)) * 0.9);
          // This also makes the peak exactly 1.0, so scaling by the loudest value would leave the
          // other steps unchanged.
          if (i == 0) f = -1.0f;
          std::memcpy(&v[static_cast<size_t>(4 * i)], &f, 4);
        }
      }
      // A failure here returns from Fill alone; the calling test goes on.
      ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size())));
    }
  }
  // Returns the project's values in frame order. Two mono samples and one stereo sample with the
  // same sound give the same bytes, which lets an exported project be compared with its import
  // whatever layout that has. Needs at least one sample, and samples of equal size and width.
  static std::vector<uint8_t> Interleaved(ProjektInfo* p) {
    std::vector<std::vector<uint8_t>> ch;
    int w = 0;
    for (SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) {
      std::vector<uint8_t> v(static_cast<size_t>(SampleDataBytes(s)));
      EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size())));
      ch.push_back(v);
      w = s->si_Width;
    }
    // A single sample is mono or already interleaved, so its bytes are in order as they stand.
    if (ch.size() == 1) return ch[0];
    std::vector<uint8_t> out;
    // Takes one value from each sample in turn: with two 16-bit samples, bytes 0 and 1 of the
    // left, bytes 0 and 1 of the right, then bytes 2 and 3 of the left.
    for (size_t i = 0; i < ch[0].size(); i += static_cast<size_t>(w)) {
      for (auto& c : ch) out.insert(out.end(), c.begin() + static_cast<long>(i),
                                    c.begin() + static_cast<long>(i) + w);
    }
    return out;
  }
};

struct RoundTripCase {
  const char* name;
  int bits;        // 8, 16, 32 float, 24 (float project exported as 24-bit PCM)
  int channels;    // 1, 2 as two samples, 3 for one interleaved stereo sample
};

TEST_F(ExportTest, ExportImportRoundTripIsBitExact) {
  const RoundTripCase cases[] = {
      {"8 mono", 8, 1},    {"8 stereo", 8, 2},       {"16 mono", 16, 1},
      {"16 stereo", 16, 2}, {"16 interleaved", 16, 3}, {"float mono", 32, 1},
      {"float stereo", 32, 2}, {"24 mono", 24, 1},     {"24 interleaved", 24, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int projectBits = c.bits == 24 ? 32 : c.bits;
    // The odd frame count gives odd data sizes, 70001 bytes for 8-bit mono and 210003 for 24-bit
    // mono, where RIFF asks for a pad byte after the chunk.
    ProjektInfo* p = c.channels == 3
                         ? Wave("rt", 70001, 48000, projectBits, kSiRam | kSiStereo)
                         : Wave("rt", 70001, 48000, projectBits, kSiRam, c.channels);
    ASSERT_NE(p, nullptr);
    Fill(p, c.bits);
    const std::string path = TempPath("rt_out.wav");
    ProcessRunFlag.store(1);
    if (c.bits == 24) {
      // The channel count is passed explicitly, since here one sample may carry both channels.
      ASSERT_EQ(WriteFloatAsPcmFile(path, p, c.channels == 3 ? 2 : 1, 24), 1);
    } else {
      ASSERT_EQ(SaveProjektToFile(path, p), 1);
    }
    ProjektInfo* q = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck | kOpenRamBesideSource);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->pi_Rate, 48000);
    EXPECT_EQ(q->pi_Length, 70001);
    // Comparing raw bytes also checks the width: the 24-bit file has to come back as 32-bit float
    // to match.
    EXPECT_EQ(Interleaved(q), Interleaved(p));
    CloseProjektAndFiles(q);
    DeleteProjekt(p);
    std::remove(path.c_str());
  }
}

TEST_F(ExportTest, AfraChunkSitsBetweenFmtAndData) {
  ProjektInfo* p = Wave("afra", 100, 44100, 32);
  Fill(p, 24);
  const std::string path = TempPath("afra.wav");
  ProcessRunFlag.store(1);
  ASSERT_EQ(WriteFloatAsPcmFile(path, p, 1, 16), 1);
  const std::vector<uint8_t> b = ReadBytes(path);
  ASSERT_GE(b.size(), 36u + 20u);
  // The RIFF header takes 12 bytes and the fmt chunk 8 + 16, so this chunk starts at 36. Its own
  // 8-byte header puts the body at 44, and the 12-byte body puts the data chunk at 56.
  EXPECT_EQ(std::memcmp(&b[36], "Afra", 4), 0);
  const uint8_t body[12] = {5, 0, 6, 0, 200, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&b[44], body, 12), 0);
  EXPECT_EQ(std::memcmp(&b[56], "data", 4), 0);
}

// The sample bytes of a written WAVE file: the metadata chunks follow them.
std::vector<uint8_t> DataBytes(const std::vector<uint8_t>& b) {
  // Built from iterators, so zero bytes in the file do not end the text. The search takes the
  // first "data", which relies on the chunks before it not containing that word. Without one the
  // result is empty.
  const std::string text(b.begin(), b.end());
  const size_t at = text.find("data");
  if (at == std::string::npos || at + 8 > b.size()) return {};
  // The size is little-endian. The top byte is widened before its shift, because a value of 0x80
  // or more would otherwise run into the sign bit of an int.
  const size_t size = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | static_cast<size_t>(b[at + 7]) << 24;
  // The end is limited to the file, so a size field that claims too much cannot read past the
  // buffer.
  return std::vector<uint8_t>(b.begin() + static_cast<long>(at + 8),
                              b.begin() + static_cast<long>(std::min(b.size(), at + 8 + size)));
}

TEST_F(ExportTest, LoudFloatIsScaledToFullScale) {
  ProjektInfo* p = Wave("loud", 4, 44100, 32);
  // The peak of 2.0 halves everything: 2.0 becomes 1.0 and is clipped to 8388607, -1.0 becomes
  // -0.5 or -4194304, and 0.5 becomes 0.25 or 2097152.
  const float v[4] = {2.0f, -1.0f, 0.5f, 0.0f};
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v, 16));
  const std::string path = TempPath("loud.wav");
  ProcessRunFlag.store(1);
  ASSERT_EQ(WriteFloatAsPcmFile(path, p, 1, 24), 1);
  const std::vector<uint8_t> b = DataBytes(ReadBytes(path));
  ASSERT_EQ(b.size(), 12u);
  auto at = [&](size_t i) {
    const uint8_t* x = &b[b.size() - 12 + 3 * i];
    // Moves the 24 bits to the top of the word and shifts back to extend the sign: 0xC00000
    // becomes 0xC0000000 and then -4194304.
    return static_cast<int32_t>(static_cast<uint32_t>(x[0] | x[1] << 8 | x[2] << 16) << 8) >> 8;
  };
  EXPECT_EQ(at(0), 8388607);
  EXPECT_EQ(at(1), -4194304);
  EXPECT_EQ(at(2), 2097152);
}

// An infinite value is clipped like any loud one; it does not set the scale,
// which would turn every other value into silence.
TEST_F(ExportTest, InfiniteValueDoesNotSilenceTheExport) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const int bits : {16, 24}) {
    SCOPED_TRACE(bits);
    ProjektInfo* p = Wave("inf", 6, 44100, 32);
    // With the scale of 1/2, 0.5 is written as 0.25 * 32768 = 0x2000, low byte first, and -0.25 as
    // 0xF000. The infinities land on the two ends of the range, and the NaN is written as 0.
    const float v[6] = {0.5f, inf, -0.25f, 2.0f, -inf, std::numeric_limits<float>::quiet_NaN()};
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, v, sizeof v));
    const std::string path = TempPath("inf.wav");
    ProcessRunFlag.store(1);
    ASSERT_EQ(WriteFloatAsPcmFile(path, p, 1, bits), 1);
    const std::vector<uint8_t> b = DataBytes(ReadBytes(path));
    // Scaled by 1/2 for the loudest finite value, 2.0.
    const std::vector<uint8_t> want =
        bits == 16 ? std::vector<uint8_t>{0x00, 0x20, 0xFF, 0x7F, 0x00, 0xF0, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}
                   : std::vector<uint8_t>{0x00, 0x00, 0x20, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xF0,
                                          0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00};
    EXPECT_EQ(b, want);
    CloseProjektAndFiles(p);
  }
}

TEST_F(ExportTest, FloatPcmLengthLimit) {
  // Both limits come to the same data size: 357902848 frames of 6 bytes and 536854272 frames of 4
  // bytes are 2147417088 bytes, 66560 below 2^31.
  EXPECT_EQ(MaxFloatPcmFrames(24, 2), 357902848);
  EXPECT_EQ(MaxFloatPcmFrames(16, 2), 536854272);
}

TEST_F(ExportTest, DumpLayouts) {
  ProjektInfo* p = Wave("dump", 2, 44100, 16, kSiRam, 2);
  // Every byte is different, so the expected file shows both the byte order within a value and the
  // order of the channels.
  const int16_t l[2] = {0x0102, 0x0304}, r[2] = {0x0506, 0x0708};
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(p, 0), 0, l, 4));
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(p, 1), 0, r, 4));
  SetExportFormatDialog([](int) { return 1; });  // big endian
  const std::string path = TempPath("dump.DMP");
  ASSERT_EQ(ExportProjektDump(p, path.c_str()), 1);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 5, 6, 3, 4, 7, 8}));

  ProjektInfo* m = Wave("dump8", 3, 44100, 8);
  const int8_t e[3] = {-128, 0, 127};
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(m, 0), 0, e, 3));
  SetExportFormatDialog([](int) { return 0; });  // unsigned
  // The dump goes to the same path as the one before, so the three bytes expected below also show
  // that the longer old file was replaced. Unsigned output adds 128: -128 becomes 0 and 127
  // becomes 255.
  ASSERT_EQ(ExportProjektDump(m, path.c_str()), 1);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{0, 128, 255}));
  // The memory stays as it was.
  int8_t back[3];
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(m, 0), 0, back, 3));
  EXPECT_EQ(std::memcmp(back, e, 3), 0);
}

TEST_F(ExportTest, FailuresWriteNothingAndKeepTheTarget) {
  const std::string path = TempPath("keep.wav");
  // The project and peak files share the stem of keep.wav; that is how an export finds them.
  const std::string hdp = TempPath("keep.HDP");
  WriteBytes(path, {'o', 'l', 'd'});
  WriteBytes(hdp, {'h', 'd', 'p'});
  ProjektInfo* p = Wave("w", 10);
  MmioHandle h = MyOpen(TempPath("x.raw"), kMmioCreate | kMmioReadWrite, false);
  EXPECT_EQ(ExportRawData(p, h, 99, "x.raw"), 0);  // unknown layout
  MyClose(h);
  ProjektInfo* a = Arrangement("arr", 2);
  const std::string peak = TempPath("keep.H0");
  WriteBytes(peak, {'p', 'k'});
  EXPECT_EQ(SaveProjektToFile(path, a), 0);  // an arrangement has no wave data here
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_TRUE(platform::FileExists(hdp)) << "a failed export leaves everything as it was";
  EXPECT_TRUE(platform::FileExists(peak));
  // Overwriting after the question replaces the file; the project and peak
  // files made for the old one go with it.
  bridge_->bridge.QueueFileDialogAnswer({path});
  ASSERT_EQ(ExportAsWave(p, 0, nullptr, nullptr), 1);
  // A plain WAVE header takes 44 bytes, so a larger file holds more than the header, and the three
  // old bytes are gone.
  EXPECT_GT(ReadBytes(path).size(), 44u);
  EXPECT_FALSE(platform::FileExists(hdp));
  EXPECT_FALSE(platform::FileExists(peak));
  // The work file must have been renamed or removed as well.
  EXPECT_TRUE(platform::FindFiles(path.substr(0, path.rfind('/')), "keep.wav*rxtmp*").empty());
}

TEST_F(ExportTest, FloatExportOverAWaveDropsItsOldProjectFiles) {
  const std::string path = TempPath("float.wav");
  const std::string hdp = TempPath("float.HDP"), peak = TempPath("float.H0");
  WriteBytes(path, {'o', 'l', 'd'});
  WriteBytes(hdp, {'h'});
  WriteBytes(peak, {'p'});
  ProjektInfo* p = Wave("f", 100, 44100, 32);
  ProcessRunFlag.store(1);
  // This writer is called directly, without the dialog path, so it has to drop the old companion
  // files itself.
  ASSERT_EQ(WriteFloatAsPcmFile(path, p, 1, 24), 1);
  EXPECT_FALSE(platform::FileExists(hdp));
  EXPECT_FALSE(platform::FileExists(peak));
  std::remove(path.c_str());
}

TEST_F(ExportTest, ExportLeavesFilesOfSimilarNamesAlone) {
  // A file the user keeps beside the target under a name like the one a
  // writer could pick for its work file is neither truncated nor removed.
  const std::string path = TempPath("similar.wav");
  const std::string mine = path + ".part~";
  WriteBytes(mine, {'m', 'i', 'n', 'e'});
  ProjektInfo* p = Wave("s", 10);
  ProcessRunFlag.store(1);
  ASSERT_EQ(SaveProjektToFile(path, p), 1);
  EXPECT_GT(ReadBytes(path).size(), 44u);
  EXPECT_EQ(ReadBytes(mine), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
  // The export is an ordinary new file, readable as the umask allows.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // With a umask of 022 this is 0644. A work file created by mkstemp has mode 0600, which would
  // stay on the target after a rename if the export did not adjust it.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  std::remove(mine.c_str());
  std::remove(path.c_str());
}

// A write the disk only refuses when it is made to keep it (a delayed write
// that finds the disk full, a network share gone): the old file must stay.
TEST_F(ExportTest, WriteTheDiskDidNotKeepLeavesTheOldFile) {
  ProjektInfo* p = Wave("kept", 200);
  Fill(p, 16);
  const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
  // The writers take different arguments; the lambdas give them one signature, so the same checks
  // run for each.
  const struct Case {
    const char* name;
    std::function<int(const std::string&)> save;
  } cases[] = {
      {"wave", [&](const std::string& path) { return SaveProjektToFile(path, p); }},
      {"dump", [&](const std::string& path) { return WriteDumpFile(path, p, 11); }},
      {"project file", [&](const std::string& path) { return projectfile::WriteProjektFile(p, path, false, 0, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder for each case, so that its entries can be counted afterwards.
    const std::string folder = TempPath(std::string("sync_") + c.name);
    ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/target.bin";
    WriteBytes(path, old);
    ProcessRunFlag.store(1);
    // Armed right before the save, with the old file already in place. The writes themselves
    // succeed and the failure comes only at the sync, so the save must check that result before it
    // replaces the target.
    platform::ArmSyncFault();
    EXPECT_EQ(c.save(path), 0);
    platform::ClearSyncFault();
    // The folder is then checked for exactly one entry: the first iterator is not at the end, and
    // the one after it is.
    EXPECT_EQ(ReadBytes(path), old);
    // Nothing of the failed save stays behind.
    EXPECT_EQ(std::filesystem::directory_iterator(folder) != std::filesystem::directory_iterator() &&
                  std::next(std::filesystem::directory_iterator(folder)) == std::filesystem::directory_iterator(),
              true);
  }
}

// A write-protected file is not replaced by an export over it: the rename
// of the work file would ignore the protection.
TEST_F(ExportTest, WriteProtectedTargetIsNotReplaced) {
  ProjektInfo* p = Wave("guarded", 50);
  const std::vector<uint8_t> old = {'k', 'e', 'e', 'p'};
  const struct Case {
    const char* name;
    std::function<int(const std::string&)> save;
  } cases[] = {
      {"wave", [&](const std::string& path) { return SaveProjektToFile(path, p); }},
      {"dump", [&](const std::string& path) { return WriteDumpFile(path, p, 11); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath(std::string("guarded_") + c.name + ".wav");
    WriteBytes(path, old);
    // Renaming over a file needs write permission on the folder and not on the file, so mode 0444
    // alone would not stop the replacement.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ProcessRunFlag.store(1);
    EXPECT_EQ(c.save(path), 0);
    EXPECT_EQ(ReadBytes(path), old);
    // Guards the next line, since back() on an empty list is undefined.
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("access denied"), std::string::npos);
    ::chmod(path.c_str(), 0644);
  }
}

TEST_F(ExportTest, ExportChecksResolution) {
  ProjektInfo* p = Wave("twelve", 10, 44100, 12);
  // 12-bit values are stored in two bytes like 16-bit ones, so the check has to look at the
  // resolution and not at the width.
  EXPECT_EQ(ExportAsWave(p, 0, TempPath("t.wav").c_str(), nullptr), 0);
  EXPECT_EQ(ExportProjektDump(Wave("flt", 10, 44100, 32), TempPath("t.DMP").c_str()), 0);
  const auto m = Messages();
  // One message for each refused export, in the order of the calls, which the indexes below rely
  // on.
  ASSERT_EQ(m.size(), 2u);
  // Each export names the resolutions it takes.
  EXPECT_NE(m[0].find("Export only with 8-bit, 16-bit or 32-bit float projects"), std::string::npos);
  EXPECT_NE(m[1].find("Export only with 8 or 16-Bit projects"), std::string::npos);
  // The refusal must come before the target is created.
  EXPECT_FALSE(platform::FileExists(TempPath("t.wav")));
  EXPECT_FALSE(platform::FileExists(TempPath("t.DMP")));
}

}  // namespace
}  // namespace rx
