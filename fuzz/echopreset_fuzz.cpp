// Any bytes as an echo preset (".ech") read as the echo dialog reads it:
// every value stays within the range its control offers, and the file is
// left as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "effectui/dialogs/echo_values.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

namespace {
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = rx::fuzz::InputFolder() + "in.ech";
  if (!rx::fuzz::WriteInputFile(path, rx::fuzz::AsText(data, size))) return 0;
  rx::platform::ClearProfileCache();
  const std::string before = FileText(path);
  const echo_dialog::EchoPreset p = echo_dialog::ReadEchoPreset(path);
  const echo_dialog::EchoValues& v = p.values;
  if (v.mode < 0 || v.mode > 4) std::abort();
  if (v.feedbackPercent < 0 || v.feedbackPercent > 100) std::abort();
  if (v.wetPercent < 0 || v.wetPercent > 100 || v.dryPercent < 0 || v.dryPercent > 100) std::abort();
  if (!std::isfinite(v.delayMs) || v.delayMs < 0.0f || v.delayMs > 10000.0f) std::abort();
  if (v.mode != 4 && v.delayMs > 2000.0f) std::abort();
  if (v.mode == 4) {
    if (!(p.roomSizeMs >= 10.0f && p.roomSizeMs <= 50.0f)) std::abort();
    if (!(p.cutOff >= 0.01f && p.cutOff <= 1.0f)) std::abort();
  }
  if (FileText(path) != before) std::abort();
  return 0;
}
