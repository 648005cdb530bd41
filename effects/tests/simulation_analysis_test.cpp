// The spectral simulation's analysis stretch: its length with and without
// a range (and the question about the 2 .. 200 second limits), where it
// reads an object's source, and the check that turns an unusable derived
// filter flat.
#include "effects/restoration/simulation_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "platform/base/userbridge.h"

namespace {

namespace pf = rx::platform;

struct BridgeRig {
  pf::ScriptedUserBridge bridge;
  pf::UserBridge* previous = pf::SetUserBridge(&bridge);
  ~BridgeRig() { pf::SetUserBridge(previous); }
};

TEST(SpectralSimulation, TheAnalysisLengthAsksOnlyOutsideTwoToTwoHundredSeconds) {
  constexpr int64_t kBig = int64_t{1} << 33;  // beyond 32 bits
  struct Case {
    int64_t left, right;
    int32_t rate;
    int answer;  // 0: no question expected
    int64_t frames;
  } cases[] = {
      {1000, 1000 + 44100, 44100, rx::mb::kIdYes, 88200},   // 1 s, adapted to 2 s
      {1000, 1000 + 44100, 44100, rx::mb::kIdNo, 44100},    // 1 s kept
      {5000, 5000, 44100, 0, 882000},                       // no range: 20 s
      {5000, 10, 48000, 0, 960000},                         // reversed: 20 s
      {0, 441000, 44100, 0, 441000},                        // 10 s as it is
      {0, 44100 * 200 + 44099, 44100, 0, 44100 * 200 + 44099},  // 200.99 s: whole seconds count
      {0, 44100 * 201, 44100, rx::mb::kIdYes, 44100 * 200},
      // A range beyond 32 bits is measured whole, not by its low 32 bits
      // (which would be 10 frames here).
      {kBig, 2 * kBig + 10, 44100, rx::mb::kIdYes, 44100 * 200},
      {kBig, 2 * kBig + 10, 44100, rx::mb::kIdNo, kBig + 10},
      {kBig, kBig + 300 * 44100, 44100, rx::mb::kIdNo, 300 * 44100},
      // Ends more than 64 bits apart: as long as a range can be, not negative.
      {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 44100, rx::mb::kIdYes,
       44100 * 200},
      {0, 100, 0, 0, 100},  // no rate: the range as it is
  };
  for (const Case& c : cases) {
    BridgeRig rig;
    rx::ProjektInfo project{};
    project.pi_Rate = c.rate;
    project.pi_RangeInfo.ri_Left = c.left;
    project.pi_RangeInfo.ri_Right = c.right;
    if (c.answer != 0) rig.bridge.QueueMessageBoxAnswer(c.answer);
    EXPECT_EQ(GetAnalysisLength(&project), c.frames) << c.left << ".." << c.right;
    const auto asked = rig.bridge.Questions();
    ASSERT_EQ(asked.size(), c.answer != 0 ? 1u : 0u) << c.left << ".." << c.right;
    if (c.answer != 0) {
      EXPECT_EQ(asked[0].text,
                "Your alleged range for analysis size has an value out of the range of 2 to 200 seconds!\n"
                "Do you wish to adapt your range?");
    }
  }
  EXPECT_EQ(GetAnalysisLength(nullptr), 0);
}

TEST(SpectralSimulation, TheSourcePositionFollowsTheTempoAndStaysIn64Bits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t start, objectStart;
    double factor;
    int64_t offset, position;
  } cases[] = {
      {1500, 1000, 2.0, 300, 1300},   // (s - o) x 2 + offset
      {1000, 1000, 2.0, 300, 300},
      {1500, 1000, 0.5, 0, 250},
      {(int64_t{1} << 32) + 7, 7, 1.0, 5, (int64_t{1} << 32) + 5},  // past 32 bits
      {999, 1000, 1.0, 0, -1},        // before the object
      {1500, 1000, 0.0, 0, -1},
      {1500, 1000, std::nan(""), 0, -1},
      {1500, 1000, std::numeric_limits<double>::infinity(), 0, -1},
      {kMax, 0, 2.0, 0, -1},          // the product leaves 64 bits
      {kMax - 10, 0, 1.0, 100, -1},   // the sum does
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnalysisSourcePosition(c.start, c.objectStart, c.factor, c.offset), c.position)
        << c.start << " " << c.objectStart << " " << c.factor;
  // The length stops at the end of the source.
  EXPECT_EQ(CutToSource(100, 50, 1000), 50);
  EXPECT_EQ(CutToSource(980, 50, 1000), 20);
  EXPECT_EQ(CutToSource(1000, 50, 1000), 0);
}

TEST(SpectralSimulation, OneGainOutsideItsLimitsMakesTheFilterFlat) {
  struct Case {
    int32_t at;
    float gain;
    bool accepted;
  } cases[] = {
      {-1, 0.0f, true},           // nothing changed
      {5, 10000.0f, true},        // limits inclusive
      {5, 1e-6f, true},
      {5, 10000.5f, false},
      {1025, 20000.0f, false},    // the last checked value (n + 2 = 1026)
      {1026, 20000.0f, true},     // beyond it
      {7, 5e-7f, false},
      {9, std::nanf(""), false},
  };
  for (const Case& c : cases) {
    std::vector<float> filter(1100, 0.5f);
    if (c.at >= 0) filter[static_cast<size_t>(c.at)] = c.gain;
    const std::vector<float> before = filter;
    EXPECT_EQ(AcceptSimulationFilter(filter.data(), 1100, 1024), c.accepted) << c.at << " " << c.gain;
    if (c.accepted) {
      for (size_t i = 0; i < filter.size(); ++i) {
        if (!std::isnan(before[i])) {
          EXPECT_EQ(filter[i], before[i]) << i;
        }
      }
    } else {
      for (float g : filter) EXPECT_EQ(g, 1.0f);
    }
  }
  EXPECT_FALSE(AcceptSimulationFilter(nullptr, 10, 8));
}

}  // namespace
