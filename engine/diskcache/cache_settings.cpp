/*
 * Keeps the cache memory and plug-in buffer settings and moves buffer values between the live
 * settings, the dialog's fields and preset files. The dialog works on a copy:
 * TakeCacheDialogFields fills it, presets load into it, and ApplyCacheDialogFields checks it
 * before writing it back. The disk cache values of a buffer preset bypass that copy and go
 * straight to the live settings. Cache memory sizes are table indices, set by
 * InitCacheMemoryDefaults first, then read from the program's ini, and written back only where
 * they changed. The settings are shared objects handed out by reference, with no locking here.
 */
#include "engine/diskcache/cache_settings.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/diskcache/read_ahead_cache.h"
#include "engine/playback/transport.h"
#include "engine/services/edit_presetmenu.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

constexpr const char* kSection = "Buffer";
// A preset is a handful of lines; a file far larger is something else.
constexpr int64_t kMaxPresetBytes = 64 * 1024;

// Both tables must stay in descending order, since the step functions find the neighbour of a
// value by its index. They differ only above 128.
constexpr int kDecimalSteps[kBufferStepEntries] = {256000, 128000, 64000, 32000, 16000, 8000, 4000, 2000,
                                                   1000,   500,    250,   128,   64,    32,   16};
constexpr int kBinarySteps[kBufferStepEntries] = {262144, 131072, 65536, 32768, 16384, 8192, 4096, 2048,
                                                  1024,   512,    256,   128,   64,    32,    16};
// Seconds, indexed by combo item. The order must ascend for CachingTimeItem to find the first
// entry that is long enough.
constexpr int kCachingTimes[] = {2, 4, 6, 8, 10, 15, 20};
// Percentages by combo item; item 0 stands for every negative value.
constexpr int kPreloadingTimes[] = {-1, 0, 25, 50, 75, 100};

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

bool EndsWithNoCase(const std::string& text, std::string_view tail) {
  // Without the length test, the start of the comparison would lie before the beginning of a short
  // text.
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

// An extension already there in other letter case is kept, not doubled.
std::string WithExtension(const std::string& path, const char* extension) {
  return EndsWithNoCase(path, extension) ? path : path + extension;
}

// The values of a preset's keys: the default for a missing key; the first
// value that is not a whole number or lies outside its range ends the
// reading with its reason in `error`.
class PresetValues {
 public:
  // Holds references to the ini and the path, so both must outlive this object.
  PresetValues(const platform::IniFile& ini, const std::string& path, std::string* error)
      : ini_(ini), path_(path), error_(error) {}
  int Number(const char* key, int def, int lo = INT32_MIN, int hi = INT32_MAX) {
    // After the first failure each later call returns its default, so the first reason stays in
    // the error text and callers need to test ok() only once, at the end.
    if (!ok_) return def;
    const std::optional<std::string> text = ini_.Get(kSection, key);
    if (!text) return def;
    std::string_view v = *text;
    // from_chars takes a minus sign but no plus sign.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    int value = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), value);
    // The end pointer must reach the end of the text, or "12abc" would count as 12. A number too
    // large for an int fails through the error code.
    if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size()) {
      return Fail(std::string("the value of \"") + key + "\" is not a whole number", def);
    }
    if (value < lo || value > hi) {
      return Fail("\"" + std::string(key) + "\" " + std::to_string(value) + " is outside " + std::to_string(lo) +
                      " .. " + std::to_string(hi),
                  def);
    }
    return value;
  }
  bool ok() const { return ok_; }

 private:
  int Fail(const std::string& why, int def) {
    ok_ = false;
    SetError(error_, "\"" + path_ + "\": " + why);
    return def;
  }
  const platform::IniFile& ini_;
  const std::string& path_;
  std::string* error_;
  bool ok_ = true;
};

