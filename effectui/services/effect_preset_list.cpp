/*
 * Keeps an effect dialog's list of presets, made of files from the preset folder plus a few
 * special entries, and loads, saves and deletes through it. An entry pairs the text shown with an
 * optional datum, which for a file is its base name. SelectPresetEntry merely marks an entry,
 * while ApplyPresetSelection acts on it by calling the dialog's hooks with a path or a special
 * state. The remembered index and the modified flag live outside the list and are reached through
 * pointers, so their owner must outlive it. Saving runs through WritePresetFiles, which prepares
 * the companion files before anything is put in place.
 */
#include "effectui/services/effect_preset_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "engine/core/failure.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/filenames.h"
#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/strings.h"

namespace {

namespace pf = rx::platform;

constexpr int kTitleId = 203;
constexpr int kDeleteQuestionId = 21437, kOkId = 1067, kCancelId = 21368;
constexpr int kProfileTextChars = 100;

std::string Text(int id) { return pf::StringTableText(id); }

// Compares without regard to case. The sizes are checked first because std::equal is given no end
// for b, and the casts are needed because tolower is undefined for negative char values.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Keeps the separator at the end: "a/b/x.dyn" gives "a/b/", and a bare file name gives an empty
// string.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Only the last extension is cut off, so "Hall.v2.dyn" gives "Hall.v2".
std::string BaseName(const std::string& path) {
  std::string name = path.substr(FolderOf(path).size());
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A lone separator is kept, so the root folder does not turn into an empty string.
std::string WithoutTrailingSeparators(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

bool HasHeader(const std::string& path, const std::string& header) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The 20 extra bytes let the header start a little way into the file: for 8 characters, 28 bytes
  // are read and the header may begin at offset 0 to 20.
  std::string head(header.size() + 20, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer makes the read fail, yet gcount still tells how many bytes
  // arrived.
  head.resize(static_cast<size_t>(in.gcount()));
  head.resize(std::min(head.size(), head.find('\0')));  // read as a terminated text
  return head.find(header) != std::string::npos;
}

void TellWriteError(const std::string& path) {
  rx::ShowMessageText(("Writing error to file " + path).c_str(), rx::mb::kIconWarning);
}

// A companion written beside its target; in place only after Finish(true).
struct WorkFile {
  std::string target, work;
  int fd = -1;
  // A work file that was not finished, for instance because a later companion failed, is given up
  // here and its target is not replaced.
  ~WorkFile() {
    if (fd >= 0) (void)pf::FinishWorkFile(fd, work, target, false);
  }
  bool Write(const std::string& bytes) {
    work = pf::CreateTemporarySibling(target);
    if (work.empty()) return false;
    fd = ::open(work.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      (void)pf::DeleteFile(work);
      return false;
    }
    int64_t at = 0;
    return pf::PwriteAll(fd, bytes.data(), bytes.size(), &at);
  }
  bool Finish() {
    const bool ok = pf::FinishWorkFile(fd, work, target, true);
    // Cleared after a failure too, so that the destructor does not finish the same descriptor a
    // second time.
    fd = -1;
    return ok;
  }
};

}  // namespace

// Writes six decimals: 0.5 becomes "0.500000" and 0.1234567 becomes "0.123457", so finer steps do
// not survive saving.
std::string PresetReal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%lf", value);
  return text;
}

double ReadPresetReal(const std::string& file, const std::string& section, const std::string& key, const char* def) {
  std::string text = pf::GetProfileString(file, section, key, def);
  if (text.size() >= kProfileTextChars) text.resize(kProfileTextChars - 1);  // the reader's 100-character buffer
  // Text that does not start with a number reads as 0; the default is a text as well and takes the
  // same way.
  return std::atof(text.c_str());
}

int ReadPresetInt(const std::string& file, const std::string& section, const std::string& key, int def) {
  return pf::GetProfileInt(file, section, key, def);
}

// One path shared by every list in the program, since the static belongs to the function and not
// to a list.
std::string& ForeignPresetPath() {
  static std::string path;
  return path;
}

// The callback fills in the preset and names its companions, the companions are written to work
// files, the main file is committed, and then the work files replace their targets. A failure up
// to the commit therefore leaves the companions' targets as they were.
bool WritePresetFiles(const std::string& path, const std::function<bool(PresetWrite&)>& write) {
  PresetWrite files(path);
  bool ok = false;
  {
    pf::ProfileWriteBatch batch(path);
    // An empty callback counts as a failure and ends without a message.
    ok = write && write(files);
    std::vector<std::unique_ptr<WorkFile>> works;
    for (const PresetWrite::Companion& c : files.companions()) {
      if (!ok) break;
      works.push_back(std::make_unique<WorkFile>());
      works.back()->target = c.path;
      if (!works.back()->Write(c.bytes)) {
        ok = false;
        TellWriteError(c.path);
      }
    }
    if (ok && !batch.Commit()) {
      ok = false;
      TellWriteError(path);
    }
    for (auto& w : works) {
      if (ok && !w->Finish()) {
        ok = false;
        TellWriteError(w->target);
      }
    }
  }
  // Runs after the batch has gone out of scope, and also after a failure, so that later reads do
  // not get values cached before the write.
  pf::ClearProfileCache();
  return ok;
}

EffectPresetList::EffectPresetList(PresetFormat format, PresetListState* state, Hooks hooks)
    : EffectPresetList(std::move(format), state, PresetMemory{&state->rememberedIndex, &state->modified},
                       std::move(hooks)) {}

EffectPresetList::EffectPresetList(PresetFormat format, PresetFolders* folders, PresetMemory memory, Hooks hooks)
    : format_(std::move(format)), folders_(folders), memory_(memory), hooks_(std::move(hooks)) {}

std::string EffectPresetList::Folder() { return rx::GetPresetFolder(""); }

std::string EffectPresetList::PathOf(const std::string& name) const {
  // Nothing is put between folder and name, so Folder() has to end in a separator.
  return Folder() + name + "." + format_.extension;
}

// Searches the texts shown, not the base names, and returns -1 when none matches.
int EffectPresetList::Find(const std::string& text) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (SameText(entries_[i].text, text)) return static_cast<int>(i);
  return -1;
}

