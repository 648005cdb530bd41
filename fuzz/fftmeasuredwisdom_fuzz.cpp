// Any bytes as what measuring found, kept between starts (the measured
// wisdom file beside the wisdom file of the data folder): refused or
// taken, the measured and the estimated transforms planned afterwards must
// still be the transforms of their input, and the estimated planner's
// results stay as they were.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/real_fft.h"

namespace {

// An impulse: every bin of its spectrum is 1.
void ExpectImpulseSpectrum(int order, bool measured) {
  const int n = 1 << order;
  rx::dsp::RealFFTSpec* spec = nullptr;
  const int st = measured ? rx::dsp::RealFFTSpecCreateMeasured(&spec, order, true)
                          : rx::dsp::RealFFTSpecCreate(&spec, order, true);
  if (st != rx::dsp::kStsOk) std::abort();
  std::vector<float> x(static_cast<size_t>(n + 2), 0.0f);
  x[0] = 1.0f;
  if (rx::dsp::RealFFTForwardCCS(spec, x.data()) != rx::dsp::kStsOk) std::abort();
  for (int k = 0; k <= n / 2; ++k)
    if (std::fabs(x[2 * k] - 1.0f) > 1e-5f || std::fabs(x[2 * k + 1]) > 1e-5f) std::abort();
  (void)rx::dsp::RealFFTSpecFree(spec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string estimated = rx::dsp::ExportFFTWisdom();
  (void)rx::dsp::ImportMeasuredFFTWisdom(reinterpret_cast<const char*>(data), size);
  if (rx::dsp::ExportFFTWisdom().size() != estimated.size()) std::abort();
  const int order = size > 0 ? data[0] % 8 : 3;
  ExpectImpulseSpectrum(order, true);
  ExpectImpulseSpectrum(order, false);
  return 0;
}
