/*
 * Merges one run's usage events and counters into totals kept in an ini file inside a zip archive.
 * Recording calls only change the shared RunState under its mutex. WriteUsageStatistics later
 * rereads the archive, adds the run to it and saves "crm.ini", which PackUsageStatistics then
 * turns into the new archive. The archive is the master copy: WriteUsageStatistics deletes
 * "crm.ini" before reading, so what UnpackUsageStatistics saved there counts only if it was packed
 * in between. An archive that cannot be unpacked for the moment stops both merges before anything
 * is saved.
 */
#include "shell/app/use_counts.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "engine/core/failure.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/strings.h"
#include "platform/ui/program_start.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/zip/zip.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIniName = "crm.ini";
constexpr const char* kArchiveName = "crm.dat";
constexpr const char* kSessions = "SESSIONS";
constexpr const char* kVersion = "VERSION";
// A stored statistics file is a few kilobytes; anything far larger in the
// archive is not ours and is not read.
constexpr uintmax_t kLargestIni = 4u << 20;
// 2^52. Two values at this limit add up to 2^53, far below the int64_t maximum, so one stored
// count plus one run's counter cannot overflow.
constexpr int64_t kLargestCount = int64_t{1} << 52;

// The event lists in the order they are merged.
enum List { kAfx, kFunctions, kPlugins, kCrashModule, kBurnSpeed, kRecordFormat, kImportTypes, kExportTypes, kLists };
// Indexed by List, so the names must stay in the order of that enum. The array size catches an
// extra name but not two swapped ones.
constexpr std::array<const char*, kLists> kListSections = {"AFX",        "Functions",     "Plugins",
                                                           "CRASH_MODUL", "BURN_SPEED",   "RECORD_FORMAT",
                                                           "IMPORT_TYPES", "EXPORT_TYPES"};
// The extensions that pick a list, compared in this order.
struct Category {
  const char* extension;
  List list;
};
// Extensions are written in lower case because RecordUsageEvent lowers the name's extension before
// comparing. The import and export lists have no entry here: they take whatever matches none of
// these.
constexpr Category kCategories[] = {{".afx", kAfx},        {".fct", kFunctions},   {".trackeffectplugins", kPlugins},
                                    {".crh", kCrashModule}, {".bs", kBurnSpeed}, {".rec", kRecordFormat}};

struct CounterKey {
  const char* section;
  const char* key;
};
// In the order of the enum, which is the order they are merged.
constexpr CounterKey kCounterKeys[] = {
    {"MODULES", "Recording"},
    {"MODULES", "TimeStretch&Pitch"},
    {"MODULES", "CDDBRegister"},
    {"MODULES", "CDDBCalls"},
    {"MODULES", "SurroundActivated"},
    {"MODULES", "SurroundReverbActivated"},
    {"MODULES", "SurroundUsedForExport"},
    {"MODULES", "SurroundUsedForCDBurn"},
    {"MODULES", "SmartAssistentClicks"},
    {"MODULES", "ImportFileOpened"},
    {"MODULES", "ImportFileOpenedFromTab"},
    {"MODULES", "ExportTo_Glimmora_DVD"},
    {"MODULES", "ExportFileOpened"},
    {"MODULES", "ExportFileOpenedFromTab"},
    {"CD", "CDImport"},
    {"CD", "CDBurnSucceeded"},
    {"CD", "CDBurnFailed"},
    {"CD", "CDBurnCompareFailed"},
    {"CD", "DiscGauge"},
    {"CD", "CDBurnOpened"},
    {"CD", "CDBurnOpenedFromTab"},
    {"CD", "CallQVCDR"},
    {"WIZARDS", "CleaningWizardStarted"},
    {"WIZARDS", "CleaningWizardCompleted"},
    {"WIZARDS", "AutoCleaningWizardStarted"},
    {"WIZARDS", "AutoCleaningWizardCompleted"},
    {"WIZARDS", "MasteringWizardStarted"},
    {"WIZARDS", "MasteringWizardCompleted"},
    {"WIZARDS", "TrackWizardStarted"},
    {"WIZARDS", "TrackWizardCompleted"},
    {"WIZARDS", "CDWizardStarted"},
    {"WIZARDS", "CDWizardCompleted"},
    {"AUTOUPDATE", "RunAutoUpdate"},
    {"NEWSFEED", "NFCSaleClicked"},
    {"NEWSFEED", "NFCSaleReceived"},
    {"NEWSFEED", "NFCUpdateClicked"},
    {"NEWSFEED", "NFCUpdateReceived"},
    {"NEWSFEED", "NFCWorkshopClicked"},
    {"NEWSFEED", "NFCWorkshopReceived"},
};
// A counter added to the enum without a key here stops the build. Swapped rows are not caught and
// would add counts to the wrong key.
static_assert(std::size(kCounterKeys) == static_cast<size_t>(UsageCounter::kCount));

