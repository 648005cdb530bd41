// The usage counts across runs: what a start and an exit leave in the
// packed statistics, how events are sorted into their sections, and that a
// damaged or hostile archive or a full disk never costs the counts already
// stored nor puts a file among the settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/writefault.h"
#include "platform/ui/program_start.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/zip/zip.h"
#include "shell/app/use_counts.h"

namespace {

namespace fs = std::filesystem;
using rx::platform::IniFile;

class UseCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("rx-usecounts-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    kept_ = std::getenv("RESTORIX_HOME") ? std::getenv("RESTORIX_HOME") : "";
    setenv("RESTORIX_HOME", folder_.c_str(), 1);
    rx::ResetUsageStatisticsRun(kStart);
  }
  void TearDown() override {
    rx::ResetUsageStatisticsRun();
    if (kept_.empty()) {
      unsetenv("RESTORIX_HOME");
    } else {
      setenv("RESTORIX_HOME", kept_.c_str(), 1);
    }
    fs::remove_all(folder_);
  }
  // The statistics as stored between runs, read from the archive by the
  // zip layer itself.
  IniFile Stored() {
    IniFile ini;
    const fs::path out = folder_ / "unpacked";
    fs::remove_all(out);
    fs::create_directories(out);
    EXPECT_EQ(rx::zip::UnpackAll((folder_ / "crm.dat").string(), out.string()), rx::zip::ZipResult::kOk);
    std::ifstream in(out / "crm.ini", std::ios::binary);
    ini.Parse(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    fs::remove_all(out);
    return ini;
  }
  void Start(int64_t now) {
    rx::ResetUsageStatisticsRun(now);
    rx::UnpackUsageStatistics();
    rx::PackUsageStatistics(true);
  }
  void Exit(int64_t now) {
    rx::SetUsageStatisticsClock(now);
    rx::WriteUsageStatistics();
    rx::PackUsageStatistics(true);
  }
  static std::string Stamp(int64_t when) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "%H:%M:%S %d.%m.%Y", &local);
    return text;
  }
  static constexpr int64_t kStart = 1'700'000'000;
  fs::path folder_;
  std::string kept_;
};

