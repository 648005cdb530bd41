#include <gtest/gtest.h>

#include <cstring>

#include "engine/import/convert.h"
#include "engine/import/sampledata.h"
#include "engine/storage/progress.h"
#include "engine/tests/import_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

struct ValueCase {
  const char* name;
  int sourceBits, targetBits;
  double in;
  double out;
};

double RunOne(const ValueCase& c) {
  const BitConversion k = MakeBitConversion(c.sourceBits, c.targetBits);
  uint8_t in[4] = {}, out[4] = {};
  if (k.sourceWidth == 1) { const int8_t v = static_cast<int8_t>(c.in); std::memcpy(in, &v, 1); }
  if (k.sourceWidth == 2) { const int16_t v = static_cast<int16_t>(c.in); std::memcpy(in, &v, 2); }
  if (k.sourceWidth == 4) { const float v = static_cast<float>(c.in); std::memcpy(in, &v, 4); }
  ConvertValues(in, out, 1, k);
  if (k.targetWidth == 1) { int8_t v; std::memcpy(&v, out, 1); return v; }
  if (k.targetWidth == 2) { int16_t v; std::memcpy(&v, out, 2); return v; }
  float v;
  std::memcpy(&v, out, 4);
  return v;
}

TEST(ConvertValuesTest, Rules) {
  const ValueCase cases[] = {
      {"16 to 8 max", 16, 8, 0x7FFF, 127},
      {"16 to 8 minus one", 16, 8, -1, -1},
      {"16 to 8 min", 16, 8, -32768, -128},
      {"8 to 16 min", 8, 16, -128, -32768},
      {"float to 16 near one", 32, 16, 0.99999, 32767},
      {"float to 16 over", 32, 16, 1.5, 32767},
      {"float to 16 tiny negative", 32, 16, -0.00001, 0},
      {"float to 16 minus one", 32, 16, -1.0, -32768},
      {"float to 8", 32, 8, -1.5, -128},
      {"16 to 12", 16, 12, 0x7FFF, 2047},
      {"12 to 16", 12, 16, -2048, -32768},
      {"16 to float", 16, 32, -16384, -0.5},
      {"8 to float", 8, 32, 64, 0.5},
      {"float to float", 32, 32, 0.25, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(RunOne(c), c.out);
  }
}

class ConvertProjectTest : public projecttest::ProjectTest {};

TEST_F(ConvertProjectTest, SameWidthInPlaceSetsBitsAndRange) {
  ProjektInfo* p = Wave("conv", 1000);
  SampleInfo* s = GetProjektSample(p, 0);
  std::vector<int16_t> v(1000);
  for (int i = 0; i < 1000; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(i * 30 - 15000);
  ASSERT_TRUE(WriteSampleValues(s, 0, v.data(), 2000));
  ProcessRunFlag.store(1);
  ASSERT_EQ(ConvertProjektFormat(p, MakeBitConversion(16, 12), 0), p);
  EXPECT_EQ(s->si_Bits, 12);
  EXPECT_EQ(s->si_MinValue, -2048);
  EXPECT_EQ(s->si_MaxValue, 2047);
  std::vector<int16_t> out(1000);
  ASSERT_TRUE(ReadSampleValues(s, 0, out.data(), 2000));
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], v[i] >> 4) << i;
}

TEST_F(ConvertProjectTest, OtherWidthMakesANamedProject) {
  ProjektInfo* p = Wave("song.wav", 500, 44100, 16, kSiRam, 2);
  for (int ch = 0; ch < 2; ++ch) {
    std::vector<int16_t> v(500, static_cast<int16_t>(ch == 0 ? 16384 : -32768));
    ASSERT_TRUE(WriteSampleValues(GetProjektSample(p, ch), 0, v.data(), 1000));
  }
  ProcessRunFlag.store(1);
  bridge_->bridge.QueueFileDialogAnswer({importtest::TempPath("song_flt.wav")});
  ProjektInfo* q = ConvertTo16Or32Bit(p, 1, nullptr, nullptr, 0);
  ASSERT_NE(q, nullptr);
  ASSERT_NE(q, p);
  EXPECT_EQ(q->pi_Mode, 2);
  EXPECT_EQ(q->pi_Length, 500);
  EXPECT_STREQ(q->pi_Name, "song_flt.rap");
  for (int ch = 0; ch < 2; ++ch) {
    SampleInfo* s = GetProjektSample(q, ch);
    ASSERT_EQ(s->si_Width, 4);
    float f[2];
    ASSERT_TRUE(ReadSampleValues(s, 4 * 100, f, 8));
    EXPECT_FLOAT_EQ(f[0], ch == 0 ? 0.5f : -1.0f);
  }
  // The dialog proposed the "_flt" name.
  const auto asked = bridge_->bridge.Questions();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(ConvertTo16Or32Bit(q, 1, nullptr, nullptr, 0), nullptr);  // already float
}

TEST_F(ConvertProjectTest, CancelledNameDialogLeavesSource) {
  ProjektInfo* p = Wave("keep", 100);
  const int before = SysBase->sb_ProjektCount;
  EXPECT_EQ(ConvertTo16Or32Bit(p, 1, nullptr, nullptr, 0), nullptr);  // dialog cancels
  EXPECT_EQ(SysBase->sb_ProjektCount, before);
}

TEST_F(ConvertProjectTest, DuplicateToStereoWritesEveryValueTwice) {
  ProjektInfo* m = Wave("mono", 300);
  ProjektInfo* st = Wave("stereo", 300, 44100, 16, kSiRam | kSiStereo);
  std::vector<int16_t> v(300);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(i);
  ASSERT_TRUE(WriteSampleValues(GetProjektSample(m, 0), 0, v.data(), 600));
  ASSERT_EQ(DuplicateToStereo(GetProjektSample(m, 0), GetProjektSample(st, 0), 0, 0, 300), 1);
  std::vector<int16_t> out(600);
  ASSERT_TRUE(ReadSampleValues(GetProjektSample(st, 0), 0, out.data(), 1200));
  for (size_t i = 0; i < 300; ++i) {
    ASSERT_EQ(out[2 * i], v[i]);
    ASSERT_EQ(out[2 * i + 1], v[i]);
  }
}

}  // namespace
}  // namespace rx
