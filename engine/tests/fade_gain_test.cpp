// The gain of object fades: the shape formulas at table positions against
// the formulas written out here on their own, the edges of an object's
// fades, the envelope in place of the formula, and the mix playing the
// same curve at the program's play-buffer size.
#include "engine/mixing/fade_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/lists.h"
#include "engine/edit/arr_objects.h"
#include "engine/mixing/fade_envelopes.h"
#include "engine/mixing/object_render.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/play_options.h"
#include "engine/services/automation_store.h"
#include "engine/storage/envelope_range.h"
#include "engine/tests/bus_play_test_util.h"

namespace rx {
namespace {

constexpr double kPiOfFades = 3.1415925;

// The formulas as the fades are defined, one side at a time.
double WantIn(double t, int shape, bool cosine) {
  const double s = shape / 100.0;
  if (cosine) return s * (1 - std::cos(kPiOfFades * t)) / 2 + (1 - s) * t;
  return (1 + s) * t - s * t * t;
}
double WantOut(double t, int shape, bool cosine) {
  const double s = shape / 100.0;
  if (cosine) return s * (1 + std::cos(kPiOfFades * t)) / 2 + (1 - s) * (1 - t);
  return 1 - (1 - s) * t - s * t * t;
}

TEST(FadeShapeGain, EveryShapeAtTablePositions) {
  for (int shape : {-100, -50, 0, 50, 100}) {
    for (bool cosine : {false, true}) {
      for (double t : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        SCOPED_TRACE(testing::Message() << "shape " << shape << " cosine " << cosine << " t " << t);
        EXPECT_NEAR(FadeInShapeGain(t, shape, cosine), WantIn(t, shape, cosine), 1e-12);
        EXPECT_NEAR(FadeOutShapeGain(t, shape, cosine), WantOut(t, shape, cosine), 1e-12);
        // One shape: the fade-in is the fade-out mirrored in time (the
        // cosine's constant of pi, short of the true value, leaves 1e-7).
        EXPECT_NEAR(FadeInShapeGain(t, shape, cosine), FadeOutShapeGain(1 - t, shape, cosine), cosine ? 1e-7 : 1e-12);
        // The cosine sides sum to 1 for every shape.
        if (cosine) {
          EXPECT_NEAR(FadeInShapeGain(t, shape, true) + FadeOutShapeGain(t, shape, true), 1.0, 1e-12);
        }
      }
    }
  }
}

TEST(FadeShapeGain, NamedValues) {
  struct Case {
    const char* name;
    double got, want;
  } cases[] = {
      {"exp. in at 0.5: 2t - t^2", FadeInShapeGain(0.5, 100, false), 0.75},
      {"log. in at 0.5: t^2", FadeInShapeGain(0.5, -100, false), 0.25},
      {"exp. out at 0.5: 1 - t^2", FadeOutShapeGain(0.5, 100, false), 0.75},
      {"log. out at 0.3: (1 - t)^2", FadeOutShapeGain(0.3, -100, false), 0.49},
      {"exp. in at 0.2", FadeInShapeGain(0.2, 100, false), 0.36},
      {"quadratic sides at 100 sum 1.5", FadeInShapeGain(0.5, 100, false) + FadeOutShapeGain(0.5, 100, false), 1.5},
      {"quadratic sides at 0 sum 1", FadeInShapeGain(0.37, 0, false) + FadeOutShapeGain(0.37, 0, false), 1.0},
      {"cosine at 0 is the line", FadeInShapeGain(0.3, 0, true), 0.3},
      {"cosine 100 out at 0.25", FadeOutShapeGain(0.25, 100, true), (1 + std::cos(kPiOfFades / 4)) / 2},
      {"shapes past 100 are held at 100", FadeInShapeGain(0.5, 180, false), 0.75},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-12) << c.name;
}

TEST(FadeShapeGain, CurveShapingEnds) {
  for (double x : {0.0, 0.2, 0.5, 0.9}) {
    for (double y : {0.0, 0.3, 0.95}) {
      EXPECT_DOUBLE_EQ(ApplyFadeShape(x, y, 0), x);
      EXPECT_DOUBLE_EQ(ApplyFadeShape(x, y, 100), y);
      EXPECT_NEAR(ApplyFadeShape(x, y, -100), std::clamp(2 * x - y, 0.0, 1.0), 1e-15) << x << " " << y;
    }
  }
  EXPECT_EQ(ExpRatio(0.0, 0.5), 0.0);
  EXPECT_EQ(ExpRatio(0.0, 0.0), 0.0);
  EXPECT_NEAR(ExpRatio(1.0, 0.3), 1.0, 1e-15);
}

// An object of 1000 samples with fades of 100: the edges of both gains.
TEST(ObjectFadeGain, EdgesOfBothFades) {
  PlayListEntry o{};
  ListInit(&o.ple_Envelopes, &o.ple_EnvelopeCount);
  o.ple_StartZeit = 5000;
  o.ple_EndZeit = o.ple_EffEndZeit = 6000;
  o.ple_FadeInLen = 100;
  o.ple_FadeOutLen = 100;
  o.ple_FadeShape[0] = 100;
  o.ple_FadeShape[1] = -100;
  struct Case {
    bool out;
    int64_t at;
    double want;
  } cases[] = {
      {false, -1, 0.0}, {false, 0, 0.0},  {false, 50, 0.75}, {false, 100, 1.0}, {false, 999, 1.0},
      {true, 0, 1.0},   {true, 900, 1.0}, {true, 950, 0.25}, {true, 1000, 0.0}, {true, 1500, 0.0},
  };
  for (const Case& c : cases) {
    const double got = c.out ? GetObjectFadeOutGain(&o, c.at) : GetObjectFadeInGain(&o, c.at);
    EXPECT_NEAR(got, c.want, 1e-12) << (c.out ? "out " : "in ") << c.at;
  }
  // No fade: full gain inside the object.
  o.ple_FadeInLen = o.ple_FadeOutLen = 0;
  EXPECT_EQ(GetObjectFadeInGain(&o, 0), 1.0);
  EXPECT_EQ(GetObjectFadeOutGain(&o, 999), 1.0);
  EXPECT_EQ(GetObjectFadeOutGain(&o, 1000), 0.0);
  // The fade-out counts to the effective end, not the end as set.
  o.ple_FadeOutLen = 100;
  o.ple_EffEndZeit = 5800;
  EXPECT_NEAR(GetObjectFadeOutGain(&o, 750), 0.25, 1e-12);
  EXPECT_EQ(GetObjectFadeOutGain(&o, 800), 0.0);
}

class ObjectFadeEnvelopeGain : public projecttest::ProjectTest {};

// An active envelope with points shapes the gain; inactive or empty, the
// formula does. The fade-out's envelope counts from the end.
TEST_F(ObjectFadeEnvelopeGain, EnvelopeInPlaceOfTheFormula) {
  PlayListEntry o{};
  ListInit(&o.ple_Envelopes, &o.ple_EnvelopeCount);
  o.ple_EndZeit = o.ple_EffEndZeit = 1000;
  o.ple_FadeInLen = o.ple_FadeOutLen = 200;
  RubberBand* in = FindAutomationLane(&o, kFadeInEnvelopeLane, true);
  RubberBand* out = FindAutomationLane(&o, kFadeOutEnvelopeLane, true);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // Silent for the first half, then straight to full level.
  for (RubberBand* l : {in, out}) {
    ASSERT_NE(AddLanePoint(l, 0, -32768.0f), nullptr);
    ASSERT_NE(AddLanePoint(l, 100, -32768.0f), nullptr);
    ASSERT_NE(AddLanePoint(l, 200, 32768.0f), nullptr);
  }
  EXPECT_NEAR(GetObjectFadeInGain(&o, 50), 50.0 / 200, 1e-12) << "inactive: the line";
  in->laneFlags |= kLaneFlagged;
  out->laneFlags |= kLaneFlagged;
  EXPECT_NEAR(GetObjectFadeInGain(&o, 50), 0.0, 1e-12);
  EXPECT_NEAR(GetObjectFadeInGain(&o, 150), 0.5, 1e-12);
  EXPECT_NEAR(GetObjectFadeInGain(&o, 199), 0.99, 1e-12);
  // Fade-out from 800: 50 samples before the end is half way up the silent part.
  EXPECT_NEAR(GetObjectFadeOutGain(&o, 950), 0.0, 1e-12);
  EXPECT_NEAR(GetObjectFadeOutGain(&o, 850), 0.5, 1e-12);
  FreeAllAutomationLanes(&o);
}

// The mix plays each fade as the formula gives it, buffer after buffer of
// the program's default play-buffer size.
class MixedFades : public projecttest::BusPlayTest {
 protected:
  // The left channel of an object at level 0.5 over [0, length) whose
  // fade-in and fade-out take `fade` frames each, played buffer by buffer.
  std::vector<float> Render(int16_t shape, bool cosine, int64_t length, int32_t fade) {
    ProjektInfo* src = Level(16384, length);
    ProjektInfo* a = Tracks(1, length);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    o_ = Place(t, src, 0, length);
    o_->ple_FadeIn = o_->ple_FadeInLen = fade;
    o_->ple_FadeOut = o_->ple_FadeOutLen = fade;
    o_->ple_FadeShape[0] = o_->ple_FadeShape[1] = shape;
    if (cosine) o_->ple_Flags |= kObjCosineFadeIn | kObjCosineFadeOut;
    const int frames = PlayBufferOfItem(1);
    std::vector<float> left;
    for (int64_t at = 0; at < length; at += frames) {
      AudioOutUnit& u = Play(a, frames, at);
      EXPECT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
      for (int i = 0; i < frames && at + i < length; ++i) left.push_back(Device()[2 * i]);
    }
    return left;
  }
  PlayListEntry* o_ = nullptr;
};

// The tracks the program makes, the first of a new arrangement and one
// added beside it, shape their objects' fade-outs: a fade-out drawn on an
// object is heard (the mix plays a fade-out as read on a track that does
// not say so).
TEST_F(MixedFades, TheProgramsOwnTracksHearTheirObjectsFadeOuts) {
  constexpr int64_t kLength = 20000;
  ProjektInfo* src = Level(16384, kLength);
  ProjektInfo* a = Tracks(2, kLength);
  for (int index : {0, 1}) {
    SCOPED_TRACE(index == 0 ? "the new arrangement's track" : "a track added");
    SampleInfo* t = GetTrackByIndex(a, index);
    ASSERT_NE(t->si_MixFlags & kTrackShapedFadeOut, 0u);
    PlayListEntry* o = Place(t, src, 0, kLength);
    o->ple_FadeOut = o->ple_FadeOutLen = 10000;
    AudioOutUnit& u = Play(a, 16, kLength - 100);
    ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
    // 100 frames before the end of a straight 10000-frame fade: 1 % of 0.5
    // (beside the first track's object, played on without its fade).
    const double beside = index == 1 ? 0.5 : 0.0;
    EXPECT_NEAR(Device()[0] - beside, 0.5 * GetObjectFadeOutGain(o, kLength - 100), 1e-3);
    EXPECT_LT(Device()[0] - beside, 0.01);
    o->ple_FadeOut = o->ple_FadeOutLen = 0;
  }
}

TEST_F(MixedFades, RenderedFadeEqualsTheObjectGain) {
  ASSERT_EQ(PlayBufferOfItem(1), 8000);
  constexpr int64_t kLength = 60000;
  constexpr int32_t kFade = 20000;  // over three buffers each
  struct Case {
    int16_t shape;
    bool cosine;
  } cases[] = {{-100, false}, {-50, false}, {0, false}, {50, false}, {100, false}, {100, true}, {-100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " cosine " << c.cosine);
    const std::vector<float> left = Render(c.shape, c.cosine, kLength, kFade);
    ASSERT_EQ(left.size(), static_cast<size_t>(kLength));
    // The mix walks the quadratic by forward differences, which keep its
    // square term half a sample behind: off by at most |s| / (2 fade) of
    // the level (the cosine is computed at each frame).
    const double tolerance = c.cosine ? 2e-6 : 0.5 * std::abs(c.shape) / 100.0 / (2.0 * kFade) + 2e-6;
    int bad = 0, first = -1;
    for (int64_t x = 0; x < kLength; ++x) {
      const double want = 0.5 * GetObjectFadeInGain(o_, x) * GetObjectFadeOutGain(o_, x);
      if (std::fabs(left[x] - want) > tolerance) {
        if (first < 0) first = static_cast<int>(x);
        ++bad;
      }
    }
    EXPECT_EQ(bad, 0) << "first at " << first << ": " << left[first] << " want "
                      << 0.5 * GetObjectFadeInGain(o_, first) * GetObjectFadeOutGain(o_, first);
    // And the object's gain is the formula written out above.
    EXPECT_NEAR(GetObjectFadeInGain(o_, 5000), WantIn(0.25, c.shape, c.cosine), 1e-12);
    EXPECT_NEAR(GetObjectFadeOutGain(o_, kLength - 5000), WantOut(0.75, c.shape, c.cosine), 1e-12);
  }
}

// Two objects crossfading with cosine sides of one shape keep the sum of
// their levels across the overlap: the earlier's fade-out and the later's
// fade-in add to the level of either.
TEST_F(MixedFades, CosineCrossfadeKeepsTheSum) {
  for (int16_t shape : {-100, 0, 60, 100}) {
    SCOPED_TRACE(shape);
    ProjektInfo* src = Level(16384, 40000);
    ProjektInfo* a = Tracks(1, 40000);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    PlayListEntry* e = Place(t, src, 0, 20000);
    PlayListEntry* l = Place(t, src, 12000, 32000);
    l->ple_Flags |= kObjFlagAutoCrossfade | kObjCosineFadeIn;
    e->ple_Flags |= kObjCosineFadeOut;
    l->ple_FadeIn = 8000;
    e->ple_FadeShape[1] = l->ple_FadeShape[0] = shape;
    UpdateTrackObjectFades(a, t);
    ASSERT_EQ(l->ple_FadeInLen, 8000);
    ASSERT_EQ(e->ple_FadeOutLen, 8000);
    const int frames = PlayBufferOfItem(1);
    int bad = 0, first = -1;
    for (int64_t at = 8000; at < 24000; at += frames) {
      AudioOutUnit& u = Play(a, frames, at);
      ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
      for (int i = 0; i < frames; ++i) {
        if (std::fabs(Device()[2 * i] - 0.5f) > 2e-6) {
          if (first < 0) first = static_cast<int>(at + i);
          ++bad;
        }
      }
    }
    EXPECT_EQ(bad, 0) << "first at " << first;
  }
}

// A symmetric crossfade shorter than the overlap ends the earlier object
// at the crossfade's end (its effective end), not at the end it was set
// to: the mix plays its fade-out over the crossfade, as the object's gain
// gives it, and nothing of it after. Table: the earlier object's set end.
TEST_F(MixedFades, SymmetricCrossfadeEndsTheEarlierObjectAtItsEffectiveEnd) {
  for (int64_t setEnd : {20000, 26000, 32000}) {
    SCOPED_TRACE(setEnd);
    ProjektInfo* src = Level(16384, 40000);
    ProjektInfo* a = Tracks(1, 40000);
    SampleInfo* t = GetTrackByIndex(a, 0);
    t->si_MixFlags |= kTrackShapedFadeOut;
    PlayListEntry* e = Place(t, src, 0, setEnd);
    PlayListEntry* l = Place(t, src, 12000, 36000);
    // Cosine sides: the mix computes them at every frame.
    l->ple_Flags |= kObjFlagAutoCrossfade | kObjCosineFadeIn;
    e->ple_Flags |= kObjCosineFadeOut;
    l->ple_FadeIn = 8000;
    e->ple_FadeShape[1] = l->ple_FadeShape[0] = 60;
    UpdateTrackObjectFades(a, t);
    ASSERT_EQ(e->ple_EffEndZeit, 20000);
    ASSERT_EQ(e->ple_FadeOutLen, 8000);
    const int frames = PlayBufferOfItem(1);
    int bad = 0, first = -1;
    double got = 0, want = 0;
    for (int64_t at = 8000; at < 32000; at += frames) {
      AudioOutUnit& u = Play(a, frames, at);
      ASSERT_EQ(MixMultitrackBuffer(&u, -1, 0), 1);
      for (int i = 0; i < frames; ++i) {
        const int64_t x = at + i;
        const double w = 0.5 * GetObjectFadeOutGain(e, x) + 0.5 * GetObjectFadeInGain(l, x - 12000) * (x >= 12000);
        if (std::fabs(Device()[2 * i] - w) > 4e-6) {
          if (first < 0) {
            first = static_cast<int>(x);
            got = Device()[2 * i];
            want = w;
          }
          ++bad;
        }
      }
    }
    EXPECT_EQ(bad, 0) << "first at " << first << ": " << got << " want " << want;
  }
}

}  // namespace
}  // namespace rx
