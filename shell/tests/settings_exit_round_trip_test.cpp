// What a run changes in the settings survives its exit: every key set to a
// value other than its default (in the settings block, or where a dialog
// changes it in the run-time copy of the module that uses it), the program
// ended through the engine's stop as the application's exit runs it, and
// the next start reads the same values back. A value the dialogs change in
// a module but the exit never takes back is gone at the next start, with
// nothing to tell the user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/diskcache/cache_settings.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/playback/dither.h"
#include "engine/playback/transport.h"
#include "platform/audio/wave.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/option_table.h"
#include "shell/services/play_options_dialog.h"
#include "shell/services/program_hooks.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/program_settings.h"
#include "shell/tests/engine_run_guard.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

class SettingsExitRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::ResetEnvironment();
    setenv("RX_AUDIO", "null", 1);
    std::filesystem::create_directories(folder_);
    savedCache_ = GetDiskCacheSettings();
    savedMemory_ = GetCacheMemorySettings();
    savedTransport_ = GetTransportSettings();
  }
  void TearDown() override {
    GetDiskCacheSettings() = savedCache_;
    GetCacheMemorySettings() = savedMemory_;
    GetTransportSettings() = savedTransport_;
    ReadProgramSettings(folder_ + "/none.ini", SettingsMachine{});
    std::filesystem::remove_all(folder_);
    unsetenv("RX_AUDIO");
  }
  std::string Ini() const { return folder_ + "/program.ini"; }
  // One run: the start, what the user changes, the exit.
  void Run(const std::function<void()>& change) {
    ASSERT_TRUE(StartEngine(Ini()));
    change();
    ASSERT_TRUE(StopEngine(Ini()));
  }
  // The next start is a new process: the modules' records begin at their
  // built-in values, and only the file carries the last run's.
  static void FreshProcess() {
    GetDiskCacheSettings() = DiskCacheSettings{};
    GetCacheMemorySettings() = CacheMemorySettings{};
    GetTransportSettings() = TransportSettings{};
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The lines of one section of the file, its header included.
  static std::string Section(const std::string& text, const std::string& name) {
    const std::string header = "[" + name + "]";
    const size_t at = text.find(header);
    if (at == std::string::npos) return {};
    const size_t end = text.find("\n[", at + 1);
    return text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }

  const std::string folder_ = rx::ScratchFolder() + "/rx-exitround-" + std::to_string(::getpid());
  DiskCacheSettings savedCache_;
  CacheMemorySettings savedMemory_;
  TransportSettings savedTransport_;
  EngineRunGuard engine_;
};

// The values a run keeps in the modules that use them, each changed where
// its dialog changes it.
struct ModuleValue {
  const char* name;
  std::function<int64_t()> read;
  std::function<void(int64_t)> write;
  int64_t changed;  // a value other than the default that the start keeps
};