// What this run has gathered and not yet merged. The mutex is not recursive, so code holding it
// must not call the recording functions, which lock it themselves.
struct RunState {
  std::mutex mutex;
  std::array<std::vector<std::string>, kLists> events;
  std::array<int64_t, static_cast<size_t>(UsageCounter::kCount)> counters{};
  int64_t largestArrangement = 0;
  int64_t exportedMegabytes = 0;
  // Filled only when the archive was read at the start and held the key. WriteUsageStatistics
  // falls back on it when the archive is gone or damaged by the exit, so the date of the first
  // session survives.
  std::string firstSession;  // "StartSessionFirst" as found at the start
  int64_t fixedNow = 0;      // tests: the clock
  int64_t started = static_cast<int64_t>(std::time(nullptr));
};
// Built at the first call, which is also when `started` takes the clock. The measured open time
// therefore begins with the first use of these functions, unless a test resets it.
RunState& Run() {
  static RunState state;
  return state;
}

int64_t Now() {
  const int64_t fixed = Run().fixedNow;
  return fixed != 0 ? fixed : static_cast<int64_t>(std::time(nullptr));
}

// Local time, the time of day before the date, as in "14:05:09 03.02.2024". localtime_r fills the
// caller's own buffer, so threads do not share a result.
std::string TimeText(int64_t when) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  std::strftime(text, sizeof text, "%H:%M:%S %d.%m.%Y", &local);
  return text;
}

std::string Folder() { return platform::SettingsFolder(); }
std::string IniPath() { return Folder() + "/" + kIniName; }
std::string ArchivePath() { return Folder() + "/" + kArchiveName; }

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Both callers handle kMissing and kDamaged alike, by starting fresh statistics. Only kUnreadable
// makes them return without saving.
enum class Archive { kRead, kMissing, kDamaged, kUnreadable };

// The "crm.ini" of the archive. An archive that is no zip archive or holds
// no statistics is damaged (fresh statistics take its place); one whose
// entry cannot be unpacked (a full disk, a passing write fault) is left
// alone, so that a passing fault never costs the counts of all runs. The archive is
// unpacked into a folder of its own, so that whatever else it holds never
// lands among the settings.
Archive ReadArchivedIni(platform::IniFile* ini) {
  if (!IsFile(ArchivePath())) return Archive::kMissing;
  std::string work = Folder() + "/.crm-XXXXXX";
  // mkdtemp replaces the X's in the string itself, so `work` names the new folder afterwards.
  // Without that folder nothing can be learned about the archive, hence kUnreadable and not
  // kDamaged.
  if (!::mkdtemp(work.data())) return Archive::kUnreadable;
  Archive result = Archive::kDamaged;
  const zip::ZipResult unpacked = zip::UnpackAll(ArchivePath(), work);
  if (unpacked == zip::ZipResult::kOk) {
    const std::string member = work + "/" + kIniName;
    std::error_code ec;
    // symlink_status does not follow links, so an entry unpacked as a link is no regular file and
    // gets size 0. Like an empty or oversized member, it leaves the result at kDamaged.
    const uintmax_t size = fs::is_regular_file(fs::symlink_status(member, ec)) ? fs::file_size(member, ec) : 0;
    if (!ec && size > 0 && size <= kLargestIni) {
      std::ifstream in(member, std::ios::binary);
      if (in) {
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of reading the file.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ini->Parse(bytes);
        result = Archive::kRead;
      } else {
        result = Archive::kUnreadable;
      }
    }
  } else if (unpacked == zip::ZipResult::kExtractFailed) {
    // A full disk and a damaged entry look alike here; the archive is kept.
    result = Archive::kUnreadable;
  }
  // Reached by each path after the folder was made, so no unpacked copy stays behind. A failed
  // removal does not change the result.
  std::error_code ec;
  fs::remove_all(work, ec);
  return result;
}

