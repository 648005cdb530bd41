// The options table as the program ini gives it: option 65 read from its
// section whatever the file holds, ids without a row, and an option that the
// ini keeps as the user wrote it, however the run sets it; every row's key,
// default and write-back; texts that are not numbers; what the exit writes
// back where keys hold texts the program cannot read or sections are missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/diskcache/cache_settings.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/playback/mouse_scrub.h"
#include "platform/base/profile.h"
#include "shell/services/option_table.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

struct Row {
  int id;
  const char* section;
  const char* key;
  int def;
  bool saved;
};

// Every row of the table (id 70 has none) with its section, key and
// built-in default, and whether the exit writes it back once the run set it.
constexpr Row kRows[] = {
    {0, "Factors", "DisableZoomOutAfterCDImport", 0, false},
    {1, "Factors", "DisableMouseZoomOnGrid", 0, true},
    {2, "Setup", "PunchModeFlashingType", 1, false},
    {3, "Setup", "NoMuteSoloFades", 0, false},
    {4, "Setup", "NoZLMMonitoringForPlaybackWhileRecording", 0, false},
    {5, "Factors", "DisableDoubleClickZoom", 1, true},
    {6, "Factors", "CFEditorRememberLastStepWidth", 0, true},
    {7, "Setup", "NoScrubbingFades", 0, false},
    {8, "Setup", "NoPlayStartStopFades", 0, false},
    {9, "Factors", "JoggingScrubbToCursor", 0, false},
    {10, "Factors", "VSTMaxBufferSize", 0, true},
    {11, "Factors", "VSTAutoBufferSize", 256, true},
    {12, "Factors", "DirectXMaxBufferSize", 0, true},
    {13, "Factors", "DirectXStartBufferSize", 0, true},
    {14, "Factors", "CutWithOverlapZeroLikeVelmora", 0, false},
    {15, "Factors", "ToggleKeyForLinkOneTrack", 75, true},
    {16, "Factors", "ToggleKeyForLinkAllTracks", 76, true},
    {17, "Factors", "ToggleKeyForObjectMode", 190, true},
    {18, "Factors", "ToggleKeyForRubberMode", 189, true},
    {19, "Factors", "ToggleKeyForScrubbMode1", 45, true},
    {20, "Factors", "ToggleKeyForScrubbMode2", 96, true},
    {21, "Factors", "ToggleKeyForZoomMode", 90, true},
    {22, "Factors", "ToggleKeyForChangeContent", 163, true},
    {23, "Factors", "EnableOldStyleSymmetricZoombars", 0, false},
    {24, "Factors", "EnableNewCrossFadeMouseHandling", 0, false},
    {25, "Factors", "MouseWheelScrubbModeToggleKey", 0, true},
    {26, "Factors", "MouseWheelScrubbPlaySpeed", 250, false},
    {27, "Factors", "MouseWheelScrubbMaxPlaySpeed", 1000, false},
    {28, "Factors", "MouseWheelScrubbSmoothSteps1", 2, false},
    {29, "Factors", "MouseWheelScrubbSmoothSteps2", 4, false},
    {30, "Factors", "HWControllerScrubbPlaySpeed", 1000, false},
    {31, "Factors", "HWControllerScrubbMaxPlaySpeed", 2000, false},
    {32, "Factors", "HWControllerScrubbSmoothSteps1", 4, false},
    {33, "Factors", "HWControllerScrubbSmoothSteps2", 4, false},
    {34, "Factors", "MouseWheelScrubbDelta", 50, false},
    {35, "Factors", "MouseWheelScrubbDeltaMin", 10, false},
    {36, "Factors", "HWControllerScrubbDelta", 50, false},
    {37, "Factors", "HWControllerScrubbDeltaMin", 10, false},
    {38, "TrackBouncing", "FreezeWithoutObjectVolume", 0, true},
    {39, "TrackBouncing", "FreezeMonoToMono", 0, true},
    {40, "TrackBouncing", "FreezeWithHandleLength", 0, true},
    {41, "TrackBouncing", "ObjectAddSamples", 0, true},
    {42, "TrackBouncing", "FreezeFormat", 0, true},
    {43, "Setup", "NoVevOra", 0, false},
    {44, "Factors", "EnableRippleForChangeEnd", 0, false},
    {45, "Factors", "EnableRippleForDeleteObject", 1, false},
    {46, "Setup", "IndirectMidiThru", 1, false},
    {47, "Factors", "DisableSetCursorBeforeRecordStart", 0, false},
    {48, "Setup", "NoMuteDuringZezozozozoDiskOverload", 0, false},
    {49, "Setup", "HighZezozozozoPriority", 0, false},
    {50, "Setup", "UseDirectShowForAVI", 0, false},
    {51, "Setup", "UseTOCPrinter", 0, false},
    {52, "Setup", "IgnoreDataChunkSize", 0, false},
    {53, "Setup", "SecondMMCPlayDontStop", 0, false},
    {54, "Setup", "MMCLocateDuringPlay", 0, false},
    {55, "Setup", "WriteProjectXML", 0, false},
    {56, "Setup", "DisableDroppedASIOBufferHWDetection", 0, false},
    {57, "Setup", "NoRewire", 0, false},
    {58, "Setup", "DisableAsymmetricWaveform", 0, false},
    {59, "Factors", "EnableOldTrackSpacing", 1, false},
    {60, "Factors", "NoControlSpacePlaySelected", 0, true},
    {61, "Factors", "UseHomeEndForSDSpecialMode", 0, false},
    {62, "Factors", "NoSplitWithoutSelectedObjects", 0, false},
    {63, "Factors", "OldShiftClickBehaviourInMixer", 0, true},
    {64, "Factors", "EnableTessaroCFEditorForVirtualWaveEditing", 0, false},
    {65, "Setup", "SaveSurroundTransitions", 0, false},
    {66, "Setup", "DisableIntelFFTforEQ", 1, false},
    {67, "Setup", "Old24BitLargeWaveLoading", 0, false},
    {68, "Setup", "EnableCMPosition", 0, false},
    {69, "Setup", "OldFeetAndFramesMeasurement", 0, false},
    {71, "Factors", "ToggleKeyForZoomModeWithoutShift", 0, true},
    {72, "Setup", "UseMIDITimeStampForSync", 0, false},
    {73, "Setup", "NoPunchMarkerOnRange", 0, false},
    {74, "Setup", "OldZezozozozoFileOpen", 0, false},
    {75, "Setup", "NoVideoFrameAlignedDrawing", 0, false},
    {76, "Setup", "ManagerNoColoredItems", 0, false},
    {77, "Factors", "VstAutomationYResolution", 0, false},
    {78, "Factors", "ToggleKeyForSnapMode", 0, true},
    {79, "Factors", "SoloVSTiFeedingMidiTracks", 1, false},
    {80, "Factors", "DisableMixerFollowArranger", 0, false},
    {81, "Setup", "NoAudioSyncForMTCOutput", 0, false},
    {82, "Factors", "VolumeAutomationWYSIWYG", 0, false},
    {83, "Setup", "MTC_OUT_Log_FrameStep", 25, false},
    {84, "Setup", "AsioDirectMonitoringChannelRemapping", 1, false},
    {85, "Setup", "ShowAlwaysAudioMarkerInSource", 0, false},
    {86, "Setup", "MidiInDontReopenDevices", 0, false},
    {87, "Setup", "MidiInDontUseSysex", 0, false},
    {88, "Factors", "MixerMousewheelWithoutClick", 0, false},
    {89, "Setup", "VstMultichannel", 1, false},
    {90, "Setup", "AsioForce2ndDriverStart", 0, false},
    {91, "Factors", "MultiTapSequenceKey", 17, false},
    {92, "Factors", "ExtendedClipStoreRipple", 1, false},
    {93, "Setup", "HideFileManager", 0, false},
    {94, "Setup", "NoASIOBoost", 0, true},
    {95, "Setup", "ShortASIODriverReset", 0, false},
    {96, "Setup", "AsioDirectMonitoringPanningLaw", -6, false},
    {97, "Setup", "AsioEnableOldStyleFXMonitoring", -1, false},
    {98, "Setup", "AsioPeriodicBufferSizeCheck", -1, false},
    {99, "Setup", "AsioEnableOldStyleVSTiMonitoring", 1, false},
    {100, "Setup", "AsioQuickExclusivePunchinMonitoring", 0, false},
    {101, "Setup", "AsioForceThreadOn2ndCPU", 1, false},
};

