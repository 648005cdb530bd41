#include "platform/base/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/textcodec.h"

namespace rx::platform {
namespace {

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The next code point of UTF-8 text; a byte that does not start a valid
// sequence stands for itself (so such names still compare exactly).
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len > 1 && i + static_cast<size_t>(len) <= s.size()) {
    char32_t cp = c & (0xFF >> (len + 1));
    bool ok = true;
    for (int k = 1; k < len && ok; ++k) {
      ok = (b(i + static_cast<size_t>(k)) & 0xC0) == 0x80;
      cp = (cp << 6) | (b(i + static_cast<size_t>(k)) & 0x3F);
    }
    if (ok) {
      i += static_cast<size_t>(len);
      return cp;
    }
  }
  ++i;
  return c;
}

// Lower case for the scripts that settings names are written in: Latin
// (with Latin-1 and Latin Extended-A), Greek and Cyrillic. Other
// characters compare exactly.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return static_cast<char32_t>(Lower(static_cast<char>(c)));
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x178) return 0xFF;
    const bool evenUpper = (c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((evenUpper && c % 2 == 0) || (oddUpper && c % 2 == 1)) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// Section and key names compare without regard to case, as the Windows
// profile calls do.
bool SameName(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Unquote(std::string_view v) {
  v = Trim(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// Line content with control characters that would break the file format
// (line breaks) replaced by blanks.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}
bool ValidSectionName(std::string_view s) { return !s.empty() && s.find(']') == std::string_view::npos; }

bool ValidKeyName(std::string_view k) {
  return !k.empty() && k.find('=') == std::string_view::npos && k.front() != '[' && k.front() != ';' &&
         k.front() != '#';
}
}  // namespace

int ParseProfileInt(std::string_view text, int def) {
  std::string_view s = Trim(text);
  if (s.empty()) return def;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  uint32_t value = 0;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    for (size_t i = 2; i < s.size(); ++i) {
      const char c = Lower(s[i]);
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else
        break;
      value = value * 16u + static_cast<uint32_t>(d);
    }
  } else {
    for (char c : s) {
      if (c < '0' || c > '9') break;
      value = value * 10u + static_cast<uint32_t>(c - '0');
    }
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

// ---- IniFile --------------------------------------------------------------

IniFile::Section* IniFile::FindSection(std::string_view name) {
  for (Section& s : sections_)
    if (s.header && SameName(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const Section& s : sections_)
    if (s.header && SameName(s.name, name)) return &s;
  return nullptr;
}

bool IniFile::Load(const std::string& file) {
  const std::string path = ResolveProfilePath(file);
  path_ = path;
  sections_.clear();
  modified_ = false;
  utf8Bom_ = false;
  encoding_ = Encoding::kOpen;
  newline_ = "\r\n";
  if (!FileExists(path)) return !FolderExists(path);
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  Parse(bytes);
  return true;
}

void IniFile::Parse(std::string_view bytes) {
  sections_.clear();
  modified_ = false;
  utf8Bom_ = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
  const size_t lf = bytes.find('\n');
  newline_ = (lf == std::string_view::npos || (lf > 0 && bytes[lf - 1] == '\r')) ? "\r\n" : "\n";
  // The encoding is the file's, decided once: later values are converted to
  // it, never the other way round.
  if (utf8Bom_) encoding_ = Encoding::kUtf8;
  else if (IsAscii(bytes)) encoding_ = Encoding::kOpen;
  else encoding_ = IsValidUtf8(bytes) ? Encoding::kUtf8 : Encoding::kCp1252;
  // Behind a byte-order mark the text is UTF-8 even where a stray byte is
  // not: decoding such a file as Windows-1252 would turn the mark into text
  // and lose the first section.
  const std::string text = utf8Bom_ ? std::string(bytes.substr(3)) : DecodeText8(bytes);

  sections_.push_back(Section{"", false, {}});
  Section* current = &sections_.back();
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + i, end - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    i = end + 1;

    const std::string_view t = Trim(line);
    if (!t.empty() && t.front() == '[') {
      const size_t close = t.find(']');
      if (close != std::string_view::npos) {
        const std::string_view name = Trim(t.substr(1, close - 1));
        // A repeated section continues the first one of that name.
        current = FindSection(name);
        if (!current) {
          sections_.push_back(Section{std::string(name), true, {}});
          current = &sections_.back();
        }
        continue;
      }
    }
    const size_t eq = t.find('=');
    if (current->header && eq != std::string_view::npos && eq > 0 && t.front() != ';' && t.front() != '#') {
      current->lines.push_back(Line{std::string(Trim(t.substr(0, eq))), std::string(t.substr(eq + 1)), {}});
    } else {
      current->lines.push_back(Line{{}, {}, std::string(line)});
    }
  }
}

std::string IniFile::Serialize() const {
  std::string text;
  for (const Section& s : sections_) {
    if (s.header) text += "[" + s.name + "]" + newline_;
    for (const Line& l : s.lines) {
      if (l.key.empty())
        text += l.raw + newline_;
      else
        text += l.key + "=" + l.value + newline_;
    }
  }
  if (encoding_ == Encoding::kCp1252) {
    std::string bytes = Utf8ToCp1252(text);
    // Windows-1252 bytes that happen to form valid UTF-8 ("\xC3\xA9" for
    // "\xC3\x83\xC2\xA9") would be read back as other text: such a file is
    // written as UTF-8.
    if (IsAscii(bytes) || !IsValidUtf8(bytes)) return bytes;
  }
  return utf8Bom_ ? "\xEF\xBB\xBF" + text : text;
}

bool IniFile::Representable(std::string_view text) const {
  if (!IsValidUtf8(text)) return false;
  return encoding_ != Encoding::kCp1252 || FitsCp1252(text);
}

bool IniFile::Save() const { return SaveAs(path_); }

bool IniFile::SaveAs(const std::string& file) const {
  const std::string path = ResolveProfilePath(file);
  if (path.empty()) return false;
  // A settings file the user made read-only stays as it is.
  if (FileExists(path) && IsReadOnly(path)) return false;
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) CreateFolderTree(path.substr(0, slash));
  return WriteFileAtomically(path, Serialize()) == FileResult::kOk;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const { return Get(section, key).has_value(); }

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(Trim(section));
  if (!s) return std::nullopt;
  const std::string_view k = Trim(key);
  for (const Line& l : s->lines)
    if (!l.key.empty() && SameName(l.key, k)) return Unquote(l.value);
  return std::nullopt;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def) const {
  if (auto v = Get(section, key)) return *v;
  while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
  return std::string(def);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  if (auto v = Get(section, key)) return ParseProfileInt(*v, def);
  return def;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sec = OneLine(Trim(section));
  const std::string k = OneLine(Trim(key));
  // Names that the reader would take apart differently are refused.
  if (!ValidSectionName(sec) || !ValidKeyName(k)) return false;
  const std::string v = OneLine(value);
  if (!Representable(sec) || !Representable(k) || !Representable(v)) return false;
  if (encoding_ == Encoding::kOpen && !IsAscii(sec + k + v)) {
    // The first text that is not ASCII decides: Windows-1252 when it has a
    // form there that does not read back as UTF-8, as the program's 8-bit
    // files are written.
    const std::string all = sec + k + v;
    encoding_ = FitsCp1252(all) && !IsValidUtf8(Utf8ToCp1252(all)) ? Encoding::kCp1252 : Encoding::kUtf8;
  }
  const auto isBlank = [](const Line& l) { return l.key.empty() && Trim(l.raw).empty(); };
  Section* s = FindSection(sec);
  if (!s) {
    if (sections_.empty()) sections_.push_back(Section{"", false, {}});
    // Keep a blank line between sections, as hand-written files have.
    Section& last = sections_.back();
    if (!last.lines.empty() && !isBlank(last.lines.back())) last.lines.push_back(Line{});
    else if (last.header && last.lines.empty()) last.lines.push_back(Line{});
    sections_.push_back(Section{sec, true, {}});
    s = &sections_.back();
  }
  size_t lastKey = s->lines.size();
  for (size_t i = 0; i < s->lines.size(); ++i) {
    Line& l = s->lines[i];
    if (l.key.empty()) continue;
    if (SameName(l.key, k)) {
      if (l.value == v) return false;
      l.value = v;
      modified_ = true;
      return true;
    }
    lastKey = i;
  }
  // After the last key; in a section without keys before its trailing blank
  // lines.
  size_t at = s->lines.size();
  if (lastKey < s->lines.size()) {
    at = lastKey + 1;
  } else {
    while (at > 0 && isBlank(s->lines[at - 1])) --at;
  }
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{k, v, {}});
  modified_ = true;
  return true;
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(Trim(section));
  if (!s) return false;
  const std::string_view k = Trim(key);
  bool removed = false;
  for (size_t i = 0; i < s->lines.size();) {
    if (!s->lines[i].key.empty() && SameName(s->lines[i].key, k)) {
      s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  modified_ |= removed;
  return removed;
}

bool IniFile::DeleteSection(std::string_view section) {
  const std::string_view name = Trim(section);
  const auto it = std::find_if(sections_.begin(), sections_.end(),
                               [&](const Section& s) { return s.header && SameName(s.name, name); });
  if (it == sections_.end()) return false;
  sections_.erase(it);
  modified_ = true;
  return true;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_)
    if (s.header) names.push_back(s.name);
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* s = FindSection(Trim(section));
  if (!s) return keys;
  for (const Line& l : s->lines) {
    if (l.key.empty()) continue;
    const bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameName(k, l.key); });
    if (!seen) keys.push_back(l.key);
  }
  return keys;
}

// ---- process-wide cache ---------------------------------------------------

namespace {
struct Stamp {
  bool exists = false;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  uint64_t inode = 0;
  uint64_t device = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
  Stamp s;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return s;
  s.exists = true;
  s.size = static_cast<int64_t>(st.st_size);
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.device = static_cast<uint64_t>(st.st_dev);
  return s;
}

struct CacheEntry {
  Stamp stamp;
  IniFile ini;
};

struct Cache {
  std::mutex mutex;
  std::map<std::string, CacheEntry> files;
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // outlives static destructors of callers
  return *cache;
}

// The current parse of path; the cache mutex must be held. `read` tells
// whether the file could be read (a missing file can).
IniFile& Current(Cache& cache, const std::string& path, bool* read = nullptr) {
  const Stamp now = StampOf(path);
  auto it = cache.files.find(path);
  if (it != cache.files.end() && it->second.stamp == now) {
    if (read) *read = true;
    return it->second.ini;
  }
  CacheEntry& e = cache.files[path];
  const bool loaded = e.ini.Load(path);
  if (read) *read = loaded;
  // Stamp taken before reading: a change during the read shows as a
  // difference next time and causes another load.
  e.stamp = now;
  return e.ini;
}

// The advisory lock on "<file>.lock" beside a settings file: restorix,
// melodrom and discwave share the settings folder, and each replaces a file
// by read, change and rename, so without it one program's write drops the
// other's. No lock can be had in a folder that cannot be written; the write
// fails there anyway.
class SettingsFileLock {
 public:
  explicit SettingsFileLock(const std::string& path) {
    const std::string lock = path + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file left by another user (a program once run with sudo) still
    // locks when opened for reading only.
    if (fd_ < 0 && errno == EACCES) fd_ = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~SettingsFileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  SettingsFileLock(const SettingsFileLock&) = delete;
  SettingsFileLock& operator=(const SettingsFileLock&) = delete;

 private:
  int fd_ = -1;
};

enum class Change { kNone, kMade, kRefused };
using ChangeFn = std::function<Change(IniFile&)>;

// The writes a thread holds back for one file (ProfileWriteBatch): each is
// tried on `view` (so that it is checked, and reads of this thread see it)
// and kept to be made again on the file as it is at the commit.
struct PendingBatch {
  std::string path;
  IniFile view;
  std::vector<ChangeFn> changes;
};
thread_local PendingBatch* t_batch = nullptr;

PendingBatch* BatchFor(const std::string& path) {
  return t_batch != nullptr && t_batch->path == path ? t_batch : nullptr;
}

// What this thread reads of a file: its pending batch, else the cache.
const IniFile& ReadView(Cache& cache, const std::string& path) {
  if (const PendingBatch* b = BatchFor(path)) return b->view;
  return Current(cache, path);
}

template <class Fn>
bool Modify(const std::string& file, Fn&& change) {
  const std::string path = ResolveProfilePath(file);
  if (path.empty()) return false;
  if (PendingBatch* b = BatchFor(path)) {
    const Change c = change(b->view);
    if (c == Change::kRefused) return false;
    if (c == Change::kMade) b->changes.emplace_back(std::forward<Fn>(change));
    return true;
  }
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !FolderExists(path.substr(0, slash))) {
    // Nothing to lock and nothing to keep: a change creates the folder.
    IniFile fresh;
    fresh.Load(path);
    const Change c = change(fresh);
    if (c != Change::kMade) return c == Change::kNone;
    CreateFolderTree(path.substr(0, slash));
  }
  SettingsFileLock fileLock(path);
  // Another program may have replaced the file since it was cached, within
  // the resolution of the time stamps: read it again under the lock.
  cache.files.erase(path);
  bool read = false;
  IniFile& ini = Current(cache, path, &read);
  if (!read) {
    // A file that exists but cannot be read would be replaced by one that
    // holds only this change.
    cache.files.erase(path);
    return false;
  }
  IniFile copy = ini;
  const Change c = change(copy);
  if (c == Change::kRefused) return false;
  if (c == Change::kNone) return true;
  if (!copy.Save()) {
    cache.files.erase(path);
    return false;
  }
  CacheEntry& e = cache.files[path];
  e.ini = std::move(copy);
  e.stamp = StampOf(path);
  return true;
}
}  // namespace

std::string ResolveProfilePath(const std::string& file) {
  if (file.empty()) return {};
  if (file.find('\\') != std::string::npos || (file.size() >= 2 && file[1] == ':'))
    return NormalizeStoredPath(file, SettingsFolder());
  if (file[0] == '/') return file;
  // The program's own ini is the running program's, whatever shared code asks.
  if (file == kProgramIni) return SettingsFolder() + "/" + ProgramIniName();
  return SettingsFolder() + "/" + file;
}

std::string GetProfileString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& def) {
  const std::string path = ResolveProfilePath(file);
  if (path.empty()) return def;
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return ReadView(cache, path).GetString(section, key, def);
}

