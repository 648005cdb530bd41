#pragma once
// The preset list the dynamics, distortion, declip and enhancer dialogs
// share: named settings kept as small profile files, one extension per
// dialog, in the program's preset folder, with Load, Save and Delete.
//
// The list holds the offline entry ("Not saved parameters (Offline
// Editing)"), in a dialog opened on a live state the mixer entry before it,
// the preset files of the folder, and the entry of a preset loaded or saved
// outside the folder. A file entry shows the preset's translated name and
// keeps its base name, from which its file is found.
//
// User-interface thread only (file dialogs, requesters); no lock: one
// dialog with presets is open at a time. The list model is free of any
// window; a dialog mirrors it into its drop-down list.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// String-table ids of the special entries.
inline constexpr int kPresetOfflineEntryId = 220;
inline constexpr int kPresetMixerEntryId = 221;
inline constexpr int kPresetForeignEntryId = 149;

// A real preset value as the files hold it ("%lf": -6 is "-6.000000").
std::string PresetReal(double value);
// Reads a real key: its text through atof, `def` when the key is missing.
double ReadPresetReal(const std::string& file, const std::string& section, const std::string& key, const char* def);
int ReadPresetInt(const std::string& file, const std::string& section, const std::string& key, int def);

// What a dialog's presets are.
struct PresetFormat {
  std::string extension;  // without the dot, e.g. "dyn"
  std::string filter;     // of the file dialog
  // When not empty: a file is listed only when its first bytes (the
  // header's length plus 20) hold this text, e.g. "[Dynamics".
  std::string header;
  // Whether the list offers the offline entry (a dialog that only ever
  // works on a live effect has none).
  bool offlineEntry = true;
};

// What outlives a dialog for the whole run; dialogs of one family share one.
struct PresetFolders {
  std::string loadFolder, saveFolder;  // empty until the first Load / Save
};
struct PresetListState : PresetFolders {
  int rememberedIndex = 0;
  bool modified = false;
};
// Where a list keeps the entry chosen last and whether the values changed
// since: in the family's PresetListState, or where the effect's engine
// keeps them.
struct PresetMemory {
  int* rememberedIndex = nullptr;
  bool* modified = nullptr;
};
// The path of the last preset loaded or saved outside the preset folder,
// one for all dialogs.
std::string& ForeignPresetPath();

// What a preset file's writer hands over: its keys go into `ini` (held back
// and written in one replacement of the file); a companion file's bytes are
// written beside it and put in place together with it.
class PresetWrite {
 public:
  explicit PresetWrite(std::string ini) : ini_(std::move(ini)) {}
  const std::string& ini() const { return ini_; }
  void AddCompanion(std::string path, std::string bytes) { companions_.push_back({std::move(path), std::move(bytes)}); }
  struct Companion {
    std::string path, bytes;
  };
  const std::vector<Companion>& companions() const { return companions_; }

 private:
  std::string ini_;
  std::vector<Companion> companions_;
};

// Runs `write` and makes its files: companions into work files first, then
// the ini in one replacement, then the companions renamed into place. False
// (the user told "Writing error to file ...", every old file kept as far as
// the file system allows) when any of it failed or `write` answered false.
bool WritePresetFiles(const std::string& path, const std::function<bool(PresetWrite&)>& write);

class EffectPresetList {
 public:
  struct Entry {
    std::string text;
    std::optional<std::string> datum;  // file entries: the base name
  };
  enum class Special { kOffline, kMixer };
  struct Hooks {
    std::function<void(const std::string& path)> read;
    std::function<bool(PresetWrite&)> write;
    // Copies the offline or the mixer parameter set into the dialog.
    std::function<void(Special)> restore;
    std::function<void()> refresh;
  };

  EffectPresetList(PresetFormat format, PresetListState* state, Hooks hooks);
  // Folders and memory kept apart; neither pointer may be null.
  EffectPresetList(PresetFormat format, PresetFolders* folders, PresetMemory memory, Hooks hooks);

  // The preset folder ("fx-preset/" in the program's folder).
  static std::string Folder();

  // The show sequence: the mixer entry first and selected on a live state,
  // the offline entry after a modified close, then the files.
  void Show(bool liveState);
  void FillPresetList();
  // The user picked entry `index`.
  void Choose(int index);
  void ApplyPresetSelection();
  void OnLoadPreset();
  void OnSavePreset();
  // False when the user declined or the file could not be removed (the
  // entry then stays and the user is told).
  bool OnDeletePreset();
  bool DeletePresetEntry();
  void SelectPresetEntry(const std::string& text);
  void AddPresetEntry(const std::string& text);

  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  bool DeleteEnabled() const { return deleteEnabled_; }

 private:
  int Find(const std::string& text) const;
  // The text of the file entry listed for the file of base name `base`;
  // `base` itself when none is.
  std::string ListedTextOf(const std::string& base) const;
  bool IsFileEntry(int index) const;
  void Foreign(const std::string& path);
  std::string PathOf(const std::string& name) const;

  PresetFormat format_;
  PresetFolders* folders_;
  PresetMemory memory_;
  Hooks hooks_;
  bool liveState_ = false;
  std::vector<Entry> entries_;
  int selected_ = -1;
  bool deleteEnabled_ = false;
};
