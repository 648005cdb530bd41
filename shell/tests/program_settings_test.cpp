// The settings block as the start reads it and the exit writes it: the
// defaults of an empty ini, the limits on stored numbers, the flag-word
// upgrade of older files, what the exit writes (and what it leaves as the
// user wrote it), and the ini primitives' text forms.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/playback/dither.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/profile.h"
#include "shell/services/option_table.h"
#include "shell/services/settings_flags.h"
#include "shell/services/wave_undo.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

class ProgramSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override {
    ReadProgramSettings(Ini(""), SettingsMachine{});
    std::filesystem::remove_all(folder_);
  }
  std::string Ini(const std::string& bytes) {
    const std::string path = folder_ + "/program" + std::to_string(++count_) + ".ini";
    if (!bytes.empty()) std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  const std::string folder_ = "/tmp/rx-settings-" + std::to_string(::getpid());
  int count_ = 0;
};

// An empty ini gives the built-in values; the exit then writes the file
// version, the keys written always and the flag words the start rules
// changed, and nothing else.
TEST_F(ProgramSettingsTest, AnEmptyIniGivesTheDefaultsAndTheExitWritesOnlyWhatItMust) {
  const std::string ini = Ini("");
  SettingsMachine machine;
  machine.workAreaRight = 1000;
  ReadProgramSettings(ini, machine);
  const ProgramSettings& s = Settings();
  EXPECT_EQ(s.BufferNumber, 4);
  EXPECT_EQ(s.RecordBufferNumber, 2);
  EXPECT_EQ(s.UndoLevels, 20);
  EXPECT_EQ(s.RamBuffer, 4096);
  EXPECT_EQ(s.StatusStoreFlags, 0xF000);
  EXPECT_EQ(s.ObjectDef1, 0x20045451u | 0x400u);
  EXPECT_EQ(s.TimeWindowLeft, 780);
  EXPECT_EQ(s.TimeWindowRight, 990);
  EXPECT_EQ(s.PreRollMillis, 2000);
  EXPECT_EQ(s.PostRollMillis, 2000);
  EXPECT_FLOAT_EQ(s.ScrubbingSpeed, 0.25f);
  EXPECT_FLOAT_EQ(s.RemoveDCThreshold, -90.0f);
  EXPECT_EQ(s.OutputProjectName, "MixToFile.wav");
  EXPECT_EQ(s.TakeName, "Take");
  EXPECT_EQ(s.Color4, 0x5C77F4);
  EXPECT_EQ(s.ObjectMode, 2);
  EXPECT_EQ(GetSettingsFlags(1), 0x24108D83u) << "0x980 set, 0x40 clear: float processing";
  EXPECT_EQ(GetSettingsFlags(4), 0x100000u) << "a file without a version is upgraded";
  EXPECT_EQ(GetSettingsFlags(9), 200u);
  EXPECT_EQ(GetOptionValue(11), 256);
  EXPECT_EQ(GetOptionValue(83), 25);
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::IniFile file;
  ASSERT_TRUE(file.Load(ini));
  EXPECT_EQ(file.GetString("Factors", "IniFileVersion", ""), "9001");
  EXPECT_EQ(file.GetString("Effects", "RemoveDCThreshold", ""), "-90.000000");
  EXPECT_EQ(file.GetString("Effects", "RemoveDCStereoSeparate", ""), "1");
  EXPECT_EQ(file.GetString("Factors", "Flags", ""), std::to_string(static_cast<int>(0x24108D83)));
  EXPECT_EQ(file.GetString("Factors", "Flags4", ""), std::to_string(0x100000));
  std::vector<std::string> factors = file.Keys("Factors");
  std::sort(factors.begin(), factors.end());
  EXPECT_EQ(factors, (std::vector<std::string>{"Flags", "Flags4", "IniFileVersion"}));
  EXPECT_EQ(file.Sections(), (std::vector<std::string>{"Factors", "Effects", "Paths", "Sync"}));
  EXPECT_EQ(file.Keys("Paths"), (std::vector<std::string>{"TempFilePath"}));
  EXPECT_EQ(file.Keys("Sync"), (std::vector<std::string>{"SyncMediaIn"}));
}