int GetProfileInt(const std::string& file, const std::string& section, const std::string& key, int def) {
  const std::string path = ResolveProfilePath(file);
  if (path.empty()) return def;
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return ReadView(cache, path).GetInt(section, key, def);
}

bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  if (!ValidSectionName(Trim(section)) || !ValidKeyName(Trim(key))) return false;
  return Modify(file, [=](IniFile& ini) {
    // Text the file's encoding cannot hold is refused, not re-encoded.
    if (!ini.Representable(section) || !ini.Representable(key) || !ini.Representable(OneLine(value))) {
      return Change::kRefused;
    }
    return ini.Set(section, key, value) ? Change::kMade : Change::kNone;
  });
}

bool WriteProfileInt(const std::string& file, const std::string& section, const std::string& key, int value) {
  return WriteProfileString(file, section, key, std::to_string(value));
}

bool WriteProfileStrings(const std::string& file, const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& values) {
  if (!ValidSectionName(Trim(section))) return false;
  for (const auto& kv : values)
    if (!ValidKeyName(Trim(kv.first))) return false;
  return Modify(file, [=](IniFile& ini) {
    if (!ini.Representable(section)) return Change::kRefused;
    Change made = Change::kNone;
    for (const auto& [key, value] : values) {
      if (!ini.Representable(key) || !ini.Representable(OneLine(value))) return Change::kRefused;
      if (ini.Set(section, key, value)) made = Change::kMade;
    }
    return made;
  });
}

