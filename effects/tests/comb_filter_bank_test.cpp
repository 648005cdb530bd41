// The comb and all-pass filter bank over a marked range: its design, what
// each kind outputs, the refusals, the undo step, the whole range and the
// pre-roll at the project's start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/reverb/comb_filter_bank.h"
#include "effects/tests/wave_layouts.h"
#include "engine/playback/output_units.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/dither.h"
#include "engine/project/projects.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"

namespace {

using namespace rx;

TEST(CombBankDesign, DelaysGainsAndRefusals) {
  CombBankSettings s;
  comb::CombBankDesign d;
  ASSERT_TRUE(comb::DesignCombBank(s, &d, nullptr));
  const int32_t delays[12] = {185, 193, 201, 210, 218, 227, 235, 243, 252, 260, 269, 277};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(d.lengths[k], delays[k]) << k;
  EXPECT_FLOAT_EQ(d.average, 1.0f / 12);
  EXPECT_FLOAT_EQ(d.gains[0], 0.9595f);
  EXPECT_NEAR(d.gains[11], std::pow(0.9595, 277.0 / 185) + 0.024, 1e-6);
  // A negative coefficient: negative gains, each still raised by 0.024.
  s.coefficient = -0.5f;
  ASSERT_TRUE(comb::DesignCombBank(s, &d, nullptr));
  EXPECT_FLOAT_EQ(d.gains[0], -0.5f);
  EXPECT_NEAR(d.gains[5], -std::pow(0.5, 227.0 / 185) + 0.024, 1e-6);
  struct Refused {
    int base, first, last;
    float q;
  } refused[] = {{0, 0, 12, 0.5f}, {-3, 0, 12, 0.5f}, {185, 0, 13, 0.5f}, {185, 5, 5, 0.5f},
                 {185, 6, 2, 0.5f}, {185, -1, 12, 0.5f}, {185, 0, 12, std::nanf("")}};
  for (const Refused& r : refused) {
    CombBankSettings bad;
    bad.baseLength = static_cast<int16_t>(r.base);
    bad.first = r.first;
    bad.last = r.last;
    bad.coefficient = r.q;
    std::string why;
    EXPECT_FALSE(comb::DesignCombBank(bad, &d, &why)) << r.base << " " << r.first << " " << r.last;
    EXPECT_FALSE(why.empty());
  }
}

class CombBank : public wavetest::RangeRunTest {
 protected:
  CombBank() : RangeRunTest("combbank") {}
  void SetUp() override {
    RangeRunTest::SetUp();
    GetCombBankSettings() = CombBankSettings{};
  }
  void TearDown() override {
    RangeRunTest::TearDown();
  }
  template <class F>
  ProjektInfo* Make(int layout, int64_t frames, F value, int bits = 16) {
    return wavetest::MakeLayout(Folder(), "c" + std::to_string(++made_) + ".rap", layout, frames, bits, wavetest::Units::kSixteenBit, value);
  }
  static std::vector<float> Channel(ProjektInfo* p, int c) { return wavetest::LayoutChannel(p, c); }
  bool Told(const char* text) const {
    for (const auto& m : bridge_.Questions())
      if (m.text.find(text) != std::string::npos) return true;
    return false;
  }
  int made_ = 0;
};

// Kind 1 with q 0: every filter passes its delayed input once (a second
// echo of 0.024 follows a delay later); kind 3 is the dry signal; every
// frame of the range is rewritten, nothing outside it; the pre-roll before
// the project's first frame is what there is.
TEST_F(CombBank, KindsAndTheWholeRange) {
  struct Case {
    int layout;
    int16_t kind;
    int64_t left, right;
  } cases[] = {{1, 1, 1000, 4000}, {2, 1, 0, 3000}, {3, 3, 500, 2500}, {2, 2, 100, 3000}};
  const int64_t frames = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " kind " << c.kind);
    // An impulse 20 frames into the range on every channel, a quiet hum.
    const int64_t at = c.left + 20;
    auto value = [at](int ch, int64_t i) { return i == at ? 12000.0f * (ch + 1) : 0.0f; };
    ProjektInfo* p = Make(c.layout, frames, value);
    ASSERT_NE(p, nullptr);
    GetCombBankSettings().kind = c.kind;
    GetCombBankSettings().coefficient = 0.0f;
    p->pi_RangeInfo.ri_Left = c.left;
    p->pi_RangeInfo.ri_Right = c.right;
    ASSERT_EQ(comb::ApplyCombFilterBank(p), 1);
    comb::CombBankDesign d;
    ASSERT_TRUE(comb::DesignCombBank(GetCombBankSettings(), &d, nullptr));
    for (int ch = 0; ch < (c.layout == 1 ? 1 : 2); ++ch) {
      const std::vector<float> out = Channel(p, ch);
      const float h = 12000.0f * (ch + 1);
      std::vector<float> expected(frames, 0.0f);
      if (c.kind == 3) {
        expected[at] = h;
      } else if (c.kind == 1) {
        for (int k = 0; k < 12; ++k) {
          expected[at + d.lengths[k]] += std::trunc(h / 12);
          if (at + 2 * d.lengths[k] < c.right) expected[at + 2 * d.lengths[k]] += h * d.gains[k] / 12;
        }
      }
      if (c.kind == 2) {
        // All-pass: -g x at once, then (1 - g^2) x at each delay.
        EXPECT_NEAR(out[at], std::trunc(-h * (0.0f + 0.024f * 11) / 12), 1.0f);
        for (int k = 0; k < 12; ++k) EXPECT_NEAR(out[at + d.lengths[k]], (1 - d.gains[k] * d.gains[k]) * h / 12, 2.0f) << k;
        continue;
      }
      for (int64_t i = 0; i < frames; ++i) {
        if (i < c.left || i >= c.right) {
          ASSERT_EQ(out[i], i == at ? h : 0.0f) << "outside at " << i;
        } else {
          ASSERT_NEAR(out[i], expected[i], 2.0f) << ch << " at " << i;
        }
      }
    }
    CloseProjekt(p, 0);
  }
}

