// Fade curve files read into curve lanes, names kept to the curve folder,
// and the envelopes rebuilt from the curves: the cases are worked out by
// hand from the file's rules.
#include "engine/mixing/fade_curve_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/services/automation_store.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/envelope_range.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

using Points = std::vector<std::pair<int64_t, float>>;

class FadeCurveFile : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ListInit(&object_.ple_Envelopes, &object_.ple_EnvelopeCount);
  }
  void TearDown() override {
    FreeAllAutomationLanes(&object_);
    for (const std::string& f : written_) std::filesystem::remove(f);
    ProjectTest::TearDown();
  }
  std::string Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    written_.push_back(path);
    return path;
  }
  std::string Here(const std::string& name) { return Folder() + "/" + name; }
  RubberBand* Lane(int32_t id) { return FindAutomationLane(&object_, id, true); }
  static Points Of(const RubberBand* l) {
    Points out;
    if (l == nullptr) return out;
    for (const auto* p = ListFirstAs<RubberListEntry>(&l->points); p; p = ListNextAs(p))
      out.emplace_back(p->position, p->value);
    return out;
  }
  static bool Active(const RubberBand* l) { return l != nullptr && (l->laneFlags & kLaneFlagged) != 0; }

  PlayListEntry object_{};
  std::vector<std::string> written_;
};

