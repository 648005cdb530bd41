// Markers on silence (on the overview only), erasing them by prefix, strip
// silence on an object's overview and the silent-passage markers of a
// wave's range at every sample width.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/edit/arr_objects.h"
#include "engine/edit/silence_markers.h"
#include "engine/edit/silence_strip.h"
#include "engine/project/objects.h"
#include "engine/project/overview.h"
#include "engine/recording/punch_markers.h"
#include "engine/tests/edit_object_util.h"
#include "engine/tests/edit_range_test_util.h"
#include "engine/tests/edit_test_util.h"

namespace rx {
namespace {

using V = std::vector<double>;

class SilenceTest : public edittest::EditTest {
 protected:
  ProjektInfo* Mono(const V& v, int bits = 16) {
    ProjektInfo* p = Wave(("s" + std::to_string(++made_)).c_str(), static_cast<int64_t>(v.size()), 44100, bits);
    SampleInfo* s = GetProjektSample(p, 0);
    edittest::WriteValues(s, v);
    BuildPeakSample(s, 0, s->si_Size, 0, nullptr, 0);
    BuildUpperPeakLevel(s, 0, 0, 0);
    return p;
  }
  // Sound (a 1 kHz square of `level`) with digital silence in the spans.
  static V WithPauses(double seconds, std::vector<std::pair<double, double>> pauses, double level = 8000,
                      int rate = 44100) {
    V v(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < v.size(); ++i) v[i] = (i / 22) % 2 ? level : -level;
    for (auto [from, len] : pauses) {
      for (size_t i = static_cast<size_t>(from * rate); i < static_cast<size_t>((from + len) * rate); ++i) v[i] = 0;
    }
    return v;
  }
  static std::vector<std::pair<std::string, int64_t>> Markers(ProjektInfo* p) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (MarkerListEntry* m = ListFirstAs<MarkerListEntry>(&p->pi_Markers[0]); m; m = ListNextAs(m)) {
      out.emplace_back(m->ml_Name, m->ml_Position);
    }
    return out;
  }
  int made_ = 0;
};

TEST_F(SilenceTest, MarkersStand129ValuesBeforeEachPauseEnds) {
  ProjektInfo* w = Mono(WithPauses(60, {{10, 3}, {25, 3}, {40, 3}}));
  SilenceScan scan;
  scan.thresholdDb = -40;
  scan.minimumPauseMs = 2000;
  scan.prefix = "Track";
  EXPECT_EQ(MarkersOnSilence(w, nullptr, nullptr, scan), 2);
  // The first loud overview value is the one holding the pause's end; the
  // marker stands 129 values earlier.
  const auto at = [](double end) { return (static_cast<int64_t>(end * 44100) / 128 - 129) * 128; };
  const auto m = Markers(w);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].second, at(28));
  EXPECT_EQ(m[1].second, at(43));
  EXPECT_EQ(m[1].first, "Track3");

  // A pause shorter than the minimum sets nothing; a lead time moves the
  // markers earlier.
  ProjektInfo* shortPauses = Mono(WithPauses(60, {{10, 1.5}, {25, 1.5}}));
  EXPECT_EQ(MarkersOnSilence(shortPauses, nullptr, nullptr, scan), 0);
  ProjektInfo* lead = Mono(WithPauses(60, {{10, 3}, {25, 3}, {40, 3}}));
  scan.leadTimeMs = 500;
  EXPECT_EQ(MarkersOnSilence(lead, nullptr, nullptr, scan), 2);
  EXPECT_EQ(Markers(lead)[0].second, at(28) - 22050);
  // CD track starts in CD mode, on CD frames.
  ProjektInfo* cd = Mono(WithPauses(60, {{10, 3}, {25, 3}, {40, 3}}));
  scan.leadTimeMs = 0;
  scan.cdMarkers = true;
  EXPECT_EQ(MarkersOnSilence(cd, nullptr, nullptr, scan), 2);
  for (MarkerListEntry* e = ListFirstAs<MarkerListEntry>(&cd->pi_Markers[0]); e; e = ListNextAs(e)) {
    EXPECT_NE(e->ml_TypeBits & 0x200u, 0u);
    EXPECT_EQ(e->ml_Position % 588, 0);
  }
}

TEST_F(SilenceTest, ErasingByPrefixTakesNamesContainingIt) {
  ProjektInfo* w = Mono(V(44100 * 4, 100));
  for (auto [name, at] : {std::pair<const char*, int>{"Track1", 100}, {"MyTrack2", 200}, {"Song", 300}}) {
    NewCursorEntry(w, at, name, 0);
  }
  EXPECT_EQ(EraseMarkersWithPrefix(w, "Track"), 2);
  const auto m = Markers(w);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].first, "Song");
}