// Loads a preset file as an ini text with a "Buffer" section.
bool LoadPresetIni(const std::string& path, platform::IniFile* ini, std::string* error) {
  std::string bytes;
  if (!platform::ReadSmallTextFile(path, kMaxPresetBytes, bytes, error)) return false;
  ini->Parse(bytes);
  if (!ini->HasSection(kSection)) {
    SetError(error, "\"" + path + "\" is not a buffer set-up (no [Buffer] section)");
    return false;
  }
  return true;
}

bool SavePresetIni(const std::string& path, const std::vector<std::pair<const char*, std::string>>& values,
                   std::string* error) {
  platform::IniFile ini;
  // Other sections of an existing file stay, as with the profile calls.
  if (!ini.Load(path)) {
    // Leaving here keeps a file that could not be read from being overwritten with the preset's
    // keys alone.
    SetError(error, "cannot read \"" + path + "\"");
    return false;
  }
  for (const auto& [key, value] : values) ini.Set(kSection, key, value);
  if (!ini.SaveAs(path)) {
    SetError(error, "cannot write \"" + path + "\"");
    return false;
  }
  return true;
}

// The preset folder is where the combos list presets; a missing one is made
// before a save into it.
void EnsureFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A bare file name or a file directly under the root has no folder to make. The result is not
  // looked at; the save that follows reports a path it cannot write.
  if (slash != std::string::npos && slash > 0) platform::CreateFolderTree(path.substr(0, slash));
}

}  // namespace

// ---- cache memory ----------------------------------------------------------------------

CacheMemorySettings& GetCacheMemorySettings() {
  static CacheMemorySettings s;
  return s;
}

void InitCacheMemoryDefaults(uint64_t physicalBytes) {
  // A shift by 21 halves the bytes and turns them into megabytes, after 1/128 is added. For 8 GiB
  // that is 4096 + 32 = 4128.
  const uint64_t half = (physicalBytes + physicalBytes / 128) >> 21;
  // Stays one past the last index when no entry reaches half the memory; CacheMemoryTop brings it
  // back into the table. With 0 bytes the first entry already matches and the limit is 0.
  int limit = kCacheMemoryEntries;
  for (int i = 0; i < kCacheMemoryEntries; ++i) {
    if (static_cast<uint64_t>(kCacheMemoryMb[i]) >= half) {
      limit = i;
      break;
    }
  }
  CacheMemorySettings& s = GetCacheMemorySettings();
  s.memLimit = limit;
  s.mem8Tracks = 1;
  // More tracks get a larger share, two table steps apart: a limit of 9 gives 3, 5 and 7. Small
  // limits are held at 0, which means cache off.
  s.mem16Tracks = std::max(limit - 6, 0);
  s.mem32Tracks = std::max(limit - 4, 0);
  s.mem64Tracks = std::max(limit - 2, 0);
}

void InitCacheMemoryDefaults() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 for a value it cannot tell, which must not reach the unsigned product. Both
  // factors are widened first, so the product is formed in 64 bits.
  InitCacheMemoryDefaults(pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                                                    : 0);
}

namespace {
// The values as the start left them: the exit writes only what the run changed.
CacheMemorySettings& CacheMemoryAsRead() {
  static CacheMemorySettings s;
  return s;
}
// In the same order as CacheMemoryValues; the two are paired by index.
constexpr const char* kCacheMemoryKeys[4] = {"CacheMem8Tracks", "CacheMem16Tracks", "CacheMem32Tracks",
                                             "CacheMem64Tracks"};
// Pointers into `s`, so that reading, comparing and writing can loop over the same four fields.
std::array<int*, 4> CacheMemoryValues(CacheMemorySettings& s) {
  return {&s.mem8Tracks, &s.mem16Tracks, &s.mem32Tracks, &s.mem64Tracks};
}
}  // namespace