class OptionTable : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override {
    // The table and the engine's records as a run without an ini has them.
    ReadOptionTable(Ini(""));
    std::filesystem::remove_all(folder_);
  }
  // A fresh ini of its own per case: the profile reader keeps what it read.
  std::string Ini(const std::string& text) {
    const std::string path = folder_ + "/program" + std::to_string(++count_) + ".ini";
    if (!text.empty()) std::ofstream(path) << text;
    return path;
  }
  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  const std::string folder_ = rx::ScratchFolder() + "/rx-options-" + std::to_string(::getpid());
  int count_ = 0;
};

TEST_F(OptionTable, Option65FromTheIni) {
  const struct Case {
    const char* what;
    const char* text;  // empty: no file
    int value;
  } cases[] = {
      {"no ini", "", 0},
      {"no section", "[Factors]\nFlags=5\n", 0},
      {"key in another section", "[Factors]\nSaveSurroundTransitions=1\n", 0},
      {"on", "[Setup]\nSaveSurroundTransitions=1\n", 1},
      {"any other number", "[Setup]\nSaveSurroundTransitions=2\n", 2},
      {"blanks around it", "[Setup]\nSaveSurroundTransitions =  1  \n", 1},
      {"not a number: the default", "[Setup]\nSaveSurroundTransitions=on\n", 0},
      {"empty: the default", "[Setup]\nSaveSurroundTransitions=\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetOptionValue(kOptionSaveSurroundTransitions, 5);  // what a run before left
    ReadOptionTable(Ini(c.text));
    EXPECT_EQ(GetOptionValue(kOptionSaveSurroundTransitions), c.value);
    for (const int id : {-1, 70, 102}) EXPECT_EQ(GetOptionValue(id), 0) << "id " << id;
    SetOptionValue(102, 3);
    EXPECT_EQ(GetOptionValue(102), 0);
  }
}

// Option 65 is read at start and never written: a run that sets it (to
// another value or to the one it had) leaves the ini as the user wrote it,
// and an ini without the key gets none.
TEST_F(OptionTable, Option65IsNeverWrittenBack) {
  const struct Case {
    const char* what;
    const char* text;
    int set;
  } cases[] = {
      {"set to another value", "[Setup]\nSaveSurroundTransitions=1\n", 0},
      {"set to its own value", "[Setup]\nSaveSurroundTransitions=1\n", 1},
      {"set where the ini lacks it", "[Factors]\nFlags=5\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ini = Ini(c.text);
    ReadOptionTable(ini);
    SetOptionValue(kOptionSaveSurroundTransitions, c.set);
    EXPECT_EQ(GetOptionValue(kOptionSaveSurroundTransitions), c.set) << "for the rest of the run";
    WriteOptionTable(ini);
    EXPECT_EQ(Text(ini), c.text);
  }
}

// Each row reads its key from its own section with its default, and the
// exit writes back exactly the kept rows the run set.
TEST_F(OptionTable, RowsDefaultsAndWhichAreWrittenBack) {
  // Each key in the other section is not its key.
  std::string others;
  for (const Row& r : kRows) others += std::string("[") + (r.section[0] == 'S' ? "Factors" : "Setup") + "]\n" + r.key + "=77\n";
  const std::string ini = Ini(others);
  ReadOptionTable(ini);
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(GetOptionValue(r.id), r.def);
    EXPECT_EQ(SetOptionValue(r.id, r.def), r.def) << "set to the value it had";
  }
  WriteOptionTable(ini);
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(platform::GetProfileString(ini, r.section, r.key, "none"), r.saved ? std::to_string(r.def) : "none");
  }
  // Read back, each row holds its own key's value.
  std::string own;
  for (const Row& r : kRows) own += std::string("[") + r.section + "]\n" + r.key + "=" + std::to_string(1000 + r.id) + "\n";
  ReadOptionTable(Ini(own));
  for (const Row& r : kRows) EXPECT_EQ(GetOptionValue(r.id), 1000 + r.id) << r.key;
}

