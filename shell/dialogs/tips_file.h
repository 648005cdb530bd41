#pragma once
// The tips file of the tip of the day: one tip a line, comment and empty
// lines skipped, read on from where the dialog left off last time and
// wrapping at the file's end. User-interface thread; reads the disk.
#include <cstdint>
#include <cstdio>
#include <string>

namespace rx {

// A tip is at most this many characters; a longer line is read in pieces
// of this length, each one a line of its own.
inline constexpr size_t kTipLineMax = 1023;

class TipsFile {
 public:
  TipsFile() = default;
  ~TipsFile();
  TipsFile(const TipsFile&) = delete;
  TipsFile& operator=(const TipsFile&) = delete;

  // Opens the file read-only; false when it cannot be opened.
  [[nodiscard]] bool Open(const std::string& path);
  // Takes over an open stream (closed with this object).
  void Attach(std::FILE* file);
  void Close();
  [[nodiscard]] bool IsOpen() const { return file_ != nullptr; }

  // The byte offset behind the tip shown last.
  [[nodiscard]] int64_t Position() const;
  // False when the position cannot be reached (the file is shorter).
  [[nodiscard]] bool Seek(int64_t position);

  // The next tip line, wrapping at the end once; empty when a whole pass
  // over the file finds none. False in *readable when the wrap failed.
  [[nodiscard]] std::string Next(bool* readable = nullptr);
  // The tip before the one that ends at the present position; false (and
  // the position kept) when that one is the first.
  [[nodiscard]] bool Previous(std::string* tip);

 private:
  // One line of at most kTipLineMax characters, its line break removed;
  // false at the end of the file.
  bool ReadLine(std::string* line);
  static bool IsTip(const std::string& raw);

  std::FILE* file_ = nullptr;
};

// The file's time as the stamp the settings keep: its last change as
// ctime text without the trailing line break; empty when the file is not
// there.
[[nodiscard]] std::string TipsFileStamp(const std::string& path);

}  // namespace rx