// The undo and dither keys have one owner, the settings block: it hands them
// to the wave undo and the dither at start ("DitherBits" limited to 0..16, an
// unknown "DitherFlags" type keeps the default) and takes back at exit what a
// dialog changed there; an empty ini stays without their keys, a changed
// value is the only one of them written.
TEST_F(ProgramSettingsTest, TheUndoAndDitherKeysHaveOneOwner) {
  const struct Case {
    const char* text;
    float bits;
    int type;
    int physical;
    const char* storedBits;  // as the exit leaves it
  } cases[] = {{"[Sync]\r\nDitherBits=2.5\r\nDitherFlags=2\r\n[Factors]\r\nPhysicalUndoLevels=30\r\n", 2.5f,
                kDitherRectangular, 30, "2.5"},
               {"[Sync]\r\nDitherBits=40\r\nDitherFlags=9\r\n", 16.0f, kDitherTriangular, 10, "40"},
               {"", 0.5f, kDitherTriangular, 10, "none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string ini = Ini(c.text);
    ReadProgramSettings(ini, SettingsMachine{});
    EXPECT_FLOAT_EQ(GetDitherSettings().bits, c.bits);
    EXPECT_EQ(GetDitherSettings().type, c.type);
    EXPECT_EQ(GetWaveUndoSettings().physicalUndoLevels, c.physical);
    ASSERT_TRUE(WriteProgramSettings(ini));
    platform::IniFile file;
    ASSERT_TRUE(file.Load(ini));
    // Nothing changed in the run: what the file said stays, limited or not.
    EXPECT_EQ(file.GetString("Sync", "DitherBits", "none"), c.storedBits) << Bytes(ini);
    EXPECT_EQ(file.GetString("Factors", "UndoFlags", "none"), "none");
  }
  const std::string ini = Ini("");
  ReadProgramSettings(ini, SettingsMachine{});
  GetWaveUndoSettings().physicalUndoLevels = 30;
  SetDitherSettings({2.0f, kDitherTriangular});
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::IniFile file;
  ASSERT_TRUE(file.Load(ini));
  EXPECT_EQ(file.GetString("Factors", "PhysicalUndoLevels", ""), "30");
  EXPECT_EQ(file.GetString("Sync", "DitherBits", ""), "2.000000");  // the block's number form
  EXPECT_EQ(file.GetString("Sync", "DitherFlags", "none"), "none");
  EXPECT_EQ(file.GetString("Factors", "UndoFlags", "none"), "none");
  GetWaveUndoSettings() = {};
  SetDitherSettings({});
}

// Stored numbers the program cannot use are brought into range.
TEST_F(ProgramSettingsTest, StoredNumbersAreKeptInRange) {
  const struct Case {
    const char* ini;
    int32_t ProgramSettings::*member;
    int32_t expected;
  } cases[] = {
      {"[Factors]\nBufferNumber=25\n", &ProgramSettings::BufferNumber, 10},
      {"[Factors]\nBufferNumber=-1\n", &ProgramSettings::BufferNumber, 10},
      {"[Factors]\nBufferNumber=7\n", &ProgramSettings::BufferNumber, 7},
      {"[Factors]\nRecordBufferNumber=11\n", &ProgramSettings::RecordBufferNumber, 10},
      {"[Special]\nPlayDevice=7\n", &ProgramSettings::PlayDevice, 2},
      {"[Special]\nPlayDevice=2\n", &ProgramSettings::PlayDevice, 2},
      {"[Special]\nAuxDevice2=3\n", &ProgramSettings::AuxDevice2, 2},
      {"[Special]\nRecordDevice=5\n", &ProgramSettings::RecordDevice, 1},
      {"[Sync]\nSyncMidiIn=3\n", &ProgramSettings::SyncMidiIn, 0},
      {"[Sync]\nSyncMidiIn=1\n", &ProgramSettings::SyncMidiIn, 1},
      {"[Factors]\nCursorActivePreset=4\n", &ProgramSettings::CursorActivePreset, 0},
      {"[Factors]\nCursorActivePreset=-1\n", &ProgramSettings::CursorActivePreset, 0},
      {"[Factors]\nPreRollSamples=44100\n", &ProgramSettings::PreRollMillis, 1000},
      {"[Factors]\nPreRollSamples=44100\n", &ProgramSettings::PostRollMillis, 1000},
      {"[Factors]\nPreRollMillis=300\n", &ProgramSettings::PostRollMillis, 300},
      {"[Factors]\nStatusStoreFlags=abc\n", &ProgramSettings::StatusStoreFlags, 0xF000},
      {"[Setup]\nOldVIPBufferAlignment=1\n", &ProgramSettings::RamBuffer, 4000},
      {"[Factors]\nFlags2=1\n", &ProgramSettings::ObjectMode, 64},
      {"[Factors]\nFlags2=1\nObjectMode=8\n", &ProgramSettings::ObjectMode, 8},
  };
  SettingsMachine machine;
  machine.waveOutDevices = 3;
  machine.waveInDevices = 2;
  machine.midiInDevices = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    ReadProgramSettings(Ini(c.ini), machine);
    EXPECT_EQ(Settings().*c.member, c.expected);
  }
}

