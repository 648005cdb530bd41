#pragma once
// The toolkit's reader of its own ini-style files (designer layouts, style
// files, control templates). A file is read once, with its "$include<...>"
// lines expanded, into tables sorted by name; lookups are then answered from
// memory. Every section and key remembers its line, so that edited keys can
// be written back in the file's own order.
//
// User-interface thread only; no locks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

// Names in the toolkit's files (sections, keys, classes, paths) compare with
// ASCII letters folded to lower case and every other byte as it is; <0, 0
// or >0 as the first differing byte or the shorter name decides.
[[nodiscard]] int QVIniCompareNoCase(std::string_view a, std::string_view b);
[[nodiscard]] inline bool QVIniSameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && QVIniCompareNoCase(a, b) == 0;
}

struct QVIniKey {
  std::string key;
  std::string value;  // as read, double quotes included
  int32_t line = 0;
};

struct QVIniSection {
  std::vector<QVIniKey> keys;
  std::string name;
  int32_t line = 0;  // of its first header
};

class CQVIniFileReader {
 public:
  // Longest line the reader takes in one piece; longer lines arrive in pieces.
  static constexpr int kLineBuffer = 10240;
  // Include lines nest at most this deep below the opened file.
  static constexpr int kMaxIncludeDepth = 5;

  CQVIniFileReader();
  virtual ~CQVIniFileReader();
  CQVIniFileReader(const CQVIniFileReader&) = delete;
  CQVIniFileReader& operator=(const CQVIniFileReader&) = delete;

  // Parses text held in memory: it ends at its first zero or after `length`
  // characters. No include expansion; the file name becomes empty. False only
  // for a null text.
  virtual bool OpenText(const char* text, size_t length);
  // Reads a file with its includes. False when it cannot be read; the reader
  // then stays closed with no file name. An empty file opens with no sections.
  virtual bool Open(const char* path);
  virtual bool IsOpen() const { return open_; }
  // Null when the reader is not open.
  virtual const char* GetFileName() const;
  // Writes every key of `other` into this reader, in other's stored order.
  virtual bool MergeFrom(const CQVIniFileReader& other);
  // Saves when open and modified; the modified flag clears on success only.
  virtual bool SaveIfModified();
  // Copies the value (without enclosing double quotes) or `def` (null counts
  // as empty) into buffer, cut to size - 1 characters. The copied length.
  virtual int GetString(const char* section, const char* key, const char* def, char* buffer, int size,
                        int ignored = 0);
  // The value as a decimal number ('12px' 12, 'abc' 0, '0x10' 0, '"12"' 12,
  // saturating); `def` when missing, empty or the reader is closed.
  virtual int GetInt(const char* section, const char* key, int def, int ignored = 0);
  // A null key deletes the section, a null value the key. 1 when something
  // changed. The reader need not be open.
  virtual int WriteString(const char* section, const char* key, const char* value, int ignored = 0);
  // Section names in file order, each zero-ended, one more zero at the end.
  // Characters written without the final zero, or size - 2 when cut.
  virtual int GetSectionNames(char* buffer, int size, int ignored = 0);
  // "key=value" items of a section in sorted order, zero-ended, one more zero
  // at the end; 0 for a missing section, size - 2 (nothing written) when the
  // list does not fit.
  virtual int GetSection(const char* section, char* buffer, int size, int ignored = 0);
  // `list` holds zero-ended "key=value" items ended by an empty item; each
  // goes through WriteString. Items without "=" are skipped. False on the
  // first failure.
  virtual bool WriteSection(const char* section, const char* list, int ignored = 0);

  // Writes the content back to the file it was opened from, in line order,
  // CR LF line ends, no comments and no include lines. The old file stays
  // whole when the write fails.
  [[nodiscard]] bool Save();
  // The bytes Save writes.
  [[nodiscard]] std::string SavedText() const;
  void Close();
  // Bytes the reader's content takes, for the shared-reader cache's budget.
  [[nodiscard]] uint32_t EstimateSize() const;
  // Walk the keys of a section found by its exact name ("name" or "[name]"),
  // raw values with their quotes.
  bool GetFirstKey(const char* section, std::string* key, std::string* value, int ignored = 0);
  bool GetNextKey(const char* section, std::string* key, std::string* value, int ignored = 0);
  [[nodiscard]] bool HasSection(const char* section) const;

  const std::vector<QVIniSection>& Sections() const { return sections_; }

 private:
  void Parse(const std::vector<std::string>& lines);
  void SortAll();
  int FindSection(std::string_view name) const;
  // The value of a key, quotes removed; false when missing or closed.
  bool Lookup(const char* section, const char* key, std::string_view* value);
  void ShiftLines(int32_t after, int32_t by);
  int FindExactSection(const char* section) const;

  bool modified_ = false;
  bool open_ = false;
  int32_t current_ = 0;
  int32_t keyPosition_ = 0;
  std::vector<QVIniSection> sections_;
  std::string rememberedSection_;
  std::string fileName_;
};

}  // namespace rx
