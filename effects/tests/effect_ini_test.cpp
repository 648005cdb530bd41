/*
 * Saves effect presets to an INI file and loads them back, comparing values, automation indexes
 * and buffer contents. Where the loader has to cope with old, damaged or missing entries, the
 * tests write the profile keys by hand and then load. A buffer has a header key "size, form, name"
 * and numbered data lines, with form 0 for raw hex, 1 for text and 2 for zlib data in hex. A load
 * begins from defaults, so one unusable buffer costs only its own contents, while an unknown form
 * fails the whole load.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/framework/effect_memory.h"
#include "platform/base/profile.h"
#include "engine/core/runtime.h"
#include "test_effects.h"
#include "platform/testing/expect_failure.h"

namespace {

using rx::platform::GetProfileString;
using rx::platform::WriteProfileString;

// An effect with one float parameter, one hidden meter and buffer parameters
// whose contents the tests choose.
class IniEffect : public CountingEffect {
 public:
  // Buffer 5 has a fixed 100 bytes and no default contents, so its default is zeros. Buffer 6 is
  // text with room for 8 bytes, and its default "abc" takes 4 with the terminator.
  IniEffect() {
    AddStringParameter(5, "curve data", 100, nullptr, 0, 0);
    AddStringParameter(6, "label", 8, "abc", 4, 0x8);
  }
  // GetParameterBuffer hands out a counted reference, which is given back at once. The pointer
  // returned is only borrowed and stays good as long as the effect keeps the buffer.
  CAudioParameterBuffer* Buffer(int32_t id) {
    CAudioParameterBuffer* b = GetParameterBuffer(id);
    b->Release();
    return b;
  }
};

class EffectIni : public ::testing::Test {
 protected:
  // One file per test: the profile cache and the folder are shared.
  std::string file = std::string("effect_ini_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
  // This is the section for preset 5, so tests that read or write keys directly must pass 5 to
  // SaveToIni and LoadFromIni.
  const char* section = "reverb_G05";
  std::string Key(const char* k) { return GetProfileString(file, section, k, "<missing>"); }
};

// 100 bytes that zlib packs into about 40.
std::vector<uint8_t> Compressible() {
  // The values repeat every 23 bytes, which gives zlib something to pack. The packed size has to
  // stay between 33 and 64 bytes, because one test expects exactly two data lines.
  std::vector<uint8_t> v(100);
  for (int i = 0; i < 100; ++i) v[i] = static_cast<uint8_t>((i * 7) % 23);
  return v;
}

TEST_F(EffectIni, SavesAndLoadsEveryStoredSetting) {
  IniEffect a;
  a.SetParameterValueById(0, 3.14159274f);
  a.SetParameterValueById(1, 12345.678f);
  // This value must not come back: the key is absent from the file, and the loaded effect shows
  // its default of -1.
  a.SetParameterValueById(2, 7.0f);
  a.SetAutomationIndexById(1, 4);
  const auto data = Compressible();
  a.Buffer(5)->Write(data.data(), 100, 0, 1, false, false);
  a.SetStringParameter("Hall", 6, 0);
  ASSERT_TRUE(a.SaveToIni(file.c_str(), 5));

  EXPECT_EQ(Key("P0002"), "<missing>");  // not stored
  const std::string head = Key("B0005");
  EXPECT_EQ(head, "100, 2, curve data");
  // Packs the same bytes here to learn the length the file should hold. A line carries 32 bytes as
  // 64 hex digits, so 40 packed bytes would leave 16 digits for the second line. The two
  // assertions below keep the line count at two.
  uLongf packed = 200;
  std::vector<uint8_t> room(200);
  ASSERT_EQ(compress2(room.data(), &packed, data.data(), 100, Z_DEFAULT_COMPRESSION), Z_OK);
  ASSERT_GT(packed, 32u);
  ASSERT_LE(packed, 64u);
  EXPECT_EQ(Key("B0005_2_1").size(), 64u);
  EXPECT_EQ(Key("B0005_2_2").size(), (packed - 32) * 2);
  EXPECT_EQ(Key("B0005_2_3"), "<missing>");
  EXPECT_EQ(Key("B0006"), "8, 1, label");
  EXPECT_EQ(Key("B0006_1_1"), "Hall");

  IniEffect b;
  ASSERT_TRUE(b.LoadFromIni(file.c_str(), 5));
  EXPECT_EQ(b.GetParameterValueById(0), 3.14159274f);  // the very float
  EXPECT_EQ(b.GetParameterValueById(1), 12345.678f);
  EXPECT_EQ(b.GetAutomationIndexById(1), 4);
  EXPECT_EQ(b.GetParameterValueById(2), -1.0f);
  ASSERT_EQ(b.Buffer(5)->Size(), 100);
  EXPECT_EQ(std::memcmp(b.Buffer(5)->Data(), data.data(), 100), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.Buffer(6)->Data()), "Hall");
  // The flag marks a load in progress and must be cleared again when it ends.
  EXPECT_FALSE(b.HasFlag(EFFECT_LOADING_INI));
}

TEST_F(EffectIni, MissingKeysGiveDefaults) {
  IniEffect a;
  // Everything is moved off its default first, so a load that merely left the old values alone
  // would fail.
  a.SetParameterValueById(0, 5.0f);
  a.SetAutomationIndexById(0, 3);
  a.Buffer(6)->Write("zzzzzzz", 8, 0, 1, false, false);
  // Puts the file in place without the preset's section. A missing section still counts as a
  // successful load.
  WriteProfileString(file, "other", "P0000", "1,0,gain");
  ASSERT_TRUE(a.LoadFromIni(file.c_str(), 5));
  EXPECT_EQ(a.GetParameterValueById(0), 1.0f);
  EXPECT_EQ(a.GetAutomationIndexById(0), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(a.Buffer(6)->Data()), "abc");
}

TEST_F(EffectIni, ReadsTheOlderSixDecimalForm) {
  // The fields are value, automation index and name. 440.5 has an exact float form, so the
  // comparison below can be exact.
  WriteProfileString(file, section, "P0001", "440.500000,2,frequency");
  IniEffect a;
  ASSERT_TRUE(a.LoadFromIni(file.c_str(), 5));
  EXPECT_EQ(a.GetParameterValueById(1), 440.5f);
  EXPECT_EQ(a.GetAutomationIndexById(1), 2);
}

TEST_F(EffectIni, DamagedCompressedBufferFallsBackAndTheRestLoads) {
  IniEffect a;
  a.SetParameterValueById(0, 6.0f);
  a.SetStringParameter("Hall", 6, 0);
  const auto data = Compressible();
  a.Buffer(5)->Write(data.data(), 100, 0, 1, false, false);
  ASSERT_TRUE(a.SaveToIni(file.c_str(), 5));
  // Turns the first 32 packed bytes into 0xff. That is no valid zlib header, so unpacking fails at
  // the start.
  WriteProfileString(file, section, "B0005_2_1", std::string(64, 'f'));
  // Clears the log so that the message found below can only come from this load.
  std::remove(rx::CrashLogPath().c_str());
  IniEffect b;
  // Fills the buffer beforehand, so the zeros checked later prove that the default was written
  // over old contents.
  b.Buffer(5)->Write(data.data(), 100, 0, 1, false, false);
  // Has to be in place before the load, which reports the damage as an internal failure.
  ExpectInternalFailure expect;
  EXPECT_TRUE(b.LoadFromIni(file.c_str(), 5)) << "one damaged buffer does not fail the preset";
  EXPECT_EQ(b.GetParameterValueById(0), 6.0f);
  EXPECT_STREQ(reinterpret_cast<const char*>(b.Buffer(6)->Data()), "Hall");
  ASSERT_EQ(b.Buffer(5)->Size(), 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(b.Buffer(5)->Data()[i], 0) << i;  // its default
  std::ifstream log(rx::CrashLogPath());
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("could not be restored"), std::string::npos) << "the damage is reported";
}

TEST_F(EffectIni, CompressedBufferWithoutDataLinesLoadsItsDefault) {
  WriteProfileString(file, section, "B0005", "100, 2, curve data");  // the lines are gone
  // A good parameter beside the broken buffer shows that the rest of the preset is still read.
  WriteProfileString(file, section, "P0000", "2,0,gain");
  IniEffect a;
  const auto data = Compressible();
  a.Buffer(5)->Write(data.data(), 100, 0, 1, false, false);
  ExpectInternalFailure expect;
  EXPECT_TRUE(a.LoadFromIni(file.c_str(), 5));
  EXPECT_EQ(a.GetParameterValueById(0), 2.0f);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Buffer(5)->Data()[i], 0) << i;
}

TEST_F(EffectIni, BufferThatStartsEmptyTakesItsStoredData) {
  const std::vector<float> print = {0.5f, 0.25f, 0.125f, 2.0f, 0.5f, 0.25f, 0.125f, 2.0f};
  IniEffect a;
  a.AddBufferParameter(7, "print", 0, nullptr, 0, 0);
  // The fifth argument is true here, unlike the writes to buffers of fixed size: this buffer
  // starts at 0 bytes and has to grow to the 32 that 8 floats take.
  a.Buffer(7)->Write(print.data(), 32, 0, 1, true, false);
  ASSERT_TRUE(a.SaveToIni(file.c_str(), 5));
  IniEffect b;
  b.AddBufferParameter(7, "print", 0, nullptr, 0, 0);
  ASSERT_EQ(b.Buffer(7)->Size(), 0);
  EXPECT_TRUE(b.LoadFromIni(file.c_str(), 5));
  ASSERT_EQ(b.Buffer(7)->Size(), 32);
  EXPECT_EQ(std::memcmp(b.Buffer(7)->Data(), print.data(), 32), 0);
  // Not grown yet, it is no reason to fail the save, and reads back empty.
  IniEffect c;
  c.AddBufferParameter(7, "print", 0, nullptr, 0, 0);
  // Uses preset 6, so the data stored under preset 5 cannot be what is read back.
  EXPECT_TRUE(c.SaveToIni(file.c_str(), 6));
  IniEffect d;
  d.AddBufferParameter(7, "print", 0, nullptr, 0, 0);
  EXPECT_TRUE(d.LoadFromIni(file.c_str(), 6));
  EXPECT_EQ(d.Buffer(7)->Size(), 0);
}

TEST_F(EffectIni, RawLinesWhenCompressionDoesNotHelp) {
  WriteProfileString(file, section, "B0005", "4, 0, curve data");
  // Raw lines are named without the form number: B0005_1, against B0005_2_1 for packed data. Eight
  // digits give the 4 bytes of the header.
  WriteProfileString(file, section, "B0005_1", "0a0b0c0d0");  // odd last digit ignored
  IniEffect a;
  ASSERT_TRUE(a.LoadFromIni(file.c_str(), 5));
  EXPECT_EQ(a.Buffer(5)->Data()[0], 0x0a);
  EXPECT_EQ(a.Buffer(5)->Data()[3], 0x0d);
  // A form the loader does not know makes the load return false, unlike damaged data, which only
  // falls back to the default.
  WriteProfileString(file, section, "B0005", "4, 7, curve data");
  EXPECT_FALSE(a.LoadFromIni(file.c_str(), 5));
}

TEST_F(EffectIni, TextThatFillsTheBlockGetsItsTerminator) {
  WriteProfileString(file, section, "B0006", "8, 1, label");
  // Eight characters fill the 8 bytes completely, so the buffer has to grow to 9 for the
  // terminating zero.
  WriteProfileString(file, section, "B0006_1_1", "12345678");
  IniEffect a;
  ASSERT_TRUE(a.LoadFromIni(file.c_str(), 5));
  EXPECT_EQ(a.Buffer(6)->Size(), 9);
  EXPECT_STREQ(reinterpret_cast<const char*>(a.Buffer(6)->Data()), "12345678");
}

TEST_F(EffectIni, StoredSizeSizesNoMoreThanThePackedLinesCanFill) {
  // Deflate expands by at most about 1032 to 1, so 64 packed bytes yield some 66000. The limit of
  // 131072 leaves slack but still keeps the bound close to the packed size.
  EXPECT_LE(InflatedSizeBound(64), 128 * 1024);
  // The bound holds for the best packing zlib does.
  std::vector<uint8_t> zeros(1 << 20, 0);
  // A mebibyte of zeros at level 9 comes near the best ratio. If the bound fell below its true
  // size, sound data would be cut off or refused.
  uLongf packed = compressBound(static_cast<uLong>(zeros.size()));
  std::vector<uint8_t> room(packed);
  ASSERT_EQ(compress2(room.data(), &packed, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
  EXPECT_GE(InflatedSizeBound(static_cast<int64_t>(packed)), static_cast<int64_t>(zeros.size()));

  // A damaged size word next to sound data: the data still loads.
  IniEffect a;
  const auto data = Compressible();
  a.Buffer(5)->Write(data.data(), 100, 0, 1, false, false);
  ASSERT_TRUE(a.SaveToIni(file.c_str(), 5));
  // 268435456 is 2^28, far beyond what the two packed lines can hold. The loaded size must still
  // be 100, as the unpacked data gives it.
  WriteProfileString(file, section, "B0005", "268435456, 2, curve data");
  IniEffect b;
  ASSERT_TRUE(b.LoadFromIni(file.c_str(), 5));
  ASSERT_EQ(b.Buffer(5)->Size(), 100);
  EXPECT_EQ(std::memcmp(b.Buffer(5)->Data(), data.data(), 100), 0);
}

TEST_F(EffectIni, EmptyBufferTakesNoMoreThanItsLinesHold) {
  // A damaged size word must not size a buffer that starts empty: it gets
  // what its lines hold, never the 256 MB the word names.
  const std::vector<uint8_t> data = Compressible();
  IniEffect a;
  a.AddBufferParameter(7, "print", 0, nullptr, 0, 0);
  a.Buffer(7)->Write(data.data(), 100, 0, 1, true, false);
  ASSERT_TRUE(a.SaveToIni(file.c_str(), 5));
  WriteProfileString(file, section, "B0007", "268435456, 2, print");
  IniEffect b;
  b.AddBufferParameter(7, "print", 0, nullptr, 0, 0);
  b.LoadFromIni(file.c_str(), 5);
  ASSERT_EQ(b.Buffer(7)->Size(), 100);
  EXPECT_EQ(std::memcmp(b.Buffer(7)->Data(), data.data(), 100), 0);

  // The same rule for raw lines: 8 hex digits hold 4 bytes, so the buffer grows to 4 whatever the
  // header says.
  WriteProfileString(file, section, "B0007", "268435456, 0, print");
  WriteProfileString(file, section, "B0007_1", "0a0b0c0d");
  IniEffect c;
  c.AddBufferParameter(7, "print", 0, nullptr, 0, 0);
  c.LoadFromIni(file.c_str(), 5);
  ASSERT_EQ(c.Buffer(7)->Size(), 4);
  EXPECT_EQ(c.Buffer(7)->Data()[3], 0x0d);
}

}  // namespace
