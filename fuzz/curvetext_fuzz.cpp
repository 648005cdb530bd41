// Any bytes as a filter curve text: the reader gives no more pairs than the
// text has lines, and an export of finite values reads back line for line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "effects/compute/curve_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<CurveTextPair> pairs = ParseCurveText(text);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (pairs.size() > lines) std::abort();
  std::vector<float> factors;
  for (const CurveTextPair& p : pairs)
    if (std::isfinite(static_cast<float>(p.factor))) factors.push_back(static_cast<float>(p.factor));
  if (factors.empty()) return 0;
  const auto back = ParseCurveText(FormatCurveText(factors.data(), static_cast<int32_t>(factors.size()), 44100, false));
  if (back.size() != factors.size()) std::abort();
  return 0;
}
