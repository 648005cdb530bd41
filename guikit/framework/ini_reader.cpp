/*
 * Turns ini text into sections and keys, answers lookups from them and writes edits back. Open
 * splits the file into lines, lets Expander put included lines in place and hands the flat list to
 * Parse; OpenText goes to Parse directly. Both tables are sorted without regard to case and
 * searched by halving, so an insertion has to sort again before the next lookup. The line numbers
 * kept beside the names are what SavedText rebuilds the file order from, and WriteString shifts
 * them as lines come and go.
 */
#include "guikit/framework/ini_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "guikit/framework/text_parsers.h"
#include "platform/base/files.h"

namespace rx {
namespace {

// A header's ']' and a key's '=' have to stand before this offset, or the line is not taken as
// one.
constexpr int kHeaderLimit = CQVIniFileReader::kLineBuffer - 2;  // 10238

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Sorting and searching must share this one order; with two different ones the binary searches
// would miss entries.
bool LessNoCase(std::string_view a, std::string_view b) { return QVIniCompareNoCase(a, b) < 0; }

// A header's name: up to the first ']' or line feed, every '[' left out.
std::string HeaderName(std::string_view line) {
  // "[Main] x" gives "Main", and a bare "Main" gives the same, so callers' names can pass through
  // here too. Blanks inside the brackets stay part of the name.
  std::string name;
  for (char c : line) {
    if (c == ']' || c == '\n') break;
    if (c != '[') name += c;
  }
  return name;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view v) {
  // Only one pair of quotes goes, and a lone quote counts as empty. The result is a view into the
  // caller's text and lives no longer than that.
  if (!v.empty() && v.front() == '"' && v.back() == '"') {
    return v.size() == 1 ? std::string_view() : v.substr(1, v.size() - 2);
  }
  return v;
}

int CopyOut(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // One place is kept for the zero: "hello" into a buffer of 4 becomes "hel" and returns 3.
  const int n = int(std::min<size_t>(text.size(), size_t(size - 1)));
  if (n > 0) std::memcpy(buffer, text.data(), size_t(n));  // an empty view may have no data
  buffer[n] = '\0';
  return n;
}

// Storage the allocator gives a text: blocks of 32 less the terminating zero.
uint32_t TextStorage(size_t n) { return n == 0 ? 0 : uint32_t((n + 32) / 32 * 32 - 1); }

// The lines of a file as the text-mode line reader delivers them: CR LF read
// as LF, each line with its LF, longer lines in pieces of kLineBuffer - 1.
std::vector<std::string> SplitFileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  auto flush = [&](bool force) {
    if (line.empty() && !force) return;
    lines.push_back(std::move(line));
    line.clear();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    // Only a CR directly before an LF is dropped; a lone CR stays in the line.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    line += c;
    if (c == '\n' || line.size() == size_t(CQVIniFileReader::kLineBuffer - 1)) flush(true);
  }
  // A last line without a line feed still counts; after a final line feed nothing is added.
  flush(false);
  return lines;
}

// "$include<name>" with every blank and line end removed, compared without
// regard to case; the name without blanks, or nothing for another line.
bool IncludeName(const std::string& line, std::string* name) {
  // Blanks inside the file name vanish as well: "$Include < my skin.ini >" names "myskin.ini".
  std::string packed;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') packed += c;
  static constexpr std::string_view kTag = "$include<";
  if (packed.size() <= kTag.size() || QVIniCompareNoCase(std::string_view(packed).substr(0, kTag.size()), kTag) != 0)
    return false;
  const size_t close = packed.find('>', kTag.size());
  if (close == std::string::npos) return false;
  *name = packed.substr(kTag.size(), close - kTag.size());
  return true;
}

// Include expansion. Every include path is read once per Open and shares one
// read position, so a file met again is read from its start; an outer reading
// of a file that included itself finds it at its end afterwards.
class Expander {
 public:
  // The folder of the opened file, with its slash. Nested includes are resolved against it too,
  // not against the file that names them.
  explicit Expander(std::string folder) : folder_(std::move(folder)) {}

