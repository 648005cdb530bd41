/*
 * Creates and frees the engine's one base record with its pools, lists and first pages, sets the
 * program's folders and defaults, and turns markers into a project's selected range.
 * InitSystemBase and ApplyProgramIni may run in either order: what the ini gave before the record
 * exists waits in this file's globals, and g_iniReadBeforeBase keeps the creation from overwriting
 * it. The marker functions look up an entry by name and leave the change of the selection to
 * SetRangeFromMarker.
 */
#include "engine/storage/systembase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/memory.h"
#include "engine/services/project_engine.h"
#include "engine/playback/dither.h"
#include "engine/services/storage_recentfolders.h"
#include "engine/services/strings.h"
#include "engine/storage/filenames.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/registered_program.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "engine/project/ranges.h"

namespace rx {

SystemBase* SysBase = nullptr;

namespace {
ProgramFolders g_folders;
ProgramDefaults g_defaults;
int32_t g_pageLimit = 8;
// The program reads its ini before the engine's record exists; the record
// then starts from what was read rather than from the creation defaults.
bool g_iniReadBeforeBase = false;

std::string WithSlash(std::string s) {
  AppendBackslash(s);
  return s;
}
}  // namespace

ProgramFolders& GetProgramFolders() { return g_folders; }
ProgramDefaults& GetProgramDefaults() { return g_defaults; }

// The record's value counts once the record exists; until then the global stands in, and it later
// seeds the record.
int32_t GetPageLimit() { return SysBase != nullptr ? SysBase->sb_PageLimit : g_pageLimit; }

void SetPageLimit(int32_t limit) {
  if (limit < 1) limit = 1;
  g_pageLimit = limit;
  if (SysBase != nullptr) SysBase->sb_PageLimit = limit;
}

// Returns 0 when the record or one of the first two pages cannot be made. In the second case
// SysBase is already set, so FreeSystemBase can release what was built.
int InitSystemBase() {
  SysBase = nullptr;
  auto* sb = AllocRecord<SystemBase>(mem::kSystemBase);
  if (sb == nullptr) return 0;
  InitRecordPools(&sb->sb_Pools);
  ListInitLocked(&sb->sb_Projekts, &sb->sb_ProjektCount, kListIndexLists);
  ListInitLocked(&sb->sb_PLProjekts, &sb->sb_PLProjektCount, kListIndexLists);
  ListInitLocked(&sb->sb_Pages, &sb->sb_PageCount, kListIndexLists);
  ListInitLocked(&sb->sb_OutputEvents, &sb->sb_OutputEventCount, kListIndexLists);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      ListInitLocked(&sb->sb_PeakLists[i][j], &sb->sb_PeakListCounts[i][j], kListIndexLists);
    }
  }
  if (!g_iniReadBeforeBase) g_pageLimit = 8;
  sb->sb_PageLimit = g_pageLimit;
  sb->sb_PageClock = 0;
  sb->sb_CountWord = 15;
  // Set only after lists, counters and page limit are ready, because other functions use the
  // record as soon as this pointer is not null.
  SysBase = sb;
  SetActivePools(&sb->sb_Pools);
  SetOpenWaveProjektList(&sb->sb_Projekts);

  // Folders.
  const std::string data = WithSlash(platform::DataFolder());
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  g_folders.temp = WithSlash((tmp != nullptr && *tmp != '\0') ? tmp : "/tmp");
  g_folders.audio = data + "Audio/";
  g_folders.record = g_folders.import = g_folders.exportFolder = g_folders.audio;
  g_folders.extra1 = g_folders.extra2 = g_folders.audio;
  std::string projectFiles = ResString(1080, "");
  if (projectFiles.empty()) projectFiles = "Audio/ProjectFiles/";
  // The resource text may use backslashes; they are turned before the text is joined to the data
  // folder.
  for (char& c : projectFiles) {
    if (c == '\\') c = '/';
  }
  g_folders.projectFiles = WithSlash(data + projectFiles);
  g_folders.ftp = data + "Audio/FTP/";
  g_folders.ramProjects = data + "RAP/";
  // Program paths read from the ini before the base was made stay.
  if (!g_iniReadBeforeBase) {
    g_folders.discwave = data + "discwave/discwave_SE";
    g_folders.ac3Encoder.clear();
    g_folders.videoProgram.clear();
    // The newest edition of the video program that is installed.
    for (const char* key : {"kestrova_2005_2006_pro", "kestrova_2005_2006_plus", "kestrova_2005_2006",
                            "kestrova_2004_2005", "kestrova_2004_plus", "kestrova_2004"}) {
      // The first key that yields a path ends the search, so the keys must stay ordered from
      // newest to oldest. With no hit the path stays empty.
      g_folders.videoProgram = FindRegisteredProgram(key);
      if (!g_folders.videoProgram.empty()) break;
    }
  }

  // The first two pages.
  if (NewPageEntry(false) == nullptr || NewPageEntry(false) == nullptr) return 0;

  if (!g_iniReadBeforeBase) g_defaults = ProgramDefaults{};
  // The early ini values are used up here: a record created after a later FreeSystemBase starts
  // from the defaults, unless the ini is read again before it.
  g_iniReadBeforeBase = false;
  SetDisplayDefaults();
  return 1;
}