// Reads a stored count leniently: a missing key or "abc" gives 0, "12x" gives 12, "-5" gives 0.
// strtoll stops at its range limit for a huge number, and the clamp then brings that down to
// kLargestCount.
int64_t Count(const platform::IniFile& ini, const char* section, const std::string& key) {
  const std::string text = ini.GetString(section, key, "0");
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Held well below the end of the range, so that sums never overflow.
  return end == text.c_str() ? 0 : std::clamp<long long>(value, 0, kLargestCount);
}

void SetCount(platform::IniFile* ini, const char* section, const std::string& key, int64_t value) {
  (void)ini->Set(section, key, std::to_string(value));
}

// "Linux_MajorV6_MinorV1_BuildN0": the system and its release numbers.
std::string SystemName() {
  utsname u{};
  if (::uname(&u) != 0) return "Unknown";
  // Parts that sscanf does not find stay 0: release "6.1.0-18" gives 6, 1 and 0, and a bare "6.1"
  // also gives build 0.
  int major = 0, minor = 0, build = 0;
  (void)std::sscanf(u.release, "%d.%d.%d", &major, &minor, &build);
  char text[160];
  std::snprintf(text, sizeof text, "%s_MajorV%i_MinorV%i_BuildN%i", u.sysname, major, minor, build);
  return text;
}

// "regkey" of section "install" of "Install.cfg" beside the program.
std::string InstallKey() {
  const std::string cfg = platform::ProgramFolder() + "/Install.cfg";
  if (!IsFile(cfg)) return {};
  platform::IniFile install;
  if (!install.Load(cfg)) return {};
  return install.GetString("install", "regkey", "");
}

void WriteVersionKeys(platform::IniFile* ini) {
  const std::string name = platform::ProgramName();
  (void)ini->Set(kVersion, "Name", name.empty() ? "restorix" : name);
  (void)ini->Set(kVersion, "ProgramKey", InstallKey());
  (void)ini->Set(kVersion, "ProgramFullName", ResString(179, "restorix"));
  // Spaces go and commas become dots, so "1, 2, 3" is stored as "1.2.3". Text already written with
  // dots passes unchanged.
  std::string number = GetProductVersionString("ProductVersion");
  number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
  std::replace(number.begin(), number.end(), ',', '.');
  (void)ini->Set(kVersion, "Number", number);
}

bool SaveIni(platform::IniFile& ini) { return ini.SaveAs(IniPath()); }

// A key the ini can hold: no separator and no line break.
bool UsableKey(const std::string& key) {
  // Checked before an event is stored, so the merge can write its keys without testing them again.
  return !key.empty() && key.find_first_of("=\r\n[];") == std::string::npos;
}

}  // namespace

// Sorts a name by its last extension and stores one key per call, so repeats stay as separate
// entries. "a/Song.mp3" stores ".MP3" as an import, ".wav" stores ".WAV" as an export, and
// "Track.AFX" stores "Track" in the AFX list. A bare ".afx" leaves an empty key and is dropped.
void RecordUsageEvent(const std::string& name) {
  // The extension of the last path component (a path's extension).
  const size_t slash = name.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) return;
  std::string extension = file.substr(dot);
  const std::string stem = file.substr(0, dot);
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // kLists doubles as "no category matched yet".
  List list = kLists;
  std::string key;
  for (const Category& c : kCategories) {
    if (lower == c.extension) {
      list = c.list;
      key = stem;
      break;
    }
  }
  if (list == kLists) {
    // A name ending in a dot has the extension "." alone and counts nothing.
    if (extension.size() < 2) return;
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    list = stem.empty() ? kExportTypes : kImportTypes;
    key = extension;
  }
  if (!UsableKey(key)) return;
  RunState& r = Run();
  std::lock_guard lock(r.mutex);
  r.events[list].push_back(std::move(key));
}

