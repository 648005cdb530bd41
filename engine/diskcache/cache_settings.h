#pragma once
// The buffer and cache settings the cache dialog edits: the cache memory
// table and its start-up defaults, the step rules of the buffer sizes, and
// the two preset files, buffer set-ups (".bfs") and plug-in buffer set-ups
// (".dxs"), ini files with one section "Buffer".
//
// User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

// ---- cache memory ------------------------------------------------------------------
inline constexpr int kCacheMemoryEntries = 14;
// MB per index; index 0 stands for "cache off".
inline constexpr int kCacheMemoryMb[kCacheMemoryEntries] = {2, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192};

// The memory indices of the cache for 8, 16, 32 and 64 tracks ("Factors"
// "CacheMem8Tracks" ..), only shown, edited and stored: the cache sizes
// itself from its caching time.
struct CacheMemorySettings {
  int memLimit = 14;  // the first index whose size reaches half the memory; 14 for none
  int mem8Tracks = 1;
  int mem16Tracks = 8;
  int mem32Tracks = 10;
  int mem64Tracks = 12;
};
CacheMemorySettings& GetCacheMemorySettings();
// Start-up defaults from the physical memory (bytes): memLimit is the first
// index whose size is at least (memory + memory / 128) / 2 MB, the track
// values 1, memLimit - 6, - 4 and - 2 (not below 0).
void InitCacheMemoryDefaults(uint64_t physicalBytes);
// The same from the memory of this machine.
void InitCacheMemoryDefaults();
// Reads the four "Factors" keys of the program ini over the defaults.
void ReadCacheMemorySettings(const std::string& programIni);
// Writes those of the four keys whose values the run changed (the cache
// dialog's - and + buttons) since they were read; false when a write failed.
bool WriteCacheMemorySettings(const std::string& programIni);
// The highest index the values may take: min(memLimit, 13).
[[nodiscard]] int CacheMemoryTop();
// "cache off" for index 0, "%d MB" otherwise.
[[nodiscard]] std::string CacheMemoryText(int index);
// One step of a value's - or + button, kept within 0 .. CacheMemoryTop().
[[nodiscard]] int StepCacheMemory(int index, int direction);

// ---- buffer sizes ------------------------------------------------------------------
inline constexpr int kBufferStepEntries = 15;
// The sizes the step buttons of "TestBuffer" and "StudioBuffer" move over,
// largest first: with "Setup" "OldVIPBufferAlignment" the decimal series
// 256000 .. 16, otherwise the powers of two 262144 .. 16.
[[nodiscard]] const int* BufferStepTable(bool oldAlignment);
// Whether the program ini asks for the old series.
[[nodiscard]] bool UseOldBufferAlignment(const std::string& programIni);
// The next smaller entry (only while the value is above 15) and the next
// larger one (only while it is at most 131072); otherwise the value stays.
[[nodiscard]] int StepBufferDown(int value, const int* table);
[[nodiscard]] int StepBufferUp(int value, const int* table);
// "BufferNumber": -1 while above 2, +1 while at most 8.
[[nodiscard]] int StepBufferNumber(int value, int direction);
// "RealTimeBufferSize": halved while above 4095, doubled while at most 16738.
[[nodiscard]] int StepRealTimeBuffer(int value, int direction);

// The combos of the caching and preloading time: the value of an item, and
// the item that shows a value.
[[nodiscard]] int CachingTimeOfItem(int item);
[[nodiscard]] int CachingTimeItem(int seconds);
[[nodiscard]] int PreloadingTimeOfItem(int item);
[[nodiscard]] int PreloadingTimeItem(int percent);

// ---- the dialog's edit fields and the plug-in buffer options ------------------------
// Options 10 to 13 of the option table: the buffer sizes of the plug-in
// hosts.
struct PluginBufferSettings {
  int vstAutoBufferSize = 256;     // option 11 "VSTAutoBufferSize"
  int vstMaxBufferSize = 0;        // option 10 "VSTMaxBufferSize"
  int directXMaxBufferSize = 0;    // option 12 "DirectXMaxBufferSize"
  int directXStartBufferSize = 0;  // option 13 "DirectXStartBufferSize"
};
PluginBufferSettings& GetPluginBufferSettings();

