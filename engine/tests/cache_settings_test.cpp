// The cache dialog's settings: memory defaults, the step rules of the
// buffer sizes, the dialog's fields and the ".bfs" / ".dxs" presets.
#include "engine/diskcache/cache_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/diskcache/read_ahead_cache.h"
#include "engine/playback/transport.h"
#include "engine/services/edit_presetmenu.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

// The temporary stream closes at the end of its statement, so the file is complete before the
// profile cache is cleared. Clearing matters because tests rewrite the same name with new text,
// and a cached copy would hide the change. Binary mode keeps the \r\n line ends as given.
std::string WriteText(const std::string& name, const std::string& text) {
  const std::string path = platform::SettingsFolder() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  platform::ClearProfileCache();
  return path;
}

// Binary mode lets the preset tests compare the exact bytes, line ends included. A file that
// cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Settings are program-wide: every test starts from and leaves the defaults.
class CacheSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Assigns freshly constructed values to all four global settings objects, so a later test does
  // not see what an earlier one applied or loaded.
  static void Reset() {
    GetCacheMemorySettings() = CacheMemorySettings{};
    GetDiskCacheSettings() = DiskCacheSettings{};
    GetTransportSettings() = TransportSettings{};
    GetPluginBufferSettings() = PluginBufferSettings{};
  }
};

