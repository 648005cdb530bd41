// The noise-print finder's listening copy: the found window is copied into
// the wizard's temporary project and played through the transport's
// preview on a null device; a new play stops the one that runs, and the
// copy goes when the finder lets go.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/restoration/noise_sample_finder.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/edit/fx_preview.h"
#include "engine/import/sampledata.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/playback_globals.h"
#include "engine/project/objects.h"
#include "engine/project/tempprojects.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/null_transport_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using edittest::ReadValues;
using edittest::WriteValues;

constexpr int64_t kSecond = 44100;

class NoiseFinderPreview : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    transport_.SetUp();
  }
  void TearDown() override {
    transport_.TearDown();
    ProjectTest::TearDown();
  }
  // Three seconds of loud material with 0.4 s of quiet noise from 1 s on:
  // room for one window of 250 ms only.
  ProjektInfo* Recording() {
    ProjektInfo* p = Wave("concert", 3 * kSecond);
    EXPECT_NE(p, nullptr);
    std::vector<double> v(static_cast<size_t>(3 * kSecond));
    for (size_t i = 0; i < v.size(); ++i) {
      const bool quiet = i >= static_cast<size_t>(kSecond) && i < static_cast<size_t>(kSecond + kSecond * 4 / 10);
      const double a = quiet ? 20.0 + static_cast<double>(i % 7) : 12000.0;
      v[i] = (i % 2 == 0) ? a : -a;
    }
    WriteValues(GetProjektSample(p, 0), v);
    return p;
  }
  PlayListEntry* ObjectOf(ProjektInfo* wave) {
    ProjektInfo* vip = Arrangement("show.VIP", 1, 44100, 3 * kSecond);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
    EXPECT_NE(o, nullptr);
    o->ple_SI = GetProjektSample(wave, 0);
    o->ple_PI = wave;
    LockSample(o->ple_SI);
    o->ple_SourceOffset = 0;
    o->ple_SourceEnd = 3 * kSecond;
    o->ple_StartZeit = 0;
    o->ple_EndZeit = o->ple_EffEndZeit = 3 * kSecond;
    InsertObjectSorted(o, GetTrack(vip, 0));
    return o;
  }
  playtest::NullTransport transport_;
};

TEST_F(NoiseFinderPreview, TheFoundWindowIsCopiedPlayedAndLetGo) {
  ProjektInfo* wave = Recording();
  const NoiseSearchObject object = NoiseSearchObjectOf(ObjectOf(wave));
  ASSERT_EQ(object.source, wave);
  {
    NoiseSampleFinder finder(-50);
    ASSERT_TRUE(finder.Setup(&object, 250, 5, -1, 300, true));
    ASSERT_EQ(finder.GetCandidateCount(), 1);
    EXPECT_EQ(finder.Current()->start, kSecond);
    EXPECT_EQ(finder.Current()->end, kSecond + 11025 - 1);
    ProjektInfo* preview = finder.PreviewProject();
    ASSERT_NE(preview, nullptr);
    EXPECT_STREQ(preview->pi_Name, "WizardNoiseSample");
    EXPECT_EQ(preview->pi_Length, 11025);
    const std::vector<double> source = ReadValues(GetProjektSample(wave, 0));
    const std::vector<double> copied = ReadValues(GetProjektSample(preview, 0));
    ASSERT_EQ(copied.size(), 11025u);
    EXPECT_EQ(copied, std::vector<double>(source.begin() + kSecond, source.begin() + kSecond + 11025));

    EXPECT_TRUE(finder.PreviewCurrent());
    EXPECT_EQ(Playback().playProject.load(), preview);
    EXPECT_EQ(PreviewPlayState(), 1);
    // A second listen stops the first and starts again.
    EXPECT_TRUE(finder.PreviewCurrent());
    EXPECT_EQ(Playback().playProject.load(), preview);
    EXPECT_EQ(PreviewPlayState(), 1);
    // The source is only read.
    EXPECT_EQ(ReadValues(GetProjektSample(wave, 0)), source);
  }
  // The finder gone, so are the play and the copy.
  EXPECT_EQ(Playback().playing.load(), 0);
  EXPECT_EQ(FindProjekt("WizardNoiseSample", 1, 0, nullptr), nullptr);
}

TEST_F(NoiseFinderPreview, WithoutASourceNothingIsCopiedOrPlayed) {
  ProjektInfo* wave = Recording();
  NoiseSearchObject object = NoiseSearchObjectOf(ObjectOf(wave));
  object.source = nullptr;
  NoiseSampleFinder finder(-50);
  ASSERT_TRUE(finder.Setup(&object, 250, 5, -1, 300, true));
  EXPECT_EQ(finder.PreviewProject(), nullptr);
  EXPECT_FALSE(finder.CopyCurrentToPreview());
  EXPECT_FALSE(finder.PreviewCurrent());
  EXPECT_EQ(Playback().playing.load(), 0);
}

}  // namespace
}  // namespace rx