void ReadCacheMemorySettings(const std::string& programIni) {
  platform::IniFile ini;
  ini.Load(programIni);
  // The current values serve as defaults for missing keys, so InitCacheMemoryDefaults has to run
  // before this.
  CacheMemorySettings& s = GetCacheMemorySettings();
  // The values index the memory table.
  const std::array<int*, 4> values = CacheMemoryValues(s);
  for (size_t i = 0; i < values.size(); ++i) {
    *values[i] = std::clamp(ini.GetInt("Factors", kCacheMemoryKeys[i], *values[i]), 0, kCacheMemoryEntries - 1);
  }
  // Copied after clamping: a value the clamp corrected counts as unchanged and is not written back
  // by itself.
  CacheMemoryAsRead() = s;
}

bool WriteCacheMemorySettings(const std::string& programIni) {
  CacheMemorySettings& s = GetCacheMemorySettings();
  const std::array<int*, 4> values = CacheMemoryValues(s);
  const std::array<int*, 4> read = CacheMemoryValues(CacheMemoryAsRead());
  bool written = true;
  for (size_t i = 0; i < values.size(); ++i) {
    // The write stands before `&& written`, so one failed key does not keep the later ones from
    // being written.
    if (*values[i] != *read[i]) written = platform::WriteProfileInt(programIni, "Factors", kCacheMemoryKeys[i], *values[i]) && written;
  }
  return written;
}

int CacheMemoryTop() { return std::clamp(GetCacheMemorySettings().memLimit, 0, kCacheMemoryEntries - 1); }

std::string CacheMemoryText(int index) {
  if (index <= 0) return "cache off";
  char text[32];
  // An index past the table shows the last entry.
  std::snprintf(text, sizeof text, "%d MB", kCacheMemoryMb[std::min(index, kCacheMemoryEntries - 1)]);
  return text;
}

int StepCacheMemory(int index, int direction) {
  // A direction of 0 steps up, as in the other step functions here. An index above the top comes
  // down to it, even on a step up.
  return std::clamp(index + (direction < 0 ? -1 : 1), 0, CacheMemoryTop());
}

// ---- buffer sizes ------------------------------------------------------------------------

const int* BufferStepTable(bool oldAlignment) { return oldAlignment ? kDecimalSteps : kBinarySteps; }

bool UseOldBufferAlignment(const std::string& programIni) {
  return platform::GetProfileInt(programIni, "Setup", "OldVIPBufferAlignment", 0) != 0;
}

// Finds the smallest entry not below the value and returns the one after it: in the binary table
// both 1024 and 1000 give 512. Values up to 15 stay as they are.
int StepBufferDown(int value, const int* t) {
  if (value <= 15) return value;
  int n = -1;
  for (int i = 0; i < kBufferStepEntries; ++i) {
    if (t[i] >= value) n = i;
  }
  // The min keeps the index inside the table, so 16 stays 16. A value above the whole table leaves
  // n at -1 and gets the first entry.
  return t[std::min(n, kBufferStepEntries - 2) + 1];
}

// Finds the largest entry not above the value and returns the one before it: in the binary table
// 1000 finds 512 and gives 1024. A value below 16 leaves i past the end and gets 16.
int StepBufferUp(int value, const int* t) {
  if (value > 131072) return value;
  int i = kBufferStepEntries;
  for (int k = kBufferStepEntries - 1; k >= 0; --k) {
    if (t[k] <= value) i = k;
  }
  // Every table starts above 131072, so i is at least 1 here.
  return t[std::max(i, 1) - 1];
}

// Steps within 2 .. 9, the range ApplyCacheDialogFields accepts. A value already outside is not
// pulled in when stepped further outward.
int StepBufferNumber(int value, int direction) {
  if (direction < 0) return value > 2 ? value - 1 : value;
  return value <= 8 ? value + 1 : value;
}

int StepRealTimeBuffer(int value, int direction) {
  // Halving needs at least 4096, so 4096 gives 2048 and stops there. Smaller sizes can only be
  // typed or come from a preset.
  if (direction < 0) return value > 4095 ? value / 2 : value;
  return value <= 16738 ? value * 2 : value;
}

