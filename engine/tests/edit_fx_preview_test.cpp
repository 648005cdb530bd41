// The effect preview: the piece rendered into the hidden "Preview" project
// and played through the transport on a null device; its length for long
// ranges and for the pitch shift, and the cases in which nothing plays.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_preview.h"
#include "engine/import/sampledata.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/playback_queue.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/project/tempprojects.h"
#include "engine/storage/systembase.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"

namespace rx {
namespace {

using edittest::ReadValues;
using edittest::WriteValues;

class FxPreviewTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    transport_.SetUp();
    GetPreviewSettings() = PreviewSettings{};
  }
  void TearDown() override {
    transport_.TearDown();
    GetPreviewSettings() = PreviewSettings{};
    ProjectTest::TearDown();
  }

  ProjektInfo* Source(int64_t frames) {
    ProjektInfo* p = Wave("src", frames, 44100, 16, kSiRam | kSiStereo, 2);
    EXPECT_NE(p, nullptr);
    SampleInfo* s = GetProjektSample(p, 0);
    std::vector<double> v(static_cast<size_t>(s->si_Size));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i % 3001) - 1500;
    WriteValues(s, v);
    return p;
  }

  playtest::NullTransport transport_;
};

TEST_F(FxPreviewTest, ALongRangePlaysOnlyRateTimesSecondsFrames) {
  GetPreviewSettings().seconds = 2.0f;
  ProjektInfo* p = Source(441000);
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 1000 + 441000 - 2000;  // about ten seconds
  const std::vector<double> src = ReadValues(GetProjektSample(p, 0));
  ASSERT_NE(StartEffectPreview(p, kFxReverse, nullptr), 0);
  ProjektInfo* preview = GetPreviewProjekt();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pi_Length, 88200);
  EXPECT_EQ(Playback().playProject.load(), preview);
  EXPECT_EQ(PreviewPlayState(), 1);
  // The first two seconds of the range, turned round; the source stays.
  const std::vector<double> v = ReadValues(GetProjektSample(preview, 0));
  for (int64_t i = 0; i < 88200; ++i) {
    ASSERT_EQ(v[2 * i], src[2 * (1000 + 88199 - i)]) << i;
    ASSERT_EQ(v[2 * i + 1], src[2 * (1000 + 88199 - i) + 1]) << i;
  }
  EXPECT_EQ(ReadValues(GetProjektSample(p, 0)), src);
  // A second preview while the first plays only stops it.
  EXPECT_EQ(StartEffectPreview(p, kFxReverse, nullptr), 0);
  EXPECT_EQ(Playback().playing.load(), 0);
}

TEST_F(FxPreviewTest, APitchPreviewEndsNOverFactorEarlier) {
  GetPreviewSettings().speedFactor = 2.0;  // rendered at 1/2 + 1 = 1.5
  FxProcessor old = SetFxProcessor(kFxPitchShift, [](const FxRunArgs& a) {
    return CopySampleRangeAllChannels(a.source, a.destination, a.start, a.end - a.start, a.write, 0);
  });
  ProjektInfo* p = Source(20000);
  p->pi_RangeInfo.ri_Left = 2000;
  p->pi_RangeInfo.ri_Right = 3000;
  EXPECT_NE(StartEffectPreview(p, kFxPitchShift, nullptr), 0);
  ProjektInfo* preview = GetPreviewProjekt();
  ASSERT_NE(preview, nullptr);
  // Rendered over n x 1.5 frames, then n / 1.5 shorter.
  EXPECT_EQ(preview->pi_Length, 1500 - 666);
  SetFxProcessor(kFxPitchShift, old);
}