TEST_F(FadeCurveFile, FilesIntoLanes) {
  struct Case {
    const char* name;
    const char* text;
    int linlog, type;
    bool active;
    Points points;
  } cases[] = {
      {"only linlog -150", "linlog=-150\n", -100, 0, true, {{0, 0.0f}, {32768, 32768.0f}}},
      {"out of order and at 1", "0.5 0.2\n0.4 0.9\n1 1\n", 100, 0, true,
       {{0, 0.0f}, {16384, 0.2f * 32768}, {32768, 32768.0f}}},
      {"type before points", "type=1\n0.5 0.5\n", 100, 1, false, {{0, 0.0f}}},
      {"points before a type line stay", "0.25 0.5\ntype=2\n0.5 0.5\n", 100, 2, false, {{0, 0.0f}, {8192, 16384.0f}}},
      {"y above 1 dropped", "0.5 1.2\n", 100, 0, true, {{0, 0.0f}, {32768, 32768.0f}}},
      {"comments, keys, a point at 0", "; note\n# more\nname=x\nkey=3\nlinlog=40\n0 0.5\n\n0.75 0.25 9 9\n", 40, 0,
       true, {{0, 0.0f}, {24576, 8192.0f}, {32768, 32768.0f}}},
      {"subtype counts as type", "subtype=3\n", 100, 3, false, {{0, 0.0f}}},
      {"a line of one number keeps the last y, then is not increasing", "0.5 0.5\n0.5\n", 100, 0, true,
       {{0, 0.0f}, {16384, 16384.0f}, {32768, 32768.0f}}},
      {"CRLF lines", "linlog=-20\r\n0.5 0.5\r\n", -20, 0, true, {{0, 0.0f}, {16384, 16384.0f}, {32768, 32768.0f}}},
      // Damaged files: nothing in them, bytes that are no text, numbers
      // no float holds.
      {"no bytes", "", 100, 0, true, {{0, 0.0f}, {32768, 32768.0f}}},
      {"bytes that are no text", "\x01\xff\xfe\x80\n\x7f\x1b[2J\n", 100, 0, true, {{0, 0.0f}, {32768, 32768.0f}}},
      {"huge, infinite and not-a-number values", "1e39 0.5\nnan 0.5\n0.5 inf\n0.25 -nan\nlinlog=99999\n0.5 0.5\n",
       100, 0, true, {{0, 0.0f}, {16384, 16384.0f}, {32768, 32768.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(Here("case.crv"), c.text);
    RubberBand* lane = Lane(kFadeInCurveLane);
    int type = -7;
    EXPECT_EQ(LoadFadeCurveFile(lane, path, &type, 0), c.linlog);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(Active(lane), c.active);
    EXPECT_EQ(Of(lane), c.points);
    EXPECT_STREQ(lane->laneName, "case");
  }
}

TEST_F(FadeCurveFile, MissingFileAndNullLane) {
  RubberBand* lane = Lane(kFadeOutCurveLane);
  ASSERT_NE(AddLanePoint(lane, 5, 1.0f), nullptr);
  lane->laneFlags |= kLaneFlagged;
  int type = -1;
  EXPECT_EQ(LoadFadeCurveFile(lane, Here("none.crv"), &type, 0), 100);
  EXPECT_TRUE(Of(lane).empty());
  EXPECT_FALSE(Active(lane));
  EXPECT_EQ(LoadFadeCurveFile(nullptr, Here("none.crv"), &type, 0), 100);
}

TEST_F(FadeCurveFile, NamesAndTheCurveFolder) {
  EXPECT_EQ(FadeCurveLaneName("/a/b/my curve.old.crv"), "my curve.old");
  EXPECT_EQ(FadeCurveLaneName("C:\\x\\y.crv"), "y");
  EXPECT_EQ(FadeCurveLaneName("d:z.crv"), "z");
  EXPECT_EQ(FadeCurveLaneName(std::string(40, 'n') + ".crv"), std::string(29, 'n'));

  const std::string folder = GetPresetFolder("");
  const std::string inFolder = Write(folder + "hv-curve.crv", "linlog=30\n");
  // The name a list gives, ".crv" added, taken in the curve folder.
  RubberBand* lane = Lane(kFadeInCurveLane);
  EXPECT_EQ(LoadFadeCurveFile(lane, "hv-curve", nullptr, kCurveInPresetFolder | kCurveAddExtension), 30);
  EXPECT_STREQ(lane->laneName, "hv-curve");
  // A name that climbs out of the folder stays in it: only its own name counts.
  const std::string outside = Write(std::filesystem::path(folder).parent_path().parent_path().string() +
                                        "/hv-curve.crv",
                                    "linlog=-70\n");
  for (const char* name : {"../hv-curve", "..\\hv-curve", "sub/../../hv-curve"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FadeCurvePath(name, kCurveInPresetFolder | kCurveAddExtension), inFolder);
    EXPECT_EQ(LoadFadeCurveFile(lane, name, nullptr, kCurveInPresetFolder | kCurveAddExtension), 30);
  }
  EXPECT_EQ(FadeCurvePath(outside, kCurveInPresetFolder), inFolder);
  EXPECT_EQ(FadeCurvePath("..", kCurveInPresetFolder), "");
  // Without the folder flag the name is the path.
  EXPECT_EQ(FadeCurvePath(outside, 0), outside);
  EXPECT_EQ(LoadFadeCurveFile(lane, outside, nullptr, 0), -70);
}

// The envelope rebuild from curves (the lanes and lengths of the cases).
TEST_F(FadeCurveFile, EnvelopeRebuild) {
  // A point 64/32768 into a fade-in of 10000: 19 samples, under 50: dropped.
  object_.ple_FadeInLen = 10000;
  object_.ple_FadeShape[0] = 100;
  RubberBand* curve = Lane(kFadeInCurveLane);
  ASSERT_NE(AddLanePoint(curve, 0, 0.0f), nullptr);
  ASSERT_NE(AddLanePoint(curve, 64, 16384.0f), nullptr);
  ASSERT_NE(AddLanePoint(curve, 32768, 32768.0f), nullptr);
  curve->laneFlags |= kLaneFlagged;
  (void)UpdateObjectFadeEnvelope(&object_, kFadeInEnvelopeLane);
  EXPECT_EQ(Of(FindAutomationLane(&object_, kFadeInEnvelopeLane)), (Points{{0, -32768.0f}, {10000, 32768.0f}}));
  // Fade length 0: the start point only, active.
  object_.ple_FadeInLen = 0;
  (void)UpdateObjectFadeEnvelope(&object_, kFadeInEnvelopeLane);
  EXPECT_EQ(Of(FindAutomationLane(&object_, kFadeInEnvelopeLane)), (Points{{0, -32768.0f}}));
  EXPECT_TRUE(Active(FindAutomationLane(&object_, kFadeInEnvelopeLane)));

  // A fade-out without lanes 3, 12, 13: lanes 1, 8, 9 made, empty, inactive.
  (void)UpdateObjectFadeEnvelope(&object_, kFadeOutEnvelopeLane);
  for (int32_t id : {kFadeOutEnvelopeLane, kOutPathXEnvelopeLane, kOutPathYEnvelopeLane}) {
    const RubberBand* l = FindAutomationLane(&object_, id);
    ASSERT_NE(l, nullptr) << id;
    EXPECT_TRUE(Of(l).empty()) << id;
    EXPECT_FALSE(Active(l)) << id;
  }
  // A transition point at x 0.25 over a fade-out of 40000 lands at 30000.
  object_.ple_FadeOutLen = 40000;
  RubberBand* path = Lane(kOutPathXCurveLane);
  ASSERT_NE(AddLanePoint(path, 8192, 16384.0f), nullptr);
  path->laneFlags |= kLaneFlagged;
  (void)UpdateObjectFadeEnvelope(&object_, kOutPathXEnvelopeLane);
  EXPECT_EQ(Of(FindAutomationLane(&object_, kOutPathXEnvelopeLane)),
            (Points{{0, 0.0f}, {30000, 0.0f}, {40000, 0.0f}}));
}

// A curve file loaded into an object drives the fade through its envelope.
TEST_F(FadeCurveFile, LoadedCurveShapesTheFade) {
  const std::string path = Write(Here("half.crv"), "linlog=100\n0.5 0.1\n");
  object_.ple_FadeInLen = 1000;
  object_.ple_FadeShape[0] = static_cast<int16_t>(LoadFadeCurveFile(Lane(kFadeInCurveLane), path, nullptr, 0));
  EXPECT_EQ(UpdateObjectFadeEnvelope(&object_, kFadeInEnvelopeLane), 1);
  const Points env = Of(FindAutomationLane(&object_, kFadeInEnvelopeLane));
  ASSERT_EQ(env.size(), 3u);
  EXPECT_EQ(env[1].first, 500);
  EXPECT_NEAR(env[1].second, (0.1 - 0.5) * 65536, 0.05);
  // Reset: the curve goes, the envelope falls silent, the change is marked.
  ResetObjectFadeCurve(&object_, kFadeInCurveLane, true);
  EXPECT_FALSE(Active(FindAutomationLane(&object_, kFadeInCurveLane)));
  EXPECT_STREQ(FindAutomationLane(&object_, kFadeInCurveLane)->laneName, "");
  EXPECT_FALSE(Active(FindAutomationLane(&object_, kFadeInEnvelopeLane)));
  EXPECT_NE(object_.ple_ChangeBits & 2, 0);
}

// A crossfade that grows changes the later object's effective fade-in:
// the envelope built from its curve is laid out over the new length, so
// the mix plays the whole curve, not its first part.
class FadeCurveTrack : public FadeCurveFile {};

TEST_F(FadeCurveTrack, EnvelopesFollowAChangedEffectiveLength) {
  ProjektInfo* src = Wave("env-src", 100000);
  ProjektInfo* arr = Arrangement("env-arr", 1, 44100, 100000);
  ASSERT_NE(src, nullptr);
  ASSERT_NE(arr, nullptr);
  SampleInfo* track = ListFirstAs<SampleInfo>(&arr->pi_Samples);
  PlayListEntry* e = projecttest::PlaceObject(track, src, 0, 20000);
  PlayListEntry* l = projecttest::PlaceObject(track, src, 16000, 36000, 30000);
  l->ple_Flags |= kObjFlagAutoCrossfade;
  l->ple_FadeShape[0] = 100;
  RubberBand* curve = FindAutomationLane(l, kFadeInCurveLane, true);
  ASSERT_NE(AddLanePoint(curve, 0, 0.0f), nullptr);
  ASSERT_NE(AddLanePoint(curve, 16384, 8192.0f), nullptr);
  ASSERT_NE(AddLanePoint(curve, 32768, 32768.0f), nullptr);
  curve->laneFlags |= kLaneFlagged;
  UpdateTrackObjectFades(arr, track);
  ASSERT_EQ(l->ple_FadeInLen, 4000);  // the whole overlap
  const auto envelope = [&] { return Of(FindAutomationLane(l, kFadeInEnvelopeLane)); };
  EXPECT_EQ(envelope(), (Points{{0, -32768.0f}, {2000, -16384.0f}, {4000, 32768.0f}}));
  // E reaches further: the overlap and the fade-in grow to 8000.
  e->ple_EndZeit = 24000;
  e->ple_SourceEnd = 24000;
  UpdateTrackObjectFades(arr, track);
  ASSERT_EQ(l->ple_FadeInLen, 8000);
  EXPECT_EQ(envelope(), (Points{{0, -32768.0f}, {4000, -16384.0f}, {8000, 32768.0f}}));
  // An object without fade curves gets no envelopes.
  EXPECT_EQ(FindAutomationLane(e, kFadeOutEnvelopeLane), nullptr);
  FreeAllAutomationLanes(l);
}

// A rebuild while a mix thread reads the envelope under the list lock: the
// reader meets the whole old envelope or the whole new one, never a lane
// emptied or half filled.
TEST_F(FadeCurveFile, ARebuildNeverShowsTheMixAHalfBuiltEnvelope) {
  object_.ple_FadeInLen = 10000;
  object_.ple_FadeShape[0] = 100;
  RubberBand* curve = Lane(kFadeInCurveLane);
  for (int i = 1; i < 40; ++i) ASSERT_NE(AddLanePoint(curve, i * 800, static_cast<float>(i * 800)), nullptr);
  curve->laneFlags |= kLaneFlagged;
  ASSERT_EQ(UpdateObjectFadeEnvelope(&object_, kFadeInEnvelopeLane), 1);
  const RubberBand* envelope = FindAutomationLane(&object_, kFadeInEnvelopeLane);
  const size_t whole = Of(envelope).size();
  ASSERT_GT(whole, 20u);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, broken{0};
  std::thread mix([&] {
    while (!stop.load()) {
      ListAccess lock(1, kListIndexLists);
      size_t n = 0;
      int64_t last = -1;
      for (const auto* p = ListFirstAs<RubberListEntry>(&envelope->points); p; p = ListNextAs(p)) {
        ++n;
        last = p->position;
      }
      if (n != whole || last != 10000 || (envelope->laneFlags & kLaneFlagged) == 0) broken.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  for (int round = 0; round < 300 || reads.load() < 100; ++round) {
    (void)UpdateObjectFadeEnvelope(&object_, kFadeInEnvelopeLane);
    if (round > 100000) break;
  }
  stop = true;
  mix.join();
  EXPECT_EQ(broken.load(), 0) << "of " << reads.load() << " reads";
}

}  // namespace
}  // namespace rx