namespace {
// A static inside a function is built at its first use, so a handler can be registered even during
// the start-up of other static objects.
std::function<void()>& DisplayDefaultsHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void SetDisplayDefaultsHandler(std::function<void()> handler) { DisplayDefaultsHandler() = std::move(handler); }

void SetDisplayDefaults() {
  if (const auto& handler = DisplayDefaultsHandler()) handler();
}

void FreeSystemBase() {
  if (SysBase == nullptr) return;
  // Each page leaves the list before it is freed, so the list never holds a freed entry.
  while (ListNode* n = ListRemHeadLocked(&SysBase->sb_Pages, &SysBase->sb_PageCount,
                                         kListIndexLists)) {
    FreePageEntry(reinterpret_cast<PageEntry*>(n));
  }
  // The project list and the pools lie inside the record, so the pointers given out by
  // InitSystemBase are withdrawn before the memory goes.
  SetOpenWaveProjektList(nullptr);
  SetActivePools(nullptr);
  ReleaseRecordPools(&SysBase->sb_Pools);
  FreeRecord(SysBase, mem::kSystemBase);
  SysBase = nullptr;
}

// A key missing from the ini leaves the current setting as it is, except the page limit, which
// falls back to 15.
void ApplyProgramIni(const std::string& iniPath) {
  platform::IniFile ini;
  ini.Load(iniPath);
  int limit = ini.GetInt("Special", "MaxBlockNumber", 15);
  // Fewer than two pages cannot hold a copy between two blocks; more than
  // 4096 (1 GiB, twice that when forced) would starve the rest of the program.
  if (limit < 2) limit = 2;
  if (limit > 4096) limit = 4096;
  g_defaults.maxBlockNumber = limit;
  // Reaches the record as well if it exists. SetPageLimit itself accepts 1; the stricter lower
  // bound of 2 applies to the ini value.
  SetPageLimit(limit);
  g_defaults.ditherFlags = ini.GetInt("Sync", "DitherFlags", g_defaults.ditherFlags);
  // Read as text because the value may have a fraction, and so that an empty entry can be told
  // from a zero.
  const std::string bits = ini.GetString("Sync", "DitherBits", "");
  if (!bits.empty()) g_defaults.ditherBits = std::atof(bits.c_str());
  g_defaults.cacheReadPageReserve =
      ini.GetInt("Factors", "CacheReadPageReserve", g_defaults.cacheReadPageReserve);
  for (auto [key, path] : {std::pair{"discwavePath", &g_folders.discwave}, std::pair{"AC3EncoderPath", &g_folders.ac3Encoder},
                            std::pair{"KestrovaPath", &g_folders.videoProgram}}) {
    // Paths typed in the other platform's form still name the file.
    std::string value = ini.GetString("Paths", key, *path);
    for (char& ch : value)
      if (ch == '\\') ch = '/';
    *path = value;
  }
  SetDitherSettings({static_cast<float>(g_defaults.ditherBits), g_defaults.ditherFlags});
  SetupDitherNoise();
  ReadRecentFolders(iniPath);
  // With a record already there its values have been updated directly, and a later creation must
  // not mistake them for an early read.
  if (SysBase == nullptr) g_iniReadBeforeBase = true;
}

// Takes the length and channels of the entry but keeps the project's present left edge; a caller
// that wants the range to start at the entry sets ri_Left first. With the left edge at 1000, an
// entry from 5000 to 8000 gives a right edge of 4000, or 3500 in a project of that length.
void SetRangeFromMarker(ProjektInfo* project, const MarkerListEntry* entry) {
  if (project == nullptr || entry == nullptr) return;
  RangeInfo r = project->pi_RangeInfo;
  // An entry with this bit leaves both edges alone and changes only the channels.
  if (!(entry->ml_TypeBits & 0x40)) {
    r.ri_Right = r.ri_Left + (entry->ml_End - entry->ml_Position);
    if (r.ri_Right > project->pi_Length) r.ri_Right = project->pi_Length;
  }
  r.ri_StartChannel = entry->ml_StartChannel;
  r.ri_EndChannel = entry->ml_EndChannel;
  // Both channels at -1 stand for every channel: with a pi_Mode of 8 the range covers 0 to 7. A
  // single -1 is passed on unchanged.
  if (r.ri_StartChannel == -1 && r.ri_EndChannel == -1) {
    // pi_Mode is the counter of the sample list.
    r.ri_StartChannel = 0;
    r.ri_EndChannel = project->pi_Mode - 1;
  }
  ApplyRangeSelection(project, r, 0);
  RestartPlaybackAtCursor(project, 0);
  if (SysBase != nullptr) SysBase->sb_CurrentProjekt = project;
  project->pi_CurrentMarker = nullptr;
}

void SetRangeFromMarkerCopy(ProjektInfo* project, const MarkerListEntry* entry) {
  SetRangeFromMarker(project, entry);
}

// The number 3 looks for an entry named exactly "F3", case included; the first match wins. False
// means that no entry has the name, and the selection is then untouched.
bool SelectNamedIndexRange(ProjektInfo* project, long number) {
  if (project == nullptr) return false;
  char name[32];
  std::snprintf(name, sizeof name, "F%ld", number);
  for (MarkerListEntry* r = ListFirstAs<MarkerListEntry>(&project->pi_Ranges); r; r = ListNextAs(r)) {
    if (r->ml_Name == nullptr || std::strcmp(r->ml_Name, name) != 0) continue;
    // The marked range takes the entry's length from where the entry starts.
    project->pi_RangeInfo.ri_Left = r->ml_Position;
    SetRangeFromMarker(project, r);
    project->pi_CurrentRangeEntry = r;
    return true;
  }
  return false;
}

// Searches the marker lists one after the other and stops at the first match. Unlike
// SelectNamedIndexRange it does not move ri_Left, so the marker's length is laid off from the
// present left edge.
bool SelectIndexMarkerRange(ProjektInfo* project, long number) {
  if (project == nullptr) return false;
  char name[32];
  std::snprintf(name, sizeof name, "F%ld", number);
  for (const ListHeader& list : project->pi_Markers) {
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&list); m; m = ListNextAs(m)) {
      if (m->ml_Name != nullptr && std::strcmp(m->ml_Name, name) == 0) {
        SetRangeFromMarker(project, m);
        return true;
      }
    }
  }
  return false;
}

}  // namespace rx