TEST_F(FxPreviewTest, WithoutASelectedObjectNothingPlays) {
  ProjektInfo* src = Source(20000);
  ProjektInfo* arr = Arrangement("arr", 1);
  PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
  o->ple_PI = src;
  o->ple_SI = ListFirstAs<SampleInfo>(&src->pi_Samples);
  LockSample(o->ple_SI);
  o->ple_EndZeit = o->ple_EffEndZeit = 5000;
  o->ple_SourceOffset = 1000;
  o->ple_SourceEnd = 6000;
  InsertObjectSorted(o, ListFirstAs<SampleInfo>(&arr->pi_Samples));
  EXPECT_EQ(StartEffectPreview(arr, kFxReverse, nullptr), 0);
  EXPECT_EQ(StopPreviewIfPlaying(arr, 8), 0);
  EXPECT_EQ(StartPreviewPlay(arr, nullptr, 8, -1), 0);
  EXPECT_EQ(GetPreviewProjekt(), nullptr);
  // Selected, its source previews from the object's start in the source.
  o->ple_Flags |= kObjectSelected;
  arr->pi_RangeInfo.ri_Left = arr->pi_RangeInfo.ri_Right = 2000;
  GetPreviewSettings().seconds = 0.05f;  // 2205 frames
  EXPECT_NE(StartEffectPreview(arr, kFxReverse, nullptr), 0);
  ASSERT_NE(GetPreviewProjekt(), nullptr);
  EXPECT_EQ(GetPreviewProjekt()->pi_Length, 2205);
  const std::vector<double> v = ReadValues(GetProjektSample(GetPreviewProjekt(), 0));
  const std::vector<double> s = ReadValues(GetProjektSample(src, 0));
  EXPECT_EQ(v[0], s[2 * (3000 + 2204)]);
}

// Kinds whose processors work only in place are previewed on a copy: the
// swap preview hears the piece swapped and leaves the user's project as it
// was (its values, its change count, no undo step), so that an apply after
// it swaps exactly once; the DC removal preview is the piece without its
// offset, not silence.
TEST_F(FxPreviewTest, InPlaceKindsPreviewACopyAndLeaveTheSourceAlone) {
  ProjektInfo* p = Source(20000);
  SampleInfo* s = GetProjektSample(p, 0);
  std::vector<double> v(static_cast<size_t>(s->si_Size));
  for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 2 == 0 ? 1000.0 : -3000.0) + static_cast<double>(i % 7) * 10;
  WriteValues(s, v);
  p->pi_RangeInfo.ri_Left = 1000;
  p->pi_RangeInfo.ri_Right = 3000;
  const int changes = p->pi_ChangeCount;
  const int32_t steps = p->pi_WaveUndoCount;

  ASSERT_NE(StartEffectPreview(p, kFxSwapChannels, nullptr), 0);
  ProjektInfo* preview = GetPreviewProjekt();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->pi_Length, 2000);
  const std::vector<double> heard = ReadValues(GetProjektSample(preview, 0));
  for (int64_t i = 0; i < 2000; ++i) {
    ASSERT_EQ(heard[2 * i], v[2 * (1000 + i) + 1]) << i;
    ASSERT_EQ(heard[2 * i + 1], v[2 * (1000 + i)]) << i;
  }
  EXPECT_EQ(ReadValues(s), v);
  EXPECT_EQ(p->pi_ChangeCount, changes);
  EXPECT_EQ(p->pi_WaveUndoCount, steps);
  StopPlayback(17);

  ASSERT_NE(StartEffectPreview(p, kFxDcOffset, nullptr), 0);
  preview = GetPreviewProjekt();
  ASSERT_NE(preview, nullptr);
  const std::vector<double> clean = ReadValues(GetProjektSample(preview, 0));
  double left = 0, right = 0;
  for (int64_t i = 0; i < 2000; ++i) {
    left += clean[2 * i];
    right += clean[2 * i + 1];
  }
  EXPECT_NEAR(left / 2000, 0.0, 1.0);
  EXPECT_NEAR(right / 2000, 0.0, 1.0);
  EXPECT_NEAR(clean[2 * 7] - clean[2 * 8], v[2 * 1007] - v[2 * 1008], 1.0);  // the wave stays
  EXPECT_EQ(ReadValues(s), v);
  StopPlayback(17);

  ASSERT_EQ(ApplyEffectDestructive(p, kFxSwapChannels, 1, 0, 0, nullptr), 1);
  const std::vector<double> after = ReadValues(s);
  for (int64_t f = 0; f < 20000; ++f) {
    const bool in = f >= 1000 && f < 3000;
    ASSERT_EQ(after[2 * f], in ? v[2 * f + 1] : v[2 * f]) << f;
    ASSERT_EQ(after[2 * f + 1], in ? v[2 * f] : v[2 * f + 1]) << f;
  }
}

TEST_F(FxPreviewTest, ThePreviewItselfIsNoSource) {
  ProjektInfo* p = Source(5000);
  ProjektInfo* preview = PreparePreviewProjekt(p, 1, 100, 600);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->pi_Length, 500);
  EXPECT_EQ(PreparePreviewProjekt(preview, 1, 0, 100), nullptr);
  EXPECT_EQ(Messages().back(), kPreviewSelfText);
}

}  // namespace
}  // namespace rx
