// Any bytes as the FFT planner's kept results (the wisdom file of the data
// folder): refused or taken, a transform planned afterwards must still be
// the transform of its input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/real_fft.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)rx::dsp::ImportFFTWisdom(reinterpret_cast<const char*>(data), size);
  // An impulse: every bin of its spectrum is 1.
  const int order = size > 0 ? data[0] % 8 : 3;
  const int n = 1 << order;
  rx::dsp::RealFFTSpec* spec = nullptr;
  if (rx::dsp::RealFFTSpecCreate(&spec, order, true) != rx::dsp::kStsOk) std::abort();
  std::vector<float> x(static_cast<size_t>(n + 2), 0.0f);
  x[0] = 1.0f;
  if (rx::dsp::RealFFTForwardCCS(spec, x.data()) != rx::dsp::kStsOk) std::abort();
  for (int k = 0; k <= n / 2; ++k)
    if (std::fabs(x[2 * k] - 1.0f) > 1e-5f || std::fabs(x[2 * k + 1]) > 1e-5f) std::abort();
  (void)rx::dsp::RealFFTSpecFree(spec);
  return 0;
}