int CachingTimeOfItem(int item) {
  return item >= 0 && item < static_cast<int>(std::size(kCachingTimes)) ? kCachingTimes[item] : kCachingTimes[0];
}

// Rounds up to the next listed time: 5 seconds select item 2, which is 6 seconds. Above 20 the
// result is item 0.
int CachingTimeItem(int seconds) {
  if (seconds < 3) return 0;
  for (int i = 1; i < static_cast<int>(std::size(kCachingTimes)); ++i) {
    if (seconds <= kCachingTimes[i]) return i;
  }
  return 0;
}

int PreloadingTimeOfItem(int item) {
  return item >= 0 && item < static_cast<int>(std::size(kPreloadingTimes)) ? kPreloadingTimes[item]
                                                                            : kPreloadingTimes[0];
}

// Rounds up like CachingTimeItem: 30 percent select item 3, which is 50. Zero is an item of its
// own, apart from the negative one.
int PreloadingTimeItem(int percent) {
  if (percent < 0) return 0;
  for (int i = 1; i < static_cast<int>(std::size(kPreloadingTimes)); ++i) {
    if (percent <= kPreloadingTimes[i]) return i;
  }
  return 0;
}

// ---- dialog fields ---------------------------------------------------------------------------

PluginBufferSettings& GetPluginBufferSettings() {
  static PluginBufferSettings s;
  return s;
}

// Returns a copy, so edits in the dialog leave playback and plug-in settings alone until they are
// applied.
CacheDialogFields TakeCacheDialogFields() {
  const TransportSettings& t = GetTransportSettings();
  const PluginBufferSettings& p = GetPluginBufferSettings();
  CacheDialogFields f;
  f.automationSize = p.vstAutoBufferSize;
  f.vstBuffer = p.vstMaxBufferSize;
  f.directXBuffer = p.directXMaxBufferSize;
  f.directXBuffer2 = p.directXStartBufferSize;
  f.testBuffer = t.testBuffer;
  f.studioBuffer = t.studioBuffer;
  f.bufferNumber = t.bufferNumber;
  f.realTimeBufferSize = t.realTimeBufferSize;
  return f;
}

CacheDialogFields ResetCacheDialogFields() {
  // Starting from the live settings means that only the four plug-in fields get fixed defaults.
  // The test, studio and real-time buffers and the buffer number return to their live values,
  // dropping edits not yet applied.
  CacheDialogFields f = TakeCacheDialogFields();
  f.automationSize = 256;
  f.vstBuffer = 0;
  f.directXBuffer = 0;
  f.directXBuffer2 = 125;
  return f;
}

bool ApplyCacheDialogFields(const CacheDialogFields& f, std::string* error) {
  struct Check {
    const char* name;
    int value, lo, hi;
  };
  // The real-time buffer had no range in the dialog; below 16 frames the
  // device would call back faster than any refill, so it gets the smallest
  // step as its floor and the studio buffer's ceiling.
  const Check checks[] = {
      {"AutomationSize", f.automationSize, 32, 1024},   {"VSTBuffer", f.vstBuffer, -1, 128000},
      {"DirectXBuffer", f.directXBuffer, -1, 128000},   {"DirectXBuffer2", f.directXBuffer2, -1, 128000},
      {"TestBuffer", f.testBuffer, 16, 262144},         {"StudioBuffer", f.studioBuffer, 16, 26214400},
      {"BufferNumber", f.bufferNumber, 2, 9},           {"RealTimeBufferSize", f.realTimeBufferSize, 16, 26214400},
  };
  // All fields are checked before the first one is stored, so a refused set leaves every live
  // setting as it was. Only the first field out of range is reported.
  for (const Check& c : checks) {
    if (c.value < c.lo || c.value > c.hi) {
      SetError(error, std::string(c.name) + ": please enter an integer between " + std::to_string(c.lo) + " and " +
                          std::to_string(c.hi) + ".");
      return false;
    }
  }
  PluginBufferSettings& p = GetPluginBufferSettings();
  p.vstAutoBufferSize = f.automationSize;
  p.vstMaxBufferSize = f.vstBuffer;
  p.directXMaxBufferSize = f.directXBuffer;
  p.directXStartBufferSize = f.directXBuffer2;
  TransportSettings& t = GetTransportSettings();
  t.testBuffer = f.testBuffer;
  t.studioBuffer = f.studioBuffer;
  t.bufferNumber = f.bufferNumber;
  t.realTimeBufferSize = f.realTimeBufferSize;
  return true;
}

