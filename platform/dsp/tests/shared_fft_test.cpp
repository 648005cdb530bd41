// The shared transform sets are made up to the order their callers ask
// for: larger orders are refused, untouched, until a caller asks for them,
// and asking for more keeps what was made. In a fresh process each, since
// the sets are made once for the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/dsp/dsp_status.h"
#include "platform/dsp/shared_fft.h"

namespace {

// Exits with the number of the first check that failed, 0 when all held.
[[noreturn]] void CheckOrdersAreMadeAsAskedFor() {
  std::vector<float> data(static_cast<size_t>(1 << kSharedFFTMaxOrder) + 2, 0.25f);
  if (SharedRealFFT(data.data(), 4, 1) != rx::dsp::kStsNullPtrErr) std::_Exit(1);
  if (InitSharedFFTSpecs(12) != 0) std::_Exit(2);
  const rx::dsp::RealFFTSpec* twelve = SharedFFTSpec(1, 12);
  if (twelve == nullptr || SharedFFTSpec(0, 0) == nullptr) std::_Exit(3);
  for (int order = 13; order <= kSharedFFTMaxOrder; ++order)
    if (SharedFFTSpec(0, order) != nullptr || SharedFFTSpec(1, order) != nullptr) std::_Exit(4);
  // Refused and untouched: nothing is planned on the way.
  if (SharedRealFFT(data.data(), 14, 1) != rx::dsp::kStsNullPtrErr) std::_Exit(5);
  for (float v : data)
    if (v != 0.25f) std::_Exit(6);
  if (SharedRealFFT(data.data(), 12, 1) != 0 || data[0] != 0.25f * 4096) std::_Exit(7);
  // Asking for less changes nothing; asking for more adds the orders.
  if (InitSharedFFTSpecs(3) != 0 || SharedFFTSpec(0, 13) != nullptr) std::_Exit(8);
  if (InitSharedFFTSpecs(14) != 0 || SharedFFTSpec(0, 14) == nullptr || SharedFFTSpec(1, 15) != nullptr) std::_Exit(9);
  if (SharedFFTSpec(1, 12) != twelve) std::_Exit(10);
  if (InitSharedFFTSpecs() != 0 || SharedFFTSpec(1, kSharedFFTMaxOrder) == nullptr) std::_Exit(11);
  if (SharedRealFFT(data.data(), kSharedFFTMaxOrder + 1, 1) != rx::dsp::kStsFftOrderErr) std::_Exit(12);
  std::_Exit(0);
}

TEST(SharedFFTSets, OrdersAreMadeOnlyAsFarAsACallerAsks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckOrdersAreMadeAsAskedFor(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