TEST_F(CacheSettingsTest, MemoryDefaultsFollowThePhysicalMemory) {
  constexpr uint64_t MB = 1024 * 1024;
  struct Case {
    uint64_t bytes;
    CacheMemorySettings want;
  };
  // The expected values are memLimit, then the steps for 8, 16, 32 and 64 tracks. They are table
  // indexes, not megabytes. In these rows the last three are memLimit minus 6, 4 and 2, but not
  // below 0: limit 14 gives 8, 10, 12 and limit 6 gives 0, 2, 4. The 8-track step stays 1 even
  // with no memory.
  const Case cases[] = {
      {384 * MB, {14, 1, 8, 10, 12}},   // half of it is above the table: 2, 32, 64, 128 MB
      {4096 * MB, {14, 1, 8, 10, 12}},
      {383 * MB, {13, 1, 7, 9, 11}},    // 383 + 383/128 halved is 192 MB
      {32 * MB, {6, 1, 0, 2, 4}},
      {0, {0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes / MB);
    InitCacheMemoryDefaults(c.bytes);
    const CacheMemorySettings& s = GetCacheMemorySettings();
    EXPECT_EQ(s.memLimit, c.want.memLimit);
    EXPECT_EQ((std::vector<int>{s.mem8Tracks, s.mem16Tracks, s.mem32Tracks, s.mem64Tracks}),
              (std::vector<int>{c.want.mem8Tracks, c.want.mem16Tracks, c.want.mem32Tracks, c.want.mem64Tracks}));
  }
  // The loop ended with 0 bytes, so the limit is set up again. 384 MB gives limit 14, one past the
  // table, and the top is therefore held at index 13.
  InitCacheMemoryDefaults(384 * MB);
  EXPECT_EQ(CacheMemoryTop(), 13);
  EXPECT_EQ(StepCacheMemory(13, +1), 13);  // 192 MB is the last step
  EXPECT_EQ(StepCacheMemory(12, +1), 13);
  EXPECT_EQ(StepCacheMemory(0, -1), 0);
  EXPECT_EQ(CacheMemoryText(0), "cache off");
  EXPECT_EQ(CacheMemoryText(1), "2 MB");
  EXPECT_EQ(CacheMemoryText(13), "192 MB");
  // With little memory the limit itself stops the steps: 32 MB gives limit 6, and step 6 cannot go
  // higher.
  InitCacheMemoryDefaults(32 * MB);
  EXPECT_EQ(StepCacheMemory(6, +1), 6);

  // The program ini overrides the defaults; values stay inside the table.
  const std::string ini = WriteText("cachemem.ini", "[Factors]\r\nCacheMem16Tracks=3\r\nCacheMem64Tracks=40\r\n");
  // CacheMem8Tracks is missing from the ini and keeps its default 1. The 40 is cut to 13, the last
  // table index, although the limit is still 6 from the 32 MB set above: reading clamps to the
  // table, not to the memory limit.
  ReadCacheMemorySettings(ini);
  EXPECT_EQ(GetCacheMemorySettings().mem8Tracks, 1);
  EXPECT_EQ(GetCacheMemorySettings().mem16Tracks, 3);
  EXPECT_EQ(GetCacheMemorySettings().mem64Tracks, 13);
}

TEST_F(CacheSettingsTest, BufferStepsMoveOverTheTable) {
  // Both tables start with their largest size. The flag selects powers of two or the decimal sizes
  // of the old alignment.
  const int* binary = BufferStepTable(false);
  const int* decimal = BufferStepTable(true);
  EXPECT_EQ(binary[0], 262144);
  EXPECT_EQ(decimal[0], 256000);
  struct Case {
    bool oldAlignment;
    int value, down, up;
  };
  // A value between two entries moves to the nearest entry in the chosen direction: 5000 goes to
  // 4096 or 8192, and 4096 on the decimal table to 4000 or 8000. At the ends a value stays put: 15
  // does not go down, and 131073, above the second largest binary size, does not go up.
  const Case cases[] = {
      {false, 4096, 2048, 8192},      {false, 5000, 4096, 8192},   {false, 16, 16, 32},
      {false, 15, 15, 16},            {false, 131072, 65536, 262144}, {false, 131073, 131072, 131073},
      {false, 300000, 262144, 300000}, {true, 4000, 2000, 8000},   {true, 4096, 4000, 8000},
      {true, 100, 64, 128},           {true, 131072, 128000, 256000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + (c.oldAlignment ? " decimal" : " binary"));
    const int* t = BufferStepTable(c.oldAlignment);
    EXPECT_EQ(StepBufferDown(c.value, t), c.down);
    EXPECT_EQ(StepBufferUp(c.value, t), c.up);
  }
  // The real-time buffer doubles or halves within 2048 to 32768, and the buffer number moves by
  // one within 2 to 9. A step past either end returns the value unchanged.
  EXPECT_EQ(StepRealTimeBuffer(16384, +1), 32768);
  EXPECT_EQ(StepRealTimeBuffer(32768, +1), 32768);
  EXPECT_EQ(StepRealTimeBuffer(4096, -1), 2048);
  EXPECT_EQ(StepRealTimeBuffer(2048, -1), 2048);
  EXPECT_EQ(StepBufferNumber(2, -1), 2);
  EXPECT_EQ(StepBufferNumber(8, +1), 9);
  EXPECT_EQ(StepBufferNumber(9, +1), 9);

  // A missing key means the binary table; only the ini entry turns the old alignment on.
  EXPECT_FALSE(UseOldBufferAlignment(WriteText("align0.ini", "[Setup]\r\n")));
  EXPECT_TRUE(UseOldBufferAlignment(WriteText("align1.ini", "[Setup]\r\nOldVIPBufferAlignment=1\r\n")));
}

TEST_F(CacheSettingsTest, ComboItemsOfTheCachingAndPreloadingTime) {
  // Times need not match an item exactly: 12 seconds selects item 5, which stands for 15 seconds.
  // Values past the last item, such as 25 seconds or 101 percent, fall back to item 0.
  const std::pair<int, int> caching[] = {{1, 0}, {2, 0}, {3, 1}, {6, 2}, {12, 5}, {20, 6}, {25, 0}};
  for (auto [seconds, item] : caching) EXPECT_EQ(CachingTimeItem(seconds), item) << seconds;
  const std::pair<int, int> preloading[] = {{-1, 0}, {0, 1}, {10, 2}, {75, 4}, {100, 5}, {101, 0}};
  for (auto [percent, item] : preloading) EXPECT_EQ(PreloadingTimeItem(percent), item) << percent;
  EXPECT_EQ(CachingTimeOfItem(5), 15);
  // Item 7 is out of range and gives 2 seconds.
  EXPECT_EQ(CachingTimeOfItem(7), 2);
  EXPECT_EQ(PreloadingTimeOfItem(0), -1);
  EXPECT_EQ(PreloadingTimeOfItem(5), 100);
}

TEST_F(CacheSettingsTest, DialogFieldsAreCheckedBeforeAnyIsApplied) {
  // Set before the reset, so the 8192 expected in the fields can be seen to come from the
  // transport settings.
  GetTransportSettings().studioBuffer = 8192;
  CacheDialogFields f = ResetCacheDialogFields();
  EXPECT_EQ(f.automationSize, 256);
  EXPECT_EQ(f.directXBuffer2, 125);
  EXPECT_EQ(f.studioBuffer, 8192);
  f.testBuffer = 2048;
  ASSERT_TRUE(ApplyCacheDialogFields(f));
  EXPECT_EQ(GetTransportSettings().testBuffer, 2048);
  // The dialog field directXBuffer2 is stored under another name, directXStartBufferSize.
  EXPECT_EQ(GetPluginBufferSettings().directXStartBufferSize, 125);

  // The member pointer lets each row spoil one field. Most values lie just outside the range, such
  // as 31 where 32 is the minimum.
  struct Case {
    int CacheDialogFields::*field;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {&CacheDialogFields::automationSize, 31, "AutomationSize: please enter an integer between 32 and 1024."},
      {&CacheDialogFields::vstBuffer, 128001, "VSTBuffer: please enter an integer between -1 and 128000."},
      {&CacheDialogFields::directXBuffer2, -2, "DirectXBuffer2"},
      {&CacheDialogFields::testBuffer, 262145, "TestBuffer"},
      {&CacheDialogFields::studioBuffer, 15, "StudioBuffer"},
      {&CacheDialogFields::bufferNumber, 10, "BufferNumber: please enter an integer between 2 and 9."},
      {&CacheDialogFields::realTimeBufferSize, 0, "RealTimeBufferSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fields are taken anew from the applied settings, which are valid, so the spoiled one alone
    // causes the refusal. The live testBuffer must stay at the 2048 applied earlier.
    CacheDialogFields bad = TakeCacheDialogFields();
    bad.testBuffer = 64;  // would change if anything were applied
    bad.*c.field = c.value;
    std::string error;
    EXPECT_FALSE(ApplyCacheDialogFields(bad, &error));
    EXPECT_EQ(error.find(c.text), 0u) << error;
    EXPECT_EQ(GetTransportSettings().testBuffer, 2048);
  }
}

TEST_F(CacheSettingsTest, PresetsAreWrittenAsFixedText) {
  BufferPreset b;
  b.testBuffer = 2048;
  b.studioBuffer = 4096;
  b.bufferNumber = 6;
  b.realTimeBufferSize = 16384;
  b.cacheNoOptimizePlayStart = true;
  b.preloadingTime = -1;
  b.cachingTime = 10;
  const std::string folder = platform::SettingsFolder() + "/presets/";
  // A name without extension gets ".bfs", while "Plug.DXS" below is kept as it is, so the
  // extension is recognised in capitals too. The whole text is compared, which fixes key order,
  // line ends and the writing of options left at their defaults.
  ASSERT_TRUE(WriteBufferPreset(folder + "Studio", b));
  EXPECT_EQ(ReadText(folder + "Studio.bfs"),
            "[Buffer]\r\nTestBuffer=2048\r\nStudioBuffer=4096\r\nBufferNumber=6\r\nRealTimeBufferSize=16384\r\n"
            "CacheNoOptimizePlayStart=1\r\nDeactivateZezozozozo=0\r\nPreloadingTime=-1\r\nCachingTime=10\r\n");
  DxPreset d{512, -1, 0, 125};
  ASSERT_TRUE(WriteDxPreset(folder + "Plug.DXS", d));
  EXPECT_EQ(ReadText(folder + "Plug.DXS"),
            "[Buffer]\r\nAutomationSize=512\r\nVSTBuffer=-1\r\nDirectXBuffer=0\r\nDirectXBuffer2=125\r\n");
}

TEST_F(CacheSettingsTest, LoadingFillsTheFieldsAndTheCacheOptions) {
  const std::string bfs = WriteText("load.bfs",
                                    "; saved by hand\r\n[Buffer]\r\nTestBuffer=2048\r\nBufferNumber=3\r\n"
                                    "CacheNoOptimizePlayStart=1\r\nDeactivateZezozozozo=1\r\nCachingTime=15\r\n");
  CacheDialogFields f = TakeCacheDialogFields();
  // This copy shows that a buffer preset leaves the plug-in fields, such as automationSize, alone.
  const CacheDialogFields before = f;
  ASSERT_TRUE(LoadBufferPreset(bfs, &f));
  EXPECT_EQ(f.testBuffer, 2048);
  EXPECT_EQ(f.bufferNumber, 3);
  EXPECT_EQ(f.studioBuffer, 8000);          // missing keys take the defaults
  EXPECT_EQ(f.realTimeBufferSize, 8000);
  EXPECT_EQ(f.automationSize, before.automationSize);
  EXPECT_EQ(GetTransportSettings().testBuffer, TransportSettings{}.testBuffer);  // only OK applies them
  // Loading works on two levels: buffer sizes go only into f and wait for OK, while the cache
  // options go straight into the global settings. The missing PreloadingTime becomes 0.
  const DiskCacheSettings& c = GetDiskCacheSettings();
  EXPECT_TRUE(c.keepReadState);
  EXPECT_TRUE(c.deactivated);
  EXPECT_EQ(c.cachingTime, 15);
  EXPECT_EQ(c.preloadingTime, 0);
  // Saving joins both places again: buffer values from f, cache options from the global settings.
  EXPECT_EQ(BufferPresetFromFields(f), (BufferPreset{8000, 2048, 8000, 3, true, true, 0, 15}));

  // A plug-in set-up without "AutomationSize" loads 8000, which OK refuses.
  const std::string dxs = WriteText("load.dxs", "[Buffer]\r\nVSTBuffer=1024\r\n");
  ASSERT_TRUE(LoadDxPreset(dxs, &f));
  EXPECT_EQ(f.automationSize, 8000);
  EXPECT_EQ(f.vstBuffer, 1024);
  EXPECT_EQ(f.directXBuffer, 8000);
  EXPECT_EQ(f.directXBuffer2, 4);
  std::string error;
  EXPECT_FALSE(ApplyCacheDialogFields(f, &error));
  EXPECT_EQ(error, "AutomationSize: please enter an integer between 32 and 1024.");
  // vstBuffer 1024 was valid, but the refused AutomationSize keeps the whole set from being
  // applied.
  EXPECT_EQ(GetPluginBufferSettings().vstMaxBufferSize, 0);
}

TEST_F(CacheSettingsTest, DamagedPresetsAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  // "[Buffers]" shows that the section name must match in full. The binary case passes its length,
  // 10 + 4 + 1 + 8 + 2 = 25 bytes, because a plain C string would end at the embedded zero.
  const Case cases[] = {
      {"no section", "TestBuffer=2048\r\n", "no [Buffer] section"},
      {"other section", "[Buffers]\r\nTestBuffer=2048\r\n", "no [Buffer] section"},
      {"binary", std::string("[Buffer]\r\nTest\0Buffer=2\r\n", 25), "not a text file"},
      {"not a number", "[Buffer]\r\nStudioBuffer=large\r\n", "the value of \"StudioBuffer\" is not a whole number"},
      {"empty value", "[Buffer]\r\nBufferNumber=\r\n", "\"BufferNumber\" is not a whole number"},
      {"caching time zero", "[Buffer]\r\nCachingTime=0\r\n", "\"CachingTime\" 0 is outside 1 .. 60"},
      {"preloading too far", "[Buffer]\r\nPreloadingTime=200\r\n", "\"PreloadingTime\" 200 is outside -1 .. 100"},
      {"too large", "[Buffer]\r\n;" + std::string(70000, 'x') + "\r\n", "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteText("bad.bfs", c.text);
    CacheDialogFields f = TakeCacheDialogFields();
    const CacheDialogFields before = f;
    std::string error;
    EXPECT_FALSE(LoadBufferPreset(path, &f, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(f.testBuffer, before.testBuffer);
    EXPECT_EQ(f.studioBuffer, before.studioBuffer);
    EXPECT_EQ(f.bufferNumber, before.bufferNumber);
    // 6 is the default left by the fixture. The cache options are global, so a refused preset must
    // not have written any of them on the way.
    EXPECT_EQ(GetDiskCacheSettings().cachingTime, 6);
    EXPECT_FALSE(GetDiskCacheSettings().keepReadState);
  }
  DxPreset d;
  // The 1 is a marker: a failed read must leave the caller's preset untouched. "0x" fails because
  // the whole value has to be a number, not just its first digit.
  d.automationSize = 1;
  std::string error;
  EXPECT_FALSE(ReadDxPreset(WriteText("bad.dxs", "[Buffer]\r\nDirectXBuffer=0x\r\n"), &d, &error));
  EXPECT_NE(error.find("\"DirectXBuffer\" is not a whole number"), std::string::npos) << error;
  EXPECT_EQ(d.automationSize, 1);
  EXPECT_FALSE(ReadDxPreset(platform::SettingsFolder() + "/missing.dxs", &d, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(CacheSettingsTest, ComboEntriesNameFilesOfThePresetFolder) {
  // The folder text already ends in a separator, since the file name is appended directly. Names
  // holding a separator or ".." give an empty path, so a combo entry cannot point outside the
  // preset folder.
  const std::string folder = GetPresetFolder("");
  EXPECT_EQ(CachePresetPath("Live", kBufferPresetExtension), folder + "Live.bfs");
  EXPECT_EQ(CachePresetPath(" ", kDxPresetExtension), "");  // the blank entry
  for (const char* name : {"../Live", "..", "a/b", "a\\b", ""}) EXPECT_EQ(CachePresetPath(name, ".bfs"), "") << name;
}

}  // namespace
}  // namespace rx