  // Files that include each other over and over restart each other's shared
  // reading positions, so the work grows with the product of their include
  // counts; past this many lines read the file is refused, not worked through.
  static constexpr size_t kMaxLinesRead = size_t(1) << 22;
  [[nodiscard]] bool Overflowed() const { return read_ > kMaxLinesRead; }

  // Appends the lines from *position on to out, with includes replaced by their content. Say an
  // included file has three lines and the second includes the file itself: each reading restarts
  // the shared position until depth 5, where the include is dropped and line three is read. The
  // outer readings then find the file at its end, so line one comes out five times and line three
  // once.
  void Expand(const std::vector<std::string>& lines, size_t* position, int depth, std::vector<std::string>* out) {
    while (*position < lines.size()) {
      // The count runs over all nesting levels, so once it is exceeded each outer loop stops at
      // its next line too.
      if (++read_ > kMaxLinesRead) return;
      const std::string& line = lines[(*position)++];
      std::string name;
      if (!IncludeName(line, &name)) {
        out->push_back(line);
        continue;
      }
      if (depth >= CQVIniFileReader::kMaxIncludeDepth) continue;  // too deep: dropped
      for (char& c : name)
        if (c == '\\') c = '/';
      // A skin may come from anywhere; its includes stay inside its own
      // folder, so a ".." step is dropped like an unreadable file.
      if (QVNameLeavesFolder(name)) continue;
      const std::string path = folder_ + name;
      auto it = files_.find(path);
      if (it == files_.end()) {
        std::string bytes;
        IncludedFile file;
        // A failed read is stored like a good one, so each path is tried on disk only once per
        // Open. "$include<>" gives an empty name and counts as unreadable.
        file.readable = !name.empty() && platform::ReadWholeFile(path, bytes);
        if (file.readable) file.lines = SplitFileLines(bytes);
        it = files_.emplace(path, std::move(file)).first;
      }
      if (!it->second.readable) continue;
      it->second.position = 0;
      // The map never moves its nodes, so the file stays put while nested
      // includes add files.
      Expand(it->second.lines, &it->second.position, depth + 1, out);
    }
  }

 private:
  struct IncludedFile {
    bool readable = false;
    std::vector<std::string> lines;
    size_t position = 0;
  };
  std::string folder_;
  std::map<std::string, IncludedFile> files_;
  size_t read_ = 0;
};

}  // namespace

int QVIniCompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, bytes above 0x7F sort after the ASCII ones on every platform, whatever
    // the sign of char.
    const unsigned char x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

CQVIniFileReader::CQVIniFileReader() { sections_.reserve(20); }

CQVIniFileReader::~CQVIniFileReader() {
  if (open_) Close();
}

const char* CQVIniFileReader::GetFileName() const { return open_ ? fileName_.c_str() : nullptr; }

void CQVIniFileReader::Close() {
  sections_.clear();
  current_ = 0;
  keyPosition_ = 0;
  rememberedSection_.clear();
}

bool CQVIniFileReader::Open(const char* path) {
  if (open_) {
    Close();
    open_ = false;
  }
  current_ = 0;
  rememberedSection_.clear();
  fileName_ = path ? path : "";
  std::string bytes;
  if (!path || !platform::ReadWholeFile(fileName_, bytes)) {
    fileName_.clear();
    return false;
  }
  if (bytes.empty()) {
    open_ = true;
    return true;
  }
  const size_t slash = fileName_.find_last_of("/\\");
  // For "skins/blue/main.ini" the folder is "skins/blue/"; with no slash it is empty and include
  // names are used as they stand.
  Expander expander(slash == std::string::npos ? std::string() : fileName_.substr(0, slash + 1));
  const std::vector<std::string> top = SplitFileLines(bytes);
  std::vector<std::string> lines;
  size_t position = 0;
  expander.Expand(top, &position, 0, &lines);
  // Expand stopped early, so the lines are incomplete; this check has to come before Parse, or
  // part of a file would pass for the whole.
  if (expander.Overflowed()) {
    fileName_.clear();
    return false;
  }
  Parse(lines);
  return true;
}