// A first run makes the archive at its start and merges into it at its
// exit; a second run counts its start, keeps the first session's time and
// adds its counters to the stored ones. Between runs only the archive lies
// in the folder.
TEST_F(UseCounts, StartsAndExitsMergeIntoThePackedStatistics) {
  Start(kStart);
  EXPECT_TRUE(fs::exists(folder_ / "crm.dat"));
  EXPECT_FALSE(fs::exists(folder_ / "crm.ini"));
  IniFile first = Stored();
  EXPECT_EQ(first.GetString("SESSIONS", "StartCount", ""), "1");
  EXPECT_EQ(first.GetString("SESSIONS", "StartSession", ""), Stamp(kStart));
  EXPECT_EQ(first.GetString("SESSIONS", "StartSessionFirst", ""), Stamp(kStart));
  EXPECT_EQ(first.GetString("VERSION", "Number", ""), rx::ui::ProgramVersion());
  EXPECT_FALSE(first.GetString("VERSION", "Name", "").empty());

  for (int i = 0; i < 3; ++i) rx::RecordUsageEvent("VevOra Rack Master Opened.afx");
  rx::RecordUsageEvent("C:\\music\\song.mp3");
  rx::RecordUsageEvent(".wav");
  rx::RecordUsageEvent("/usr/lib/libfx.crh");
  rx::RecordUsageEvent("Batchprocessing Opened.FCT");
  rx::RecordUsageEvent("no extension");
  rx::RecordUsageEvent("odd=key.afx");
  rx::CountUsage(rx::UsageCounter::kTimeStretchPitch);
  rx::CountUsage(rx::UsageCounter::kTimeStretchPitch);
  rx::NoteObjectsInArrangement(7);
  Exit(kStart + 3725);
  EXPECT_FALSE(fs::exists(folder_ / "crm.ini"));
  IniFile one = Stored();
  EXPECT_EQ(one.GetString("SESSIONS", "EndCount", ""), "1");
  EXPECT_EQ(one.GetString("SESSIONS", "EndSession", ""), Stamp(kStart + 3725));
  EXPECT_EQ(one.GetString("SESSIONS", "ProgramOpenTime", ""), "01:02:05");
  EXPECT_EQ(one.GetString("SESSIONS", "ExportedFileSize", ""), "0 MB");
  EXPECT_EQ(one.GetString("AFX", "VevOra Rack Master Opened", ""), "3");
  EXPECT_EQ(one.GetString("IMPORT_TYPES", ".MP3", ""), "1");
  EXPECT_EQ(one.GetString("EXPORT_TYPES", ".WAV", ""), "1");
  EXPECT_EQ(one.GetString("CRASH_MODUL", "libfx", ""), "1");
  EXPECT_EQ(one.GetString("Functions", "Batchprocessing Opened", ""), "1");
  EXPECT_EQ(one.GetString("MODULES", "TimeStretch&Pitch", ""), "2");
  EXPECT_EQ(one.GetString("MODULES", "MaxObjectsInVIP", ""), "7");
  EXPECT_FALSE(one.HasKey("MODULES", "Recording"));  // never counted: not written
  EXPECT_EQ(one.Keys("AFX").size(), 1u);              // the key with '=' is not one

  // The second run: one more start, the same first session, sums go on and
  // the largest arrangement never shrinks.
  Start(kStart + 86400);
  rx::RecordUsageEvent("VevOra Rack Master Opened.afx");
  rx::CountUsage(rx::UsageCounter::kTimeStretchPitch);
  rx::NoteObjectsInArrangement(5);
  Exit(kStart + 86400 + 10);
  IniFile two = Stored();
  EXPECT_EQ(two.GetString("SESSIONS", "StartCount", ""), "2");
  EXPECT_EQ(two.GetString("SESSIONS", "EndCount", ""), "2");
  EXPECT_EQ(two.GetString("SESSIONS", "StartSessionFirst", ""), Stamp(kStart));
  EXPECT_EQ(two.GetString("SESSIONS", "StartSession", ""), Stamp(kStart));
  EXPECT_EQ(two.GetString("SESSIONS", "ProgramOpenTime", ""), "00:00:10");
  EXPECT_EQ(two.GetString("AFX", "VevOra Rack Master Opened", ""), "4");
  EXPECT_EQ(two.GetString("MODULES", "TimeStretch&Pitch", ""), "3");
  EXPECT_EQ(two.GetString("MODULES", "MaxObjectsInVIP", ""), "7");
  EXPECT_FALSE(two.GetString("SYSTEM", "Betriebssystem", "").empty());
}

