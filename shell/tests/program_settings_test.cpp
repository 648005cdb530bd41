// The settings block as the start reads it and the exit writes it: the
// defaults of an empty ini, the limits on stored numbers, the flag-word
// upgrade of older files, what the exit writes (and what it leaves as the
// user wrote it), and the ini primitives' text forms.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "effects/framework/denoiser_presets.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/fx_kinds.h"
#include "engine/output/play_range.h"
#include "engine/playback/dither.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/profile.h"
#include "engine/edit/crossfade_presets.h"
#include "shell/services/option_table.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/engine_run_guard.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class ProgramSettingsTest : public ::testing::Test {
  // What the settings read puts into the modules goes back for later tests.
  EngineRunGuard engineState_;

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
  const std::string folder_ = rx::ScratchFolder() + "/rx-settings-" + std::to_string(::getpid());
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
  EXPECT_EQ(factors, (std::vector<std::string>{"CursorThresholdFactor0", "CursorThresholdFactor1",
                                               "CursorThresholdFactor2", "CursorThresholdFactor3", "Flags",
                                               "Flags4", "IniFileVersion"}));
  // The saved visualisation windows are written whole, each slot in its sections.
  std::vector<std::string> sections{"Factors", "Effects", "Paths", "Sync"};
  for (const char* group : {"P", "R"})
    for (int k = 1; k <= (*group == 'P' ? kPlaybackVisSlots : kRecordVisSlots); ++k)
      for (const char* base : {"Factors", "FftStuff", "Window", "Colors", "Ranges"})
        sections.push_back(std::string(base) + "_" + group + std::to_string(k));
  sections.push_back("NewsFeedControl");
  EXPECT_EQ(file.Sections(), sections);
  EXPECT_EQ(file.Keys("NewsFeedControl"), (std::vector<std::string>{"ItemCount", "Settings"}));
  EXPECT_EQ(file.Keys("Paths"), (std::vector<std::string>{"TempFilePath"}));
  EXPECT_EQ(file.Keys("Sync"), (std::vector<std::string>{"SyncMediaIn"}));
}

// Every key of the block's lists starts at its documented value when the
// ini does not give it: a default no other test reads still decides what a
// first start shows. The table is kept by hand; the key lists only name
// the members, so a changed default or a key left out of the table fails.
TEST_F(ProgramSettingsTest, EveryListedKeyOfAnEmptyIniHasItsDocumentedDefault) {
  const std::map<std::string, double> numbers{
      {"Effects RemoveDCStereoSeparate", 1}, {"Factors TransportWindowLeft", -1}, {"Factors TransportWindowTop", -1},
      {"Factors TransportWindowRight", -1}, {"Factors TransportWindowBottom", -1}, {"Factors ToolsWindowLeft", -1},
      {"Factors ToolsWindowTop", -1}, {"Factors ToolsWindowRight", -1}, {"Factors ToolsWindowBottom", -1},
      {"Factors MixerWindowLeft", 10}, {"Factors MixerWindowTop", 10}, {"Factors MixerWindowRight", 650},
      {"Factors MixerWindowBottom", 490}, {"Factors SmallMixerWindowLeft", 10}, {"Factors SmallMixerWindowTop", 10},
      {"Factors SmallMixerWindowRight", 650}, {"Factors SmallMixerWindowBottom", 490},
      {"Factors VerticalViewSplit", 50}, {"Factors ScrubbingMode", 3}, {"Factors FadeStartFaktor", 100},
      {"Factors FadeEndFaktor", 100}, {"Factors MixStartFaktor", 0}, {"Factors MixEndFaktor", 0},
      {"Factors ResaAlgorithmus", 1}, {"Factors ResaDelta", 0}, {"Factors HallAnteil", 80},
      {"Factors HallDecay", 100}, {"Factors HallRaum", 100}, {"Factors EchoDelay", 300}, {"Factors EchoDecay", 80},
      {"Factors LowPassCenter", 4000}, {"Factors HighPassCenter", 1000}, {"Factors BandPassCenter", 2000},
      {"Factors BandPassWidth", 1000}, {"Factors PassSelect", 0}, {"Special DrawModeDef2_1", 6},
      {"Special DrawModeDef2_2", 2}, {"Special MoveThresholdMillis1", 200}, {"Special MoveThresholdMillis2", 200},
      {"Special MouseModeOld", 0}, {"Special MouseMode", 6}, {"Factors AddSamplesForRemoveUnused", 22050},
      {"Factors MilliSecondsAfterObject", 5000}, {"Factors AlgorithmixDescratcherLatency", 14336},
      {"Factors Resampling_HighQualityFlags", 0}, {"Factors RecordTransferBuffer", 16384},
      {"Factors RecordWhilePlayOffset", 0}, {"Factors RecordLengthTime", 3600000}, {"Factors RecordStartTime", 43200},
      {"Factors UndoLevels", 20}, {"Factors PhysicalUndoLevels", 10}, {"Factors UndoFlags", 35},
      {"Factors UndoFunctionFlags", -1}, {"CrossFadePrefs CrossFadePrefHZoom", 30},
      {"CrossFadePrefs CrossFadePrefHMinZoom", 5}, {"CrossFadePrefs CrossFadePrefHMaxZoom", 70},
      {"CrossFadePrefs CrossFadePrefMoveMode", 0}, {"CrossFadePrefs CrossFadePrefRippleMode", 2},
      {"CrossFadePrefs CrossFadePrefFlags", 13}, {"Factors SourceDestTrackNumber", 1}, {"Factors ObjectEditorID", 0},
      {"Factors TrackinfoDlgMode", 0}, {"Factors StatusStoreFlags", 0xF000}, {"Factors ZoomStatusStoreFlags", 0x1000},
      {"Factors VisualizerFlags", 0}, {"Factors VisualizerTimeOutMuteSendingMillis", 1000},
      {"Factors VisualizerTimeForReturnMillis", 0}, {"Factors VisualizerRefreshTimeMillis", 0},
      {"Factors VisualizerRefreshTimeMillis2", 0}, {"Factors ObjectReplaceFlags", 1024},
      {"Factors NewVipFlags", 82052}, {"Factors NewVipSampleRate", 44100}, {"Factors CDPauseInSamples", 88200},
      {"Factors CDAutoTimeOffset", 0}, {"Factors CDImportDriveIndex", 0}, {"Factors StartPauseSamples", 88200},
      {"Factors VideoHeight", 50}, {"Factors VisualisationEnabled", 1}, {"Factors TransportFlags", 0},
      {"Factors ToolsFlags", 1}, {"Factors Spurenzahl", 2}, {"Factors VariableSpurenAnzahl", 16},
      {"Factors NewVipLengthNumber", 0}, {"Factors DefaultVIPLength", 74}, {"Factors NewGridType", 2},
      {"Factors ImportFileOffset", 44}, {"Special MidiInDevice", 0}, {"Special MidiOutDevice", 0}, {"Record HD", 0},
      {"Record RecordSampleRate", 44100}, {"Record Mono", 2}, {"Sync DitherFlags", 3}, {"Sync SyncSMPTEOffset", 0},
      {"Sync SyncSMPTEOffsetCorrection", 0}, {"Sync SyncOutBPM", 0}, {"Sync SyncPreRollFrames", 0},
      {"Sync SyncBPM", 0}, {"Sync SyncSMPTEType", 4}, {"Sync SyncFlags", 0}, {"Factors CacheReadPageReserve", 40},
      {"Factors VIPTracksForBufferUse", 0}, {"Factors CachingTime", 6}, {"Factors PreloadingTime", 0},
      {"Factors CDMarkerManager_FilterFlags", 0x1C00000}, {"Factors EffectCrossfadeLen", 200},
      {"SpectralClean ssb_SpectralDesigner_rcWindowLeft", 0}, {"SpectralClean ssb_SpectralDesigner_rcWindowTop", 0},
      {"SpectralClean ssb_SpectralDesigner_rcWindowRight", 1},
      {"SpectralClean ssb_SpectralDesigner_rcWindowBottom", 1}, {"Special CDMediumType", 0},
      {"Special CDMediumFlags", 0}, {"Colors_PickerDlg Color0", 0xDCD4C2}, {"Colors_PickerDlg Color1", 0x71D08E},
      {"Colors_PickerDlg Color2", 0xE4B160}, {"Colors_PickerDlg Color3", 0x9F6DB7},
      {"Colors_PickerDlg Color4", 0x5C77F4}, {"Colors_PickerDlg Color5", 0x5DD3F9},
      {"Colors_PickerDlg Color6", 0xDCD4C2}, {"Colors_PickerDlg Color7", 0xDBC478},
      {"Colors_PickerDlg Color8", 0x80B7AA}, {"Colors_PickerDlg Color9", 0xA4E5C3},
      {"Colors_PickerDlg Color10", 0xECCC9A}, {"Colors_PickerDlg Color11", 0xBE98CF},
      {"Colors_PickerDlg Color12", 0x9BABF8}, {"Colors_PickerDlg Color13", 0x9DE3F5},
      {"Colors_PickerDlg Color14", 0xC3E0DF}, {"Colors_PickerDlg Color15", 0xCDD6A0}, {"Factors VoiceOverSpeed", 50},
      {"Factors VoiceOverLevel", 20}, {"Record RecordAutoMixerFlags", 0}, {"Factors LatencyShiftUnit", 1},
      {"Factors DefaultRecordFormatType", 0}, {"Effects RemoveDCThreshold", -90.0}, {"Factors ScrubbingSpeed", 0.25},
      {"Factors PreViewTime", 4.0}, {"CrossFadePrefs CrossFadePrefStep1", 1.0},
      {"CrossFadePrefs CrossFadePrefStep2", 10.0}, {"CrossFadePrefs CrossFadePrefStep3", 100.0},
      {"CrossFadePrefs CrossFadePrefAbsHZoom", 10.0}, {"Sync DitherBits", 0.5}, {"Factors ZoomSetup1", 0.5},
      {"Factors ZoomSetup2", 1.0}, {"Factors ZoomSetup3", 2.0}, {"Factors ZoomSetup4", 5.0},
      {"Factors ZoomInOutPoint", 2.0}, {"PitchAndFamily StandardPitch", 440.0}, {"Factors ResaFaktor", 1.0},
      {"Sync SyncFX", 0.0}, {"Sync SyncFX2", 0.0},
  };
  const std::map<std::string, std::string> texts{
      {"Factors NewVIPMixerSetup", ""}, {"Paths MidiProjectName", ""}, {"Paths MidiDirectoryName", ""},
      {"Paths OutputProjectName", "MixToFile.wav"}, {"Paths OutputDirectoryName", ""},
      {"SpectralClean ssb_SpectralDesigner_PresetName", ""}, {"Record TakeName", "Take"},
  };
  ReadProgramSettings(Ini(""), SettingsMachine{});
  const ProgramSettings& s = Settings();
  std::map<std::string, double> gotNumbers;
  std::map<std::string, std::string> gotTexts;
#define RX_NUMBER(section, key, form, def) gotNumbers[section " " #key] = static_cast<double>(s.key);
#define RX_TEXT(section, key, def) gotTexts[section " " #key] = s.key;
  RX_SETTINGS_INT_KEYS(RX_NUMBER)
  RX_SETTINGS_FLOAT_KEYS(RX_NUMBER)
  RX_SETTINGS_DOUBLE_KEYS(RX_NUMBER)
  RX_SETTINGS_TEXT_KEYS(RX_TEXT)
#undef RX_NUMBER
#undef RX_TEXT
  EXPECT_EQ(gotNumbers.size(), numbers.size()) << "a key of the lists has no row here, or a row names no key";
  for (const auto& [key, value] : numbers) {
    const auto it = gotNumbers.find(key);
    ASSERT_NE(it, gotNumbers.end()) << key;
    EXPECT_FLOAT_EQ(static_cast<float>(it->second), static_cast<float>(value)) << key;
  }
  EXPECT_EQ(gotTexts, texts);
}