bool CQVIniFileReader::OpenText(const char* text, size_t length) {
  if (!text) return false;
  if (open_) {
    Close();
    open_ = false;
  }
  current_ = 0;
  rememberedSection_.clear();
  fileName_.clear();
  // At most length characters are looked at, so the text needs no closing zero.
  const std::string_view all(text, strnlen(text, length));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(all.substr(start));
      break;
    }
    // Every line end reads as a line feed, so the parse sees one form.
    lines.emplace_back(std::string(all.substr(start, end - start)) + '\n');
    start = end + ((all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2 : 1);
  }
  Parse(lines);
  return true;
}

// Numbers count from 1 through the expanded list, comments and blank lines included, so they are
// places in the expanded text and not in any single file.
void CQVIniFileReader::Parse(const std::vector<std::string>& lines) {
  int32_t lineNumber = 0;
  int current = -1;
  std::vector<int> madeThisParse;
  for (const std::string& line : lines) {
    ++lineNumber;
    // Comment marks count only in the first column: "a=1 ; note" has the value "1 ; note".
    if (line.empty() || line[0] == '\n' || line[0] == '#' || line[0] == ';' ||
        line.compare(0, 2, "//") == 0)
      continue;
    const size_t close = line.find(']');
    // The ']' has to come before the line feed; what follows it is ignored. A line such as "[x=1"
    // fails here and is read as a key named "[x".
    if (line[0] == '[' && close != std::string::npos && close < size_t(kHeaderLimit) &&
        close < line.find('\n')) {
      const std::string name = HeaderName(line);
      current = -1;
      // A repeated header goes on filling its first section, but only when spelled in the same
      // case. "[MAIN]" after "[Main]" becomes a section of its own, and lookups, which ignore
      // case, find the earlier one.
      for (int index : madeThisParse)
        if (sections_[size_t(index)].name == name) current = index;
      if (current < 0) {
        QVIniSection section;
        section.keys.reserve(20);
        section.name = name;
        section.line = lineNumber;
        sections_.push_back(std::move(section));
        current = int(sections_.size()) - 1;
        madeThisParse.push_back(current);
      }
      continue;
    }
    const size_t eq = line.find('=');
    // Lines without "=" are taken as no key at all: nothing reads them.
    if (current < 0 || eq == std::string::npos || eq >= size_t(kHeaderLimit)) continue;
    std::string_view rest = std::string_view(line).substr(eq + 1);
    rest = rest.substr(0, rest.find('\n'));
    QVIniKey key;
    key.key = std::string(TrimBlanks(std::string_view(line).substr(0, eq)));
    // Quotes stay in the stored value and are taken off only on lookup, so that saving writes them
    // back.
    key.value = std::string(TrimBlanks(rest));
    key.line = lineNumber;
    sections_[size_t(current)].keys.push_back(std::move(key));
  }
  SortAll();
  current_ = 0;
  open_ = true;
}

// Both sorts are stable because names may repeat: the entry that came first stays first, and the
// searches return the first match. With "Color=1" above "color=2" a lookup gives 1.
void CQVIniFileReader::SortAll() {
  std::stable_sort(sections_.begin(), sections_.end(),
                   [](const QVIniSection& a, const QVIniSection& b) { return LessNoCase(a.name, b.name); });
  for (QVIniSection& s : sections_)
    std::stable_sort(s.keys.begin(), s.keys.end(),
                     [](const QVIniKey& a, const QVIniKey& b) { return LessNoCase(a.key, b.key); });
}

int CQVIniFileReader::FindSection(std::string_view name) const {
  auto it = std::lower_bound(sections_.begin(), sections_.end(), name,
                             [](const QVIniSection& s, std::string_view n) { return LessNoCase(s.name, n); });
  // lower_bound only gives the place where the name would stand, so the name found there still has
  // to be compared.
  if (it == sections_.end() || QVIniCompareNoCase(it->name, name) != 0) return -1;
  return int(it - sections_.begin());
}

