// Any bytes as a pasted or imported filter curve: the bins the FFT
// processor puts into its filter are as many as asked for and all finite
// and positive, whatever numbers the text holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "effects/compute/curve_text.h"
#include "effectui/fftproc/realtime_filter_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<CurveTextPair> pairs = ParseCurveText(text);
  for (int n : {1, 1024}) {
    const std::vector<float> bins = fft_processor::InterpolateCurveDb(pairs, n, 44100.0);
    if (!bins.empty() && static_cast<int>(bins.size()) != n) std::abort();
    for (float v : bins)
      if (!std::isfinite(v) || !(v > 0)) std::abort();
  }
  return 0;
}
