// Any bytes as "tips.txt": the first two bytes a stored place, the rest the
// file. Whatever the file holds, a tip is one line of at most 1023
// characters that does not start as a comment or an empty line, going back
// never leaves the file, and the reader ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/dialogs/tips_file.h"

namespace {

void CheckTip(const std::string& tip) {
  if (tip.size() > rx::kTipLineMax) std::abort();
  if (tip.find('\n') != std::string::npos) std::abort();
  if (!tip.empty() && (tip[0] == ' ' || tip[0] == '\t' || tip[0] == ';' || tip[0] == '\r')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int64_t place = data[0] | (data[1] << 8);
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return 0;
  (void)std::fwrite(data + 2, 1, size - 2, f);
  std::rewind(f);
  rx::TipsFile tips;
  tips.Attach(f);
  const int64_t length = static_cast<int64_t>(size - 2);
  if (tips.Seek(place) != (place <= length)) std::abort();
  for (int i = 0; i < 4; ++i) CheckTip(tips.Next());
  std::string tip;
  for (int i = 0; i < 3; ++i) {
    if (tips.Previous(&tip)) CheckTip(tip);
    if (tips.Position() < 0 || tips.Position() > length) std::abort();
  }
  CheckTip(tips.Next());
  return 0;
}
