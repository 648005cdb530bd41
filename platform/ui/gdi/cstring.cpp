/*
 * Implements a text class over one std::string, with lengths and positions counted in bytes.
 * Cutting and inserting clamp their positions into range instead of failing, searches return -1
 * when nothing is found, and null text arguments are mostly treated as empty or as nothing to do.
 * Formatting funnels into AppendFormatV. LoadString draws on a process-wide lookup function that
 * SetStringLookup installs.
 */
#include "platform/ui/gdi/cstring.h"
#include "platform/base/strings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
std::atomic<CString::StringLookup> g_lookup{nullptr};

// Needs lo <= hi; callers pass 0 and a length or remaining length.
int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters pass
// through intact.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

CString::CString(const char* s, int length) {
  // The explicit length keeps embedded zero bytes. Null text or a length of 0 or less gives an
  // empty string.
  if (s && length > 0) s_.assign(s, static_cast<size_t>(length));
}

char CString::GetAt(int i) const {
  return (i >= 0 && i < GetLength()) ? s_[static_cast<size_t>(i)] : '\0';
}

void CString::SetAt(int i, char c) {
  if (i >= 0 && i < GetLength()) s_[static_cast<size_t>(i)] = c;
}

void CString::FormatV(const char* fmt, va_list args) {
  // Cleared before the arguments are read, so they must not point into this string.
  s_.clear();
  AppendFormatV(fmt, args);
}

void CString::AppendFormatV(const char* fmt, va_list args) {
  if (!fmt) return;
  va_list copy;
  // The measuring pass uses up its va_list, so it runs on a copy and leaves args for the writing
  // pass.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // Covers both a formatting error and empty output; the existing text stays as it was.
  if (n <= 0) return;
  const size_t old = s_.size();
  // One extra byte for the terminator vsnprintf writes, cut off again below. Appending "123" to
  // "ab": old = 2, n = 3, size grows to 6, then settles at 5.
  s_.resize(old + static_cast<size_t>(n) + 1);
  std::vsnprintf(&s_[old], static_cast<size_t>(n) + 1, fmt, args);
  s_.resize(old + static_cast<size_t>(n));
}

void CString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormatV(fmt, args);
  va_end(args);
}

void CString::AppendFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  AppendFormatV(fmt, args);
  va_end(args);
}