std::string EffectPresetList::ListedTextOf(const std::string& base) const {
  // A file entry shows its translated name when there is one: the file is
  // found by the base name it was listed for.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (IsFileEntry(static_cast<int>(i)) && SameText(*entries_[i].datum, base)) return entries_[i].text;
  return base;
}

// Neither special entry is applied here, only marked, so the settings the dialog already has stay
// in force. With both conditions true the live state wins, because it sets `select` last.
void EffectPresetList::Show(bool liveState) {
  liveState_ = liveState;
  std::string select;
  if (*memory_.modified && format_.offlineEntry) {
    select = Text(kPresetOfflineEntryId);
    deleteEnabled_ = false;
  }
  if (liveState) {
    AddPresetEntry(Text(kPresetMixerEntryId));
    select = Text(kPresetMixerEntryId);
    deleteEnabled_ = false;
  }
  // Has to run before the modified flag is cleared, since it reads the flag to decide whether the
  // remembered preset may be loaded.
  FillPresetList();
  *memory_.modified = false;
  if (!select.empty()) SelectPresetEntry(select);
}

void EffectPresetList::FillPresetList() {
  const std::string folder = Folder();
  (void)pf::CreateFolderTree(folder);
  // Without a datum the entry cannot be taken for a file, and ApplyPresetSelection falls back on
  // its text.
  if (format_.offlineEntry) entries_.push_back({Text(kPresetOfflineEntryId), std::nullopt});
  bool found = false;
  for (const std::string& file : pf::FindFiles(folder, "*." + format_.extension)) {
    const std::string path = folder + file;
    const std::string base = BaseName(file);
    // Only files of exactly this extension (the wildcard would let "a.dynx"
    // through on some systems) that a file entry can find again.
    if (!SameText(file.substr(base.size()), "." + format_.extension) || !rx::IsBarePresetName(base)) continue;
    const std::string display = rx::GetTranslatedPresetName(path, base, true);
    found = true;
    if (!format_.header.empty() && !HasHeader(path, format_.header)) continue;
    // Skips a file whose base name or translated name is already shown, as Find could not tell the
    // two apart.
    if (Find(base) < 0 && !display.empty() && Find(display) < 0) entries_.push_back({display, base});
  }
  int& index = *memory_.rememberedIndex;
  if (!found) {
    selected_ = 0;
  } else {
    // Files may have gone since the index was stored: a remembered 7 in a list of 4 entries
    // becomes 3.
    index = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
    selected_ = index;
    // Loading a preset now would overwrite the live state or the user's edits.
    if (!liveState_ && !*memory_.modified) ApplyPresetSelection();
  }
  deleteEnabled_ = !entries_.empty() && *memory_.rememberedIndex > 0;
}

