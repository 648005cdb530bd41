// The spectrum effect: its record list, the engine link, the latency of the
// engine modes and the designer dialog's answer.
#include "effects/enhancers/fft_designer_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/tests/dsp_alloc_probe.h"
#include "engine/project/project_io.h"

namespace {

TEST(SpectrumEffect, RecordListGrowsAndShrinksByWholeRecords) {
  CSpectrInt e;
  SpectrIntContainer v = GetSpectrIntContainer(&e);
  EXPECT_EQ(v.records, nullptr);
  EXPECT_EQ(v.count, 0);
  EXPECT_FALSE(ResizeSpectrIntContainer(&e, 3));
  v = GetSpectrIntContainer(&e);
  ASSERT_NE(v.records, nullptr);
  EXPECT_EQ(v.count, 3);
  CAudioParameterBuffer* b = e.GetParameterBuffer(42);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Size(), 28 + 168);
  b->Release();
  for (int i = 0; i < 168; ++i) ASSERT_EQ(v.records[i], 0);
  v.records[0] = 7;  // the first record stays through a shrink
  ResizeSpectrIntContainer(&e, -1);
  v = GetSpectrIntContainer(&e);
  EXPECT_EQ(v.count, 2);
  EXPECT_EQ(v.records[0], 7);
  ResizeSpectrIntContainer(&e, -5);
  EXPECT_EQ(GetSpectrIntContainer(&e).count, 0);
}

TEST(SpectrumEffect, RequestedSizeFollowsOnlyWithTheLink) {
  CSpectrInt e;
  e.SetOn(true);  // parameter changes are told to an effect that is on
  e.SetParameterValueById(44, 1024);
  EXPECT_EQ(e.GetParameterValueById(5), 512.0f);
  void* link = nullptr;
  EXPECT_EQ(e.GetEngineObject(1, &link), -2);
  EXPECT_EQ(link, e.Interface());
  EXPECT_EQ(e.GetEngineObject(1, nullptr), -3);
  EXPECT_EQ(e.GetEngineObject(10, &link), -1);
  e.SetParameterValueById(44, 2048);
  EXPECT_EQ(e.GetParameterValueById(5), 2048.0f);
  TAFXLatencyQuery q;
  EXPECT_EQ(e.GetLatency(&q), 125712);
  EXPECT_EQ(q.latency, 125712);
}

TEST(SpectrumEffect, ModeLatencies) {
  struct Case {
    int32_t mode, kind, bytes, answer;
  } cases[] = {{3, 2000, 1024, 1}, {4, 2000, 1020, 1}, {11, 2000, 1020, 1}, {7, 3000, 4096, 1},
               {8, 3000, 2048, 1}, {5, 0, 0, 0}};
  for (const Case& c : cases) {
    int32_t kind = 0, bytes = 0;
    EXPECT_EQ(CAECSpectrIntInterface::GetModeLatency(c.mode, 512, &kind, &bytes), c.answer) << c.mode;
    EXPECT_EQ(kind, c.kind) << c.mode;
    EXPECT_EQ(bytes, c.bytes) << c.mode;
  }
}

TEST(SpectrumEffect, BlocksNeedAStereoFormat) {
  CSpectrInt e;
  std::vector<float> block = {0.5f, -0.5f, 0.25f, 0.125f};
  EXPECT_EQ(e.ProcessBlock(nullptr, 16, nullptr), -3);
  EXPECT_EQ(e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 16, nullptr), -2);  // no format yet
  e.SetProperty(4, 5);  // mono float: answered without processing
  e.SetProperty(5, 5);
  ASSERT_EQ(e.EnsureInterface(), 0);
  e.OnGlobalPlayStart();
  EXPECT_TRUE(e.Interface()->StagesPrepared());
  {
    DspAllocProbe probe;
    EXPECT_EQ(e.ProcessBlock(reinterpret_cast<uint8_t*>(block.data()), 16, nullptr), 0);
    EXPECT_EQ(probe.Allocations(), 0u);
  }
  EXPECT_EQ(block[0], 0.5f);
  EXPECT_TRUE(e.Interface()->InUse());
  e.OnGlobalPlayStop();
  EXPECT_FALSE(e.Interface()->StagesPrepared());
}