TEST_F(SettingsExitRoundTrip, EveryValueADialogChangesInItsModuleComesBackAtTheNextStart) {
  auto flagBit = [](uint32_t TransportSettings::*word, uint32_t bit) {
    return std::pair{std::function<int64_t()>([=] { return (GetTransportSettings().*word & bit) != 0 ? 1 : 0; }),
                     std::function<void(int64_t)>([=](int64_t on) {
                       TransportSettings& t = GetTransportSettings();
                       t.*word = on != 0 ? t.*word | bit : t.*word & ~bit;
                     })};
  };
  auto intOf = [](auto get) {
    return std::pair{std::function<int64_t()>([=] { return static_cast<int64_t>(*get()); }),
                     std::function<void(int64_t)>([=](int64_t v) { *get() = static_cast<int>(v); })};
  };
  auto boolOf = [](auto get) {
    return std::pair{std::function<int64_t()>([=] { return *get() ? 1 : 0; }),
                     std::function<void(int64_t)>([=](int64_t v) { *get() = v != 0; })};
  };
  struct Row {
    const char* name;
    std::pair<std::function<int64_t()>, std::function<void(int64_t)>> access;
    int64_t changed;
  };
  auto& t = GetTransportSettings;
  auto& c = GetDiskCacheSettings;
  auto& m = GetCacheMemorySettings;
  const std::vector<Row> rows = {
      // The cache dialog's OK.
      {"test buffer", intOf([&] { return &t().testBuffer; }), 2048},
      {"studio buffer", intOf([&] { return &t().studioBuffer; }), 16384},
      {"real-time buffer", intOf([&] { return &t().realTimeBufferSize; }), 4096},
      {"buffer number", intOf([&] { return &t().bufferNumber; }), 7},
      // The cache dialog, at once.
      {"caching time", intOf([&] { return &c().cachingTime; }), 15},
      {"preloading time", intOf([&] { return &c().preloadingTime; }), -1},
      {"read page reserve", intOf([&] { return &c().readPageReserve; }), 70},
      {"keep near position", boolOf([&] { return &c().keepNearPosition; }), 1},
      {"no optimised play start", boolOf([&] { return &c().keepReadState; }), 1},
      {"cache state shown", boolOf([&] { return &c().showState; }), 1},
      {"cache off", boolOf([&] { return &c().deactivated; }), 1},
      {"memory for 8 tracks", intOf([&] { return &m().mem8Tracks; }), 0},
      {"memory for 64 tracks", intOf([&] { return &m().mem64Tracks; }), 3},
      // The play options.
      {"follow", flagBit(&TransportSettings::flags, 0x1), 0},
      {"page by page", flagBit(&TransportSettings::flags, 0x2), 0},
      {"varispeed", flagBit(&TransportSettings::flags, 0x400000), 1},
      {"follow at any zoom", flagBit(&TransportSettings::flags3, 0x8000), 1},
      {"cursor to the stop", flagBit(&TransportSettings::flags5, 0x1), 1},
      // The device and dither dialogs.
      {"WDM compatibility", flagBit(&TransportSettings::flags4, 0x4000), 1},
      {"forced 16-bit output", flagBit(&TransportSettings::flags6, 0x80000000u), 1},
  };
  // Each value alone, so that one taken back cannot hide another.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(Ini());
    int64_t before = 0;
    Run([&] {
      before = row.access.first();
      ASSERT_NE(before, row.changed) << "the default is the value to change to";
      row.access.second(row.changed);
    });
    // The next start reads what the exit wrote.
    FreshProcess();
    ASSERT_TRUE(StartEngine(Ini()));
    EXPECT_EQ(row.access.first(), row.changed) << "written at the exit: " << Bytes(Ini());
    ASSERT_TRUE(StopEngine(Ini()));
  }
}

// Every key of the settings block set to another value than the one the
// start gave it: the exit writes it, the next start reads it back, in the
// form the key has in the file.
TEST_F(SettingsExitRoundTrip, EveryKeyOfTheSettingsBlockComesBackAtTheNextStart) {
  ProgramSettings wanted;
  Run([&] {
    ProgramSettings& s = Settings();
    int n = 0;
#define RX_SET_INT(section, key, form, def) s.key = s.key + 1 + (++n % 3);
#define RX_SET_FLOAT(section, key, form, def) s.key = s.key + 0.5f;
#define RX_SET_DOUBLE(section, key, form, def) s.key = s.key + 0.25;
#define RX_SET_TEXT(section, key, def) s.key = "kept " #key;
    RX_SETTINGS_INT_KEYS(RX_SET_INT)
    RX_SETTINGS_FLOAT_KEYS(RX_SET_FLOAT)
    RX_SETTINGS_DOUBLE_KEYS(RX_SET_DOUBLE)
    RX_SETTINGS_TEXT_KEYS(RX_SET_TEXT)
#undef RX_SET_INT
#undef RX_SET_FLOAT
#undef RX_SET_DOUBLE
#undef RX_SET_TEXT
    s.RemoveDCStereoSeparate = 0;  // a switch, written 0 or 1
    s.PreRollMillis = 1500;
    s.PostRollMillis = 750;
    s.ObjectMode = 64;
    wanted = s;
  });
  FreshProcess();
  ASSERT_TRUE(StartEngine(Ini()));
  const ProgramSettings& got = Settings();
#define RX_CHECK_INT(section, key, form, def) EXPECT_EQ(got.key, wanted.key) << section " " #key;
#define RX_CHECK_FLOAT(section, key, form, def) EXPECT_FLOAT_EQ(got.key, wanted.key) << section " " #key;
#define RX_CHECK_DOUBLE(section, key, form, def) EXPECT_DOUBLE_EQ(got.key, wanted.key) << section " " #key;
#define RX_CHECK_TEXT(section, key, def) EXPECT_EQ(got.key, wanted.key) << section " " #key;
  RX_SETTINGS_INT_KEYS(RX_CHECK_INT)
  RX_SETTINGS_FLOAT_KEYS(RX_CHECK_FLOAT)
  RX_SETTINGS_DOUBLE_KEYS(RX_CHECK_DOUBLE)
  RX_SETTINGS_TEXT_KEYS(RX_CHECK_TEXT)
#undef RX_CHECK_INT
#undef RX_CHECK_FLOAT
#undef RX_CHECK_DOUBLE
#undef RX_CHECK_TEXT
  EXPECT_EQ(got.PreRollMillis, 1500);
  EXPECT_EQ(got.PostRollMillis, 750);
  EXPECT_EQ(got.ObjectMode, 64);
  ASSERT_TRUE(StopEngine(Ini()));
}