// The keys the block reads by hand (not through its key lists) start at
// their documented values: the window of the big time display, the object
// display words, the buffers (and their older sizes), the object columns
// and move steps, the mouse functions and the devices.
TEST_F(ProgramSettingsTest, TheHandReadKeysOfAnEmptyIniHaveTheirDocumentedDefaults) {
  struct Default {
    const char* what;
    int32_t value;
  };
  const auto defaults = [](const ProgramSettings& s) {
    std::vector<Default> out = {
        {"TimeWindowTop", s.TimeWindowTop},
        {"TimeWindowBottom", s.TimeWindowBottom},
        {"ObjectDef2", static_cast<int32_t>(s.ObjectDef2)},
        {"MaxBlockNumber", s.MaxBlockNumber},
        {"MouseModeP", s.MouseModeP},
        {"RamBuffer", s.RamBuffer},
        {"TestBuffer", s.TestBuffer},
        {"StudioBuffer", s.StudioBuffer},
        {"RealTimeBufferSize", s.RealTimeBufferSize},
        {"CursorActivePreset", s.CursorActivePreset},
        {"RecordDevice", s.RecordDevice},
        {"PlayDevice", s.PlayDevice},
        {"AuxDevice1", s.AuxDevice1},
        {"AuxDevice2", s.AuxDevice2},
        {"8Bit", s.Bit8},
        {"NewsFeed Settings", s.NewsFeedSettings},
    };
    for (int n = 0; n < 5; ++n) out.push_back({"ObjectReplaceColumns", s.ObjectReplaceColumns[n]});
    for (int n = 0; n < 10; ++n) out.push_back({"ssb_ObjectMoveTimeInSamples", s.ObjectMoveTimeInSamples[n]});
    for (int n = 0; n < 10; ++n) out.push_back({"MouseWheelAction", s.MouseWheelActionTable[n]});
    for (int n = 0; n < 10; ++n) out.push_back({"MouseWheelButtonAction", s.MouseButtonActionTable[n]});
    for (int n = 0; n < 2; ++n) out.push_back({"DialogsWithFaderGroup_LastFocus", s.DialogsWithFaderGroupLastFocus[n]});
    return out;
  };
  const std::vector<int32_t> want = {
      22, 86, static_cast<int32_t>(0x20047451u | 0x400u), 15, 1, 4096, 1024, 4096, 8192, 0, 0, 0, 0, 0, 0, 0,
      100, 100, 100, 100, 200,
      4410, 8820, 22050, 44100, 44, 88, 441, 882, 1000, 2000,
      1, 4, 2, 5, 0, 0, 0, 0, 0, 0,
      100, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0,
  };
  ReadProgramSettings(Ini(""), SettingsMachine{});
  std::vector<Default> got = defaults(Settings());
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i].value, want[i]) << got[i].what << " (row " << i << ")";
  EXPECT_FLOAT_EQ(Settings().NormFaktor, 100.0f);
  EXPECT_FLOAT_EQ(Settings().NormFaktorHotKey, 100.0f);
  EXPECT_TRUE(Settings().NewsFeedItems.empty());
  // The older buffer alignment has its own four sizes.
  ReadProgramSettings(Ini("[Setup]\nOldVIPBufferAlignment=1\n"), SettingsMachine{});
  EXPECT_EQ(Settings().RamBuffer, 4000);
  EXPECT_EQ(Settings().TestBuffer, 1000);
  EXPECT_EQ(Settings().StudioBuffer, 4000);
  EXPECT_EQ(Settings().RealTimeBufferSize, 8000);
}

