/*
 * Writes small raw and WAVE files to the temp folder, opens them through the engine and compares
 * the stored sample bytes with values worked out by hand. Raw files need a format, which a
 * callback installed by the fixture supplies in place of a dialog, so it has to be set before the
 * open that asks for it. The projects are read back through the fixture's reader, so the checks
 * see the engine's memory form and not the bytes of the file.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/import/filecheck.h"
#include "engine/import/rawimport.h"
#include "engine/import/sampledata.h"
#include "engine/storage/progress.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/samplefile.h"
#include "engine/tests/import_test_util.h"
#include "platform/base/files.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using namespace importtest;

class RawImportTest : public projecttest::ProjectTest {
 protected:
  // The callback, target folder and import state are reached through free functions and outlast
  // the fixture object. A callback left behind would answer the dialog in the cancel test, which
  // counts on there being none.
  void TearDown() override {
    SetImportFormatDialog(nullptr);
    SetImportTargetFolder("");
    GetRawImportState() = RawImportState{};
    projecttest::ProjectTest::TearDown();
  }
  // Answers the raw-format dialog with a layout, channels, storage and skip.
  void AnswerDialog(int layout, bool stereo, bool ram, int64_t skip, int rate = 48000) {
    // Captures by value, because the callback runs later, inside OpenAudioFile, when this method's
    // parameters are gone.
    SetImportFormatDialog([=](RawImportState& st) {
      st.skipBytes = skip;
      st.rate = rate;
      return static_cast<int32_t>(layout | (stereo ? kRawFormatStereo : 0) |
                                  (ram ? kRawFormatRam : 0));
    });
  }
  // Reads the first sample whole, as bytes. A failed read is reported without stopping the test,
  // and the buffer is still returned.
  std::vector<uint8_t> Values(ProjektInfo* p) {
    SampleInfo* s = GetProjektSample(p, 0);
    std::vector<uint8_t> v(static_cast<size_t>(SampleDataBytes(s)));
    EXPECT_TRUE(ReadSampleValues(s, 0, v.data(), static_cast<int64_t>(v.size())));
    return v;
  }
};

TEST_F(RawImportTest, BigEndianStereoWithSkippedHeader) {
  std::vector<uint8_t> bytes(1000044);
  // Neighbouring bytes differ by 7 modulo 256, so a pair left unswapped cannot pass: bytes 44 and
  // 45 hold 52 and 59.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const std::string path = TempPath("big.raw");
  WriteBytes(path, bytes);
  for (bool ram : {true, false}) {
    SCOPED_TRACE(ram ? "RAM" : "hard disk");
    SetImportTargetFolder(TempPath(""));
    AnswerDialog(1, true, ram, 44);
    ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
    ASSERT_NE(p, nullptr);
    // (1000044 - 44) bytes / 4 bytes per 16-bit stereo frame = 250000.
    EXPECT_EQ(p->pi_Length, 250000);
    EXPECT_EQ(p->pi_Rate, 48000);
    const std::vector<uint8_t> v = Values(p);
    ASSERT_EQ(v.size(), 1000000u);
    // Even offsets, since a 16-bit value starts there; 0 and 999998 are the first and the last
    // value.
    for (size_t i : {size_t{0}, size_t{2}, size_t{123456}, size_t{999998}}) {
      EXPECT_EQ(v[i], bytes[44 + i + 1]);
      EXPECT_EQ(v[i + 1], bytes[44 + i]);
    }
    CloseProjektAndFiles(p);
  }
}

struct LayoutCase {
  const char* name;
  int layout;
  std::vector<uint8_t> bytes;
  // One of the two lists stays empty; an empty `expected` makes the test compare `ints`.
  std::vector<float> expected;  // float projects
  std::vector<int> ints;        // 8/16-bit projects, memory form
};

TEST_F(RawImportTest, LayoutConversions) {
  // Integers wider than 16 bits become floats by division by 2^23 or 2^31: 0x800000 is -8388608,
  // which gives -1.0. Unsigned bytes move down by 128, so 0x01 becomes -127, while signed ones
  // keep their value.
  const std::vector<LayoutCase> cases = {
      {"24 bit big endian", 6, {0x80, 0x00, 0x00, 0x40, 0x00, 0x00}, {-1.0f, 0.5f}, {}},
      {"24 bit little endian", 5, {0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}, {0.5f, -1.0f / 8388608.0f}, {}},
      {"32 bit integer", 7, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}, {}},
      {"8 bit unsigned", 2, {0x00, 0x80, 0xFF, 0x01}, {}, {-128, 0, 127, -127}},
      {"8 bit signed", 3, {0x80, 0x00, 0x7F, 0x81}, {}, {-128, 0, 127, -127}},
      {"16 bit little endian", 0, {0x01, 0x80, 0xFF, 0x7F}, {}, {-32767, 32767}},
  };
  for (const auto& c : cases) {
    for (bool ram : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (ram ? " RAM" : " disk"));
      const std::string path = TempPath("layout.raw");
      WriteBytes(path, c.bytes);
      SetImportTargetFolder(TempPath(""));
      AnswerDialog(c.layout, false, ram, 0);
      ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck);
      ASSERT_NE(p, nullptr);
      SampleInfo* s = GetProjektSample(p, 0);
      const std::vector<uint8_t> v = Values(p);
      if (!c.expected.empty()) {
        ASSERT_EQ(s->si_Width, 4);
        ASSERT_EQ(v.size(), c.expected.size() * 4);
        for (size_t i = 0; i < c.expected.size(); ++i) {
          float f;
          // Copied, since the bytes of a vector may not be read through a float pointer.
          std::memcpy(&f, &v[4 * i], 4);
          EXPECT_FLOAT_EQ(f, c.expected[i]) << i;
        }
      } else {
        ASSERT_EQ(v.size(), c.ints.size() * static_cast<size_t>(s->si_Width));
        for (size_t i = 0; i < c.ints.size(); ++i) {
          // The shift binds tighter than the or: 0x01 | 0x80 << 8 is 0x8001, which the cast turns
          // into -32767.
          const int got = s->si_Width == 1 ? static_cast<int8_t>(v[i])
                                           : static_cast<int16_t>(v[2 * i] | v[2 * i + 1] << 8);
          EXPECT_EQ(got, c.ints[i]) << i;
        }
      }
      CloseProjektAndFiles(p);
    }
  }
}

TEST_F(RawImportTest, FilesShorterThanATagAreNotImported) {
  const std::string path = TempPath("tiny.raw");
  WriteBytes(path, {1, 2, 3});
  // The dialog has an answer, with an 8-bit layout for which three bytes would be three values, so
  // a null result cannot come from a cancel.
  AnswerDialog(3, false, true, 0);
  EXPECT_EQ(OpenAudioFile(nullptr, path, 0, 0, kOpenCheck), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, 0);
}

TEST_F(RawImportTest, CancelledDialogAndUnknownIdMakeNothing) {
  const std::string path = TempPath("x.raw");
  WriteBytes(path, std::vector<uint8_t>(100, 1));
  EXPECT_EQ(OpenAudioFile(nullptr, path, 0, 0, kOpenCheck), nullptr);  // no dialog: cancel
  EXPECT_EQ(SysBase->sb_ProjektCount, 0);
  // Made after the count check, which it would upset. It gives ImportRawData a real project, so
  // that the unknown id 99 is what gets refused.
  ProjektInfo* p = Wave("w", 10);
  MmioHandle h = MyOpen(path, kMmioRead, false);
  EXPECT_EQ(ImportRawData(p, h, 99, path), 0);
  MyClose(h);
  EXPECT_NE(Messages().back().find("Import for file type 99 is not possible!"), std::string::npos);
}

TEST_F(RawImportTest, WaveFilesImportWithTheirValues) {
  WavSpec s;
  s.channels = 2;
  s.bits = 8;
  s.data = {0x00, 0xFF, 0x80, 0x81};
  const std::string path = TempPath("eight.wav");
  WriteBytes(path, BuildWav(s));
  SetImportTargetFolder(TempPath(""));
  ProjektInfo* p = OpenAudioFile(nullptr, path, 0, 0, kOpenCheck | kOpenRamBesideSource);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pi_Length, 2);
  const std::vector<uint8_t> v = Values(p);
  ASSERT_EQ(v.size(), 4u);
  // 8-bit WAVE data is unsigned with its middle at 0x80, and the engine keeps it signed: 0x81 -
  // 0x80 = 1.
  EXPECT_EQ(static_cast<int8_t>(v[0]), -128);
  EXPECT_EQ(static_cast<int8_t>(v[1]), 127);
  EXPECT_EQ(static_cast<int8_t>(v[2]), 0);
  EXPECT_EQ(static_cast<int8_t>(v[3]), 1);
}

TEST_F(RawImportTest, UnsupportedWaveResolutionIsRefused) {
  WavSpec s;
  s.channels = 1;
  s.bits = 18;
  // Set by hand, as 1 x 18 / 8 would round down to 2. The 16 data bytes then make four whole
  // blocks.
  s.blockAlign = 4;
  s.data.assign(16, 0);
  const std::string path = TempPath("odd.wav");
  WriteBytes(path, BuildWav(s));
  EXPECT_EQ(OpenAudioFile(nullptr, path, 0, 0, kOpenCheck | kOpenRamBesideSource), nullptr);
  EXPECT_EQ(SysBase->sb_ProjektCount, 0);
}

TEST(ScrambleTest, MaskRoundTripsAndKeyZeroIsPlain) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7};
  const std::vector<uint8_t> plain = data;
  ApplyScramble(data.data(), data.size(), 0);
  EXPECT_EQ(data, plain);
  ApplyScramble(data.data(), data.size(), 0x1234);
  EXPECT_NE(data, plain);
  // The same call with the same key undoes the first one, so there is no separate step for
  // restoring.
  ApplyScramble(data.data(), data.size(), 0x1234);
  EXPECT_EQ(data, plain);
  EXPECT_NE(ScrambleMask(1), ScrambleMask(2));
}

}  // namespace
}  // namespace rx
