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
#include "platform/ui/testing/harness.h"
#include "shell/services/option_table.h"
#include "shell/services/program_hooks.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/program_settings.h"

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

  const std::string folder_ = "/tmp/rx-exitround-" + std::to_string(::getpid());
  DiskCacheSettings savedCache_;
  CacheMemorySettings savedMemory_;
  TransportSettings savedTransport_;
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
    VisualisationSettings r;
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
  auto record = [](const Slot& s) -> VisualisationSettings& {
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
    const VisualisationSettings want = changed(++seed);
    const VisualisationSettings& got = record(s);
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

}  // namespace
}  // namespace rx