// The saved visualisation windows, the first and the last slot of each
// group, every field of the record other than its default: the exit writes
// the whole record, the next start reads the same record back.
TEST_F(SettingsExitRoundTrip, TheVisualisationRecordsOfTheFirstAndLastSlotsComeBackWhole) {
  auto changed = [](int seed) {
    VisuSettings r;
    r.type = 3 + seed % 5;
    r.flags = 0x31 + seed;
    r.peakDecay = 200 + seed;
    r.peakMax = -3 - seed;
    r.peakMin = -48 - seed;
    r.peakHold = 5000 + seed;
    r.peakHoldDownDecay = 700 + seed;
    r.analyzerBands = 31 + seed;
    r.gridColor = 0x102030u + seed;
    r.waveColor = 0x405060u + seed;
    r.backColor = 0x708090u + seed;
    r.peakColor0 = 0xA0B0C0u + seed;
    r.peakColor1 = 0xD0E0F0u + seed;
    r.peakColor2 = 0x0F0E0Du + seed;
    r.rmsColor = 0x0C0B0Au + seed;
    r.left = 100 + seed;
    r.top = 120 + seed;
    r.right = 400 + seed;
    r.bottom = 380 + seed;
    r.fftSize = 4096;
    r.fftOverlap = 2;
    r.fftSmoothingId = 1 + seed % 3;
    r.palette = "Glow " + std::to_string(seed);
    r.rangeXStart = 0.25f;
    r.rangeXEnd = 0.75f;
    r.rangeYStart = 0.125f;
    r.rangeYEnd = 0.5f;
    r.referencePeak = 0.5f;
    return r;
  };
  struct Slot {
    bool playback;
    int index;
  };
  const Slot places[] = {{true, 0}, {true, kPlaybackVisSlots - 1}, {false, 0}, {false, kRecordVisSlots - 1}};
  auto record = [](const Slot& s) -> VisuSettings& {
    return s.playback ? Settings().PlaybackVis[s.index] : Settings().RecordVis[s.index];
  };
  Run([&] {
    int seed = 0;
    for (const Slot& s : places) record(s) = changed(++seed);
  });
  FreshProcess();
  ASSERT_TRUE(StartEngine(Ini()));
  int seed = 0;
  for (const Slot& s : places) {
    SCOPED_TRACE(std::string(s.playback ? "playback" : "record") + " slot " + std::to_string(s.index + 1));
    const VisuSettings want = changed(++seed);
    const VisuSettings& got = record(s);
    EXPECT_TRUE(got == want) << "type " << got.type << " palette \"" << got.palette << "\" window " << got.left
                             << "," << got.top << "," << got.right << "," << got.bottom << " fft " << got.fftSize
                             << "/" << got.fftOverlap << "/" << got.fftSmoothingId << " ref " << got.referencePeak;
  }
  ASSERT_TRUE(StopEngine(Ini()));
}

// The cache dialog's values changed in a run that changed nothing else: the
// exit writes exactly these keys besides the ones it writes always.
TEST_F(SettingsExitRoundTrip, TheCacheValuesOfARunAreWrittenAsTheseBytes) {
  Run([] {
    GetDiskCacheSettings().cachingTime = 20;
    GetDiskCacheSettings().readPageReserve = 60;
    GetCacheMemorySettings().mem8Tracks = 2;
    GetTransportSettings().bufferNumber = 6;
  });
  // The flag words and the cursor factors are written always; the rest is
  // what the run changed, the memory index last (the module writes it
  // after the settings block).
  EXPECT_EQ(Section(Bytes(Ini()), "Factors"),
            "[Factors]\r\nIniFileVersion=9001\r\nFlags=605064579\r\nFlags4=1048576\r\n"
            "CacheReadPageReserve=60\r\nCachingTime=20\r\nBufferNumber=6\r\n"
            "CursorThresholdFactor0=2.500000\r\nCursorThresholdFactor1=2.500000\r\n"
            "CursorThresholdFactor2=2.500000\r\nCursorThresholdFactor3=2.500000\r\n"
            "CacheMem8Tracks=2\r\n\r\n");
}

