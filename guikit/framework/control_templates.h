#pragma once
// One loaded control template file: every section with a "controlClass" key
// is a template, read into the init record of its control class (the record
// the control's creation takes), kept sorted by name; "baseTemplate" inherits
// all values of another template of the same class in the same file. Section
// "general" names the file's bitmaps, each loaded on first request through
// the shared picture cache.
//
// A template naming a base of another class (or one without a record) is not
// copied: the records differ in layout, so the base is taken as missing and
// the template stays unresolved.
//
// Entries are made and shared by the template registry (ini_cache.h) and
// never change after loading. User-interface thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/wintypes.h"

namespace rx {

class CQVIniFileReader;
class CQV_DIB;
struct TemplateRecord;

// A copy of one template's description. The record stays owned by the entry;
// compare className before casting it to the class's init record.
struct TemplateSlot {
  void* record = nullptr;
  std::string name;
  std::string className;
  bool resolved = true;
};

class CQVControlTemplateCacheEntry {
 public:
  // The general bitmap keys, in their order.
  static constexpr int kGeneralBitmaps = 4;

  CQVControlTemplateCacheEntry();
  virtual ~CQVControlTemplateCacheEntry();
  CQVControlTemplateCacheEntry(const CQVControlTemplateCacheEntry&) = delete;
  CQVControlTemplateCacheEntry& operator=(const CQVControlTemplateCacheEntry&) = delete;

  // Reads folder + fileName once (the folder ends with a separator). FALSE
  // when the file cannot be read or a general bitmap it names cannot be
  // opened; the registry then deletes the entry.
  BOOL Load(const char* folder, const char* fileName);
  // Exact, case-sensitive; -1 when absent.
  [[nodiscard]] int FindTemplate(const char* name) const;
  // An index out of range gives an empty slot (no record, resolved).
  [[nodiscard]] TemplateSlot GetTemplateSlot(int index) const;
  // The record of the template when it is of class `className`; else null.
  [[nodiscard]] const void* FindRecord(const char* name, const char* className) const;
  template <class Record>
  [[nodiscard]] const Record* FindRecordOf(const char* name, const char* className) const {
    return static_cast<const Record*>(FindRecord(name, className));
  }
  [[nodiscard]] int TemplateCount() const { return int(slots_.size()); }

  // The picture of a bitmap name of section "general", loaded at the first
  // request; null for an undefined name or a file that cannot be loaded (a
  // later request tries again).
  const CQV_DIB* GetBitmap(const char* name);
  // The bitmap named by the key's value, or by `defaultName` when absent.
  const CQV_DIB* GetBitmapForKey(const char* section, const char* key, const char* defaultName);

  // The template file's reader; callers read further keys of a template's
  // section through it. Null before a successful load.
  [[nodiscard]] CQVIniFileReader* Reader() const { return reader_; }
  [[nodiscard]] const std::string& Folder() const { return folder_; }
  [[nodiscard]] const std::string& FileName() const { return fileName_; }
  [[nodiscard]] const std::string& GeneralBitmapPath(int index) const { return general_[index]; }

 private:
  struct Slot;
  struct Bitmap {
    std::string path;
    const CQV_DIB* picture = nullptr;
  };
  friend struct TemplateReading;

  void ReadBitmapNames();
  bool ReadTemplates();
  // Reads the template's keys into its record; false when a template it
  // names is missing or of another class.
  bool ReadSlot(Slot& slot);
  [[nodiscard]] const Slot* FindSlot(const std::string& name) const;

  CQVIniFileReader* reader_ = nullptr;  // the shared cache's, pinned while we live
  std::vector<std::unique_ptr<Slot>> slots_;
  std::string general_[kGeneralBitmaps];
  std::string folder_;
  std::string fileName_;
  std::map<std::string, Bitmap> bitmaps_;
};

}  // namespace rx