void CountUsage(UsageCounter counter) { AddUsageCount(counter, 1); }

void AddUsageCount(UsageCounter counter, int64_t n) {
  const auto i = static_cast<size_t>(counter);
  if (i >= static_cast<size_t>(UsageCounter::kCount) || n <= 0) return;
  RunState& r = Run();
  std::lock_guard lock(r.mutex);
  // Both the addend and the sum are capped, so the addition cannot overflow and a counter stays at
  // the limit once it gets there.
  r.counters[i] = std::min(r.counters[i] + std::min(n, kLargestCount), kLargestCount);
}

void NoteObjectsInArrangement(int64_t count) {
  RunState& r = Run();
  std::lock_guard lock(r.mutex);
  r.largestArrangement = std::max(r.largestArrangement, count);
}

void AddExportedMegabytes(int64_t megabytes) {
  if (megabytes <= 0) return;
  RunState& r = Run();
  std::lock_guard lock(r.mutex);
  r.exportedMegabytes += megabytes;
}

void UnpackUsageStatistics() {
  RunState& r = Run();
  const std::string now = TimeText(Now());
  platform::IniFile ini;
  const Archive archive = ReadArchivedIni(&ini);
  // Leaves before SaveIni, so fresh counts starting at 1 cannot be packed over an archive that may
  // still be good.
  if (archive == Archive::kUnreadable) return;
  if (archive == Archive::kRead) {
    if (auto first = ini.Get(kSessions, "StartSessionFirst")) {
      std::lock_guard lock(r.mutex);
      r.firstSession = *first;
    } else {
      (void)ini.Set(kSessions, "StartSessionFirst", now);
    }
    WriteVersionKeys(&ini);
    if (!ini.HasKey(kSessions, "StartSession")) (void)ini.Set(kSessions, "StartSession", now);
    SetCount(&ini, kSessions, "StartCount", Count(ini, kSessions, "StartCount") + 1);
    (void)ini.Set("SYSTEM", "Betriebssystem", SystemName());
  } else {
    (void)ini.Set(kSessions, "StartCount", "1");
    WriteVersionKeys(&ini);
    (void)ini.Set(kSessions, "StartSession", now);
    (void)ini.Set(kSessions, "StartSessionFirst", now);
  }
  (void)SaveIni(ini);
}

void PackUsageStatistics(bool deleteIni) {
  // WriteUsageStatistics leaves no "crm.ini" when the archive was unreadable. This test then keeps
  // the old archive in place.
  if (!IsFile(IniPath())) return;
  // The old archive stays until the new one is complete.
  if (zip::PackFiles(ArchivePath(), {IniPath()}) != zip::ZipResult::kOk) return;
  if (deleteIni) {
    std::error_code ec;
    fs::remove(IniPath(), ec);
  }
}