// A value is a decimal number with blanks and a sign before it; whatever
// follows its digits does not count. A text without a number, or with one
// no option can hold, gives the row's built-in default, never 0.
TEST_F(OptionTable, TextsThatAreNotNumbersGiveTheDefault) {
  const struct Case {
    const char* text;
    int value;  // -1: the default
  } cases[] = {
      {"", -1},          {"abc", -1},         {"12x", 12},          {"-5", -5},
      {"  7", 7},        {"+8", 8},           {"+-8", -1},          {"-", -1},
      {"- 5", -1},       {"0x10", 0},         {"\"42\"", 42},       {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},       {"2147483648", -1},   {"99999999999", -1},
      {"-99999999999", -1}, {"0", 0},
  };
  // Options of defaults other than 0, one kept in the ini and one not.
  const struct Option {
    int id;
    const char* key;
    int def;
  } options[] = {{11, "VSTAutoBufferSize", 256}, {26, "MouseWheelScrubbPlaySpeed", 250}};
  for (const Case& c : cases) {
    for (const Option& o : options) {
      SCOPED_TRACE(std::string(o.key) + "=" + c.text);
      ReadOptionTable(Ini(std::string("[Factors]\n") + o.key + "=" + c.text + "\n"));
      EXPECT_EQ(GetOptionValue(o.id), c.value == -1 ? o.def : c.value);
    }
  }
}