// The keys outside the settings block's lists, each set to a value other
// than its default (the ends of the numbered ones, the last valid entry of
// a short list): the exit writes every one, the next start reads it back.
// Machine-bound values (devices, the MIDI and media ports) and the buffers the
// transport keeps are proven elsewhere.
TEST_F(SettingsExitRoundTrip, EveryKeyOutsideTheBlockListsComesBackAtTheNextStart) {
  const std::string temp = folder_ + "/temp";
  std::filesystem::create_directories(temp);
  auto change = [&](ProgramSettings& s) {
    s.TimeWindowLeft = 1234;
    s.TimeWindowTop = 45;
    s.TimeWindowRight = 1567;
    s.TimeWindowBottom = 234;
    s.ObjectDef1 = 0x10000401u;
    s.ObjectDef2 = 0x30000403u;
    s.MouseModeP = 5;
    s.NormFaktor = 87.5f;
    s.NormFaktorHotKey = 66.25f;
    s.RecordBufferNumber = 9;
    s.RamBuffer = 8192;
    s.TestBuffer = 2048;
    s.StudioBuffer = 6144;
    s.RealTimeBufferSize = 16384;
    for (int n = 0; n < 5; ++n) s.ObjectReplaceColumns[n] = 140 + 10 * n;
    for (int n = 0; n < 10; ++n) s.ObjectMoveTimeInSamples[n] = 3000 + n;
    // The last function of each table and "none".
    for (int n = 0; n < 10; ++n) {
      s.MouseWheelActionTable[n] = n % 2 == 0 ? 7 : 3;
      s.MouseButtonActionTable[n] = n % 2 == 0 ? 103 : 0;
    }
    s.MouseButtonActionTable[0] = 101;
    s.Bit8 = 1;
    s.CursorActivePreset = 3;
    TrackRecognitionSettings& t = s.TrackRecognition;
    for (int n = 0; n < 4; ++n) {
      t.minPauseMs[n] = 700 + n;
      t.thresholdFactor[n] = 1.5f + n;
      t.maxBreakLevelDb[n] = -20 - n;
      t.minBreakLevelDb[n] = -60 - n;
      t.minTrackMs[n] = 31000 + n;
      t.minSideMs[n] = 600000 + n;
      t.recogniseSides[n] = n % 2 == 0 ? 0 : 1;
    }
    s.RecordAutoMixerPresetInline = std::string(63, 'm');
    s.DialogsWithFaderGroupLastFocus[0] = 1207;
    s.DialogsWithFaderGroupLastFocus[1] = 1311;
    s.NewsFeedItems = {"first", "second item", "third"};
    s.NewsFeedSettings = 0x15;
    s.TempFilePath = temp;
    s.TimeWindowFontName = "Courier";
    for (int i = 0; i < kColourSlotCount; ++i) s.Colours.*kColourSlots[i] = 0x010203u * static_cast<uint32_t>(i + 1);
    s.Colours.RulerTextColor = 0x123456;
    s.Colours.DlgBackGround = 0x223344;
    s.Colours.DlgBackGround2 = 0x556677;
    for (int d = 0; d < 4; ++d) {
      s.TimeDisplays.count[d] = d == 0 ? 5 : d;
      for (int r = 0; r < 5; ++r) s.TimeDisplays.rows[d][r] = (d * 5 + r + 11) % 24;
    }
  };
  ProgramSettings wanted;
  Run([&] {
    change(Settings());
    wanted = Settings();
  });
  FreshProcess();
  ASSERT_TRUE(StartEngine(Ini()));
  const ProgramSettings& got = Settings();
  const std::string file = Bytes(Ini());
  EXPECT_EQ(got.TimeWindowLeft, wanted.TimeWindowLeft);
  EXPECT_EQ(got.TimeWindowTop, wanted.TimeWindowTop);
  EXPECT_EQ(got.TimeWindowRight, wanted.TimeWindowRight);
  EXPECT_EQ(got.TimeWindowBottom, wanted.TimeWindowBottom);
  EXPECT_EQ(got.ObjectDef1, wanted.ObjectDef1);
  EXPECT_EQ(got.ObjectDef2, wanted.ObjectDef2);
  // The pen's mode is written when the run changed it, and every start
  // begins with 1 again without reading it.
  EXPECT_NE(Section(file, "Special").find("MouseModeP=5"), std::string::npos);
  EXPECT_EQ(got.MouseModeP, 1);
  EXPECT_FLOAT_EQ(got.NormFaktor, wanted.NormFaktor);
  EXPECT_FLOAT_EQ(got.NormFaktorHotKey, wanted.NormFaktorHotKey);
  EXPECT_EQ(got.RecordBufferNumber, wanted.RecordBufferNumber);
  EXPECT_EQ(got.RamBuffer, 8192);
  EXPECT_EQ(got.TestBuffer, 2048);
  EXPECT_EQ(got.StudioBuffer, 6144);
  EXPECT_EQ(got.RealTimeBufferSize, 16384);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(got.ObjectReplaceColumns[n], wanted.ObjectReplaceColumns[n]) << n;
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(got.ObjectMoveTimeInSamples[n], wanted.ObjectMoveTimeInSamples[n]);
    EXPECT_EQ(got.MouseWheelActionTable[n], wanted.MouseWheelActionTable[n]);
    EXPECT_EQ(got.MouseButtonActionTable[n], wanted.MouseButtonActionTable[n]);
  }
  EXPECT_EQ(got.Bit8, wanted.Bit8);
  EXPECT_EQ(got.CursorActivePreset, 3) << "the last preset of four";
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE("recognition set " + std::to_string(n));
    const TrackRecognitionSettings &t = got.TrackRecognition, &w = wanted.TrackRecognition;
    EXPECT_EQ(t.minPauseMs[n], w.minPauseMs[n]);
    EXPECT_FLOAT_EQ(t.thresholdFactor[n], w.thresholdFactor[n]);
    EXPECT_EQ(t.maxBreakLevelDb[n], w.maxBreakLevelDb[n]);
    EXPECT_EQ(t.minBreakLevelDb[n], w.minBreakLevelDb[n]);
    EXPECT_EQ(t.minTrackMs[n], w.minTrackMs[n]);
    EXPECT_EQ(t.minSideMs[n], w.minSideMs[n]);
    EXPECT_EQ(t.recogniseSides[n], w.recogniseSides[n]);
  }
  EXPECT_EQ(got.RecordAutoMixerPresetInline, wanted.RecordAutoMixerPresetInline);
  EXPECT_EQ(got.DialogsWithFaderGroupLastFocus[0], 1207);
  EXPECT_EQ(got.DialogsWithFaderGroupLastFocus[1], 1311);
  EXPECT_EQ(got.NewsFeedItems, wanted.NewsFeedItems);
  EXPECT_EQ(got.NewsFeedSettings, wanted.NewsFeedSettings);
  EXPECT_EQ(got.TempFilePath, temp);
  EXPECT_EQ(got.TimeWindowFontName, "Courier");
  for (int i = 0; i < kColourSlotCount; ++i) EXPECT_EQ(got.Colours.*kColourSlots[i], wanted.Colours.*kColourSlots[i]) << "colour slot " << i;
  // The colours kept besides the user's slots; the others are only read.
  for (uint32_t ColourSet::*m : {&ColourSet::RulerTextColor, &ColourSet::DlgBackGround, &ColourSet::DlgBackGround2})
    EXPECT_EQ(got.Colours.*m, wanted.Colours.*m);
  EXPECT_TRUE(got.TimeDisplays == wanted.TimeDisplays);
  if (HasFailure()) ADD_FAILURE() << "written at the exit: " << file;
  ASSERT_TRUE(StopEngine(Ini()));
}