// Every counter under its own section and key, each counted a different
// number of times so that no two can stand in for each other, and every
// kind of event name in the list its extension picks.
TEST_F(UseCounts, EveryCounterAndEveryEventListHasItsOwnKey) {
  const struct Key {
    const char* section;
    const char* key;
  } counters[] = {
      {"MODULES", "Recording"},           {"MODULES", "TimeStretch&Pitch"},
      {"MODULES", "CDDBRegister"},        {"MODULES", "CDDBCalls"},
      {"MODULES", "SurroundActivated"},   {"MODULES", "SurroundReverbActivated"},
      {"MODULES", "SurroundUsedForExport"}, {"MODULES", "SurroundUsedForCDBurn"},
      {"MODULES", "SmartAssistentClicks"}, {"MODULES", "ImportFileOpened"},
      {"MODULES", "ImportFileOpenedFromTab"}, {"MODULES", "ExportTo_Glimmora_DVD"},
      {"MODULES", "ExportFileOpened"},    {"MODULES", "ExportFileOpenedFromTab"},
      {"CD", "CDImport"},                 {"CD", "CDBurnSucceeded"},
      {"CD", "CDBurnFailed"},             {"CD", "CDBurnCompareFailed"},
      {"CD", "DiscGauge"},                {"CD", "CDBurnOpened"},
      {"CD", "CDBurnOpenedFromTab"},      {"CD", "CallQVCDR"},
      {"WIZARDS", "CleaningWizardStarted"}, {"WIZARDS", "CleaningWizardCompleted"},
      {"WIZARDS", "AutoCleaningWizardStarted"}, {"WIZARDS", "AutoCleaningWizardCompleted"},
      {"WIZARDS", "MasteringWizardStarted"}, {"WIZARDS", "MasteringWizardCompleted"},
      {"WIZARDS", "TrackWizardStarted"},  {"WIZARDS", "TrackWizardCompleted"},
      {"WIZARDS", "CDWizardStarted"},     {"WIZARDS", "CDWizardCompleted"},
      {"AUTOUPDATE", "RunAutoUpdate"},    {"NEWSFEED", "NFCSaleClicked"},
      {"NEWSFEED", "NFCSaleReceived"},    {"NEWSFEED", "NFCUpdateClicked"},
      {"NEWSFEED", "NFCUpdateReceived"},  {"NEWSFEED", "NFCWorkshopClicked"},
      {"NEWSFEED", "NFCWorkshopReceived"},
  };
  ASSERT_EQ(std::size(counters), static_cast<size_t>(rx::UsageCounter::kCount));
  const struct Event {
    const char* name;
    const char* section;
    const char* key;
  } events[] = {
      {"Eq Opened.AFX", "AFX", "Eq Opened"},
      {"Batch.fct", "Functions", "Batch"},
      {"Gate.trackeffectplugins", "Plugins", "Gate"},
      {"module.crh", "CRASH_MODUL", "module"},
      {"8x.bs", "BURN_SPEED", "8x"},
      {"24 bit.rec", "RECORD_FORMAT", "24 bit"},
      {"take.flac", "IMPORT_TYPES", ".FLAC"},
      {".ogg", "EXPORT_TYPES", ".OGG"},
  };
  Start(kStart);
  for (size_t i = 0; i < std::size(counters); ++i) {
    rx::CountUsage(static_cast<rx::UsageCounter>(i));
    rx::AddUsageCount(static_cast<rx::UsageCounter>(i), static_cast<int64_t>(i));
  }
  for (const Event& e : events) rx::RecordUsageEvent(e.name);
  Exit(kStart + 10);
  IniFile stored = Stored();
  for (size_t i = 0; i < std::size(counters); ++i) {
    EXPECT_EQ(stored.GetString(counters[i].section, counters[i].key, "none"), std::to_string(i + 1))
        << counters[i].section << " " << counters[i].key;
  }
  for (const Event& e : events) {
    EXPECT_EQ(stored.GetString(e.section, e.key, "none"), "1") << e.name;
    EXPECT_EQ(stored.Keys(e.section).size(), 1u) << e.name;
  }
}

// An archive that is not one is replaced by fresh statistics; one that
// holds more than the statistics (here another settings file and a name
// climbing out of the folder) gives only its statistics, and nothing of it
// lands among the settings.
TEST_F(UseCounts, ADamagedOrHostileArchivePutsNothingAmongTheSettings) {
  std::ofstream(folder_ / "crm.dat", std::ios::binary) << "PK\x03\x04 not really an archive";
  Start(kStart);
  EXPECT_EQ(Stored().GetString("SESSIONS", "StartCount", ""), "1");

  const fs::path source = folder_ / "source";
  fs::create_directories(source);
  std::ofstream(source / "crm.ini") << "[SESSIONS]\r\nStartCount=41\r\n[AFX]\r\nEq Opened=9\r\n";
  std::ofstream(source / "keys.ini") << "[Keys]\r\nPlay=0\r\n";
  ASSERT_EQ(rx::zip::PackFiles((folder_ / "crm.dat").string(),
                               {(source / "crm.ini").string(), (source / "keys.ini").string()}),
            rx::zip::ZipResult::kOk);
  fs::remove_all(source);
  Start(kStart);
  EXPECT_FALSE(fs::exists(folder_ / "keys.ini"));
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name != "crm.ini" && name.rfind(".crm-", 0) != 0) << name << " left among the settings";
  }
  IniFile stored = Stored();
  EXPECT_EQ(stored.GetString("SESSIONS", "StartCount", ""), "42");
  EXPECT_EQ(stored.GetString("AFX", "Eq Opened", ""), "9");
}

