// A track by its index: only an arrangement has tracks; a wave project's
// samples are its channels, which the mixer, the track commands and the
// track switches must never take for tracks.
#include <gtest/gtest.h>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class TrackLookup : public projecttest::ProjectTest {};

TEST_F(TrackLookup, OnlyAnArrangementHasTracksByIndex) {
  ProjektInfo* arrangement = Arrangement("lookup", 3);
  ProjektInfo* wave = Wave("lookup-wave", 1000, 44100, 16, kSiRam, 2);
  ASSERT_NE(arrangement, nullptr);
  ASSERT_NE(wave, nullptr);
  ASSERT_NE(ListFirstAs<SampleInfo>(&wave->pi_Samples), nullptr) << "the wave holds samples to be mistaken";
  SampleInfo* first = ListFirstAs<SampleInfo>(&arrangement->pi_Samples);
  SampleInfo* last = ListNextAs(ListNextAs(first));
  struct Case {
    const char* what;
    const ProjektInfo* project;
    int32_t index;
    const SampleInfo* track;
  } cases[] = {
      {"the first track", arrangement, 0, first},
      {"the last track", arrangement, 2, last},
      {"past the last track", arrangement, 3, nullptr},
      {"a negative index", arrangement, -1, nullptr},
      {"the index of no track", arrangement, 0xFFFF, nullptr},
      {"a wave's first channel", wave, 0, nullptr},
      {"a wave's second channel", wave, 1, nullptr},
      {"no project", nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetTrackByIndex(c.project, c.index), c.track);
  }
}

}  // namespace
}  // namespace rx