// The engine keeps the scrub options and the plug-in buffer sizes in its
// own records: they take the table's values when it is read, and the cache
// dialog's OK hands changed buffer sizes back for the exit to write.
TEST_F(OptionTable, TheEngineRecordsFollowTheTable) {
  const std::string ini = Ini(
      "[Factors]\nVSTAutoBufferSize=512\nDirectXStartBufferSize=abc\nToggleKeyForScrubbMode1=0\n"
      "MouseWheelScrubbPlaySpeed=300\nHWControllerScrubbDeltaMin=3\n");
  GetScrubOptions().wheelSmoothSteps1 = 99;
  ReadOptionTable(ini);
  const PluginBufferSettings& buffers = GetPluginBufferSettings();
  EXPECT_EQ(buffers.vstAutoBufferSize, 512);
  EXPECT_EQ(buffers.vstMaxBufferSize, 0);
  EXPECT_EQ(buffers.directXStartBufferSize, 0);
  const ScrubOptions& scrub = GetScrubOptions();
  EXPECT_EQ(scrub.toggleKey1, 0);
  EXPECT_EQ(scrub.toggleKey2, 96);
  EXPECT_EQ(scrub.wheelPlaySpeed, 300);
  EXPECT_EQ(scrub.wheelSmoothSteps1, 2) << "the default of a key the ini lacks";
  EXPECT_EQ(scrub.controllerDeltaMin, 3);

  // What the cache dialog's OK leaves in the engine's record.
  GetPluginBufferSettings().directXStartBufferSize = 125;
  TakePluginBufferOptions();
  EXPECT_EQ(GetOptionValue(13), 125);
  EXPECT_EQ(GetOptionValue(11), 512);
  WriteOptionTable(ini);
  EXPECT_EQ(platform::GetProfileInt(ini, "Factors", "DirectXStartBufferSize", -1), 125);
  EXPECT_EQ(platform::GetProfileInt(ini, "Factors", "VSTAutoBufferSize", -1), 512);
  EXPECT_EQ(platform::GetProfileInt(ini, "Factors", "VSTMaxBufferSize", -1), 0);
  EXPECT_EQ(platform::GetProfileInt(ini, "Factors", "MouseWheelScrubbPlaySpeed", -1), 300) << "as the user wrote it";
}

