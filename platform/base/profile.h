#pragma once
// Ini profile files with the semantics the program relies on: section and
// key names compared without regard to case (Latin, Greek and Cyrillic
// letters; other characters exactly), values kept as text, a missing file
// reads as empty, a default's trailing blanks dropped, and writes that
// replace the file atomically. A read-only file is never replaced.
//
// Files are 8-bit text. A file's encoding is decided once: UTF-8 when it has
// a byte order mark or its bytes are valid UTF-8, else Windows-1252; a file
// of ASCII only (or a new one) takes Windows-1252 when the first text that is
// not ASCII has a form there, else UTF-8. Text is converted to the file's
// encoding; text it cannot hold (and bytes that are not UTF-8) is refused.
// Comments and lines the reader does not understand are kept.
// A relative file name is taken inside SettingsFolder().
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rx::platform {

class IniFile {
 public:
  IniFile() = default;

  // Reads a file (relative names inside SettingsFolder()). A missing file is an empty profile (true); false only when the
  // file exists but cannot be read (the profile is then empty).
  bool Load(const std::string& path);
  // Parses text of a file (see the encoding rules above).
  void Parse(std::string_view bytes);
  // Writes the profile to the path it was loaded from (or to path) through a
  // temporary file and a rename; the old file stays whole when this fails.
  bool Save() const;
  bool SaveAs(const std::string& path) const;
  // The bytes Save writes.
  std::string Serialize() const;
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  // The value with surrounding blanks removed, and one pair of enclosing
  // quotes ('...' or "...") removed; nullopt when the key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
  int GetInt(std::string_view section, std::string_view key, int def) const;

  // Sets a value; a missing section is appended at the end, a missing key at
  // the end of its section. Names are stored as first written. True when the
  // profile changed; false also when a name or the value is not
  // Representable. Line breaks in names and values become blanks.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  // Names in file order, as written in the file.
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  bool Modified() const { return modified_; }
  // True when the UTF-8 text can be stored in the file's encoding.
  bool Representable(std::string_view text) const;

 private:
  struct Line {
    std::string key;   // empty for a line that is not a key (comment, blank)
    std::string value;
    std::string raw;   // the line as read, for lines that are not keys
  };
  struct Section {
    std::string name;  // empty name: the lines before the first section
    bool header = true;
    std::vector<Line> lines;
  };
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::string path_;
  std::vector<Section> sections_;
  std::string newline_ = "\r\n";
  enum class Encoding { kOpen, kCp1252, kUtf8 };  // kOpen: ASCII so far
  Encoding encoding_ = Encoding::kOpen;
  bool utf8Bom_ = false;
  bool modified_ = false;
};

// Parses like the Windows call: blanks, an optional sign, then decimal digits
// ("0x" hexadecimal also accepted); the value wraps to 32 bits, so
// "0x80000000" and "4294967295" give the bit patterns. Text without digits
// gives 0; an empty value gives def.
int ParseProfileInt(std::string_view text, int def);

// The path a profile file name stands for (relative names inside
// SettingsFolder(), '\' separators accepted; kProgramIni is the running
// program's ini).
std::string ResolveProfilePath(const std::string& file);

// The free functions share one process-wide cache of parsed files, keyed by
// path and refreshed when the file's size, time or identity changes, so that
// repeated reads are cheap. They may be called from any thread. A change
// reads the file again and replaces it while holding an advisory lock on
// "<file>.lock" beside it, so that programs sharing the file lose nothing.
std::string GetProfileString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& def);
int GetProfileInt(const std::string& file, const std::string& section, const std::string& key, int def);
// False when the file could not be written (the old file is then unchanged)
// or the text does not fit the file's encoding.
bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value);
bool WriteProfileInt(const std::string& file, const std::string& section, const std::string& key, int value);
// Several keys of one section in one replacement of the file (a table of
// many entries would otherwise rewrite the file once per key); all or none.
bool WriteProfileStrings(const std::string& file, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& values);
// True when the key (section) is gone afterwards, also when it was not there.
bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key);
bool DeleteProfileSection(const std::string& file, const std::string& section);
std::vector<std::string> GetProfileSections(const std::string& file);
std::vector<std::string> GetProfileKeys(const std::string& file, const std::string& section);
// Forgets every cached file (the next read loads from disk).
void ClearProfileCache();

// Holds back this thread's writes to one file (strings, ints, deletions,
// also through WriteProfileStrings) and makes them in one replacement of the
// file at Commit; this thread's reads of the file see them meanwhile, other
// threads see the file. Each write is checked when it is made (a refused one
// answers false at once). Destroyed without Commit, the writes are dropped.
// One batch per thread at a time; a second one on the same thread does
// nothing (its writes go into the first, and its Commit answers true).
// Commit: false when the file could not be replaced (it keeps what it held).
class ProfileWriteBatch {
 public:
  explicit ProfileWriteBatch(const std::string& file);
  ~ProfileWriteBatch();
  ProfileWriteBatch(const ProfileWriteBatch&) = delete;
  ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;
  bool Commit();

 private:
  void* batch_ = nullptr;
  bool joined_ = false;
};

}  // namespace rx::platform
