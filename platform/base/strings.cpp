/*
 * Looks up texts by number in two embedded tables, English and German, and puts the program's name
 * where a text says %v. Each table is parsed once, on first use, and not changed afterwards. A
 * single atomic flag picks the language for all threads. StringTableText goes through Find and
 * then ExpandProgramName, which asks ProgramName; a mutex guards only the name set by
 * SetProgramName.
 */
#include "platform/base/strings.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace rx::platform {
namespace detail {
extern const unsigned char kStringTableEn[];
extern const std::size_t kStringTableEnSize;
extern const unsigned char kStringTableDe[];
extern const std::size_t kStringTableDeSize;
}  // namespace detail

namespace {
using Table = std::unordered_map<int, std::string>;

// A backslash and its follower are taken as a pair, so \\n gives a backslash and an n, not a line
// break. A backslash at the very end is kept.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    switch (s[++i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default:  // unknown escapes stay as written
        out += '\\';
        out += s[i];
    }
  }
  return out;
}

// Expects lines of digits, a tab and the text; later tabs belong to the text. Other lines are
// skipped, and of a repeated id the first one stays, because emplace does not overwrite.
Table ParseTable(const unsigned char* data, std::size_t size) {
  Table table;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(i, end - i);
    i = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) continue;
    int id = 0;
    bool digits = true;
    for (char c : line.substr(0, tab)) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      id = id * 10 + (c - '0');
    }
    if (!digits) continue;
    table.emplace(id, Unescape(line.substr(tab + 1)));
  }
  return table;
}

// A function-local static is built once even when threads race, and the map stays constant, so the
// pointers Find returns stay valid and need no lock.
const Table& English() {
  static const Table t = ParseTable(detail::kStringTableEn, detail::kStringTableEnSize);
  return t;
}

const Table& German() {
  static const Table t = ParseTable(detail::kStringTableDe, detail::kStringTableDeSize);
  return t;
}

std::atomic<bool> g_german{false};

// An id missing from the German table falls back to the English text.
const std::string* Find(int id) {
  if (g_german.load(std::memory_order_relaxed)) {
    const Table& de = German();
    if (auto it = de.find(id); it != de.end()) return &it->second;
  }
  const Table& en = English();
  if (auto it = en.find(id); it != en.end()) return &it->second;
  return nullptr;
}
}  // namespace

std::string StringTableText(int id) {
  if (const std::string* s = Find(id)) return ExpandProgramName(*s);
  return "[string " + std::to_string(id) + "]";
}

bool HasStringTableText(int id) { return Find(id) != nullptr; }

bool SetStringTableLanguage(const std::string& language) {
  std::string l;
  // Folded by hand for ASCII only, so the C locale plays no part. "DE" works; "de-DE" is refused
  // and the language stays.
  for (char c : language) l += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (l == "en") {
    g_german.store(false);
    return true;
  }
  if (l == "de") {
    g_german.store(true);
    return true;
  }
  return false;
}

std::string StringTableLanguage() { return g_german.load() ? "de" : "en"; }

bool SetThreadLocale(uint32_t localeId) {
  if (localeId == kLocaleEnglish) return SetStringTableLanguage("en");
  if (localeId == kLocaleGerman) return SetStringTableLanguage("de");
  return false;
}

uint32_t GetThreadLocale() { return g_german.load() ? kLocaleGerman : kLocaleEnglish; }

namespace {
constexpr int kProgramTitleId = 179;
std::mutex g_nameMutex;
std::string g_programName;
}  // namespace

std::string ProgramName() {
  {
    std::lock_guard<std::mutex> lock(g_nameMutex);
    if (!g_programName.empty()) return g_programName;
  }
  // Find is used because StringTableText would expand %v and so call ProgramName again.
  const std::string* title = Find(kProgramTitleId);
  // A title that is itself "%v" (or holds it) would name nothing.
  if (title == nullptr || title->empty() || title->find("%v") != std::string::npos) return "restorix";
  return *title;
}

// An empty name, or one holding %v, clears the override, and ProgramName goes back to the title
// from the table.
void SetProgramName(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_nameMutex);
  g_programName = name.find("%v") == std::string::npos ? name : std::string();
}

std::string ExpandProgramName(std::string text) {
  size_t pos = text.find("%v");
  if (pos == std::string::npos) return text;
  const std::string name = ProgramName();
  while (pos != std::string::npos) {
    text.replace(pos, 2, name);
    // Continues behind the inserted name, so a name ending in % in front of a v is not taken for a
    // new mark.
    pos = text.find("%v", pos + name.size());
  }
  return text;
}

}  // namespace rx::platform
