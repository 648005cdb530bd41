// The CD sections of a disc project file, read back with the settings
// reader and compared with the values the disc programs expect.
#include "engine/periphery/disc_project.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/playback/object_positions.h"
#include "engine/services/cd_markers.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/profile.h"

namespace rx {
namespace {

class DiscProject : public projecttest::ProjectTest {
 protected:
  void AddObject(ProjektInfo* a, ProjektInfo* source, int64_t start, int64_t end) {
    ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), source, start, end), nullptr);
  }
  // Every key of the file as "Section/Key=Value", in file order.
  static std::vector<std::string> Keys(const std::string& path) {
    platform::IniFile f;
    EXPECT_TRUE(f.Load(path));
    std::vector<std::string> out;
    for (const std::string& s : f.Sections())
      for (const std::string& k : f.Keys(s)) out.push_back(s + "/" + k + "=" + f.GetString(s, k, "?"));
    return out;
  }
};

TEST_F(DiscProject, TracksFollowTheCdMarkersOfTheRenderedSpan) {
  struct Marker {
    int64_t at;
    int type;  // 0 track, 1 sub-index
    const char* name;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, int64_t>> objects;
    std::vector<Marker> markers;
    int renderedRate;  // 0: no rendered project
    int64_t start, end;
    bool skipCrossfades;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"no track markers: one track over the span", {{0, 1000}}, {}, 0, 0, 0, false,
       {"Track1/StartSample=0", "Track1/Album=", "Track1/EndSample=1000", "Track1/SubIndexCount=0", "CD/Tracks=1",
        "CD/Length=1000", "CD/Title="}},
      {"positions from the start, scaled to 48 kHz", {{0, 100000}},
       {{1000, 0, "One"}, {23050, 1, ""}, {45100, 0, "Two"}, {95000, 0, "Past the end"}}, 48000, 1000, 89200, false,
       {"Track1/StartSample=0", "Track1/Title=One", "Track1/Album=", "Track1/SubIndex1=24000", "Track1/EndSample=48000",
        "Track1/SubIndexCount=1", "Track2/StartSample=48000", "Track2/Title=Two", "Track2/Album=",
        "Track2/EndSample=96000", "Track2/SubIndexCount=0", "CD/Tracks=2", "CD/Length=88200", "CD/Title="}},
      {"without an end the rendered file's length decides the span, at its own rate", {{0, 100000}},
       {{1000, 0, "One"}, {45100, 0, "Two"}, {89000, 0, "Last in the file"}, {95000, 0, "Past the file"}}, 48000,
       1000, 0, false,
       {"Track1/StartSample=0", "Track1/Title=One", "Track1/Album=", "Track1/EndSample=48000",
        "Track1/SubIndexCount=0", "Track2/StartSample=48000", "Track2/Title=Two", "Track2/Album=",
        "Track2/EndSample=95782", "Track2/SubIndexCount=0", "Track3/StartSample=95782",
        "Track3/Title=Last in the file", "Track3/Album=", "Track3/EndSample=96000", "Track3/SubIndexCount=0",
        "CD/Tracks=3", "CD/Length=96000", "CD/Title="}},
      {"a track in a crossfade, kept", {{0, 600}, {500, 1000}},
       {{0, 0, "A"}, {550, 0, "B"}, {700, 1, ""}}, 0, 0, 0, false,
       {"Track1/StartSample=0", "Track1/Title=A", "Track1/Album=", "Track1/EndSample=550", "Track1/SubIndexCount=0",
        "Track2/StartSample=550", "Track2/Title=B", "Track2/Album=", "Track2/SubIndex1=150",
        "Track2/EndSample=1000", "Track2/SubIndexCount=1", "CD/Tracks=2", "CD/Length=1000", "CD/Title="}},
      {"a track in a crossfade, skipped with its sub-indexes", {{0, 600}, {500, 1000}},
       {{0, 0, "A"}, {550, 0, "B"}, {700, 1, ""}}, 0, 0, 0, true,
       {"Track1/StartSample=0", "Track1/Title=A", "Track1/Album=", "Track1/EndSample=1000", "Track1/SubIndexCount=0",
        "CD/Tracks=1", "CD/Length=1000", "CD/Title="}},
      {"three objects: a short one inside a long one ends its crossfade; a skipped track leaves the counts whole",
       {{0, 1000}, {100, 300}, {900, 2000}},
       {{0, 0, "A"}, {100, 1, ""}, {200, 0, "in B"}, {250, 1, ""}, {500, 0, "A alone"}, {950, 0, "in C"},
        {1500, 0, "C alone"}},
       0, 0, 2000, true,
       {"Track1/StartSample=0", "Track1/Title=A", "Track1/Album=", "Track1/SubIndex1=100", "Track1/EndSample=500",
        "Track1/SubIndexCount=1",
        "Track2/StartSample=500", "Track2/Title=A alone", "Track2/Album=", "Track2/EndSample=1500",
        "Track2/SubIndexCount=0", "Track3/StartSample=1500", "Track3/Title=C alone", "Track3/Album=",
        "Track3/EndSample=2000", "Track3/SubIndexCount=0", "CD/Tracks=3", "CD/Length=2000", "CD/Title="}},
  };
  ProjektInfo* source = Wave("src", 200000);
  ASSERT_NE(source, nullptr);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* a = Arrangement(("disc" + std::to_string(n)).c_str(), 1, 44100, 1000);
    ASSERT_NE(a, nullptr);
    for (auto [from, to] : c.objects) AddObject(a, source, from, to);
    for (const Marker& m : c.markers) ASSERT_NE(AddCdMarker(a, m.at, m.type, m.name), nullptr);
    ProjektInfo* rendered = c.renderedRate != 0 ? Wave("rendered", 96000, c.renderedRate) : nullptr;
    const std::string path = Folder() + "disc" + std::to_string(n++) + ".WX";
    ASSERT_TRUE(WriteDiscProjectTracks(a, rendered, path, c.start, c.end, c.skipCrossfades));
    EXPECT_EQ(Keys(path), c.want);
  }
}

TEST_F(DiscProject, OnlyArrangementsWithObjectsAreWritten) {
  const std::string path = Folder() + "none.WX";
  EXPECT_FALSE(WriteDiscProjectTracks(Wave("w", 100), nullptr, path, 0, 0, false));
  EXPECT_FALSE(WriteDiscProjectTracks(Arrangement("empty", 1), nullptr, path, 0, 0, false));
  EXPECT_EQ(::access(path.c_str(), F_OK), -1);
}

}  // namespace
}  // namespace rx