// One record: in use, the whole band, `kind` with amount 1.
void AddEdit(CSpectrInt* e, int32_t start, int32_t end, int32_t kind) {
  ResizeSpectrIntContainer(e, 1);
  SpectrIntContainer v = GetSpectrIntContainer(e);
  uint8_t* r = v.records + (v.count - 1) * 56;
  const double high = 22050.0, low = 0.0;  // 64-bit floats in the record
  const float amount = 1.0f;
  const int32_t inUse = 1;
  std::memcpy(r + 0, &start, 4);
  std::memcpy(r + 4, &end, 4);
  std::memcpy(r + 16, &high, 8);
  std::memcpy(r + 24, &low, 8);
  std::memcpy(r + 32, &amount, 4);
  std::memcpy(r + 40, &kind, 4);
  std::memcpy(r + 44, &inUse, 4);
}

// A tone through the effect with an edit that takes the whole band out of
// a stretch: the stretch comes out silent at the reported latency, the rest
// as it went in, and no block allocates.
TEST(SpectrumEffect, PlaysTheDesignersEditsAtTheReportedLatency) {
  for (int32_t format : {7, 6}) {
    SCOPED_TRACE(format);
    CSpectrInt e;
    e.SetProperty(1, 44100);
    e.SetProperty(11, format);
    constexpr int32_t kStart = 30000, kEnd = 60000;
    AddEdit(&e, kStart, kEnd, 4);
    ASSERT_EQ(e.EnsureInterface(), 0);
    e.OnGlobalPlayStart();
    ASSERT_TRUE(e.Interface()->StagesPrepared());
    const int32_t latency = e.GetLatency(nullptr);
    constexpr int32_t kBlock = 1024;
    const int32_t total = latency + 80000;
    const auto tone = [](int32_t i) { return 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 44100.0)); };
    std::vector<float> out;
    uint64_t allocations = 0;
    for (int32_t at = 0; at < total; at += kBlock) {
      std::vector<float> f(2 * kBlock);
      std::vector<int16_t> w(2 * kBlock);
      for (int32_t i = 0; i < 2 * kBlock; ++i) {
        f[i] = tone(at + i / 2);
        w[i] = static_cast<int16_t>(std::lround(f[i] * 32768.0f));
      }
      DspAllocProbe probe;
      if (format == 7) ASSERT_EQ(e.ProcessBlock(reinterpret_cast<uint8_t*>(f.data()), 8 * kBlock, nullptr), 0);
      else ASSERT_EQ(e.ProcessBlock(reinterpret_cast<uint8_t*>(w.data()), 4 * kBlock, nullptr), 0);
      if (at > 0) allocations += probe.Allocations();
      for (int32_t i = 0; i < 2 * kBlock; ++i) out.push_back(format == 7 ? f[i] : w[i] / 32768.0f);
    }
    EXPECT_EQ(allocations, 0u);
    // The largest difference from the delayed input over a stretch of the
    // stream, both channels.
    const auto worst = [&](int32_t from, int32_t to, bool silent) {
      float d = 0.0f;
      for (int32_t i = from; i < to; ++i)
        for (int32_t c = 0; c < 2; ++c)
          d = std::max(d, std::fabs(out[2 * (i + latency) + c] - (silent ? 0.0f : tone(i))));
      return d;
    };
    EXPECT_LT(worst(5000, kStart - 2048, false), 0.002f);  // unedited
    EXPECT_LT(worst(kStart + 2048, kEnd - 2048, true), 0.002f);  // edited: the band taken out
    EXPECT_GT(worst(kStart + 2048, kEnd - 2048, false), 0.4f);
    EXPECT_LT(worst(kEnd + 2048, 78000, false), 0.002f);
  }
}

struct Designer {
  static inline int answer = 1;
  static int Run(void*) { return answer; }
};

TEST(SpectrumEffect, DialogAnswersWhetherARecordIsInUse) {
  Designer::answer = 1;  // also when the test is repeated
  SetSpectralDesignerHook(&Designer::Run);
  // The designer edits the mixer's arrangement.
  rx::SelectProjectMixState(reinterpret_cast<rx::ProjektInfo*>(0x3000));
  CSpectrInt e;
  EXPECT_EQ(e.OpenDialog(nullptr), 3);  // OK, but no record
  ResizeSpectrIntContainer(&e, 2);
  SpectrIntContainer v = GetSpectrIntContainer(&e);
  const int32_t inUse = 1;
  std::memcpy(v.records + 56 + 44, &inUse, 4);  // word 11 of the second record
  EXPECT_EQ(e.OpenDialog(nullptr), 2);
  Designer::answer = 2;
  EXPECT_EQ(e.OpenDialog(nullptr), 3);
  rx::SelectProjectMixState(nullptr);
  SetSpectralDesignerHook(nullptr);
  EXPECT_EQ(e.OpenDialog(nullptr), 3);  // no designer: cancelled
}

}  // namespace
