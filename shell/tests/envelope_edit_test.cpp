// The envelope points of an arrangement's tracks kept in step with edits of
// the timeline: a span removed, silence inserted, the project cut to a
// span, every position halved, and an envelope copied whole. Each table
// puts points on both sides of every border and on the borders themselves,
// on every curve of both tracks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/tests/project_test_util.h"
#include "shell/view/envelope_edit.h"

namespace rx {
namespace {

using Positions = std::vector<int64_t>;

class EnvelopeEditTest : public projecttest::ProjectTest {
 protected:
  // Every curve (volume, pan, surround) of both tracks holds the points at `at`.
  ProjektInfo* WithPoints(const Positions& at, int64_t length) {
    ProjektInfo* vip = Arrangement("envelope-edits", 2, 44100, length);
    EXPECT_NE(vip, nullptr);
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t)) {
      for (int n : kCurves) {
        for (int64_t p : at) EXPECT_NE(AddTrackEnvelopePoint(t, p, 1000, 0, n, true), nullptr);
      }
    }
    return vip;
  }
  // "track/curve" and the positions of its points, for every curve of every track.
  static std::vector<std::pair<std::string, Positions>> AllPoints(ProjektInfo* vip) {
    std::vector<std::pair<std::string, Positions>> out;
    int track = 0;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&vip->pi_Samples); t; t = ListNextAs(t), ++track) {
      for (int n : kCurves) {
        Positions got;
        for (auto* p = ListFirstAs<RubberListEntry>(&t->si_Envelopes[n].points); p; p = ListNextAs(p))
          got.push_back(p->position);
        out.emplace_back(std::to_string(track) + "/" + std::to_string(n), got);
      }
    }
    return out;
  }
  static std::vector<std::pair<std::string, Positions>> Everywhere(const Positions& at) {
    std::vector<std::pair<std::string, Positions>> out;
    for (int track : {0, 1})
      for (int n : kCurves) out.emplace_back(std::to_string(track) + "/" + std::to_string(n), at);
    return out;
  }
  static constexpr int kCurves[] = {kEnvVolume, kEnvPan, kEnvSurround};
};

// With a = 1000 and b = 3000, points at and around each border.
TEST_F(EnvelopeEditTest, EditsMoveEveryPointOfEveryCurveByItsPlaceAroundTheSpan) {
  const Positions at = {0, 999, 1000, 1001, 2999, 3000, 3001, 9000};
  struct Case {
    const char* what;
    int kind;
    Positions want;
  };
  const Case cases[] = {
      {"a span removed: inside to its start, after it back by its length", 1,
       {0, 999, 1000, 1000, 1000, 1000, 1001, 7000}},
      {"silence inserted: after its start forward by its length", 2, {0, 999, 1000, 3001, 4999, 5000, 5001, 11000}},
      {"cut to the span: before it 0, inside back by its start, after it the length", 3,
       {0, 0, 0, 1, 1999, 2000, 10000, 10000}},
      {"another kind: nothing moves", 4, at},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjektInfo* vip = WithPoints(at, 10000);
    AdjustEnvelopesForEdit(vip, 1000, 3000, c.kind);
    EXPECT_EQ(AllPoints(vip), Everywhere(c.want));
  }
  // One track alone: only its own curves move.
  ProjektInfo* vip = WithPoints(at, 10000);
  AdjustTrackEnvelopesForEdit(vip, ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples)), 1000, 3000, 2);
  const auto all = AllPoints(vip);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].second, i < 3 ? at : Positions({0, 999, 1000, 3001, 4999, 5000, 5001, 11000})) << all[i].first;
  }
}

TEST_F(EnvelopeEditTest, HalvingTakesEveryPositionOfEveryCurveDownToItsHalf) {
  ProjektInfo* vip = WithPoints({0, 1, 2, 3, 9999}, 10000);
  HalveEnvelopePositions(vip);
  EXPECT_EQ(AllPoints(vip), Everywhere({0, 0, 1, 1, 4999}));
}