bool CQVIniFileReader::HasSection(const char* section) const { return section && FindSection(section) >= 0; }

// Remembers the last section so that a run of lookups in it searches only for the key. current_ is
// an index into the sorted table; whatever adds or removes a section has to clear
// rememberedSection_, or the next lookup would read from the wrong one. The value is a view into
// the tables and ends with the next change to them.
bool CQVIniFileReader::Lookup(const char* section, const char* key, std::string_view* value) {
  if (!open_ || !section || !key) return false;
  if (rememberedSection_.empty() || rememberedSection_ != section || current_ >= int(sections_.size())) {
    const int found = FindSection(section);
    if (found < 0) return false;
    current_ = found;
    rememberedSection_ = section;
  }
  const std::vector<QVIniKey>& keys = sections_[size_t(current_)].keys;
  const std::string_view k(key);
  auto it = std::lower_bound(keys.begin(), keys.end(), k,
                             [](const QVIniKey& e, std::string_view n) { return LessNoCase(e.key, n); });
  if (it == keys.end() || QVIniCompareNoCase(it->key, k) != 0) return false;
  *value = Unquote(it->value);
  return true;
}

int CQVIniFileReader::GetString(const char* section, const char* key, const char* def, char* buffer, int size,
                                int) {
  std::string_view value;
  // The default is copied as given; quotes in it are not removed.
  if (!Lookup(section, key, &value)) value = def ? std::string_view(def) : std::string_view();
  return CopyOut(value, buffer, size);
}

int CQVIniFileReader::GetInt(const char* section, const char* key, int def, int) {
  std::string_view value;
  if (!Lookup(section, key, &value)) return def;
  value = value.substr(0, kLineBuffer - 1);
  if (value.empty()) return def;
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  int64_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10 + (value[i] - '0');
    // Held one above INT_MAX, n cannot overflow however many digits follow, yet "-2147483648"
    // still comes out exact. "99999999999" ends as 2147483647.
    if (n > int64_t(INT_MAX) + 1) n = int64_t(INT_MAX) + 1;
  }
  if (negative) return n > INT_MAX ? INT_MIN : -int(n);
  return n > INT_MAX ? INT_MAX : int(n);
}

void CQVIniFileReader::ShiftLines(int32_t after, int32_t by) {
  for (QVIniSection& s : sections_) {
    if (s.line > after) s.line += by;
    for (QVIniKey& k : s.keys)
      if (k.line > after) k.line += by;
  }
}