// The runs it refuses change nothing and say why: 8-bit material, no
// range, settings the bank cannot hold.
TEST_F(CombBank, RefusalsLeaveTheProject) {
  struct Case {
    int bits;
    int64_t left, right;
    int16_t base;
    const char* told;
  } cases[] = {{8, 0, 100, 185, "16-Bit"}, {16, 50, 50, 185, "marked"}, {16, 0, 100, 0, "base length"}};
  for (const Case& c : cases) {
    ProjektInfo* p = Make(1, 1000, [](int, int64_t i) { return static_cast<float>(i % 100); }, c.bits);
    ASSERT_NE(p, nullptr);
    const std::vector<float> before = Channel(p, 0);
    p->pi_RangeInfo.ri_Left = c.left;
    p->pi_RangeInfo.ri_Right = c.right;
    GetCombBankSettings().baseLength = c.base;
    EXPECT_EQ(comb::ApplyCombFilterBank(p), 0) << c.told;
    EXPECT_TRUE(Told(c.told)) << c.told;
    EXPECT_EQ(Channel(p, 0), before) << c.told;
    CloseProjekt(p, 0);
  }
}

// The preview fill: each block of the unit's buffer from its position
// through filters that start empty, exactly its buffer, silence after the
// project's end.
TEST_F(CombBank, PreviewBlocks) {
  const int64_t frames = 3000;
  ProjektInfo* p = Make(2, frames, [](int ch, int64_t i) { return i % 1000 == 5 ? 8000.0f * (ch + 1) : 0.0f; });
  ASSERT_NE(p, nullptr);
  GetCombBankSettings().coefficient = 0.0f;
  ASSERT_TRUE(comb::BeginCombBankPreview());
  AudioOutUnit unit;
  unit.project = p;
  unit.framesPerBuffer = 1000;
  const int bytes = 4000;  // 1000 stereo frames
  comb::CombBankDesign d;
  ASSERT_TRUE(comb::DesignCombBank(GetCombBankSettings(), &d, nullptr));
  for (int k = 0; k < 4; ++k) {
    std::vector<uint8_t> buffer(bytes + 16, 0xCD);
    ASSERT_EQ(comb::CombFilterBankPreviewFill(&unit, buffer.data(), bytes), 1);
    for (int i = bytes; i < bytes + 16; ++i) ASSERT_EQ(buffer[i], 0xCD) << i;
    const auto* v = reinterpret_cast<const int16_t*>(buffer.data());
    if (k == 3) {
      for (int i = 0; i < bytes / 2; ++i) ASSERT_EQ(v[i], 0) << i;  // after the end
      continue;
    }
    // The impulse 5 frames into the block comes back after each delay, at
    // a twelfth, in both channels; nothing before it.
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(v[2 * 5 + c], 0) << k;
      for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(v[2 * (5 + d.lengths[j]) + c], 8000.0f * (c + 1) / 12, 2.0f) << k << " " << j;
    }
  }
  comb::EndCombBankPreview();
  CloseProjekt(p, 0);
}

}  // namespace
