/*
 * Pins down which WAVE layouts the engine takes, which values come out, and which message goes
 * with a refusal. Headers are built field by field, so that a file can contradict itself, then
 * written to the temp folder and sent through the format check, the ordinary open, the in-place
 * open and the large-file import. Refusals are read from the message list, counted from the last
 * ClearMessages, so that call has to come before the step being checked; the large import reports
 * in its result instead. The last tests go the other way and look at exported files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/import/exporter.h"
#include "engine/import/filecheck.h"
#include "engine/import/largewave.h"
#include "engine/import/loader.h"
#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/filenames.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/waveformat.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"

namespace rx {
namespace {

using namespace importtest;

// The fields of a "fmt " chunk as they are written, wrong ones included.
struct Fmt {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  // Not derived from the other fields: 2 channels x 2 bytes fits the defaults, and a case that
  // changes channels or bits must set it as well.
  uint16_t align = 4;
  uint16_t bits = 16;
  // Extensible form: the subformat's first two bytes (the coding), and
  // whether the rest of the GUID is the standard tail.
  bool extensible = false;
  uint16_t subTag = 1;
  bool standardGuid = true;
  // Written in the extensible form alone. Several accepted cases leave it at 0, so 0 must not
  // count as an error.
  uint16_t validBits = 0;
};

// Gives 16 bytes in the plain form and 16 + 2 + 2 + 4 + 2 + 14 = 40 in the extensible one. Nothing
// is checked here, since wrong headers are what many cases need.
std::vector<uint8_t> FmtBody(const Fmt& f) {
  std::vector<uint8_t> b;
  Put16(b, f.extensible ? 0xFFFE : f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  Put32(b, f.rate * f.align);
  Put16(b, f.align);
  Put16(b, f.bits);
  if (f.extensible) {
    Put16(b, 22);
    Put16(b, f.validBits);
    Put32(b, 0);
    // The coding and the 14 bytes after it form the 16-byte GUID, so the coding can vary while the
    // tail stays standard.
    Put16(b, f.subTag);
    const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    const uint8_t other[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Both choices must name the same array, or the range would run from one array into another.
    b.insert(b.end(), f.standardGuid ? tail : other, (f.standardGuid ? tail : other) + 14);
  }
  return b;
}

// A RIFF WAVE file of the given chunks in their order; riffSize -1: true.
std::vector<uint8_t> Riff(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks,
                          int64_t riffSize = -1) {
  std::vector<uint8_t> v;
  PutId(v, "RIFF");
  // Holds the place of the size, which is known once the chunks are in. With 80 data bytes and a
  // plain "fmt " the file has 124 bytes, so 116 is written.
  Put32(v, 0);
  PutId(v, "WAVE");
  for (const auto& [id, body] : chunks) PutChunk(v, id, body);
  const uint32_t size = riffSize >= 0 ? static_cast<uint32_t>(riffSize)
                                      : static_cast<uint32_t>(v.size() - 8);
  std::memcpy(&v[4], &size, 4);
  return v;
}

// With the plain 16-byte "fmt " the data size field lies at 12 + 24 + 4 = 40 and the samples start
// at 44; a test below patches the size at that offset.
std::vector<uint8_t> WaveBytes(const Fmt& f, const std::vector<uint8_t>& data) {
  return Riff({{"fmt ", FmtBody(f)}, {"data", data}});
}

// Value i is 5 x i, so a value tells its own position. 40 values are 80 bytes, or 20 stereo
// frames, and the last is 39 x 5 = 195.
std::vector<uint8_t> Ramp16(int values) {
  std::vector<uint8_t> d;
  for (int i = 0; i < values; ++i) Put16(d, static_cast<uint32_t>(i * 5));
  return d;
}

class WaveFormatTest : public projecttest::ProjectTest {
 protected:
  // The project's first values as 16-bit integers.
  std::vector<int16_t> Values16(ProjektInfo* p, int count) {
    // `count` is in values, not frames: 20 stereo frames need 40. The bytes are taken as stored,
    // so the sample must be 16-bit.
    std::vector<int16_t> v(static_cast<size_t>(count));
    EXPECT_TRUE(ReadSampleValues(GetProjektSample(p, 0), 0, v.data(), 2 * count));
    return v;
  }
  // Messages shown since the last ClearMessages.
  void ClearMessages() { seen_ = Messages().size(); }
  std::vector<std::string> NewMessages() {
    std::vector<std::string> m = Messages();
    // The minimum keeps the end of the range inside the list should it have become shorter than it
    // was at ClearMessages.
    m.erase(m.begin(), m.begin() + static_cast<long>(std::min(seen_, m.size())));
    return m;
  }
  // Looks at the newest message and gives false when none has come since ClearMessages, so an old
  // message cannot satisfy a check.
  bool LastMessageHas(const std::string& text) {
    const auto m = NewMessages();
    return !m.empty() && m.back().find(text) != std::string::npos;
  }
  // Length of the message list at the last ClearMessages; at 0 the whole list counts as new.
  size_t seen_ = 0;
};

TEST_F(WaveFormatTest, CheckNamesEveryFormatOrWhyItIsRefused) {
  // A case with a null message is one that must be taken, and then `bits` is compared; otherwise
  // `message` must appear in the refusal.
  struct Case {
    const char* name;
    Fmt fmt;
    int32_t id;
    int32_t bits;         // ImportFileInfo bits when taken
    const char* message;  // part of the refusal shown with report set
  };
  Fmt ext24;
  ext24.extensible = true;
  ext24.bits = 24;
  // 2 channels x 3 bytes. Later cases copy this one and change single fields, so it has to be
  // complete before the copies are made.
  ext24.align = 6;
  ext24.validBits = 24;
  Fmt ext20 = ext24;
  ext20.validBits = 20;
  Fmt ext16mono;
  ext16mono.extensible = true;
  ext16mono.channels = 1;
  ext16mono.align = 2;
  Fmt extFloat;
  extFloat.extensible = true;
  extFloat.subTag = 3;
  extFloat.bits = 32;
  extFloat.align = 8;
  Fmt ext32in24 = extFloat;
  // Turns the copied float layout into integers; 24 valid bits in a 32-bit container are still
  // read at the container's width.
  ext32in24.subTag = 1;
  ext32in24.validBits = 24;
  Fmt extMulaw = ext16mono;
  extMulaw.subTag = 7;
  extMulaw.bits = 8;
  extMulaw.align = 1;
  Fmt extUnknown = ext16mono;
  extUnknown.standardGuid = false;
  Fmt extTooWide = ext24;
  // More valid bits than the 24 the container has room for.
  extTooWide.validBits = 28;
  // The plain cases are filled by position: tag, channels, rate, align, bits. The extensible
  // fields keep their defaults.
  Fmt mulaw{7, 2, 8000, 2, 8};
  Fmt alaw{6, 1, 8000, 1, 8};
  Fmt ima{0x11, 2, 44100, 2048, 4};
  Fmt rate0{1, 2, 0, 4, 16};
  Fmt rateHigh{1, 2, 2000000, 4, 16};
  Fmt bits0{1, 2, 44100, 4, 0};
  // Block align is 2 x 5 = 10 and so fits the width, which leaves the 40 bits as the reason to
  // refuse.
  Fmt bits40{1, 2, 44100, 10, 40};
  // 16-bit stereo needs 2 x 2 = 4 bytes per block, not 3.
  Fmt align{1, 2, 44100, 3, 16};
  Fmt channels0{1, 0, 44100, 0, 16};
  Fmt float16{3, 1, 44100, 2, 16};
  // The expected bits are those of the container: 20 valid bits in 24 are reported as 24. Stereo
  // files with 24-bit or 32-bit integers have ids of their own, while 16-bit and float files share
  // kFtWave.
  const Case cases[] = {
      {"extensible 24-bit stereo", ext24, kFtWave24Stereo, 24, nullptr},
      {"extensible 20 valid bits in 24", ext20, kFtWave24Stereo, 24, nullptr},
      {"extensible 16-bit mono", ext16mono, kFtWave, 16, nullptr},
      {"extensible float", extFloat, kFtWave, 32, nullptr},
      {"extensible 24 valid bits in 32", ext32in24, kFtWave32IntStereo, 32, nullptr},
      {"extensible mu-law", extMulaw, kFtUnknown, -1, "mu-law"},
      {"extensible unknown guid", extUnknown, kFtUnknown, -1, "unknown extensible subformat"},
      {"valid bits wider than container", extTooWide, kFtUnknown, -1, "28 valid bits"},
      {"mu-law", mulaw, kFtUnknown, -1, "mu-law (format tag 0x0007)"},
      {"a-law", alaw, kFtUnknown, -1, "A-law"},
      {"ima adpcm", ima, kFtUnknown, -1, "IMA ADPCM"},
      {"rate 0", rate0, kFtUnknown, -1, "sample rate of 0 Hz"},
      {"rate 2 MHz", rateHigh, kFtUnknown, -1, "sample rate of 2000000 Hz"},
      {"bits 0", bits0, kFtUnknown, -1, "0 bits"},
      {"bits 40", bits40, kFtUnknown, -1, "40 bits"},
      {"block align", align, kFtUnknown, -1, "block align of 3 bytes"},
      {"no channels", channels0, kFtUnknown, -1, "0 channels"},
      {"16-bit float", float16, kFtUnknown, -1, "float data of 16 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("fmtcase.bwf");  // not ".wav": no large-wave routing
    // 48 bytes are whole blocks for the accepted layouts, whose blocks are 2, 6 or 8 bytes long.
    WriteBytes(path, WaveBytes(c.fmt, std::vector<uint8_t>(48, 0)));
    ClearMessages();
    // Cleared so that the bits read below cannot be left over from the case before.
    GetImportFileInfo() = ImportFileInfo{};
    MmioHandle h = MyOpen(path, kMmioRead, false);
    EXPECT_EQ(CheckFile(&h, path, false, true, 0), c.id);
    // CheckFile gets the address of the handle and may change it, so it is tested for null before
    // closing.
    if (h != nullptr) MyClose(h);
    if (c.message == nullptr) {
      EXPECT_EQ(GetImportFileInfo().bits, c.bits);
      EXPECT_TRUE(NewMessages().empty());
    } else {
      // Refused outright: never handed on as raw data.
      EXPECT_TRUE(LastMessageHas(c.message));
    }
    std::remove(path.c_str());
  }
}

TEST_F(WaveFormatTest, EveryOpenPathRefusesWhatItCannotRead) {
  // Six channels of one byte each: the 60 data bytes used below are 10 frames, and 30 in the
  // stereo case.
  Fmt mulaw6{7, 6, 8000, 6, 8};
  Fmt mulaw2{7, 2, 8000, 2, 8};
  Fmt rate0{1, 2, 0, 4, 16};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"six-channel mu-law", WaveBytes(mulaw6, std::vector<uint8_t>(60, 0x7F)), "mu-law"},
      {"stereo mu-law", WaveBytes(mulaw2, std::vector<uint8_t>(60, 0x7F)), "mu-law"},
      {"rate 0", WaveBytes(rate0, Ramp16(40)), "sample rate of 0 Hz"},
  };
  SetImportTargetFolder(TempPath(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath("refused.wav");
    WriteBytes(path, c.bytes);
    // Compared again after the three attempts, so a project left behind by one of them shows up.
    const int before = SysBase->sb_ProjektCount;
    ClearMessages();
    EXPECT_EQ(OpenAudioFile(nullptr, path, 0, 0, kOpenCheck), nullptr);
    EXPECT_TRUE(LastMessageHas(c.message));
    // Without this the message of the first open could pass for that of the second.
    ClearMessages();
    EXPECT_EQ(LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0), nullptr);
    EXPECT_TRUE(LastMessageHas(c.message));
    LargeWaveImportOptions o;
    o.target = TempPath("refused_out.wav");
    ClearMessages();
    const LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, o);
    EXPECT_EQ(r.status, 0);
    // The large import hands its reason back in the result, so the message list is not consulted
    // here.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(SysBase->sb_ProjektCount, before);
    // The large import must leave no output behind, neither under a numbered name nor under the
    // plain one.
    EXPECT_FALSE(platform::FileExists(TempPath("refused_out01.wav")));
    EXPECT_FALSE(platform::FileExists(TempPath("refused_out.wav")));
    std::remove(path.c_str());
  }
}

// Headers exactly as sox writes them (an 18-byte "fmt " with a "fact"
// chunk for mu-law; the 40-byte extensible form with a channel mask and a
// "fact" chunk for 24-bit stereo), with their first frames. Each file gives
// the same answer through the ordinary open and the large-file import.
TEST_F(WaveFormatTest, FilesAsSoxWritesThemGiveTheirAnswersOnBothImports) {
  const std::vector<uint8_t> mulaw6 = {
      0x52, 0x49, 0x46, 0x46, 0x00, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
      0x12, 0x00, 0x00, 0x00, 0x07, 0x00, 0x06, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x80, 0xbb, 0x00, 0x00,
      0x06, 0x00, 0x08, 0x00, 0x00, 0x00, 0x66, 0x61, 0x63, 0x74, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00,
      0x00, 0x00, 0x64, 0x61, 0x74, 0x61, 0x00, 0x00, 0x00, 0x00,
      0xd1, 0xd1, 0xd1, 0xd1, 0xd1, 0xd1, 0xa1, 0xa1, 0xa1, 0xa1, 0xa1, 0xa1};
  const std::vector<uint8_t> ext24 = {
      0x52, 0x49, 0x46, 0x46, 0x00, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
      0x28, 0x00, 0x00, 0x00, 0xfe, 0xff, 0x02, 0x00, 0x44, 0xac, 0x00, 0x00, 0x98, 0x09, 0x04, 0x00,
      0x06, 0x00, 0x18, 0x00, 0x16, 0x00, 0x18, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71, 0x66, 0x61, 0x63, 0x74,
      0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x64, 0x61, 0x74, 0x61, 0x00, 0x00, 0x00, 0x00,
      0xd6, 0x2e, 0x00, 0xd6, 0x2e, 0x00, 0x0b, 0x95, 0x05, 0x0b, 0x95, 0x05};
  // sox's 16-bit mono header with the rate bytes patched to 0.
  const std::vector<uint8_t> rate0 = {
      0x52, 0x49, 0x46, 0x46, 0x00, 0x00, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6d, 0x74, 0x20,
      0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x88, 0x58, 0x01, 0x00,
      0x02, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x00, 0x00, 0x00, 0x00,
      0x2f, 0x00, 0x94, 0x05};
  // RIFF and "data" sizes for the frames kept.
  auto sized = [](std::vector<uint8_t> b, size_t dataSizeAt) {
    // `dataSizeAt` is where the data size field starts, and what follows its 4 bytes is sample
    // data. For the 18-byte "fmt " with a "fact" chunk that is 12 + 26 + 12 + 4 = 54, for the
    // 40-byte one 12 + 48 + 12 + 4 = 76, and without "fact" 12 + 24 + 4 = 40.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8), data = static_cast<uint32_t>(b.size() - dataSizeAt - 4);
    std::memcpy(&b[4], &riff, 4);
    std::memcpy(&b[dataSizeAt], &data, 4);
    return b;
  };
  const struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* refusal;  // null: imported
  } cases[] = {
      {"six-channel mu-law", sized(mulaw6, 54), "mu-law (format tag 0x0007)"},
      {"extensible 24-bit stereo", sized(ext24, 76), nullptr},
      {"rate 0", sized(rate0, 40), "sample rate of 0 Hz"},
  };
  SetImportTargetFolder(TempPath(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = TempPath("sox.wav");
    WriteBytes(path, c.bytes);
    const int before = SysBase->sb_ProjektCount;
    // The two frames of the 24-bit file, as the project keeps them.
    auto expectFrames = [](ProjektInfo* p) {
      // A fatal assertion returns from the function it stands in, so it ends this lambda and not
      // the test. The caller therefore checks the pointer again before closing.
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->pi_Length, 2);
      SampleInfo* s = GetProjektSample(p, 0);
      EXPECT_TRUE(s->si_Flags & kSiStereo);
      float v[4];
      // 2 frames x 2 channels x 4 bytes per float = 16.
      ASSERT_TRUE(ReadSampleValues(s, 0, v, 16));
      // Exact comparison is right here: a 24-bit integer fits a float without rounding, and
      // dividing by 8388608, which is 2^23, changes the exponent alone. 0x002ed6 is 11990, about
      // 0.00143.
      EXPECT_EQ(v[0], 0x002ed6 / 8388608.0f);
      EXPECT_EQ(v[1], 0x002ed6 / 8388608.0f);
      EXPECT_EQ(v[2], 0x05950b / 8388608.0f);
      EXPECT_EQ(v[3], 0x05950b / 8388608.0f);
    };

    ClearMessages();
    ProjektInfo* opened = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
    if (c.refusal) {
      EXPECT_EQ(opened, nullptr);
      EXPECT_TRUE(LastMessageHas(c.refusal));
    } else {
      expectFrames(opened);
      if (opened) CloseProjektAndFiles(opened);
    }

    LargeWaveImportOptions o;
    o.target = TempPath("sox_out.wav");
    ClearMessages();
    const LargeWaveImportResult r = ImportLargeWaveFile(nullptr, path, o);
    if (c.refusal) {
      EXPECT_EQ(r.status, 0);
      EXPECT_NE(r.error.find(c.refusal), std::string::npos) << r.error;
      EXPECT_TRUE(r.projects.empty());
      EXPECT_EQ(SysBase->sb_ProjektCount, before);
    } else {
      ASSERT_EQ(r.status, 1) << r.error;
      ASSERT_EQ(r.projects.size(), 1u);
      expectFrames(r.projects[0]);
      const std::vector<uint8_t> out = ReadBytes(o.target);
      // Checked before indexing: a 44-byte header and the two 6-byte frames must be there.
      ASSERT_GE(out.size(), 44u + 12u);
      EXPECT_EQ(out[22], 2);   // channels
      EXPECT_EQ(out[34], 24);  // bits: the file stays 24-bit
      // The last 12 source bytes are the two frames. They must reach the output unchanged,
      // although the project itself hands out floats.
      EXPECT_TRUE(std::equal(c.bytes.end() - 12, c.bytes.end(), out.begin() + 44));
      CloseProjektAndFiles(r.projects[0]);
    }
    std::remove(path.c_str());
    // The next case uses the same output name, so the file must not stay.
    std::remove(o.target.c_str());
  }
}

TEST_F(WaveFormatTest, ManyChannelIntegerFileOutsideTheLargeImportIsRefused) {
  // Not ".wav": the check does not hand it to the large import, and its
  // four interleaved channels must not become one channel four times long.
  const std::vector<std::pair<Fmt, int>> formats = {{{1, 4, 44100, 16, 32}, 4},
                                                    {{1, 4, 44100, 8, 16}, 2}};
  SetImportTargetFolder(TempPath(""));
  // 40 values make 10 frames of four channels in both formats: 160 bytes with 16-byte blocks and
  // 80 bytes with 8-byte blocks. The headers are consistent, which leaves the channel count as the
  // odd part.
  for (const auto& [fmt, width] : formats) {
    SCOPED_TRACE(fmt.bits);
    const std::string path = TempPath("quad.bwf");
    WriteBytes(path, WaveBytes(fmt, std::vector<uint8_t>(static_cast<size_t>(40 * width), 1)));
    const int before = SysBase->sb_ProjektCount;
    EXPECT_EQ(OpenAudioFile(nullptr, path, 0, 0, kOpenCheck), nullptr);
    EXPECT_EQ(SysBase->sb_ProjektCount, before);
    std::remove(path.c_str());
  }
}

TEST_F(WaveFormatTest, ExtensibleTwentyFourBitStereoIsImported) {
  Fmt f;
  f.extensible = true;
  f.bits = 24;
  f.align = 6;
  f.validBits = 24;
  // Two frames: (0.5, -1.0), (2^-23, -2^-23).
  const std::vector<uint8_t> data = {0x00, 0x00, 0x40, 0x00, 0x00, 0x80,
                                     0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
  const std::string path = TempPath("ext24.wav");
  WriteBytes(path, WaveBytes(f, data));
  SetImportTargetFolder(TempPath(""));
  ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Length, 2);
  SampleInfo* s = GetProjektSample(p, 0);
  EXPECT_TRUE(s->si_Flags & kSiStereo);
  float v[4];
  ASSERT_TRUE(ReadSampleValues(s, 0, v, 16));
  // Samples are low byte first: 00 00 40 is 4194304, and / 2^23 that is 0.5. The second frame
  // holds the smallest steps above and below zero, which shows that no bit is lost, and the
  // differing signs show that left and right are not swapped.
  EXPECT_EQ(v[0], 0.5f);
  EXPECT_EQ(v[1], -1.0f);
  EXPECT_EQ(v[2], 1.0f / 8388608.0f);
  EXPECT_EQ(v[3], -1.0f / 8388608.0f);
  CloseProjektAndFiles(p);
}

TEST_F(WaveFormatTest, ImportAndInPlaceOpenTakeTheSameOddLayouts) {
  Fmt f;  // 16-bit stereo
  const std::vector<uint8_t> data = Ramp16(40);
  std::vector<uint8_t> shortRiff = WaveBytes(f, data);
  // The form would end at 8 + 20 = 28, while the "fmt " chunk runs from 12 to 36. A reader that
  // trusted this size would not reach the data.
  shortRiff[4] = 20;  // the form claims to end inside "fmt "
  shortRiff[5] = shortRiff[6] = shortRiff[7] = 0;
  Fmt ext;
  ext.extensible = true;
  // A writer that never came back to fill in the size leaves 0: the data
  // runs to the end of the file.
  std::vector<uint8_t> unsized = WaveBytes(f, data);
  // Byte 40 is where the data size starts behind a plain 16-byte "fmt ".
  std::memset(&unsized[40], 0, 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The cases carry the same 40 values, so one set of expected results serves the three ways of
  // opening.
  const Case cases[] = {
      {"data before fmt", Riff({{"data", data}, {"fmt ", FmtBody(f)}})},
      {"RIFF size too small", shortRiff},
      {"extensible 16-bit", WaveBytes(ext, data)},
      {"data size 0", unsized},
  };
  SetImportTargetFolder(TempPath(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath("odd.wav");
    WriteBytes(path, c.bytes);
    LargeWaveImportOptions o;
    // A target of its own: an earlier case's output would be offered again.
    o.target = TempPath("odd_large_" + std::to_string(&c - cases) + ".wav");
    const LargeWaveImportResult large = ImportLargeWaveFile(nullptr, path, o);
    ASSERT_EQ(large.projects.size(), 1u) << large.error;
    // 80 data bytes / 4 bytes per frame = 20.
    EXPECT_EQ(large.projects[0]->pi_Length, 20);
    // The right channel of the last frame, 195. A wrong start or a wrong channel layout would put
    // another value here.
    EXPECT_EQ(Values16(large.projects[0], 40)[39], 39 * 5);
    CloseProjektAndFiles(large.projects[0]);
    ProjektInfo* imported = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
    ASSERT_NE(imported, nullptr) << (Messages().empty() ? "" : Messages().back());
    EXPECT_EQ(imported->pi_Length, 20);
    EXPECT_EQ(Values16(imported, 40)[39], 39 * 5);
    CloseProjektAndFiles(imported);
    ProjektInfo* inPlace = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(inPlace, nullptr) << (Messages().empty() ? "" : Messages().back());
    EXPECT_EQ(inPlace->pi_Length, 20);
    EXPECT_EQ(Values16(inPlace, 40)[39], 39 * 5);
    CloseProjekt(inPlace, 0);
    std::string hdp = path;
    // Changes the string in place to the name of the project file next to the wave. That file is
    // deleted because the next case reuses "odd.wav"; if it does not exist, the remove does
    // nothing.
    SetExtensionHDP(hdp, true);
    std::remove(hdp.c_str());
    std::remove(path.c_str());
  }
}

TEST_F(WaveFormatTest, ExportCarriesTheBroadcastDescription) {
  // 602 bytes is a broadcast chunk without coding history. The text fills the first 15 and the
  // rest stays zero.
  std::vector<uint8_t> bext(602, 0);
  std::memcpy(bext.data(), "Take 12, hall B", 15);
  Fmt f;
  const std::vector<uint8_t> data = Ramp16(40);
  const std::string source = TempPath("broadcast.wav");
  WriteBytes(source, Riff({{"bext", bext}, {"fmt ", FmtBody(f)}, {"data", data}}));
  std::vector<uint8_t> expected;
  // The chunk as it should stand in the export, header included: 8 + 602 = 610 bytes, with no pad
  // since the length is even.
  PutChunk(expected, "bext", bext);
  // Exports the project, walks the chunks of the result and returns the "bext" chunk with header
  // and padding, the form PutChunk gives.
  auto exportedBext = [&](ProjektInfo* p) {
    const std::string out = TempPath("broadcast_out.wav");
    EXPECT_EQ(ExportAsWave(p, 0, out.c_str(), nullptr), 1);
    const std::vector<uint8_t> bytes = ReadBytes(out);
    std::remove(out.c_str());
    // Starts behind "RIFF", the size and "WAVE". The loop step covers the 8-byte chunk header and
    // the body adds the rest: a 16-byte "fmt " at 12 leads to 28 and then to 36.
    for (size_t i = 12; i + 8 <= bytes.size(); i += 8) {
      uint32_t size = 0;
      std::memcpy(&size, &bytes[i + 4], 4);
      // The second test keeps a size that points past the end of the file from being copied.
      if (std::memcmp(&bytes[i], "bext", 4) == 0 && i + 8 + size <= bytes.size()) {
        return std::vector<uint8_t>(bytes.begin() + static_cast<long>(i),
                                    bytes.begin() + static_cast<long>(i + 8 + size + (size & 1)));
      }
      i += size + (size & 1);
    }
    // No such chunk: the empty vector differs from `expected`, so the comparison fails.
    return std::vector<uint8_t>{};
  };
  {
    SCOPED_TRACE("opened in place");
    std::string path = source;
    // Here the project works on the source file itself, while the second block goes through an
    // import into the target folder; the description must survive both ways.
    ProjektInfo* p = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(exportedBext(p), expected);
    CloseProjekt(p, 0);
    std::string hdp = source;
    SetExtensionHDP(hdp, true);
    std::remove(hdp.c_str());
  }
  {
    SCOPED_TRACE("imported as a copy");
    SetImportTargetFolder(TempPath(""));
    ProjektInfo* p = OpenAudioFile(nullptr, source, 0, 0, kOpenCheck);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(exportedBext(p), expected);
    CloseProjektAndFiles(p);
  }
  std::remove(source.c_str());
}

TEST_F(WaveFormatTest, ExportWritesNoImpossibleHeader) {
  for (int rate : {0, -5, 2000000}) {
    SCOPED_TRACE(rate);
    ProjektInfo* p = Wave("badrate", 10, 44100, 16);
    // Set afterwards, so that the project is created with a valid rate and the export is what
    // meets the bad one.
    p->pi_Rate = rate;
    const std::string out = TempPath("badrate.wav");
    ClearMessages();
    EXPECT_EQ(ExportAsWave(p, 0, out.c_str(), nullptr), 0);
    EXPECT_TRUE(LastMessageHas("cannot be written as a WAV file"));
    // Refusing is not enough: a file with a broken header, or an empty one, must not be left
    // behind.
    EXPECT_FALSE(platform::FileExists(out));
    // The PCM writer takes float samples, hence a second, 32-bit project. It must refuse the same
    // rates as the plain export.
    ProjektInfo* f = Wave("badrate_f", 10, 44100, 32);
    f->pi_Rate = rate;
    EXPECT_EQ(WriteFloatAsPcmFile(out, f, 1, 24), 0);
    EXPECT_FALSE(platform::FileExists(out));
    CloseProjekt(p, 0);
    CloseProjekt(f, 0);
  }
}

}  // namespace
}  // namespace rx