// Handles a missing section, a section to delete, a key to change or delete, and a key to add, in
// that order. Each change keeps line numbers free for SavedText, which has one slot per line.
int CQVIniFileReader::WriteString(const char* section, const char* key, const char* value, int) {
  if (!section) return 0;
  const int index = FindSection(section);
  if (index < 0) {
    if (!key || !value) return 0;
    int32_t highest = -1;
    for (const QVIniSection& s : sections_)
      for (const QVIniKey& k : s.keys) highest = std::max(highest, k.line);
    QVIniSection made;
    made.keys.reserve(20);
    made.name = HeaderName(section);
    made.line = highest + 2;
    made.keys.push_back(QVIniKey{key, value, highest + 3});
    sections_.push_back(std::move(made));
    SortAll();
    rememberedSection_.clear();
    modified_ = true;
    return 1;
  }
  QVIniSection& s = sections_[size_t(index)];
  if (!key) {
    const int32_t first = s.line;
    // Both lines are read before the erase, which ends s. With the header on 4 and keys down to 7,
    // the lines after 7 move up by 4, so 9 becomes 5.
    int32_t last = s.line;
    for (const QVIniKey& k : s.keys) last = std::max(last, k.line);
    sections_.erase(sections_.begin() + index);
    ShiftLines(last, -(last - first + 1));
    rememberedSection_.clear();
    current_ = 0;
    modified_ = true;
    return 1;
  }
  auto it = std::find_if(s.keys.begin(), s.keys.end(),
                         [&](const QVIniKey& k) { return QVIniCompareNoCase(k.key, key) == 0; });
  // The first match is the one lookups return, so with a repeated key that one changes. Writing
  // the value it already has still counts as a modification.
  if (it != s.keys.end()) {
    if (value) {
      it->value = value;
    } else {
      // Copied first because the erase ends the iterator; the lines below then close the gap.
      const int32_t line = it->line;
      s.keys.erase(it);
      ShiftLines(line, -1);
    }
    modified_ = true;
    return 1;
  }
  if (!value) return 0;
  // The new key goes right below the section's last line: header on 4 and keys on 5 and 6 give 7,
  // and what stood on 7 or below makes room first.
  int32_t n = s.line;
  for (const QVIniKey& k : s.keys) n = std::max(n, k.line);
  ++n;
  // Everything from line n on moves down, keys of interleaved sections with
  // the same name included, so that no two lines share a slot on save.
  ShiftLines(n - 1, 1);
  s.keys.push_back(QVIniKey{key, value, n});
  std::stable_sort(s.keys.begin(), s.keys.end(),
                   [](const QVIniKey& a, const QVIniKey& b) { return LessNoCase(a.key, b.key); });
  modified_ = true;
  return 1;
}

int CQVIniFileReader::GetSectionNames(char* buffer, int size, int) {
  if (!buffer || size <= 0) return 0;
  // The zeros written here end the names and the list, so the loop copies only characters. "ab"
  // and "c" need 6 bytes and return 5.
  std::memset(buffer, 0, size_t(size));
  std::vector<const QVIniSection*> byLine;
  for (const QVIniSection& s : sections_) byLine.push_back(&s);
  std::stable_sort(byLine.begin(), byLine.end(),
                   [](const QVIniSection* a, const QVIniSection* b) { return a->line < b->line; });
  int at = 0;
  for (const QVIniSection* s : byLine) {
    // Room for the name, its zero and the list's final zero.
    if (at + int(s->name.size()) + 2 > size) return size - 2;
    std::memcpy(buffer + at, s->name.data(), s->name.size());
    at += int(s->name.size()) + 1;
  }
  return at;
}

int CQVIniFileReader::GetSection(const char* section, char* buffer, int size, int) {
  const int index = section ? FindSection(section) : -1;
  if (index < 0 || !buffer || size <= 0) return 0;
  std::string list;
  for (const QVIniKey& k : sections_[size_t(index)].keys) {
    list += k.key;
    list += '=';
    list += Unquote(k.value);
    // Appended as a character; an empty string literal would add nothing and the items would run
    // together.
    list += '\0';
  }
  if (list.size() + 1 > size_t(size)) return size - 2;
  std::memcpy(buffer, list.data(), list.size());
  buffer[list.size()] = '\0';
  return int(list.size());
}

bool CQVIniFileReader::WriteSection(const char* section, const char* list, int) {
  if (!list) return false;
  // An empty item ends the list. "key=" stores an empty value and does not delete the key. Items
  // written before a failure stay written.
  for (const char* item = list; *item; item += std::strlen(item) + 1) {
    const std::string_view text(item);
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key(text.substr(0, eq)), value(text.substr(eq + 1));
    if (!WriteString(section, key.c_str(), value.c_str())) return false;
  }
  return true;
}

bool CQVIniFileReader::MergeFrom(const CQVIniFileReader& other) {
  // The raw values are passed on, so their quotes survive the merge. Keys already here are
  // overwritten, others are added.
  for (const QVIniSection& s : other.sections_)
    for (const QVIniKey& k : s.keys) WriteString(s.name.c_str(), k.key.c_str(), k.value.c_str());
  return true;
}

