// The spectrum effect: its record list, the engine link, the latency of the
// engine modes and the designer dialog's answer.
#include "effects/enhancers/spectrum_effect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effects/tests/dsp_alloc_probe.h"

namespace {

// The second argument of the resize is a signed change in records, not a new count: 3, then -1,
// then -5 take the list through 3, 2 and 0. The container is returned by value, so it is fetched
// again to see a new count.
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
  // One record is 56 bytes, so three make 168, behind 28 bytes that the parameter buffer holds as
  // well.
  EXPECT_EQ(b->Size(), 28 + 168);
  b->Release();
  for (int i = 0; i < 168; ++i) ASSERT_EQ(v.records[i], 0);
  v.records[0] = 7;  // the first record stays through a shrink
  ResizeSpectrIntContainer(&e, -1);
  v = GetSpectrIntContainer(&e);
  EXPECT_EQ(v.count, 2);
  EXPECT_EQ(v.records[0], 7);
  // Taking five from two stops at 0 instead of going to -3.
  ResizeSpectrIntContainer(&e, -5);
  EXPECT_EQ(GetSpectrIntContainer(&e).count, 0);
}

TEST(SpectrumEffect, RequestedSizeFollowsOnlyWithTheLink) {
  CSpectrInt e;
  e.SetOn(true);  // parameter changes are told to an effect that is on
  e.SetParameterValueById(44, 1024);
  EXPECT_EQ(e.GetParameterValueById(5), 512.0f);
  void* link = nullptr;
  // The link is handed out although the answer is -2, so a negative answer alone does not mean
  // that nothing was given. From here on a new value of parameter 44 reaches parameter 5, which
  // stayed at 512 when 1024 was set before.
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
  // The interface has to exist before play starts, as the next check looks through it at the
  // stages that the start prepared.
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

struct Designer {
  static inline int answer = 1;
  static int Run(void*) { return answer; }
};

TEST(SpectrumEffect, DialogAnswersWhetherARecordIsInUse) {
  SetSpectralDesignerHook(&Designer::Run);
  CSpectrInt e;
  EXPECT_EQ(e.OpenDialog(nullptr), 3);  // OK, but no record
  ResizeSpectrIntContainer(&e, 2);
  SpectrIntContainer v = GetSpectrIntContainer(&e);
  const int32_t inUse = 1;
  // Records are addressed in bytes: 56 skips the first record and 44 is 11 words of 4 bytes, so
  // the flag lands at byte 100 of 112. The first record stays unused, which shows that the search
  // goes past it.
  std::memcpy(v.records + 56 + 44, &inUse, 4);  // word 11 of the second record
  EXPECT_EQ(e.OpenDialog(nullptr), 2);
  Designer::answer = 2;
  EXPECT_EQ(e.OpenDialog(nullptr), 3);
  SetSpectralDesignerHook(nullptr);
  EXPECT_EQ(e.OpenDialog(nullptr), 3);  // no designer: cancelled
}

}  // namespace