// Every hand-read key the user changed in a run is written at the exit in
// its section, as its number, and the next start reads it back: each of
// the numbered keys (the last index included), each device and each track
// recognition set. "MouseModeP" is written but never read: the next start
// is in the range draw mode again.
TEST_F(ProgramSettingsTest, EveryHandReadKeyChangedInTheRunIsWrittenAndReadBack) {
  SettingsMachine machine;
  machine.waveOutDevices = 3;
  machine.waveInDevices = 2;
  machine.midiInDevices = 2;
  machine.midiOutDevices = 2;
  const std::string ini = Ini("");
  ReadProgramSettings(ini, machine);
  ProgramSettings& s = Settings();
  struct Row {
    const char* section;
    std::string key;
    int32_t* member;
    int32_t value;
  };
  std::vector<Row> rows = {
      {"Factors", "TimeWindowLeft", &s.TimeWindowLeft, 101},
      {"Factors", "TimeWindowTop", &s.TimeWindowTop, 102},
      {"Factors", "TimeWindowRight", &s.TimeWindowRight, 303},
      {"Factors", "TimeWindowBottom", &s.TimeWindowBottom, 204},
      {"Factors", "RamBuffer", &s.RamBuffer, 2048},
      {"Factors", "TestBuffer", &s.TestBuffer, 512},
      {"Factors", "StudioBuffer", &s.StudioBuffer, 3072},
      {"Factors", "RealTimeBufferSize", &s.RealTimeBufferSize, 16384},
      {"Factors", "BufferNumber", &s.BufferNumber, 6},
      {"Factors", "RecordBufferNumber", &s.RecordBufferNumber, 3},
      {"Factors", "ObjectMode", &s.ObjectMode, 8},
      {"Factors", "PreRollMillis", &s.PreRollMillis, 1500},
      {"Factors", "PostRollMillis", &s.PostRollMillis, 700},
      {"Special", "RecordDevice", &s.RecordDevice, 1},
      {"Special", "PlayDevice", &s.PlayDevice, 2},
      {"Special", "AuxDevice1", &s.AuxDevice1, 1},
      {"Special", "AuxDevice2", &s.AuxDevice2, 2},
      {"Record", "8Bit", &s.Bit8, 1},
      {"Sync", "SyncMidiIn", &s.SyncMidiIn, 1},
      {"Sync", "SyncMidiOut", &s.SyncMidiOut, 1},
      {"Sync", "SyncSMPTEIn", &s.SyncSMPTEIn, 1},
      {"Sync", "SyncSMPTEOut", &s.SyncSMPTEOut, 1},
      {"Sync", "SyncMediaIn", &s.SyncMediaIn, 1},
      {"Factors", "CursorActivePreset", &s.CursorActivePreset, 2},
  };
  const int32_t wheel[10] = {2, 3, 4, 6, 1, 7, 3, 5, 6, 7};
  const int32_t buttons[10] = {101, 102, 103, 100, 101, 102, 103, 100, 101, 102};
  for (int n = 0; n < 5; ++n)
    rows.push_back({"Factors", "ObjectReplaceColumns" + std::to_string(n), &s.ObjectReplaceColumns[n], 11 + n});
  for (int n = 0; n < 10; ++n) {
    const std::string i = std::to_string(n);
    rows.push_back({"Factors", "ssb_ObjectMoveTimeInSamples" + i, &s.ObjectMoveTimeInSamples[n], 101 + n});
    rows.push_back({"Factors", "MouseWheelAction" + i, &s.MouseWheelActionTable[n], wheel[n]});
    rows.push_back({"Factors", "MouseWheelButtonAction" + i, &s.MouseButtonActionTable[n], buttons[n]});
  }
  for (int n = 0; n < 2; ++n)
    rows.push_back({"Special", "DialogsWithFaderGroup" + std::to_string(n) + "_LastFocus",
                    &s.DialogsWithFaderGroupLastFocus[n], 5 + n});
  TrackRecognitionSettings& t = s.TrackRecognition;
  for (int n = 0; n < kTrackRecognitionSources; ++n) {
    const std::string i = std::to_string(n);
    rows.push_back({"Factors", "CursorMinPauseLengthInMilliSeconds" + i, &t.minPauseMs[n], 1000 + n});
    rows.push_back({"Factors", "CursorMinTrackLengthInMilliSeconds" + i, &t.minTrackMs[n], 30000 + n});
    rows.push_back({"Factors", "CursorMinSideLengthInMilliSeconds" + i, &t.minSideMs[n], 600000 + n});
    rows.push_back({"Factors", "CursorMinTresholdInDB" + i, &t.maxBreakLevelDb[n], -20 - n});
    rows.push_back({"Factors", "CursorMaxTresholdInDB" + i, &t.minBreakLevelDb[n], -60 - n});
    rows.push_back({"Factors", "CursorDetectVinylOrCassetteSideChange" + i, &t.recogniseSides[n], n < 2 ? 0 : 1});
    t.thresholdFactor[n] = 3.5f + static_cast<float>(n);
  }
  for (const Row& r : rows) {
    ASSERT_NE(*r.member, r.value) << r.key << ": the value must be a change";
    *r.member = r.value;
  }
  s.ObjectDef1 = 0x20045451u | 0x400u | 0x2u;
  s.ObjectDef2 = 0x20047451u | 0x400u | 0x8u;
  s.MouseModeP = 8;
  s.NormFaktor = 90.5f;
  s.NormFaktorHotKey = 95.25f;
  s.RecordAutoMixerPresetInline = "Live mix";
  s.NewsFeedItems = {"first", "second", "third"};
  s.NewsFeedSettings = 9;
  ASSERT_TRUE(WriteProgramSettings(ini));

  platform::IniFile file;
  ASSERT_TRUE(file.Load(ini));
  for (const Row& r : rows)
    EXPECT_EQ(file.GetString(r.section, r.key.c_str(), "(none)"), std::to_string(r.value)) << r.section << " " << r.key;
  EXPECT_EQ(file.GetString("Special", "ObjectDef1", ""), std::to_string(0x20045451 | 0x400 | 0x2));
  EXPECT_EQ(file.GetString("Special", "ObjectDef2", ""), std::to_string(0x20047451 | 0x400 | 0x8));
  EXPECT_EQ(file.GetString("Special", "MouseModeP", ""), "8");
  EXPECT_EQ(file.GetString("Factors", "NormFaktor", ""), "90.500000");
  EXPECT_EQ(file.GetString("Factors", "NormFaktorHotKey", ""), "95.250000");
  for (int n = 0; n < kTrackRecognitionSources; ++n)
    EXPECT_EQ(file.GetString("Factors", ("CursorThresholdFactor" + std::to_string(n)).c_str(), ""),
              std::to_string(3.5 + n));
  EXPECT_EQ(file.GetString("Record", "RecordAutoMixerPresetInline", ""), "Live mix");
  EXPECT_EQ(file.GetString("NewsFeedControl", "ItemCount", ""), "3");
  EXPECT_EQ(file.GetString("NewsFeedControl", "Item_0", ""), "first");
  EXPECT_EQ(file.GetString("NewsFeedControl", "Item_2", ""), "third");
  EXPECT_EQ(file.GetString("NewsFeedControl", "Settings", ""), "9");

  // The next start.
  ReadProgramSettings(ini, machine);
  for (const Row& r : rows) EXPECT_EQ(*r.member, r.value) << "read back: " << r.key;
  EXPECT_EQ(s.ObjectDef1, 0x20045451u | 0x400u | 0x2u);
  EXPECT_EQ(s.ObjectDef2, 0x20047451u | 0x400u | 0x8u);
  EXPECT_EQ(s.MouseModeP, 1);
  EXPECT_FLOAT_EQ(s.NormFaktor, 90.5f);
  EXPECT_FLOAT_EQ(s.NormFaktorHotKey, 95.25f);
  for (int n = 0; n < kTrackRecognitionSources; ++n)
    EXPECT_FLOAT_EQ(t.thresholdFactor[n], 3.5f + static_cast<float>(n)) << n;
  EXPECT_EQ(s.RecordAutoMixerPresetInline, "Live mix");
  EXPECT_EQ(s.NewsFeedItems, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(s.NewsFeedSettings, 9);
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
  // A destructive dialog's Create Copy box writes the effects' option word:
  // the exit keeps it for the next start, which hands it to both readers.
  const FxOptionWords fx = GetFxOptionWords();
  const std::string copyIni = Ini("[Factors]\r\nUndoFunctionFlags=-1\r\n");
  ReadProgramSettings(copyIni, SettingsMachine{});
  EXPECT_EQ(GetFxOptionWords().undoFunctionFlags, 0xFFFFFFFFu);
  GetFxOptionWords().undoFunctionFlags &= ~0x200000u;
  ASSERT_TRUE(WriteProgramSettings(copyIni));
  GetFxOptionWords().undoFunctionFlags = 0;
  ReadProgramSettings(copyIni, SettingsMachine{});
  EXPECT_EQ(GetFxOptionWords().undoFunctionFlags, ~0x200000u) << Bytes(copyIni);
  EXPECT_EQ(GetWaveUndoSettings().undoFunctionFlags, ~0x200000u);
  GetFxOptionWords() = fx;
  GetWaveUndoSettings() = {};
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

// The limits on stored numbers at their edges: the last value kept, the
// first one past it, and the mouse functions and the disk cache's times
// that a hand-edited file may carry out of their range.
TEST_F(ProgramSettingsTest, StoredNumbersAtTheEdgesOfTheirRanges) {
  using Get = int32_t (*)();
  const Get wheel9 = [] { return Settings().MouseWheelActionTable[9]; };
  const Get wheel0 = [] { return Settings().MouseWheelActionTable[0]; };
  const Get button9 = [] { return Settings().MouseButtonActionTable[9]; };
  const Get button0 = [] { return Settings().MouseButtonActionTable[0]; };
  const Get caching = [] { return GetDiskCacheSettings().cachingTime; };
  const Get preloading = [] { return GetDiskCacheSettings().preloadingTime; };
  const Get reserve = [] { return GetDiskCacheSettings().readPageReserve; };
  const struct Case {
    const char* ini;
    Get get;
    int32_t expected;
  } cases[] = {
      {"[Factors]\nBufferNumber=10\n", [] { return Settings().BufferNumber; }, 10},
      {"[Factors]\nBufferNumber=11\n", [] { return Settings().BufferNumber; }, 10},
      {"[Factors]\nBufferNumber=0\n", [] { return Settings().BufferNumber; }, 0},
      {"[Factors]\nRecordBufferNumber=10\n", [] { return Settings().RecordBufferNumber; }, 10},
      {"[Factors]\nRecordBufferNumber=-1\n", [] { return Settings().RecordBufferNumber; }, 10},
      {"[Factors]\nCursorActivePreset=3\n", [] { return Settings().CursorActivePreset; }, 3},
      {"[Factors]\nCursorActivePreset=0\n", [] { return Settings().CursorActivePreset; }, 0},
      {"[Special]\nRecordDevice=2\n", [] { return Settings().RecordDevice; }, 1},
      {"[Special]\nRecordDevice=1\n", [] { return Settings().RecordDevice; }, 1},
      {"[Special]\nPlayDevice=3\n", [] { return Settings().PlayDevice; }, 2},
      {"[Special]\nAuxDevice1=3\n", [] { return Settings().AuxDevice1; }, 2},
      {"[Special]\nAuxDevice1=1\n", [] { return Settings().AuxDevice1; }, 1},
      {"[Sync]\nSyncMidiIn=2\n", [] { return Settings().SyncMidiIn; }, 0},
      {"[Sync]\nSyncSMPTEIn=2\n", [] { return Settings().SyncSMPTEIn; }, 0},
      {"[Sync]\nSyncSMPTEIn=1\n", [] { return Settings().SyncSMPTEIn; }, 1},
      {"[Sync]\nSyncMediaIn=2\n", [] { return Settings().SyncMediaIn; }, 0},
      {"[Sync]\nSyncMediaIn=1\n", [] { return Settings().SyncMediaIn; }, 1},
      {"[Sync]\nSyncMidiOut=3\n", [] { return Settings().SyncMidiOut; }, 0},
      {"[Sync]\nSyncMidiOut=2\n", [] { return Settings().SyncMidiOut; }, 2},
      {"[Sync]\nSyncSMPTEOut=3\n", [] { return Settings().SyncSMPTEOut; }, 0},
      {"[Sync]\nSyncSMPTEOut=2\n", [] { return Settings().SyncSMPTEOut; }, 2},
      {"[Factors]\nMouseWheelAction9=7\n", wheel9, 7},
      {"[Factors]\nMouseWheelAction9=8\n", wheel9, 0},
      {"[Factors]\nMouseWheelAction0=0\n", wheel0, 0},
      {"[Factors]\nMouseWheelAction0=-1\n", wheel0, 1},
      {"[Factors]\nMouseWheelButtonAction9=100\n", button9, 100},
      {"[Factors]\nMouseWheelButtonAction9=103\n", button9, 103},
      {"[Factors]\nMouseWheelButtonAction9=104\n", button9, 0},
      {"[Factors]\nMouseWheelButtonAction9=99\n", button9, 0},
      {"[Factors]\nMouseWheelButtonAction0=0\n", button0, 0},
      {"[Factors]\nMouseWheelButtonAction0=1\n", button0, 100},
      {"[Factors]\nCachingTime=0\n", caching, 1},
      {"[Factors]\nCachingTime=1\n", caching, 1},
      {"[Factors]\nCachingTime=60\n", caching, 60},
      {"[Factors]\nCachingTime=61\n", caching, 60},
      {"[Factors]\nPreloadingTime=-2\n", preloading, -1},
      {"[Factors]\nPreloadingTime=-1\n", preloading, -1},
      {"[Factors]\nPreloadingTime=100\n", preloading, 100},
      {"[Factors]\nPreloadingTime=101\n", preloading, 100},
      {"[Factors]\nCacheReadPageReserve=-1\n", reserve, 0},
      {"[Factors]\nCacheReadPageReserve=0\n", reserve, 0},
      {"[Factors]\nCacheReadPageReserve=100\n", reserve, 100},
      {"[Factors]\nCacheReadPageReserve=101\n", reserve, 100},
  };
  SettingsMachine machine;
  machine.waveOutDevices = 3;
  machine.waveInDevices = 2;
  machine.midiInDevices = 2;
  machine.midiOutDevices = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    ReadProgramSettings(Ini(c.ini), machine);
    EXPECT_EQ(c.get(), c.expected);
  }
}

// The transport's pre-roll (the cursor preview, play range and the view's
// preview drag) follows the stored time from the start on, not only after
// the first drag of a preview end.
TEST_F(ProgramSettingsTest, ThePreRollReadAtStartReachesTheTransport) {
  const struct Case {
    const char* ini;
    int expected;
  } cases[] = {
      {"", 2000},
      {"[Factors]\nPreRollMillis=350\n", 350},
      {"[Factors]\nPreRollSamples=44100\n", 1000},
      {"[Factors]\nPreRollMillis=-5\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    SetPreRollMillis(1234);
    ReadProgramSettings(Ini(c.ini), SettingsMachine{});
    EXPECT_EQ(GetPreRollMillis(), c.expected);
  }
  SetPreRollMillis(2000);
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

// The fade times of record 0: 35 without the key, the fade-out time the
// fade time without its key, and a text that is no number gives the word
// of a fresh record (0), not what an earlier reading left there.
TEST_F(ProgramSettingsTest, TheCrossfadeTimesWithoutTheirKeysOrWithoutNumbers) {
  const struct Case {
    const char* section;
    int32_t time, outTime;
  } cases[] = {
      {"", 35, 35},
      {"CrossFadeTime=50\r\n", 50, 50},
      {"CrossFadeTime=50\r\nCrossFadeOutTime=60\r\n", 50, 60},
      {"CrossFadeTime=abc\r\nCrossFadeOutTime=xyz\r\n", 0, 0},
      {"CrossFadeTime=abc\r\n", 0, 0},
      {"CrossFadeTime=70\r\nCrossFadeOutTime=--\r\n", 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    const std::string ini = Ini(std::string("[CrossFade]\r\n") + c.section + "TrackOffset=1\r\n");
    Settings().CrossFade.time = Settings().CrossFade.outTime = 777;
    ReadProgramSettings(ini, SettingsMachine{});
    EXPECT_EQ(CrossfadePresets()[0].time, c.time);
    EXPECT_EQ(CrossfadePresets()[0].outTime, c.outTime);
    EXPECT_EQ(CrossfadePresets()[1].time, 2 * c.time);
    EXPECT_EQ(CrossfadePresets()[2].outTime, 2 * c.outTime);
  }
}

// Crossfade record 0 comes from section "CrossFade" as written by hand,
// damaged values included; the six presets are made from it; the exit
// writes only the key the run changed and leaves the damaged text as it is.
TEST_F(ProgramSettingsTest, TheCrossfadeRecordAndItsPresetsComeFromTheIniAsWritten) {
  const std::string ini = Ini(
      "[CrossFade]\r\nCrossFadeTime=35\r\nCrossFadeOutTime=40\r\nTrackNumber=two\r\nTrackOffset=-3\r\n"
      "CrossFadeLinLogIn=70000\r\nCrossFadeInFlags=7\r\nCrossFadeOutFlags=5\r\nInRatio=abc\r\nOutRatio=0.25\r\n"
      "CrossFadeFlags=x\r\nCrossFadeInCurveFile=0123456789012345678901234567890123456789\r\n"
      "CrossFadeOutCurveFile=abcdefghijklmnopqrstuvwxyzABCDEFGH\r\n");
  ReadProgramSettings(ini, SettingsMachine{});
  const auto& c = CrossfadePresets();
  EXPECT_EQ(c[0].time, 35);
  EXPECT_EQ(c[0].outTime, 40);
  EXPECT_EQ(c[0].trackNumber, 0) << "a number text that is none keeps the value before";
  EXPECT_EQ(c[0].trackOffset, -3);
  EXPECT_EQ(c[0].shapeIn, static_cast<int16_t>(70000 - 65536));
  EXPECT_EQ(c[0].inRatio, 0.0f);
  EXPECT_EQ(c[0].outRatio, 0.25f);
  EXPECT_EQ(c[0].flags, 0u) << "without bit 26 of Flags2 the default is 0";
  EXPECT_STREQ(c[0].inCurve, "01234567890123456789012345678");
  EXPECT_STREQ(c[0].outCurve, "abcdefghijklmnopqrstuvwxyzABC");
  struct Preset {
    int fadeTime, fadeOutTime, linLog, inFlags, outFlags;
  };
  const Preset presets[kCrossfadePresetCount] = {{35, 40, 4464, 7, 5},   {70, 80, 4464, 7, 5},  {70, 80, 4464, 7, 5},
                                             {35, 40, 4464, 7, 5},   {35, 40, 0, 6, 4},     {10000, 10000, 100, 6, 4},
                                             {1000, 1000, 120, 6, 4}};
  for (size_t n = 0; n < kCrossfadePresetCount; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(c[n].time, presets[n].fadeTime);
    EXPECT_EQ(c[n].outTime, presets[n].fadeOutTime);
    EXPECT_EQ(c[n].shapeIn, presets[n].linLog);
    EXPECT_EQ(c[n].inFlags, static_cast<uint32_t>(presets[n].inFlags));
    EXPECT_EQ(c[n].outFlags, static_cast<uint32_t>(presets[n].outFlags));
    EXPECT_EQ(c[n].trackOffset, -3);
  }
  CrossfadePresets()[0].time = 50;  // as the crossfade editor changes it
  ASSERT_TRUE(WriteProgramSettings(ini));
  const std::string bytes = Bytes(ini);
  EXPECT_NE(bytes.find("CrossFadeTime=50\r\n"), std::string::npos);
  for (const char* kept : {"CrossFadeOutTime=40\r\n", "TrackNumber=two\r\n", "InRatio=abc\r\n", "CrossFadeFlags=x\r\n",
                           "CrossFadeInCurveFile=0123456789012345678901234567890123456789\r\n"})
    EXPECT_NE(bytes.find(kept), std::string::npos) << kept;
  // Bit 26 of Flags2 turns the crossfade flags on where the file has none.
  ReadProgramSettings(Ini("[Factors]\r\nFlags2=67108864\r\nIniFileVersion=9001\r\n"), SettingsMachine{});
  EXPECT_EQ(CrossfadePresets()[0].flags, 1u);
  EXPECT_EQ(CrossfadePresets()[4].flags, 0u);
  EXPECT_EQ(CrossfadePresets()[0].outTime, 35) << "the fade-out time defaults to the fade time";
  // Without the section every other value of record 0 is 0.
  const CrossfadePreset& none = CrossfadePresets()[0];
  EXPECT_EQ(none.time, 35);
  EXPECT_EQ(none.offset, 0);
  EXPECT_EQ(none.shapeIn, 0);
  EXPECT_EQ(none.shapeOut, 0);
  EXPECT_EQ(none.inFlags, 0u);
  EXPECT_EQ(none.outFlags, 0u);
  EXPECT_EQ(none.inRatio, 0.0f);
  EXPECT_EQ(none.outRatio, 0.0f);
  EXPECT_STREQ(none.inCurve, "");
  EXPECT_STREQ(none.outCurve, "");
}

// Folders of "Paths" default to the folders the start chose; skins stay
// only when their description can be read below the skin folder (never
// outside it); the transport skin is always emptied. A run that changed
// nothing leaves the folders and the skins that are there as the user
// wrote them; a skin name cleared at the start is cleared in the file too,
// so that a folder of that name made later is not taken for the choice.
TEST_F(ProgramSettingsTest, PathsAndSkinsTakeTheStartFoldersAndOnlyReadableSkins) {
  const std::string skins = folder_ + "/skins/";
  std::filesystem::create_directories(skins + "Dark");
  std::filesystem::create_directories(skins + "Desk");
  std::ofstream(skins + "Dark/vip.ini") << "[x]\r\n";
  std::ofstream(skins + "Desk/mixer.ini") << "[x]\r\n";
  std::ofstream(folder_ + "/mixer.ini") << "[x]\r\n";
  SetBitmapsFolder(skins);
  const ProgramFolders keptFolders = GetProgramFolders();
  GetProgramFolders().audio = "/start/audio/";
  GetProgramFolders().import = "/start/import/";
  struct Case {
    const char* name;
    const char* skinsSection;
    const char* vip;
    const char* mixer;
    const char* written;  // the section's keys after the writing
  };
  const Case cases[] = {
      {"both readable", "VIPSkin=Dark\r\nMixerSkin=Desk\r\nTransportSkin=Blue\r\n", "Dark", "Desk",
       "VIPSkin=Dark\r\nMixerSkin=Desk\r\nTransportSkin=\r\n"},
      {"each of the other kind", "VIPSkin=Desk\r\nMixerSkin=Dark\r\n", "", "", "VIPSkin=\r\nMixerSkin=\r\n"},
      {"missing folders", "VIPSkin=Gone\r\nMixerSkin=Gone\r\n", "", "", "VIPSkin=\r\nMixerSkin=\r\n"},
      {"leaving the skin folder", "VIPSkin=../skins/Dark\r\nMixerSkin=..\r\n", "", "", "VIPSkin=\r\nMixerSkin=\r\n"},
      {"damaged", "VIPSkin=\r\nMixerSkin\r\n", "", "", "VIPSkin=\r\nMixerSkin\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("[Paths]\r\nHDDirectory=/data/hd/\r\n"
                                         "TimeWindowFontName=Monospace Monospace Monospace Mono\r\n[Skins]\r\n") +
                             c.skinsSection;
    const std::string ini = Ini(text);
    ReadProgramSettings(ini, SettingsMachine{});
    const ProgramSettings& s = Settings();
    EXPECT_EQ(s.VIPSkin, c.vip);
    EXPECT_EQ(s.MixerSkin, c.mixer);
    EXPECT_EQ(s.TransportSkin, "");
    EXPECT_EQ(s.HDDirectory, "/data/hd/");
    EXPECT_EQ(s.AltHDDirectory, "/start/audio/");
    EXPECT_EQ(s.ImportDirectory, "/start/import/");
    EXPECT_EQ(s.OutputProjectName, "MixToFile.wav");
    EXPECT_EQ(s.TimeWindowFontName, "Monospace Monospace Monospace") << "29 characters are kept";
    ASSERT_TRUE(WriteProgramSettings(ini));
    const std::string bytes = Bytes(ini);
    EXPECT_NE(bytes.find(c.written), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("TimeWindowFontName=Monospace Monospace Monospace Mono\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("AltHDDirectory"), std::string::npos);
  }
  // What the run changed is written; the rest stays.
  const std::string ini = Ini("[Skins]\r\nVIPSkin=Dark\r\n");
  ReadProgramSettings(ini, SettingsMachine{});
  Settings().VIPSkin.clear();
  Settings().RecordDirectory = "/rec/";
  ASSERT_TRUE(WriteProgramSettings(ini));
  EXPECT_EQ(ReadIniString("Skins", "VIPSkin", "none", ini), "");
  EXPECT_EQ(ReadIniString("Paths", "RecordDirectory", "", ini), "/rec/");
  EXPECT_EQ(ReadIniString("Paths", "HDDirectory", "none", ini), "none");
  GetProgramFolders() = keptFolders;
  SetBitmapsFolder("");
}

// The saved visualisation windows come from their slots' sections as
// written by hand, damaged values included; a ".vis" preset has the plain
// sections and a type's defaults their own; a reference equal to the
// record writes nothing.
TEST_F(ProgramSettingsTest, VisualisationSlotsReadTheirOwnSectionsAndKeepRangesInside) {
  const std::string ini = Ini(
      "[Factors_P3]\r\nOsciType=4\r\nOsciFlags=bad\r\nOsciReferencePeak=-6.5\r\n"
      "[Ranges_P3]\r\nOsciRangeXStart=-0.2\r\nOsciRangeXEnd=x\r\nOsciRangeYEnd=1.5\r\n"
      "[FftStuff_P3]\r\nOsciFftSize=4096\r\n[Colors_P3]\r\nOsciWaveColor=255,128,0\r\nOsciPalette=Fire\r\n"
      "[Window_P3]\r\nLeft=5\r\n[Factors_R1]\r\nOsciType=2\r\n"
      "[Factors]\r\nOsciType=7\r\n[Factors_Def_P_Fft1]\r\nOsciType=3\r\nOsciPeakDecay=111\r\n");
  SettingsMachine machine;
  machine.workAreaRight = 1000;
  machine.workAreaBottom = 700;
  ReadProgramSettings(ini, machine);
  const VisuSettings& p3 = Settings().PlaybackVis[2];
  EXPECT_EQ(p3.type, 4);
  EXPECT_EQ(p3.flags, 24) << "a damaged integer gives the default";
  EXPECT_EQ(p3.referencePeak, -6.5f);
  EXPECT_EQ(p3.rangeXStart, 0.0f);
  EXPECT_EQ(p3.rangeXEnd, 0.0f) << "a range that is no number is 0";
  EXPECT_EQ(p3.rangeYStart, 0.0f);
  EXPECT_EQ(p3.rangeYEnd, 1.0f);
  EXPECT_EQ(p3.fftSize, 4096);
  EXPECT_EQ(p3.waveColor, 255u) << "the windows' colours are plain numbers: the leading one is taken";
  EXPECT_EQ(p3.gridColor, 0xB0B0B0u);
  EXPECT_EQ(p3.palette, "Fire");
  EXPECT_EQ(p3.left, 5);
  EXPECT_EQ(p3.top, 700 - 325);
  EXPECT_EQ(p3.right, 1000);
  EXPECT_EQ(Settings().RecordVis[0].type, 2);
  EXPECT_EQ(Settings().PlaybackVis[0].type, -1) << "a slot without keys is empty";
  EXPECT_EQ(Settings().PlaybackVis[0].rangeYEnd, 0.45f);
  EXPECT_EQ(Settings().RecordVis[1].type, -1);
  const VisWorkArea area{1000, 700};
  VisuSettings preset;
  EXPECT_TRUE(LoadVisuSettings(preset, {}, ini, -1, kVisModePreset, area));
  EXPECT_EQ(preset.type, 7);
  VisuSettings fft;
  EXPECT_TRUE(LoadVisuSettings(fft, {}, ini, 3, kVisModePlayback, area));
  EXPECT_EQ(fft.peakDecay, 111);
  VisuSettings other;
  EXPECT_FALSE(LoadVisuSettings(other, {}, ini, 4, kVisModePlayback, area)) << "no Fft2 defaults: type -1";
  EXPECT_FALSE(LoadVisuSettings(other, {}, ini, 12, kVisModePlayback, area)) << "a type without a name";
  // Written with an equal reference: not one key.
  const std::string out = Ini("[x]\r\n");
  SaveVisuSettings(p3, &p3, {'P', 3}, out, 0, 0);
  EXPECT_EQ(Bytes(out), "[x]\r\n");
  VisuSettings changed = p3;
  changed.rangeYEnd = 0.5f;
  SaveVisuSettings(changed, &p3, {'P', 3}, out, 0, 0);
  EXPECT_EQ(Bytes(out), "[x]\r\n\r\n[Ranges_P3]\r\nOsciRangeYEnd=0.500000\r\n");
  // The exit writes every slot whole.
  ASSERT_TRUE(WriteProgramSettings(ini));
  EXPECT_EQ(ReadIniString("Factors_P3", "OsciFlags", "", ini), "24");
  EXPECT_EQ(ReadIniString("Ranges_P3", "OsciRangeXEnd", "", ini), "0.000000");
  EXPECT_EQ(ReadIniString("Colors_P3", "OsciWaveColor", "", ini), "255");
  EXPECT_EQ(ReadIniString("Window_R5", "Right", "", ini), "1000");
}

// A first start without an ini has the program's colours, not black: the
// views draw the sample, lane and window colours from here. Writing the
// untouched set back adds no colour keys.
TEST_F(ProgramSettingsTest, AFirstStartHasTheDefaultColours) {
  const std::string ini = Ini("");
  ReadProgramSettings(ini, SettingsMachine{});
  const struct {
    const char* key;
    uint32_t ColourSet::*member;
    uint32_t colour;
  } defaults[] = {
      {"ForeGround", &ColourSet::ForeGround, 0xFF8081},
      {"BackGround", &ColourSet::BackGround, 0xC1C1C1},
      {"Window", &ColourSet::Window, 0xC0C0C0},
      {"VIP Background", &ColourSet::VipBackground, 0xA49090},
      {"VIP Background2", &ColourSet::VipBackground2, 0xC0B6B6},
      {"Grid", &ColourSet::Grid, 0x707070},
      {"RubberBands", &ColourSet::RubberBands, 0x00FFFF},
      {"PanoramaRubberBands", &ColourSet::PanoramaRubberBands, 0xFFFF00},
      {"HighlightCrossFadeBackGround", &ColourSet::HighlightCrossFadeBackGround, 0x11FFCA},
      {"TimeWindowFont", &ColourSet::TimeWindowFont, 0xD2D2D2},
      {"OsciWaveColor", &ColourSet::OsciWaveColor, 0x00FF00},
      {"OsciPeakColor2", &ColourSet::OsciPeakColor2, 0x0B36F0},
  };
  for (const auto& d : defaults) EXPECT_EQ(Settings().Colours.*d.member, d.colour) << d.key;
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::IniFile file;
  ASSERT_TRUE(file.Load(ini));
  EXPECT_TRUE(file.Keys("Colors").empty());
  EXPECT_TRUE(file.Keys("Colors_P0").empty());
}

// The time displays keep their rows where the file has none or a damaged
// map; counts and units the displays do not have are brought into range.
// Colours keep their present value without a key; of them, only those the
// run changed are written.
TEST_F(ProgramSettingsTest, TimeDisplayRowsAndColoursKeepWhatTheFileDoesNotGive) {
  const std::string ini = Ini(
      "[Factors]\r\nTimeDisplayRows2=9\r\nTimeDisplayRows3=-1\r\nTimeEditMap1=4,5,30,3,8\r\nTimeEditMap2=1,2,3,4\r\n"
      "TimeEditMap3=x\r\n[Colors]\r\nBackGround=255,128,0\r\nGrid=0x10\r\nRubberBands=1,2\r\n"
      "[Colors_P0]\r\nOsciRmsColor=123\r\n");
  ReadProgramSettings(ini, SettingsMachine{});
  const TimeDisplayRows& d = Settings().TimeDisplays;
  EXPECT_EQ(d.count[0], 3);
  EXPECT_EQ(d.count[2], 5);
  EXPECT_EQ(d.count[3], 0);
  const int32_t expected[4][5] = {{0, 1, 2, 3, 8}, {4, 5, 0, 3, 8}, {6, 7, 10, 1, 2}, {0, 1, 2, 3, 0}};
  for (int n = 0; n < 4; ++n)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.rows[n][i], expected[n][i]) << n << "," << i;
  const ColourSet& c = Settings().Colours;
  EXPECT_EQ(c.BackGround, 0x000080FFu);
  EXPECT_EQ(c.Grid, 0u) << "a leading 0 is the number 0";
  EXPECT_EQ(c.RubberBands, 0x00FFFFu) << "a damaged triple keeps the present colour, the default";
  EXPECT_EQ(c.OsciRmsColor, 123u);
  Settings().Colours.Window = 0x112233;
  Settings().TimeDisplays.rows[0][4] = 12;
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::IniFile file;
  ASSERT_TRUE(file.Load(ini));
  EXPECT_EQ(file.Keys("Colors"), (std::vector<std::string>{"BackGround", "Grid", "RubberBands", "Window"}));
  EXPECT_EQ(file.GetString("Colors", "BackGround", ""), "255,128,0") << "unchanged: as the user wrote it";
  EXPECT_EQ(file.GetString("Colors", "Window", ""), std::to_string(0x112233));
  EXPECT_NE(Bytes(ini).find("TimeEditMap0= 0, 1, 2, 3,12\r\n"), std::string::npos) << Bytes(ini);
  EXPECT_EQ(file.GetString("Factors", "TimeEditMap1", ""), "4,5,30,3,8") << "the damaged map was not changed by the run";
  EXPECT_EQ(file.GetString("Factors", "TimeDisplayRows2", ""), "9");
}

// The row count is held to 0..5 and each row's field to 0..23 (a field
// outside is row 0): both ends of each range and one step past them.
TEST_F(ProgramSettingsTest, TimeDisplayCountsAndFieldsAtTheEdgesOfTheirRanges) {
  const struct Case {
    const char* count;
    int32_t held;
  } counts[] = {{"-1", 0}, {"0", 0}, {"1", 1}, {"5", 5}, {"6", 5}};
  for (const Case& c : counts) {
    SCOPED_TRACE(c.count);
    ReadProgramSettings(Ini(std::string("[Factors]\r\nTimeDisplayRows1=") + c.count + "\r\n"), SettingsMachine{});
    EXPECT_EQ(Settings().TimeDisplays.count[1], c.held);
  }
  ReadProgramSettings(Ini("[Factors]\r\nTimeEditMap3=-1,0,23,24,22\r\n"), SettingsMachine{});
  const int32_t held[5] = {0, 0, 23, 0, 22};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Settings().TimeDisplays.rows[3][i], held[i]) << i;
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The news panel's items come in as many as "ItemCount" says (a missing
// item is empty, a negative count none, a damaged huge one stops at the
// limit) and go out always; the fader-group dialogs' focus keys are plain
// numbers written only when changed.
TEST_F(ProgramSettingsTest, NewsItemsAndFaderGroupFocusSurviveDamagedValues) {
  const struct Case {
    const char* ini;
    std::vector<std::string> items;
    int32_t settings;
    int32_t focus0, focus1;
  } cases[] = {
      {"[NewsFeedControl]\r\nItemCount=3\r\nItem_0=first\r\nItem_2=third\r\nItem_3=beyond\r\nSettings=12\r\n",
       {"first", "", "third"}, 12, 0, 0},
      {"[NewsFeedControl]\nItemCount=-5\nItem_0=x\nSettings=abc\n", {}, 0, 0, 0},
      {"[NewsFeedControl]\nItemCount=zz\nItem_0=x\n", {}, 0, 0, 0},
      {"[Special]\nDialogsWithFaderGroup1_LastFocus=1042\nDialogsWithFaderGroup0_LastFocus=zz\n", {}, 0, 0, 1042},
      {"[Special]\nDialogsWithFaderGroup0_LastFocus=-7\n", {}, 0, -7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    ReadProgramSettings(Ini(c.ini), SettingsMachine{});
    EXPECT_EQ(Settings().NewsFeedItems, c.items);
    EXPECT_EQ(Settings().NewsFeedSettings, c.settings);
    EXPECT_EQ(Settings().DialogsWithFaderGroupLastFocus[0], c.focus0);
    EXPECT_EQ(Settings().DialogsWithFaderGroupLastFocus[1], c.focus1);
  }
  ReadProgramSettings(Ini("[NewsFeedControl]\nItemCount=2147483647\n"), SettingsMachine{});
  EXPECT_EQ(Settings().NewsFeedItems.size(), static_cast<size_t>(kMaxNewsFeedItems));

  const std::string ini = Ini("[Special]\r\nDialogsWithFaderGroup1_LastFocus=12\r\n"
                              "[NewsFeedControl]\r\nItemCount=2\r\nItem_0=old\r\nItem_1=gone\r\n");
  ReadProgramSettings(ini, SettingsMachine{});
  Settings().DialogsWithFaderGroupLastFocus[0] = 5;
  Settings().NewsFeedItems = {"news"};
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::IniFile file;
  ASSERT_TRUE(file.Load(ini));
  EXPECT_EQ(file.GetString("Special", "DialogsWithFaderGroup0_LastFocus", ""), "5");
  EXPECT_EQ(file.GetString("Special", "DialogsWithFaderGroup1_LastFocus", ""), "12");
  EXPECT_EQ(file.GetString("NewsFeedControl", "ItemCount", ""), "1");
  EXPECT_EQ(file.GetString("NewsFeedControl", "Item_0", ""), "news");
  EXPECT_EQ(file.GetString("NewsFeedControl", "Settings", ""), "0");
  // The next start reads one item; the stale key beyond the count is ignored.
  ReadProgramSettings(ini, SettingsMachine{});
  EXPECT_EQ(Settings().NewsFeedItems, (std::vector<std::string>{"news"}));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The denoiser's mains frequency comes from "Install.cfg" only when that
// file names one; otherwise from the skin's "surface.ini". A frequency
// other than 50 or 60 and a show mode outside 0..2 leave what was set.
TEST_F(ProgramSettingsTest, TheDenoiserPresetsComeFromTheInstallationOrTheSkin) {
  const std::string program = folder_ + "/program/", bitmaps = folder_ + "/bitmaps/";
  const struct Case {
    const char* install;  // null: no "Install.cfg"
    const char* surface;
    int preset, frequency, showMode;
  } cases[] = {
      {"[Presets]\r\nDenoiserPresetFrequency=60\r\nDenoiserPresetShowMode=2\r\n",
       "[Presets]\r\nDenoiserPresetFrequency=50\r\nDenoiserPresetShowMode=1\r\n", 12, 60, 2},
      {"[Presets]\r\nDenoiserPresetShowMode=2\r\n", "[Presets]\r\nDenoiserPresetFrequency=60\r\n", 12, 60, 0},
      {"[Other]\r\nDenoiserPresetFrequency=60\r\n", "[Presets]\r\nDenoiserPresetShowMode=1\r\n", 6, 50, 1},
      {nullptr, "[Presets]\nDenoiserPresetFrequency=55\nDenoiserPresetShowMode=7\n", 6, 50, 0},
      {nullptr, "[Presets]\nDenoiserPresetFrequency=-60\nDenoiserPresetShowMode=-1\n", 6, 50, 0},
      // A damaged value in "Install.cfg" still makes it the source.
      {"[Presets]\nDenoiserPresetFrequency=abc\n", "[Presets]\nDenoiserPresetFrequency=60\n", 6, 50, 0},
      {nullptr, nullptr, 6, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface != nullptr ? c.surface : "no files");
    std::filesystem::remove_all(program);
    std::filesystem::remove_all(bitmaps);
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(bitmaps);
    if (c.install != nullptr) std::ofstream(program + "Install.cfg", std::ios::binary) << c.install;
    if (c.surface != nullptr) std::ofstream(bitmaps + "surface.ini", std::ios::binary) << c.surface;
    platform::ClearProfileCache();
    SetDenoiserPresetFrequency(50, 0);
    ReadDenoiserPresets(program, bitmaps);
    EXPECT_EQ(GetDenoiserPresetPair().preset, c.preset);
    EXPECT_EQ(GetDenoiserPresetPair().frequency, c.frequency);
    EXPECT_EQ(GetDenoiserPresetShowMode(), c.showMode);
  }
  SetDenoiserPresetFrequency(50, 0);
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The four sets of the track-marker recognition take their keys where they
// are numbers and the built-in values of their source elsewhere; the exit
// writes the threshold factors always and the rest only when changed.
TEST_F(ProgramSettingsTest, TrackRecognitionSetsKeepTheirSourcesDefaultsForDamagedKeys) {
  const std::string ini = Ini(
      "[Factors]\r\nCursorThresholdFactor1=3.75\r\nCursorThresholdFactor2=x\r\n"
      "CursorMinPauseLengthInMilliSeconds2=abc\r\nCursorMinPauseLengthInMilliSeconds3=800\r\n"
      "CursorMinTresholdInDB0=-20\r\nCursorMaxTresholdInDB2=\r\nCursorDetectVinylOrCassetteSideChange3=1\r\n"
      "CursorMinSideLengthInMilliSeconds4=5\r\nCursorActivePreset=2\r\n");
  ReadProgramSettings(ini, SettingsMachine{});
  const TrackRecognitionSettings& t = Settings().TrackRecognition;
  const float factors[4] = {2.5f, 3.75f, 2.5f, 2.5f};
  const int32_t pauses[4] = {1500, 1500, 1200, 800}, maxLevels[4] = {-20, -28, -38, -28},
                minLevels[4] = {-42, -42, -50, -42}, sides[4] = {1, 1, 0, 1};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FLOAT_EQ(t.thresholdFactor[n], factors[n]);
    EXPECT_EQ(t.minPauseMs[n], pauses[n]);
    EXPECT_EQ(t.maxBreakLevelDb[n], maxLevels[n]);
    EXPECT_EQ(t.minBreakLevelDb[n], minLevels[n]);
    EXPECT_EQ(t.recogniseSides[n], sides[n]);
    EXPECT_EQ(t.minTrackMs[n], 20000);
    EXPECT_EQ(t.minSideMs[n], 900000);
  }
  EXPECT_EQ(Settings().CursorActivePreset, 2);

  Settings().TrackRecognition.minTrackMs[1] = 30000;
  ASSERT_TRUE(WriteProgramSettings(ini));
  platform::IniFile file;
  ASSERT_TRUE(file.Load(ini));
  EXPECT_EQ(file.GetString("Factors", "CursorThresholdFactor0", ""), "2.500000");
  EXPECT_EQ(file.GetString("Factors", "CursorThresholdFactor1", ""), "3.750000");
  EXPECT_EQ(file.GetString("Factors", "CursorThresholdFactor2", ""), "2.500000");
  EXPECT_EQ(file.GetString("Factors", "CursorMinTrackLengthInMilliSeconds1", ""), "30000");
  EXPECT_EQ(file.GetString("Factors", "CursorMinTrackLengthInMilliSeconds0", "none"), "none");
  // What the user wrote and the program did not change stays as written.
  EXPECT_EQ(file.GetString("Factors", "CursorMinPauseLengthInMilliSeconds2", ""), "abc");

  TrackRecognitionSettings reset = t;
  reset.minPauseMs[0] = reset.minPauseMs[2] = 1;
  ResetTrackRecognitionSettings(reset, 2);
  EXPECT_EQ(reset.minPauseMs[0], 1);
  EXPECT_EQ(reset.minPauseMs[2], 1200);
  ResetTrackRecognitionSettings(reset, 4);
  EXPECT_EQ(reset.minPauseMs[0], 1);
  ResetTrackRecognitionSettings(reset, -1);
  EXPECT_EQ(reset.minPauseMs[0], 1500);
}

}  // namespace
}  // namespace rx
