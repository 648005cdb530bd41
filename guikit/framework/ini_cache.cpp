/*
 * Keeps one static SharedFiles with two lists: open ini readers and loaded control templates.
 * OpenSharedIniReader finds a reader by its path or opens one, and first trims the least recently
 * opened, unpinned readers when the list is over its limit. A reader dropped while pinned moves to
 * the orphans, where its last unpin deletes it. Template entries unpin their readers when they are
 * destroyed, so they have to go before the readers do.
 */
#include "guikit/framework/ini_cache.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "guikit/framework/control_templates.h"
#include "guikit/framework/ini_reader.h"
#include "guikit/framework/toolkit_state.h"

namespace rx {
namespace {

struct ReaderEntry {
  std::string path;
  // Callers hold this address; as the reader lives on the heap, sorting, moving or orphaning its
  // entry leaves the address valid.
  std::unique_ptr<CQVIniFileReader> reader;
  uint64_t lastUse = 0;
  int pins = 0;
};

struct TemplateEntry {
  std::string fileName;
  std::string folder;
  std::unique_ptr<CQVControlTemplateCacheEntry> entry;
  int uses = 0;
};

class SharedFiles {
 public:
  SharedFiles() {
    // The template entries give their pictures back to the toolkit's picture
    // cache when they go; making the toolkit state first lets it outlive us.
    (void)QVGUIUtils();
    readers_.reserve(16);
  }
  ~SharedFiles() {
    ReleaseAllTemplates();
    CloseAll();
  }

  // A use counter instead of a clock: ordered and never equal twice.
  uint64_t Tick() { return ++clock_; }

  bool open_ = true;
  UINT limit_ = kQVIniCacheDefaultLimit;
  std::vector<ReaderEntry> readers_;
  // Readers dropped from the cache while someone still read from them.
  std::vector<ReaderEntry> orphans_;
  std::vector<TemplateEntry> templates_;

  // Counts the list's capacity, not its length: room for 16 entries costs 640 bytes with no reader
  // in it. The sum stops one below all bits, the value GetIniCacheMemory keeps for a closed cache.
  UINT Memory() const {
    uint64_t total = uint64_t(readers_.capacity()) * kQVIniCacheEntryCost;
    for (const ReaderEntry& e : readers_) total += e.reader->EstimateSize();
    return total >= 0xFFFFFFFFull ? 0xFFFFFFFEu : UINT(total);
  }

  // The entry leaves the cache; a pinned reader lives on among the orphans.
  void Drop(size_t index) {
    if (readers_[index].pins > 0) orphans_.push_back(std::move(readers_[index]));
    readers_.erase(readers_.begin() + ptrdiff_t(index));
  }

  void ReleaseAllTemplates() {
    // Entries unpin their readers as they go, so templates go first.
    std::vector<TemplateEntry> gone;
    // The list is empty before the first entry is destroyed, so a call back into the registry
    // meets no half-deleted entry.
    gone.swap(templates_);
    gone.clear();
  }

  // Deletes pinned readers and orphans too. open_ is not raised again, so later opens return null.
  void CloseAll() {
    readers_.clear();
    readers_.shrink_to_fit();
    orphans_.clear();
    open_ = false;
  }