bool DeleteProfileKey(const std::string& file, const std::string& section, const std::string& key) {
  return Modify(file, [=](IniFile& ini) { return ini.DeleteKey(section, key) ? Change::kMade : Change::kNone; });
}

bool DeleteProfileSection(const std::string& file, const std::string& section) {
  return Modify(file, [=](IniFile& ini) { return ini.DeleteSection(section) ? Change::kMade : Change::kNone; });
}

std::vector<std::string> GetProfileSections(const std::string& file) {
  const std::string path = ResolveProfilePath(file);
  if (path.empty()) return {};
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return ReadView(cache, path).Sections();
}

std::vector<std::string> GetProfileKeys(const std::string& file, const std::string& section) {
  const std::string path = ResolveProfilePath(file);
  if (path.empty()) return {};
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return ReadView(cache, path).Keys(section);
}

ProfileWriteBatch::ProfileWriteBatch(const std::string& file) {
  const std::string path = ResolveProfilePath(file);
  // Inside another batch of this thread the writes join that one, which
  // makes them; this one's Commit has nothing to do.
  joined_ = !path.empty() && t_batch != nullptr;
  if (path.empty() || t_batch != nullptr) return;
  auto* b = new PendingBatch;
  b->path = path;
  {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    b->view = Current(cache, path);
  }
  t_batch = b;
  batch_ = b;
}

ProfileWriteBatch::~ProfileWriteBatch() {
  auto* b = static_cast<PendingBatch*>(batch_);
  if (b == nullptr) return;
  if (t_batch == b) t_batch = nullptr;
  delete b;
}

bool ProfileWriteBatch::Commit() {
  auto* b = static_cast<PendingBatch*>(batch_);
  if (b == nullptr) return joined_;
  t_batch = nullptr;  // from here on the writes go to the file
  std::vector<ChangeFn> changes = std::move(b->changes);
  const std::string path = b->path;
  delete b;
  batch_ = nullptr;
  if (changes.empty()) return true;
  // Made again on the file as it is now (another program may have changed
  // other keys since), in one replacement.
  return Modify(path, [&](IniFile& ini) {
    Change made = Change::kNone;
    for (const ChangeFn& c : changes) {
      const Change one = c(ini);
      if (one == Change::kRefused) return Change::kRefused;
      if (one == Change::kMade) made = Change::kMade;
    }
    return made;
  });
}

void ClearProfileCache() {
  Cache& cache = TheCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.files.clear();
}

}  // namespace rx::platform