// What a start and an exit write replaces what the archive held: a start
// renews the version keys and gives a missing first session its time, an
// exit renews the screen size, and an exit that finds the archive gone
// keeps this run's sessions, the first one as the start read it.
TEST_F(UseCounts, StartsAndExitsWriteTheirKeysOverTheStoredOnes) {
  const fs::path source = folder_ / "source";
  fs::create_directories(source);
  std::ofstream(source / "crm.ini") << "[VERSION]\r\nName=old\r\nProgramKey=old\r\nProgramFullName=old\r\n"
                                       "Number=0.1\r\n[SESSIONS]\r\nStartCount=4\r\nStartSession=old\r\n"
                                       "ScreenRes=1 x 1\r\n";
  ASSERT_EQ(rx::zip::PackFiles((folder_ / "crm.dat").string(), {(source / "crm.ini").string()}),
            rx::zip::ZipResult::kOk);
  fs::remove_all(source);
  Start(kStart);
  IniFile started = Stored();
  for (const char* key : {"Name", "ProgramKey", "ProgramFullName"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(started.HasKey("VERSION", key));
    EXPECT_NE(started.GetString("VERSION", key, "old"), "old");
  }
  EXPECT_EQ(started.GetString("VERSION", "Number", ""), rx::ui::ProgramVersion());
  EXPECT_EQ(started.GetString("SESSIONS", "StartSessionFirst", ""), Stamp(kStart));
  EXPECT_EQ(started.GetString("SESSIONS", "StartSession", ""), "old");
  EXPECT_EQ(started.GetString("SESSIONS", "StartCount", ""), "5");

  Exit(kStart + 60);
  EXPECT_EQ(Stored().GetString("SESSIONS", "ScreenRes", ""),
            std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + " x " + std::to_string(::GetSystemMetrics(SM_CYSCREEN)));

  Start(kStart + 100);
  fs::remove(folder_ / "crm.dat");
  Exit(kStart + 200);
  ASSERT_TRUE(fs::exists(folder_ / "crm.dat"));
  IniFile kept = Stored();
  EXPECT_EQ(kept.GetString("SESSIONS", "StartSessionFirst", ""), Stamp(kStart));
  EXPECT_EQ(kept.GetString("SESSIONS", "StartSession", ""), Stamp(kStart + 200));
}

// A disk that fills up, or one write that fails, anywhere in an exit
// leaves either the statistics of before or the whole merge of that run,
// never less; a disk full from the first write changes nothing.
TEST_F(UseCounts, AFullDiskAtTheExitNeverCostsTheStoredCounts) {
  Start(kStart);
  rx::CountUsage(rx::UsageCounter::kCdImport);
  Exit(kStart + 5);
  int64_t stored = 1;
  for (const bool once : {false, true})
  for (int passing : {0, 1, 2, 3, 4, 6, 10}) {
    SCOPED_TRACE(testing::Message() << passing << (once ? " once" : " full"));
    const std::string before = Stored().Serialize();
    rx::ResetUsageStatisticsRun(kStart + 100);
    rx::CountUsage(rx::UsageCounter::kCdImport);
    if (once) {
      rx::platform::ArmWriteFaultOnce(passing);
      Exit(kStart + 200);
      rx::platform::ClearWriteFault();
    } else {
      rx::platform::ScopedWriteFault full(passing);
      Exit(kStart + 200);
    }
    IniFile after = Stored();
    if (passing == 0 && !once) {
      EXPECT_EQ(after.Serialize(), before);
    }
    const int64_t now = std::stoll(after.GetString("CD", "CDImport", "0"));
    EXPECT_TRUE(now == stored || now == stored + 1) << now;
    EXPECT_EQ(after.GetString("SESSIONS", "StartCount", ""), "1");
    EXPECT_EQ(after.GetString("SESSIONS", "StartSessionFirst", ""), Stamp(kStart));
    stored = now;
  }
}

}  // namespace