// ---- presets ---------------------------------------------------------------------------------

std::string CachePresetPath(const std::string& name, const char* extension) {
  // A combo entry is a file of the preset folder itself, never a way out of it.
  if (!IsBarePresetName(name)) return {};
  // No separator is put in, so the folder text has to end with one.
  const std::string path = GetPresetFolder("") + name + extension;
  // The name of a single blank yields a path only if its file exists. Other names get theirs
  // unchecked, so the path can also serve for a new preset.
  if (name == " " && !platform::FileExists(path)) return {};
  return path;
}

bool ReadBufferPreset(const std::string& path, BufferPreset* preset, std::string* error) {
  platform::IniFile ini;
  // A null `preset` returns false without a reason in `error`.
  if (preset == nullptr || !LoadPresetIni(path, &ini, error)) return false;
  const BufferPreset d;
  PresetValues v(ini, path, error);
  BufferPreset p;
  // The four buffer numbers are read without a range, as they are bound for the dialog fields,
  // where ApplyCacheDialogFields checks them.
  p.realTimeBufferSize = v.Number("RealTimeBufferSize", d.realTimeBufferSize);
  p.testBuffer = v.Number("TestBuffer", d.testBuffer);
  p.studioBuffer = v.Number("StudioBuffer", d.studioBuffer);
  p.bufferNumber = v.Number("BufferNumber", d.bufferNumber);
  p.cacheNoOptimizePlayStart = v.Number("CacheNoOptimizePlayStart", 0) != 0;
  // The key must match the one in WriteBufferPreset letter for letter; otherwise saved presets
  // would read as 0 here.
  p.deactivateCache = v.Number("DeactivateZezozozozo", 0) != 0;
  // These two take effect at once: only what the cache can work with.
  p.preloadingTime = v.Number("PreloadingTime", d.preloadingTime, -1, 100);
  p.cachingTime = v.Number("CachingTime", d.cachingTime, 1, 60);
  // The values were gathered in a local, so one bad key leaves the caller's preset untouched.
  if (!v.ok()) return false;
  *preset = p;
  return true;
}

bool ReadDxPreset(const std::string& path, DxPreset* preset, std::string* error) {
  platform::IniFile ini;
  if (preset == nullptr || !LoadPresetIni(path, &ini, error)) return false;
  const DxPreset d;
  // No ranges here: all four values go to dialog fields and are checked on apply.
  PresetValues v(ini, path, error);
  DxPreset p;
  p.automationSize = v.Number("AutomationSize", d.automationSize);
  p.vstBuffer = v.Number("VSTBuffer", d.vstBuffer);
  p.directXBuffer = v.Number("DirectXBuffer", d.directXBuffer);
  p.directXBuffer2 = v.Number("DirectXBuffer2", d.directXBuffer2);
  if (!v.ok()) return false;
  *preset = p;
  return true;
}