 private:
  uint64_t clock_ = 0;
};

SharedFiles& Files() {
  static SharedFiles files;
  return files;
}

}  // namespace

// Without a pin the result is good only until a trim, a forced reload or a deletion. Only this
// call refreshes lastUse; reading through a kept pointer does not.
CQVIniFileReader* OpenSharedIniReader(const char* path, bool forceReload, bool noTrim) {
  if (path == nullptr) return nullptr;
  SharedFiles& f = Files();
  if (!f.open_) return nullptr;
  for (size_t i = 0; i < f.readers_.size(); ++i) {
    if (!QVIniSameNoCase(f.readers_[i].path, path)) continue;
    if (!forceReload) {
      f.readers_[i].lastUse = f.Tick();
      return f.readers_[i].reader.get();
    }
    // The old entry goes before the file is opened again, so a failed reload leaves the path
    // uncached.
    f.Drop(i);
    noTrim = false;
    break;
  }
  auto reader = std::make_unique<CQVIniFileReader>();
  if (!reader->Open(path)) return nullptr;
  // At the default limit of 524288 this trims down to 419430. The new reader is not in the list
  // yet, so it is neither counted nor trimmed.
  if (!noTrim && f.Memory() > f.limit_) (void)TrimIniCache(UINT(uint64_t(f.limit_) * 4 / 5));
  ReaderEntry entry;
  entry.path = path;
  entry.reader = std::move(reader);
  entry.lastUse = f.Tick();
  f.readers_.push_back(std::move(entry));
  return f.readers_.back().reader.get();
}

bool SetIniReaderPinned(CQVIniFileReader* reader, bool pinned) {
  if (reader == nullptr) return false;
  SharedFiles& f = Files();
  for (ReaderEntry& e : f.readers_) {
    if (e.reader.get() != reader) continue;
    if (pinned) ++e.pins;
    else if (e.pins > 0) --e.pins;
    return true;
  }
  for (size_t i = 0; i < f.orphans_.size(); ++i) {
    if (f.orphans_[i].reader.get() != reader) continue;
    if (pinned) {
      ++f.orphans_[i].pins;
    } else if (--f.orphans_[i].pins <= 0) {
      // This deletes the reader, so the caller's pointer ends with its last unpin.
      f.orphans_.erase(f.orphans_.begin() + ptrdiff_t(i));
    }
    return true;
  }
  return false;
}

UINT GetIniCacheMemory() {
  SharedFiles& f = Files();
  return f.open_ ? f.Memory() : 0xFFFFFFFFu;
}

UINT GetIniCacheLimit() { return Files().limit_; }

bool SetIniCacheLimit(UINT limit) {
  if (limit < kQVIniCacheDefaultLimit) return false;
  SharedFiles& f = Files();
  // A closed cache reports all bits, which no limit exceeds, and TrimIniCache then refuses as
  // well.
  if (limit > GetIniCacheMemory()) {
    f.limit_ = limit;
    return true;
  }
  return TrimIniCache(UINT(uint64_t(limit) * 4 / 5));
}

bool TrimIniCache(UINT target) {
  SharedFiles& f = Files();
  if (!f.open_ || f.Memory() <= target || f.readers_.size() <= 1) return false;
  std::stable_sort(f.readers_.begin(), f.readers_.end(),
                   [](const ReaderEntry& a, const ReaderEntry& b) { return a.lastUse < b.lastUse; });
  uint64_t freed = 0;
  const uint64_t use = f.Memory();
  // Erasing keeps the list's capacity, so use - freed stays equal to Memory(). Pinned readers are
  // stepped over, and the result is true even when they hold the use above target.
  for (size_t i = 0; i < f.readers_.size() && use - freed > target;) {
    if (f.readers_[i].pins > 0) {
      ++i;
      continue;
    }
    freed += f.readers_[i].reader->EstimateSize();
    f.readers_.erase(f.readers_.begin() + ptrdiff_t(i));
  }
  return true;
}

void DeleteAllIniReaders() {
  SharedFiles& f = Files();
  while (!f.readers_.empty()) f.Drop(f.readers_.size() - 1);
}

void CloseAllIniReaders() { Files().CloseAll(); }

int GetIniCacheCount() { return int(Files().readers_.size()); }

CQVControlTemplateCacheEntry* GetControlTemplate(const char* folder, const char* fileName) {
  if (folder == nullptr || fileName == nullptr) return nullptr;
  SharedFiles& f = Files();
  for (TemplateEntry& e : f.templates_) {
    if (QVIniSameNoCase(e.fileName, fileName) && QVIniSameNoCase(e.folder, folder)) {
      ++e.uses;
      return e.entry.get();
    }
  }
  auto entry = std::make_unique<CQVControlTemplateCacheEntry>();
  // A failed load is not remembered; the next request tries the files again.
  if (!entry->Load(folder, fileName)) return nullptr;
  f.templates_.push_back(TemplateEntry{fileName, folder, std::move(entry), 1});
  return f.templates_.back().entry.get();
}

bool ReleaseControlTemplate(CQVControlTemplateCacheEntry* entry) {
  if (entry == nullptr) return false;
  SharedFiles& f = Files();
  for (size_t i = 0; i < f.templates_.size(); ++i) {
    if (f.templates_[i].entry.get() != entry) continue;
    if (--f.templates_[i].uses <= 0) f.templates_.erase(f.templates_.begin() + ptrdiff_t(i));
    return true;
  }
  return false;
}

void ReleaseAllControlTemplates() { Files().ReleaseAllTemplates(); }

int GetControlTemplateCount() { return int(Files().templates_.size()); }

}  // namespace rx