// A file of an older version has "Flags4" upgraded; a stored 0x40 in
// "Flags" (16-bit processing) never survives the start.
TEST_F(ProgramSettingsTest, OlderFilesHaveTheirFlagWordsUpgraded) {
  const struct Case {
    const char* ini;
    uint32_t flags4;
  } cases[] = {
      {"[Factors]\nIniFileVersion=8904\nFlags4=-2145386495\nFlags=64\n", 0x00100001u},
      {"[Factors]\nFlags4=-2145386495\nFlags=64\n", 0x00100001u},
      {"[Factors]\nIniFileVersion=8905\nFlags4=-2145386495\nFlags=64\n", 0x80200001u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    ReadProgramSettings(Ini(c.ini), SettingsMachine{});
    EXPECT_EQ(GetSettingsFlags(4), c.flags4);
    EXPECT_EQ(GetSettingsFlags(1), 0x980u) << "float mode whatever was stored";
  }
}

// Only what the run changed is written: a value changed and changed back
// leaves the user's text (here with blanks and a leading zero) alone.
TEST_F(ProgramSettingsTest, AValueChangedBackWritesNothing) {
  const std::string ini =
      Ini("[Factors]\r\nIniFileVersion=9001\r\nUndoLevels= 030\r\nHallDecay=100\r\nFlags4=5\r\n[Paths]\r\nOutputProjectName=a.wav\r\n");
  ReadProgramSettings(ini, SettingsMachine{});
  ProgramSettings& s = Settings();
  EXPECT_EQ(s.UndoLevels, 30);
  s.UndoLevels = 31;
  s.UndoLevels = 30;
  s.HallDecay = 120;
  s.OutputProjectName = "b.wav";
  s.OutputProjectName = "a.wav";
  s.ZoomSetup2 = 1.5f;
  SetSettingsFlagBits(4, 0x8, true);
  SetSettingsFlagBits(4, 0x8, false);
  ASSERT_TRUE(WriteProgramSettings(ini));
  const std::string bytes = Bytes(ini);
  EXPECT_NE(bytes.find("UndoLevels= 030\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("HallDecay=120\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("OutputProjectName=a.wav\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("ZoomSetup2=1.500000\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Flags4=5\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("BufferNumber"), std::string::npos) << bytes;
}

// A temporary-files folder that exists is taken; one that does not leaves
// the system's in force and is written back as the user wrote it.
TEST_F(ProgramSettingsTest, TheTemporaryFolderIsTakenOnlyWhenItExists) {
  const std::string missing = folder_ + "/no-such-folder";
  const std::string ini = Ini("[Paths]\nTempFilePath=" + missing + "\n");
  SetTempFilesSetting({});
  const std::string system = GetTempFolder();
  ReadProgramSettings(ini, SettingsMachine{});
  EXPECT_EQ(GetTempFolder(), system);
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::ClearProfileCache();
  EXPECT_EQ(platform::GetProfileString(ini, "Paths", "TempFilePath", ""), missing);
  ReadProgramSettings(Ini("[Paths]\nTempFilePath=" + folder_ + "\n"), SettingsMachine{});
  EXPECT_EQ(GetTempFolder().rfind(folder_ + "/", 0), 0u) << GetTempFolder();
  SetTempFilesSetting({});  // the test's folder goes with the fixture's
}

// A read-only ini is made writable at exit and takes the changes.
TEST_F(ProgramSettingsTest, AReadOnlyIniTakesTheChangesAtExit) {
  const std::string ini = Ini("[Factors]\nIniFileVersion=9001\n");
  ::chmod(ini.c_str(), 0444);
  ReadProgramSettings(ini, SettingsMachine{});
  Settings().EchoDelay = 123;
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::ClearProfileCache();
  EXPECT_EQ(platform::GetProfileInt(ini, "Factors", "EchoDelay", 0), 123);
}

// Line breaks of a text live in one line as the bytes 0x8D 0x8A; colours
// are read as "r,g,b" or as one number.
TEST_F(ProgramSettingsTest, IniPrimitivesKeepLineBreaksAndReadColours) {
  const std::string ini = Ini("[Colors]\nA=255,0,0\nB=12,34\nC=16711680\nD=255,128,0\nE=red\nF=1,2,258\n[T]\nOld=x\x8D\x8Ay\n");
  const struct Colour {
    const char* key;
    uint32_t expected;
  } colours[] = {{"A", 0x0000FF}, {"B", 7}, {"C", 0xFF0000}, {"D", 0x0080FF}, {"E", 7}, {"F", 0x020201}, {"Missing", 7}};
  for (const Colour& c : colours) EXPECT_EQ(ReadIniColor("Colors", c.key, 7, ini), c.expected) << c.key;
  EXPECT_EQ(ReadIniString("T", "Old", "", ini), "x\r\ny");
  ASSERT_TRUE(WriteIniString("T", "New", "first\r\nsecond", ini));
  EXPECT_NE(Bytes(ini).find("New=first\x8D\x8Asecond\n"), std::string::npos) << Bytes(ini);
  EXPECT_EQ(ReadIniString("T", "New", "", ini), "first\r\nsecond");
  EXPECT_EQ(ReadIniIntText("T", "Old", 9, ini), 9);
  EXPECT_DOUBLE_EQ(ReadIniDouble("T", "Old", 2.5, ini), 2.5);
  ASSERT_TRUE(WriteIniString("T", "New", nullptr, ini));
  EXPECT_EQ(ReadIniString("T", "New", "gone", ini), "gone");
}

}  // namespace
}  // namespace rx