TEST_F(SilenceTest, StripSilenceCutsTheQuietMiddleOut) {
  ProjektInfo* song = Mono(WithPauses(6, {{2, 2}}, 8000));
  ProjektInfo* vip = Arrangement("strip.VIP", 1, 44100, 44100 * 10);
  PlayListEntry* o = edittest::PlaceObject(vip, song, 0, 44100, 0, 6 * 44100, true);
  ASSERT_NE(o, nullptr);
  StripSilenceSettings s;  // -60 / -50 dB, 100 ms
  EXPECT_EQ(StripSilence(vip, s, false), 2);
  const auto objects = edittest::TrackObjects(vip, 0);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_FALSE(objects[0]->ple_Flags & kObjFlagSelected);
  EXPECT_TRUE(objects[1]->ple_Flags & kObjFlagSelected);
  EXPECT_FALSE(objects[2]->ple_Flags & kObjFlagSelected);
  // The middle object covers the pause to the overview's resolution.
  EXPECT_NEAR(objects[1]->ple_StartZeit, 44100 + 2 * 44100, 256);
  EXPECT_NEAR(objects[1]->ple_EndZeit, 44100 + 4 * 44100, 256);

  // A pause below the minimum length is not cut; a wholly quiet object is
  // selected whole.
  ProjektInfo* brief = Mono(WithPauses(3, {{1, 0.05}}));
  ProjektInfo* quiet = Mono(V(44100, 0));
  ProjektInfo* vip2 = Arrangement("strip2.VIP", 1, 44100, 44100 * 10);
  edittest::PlaceObject(vip2, brief, 0, 0, 0, 3 * 44100, true);
  PlayListEntry* q = edittest::PlaceObject(vip2, quiet, 0, 5 * 44100, 0, 44100, true);
  EXPECT_EQ(StripSilence(vip2, s, false), 0);
  EXPECT_EQ(edittest::TrackObjects(vip2, 0).size(), 2u);
  EXPECT_TRUE(q->ple_Flags & kObjFlagSelected);
}

TEST_F(SilenceTest, StripThresholdsAreTakenOnlyInOrder) {
  struct Case {
    double silence, signal;
    double silenceAfter, signalAfter;
  } cases[] = {{-60, -70, -60, -50}, {-40, -30, -40, -30}, {0, -20, -60, -20}, {-65, 0, -65, -50}};
  for (const Case& c : cases) {
    StripSilenceSettings s;
    TakeStripThresholds(&s, c.silence, c.signal);
    EXPECT_EQ(s.silenceDb, c.silenceAfter);
    EXPECT_EQ(s.signalDb, c.signalAfter);
  }
}

TEST_F(SilenceTest, SilentPassagesAreMarkedAtEveryWidth) {
  struct Case {
    int bits;
    double loud;
    int64_t quietFrom, quietLength;
    size_t markers;
  } cases[] = {{16, 8000, 10000, 22050, 2}, {16, 8000, 10000, 4000, 0}, {8, 60, 10000, 22050, 2},
               {32, 0.25, 10000, 22050, 2}};
  for (const Case& c : cases) {
    V v(60000, c.loud);
    for (int64_t i = c.quietFrom; i < c.quietFrom + c.quietLength; ++i) v[static_cast<size_t>(i)] = 0;
    ProjektInfo* w = Mono(v, c.bits);
    w->pi_RangeInfo.ri_Left = 0;
    w->pi_RangeInfo.ri_Right = w->pi_Length;
    EXPECT_EQ(MarkSilentPassages(w, RemoveSilenceSettings{}), static_cast<int>(c.markers)) << c.bits;
    const auto m = Markers(w);
    ASSERT_EQ(m.size(), c.markers);
    if (c.markers == 2) {
      EXPECT_EQ(m[0], std::make_pair(std::string("S"), int64_t{10000}));
      EXPECT_EQ(m[1], std::make_pair(std::string("E"), int64_t{32000}));
    }
  }
  // The dialog's values count: a longer minimum leaves the passage alone.
  V v(60000, 8000);
  for (int i = 10000; i < 32050; ++i) v[static_cast<size_t>(i)] = 0;
  ProjektInfo* w = Mono(v);
  w->pi_RangeInfo.ri_Right = w->pi_Length;
  EXPECT_EQ(MarkSilentPassages(w, RemoveSilenceSettings{1000, 30000}), 0);
}

}  // namespace
}  // namespace rx