// What the dialog's eight edits hold; applied together on OK.
struct CacheDialogFields {
  int automationSize = 256;     // 32 .. 1024
  int vstBuffer = 0;            // -1 .. 128000
  int directXBuffer = 0;        // -1 .. 128000
  int directXBuffer2 = 0;       // -1 .. 128000
  int testBuffer = 0;           // 16 .. 262144
  int studioBuffer = 0;         // 16 .. 26214400
  int bufferNumber = 0;         // 2 .. 9
  int realTimeBufferSize = 0;   // any
};
// The fields from the settings in force.
[[nodiscard]] CacheDialogFields TakeCacheDialogFields();
// The reset button: the plug-in fields to 256, 0, 0, 125 and the buffer
// fields to the settings in force.
[[nodiscard]] CacheDialogFields ResetCacheDialogFields();
// OK: every field within its range, or false with the first field outside
// named in `error` and nothing changed; then the plug-in options and the
// transport's four buffer settings take the fields.
[[nodiscard]] bool ApplyCacheDialogFields(const CacheDialogFields& fields, std::string* error = nullptr);

// ---- presets -----------------------------------------------------------------------
inline constexpr const char* kBufferPresetExtension = ".bfs";
inline constexpr const char* kDxPresetExtension = ".dxs";

// A buffer set-up (".bfs"); a key missing from the file takes the default.
struct BufferPreset {
  int realTimeBufferSize = 8000;       // "RealTimeBufferSize"
  int testBuffer = 4000;               // "TestBuffer"
  int studioBuffer = 8000;             // "StudioBuffer"
  int bufferNumber = 4;                // "BufferNumber"
  bool cacheNoOptimizePlayStart = false;  // "CacheNoOptimizePlayStart" ("Flags2" 0x10000)
  bool deactivateCache = false;        // "DeactivateZezozozozo" ("Flags6" 0x10000000)
  int preloadingTime = 0;              // "PreloadingTime", percent; -1 none
  int cachingTime = 6;                 // "CachingTime", seconds
  bool operator==(const BufferPreset&) const = default;
};
// A plug-in buffer set-up (".dxs").
struct DxPreset {
  int automationSize = 8000;  // "AutomationSize"
  int vstBuffer = 4000;       // "VSTBuffer"
  int directXBuffer = 8000;   // "DirectXBuffer"
  int directXBuffer2 = 4;     // "DirectXBuffer2"
  bool operator==(const DxPreset&) const = default;
};

// The file of a preset chosen in a combo: the bare name (no folder part, no
// "..": empty result otherwise) with the extension in the root preset
// folder. The blank entry " " names a file only when one of that name exists.
[[nodiscard]] std::string CachePresetPath(const std::string& name, const char* extension);

// Read a preset. False with `error` set, and `preset` untouched, when the
// file is missing or cannot be read, is not an ini text with a "Buffer"
// section, or a value is not a whole number or out of its range (caching
// time 1 .. 60 s, preloading -1 .. 100 %).
[[nodiscard]] bool ReadBufferPreset(const std::string& path, BufferPreset* preset, std::string* error = nullptr);
[[nodiscard]] bool ReadDxPreset(const std::string& path, DxPreset* preset, std::string* error = nullptr);
// Write a preset, the extension forced onto the name, replacing an older
// file whole; false with `error` when it cannot be written.
[[nodiscard]] bool WriteBufferPreset(const std::string& path, const BufferPreset& preset, std::string* error = nullptr);
[[nodiscard]] bool WriteDxPreset(const std::string& path, const DxPreset& preset, std::string* error = nullptr);

// The dialog's load buttons: a buffer set-up fills the four buffer fields
// and sets the cache options at once (no-optimise, deactivated, preloading
// and caching time); a plug-in set-up fills the four plug-in fields. On
// failure nothing changes.
[[nodiscard]] bool LoadBufferPreset(const std::string& path, CacheDialogFields* fields, std::string* error = nullptr);
[[nodiscard]] bool LoadDxPreset(const std::string& path, CacheDialogFields* fields, std::string* error = nullptr);
// The save buttons: a preset from the fields and the cache options in force.
[[nodiscard]] BufferPreset BufferPresetFromFields(const CacheDialogFields& fields);
[[nodiscard]] DxPreset DxPresetFromFields(const CacheDialogFields& fields);

}  // namespace rx