CString CString::Left(int count) const {
  return CString(s_.substr(0, static_cast<size_t>(Clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = Clamp(first, 0, GetLength());
  // Uses the clamped first, so the order matters. Mid(3, 10) of "hello" gives count 2 and returns
  // "lo".
  count = Clamp(count, 0, GetLength() - first);
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = Clamp(count, 0, GetLength());
  return CString(s_.substr(static_cast<size_t>(GetLength() - count)));
}

CString CString::SpanIncluding(const char* set) const {
  if (!set) return CString();
  const size_t n = s_.find_first_not_of(set);
  // When every character is in the set, n is npos and substr returns the whole string.
  return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
  if (!set) return *this;
  const size_t n = s_.find_first_of(set);
  return CString(s_.substr(0, n));
}

// Skips leading delimiters, so tokens are never empty; the end is signalled by pos = -1. With
// "a,,b" and ",", pos goes 0, 2, 4 while "a" and "b" are returned, and the next call sets -1.
CString CString::Tokenize(const char* delims, int& pos) const {
  if (pos < 0 || !delims) {
    pos = -1;
    return CString();
  }
  size_t start = s_.find_first_not_of(delims, static_cast<size_t>(pos));
  if (start == std::string::npos) {
    pos = -1;
    return CString();
  }
  size_t end = s_.find_first_of(delims, start);
  if (end == std::string::npos) end = s_.size();
  pos = static_cast<int>(std::min(end + 1, s_.size()));
  return CString(s_.substr(start, end - start));
}

int CString::Find(char c, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const size_t p = s_.find(c, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
  // Unlike the character search, start may equal the length, where an empty sub still matches.
  if (!sub || start < 0 || start > GetLength()) return -1;
  const size_t p = s_.find(sub, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const {
  const size_t p = s_.rfind(c);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const {
  if (!set) return -1;
  const size_t p = s_.find_first_of(set);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (char& c : s_)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Replace(const char* from, const char* to) {
  // An empty pattern would match at every position and the loop would not end.
  if (!from || !*from) return 0;
  // Copies, so from and to may point into this very string while it is being changed.
  const std::string f(from), t(to ? to : "");
  int n = 0;
  // Resumes after the inserted text, so a replacement containing the pattern is not replaced
  // again: "a" to "aa" turns "aba" into "aabaa" and returns 2.
  for (size_t p = s_.find(f); p != std::string::npos; p = s_.find(f, p + t.size())) {
    s_.replace(p, f.size(), t);
    ++n;
  }
  return n;
}

int CString::Remove(char c) {
  const size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char c) {
  s_.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, c);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  if (s) s_.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  index = Clamp(index, 0, GetLength());
  count = Clamp(count, 0, GetLength() - index);
  s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::MakeUpper() {
  for (char& c : s_) c = AsciiUpper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : s_) c = AsciiLower(c);
  return *this;
}

// Reverses characters, not bytes, so that multi-byte sequences stay valid.
CString& CString::MakeReverse() {
  std::vector<std::string> chars;
  // Each group is one byte plus the continuation bytes (10xxxxxx) after it, so 61 C3 A9 becomes C3
  // A9 61.
  for (size_t i = 0; i < s_.size();) {
    size_t len = 1;
    while (i + len < s_.size() && (static_cast<unsigned char>(s_[i + len]) & 0xC0) == 0x80) ++len;
    chars.emplace_back(s_.substr(i, len));
    i += len;
  }
  s_.clear();
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) s_ += *it;
  return *this;
}

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsSpace(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  while (!s_.empty() && IsSpace(s_.back())) s_.pop_back();
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(char c) {
  // A zero c makes an empty set, which trims nothing.
  const char set[2] = {c, '\0'};
  return TrimLeft(set);
}
CString& CString::TrimRight(char c) {
  const char set[2] = {c, '\0'};
  return TrimRight(set);
}
CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }

CString& CString::TrimLeft(const char* set) {
  if (!set) return *this;
  const size_t p = s_.find_first_not_of(set);
  // npos means every character is in the set, so everything goes.
  s_.erase(0, p == std::string::npos ? s_.size() : p);
  return *this;
}

CString& CString::TrimRight(const char* set) {
  if (!set) return *this;
  const size_t p = s_.find_last_not_of(set);
  s_.erase(p == std::string::npos ? 0 : p + 1);
  return *this;
}

CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

int CString::Compare(const char* s) const {
  const int r = std::strcmp(s_.c_str(), s ? s : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
  const char* a = s_.c_str();
  const char* b = s ? s : "";
  for (;; ++a, ++b) {
    // Compared unsigned, so bytes above 0x7F sort after ASCII. Folding to lower case puts '_'
    // before the letters.
    const unsigned char ca = static_cast<unsigned char>(AsciiLower(*a));
    const unsigned char cb = static_cast<unsigned char>(AsciiLower(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

char* CString::GetBuffer(int minLength) {
  // Grows but never shrinks. The padding counts as length until ReleaseBuffer: after
  // GetBuffer(260) and writing "abc" with its terminator, ReleaseBuffer(-1) brings the length to
  // 3.
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

char* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(std::max(length, 0)));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    s_.resize(std::strlen(s_.c_str()));
  } else {
    // Can only shorten; a larger newLength leaves the length unchanged.
    s_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
  }
}

// Passing null returns LoadString to the program's own string table.
void CString::SetStringLookup(StringLookup lookup) { g_lookup.store(lookup); }

BOOL CString::LoadString(UINT id) {
  s_.clear();
  // Read once, so the null test and the call use the same function even if another thread replaces
  // it.
  const StringLookup lookup = g_lookup.load();
  if (!lookup) {
    // Without a language module the program's own string table answers.
    if (!rx::platform::HasStringTableText(static_cast<int>(id))) return FALSE;
    s_ = rx::platform::StringTableText(static_cast<int>(id));
    return TRUE;
  }
  // Filled apart from s_, so a failed lookup leaves this string empty, with no partial text.
  std::string text;
  if (!lookup(id, &text)) return FALSE;
  s_ = std::move(text);
  return TRUE;
}