// Every flag word set in a run to another value than the start gave it, on
// bits the start's own rules leave alone: the exit writes each word, the
// next start reads it back whole.
TEST_F(SettingsExitRoundTrip, EveryFlagWordSetInARunComesBackAtTheNextStart) {
  // Bits 4 and 16 of each word: "Flags" keeps 0x980, 0x40 and 0x2000000
  // to rules of its own.
  constexpr uint32_t kTurned = 0x00010010u;
  uint32_t wanted[kSettingsFlagWords + 1] = {};
  Run([&] {
    for (int n = 1; n <= kSettingsFlagWords; ++n) {
      wanted[n] = GetSettingsFlags(n) ^ kTurned;
      SetSettingsFlags(n, wanted[n]);
    }
  });
  // A new process holds the built-in words until the start reads the file.
  FreshProcess();
  for (int n = 1; n <= kSettingsFlagWords; ++n) SetSettingsFlags(n, DefaultSettingsFlags(n));
  ASSERT_TRUE(StartEngine(Ini()));
  for (int n = 1; n <= kSettingsFlagWords; ++n) {
    EXPECT_EQ(GetSettingsFlags(n), wanted[n]) << "word " << n << ", written at the exit: " << Section(Bytes(Ini()), "Factors");
  }
  ASSERT_TRUE(StopEngine(Ini()));
}