// A copy takes the lane's flags and name and every point with its value,
// flags and relative value, appended after what the target holds.
TEST_F(EnvelopeEditTest, ACopyTakesEveryPointAndTheLanesFlagsAndName) {
  ProjektInfo* vip = Arrangement("envelope-copy", 2, 44100, 10000);
  ASSERT_NE(vip, nullptr);
  SampleInfo* a = ListFirstAs<SampleInfo>(&vip->pi_Samples);
  SampleInfo* b = ListNextAs(a);
  RubberBand* source = &a->si_Envelopes[kEnvPan];
  RubberBand* target = &b->si_Envelopes[kEnvPan];
  source->laneFlags = kEnvHoldEnds | 0x3;
  std::snprintf(source->laneName, sizeof source->laneName, "%s", "Pan ride");
  const struct {
    int64_t at;
    float value;
    uint32_t flags;
    double relative;
  } points[] = {{100, -2000.0f, 0x1, 0.25}, {200, 0.0f, 0, 0.5}, {300, 3000.0f, 0x4, 0.75}};
  for (const auto& p : points) ASSERT_NE(AddEnvelopePointTail(source, p.at, p.value, p.flags, p.relative), nullptr);
  ASSERT_NE(AddEnvelopePointTail(target, 50, 7.0f, 0, 0.0), nullptr);
  EXPECT_EQ(CopyEnvelope(target, source), 3);
  EXPECT_EQ(target->laneFlags, source->laneFlags);
  EXPECT_STREQ(target->laneName, "Pan ride");
  const auto* p = ListFirstAs<RubberListEntry>(&target->points);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->position, 50) << "what the target held stays first";
  for (const auto& want : points) {
    p = ListNextAs(p);
    ASSERT_NE(p, nullptr) << want.at;
    EXPECT_EQ(p->position, want.at);
    EXPECT_EQ(p->value, want.value) << want.at;
    EXPECT_EQ(p->pointFlags, want.flags) << want.at;
    EXPECT_EQ(p->relative, want.relative) << want.at;
  }
  EXPECT_EQ(ListNextAs(p), nullptr);
  EXPECT_EQ(CopyEnvelope(target, nullptr), 0);
  EXPECT_EQ(CopyEnvelope(nullptr, source), 0);
}

// Without points each curve reads its own default everywhere: the track's
// volume, minus its pan, 11119 for surround, 0 for the curve never shown.
// With points a curve is flat before the first and after the last.
TEST_F(EnvelopeEditTest, EachCurveReadsItsDefaultWithoutPointsAndItsEndsBeyondThem) {
  ProjektInfo* vip = Arrangement("envelope-defaults", 2, 44100, 10000);
  ASSERT_NE(vip, nullptr);
  SampleInfo* t = ListNextAs(ListFirstAs<SampleInfo>(&vip->pi_Samples));
  t->si_MixSettings.volume = 12345;
  t->si_MixSettings.pan = -3000;
  const struct {
    int n;
    int32_t want;
  } defaults[] = {{kEnvVolume, 12345}, {kEnvPan, 3000}, {2, 0}, {kEnvSurround, 11119}};
  for (const auto& c : defaults) {
    SCOPED_TRACE(c.n);
    for (int64_t at : {int64_t{0}, int64_t{5000}, int64_t{9999}})
      EXPECT_EQ(GetTrackEnvelopeValue(vip, t, at, c.n, nullptr, nullptr), c.want) << at;
  }
  for (int n : kCurves) {
    SCOPED_TRACE(n);
    ASSERT_NE(AddTrackEnvelopePoint(t, 2000, -1000, 0, n, true), nullptr);
    ASSERT_NE(AddTrackEnvelopePoint(t, 4000, 3000, 0, n, true), nullptr);
    const struct {
      int64_t at;
      int32_t want;
    } values[] = {{0, -1000}, {2000, -1000}, {3000, 1000}, {4000, 3000}, {9999, 3000}};
    for (const auto& v : values) EXPECT_EQ(GetTrackEnvelopeValue(vip, t, v.at, n, nullptr, nullptr), v.want) << v.at;
  }
}

}  // namespace
}  // namespace rx