bool WriteBufferPreset(const std::string& path, const BufferPreset& p, std::string* error) {
  // The extension is completed first, so a name typed without it ends up in a file of the preset's
  // own type.
  const std::string file = WithExtension(path, kBufferPresetExtension);
  EnsureFolderOf(file);
  return SavePresetIni(file,
                       {{"TestBuffer", std::to_string(p.testBuffer)},
                        {"StudioBuffer", std::to_string(p.studioBuffer)},
                        {"BufferNumber", std::to_string(p.bufferNumber)},
                        {"RealTimeBufferSize", std::to_string(p.realTimeBufferSize)},
                        {"CacheNoOptimizePlayStart", p.cacheNoOptimizePlayStart ? "1" : "0"},
                        {"DeactivateZezozozozo", p.deactivateCache ? "1" : "0"},
                        {"PreloadingTime", std::to_string(p.preloadingTime)},
                        {"CachingTime", std::to_string(p.cachingTime)}},
                       error);
}

bool WriteDxPreset(const std::string& path, const DxPreset& p, std::string* error) {
  const std::string file = WithExtension(path, kDxPresetExtension);
  EnsureFolderOf(file);
  // These keys have to stay the same as in ReadDxPreset, which silently takes the default for a
  // missing one.
  return SavePresetIni(file,
                       {{"AutomationSize", std::to_string(p.automationSize)},
                        {"VSTBuffer", std::to_string(p.vstBuffer)},
                        {"DirectXBuffer", std::to_string(p.directXBuffer)},
                        {"DirectXBuffer2", std::to_string(p.directXBuffer2)}},
                       error);
}

// Splits the preset in two: the buffer numbers wait in `fields` for ApplyCacheDialogFields, while
// the four cache values change the live settings at once. Leaving the dialog without applying does
// not take those back. The file is read completely first, so a failure changes neither part.
bool LoadBufferPreset(const std::string& path, CacheDialogFields* fields, std::string* error) {
  BufferPreset p;
  if (fields == nullptr || !ReadBufferPreset(path, &p, error)) return false;
  fields->realTimeBufferSize = p.realTimeBufferSize;
  fields->testBuffer = p.testBuffer;
  fields->studioBuffer = p.studioBuffer;
  fields->bufferNumber = p.bufferNumber;
  DiskCacheSettings& c = GetDiskCacheSettings();
  c.keepReadState = p.cacheNoOptimizePlayStart;
  c.deactivated = p.deactivateCache;
  c.preloadingTime = p.preloadingTime;
  c.cachingTime = p.cachingTime;
  return true;
}

// Unlike LoadBufferPreset this changes the dialog fields only; nothing is live until they are
// applied.
bool LoadDxPreset(const std::string& path, CacheDialogFields* fields, std::string* error) {
  DxPreset p;
  if (fields == nullptr || !ReadDxPreset(path, &p, error)) return false;
  fields->automationSize = p.automationSize;
  fields->vstBuffer = p.vstBuffer;
  fields->directXBuffer = p.directXBuffer;
  fields->directXBuffer2 = p.directXBuffer2;
  return true;
}

// The reverse of LoadBufferPreset: buffer numbers come from the dialog, applied or not, and the
// cache values from the live settings. A value added to the preset needs a line in both, and in
// the file reader and writer.
BufferPreset BufferPresetFromFields(const CacheDialogFields& f) {
  const DiskCacheSettings& c = GetDiskCacheSettings();
  BufferPreset p;
  p.realTimeBufferSize = f.realTimeBufferSize;
  p.testBuffer = f.testBuffer;
  p.studioBuffer = f.studioBuffer;
  p.bufferNumber = f.bufferNumber;
  p.cacheNoOptimizePlayStart = c.keepReadState;
  p.deactivateCache = c.deactivated;
  p.preloadingTime = c.preloadingTime;
  p.cachingTime = c.cachingTime;
  return p;
}

// Takes the fields as they stand, without a range check, so a preset can hold values that
// ApplyCacheDialogFields would refuse.
DxPreset DxPresetFromFields(const CacheDialogFields& f) {
  DxPreset p;
  p.automationSize = f.automationSize;
  p.vstBuffer = f.vstBuffer;
  p.directXBuffer = f.directXBuffer;
  p.directXBuffer2 = f.directXBuffer2;
  return p;
}

}  // namespace rx
