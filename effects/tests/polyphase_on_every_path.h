#pragma once
// Runs a test once with each inner-product path of the converter forced, so
// that what the test holds of the converter's output (block-size freedom,
// pinned bits) is checked on the paths other processors take too, not only
// on the one this machine chooses. A path this processor cannot run skips.
//
//   class TempoPlayOnPath : public OnPolyphasePath<TempoPlay> {};
//   TEST_P(TempoPlayOnPath, ...) { ... }
//   RX_ON_EVERY_POLYPHASE_PATH(TempoPlayOnPath);
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "effects/resample/polyphase_dot.h"

inline constexpr PolyphaseDotPath kEveryPolyphasePath[] = {PolyphaseDotPath::kReference, PolyphaseDotPath::kSse2,
                                                           PolyphaseDotPath::kAvx2Fma, PolyphaseDotPath::kAvx512};

// The paths that sum with fused multiply-adds, and so give one another's bits.
[[nodiscard]] inline bool PolyphasePathFuses(PolyphaseDotPath path) {
  return path == PolyphaseDotPath::kAvx2Fma || path == PolyphaseDotPath::kAvx512;
}

// How gtest shows a path in a failure.
inline void PrintTo(PolyphaseDotPath path, std::ostream* os) { *os << PolyphaseDotPathName(path); }

// Test names take no '+' or '-'.
inline std::string PolyphasePathTestName(const testing::TestParamInfo<PolyphaseDotPath>& info) {
  switch (info.param) {
    case PolyphaseDotPath::kReference: return "Reference";
    case PolyphaseDotPath::kSse2: return "Sse2";
    case PolyphaseDotPath::kAvx2Fma: return "Avx2Fma";
    case PolyphaseDotPath::kAvx512: return "Avx512";
  }
  return "Unknown";
}

template <class Base = testing::Test>
class OnPolyphasePath : public Base, public testing::WithParamInterface<PolyphaseDotPath> {
 protected:
  void SetUp() override {
    if (!ForcePolyphaseDotPath(GetParam()))
      GTEST_SKIP() << "this processor cannot run the " << PolyphaseDotPathName(GetParam()) << " path";
    forced_ = true;
    Base::SetUp();
  }
  void TearDown() override {
    // The base was not set up when the path was skipped.
    if (!forced_) return;
    Base::TearDown();
    UnforcePolyphaseDotPath();
  }

 private:
  bool forced_ = false;
};

#define RX_ON_EVERY_POLYPHASE_PATH(Fixture)                                                 \
  INSTANTIATE_TEST_SUITE_P(EveryPath, Fixture, testing::ValuesIn(kEveryPolyphasePath), \
                           PolyphasePathTestName)
