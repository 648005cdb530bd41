#pragma once
// The list of installed VST plug-ins: read from the list file beside the
// program, completed by scanning the plug-in folders (each new module is
// classified once, in a helper process, so one that brings its process
// down cannot take the program with it), sorted and written back. Menus,
// the creation paths and the parameter view address plug-ins by entry.
//
// User-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

// VstPluginListEntry flags.
inline constexpr uint32_t kVstEntryInstrument = 0x1;
inline constexpr uint32_t kVstEntryHidden = 0x2;
inline constexpr uint32_t kVstEntryFailed = 0x4;
inline constexpr uint32_t kVstEntryScanning = 0x200;
inline constexpr uint32_t kVstEntrySpecial = 0x8000;
inline constexpr uint32_t kVstEntryMaker = 0x80000;
inline constexpr uint32_t kVstEntryMatchFileName = 0x100000;  // FindVstPluginEntry mask bit
inline constexpr uint32_t kVstEntryShell = 0x200000;
inline constexpr uint32_t kVstEntryCheckAgain = 0x400000;
inline constexpr uint32_t kVstEntryUnusable = kVstEntryHidden | kVstEntryFailed | kVstEntryScanning;

// Written into the list file; older files get some entries checked again.
inline constexpr int kVstListIniVersion = 9001;
inline constexpr const char* kVstListFileName = "VstPlugins.ini";

struct VstPluginListEntry {
  uint32_t flags = 0;
  std::string path;
  std::string name;         // up to 63 characters
  std::string description;  // "VST2 effect by <vendor>"
  std::string version;      // "%d.0"
  int32_t faderMap[8] = {0, 1, 2, 3, 4, 5, 6, 7};  // -1 = none
  std::string group;        // up to 511 characters
  int32_t preference = 0;   // 1 = the parameter view instead of the editor
  int32_t shellId = 0;
  int32_t sortGroup = 0xffff;
  uint32_t flags2 = 0;      // 0x1 a separator comes before this entry
};

// The folders scanned and the list file's place.
struct VstPluginFolders {
  std::string programFolder;  // the list file and the maker's folders lie here; ends in '/'
  std::string userFolder;     // the user's plug-in folder (may be empty); ends in '/'
};

// How a module was classified.
struct VstClassification {
  enum class Outcome { kLoaded, kFailed, kCrashed } outcome = Outcome::kCrashed;
  std::string name;
  std::string vendor;
  int32_t version = 0;
  bool instrument = false;
  int suiteIndex = 0;
  bool shell = false;
  struct Sub {
    int32_t id;
    std::string name;
  };
  std::vector<Sub> subs;
};
// Classifies a module in a child process: loaded, failed to load, or the
// child did not come back (it crashed or hung past `timeoutMs`).
[[nodiscard]] VstClassification ClassifyVstModule(const std::string& path, int timeoutMs = 20000);

class VstPluginList {
 public:
  // ---- building -------------------------------------------------------------------------
  // Builds once (read, scan, sort, write); with `module`, that module is
  // added too (a file dropped on the program; only ".so" files). Answers
  // the number of plug-ins the last scan step added.
  int Build(const VstPluginFolders& folders, const std::string& module = std::string());
  // False when there is no list file.
  bool Read(const VstPluginFolders& folders);
  // Through a temporary file renamed into place; false when it failed.
  bool Write() const;
  // Modules of `folder` (subfolders to `depth`, negative = unlimited;
  // symbolic links to folders already visited are not followed again).
  int ScanFolder(const std::string& folder, int depth, const std::string& group, int type);
  int ScanModule(const std::string& path, const std::string& group, int type);
  // Writes the list (when it has entries) and empties it.
  void Free();
  [[nodiscard]] bool IsBuilt() const { return built_; }

  // ---- reading --------------------------------------------------------------------------
  [[nodiscard]] const std::vector<VstPluginListEntry>& Entries() const { return entries_; }
  [[nodiscard]] int UsableCount() const { return usable_; }
  [[nodiscard]] int UnusableCount() const { return unusable_; }
  [[nodiscard]] int InstrumentCount() const { return instruments_; }
  // Options: 1 all (effects: usable minus instruments); 4 / 8 the maker's
  // effects / instruments only (without 1); 1 without 4/8: all minus the
  // maker's.
  [[nodiscard]] int EffectCount(uint32_t options) const;
  [[nodiscard]] int InstrumentCount(uint32_t options) const;
  // The n-th effect entry (not instrument, hidden, failed or being
  // scanned) / instrument entry, or null.
  [[nodiscard]] const VstPluginListEntry* EffectEntry(int n) const;
  [[nodiscard]] const VstPluginListEntry* InstrumentEntry(int n) const;
  [[nodiscard]] int FindEffectIndexByName(const std::string& name) const;
  // Entry number or -1, skipping entries with a flag of `mask`; with mask
  // bit kVstEntryMatchFileName only the file names are compared. `index`
  // receives the entry's index among entries of its kind.
  [[nodiscard]] int FindEntry(const std::string& path, uint32_t mask, int32_t shellId, int* index) const;
  bool HideEffect(int n);
  // The entry FindEntry numbered, to change what the list file keeps of it
  // (the parameter view's fader map and preference); null outside.
  [[nodiscard]] VstPluginListEntry* MutableEntry(int number) {
    return number >= 0 && static_cast<size_t>(number) < entries_.size() ? &entries_[static_cast<size_t>(number)]
                                                                          : nullptr;
  }
  [[nodiscard]] int DirectoryRecursionDepth() const { return depth_; }
  [[nodiscard]] int IniVersion() const { return iniVersion_; }
  // Classifications run since the list was made (tests: a module that
  // crashed is never classified again).
  [[nodiscard]] int Classifications() const { return classifications_; }

 private:
  void Count(const VstPluginListEntry& entry, int sign);
  void ResetCounters();
  void Sort();
  [[nodiscard]] bool IsKnownFolderVisit(const std::string& folder);

  std::vector<VstPluginListEntry> entries_;
  bool built_ = false;
  std::string listFile_;
  std::string programFolder_;
  int depth_ = 2;
  int iniVersion_ = 0;
  int usable_ = 0;
  int unusable_ = 0;
  int instruments_ = 0;
  int makerInstruments_ = 0;
  int makerEffects_ = 0;
  int classifications_ = 0;
  std::vector<std::string> visited_;
};

// The program's one list.
VstPluginList& GetVstPluginList();

// True when the lower-cased path contains "powercore", "powered" or
// "reaktor".
[[nodiscard]] bool IsSpecialVstPlugin(const std::string& path);

}  // namespace rx
