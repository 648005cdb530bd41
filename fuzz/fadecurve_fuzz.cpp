// Any bytes as a fade curve file: the curve read from them keeps its
// shape in -100..100 and its points inside the unit square in rising x.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/mixing/fade_curve_file.h"
#include "fuzz/support/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const rx::FadeCurveData c = rx::ParseFadeCurve(rx::fuzz::AsText(data, size));
  if (c.linlog < -100 || c.linlog > 100) std::abort();
  float last = 0.0f;
  for (const rx::FadeCurvePoint& p : c.points) {
    if (!(p.x > last) || p.x > 1.0f || !(p.y >= 0.0f) || p.y > 1.0f) std::abort();
    last = p.x;
  }
  return 0;
}