void EffectPresetList::Choose(int index) {
  // Also covers the -1 of a list control without a selection.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  selected_ = index;
  ApplyPresetSelection();
}

// Decides by the entry's name what to do: the foreign entry reads the shared foreign path, the
// mixer and offline entries restore a state, and any other name is read as a file of the preset
// folder. The special entries set the remembered index back to 0, so their position is not taken
// for a preset's later.
void EffectPresetList::ApplyPresetSelection() {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return;
  *memory_.rememberedIndex = selected_;
  const Entry& entry = entries_[static_cast<size_t>(selected_)];
  std::string name = entry.datum ? *entry.datum : entry.text;
  if (name.size() > 260) name.resize(260);
  // A blank entry can be selected and is remembered, but loads nothing.
  if (name == " ") return;
  if (name == Text(kPresetForeignEntryId)) {
    if (hooks_.read) hooks_.read(ForeignPresetPath());
    deleteEnabled_ = false;
    *memory_.rememberedIndex = 0;
  } else if (name == Text(kPresetMixerEntryId) || name == Text(kPresetOfflineEntryId)) {
    deleteEnabled_ = false;
    *memory_.rememberedIndex = 0;
    if (hooks_.restore) hooks_.restore(name == Text(kPresetMixerEntryId) ? Special::kMixer : Special::kOffline);
  } else {
    if (hooks_.read) hooks_.read(PathOf(name));
    deleteEnabled_ = !entries_.empty();
  }
}

// Only lists and marks the entry; reading the file is left to the caller. The path must be stored,
// because the entry's text does not contain it and a later selection needs it.
void EffectPresetList::Foreign(const std::string& path) {
  AddPresetEntry(Text(kPresetForeignEntryId));
  deleteEnabled_ = false;
  ForeignPresetPath() = path;
  *memory_.rememberedIndex = 0;
}

void EffectPresetList::OnLoadPreset() {
  if (folders_->loadFolder.empty()) folders_->loadFolder = Folder();
  std::string name = "Setup." + format_.extension;
  std::string path;
  if (rx::ShowFileDialog(kTitleId, folders_->loadFolder, name, format_.filter, 0, 0, nullptr, &path) != 1 ||
      path.empty())
    return;
  folders_->loadFolder = FolderOf(path);
  // Trailing separators and case are ignored, so two spellings of the preset folder count as the
  // same.
  if (SameText(WithoutTrailingSeparators(FolderOf(path)), WithoutTrailingSeparators(Folder())))
    SelectPresetEntry(ListedTextOf(BaseName(path)));
  else
    Foreign(path);
  // The hook is called directly because selecting the entry above does not load it.
  if (hooks_.read) hooks_.read(path);
  if (hooks_.refresh) hooks_.refresh();
}