void WriteUsageStatistics() {
  std::error_code ec;
  // Removed before the archive is read, so that an early return below leaves no outdated file for
  // PackUsageStatistics to pack.
  fs::remove(IniPath(), ec);
  RunState& r = Run();
  const int64_t now = Now();
  platform::IniFile ini;
  // Held from here to the clearing at the end. An event recorded by another thread meanwhile waits
  // and lands in the emptied lists, instead of being cleared without having been merged.
  std::lock_guard lock(r.mutex);
  const Archive archive = ReadArchivedIni(&ini);
  if (archive == Archive::kUnreadable) return;
  if (archive != Archive::kRead) {
    // Nothing to merge into: the next exit finds the sessions at least.
    (void)ini.Set(kSessions, "StartSessionFirst", r.firstSession.empty() ? TimeText(now) : r.firstSession);
    (void)ini.Set(kSessions, "StartSession", TimeText(now));
    (void)SaveIni(ini);
    // Events and counters stay in memory here, so a later merge in the same run can still add them
    // once an archive exists.
    return;
  }
  (void)ini.Set(kSessions, "EndSession", TimeText(now));
  SetCount(&ini, kSessions, "EndCount", Count(ini, kSessions, "EndCount") + 1);
  for (int l = 0; l < kLists; ++l) {
    // Each entry adds one to what the ini holds by then: a key stored as 4 and recorded three
    // times ends at 7.
    for (const std::string& key : r.events[static_cast<size_t>(l)])
      SetCount(&ini, kListSections[static_cast<size_t>(l)], key, Count(ini, kListSections[static_cast<size_t>(l)], key) + 1);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d x %d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  (void)ini.Set(kSessions, "ScreenRes", text);
  // A clock set back during the run gives 0 and not a negative time. 3725 seconds become
  // "01:02:05"; from 100 hours on the first field grows wider.
  const int64_t open = std::max<int64_t>(0, now - r.started);
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", static_cast<long>(open / 3600), static_cast<long>(open / 60 % 60),
                static_cast<long>(open % 60));
  (void)ini.Set(kSessions, "ProgramOpenTime", text);
  // Capped because the format takes an int. The value replaces the stored one and is not summed,
  // so it covers this run only.
  std::snprintf(text, sizeof text, "%d MB", static_cast<int>(std::min<int64_t>(r.exportedMegabytes, INT32_MAX)));
  (void)ini.Set(kSessions, "ExportedFileSize", text);
  for (size_t i = 0; i < r.counters.size(); ++i) {
    // Unused counters are skipped, so no zero keys are added for them.
    if (r.counters[i] <= 0) continue;
    const CounterKey& k = kCounterKeys[i];
    SetCount(&ini, k.section, k.key, Count(ini, k.section, k.key) + std::min(r.counters[i], kLargestCount));
  }
  // A missing key counts as 0, and the test includes equality, so a run without any arrangement
  // still writes "0" the first time.
  if (r.largestArrangement >= Count(ini, "MODULES", "MaxObjectsInVIP"))
    SetCount(&ini, "MODULES", "MaxObjectsInVIP", r.largestArrangement);
  // After a failed save the run's events and counters are kept, and a later merge can try them
  // again.
  if (!SaveIni(ini)) return;
  // Merged once: a later merge of the same run (the update command, then
  // the exit) adds only what came after.
  for (auto& list : r.events) list.clear();
  // The largest arrangement and the exported megabytes need no clearing: one is merged as a
  // maximum and the other overwritten, so merging them twice changes nothing.
  r.counters.fill(0);
}

void RunAutoUpdate() {
  // Counted before the merge, so the saved statistics already include this call. Packing with
  // false leaves "crm.ini" beside the archive.
  CountUsage(UsageCounter::kRunAutoUpdate);
  WriteUsageStatistics();
  PackUsageStatistics(false);
  // The update object's own report of a library it cannot find.
  (void)ShowMessageText("Could not locate QvAutoUpdate.dll", MB_OK | MB_ICONEXCLAMATION);
}

std::string GetProductVersionString(const std::string& key) {
  return key == "ProductVersion" ? std::string(ui::ProgramVersion()) : std::string();
}

void ResetUsageStatisticsRun(int64_t now) {
  RunState& r = Run();
  std::lock_guard lock(r.mutex);
  for (auto& list : r.events) list.clear();
  r.counters.fill(0);
  r.largestArrangement = 0;
  r.exportedMegabytes = 0;
  r.firstSession.clear();
  r.fixedNow = now;
  r.started = now != 0 ? now : static_cast<int64_t>(std::time(nullptr));
}

// Leaves `started` alone, unlike the reset, so a test can let time pass: a reset to 1000 and then
// a clock of 4725 give an open time of "01:02:05".
void SetUsageStatisticsClock(int64_t now) {
  RunState& r = Run();
  std::lock_guard lock(r.mutex);
  r.fixedNow = now;
}

}  // namespace rx