std::string CQVIniFileReader::SavedText() const {
  int32_t last = 0;
  for (const QVIniSection& s : sections_) {
    last = std::max(last, s.line);
    for (const QVIniKey& k : s.keys) last = std::max(last, k.line);
  }
  // One slot per line number, hence the highest plus one. Slot 0 is not written out, as parsed and
  // added lines start at 1.
  std::vector<std::string> slots(size_t(std::max(last, 0)) + 1);
  for (const QVIniSection& s : sections_) {
    if (s.keys.empty() || s.name.empty()) continue;
    bool placed = false;
    for (const QVIniKey& k : s.keys) {
      if (k.key.empty() || k.line < 0) continue;
      slots[size_t(k.line)] = k.key + "=" + k.value + "\r\n";
      placed = true;
    }
    // A section with no usable key loses its header as well.
    if (placed && s.line >= 0) slots[size_t(s.line)] = "[" + s.name + "]\r\n";
  }
  std::string out;
  bool lastBlank = true;  // so the file never starts with a blank line
  for (size_t i = 1; i < slots.size(); ++i) {
    const bool blank = slots[i].empty();
    // Dropped comments and empty sections leave runs of empty slots, which shrink to one blank
    // line each.
    if (blank && lastBlank) continue;
    out += blank ? std::string("\r\n") : slots[i];
    lastBlank = blank;
  }
  return out;
}

bool CQVIniFileReader::Save() {
  // Content from OpenText has no file name and so cannot be saved here.
  if (fileName_.empty()) return false;
  return platform::WriteFileAtomically(fileName_, SavedText()) == platform::FileResult::kOk;
}

bool CQVIniFileReader::SaveIfModified() {
  // After a failed write modified_ stays set, so a later call tries again.
  if (!open_ || !modified_ || !Save()) return false;
  modified_ = false;
  return true;
}

uint32_t CQVIniFileReader::EstimateSize() const {
  uint32_t total = 32;
  for (const QVIniSection& s : sections_) {
    uint32_t perKey = 4;
    // The first key stands for all, and the room kept for keys counts in full. One section with
    // room for 20 keys, the first being "Color=Red", gives 32 + 16 + 20 x (4 + 31 + 31) = 1368.
    if (!s.keys.empty()) perKey += TextStorage(s.keys.front().key.size()) + TextStorage(s.keys.front().value.size());
    total += 16 + uint32_t(s.keys.capacity()) * perKey;
  }
  return total;
}

int CQVIniFileReader::FindExactSection(const char* section) const {
  if (!section) return -1;
  // "[Main]" and "Main" both look for "Main", but unlike FindSection the case has to match.
  const std::string name = HeaderName(section);
  for (size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].name == name) return int(i);
  return -1;
}

bool CQVIniFileReader::GetFirstKey(const char* section, std::string* key, std::string* value, int) {
  const int index = FindExactSection(section);
  if (index < 0 || sections_[size_t(index)].keys.empty()) return false;
  const QVIniKey& k = sections_[size_t(index)].keys.front();
  if (key) *key = k.key;
  if (value) *value = k.value;
  // Starts the walk that GetNextKey continues, in sorted order. The reader has one position for
  // all sections, so two walks cannot be mixed, and adding or deleting keys meanwhile can repeat
  // or skip some.
  keyPosition_ = 0;
  return true;
}

bool CQVIniFileReader::GetNextKey(const char* section, std::string* key, std::string* value, int) {
  const int index = FindExactSection(section);
  if (index < 0) return false;
  const std::vector<QVIniKey>& keys = sections_[size_t(index)].keys;
  if (size_t(keyPosition_) + 1 >= keys.size()) {
    // The position stays on the last key, so further calls go on returning false: with three keys
    // it goes 0, 1, 2 and remains at 2.
    if (!keys.empty()) keyPosition_ = int32_t(keys.size()) - 1;
    return false;
  }
  const QVIniKey& k = keys[size_t(++keyPosition_)];
  if (key) *key = k.key;
  if (value) *value = k.value;
  return true;
}

}  // namespace rx
