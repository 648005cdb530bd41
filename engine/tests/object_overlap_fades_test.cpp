// The effective ends and fade lengths of overlapping objects on one track:
// automatic crossfades in both modes, overlaps without one, the marks of
// crossfaded edges. Expected numbers are worked out by hand from the rules
// (noted beside each case), never taken from the code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/edit/arr_objects.h"
#include "engine/project/objects.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

constexpr uint32_t kAuto = kObjFlagAutoCrossfade;
constexpr uint32_t kAlternative = 0x80000000u;
constexpr uint32_t kStartMark = 0x400, kEndMark = 0x800;

struct Given {
  int64_t start, end;
  int32_t fadeIn, fadeOut;
  uint32_t flags;
  uint32_t state = 0;  // display flags before the update
};
struct Expected {
  int64_t effEnd;
  int32_t fadeIn, fadeOut;
  uint32_t marks;  // 0x400 | 0x800 afterwards
};
struct Case {
  const char* name;
  std::vector<Given> objects;
  std::vector<Expected> expected;
};

class ObjectOverlapFadesTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    wave_ = Wave("overlap-src.rap", 10000);
    ASSERT_NE(wave_, nullptr);
  }
  ProjektInfo* wave_ = nullptr;
};

TEST_F(ObjectOverlapFadesTest, EffectiveEndsAndFadesFollowTheNextObject) {
  const Case cases[] = {
      // q's fade-in 150 fits the overlap 800..1000: p fades out over the
      // same 150 and ends at 800 + 150.
      {"auto crossfade",
       {{0, 1000, 0, 0, 0}, {800, 2000, 150, 0, kAuto}},
       {{950, 0, 150, kEndMark}, {2000, 150, 0, kStartMark}}},
      // q's fade-in 500 is held to the overlap of 200 (p's end - q's start).
      {"auto crossfade held to the overlap",
       {{0, 1000, 0, 0, 0}, {800, 2000, 500, 0, kAuto}},
       {{1000, 0, 200, kEndMark}, {2000, 200, 0, kStartMark}}},
      // q has no fade-in of its own: the crossfade takes the whole
      // overlap of 200.
      {"auto crossfade without a fade-in",
       {{0, 1000, 0, 0, 0}, {800, 2000, 0, 0, kAuto}},
       {{1000, 0, 200, kEndMark}, {2000, 200, 0, kStartMark}}},
      // No auto crossfade: p ends at q's start 800; its fade-out began at
      // 700, so 100 of it is left; its fade-in 750 is held to
      // 800 - 100 - 0 = 700.
      {"overlap without crossfade",
       {{0, 1000, 750, 300, 0}, {800, 2000, 100, 0, 0}},
       {{800, 700, 100, 0}, {2000, 100, 0, 0}}},
      // The fade-out began at 900, after the cut at 800: none is left.
      {"cut before the fade-out",
       {{0, 1000, 0, 100, 0}, {800, 2000, 0, 0, 0}},
       {{800, 0, 0, 0}, {2000, 0, 0, 0}}},
      // Alternative mode: q (500..900, fade-out 200) begins its fade-out at
      // 700, where p's fade-out ends: p's fade-out began at 600, 100 left;
      // p's fade-in 650 is held to 700 - 100 = 600 and to q's start 500.
      // q's fade-in 300 is held to 900 - 200 - 500 = 200.
      {"alternative crossfade",
       {{0, 1000, 650, 400, 0}, {500, 900, 300, 200, kAuto | kAlternative}},
       {{700, 500, 100, kEndMark}, {900, 200, 200, kStartMark}}},
      // Alternative mode with a third object r at 700 (also alternative):
      // q keeps its end 900 (r's effective end 2000 minus no fade-out), so
      // p's end min(1000, 900 - 0) is held to r's start 700; 100 of p's
      // fade-out (from 600) is left. q's fade-in 300 is held to r's start
      // - q's start = 200; r's own fade-in 50 stays.
      {"alternative crossfade held to the object after next",
       {{0, 1000, 0, 400, 0}, {500, 900, 300, 0, kAuto | kAlternative}, {700, 2000, 50, 0, kAuto | kAlternative}},
       {{700, 0, 100, kEndMark}, {900, 200, 0, kStartMark | kEndMark}, {2000, 50, 0, kStartMark}}},
      // Marks left from an earlier overlap go once the objects only touch.
      {"touching objects lose the marks",
       {{0, 1000, 0, 0, 0, kStartMark | kEndMark}, {1000, 2000, 0, 0, kAuto, kStartMark | kEndMark}},
       {{1000, 0, 0, 0}, {2000, 0, 0, 0}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjektInfo* vip = Arrangement(("overlap" + std::to_string(++n) + ".VIP").c_str(), 1, 44100, 10000);
    ASSERT_NE(vip, nullptr);
    SampleInfo* track = GetTrack(vip, 0);
    ASSERT_NE(track, nullptr);
    std::vector<PlayListEntry*> placed;
    for (const Given& g : c.objects) {
      PlayListEntry* o = projecttest::PlaceObject(track, wave_, g.start, g.end, 0);
      ASSERT_NE(o, nullptr);
      o->ple_FadeIn = g.fadeIn;
      o->ple_FadeOut = g.fadeOut;
      o->ple_Flags |= g.flags;
      // A bit of the display word that the update must leave alone.
      o->ple_State = g.state | 0x40;
      placed.push_back(o);
    }
    UpdateTrackObjectFades(vip, track);
    for (size_t i = 0; i < placed.size(); ++i) {
      SCOPED_TRACE("object " + std::to_string(i));
      const PlayListEntry* o = placed[i];
      EXPECT_EQ(o->ple_EffEndZeit, c.expected[i].effEnd);
      EXPECT_EQ(o->ple_FadeInLen, c.expected[i].fadeIn);
      EXPECT_EQ(o->ple_FadeOutLen, c.expected[i].fadeOut);
      EXPECT_EQ(o->ple_State & (kStartMark | kEndMark), c.expected[i].marks);
      EXPECT_NE(o->ple_State & 0x40, 0u);
      // The nominal values are the user's and stay.
      EXPECT_EQ(o->ple_EndZeit, c.objects[i].end);
      EXPECT_EQ(o->ple_FadeIn, c.objects[i].fadeIn);
      EXPECT_EQ(o->ple_FadeOut, c.objects[i].fadeOut);
    }
  }
}

}  // namespace
}  // namespace rx