void EffectPresetList::OnSavePreset() {
  if (folders_->saveFolder.empty()) folders_->saveFolder = Folder();
  std::string name = "Setup." + format_.extension;
  std::string path;
  if (rx::ShowFileDialog(kTitleId, folders_->saveFolder, name, format_.filter, 0,
                         rx::kFileDialogSave | rx::kFileDialogAskReplace, nullptr, &path) != 1 ||
      path.empty())
    return;
  folders_->saveFolder = FolderOf(path);
  rx::ChangeFileExtension(path, "." + format_.extension, false);
  // After a failed write the list and its selection stay unchanged; the user has already been
  // told.
  if (!WritePresetFiles(path, hooks_.write)) return;
  // A file in the folder with this dialog's extension is listed under its
  // base name; any other (elsewhere, or another extension, which the list
  // would never find) stands as the foreign entry.
  if (SameText(WithoutTrailingSeparators(FolderOf(path)), WithoutTrailingSeparators(Folder())) &&
      SameText(path, PathOf(BaseName(path))) && pf::FileExists(PathOf(BaseName(path)))) {
    const std::string base = BaseName(path), shown = ListedTextOf(base);
    // A new file has no translated entry yet, so `shown` is its base name and serves as both text
    // and datum. An overwritten one is already listed and is just selected.
    if (Find(shown) < 0) entries_.push_back({base, base});
    SelectPresetEntry(shown);
  } else {
    Foreign(path);
  }
}

bool EffectPresetList::DeletePresetEntry() {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return false;
  const Entry& entry = entries_[static_cast<size_t>(selected_)];
  // The file is found by the entry's base name, not by its (translated)
  // display text; the special entries stand for no file.
  if (!IsFileEntry(selected_) || entry.text == " ") return false;
  // Copied out now, because erasing the element below invalidates the reference `entry`.
  const std::string path = PathOf(*entry.datum);
  if (rx::TwoReqId(kDeleteQuestionId, kOkId, kCancelId, nullptr, 0) != 1) return false;
  if (pf::DeleteFile(path) != pf::FileResult::kOk) {
    rx::ShowMessageText(("The file:\n" + path + "\ncan not be deleted.").c_str(), rx::mb::kIconWarning);
    return false;
  }
  pf::ClearProfileCache();
  entries_.erase(entries_.begin() + selected_);
  // Moves to the entry before: deleting number 4 selects 3, deleting number 0 selects the one that
  // follows it, and an emptied list gives -1.
  selected_ = entries_.empty() ? -1 : std::max(0, selected_ - 1);
  if (entries_.empty()) deleteEnabled_ = false;
  return true;
}

bool EffectPresetList::OnDeletePreset() {
  const bool deleted = DeletePresetEntry();
  // Runs whether or not a file was deleted, so declining the question also loads the selected
  // entry again.
  ApplyPresetSelection();
  if (hooks_.refresh) hooks_.refresh();
  return deleted;
}

void EffectPresetList::SelectPresetEntry(const std::string& text) {
  // When the text is not listed the old selection stays, and Delete is set according to that one.
  const int at = Find(text);
  if (at >= 0) {
    selected_ = at;
    *memory_.rememberedIndex = at;
  }
  // Only a preset file can be deleted: on the special entries Delete stays
  // off.
  if (!entries_.empty()) deleteEnabled_ = IsFileEntry(selected_);
}

bool EffectPresetList::IsFileEntry(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return false;
  const Entry& e = entries_[static_cast<size_t>(index)];
  // Entries made by AddPresetEntry carry their text as datum, so having a datum does not prove a
  // file; the special texts must be ruled out one by one.
  return e.datum && *e.datum != " " && *e.datum != Text(kPresetForeignEntryId) &&
         *e.datum != Text(kPresetMixerEntryId) && *e.datum != Text(kPresetOfflineEntryId);
}

void EffectPresetList::AddPresetEntry(const std::string& text) {
  // Adding a text twice selects the existing entry, so the foreign entry appears once however many
  // files are loaded.
  if (Find(text) < 0) entries_.push_back({text, text});
  SelectPresetEntry(text);
}