// The option table's rows that the exit keeps, each set in a run to a value
// other than its default: the next start reads every one back, and the
// rows it does not keep come back at their defaults.
TEST_F(SettingsExitRoundTrip, EveryKeptOptionSetInARunComesBackAtTheNextStart) {
  struct Row {
    int id;
    int value;
    bool kept;
  };
  const Row rows[] = {{10, 4096, true},  {11, 512, true},   {12, 2048, true},  {13, 1024, true},
                      {19, 46, true},    {20, 97, true},    {25, 17, true},    {26, 333, false},
                      {35, 11, false},   {47, 1, false}};
  int defaults[std::size(rows)] = {};
  Run([&] {
    for (size_t i = 0; i < std::size(rows); ++i) {
      defaults[i] = GetOptionValue(rows[i].id);
      ASSERT_NE(defaults[i], rows[i].value) << rows[i].id;
      ASSERT_EQ(SetOptionValue(rows[i].id, rows[i].value), rows[i].value);
    }
  });
  FreshProcess();
  ASSERT_TRUE(StartEngine(Ini()));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(GetOptionValue(rows[i].id), rows[i].kept ? rows[i].value : defaults[i]) << Bytes(Ini());
  }
  ASSERT_TRUE(StopEngine(Ini()));
}

// The output device chosen in the play parameters is the program's play
// device: the next start plays on it, and the dialog shows it chosen.
TEST_F(SettingsExitRoundTrip, ThePlayDeviceChosenInThePlayParametersIsChosenAtTheNextStart) {
  constexpr int kDeviceCombo = 157;
  auto openDialog = [] {
    TogglePlayDialog();
    ui::testing::Pump();
    return IsPlayDialogOpen() ? GetPlayDialog()->GetSafeHwnd() : nullptr;
  };
  auto chosenText = [](HWND h) {
    const LRESULT sel = SendDlgItemMessage(h, kDeviceCombo, CB_GETCURSEL, 0, 0);
    char text[128] = {};
    if (sel >= 0) SendDlgItemMessage(h, kDeviceCombo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  int fileOutput = -1;
  Run([&] {
    HWND h = openDialog();
    ASSERT_NE(h, nullptr);
    const LRESULT count = SendDlgItemMessage(h, kDeviceCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[128] = {};
      SendDlgItemMessage(h, kDeviceCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      if (std::string(text) == "File output") fileOutput = static_cast<int>(i);
    }
    ASSERT_GT(fileOutput, 0) << "the file output is listed after the null output";
    ASSERT_EQ(chosenText(h), "Null output");
    SendDlgItemMessage(h, kDeviceCombo, CB_SETCURSEL, fileOutput, 0);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(kDeviceCombo, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(h, kDeviceCombo)));
    SendMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDOK)));
    ui::testing::Pump();
    ASSERT_FALSE(IsPlayDialogOpen());
  });
  EXPECT_NE(Section(Bytes(Ini()), "Special").find("PlayDevice=" + std::to_string(fileOutput)), std::string::npos)
      << Bytes(Ini());
  FreshProcess();
  ASSERT_TRUE(StartEngine(Ini()));
  EXPECT_EQ(GetTransportSettings().outputDevice, fileOutput);
  EXPECT_EQ(GetTransportSettings().playDevice, fileOutput);
  HWND h = openDialog();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(chosenText(h), "File output");
  TogglePlayDialog();
  ui::testing::Pump();
  EXPECT_FALSE(IsPlayDialogOpen());
  ASSERT_TRUE(StopEngine(Ini()));
}

}  // namespace
}  // namespace rx