// The cache dialog's OK hands back all four plug-in buffer sizes, each to
// its own option and its own key at exit, whichever of them it changed.
TEST_F(OptionTable, EachPluginBufferSizeComesBackFromTheEngine) {
  const struct Buffer {
    int id;
    const char* key;
    int PluginBufferSettings::*field;
  } buffers[] = {
      {10, "VSTMaxBufferSize", &PluginBufferSettings::vstMaxBufferSize},
      {11, "VSTAutoBufferSize", &PluginBufferSettings::vstAutoBufferSize},
      {12, "DirectXMaxBufferSize", &PluginBufferSettings::directXMaxBufferSize},
      {13, "DirectXStartBufferSize", &PluginBufferSettings::directXStartBufferSize},
  };
  for (const Buffer& changed : buffers) {
    SCOPED_TRACE(changed.key);
    const std::string ini = Ini("[Factors]\nVSTMaxBufferSize=1\nVSTAutoBufferSize=2\nDirectXMaxBufferSize=3\n"
                                "DirectXStartBufferSize=4\n");
    ReadOptionTable(ini);
    PluginBufferSettings& record = GetPluginBufferSettings();
    for (const Buffer& b : buffers) EXPECT_EQ(record.*b.field, b.id - 9) << b.key << " read into the engine";
    record.*changed.field = 4096;
    TakePluginBufferOptions();
    for (const Buffer& b : buffers) EXPECT_EQ(GetOptionValue(b.id), &b == &changed ? 4096 : b.id - 9) << b.key;
    WriteOptionTable(ini);
    platform::ClearProfileCache();
    for (const Buffer& b : buffers) {
      EXPECT_EQ(platform::GetProfileInt(ini, "Factors", b.key, -1), &b == &changed ? 4096 : b.id - 9) << b.key;
    }
  }
}

// Every key holds a text without a number: each option reads its default.
// The run sets every other row; at exit a kept row that was set is written
// as its number, and every other key keeps the user's text.
TEST_F(OptionTable, TheExitWritesOnlyKeptRowsTheRunSet) {
  std::string text;
  for (const Row& r : kRows) text += std::string("[") + r.section + "]\n" + r.key + "=fast\n";
  const std::string ini = Ini(text);
  ReadOptionTable(ini);
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    EXPECT_EQ(GetOptionValue(r.id), r.def) << r.key;
    if (i % 2 == 0) {
      EXPECT_EQ(SetOptionValue(r.id, 3000 + r.id), 3000 + r.id) << r.key;
    }
  }
  WriteOptionTable(ini);
  platform::ClearProfileCache();
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    const bool written = r.saved && i % 2 == 0;
    EXPECT_EQ(platform::GetProfileString(ini, r.section, r.key, "none"),
              written ? std::to_string(3000 + r.id) : "fast")
        << r.key;
  }
}

// An ini without the options' sections: every option reads its default,
// and a kept row the run set is written into a section made for it, while
// rows not kept get no key.
TEST_F(OptionTable, MissingSectionsGiveDefaultsAndGetOnlyKeptRows) {
  const std::string ini = Ini("[Other]\nVSTAutoBufferSize=12\nSaveSurroundTransitions=1\n");
  ReadOptionTable(ini);
  for (const Row& r : kRows) {
    EXPECT_EQ(GetOptionValue(r.id), r.def) << r.key;
    EXPECT_EQ(SetOptionValue(r.id, -7), -7) << r.key;
  }
  WriteOptionTable(ini);
  platform::ClearProfileCache();
  for (const Row& r : kRows) {
    EXPECT_EQ(platform::GetProfileString(ini, r.section, r.key, "none"), r.saved ? "-7" : "none") << r.key;
  }
  EXPECT_EQ(platform::GetProfileString(ini, "Other", "VSTAutoBufferSize", "none"), "12");
  EXPECT_EQ(platform::GetProfileString(ini, "Other", "SaveSurroundTransitions", "none"), "1");
}

}  // namespace
}  // namespace rx
