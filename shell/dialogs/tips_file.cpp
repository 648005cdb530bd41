#include "shell/dialogs/tips_file.h"

#include <sys/stat.h>

#include <ctime>

namespace rx {

TipsFile::~TipsFile() { Close(); }

bool TipsFile::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  return file_ != nullptr;
}

void TipsFile::Attach(std::FILE* file) {
  Close();
  file_ = file;
}

void TipsFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

int64_t TipsFile::Position() const { return file_ == nullptr ? 0 : static_cast<int64_t>(std::ftell(file_)); }

bool TipsFile::Seek(int64_t position) {
  if (file_ == nullptr || position < 0) return false;
  // A position behind the end (the file became shorter) is no position.
  if (std::fseek(file_, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file_);
  if (end < 0 || position > end) return false;
  return std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
}

bool TipsFile::ReadLine(std::string* line) {
  line->clear();
  int c = 0;
  while (line->size() < kTipLineMax && (c = std::fgetc(file_)) != EOF) {
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line->empty();
}

bool TipsFile::IsTip(const std::string& raw) {
  const char first = raw.empty() ? '\n' : raw[0];
  // A file written on Windows ends its empty lines with CR LF too.
  return first != ' ' && first != '\t' && first != '\n' && first != '\r' && first != ';';
}

namespace {
std::string WithoutLineBreak(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}
}  // namespace

std::string TipsFile::Next(bool* readable) {
  if (readable != nullptr) *readable = true;
  if (file_ == nullptr) return {};
  std::string line;
  bool wrapped = false;
  for (;;) {
    if (ReadLine(&line)) {
      if (IsTip(line)) return WithoutLineBreak(line);
      continue;
    }
    // A second end without a tip between: the file has none.
    if (wrapped) return {};
    wrapped = true;
    std::clearerr(file_);
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
      if (readable != nullptr) *readable = false;
      return {};
    }
  }
}

bool TipsFile::Previous(std::string* tip) {
  if (file_ == nullptr || tip == nullptr) return false;
  const int64_t present = Position();
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  std::string line, earlier;
  int64_t earlierEnd = -1;
  bool found = false;
  while (ReadLine(&line)) {
    if (!IsTip(line)) continue;
    const int64_t end = Position();
    if (end >= present - 1) {
      found = earlierEnd >= 0;
      break;
    }
    earlier = line;
    earlierEnd = end;
  }
  std::clearerr(file_);
  if (!found) {
    (void)std::fseek(file_, static_cast<long>(present), SEEK_SET);
    return false;
  }
  (void)std::fseek(file_, static_cast<long>(earlierEnd), SEEK_SET);
  *tip = WithoutLineBreak(earlier);
  return true;
}

std::string TipsFileStamp(const std::string& path) {
  struct stat st {};
  // This desktop keeps no creation time that a copy or an edit renews: the
  // time of the last change tells a new tips file just as well.
  if (::stat(path.c_str(), &st) != 0) return {};
  const std::time_t when = st.st_mtime;
  const char* text = std::ctime(&when);
  std::string stamp = text != nullptr ? text : "";
  while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == ' ' || stamp.back() == '\t' || stamp.back() == '\r'))
    stamp.pop_back();
  return stamp;
}

}  // namespace rx
