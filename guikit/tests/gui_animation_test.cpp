#include "guikit/controls/gui_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "guikit/controls/gui_primitives.h"
#include "guikit/framework/dib.h"
#include "platform/ui/testing/fixture.h"

namespace rx {
namespace {

namespace t = ui::testing;

// Three 24-bit buffers of a small button, filled with a pattern.
struct Buffers {
  int w, h, stride;
  std::vector<BYTE> work, effect, saved;
  Buffers(int width, int height) : w(width), h(height), stride((width * 3 + 3) & ~3) {
    work.resize(size_t(stride) * h);
    effect.resize(work.size());
    saved.resize(work.size());
    for (size_t i = 0; i < work.size(); ++i) work[i] = BYTE(i * 7 + 3);
  }
  void Start(CGUIAnimation& a, UINT ms, int p1 = 0, int p2 = 0) {
    a.Start(work.data(), effect.data(), saved.data(), w, h, ms, p1, p2);
  }
};

// The window layer's manual clock drives every animation.
class GuiAnimationTest : public t::WindowTest {};

// Each kind number makes its class, 2 and the unknown ones the fisheye;
// a new animation lasts 500 ms, is fully shown, and pulses down to 180, the
// sparkles and the contour down to 0.
TEST(GuiAnimationKinds, EachKindNumberMakesItsClassWithItsDefaults) {
  const struct {
    int kind;
    const char* name;
    int minimum;
  } kinds[] = {{0, "fisheye", 180},  {1, "channels", 180}, {2, "fisheye", 180},  {3, "sparkle", 0},
               {4, "sparkle", 0},    {5, "sparkle", 0},    {6, "contour", 0},    {7, "hue and saturation", 180},
               {8, "star", 180},     {9, "lightness and saturation", 180},       {10, "lightness and hue", 180},
               {11, "blit", 180},    {12, "fisheye", 180}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    const std::unique_ptr<CGUIAnimation> a = QVCreateGuiAnimation(k.kind);
    ASSERT_NE(a, nullptr);
    const std::string name = dynamic_cast<CFisheyeAnimation*>(a.get())          ? "fisheye"
                             : dynamic_cast<CFCAnimation*>(a.get())             ? "channels"
                             : dynamic_cast<CSparkleAnimation*>(a.get())        ? "sparkle"
                             : dynamic_cast<CContourAnimation*>(a.get())        ? "contour"
                             : dynamic_cast<CHueSatAnimation*>(a.get())         ? "hue and saturation"
                             : dynamic_cast<CStarAnimation*>(a.get())           ? "star"
                             : dynamic_cast<CLightSatAnimation*>(a.get())       ? "lightness and saturation"
                             : dynamic_cast<CLightHueAnimation*>(a.get())       ? "lightness and hue"
                             : dynamic_cast<CBlitAnimation*>(a.get())           ? "blit"
                                                                                : "other";
    EXPECT_EQ(name, k.name);
    EXPECT_EQ(a->minimumLevel, k.minimum);
    EXPECT_EQ(a->duration, 500u);
    EXPECT_TRUE(a->IsFullyShown());
  }
}

TEST_F(GuiAnimationTest, LevelFadesInThenPulsesBetween255AndTheMinimum) {
  Buffers b(6, 4);
  CFCAnimation a;
  b.Start(a, 500);
  struct Case {
    DWORD at;
    int level;
  } cases[] = {{0, 0}, {250, 127}, {500, 255}, {750, 255 - 75 / 2}, {1000, 180}, {1500, 255}};
  DWORD now = 0;
  for (const Case& c : cases) {
    t::Advance(c.at - now);
    now = c.at;
    EXPECT_EQ(a.GetLevel(), c.level) << c.at;
  }
}

// The pulsing blit kind takes its low point from the caller's second
// parameter; the level stays a level whatever that says.
TEST_F(GuiAnimationTest, BlitPulseLowPointOutsideALevelIsHeldTo0To255) {
  struct Case {
    int minimum;
    int atTwoT, atTwoAndAHalfT;
  } cases[] = {{300, 255, 255}, {-50, 0, 127}, {100, 100, 177}};
  for (const Case& c : cases) {
    Buffers b(4, 2);
    CBlitAnimation a;
    b.Start(a, 500, 1, c.minimum);
    t::Advance(1000);
    EXPECT_EQ(a.GetLevel(), c.atTwoT) << c.minimum;
    t::Advance(250);
    EXPECT_EQ(a.GetLevel(), c.atTwoAndAHalfT) << c.minimum;
  }
}

// The fisheye and the fading blit hold the whole effect from the end of
// their duration on, not a millisecond before, and not while fading out:
// each frame against the frames at the full and at the asked level.
TEST_F(GuiAnimationTest, FadeInKindsHoldTheFullEffectFromTheirDurationOn) {
  constexpr UINT kT = 500;
  for (int kind : {2, 11}) {
    SCOPED_TRACE(kind);
    Buffers b(16, 12);
    for (size_t i = 0; i < b.effect.size(); ++i) b.effect[i] = BYTE(250 - i * 3);
    std::unique_ptr<CGUIAnimation> a = QVCreateGuiAnimation(kind);
    b.Start(*a, kT);
    auto frame = [&](int level, UINT elapsed) {
      a->Render(level, elapsed);
      return b.work;
    };
    const std::vector<BYTE> full = frame(255, 0), part = frame(100, 0);
    ASSERT_NE(full, part) << "the two levels give different frames";
    EXPECT_EQ(frame(100, kT - 1), part) << "before the end of the duration";
    EXPECT_EQ(frame(100, kT), full) << "at the end of the duration";
    EXPECT_EQ(frame(100, kT + 1), full) << "after it";
    EXPECT_EQ(frame(100, 10 * kT), full) << "long after it";
    a->FadeOut();
    EXPECT_EQ(frame(100, kT + 1), part) << "fading out";
  }
}

TEST_F(GuiAnimationTest, FadeOutFrom200ReachesZeroAt393AndFinishes) {
  Buffers b(6, 4);
  CFCAnimation a;
  b.Start(a, 500);
  t::Advance(393);
  ASSERT_EQ(a.GetLevel(), 200);
  a.FadeOut();
  EXPECT_TRUE(a.IsFadingOut());
  t::Advance(392);
  EXPECT_EQ(a.GetLevel(), 1);
  EXPECT_FALSE(a.Step());
  t::Advance(1);
  EXPECT_EQ(a.GetLevel(), 0);
  EXPECT_TRUE(a.Step());
  EXPECT_FALSE(a.IsFadingOut());
  // A start during the fade-out fades in again instead of finishing.
  b.Start(a, 500);
  a.FadeOut();
  b.Start(a, 500);
  EXPECT_TRUE(a.restartPending);
  t::Advance(2000);
  EXPECT_FALSE(a.Step());
  EXPECT_FALSE(a.restartPending);
}

// The star shows only in the top quarter of the level, from 193 on, its
// radius growing by 15 over the last 64 levels; below it each frame is the
// saved picture. It ends only when fading out below 5.
TEST_F(GuiAnimationTest, TheStarShowsOnlyInTheTopQuarterOfTheLevel) {
  struct Case {
    int level;
    bool drawn;
  } cases[] = {{0, false}, {192, false}, {193, false}, {196, false}, {197, true}, {255, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Buffers b(40, 40);
    CStarAnimation a;
    b.Start(a, 500);
    a.x = 20;
    a.y = 20;
    a.lastMove = ::GetTickCount();
    std::fill(b.saved.begin(), b.saved.end(), BYTE(10));
    EXPECT_FALSE(a.Render(c.level, 0));
    EXPECT_EQ(b.work != b.saved, c.drawn);
  }
  Buffers b(8, 8);
  CStarAnimation a;
  b.Start(a, 500);
  a.FadeOut();
  EXPECT_FALSE(a.Render(5, 0));
  EXPECT_TRUE(a.Render(4, 0));
}

// The star's size follows the level, 15 pixels a quarter of it above 192
// (14 at 252), with six rays; it turns a step at each frame of the top
// quarter, from 193 on, also while still too small to show.
TEST_F(GuiAnimationTest, TheStarGrowsWithTheLevelAndTurnsInTheTopQuarter) {
  const struct {
    std::vector<int> levels;  // rendered in turn, the last one looked at
    int radius;
    int turns;
  } rows[] = {
      {{252}, 14, 1},
      {{193, 252}, 14, 2},
      {{192, 252}, 14, 1},
      {{236}, 10, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.levels.front() << " then " << r.levels.back());
    Buffers b(40, 40);
    CStarAnimation a;
    b.Start(a, 500);
    a.x = a.y = 20;
    a.lastMove = ::GetTickCount();
    std::fill(b.saved.begin(), b.saved.end(), BYTE(10));
    for (int level : r.levels) (void)a.Render(level, 0);
    std::vector<BYTE> want = b.saved;
    CGuiSternPrimitive star;
    star.Draw(want.data(), 40, 40, 20, 20, r.radius, 6, 0.0942f * static_cast<float>(r.turns), TRUE);
    EXPECT_TRUE(b.work == want);
  }
}

TEST_F(GuiAnimationTest, KindsAndTheirPictures) {
  {  // blit mode 2: done at once, work untouched
    Buffers b(5, 3);
    const std::vector<BYTE> before = b.work;
    CBlitAnimation a;
    b.Start(a, 500, 2, 0);
    EXPECT_TRUE(a.Step());
    EXPECT_EQ(b.work, before);
  }
  {  // fisheye of strength 0: the identity
    Buffers b(23, 11);
    CFisheyeAnimation a;
    a.strength = 0;
    b.Start(a, 500);
    EXPECT_EQ(b.effect, b.saved);
    t::Advance(600);
    a.Step();  // held at 255: the work shows the effect, through the 8-bit mix
    for (size_t i = 0; i < b.work.size(); ++i) EXPECT_NEAR(b.work[i], b.saved[i], 1) << i;
  }
  {  // fisheye of strength 2: corners stay, the middle is magnified
    Buffers b(40, 20);
    CFisheyeAnimation a;
    b.Start(a, 500);
    EXPECT_NE(b.effect, b.saved);
    EXPECT_EQ(a.maps.Builds(), 1);
    b.Start(a, 500);
    EXPECT_EQ(a.maps.Builds(), 1) << "tables are kept for the same size";
  }
  {  // colour rotation
    Buffers b(2, 1);
    CFCAnimation a;
    b.Start(a, 500);
    EXPECT_EQ(b.effect[0], b.saved[2]);
    EXPECT_EQ(b.effect[1], b.saved[0]);
    EXPECT_EQ(b.effect[2], b.saved[1]);
  }
}

TEST_F(GuiAnimationTest, HlsKindsDefaultsAndHueWrap) {
  struct Case {
    int p1, p2;
    int hue, sat;
  } cases[] = {{0, 0, -30, -20}, {0, 5, 0, 5}, {12, 0, 12, 0}};
  for (const Case& c : cases) {
    CHueSatAnimation a;
    a.SetParameters(c.p1, c.p2);
    EXPECT_EQ(a.hueShift, c.hue);
    EXPECT_EQ(a.saturation, c.sat);
  }
  CLightSatAnimation ls;
  ls.SetParameters(0, 0);
  EXPECT_EQ(ls.lightness, -20);
  EXPECT_EQ(ls.saturation, 30);
  CLightHueAnimation lh;
  lh.SetParameters(0, 0);
  EXPECT_EQ(lh.lightness, 100);
  EXPECT_EQ(lh.hueShift, -30);
  struct Pixel {
    BYTE in[3];
    int hue, light, sat;
    BYTE out[3];
  } pixels[] = {
      {{10, 100, 100}, -30, 0, 0, {175, 100, 100}},
      {{170, 250, 5}, 30, 20, -20, {5, 255, 0}},
      {{0, 0, 0}, -31, 0, 0, {165, 0, 0}},  // -31 / 2 is -15
  };
  for (const Pixel& p : pixels) {
    BYTE hls[3] = {p.in[0], p.in[1], p.in[2]};
    QVChangeHls(hls, p.hue, p.light, p.sat);
    EXPECT_EQ(hls[0], p.out[0]);
    EXPECT_EQ(hls[1], p.out[1]);
    EXPECT_EQ(hls[2], p.out[2]);
  }
}

TEST_F(GuiAnimationTest, ASparkleAsLargeAsThePictureIsNeverDrawn) {
  struct Case {
    int w, h;
    bool drawn;
  } cases[] = {{8, 4, false}, {7, 6, false}, {3, 2, true}};
  for (const Case& c : cases) {
    CQV_DIB sparkle;
    ASSERT_TRUE(sparkle.Create(c.w, c.h, 24));
    sparkle.FillRect(RECT{0, 0, c.w, c.h}, RGB(255, 255, 255));
    Buffers b(8, 6);
    std::fill(b.work.begin(), b.work.end(), BYTE(0));
    CSparkleAnimation a(1);
    a.SetImage(&sparkle);
    b.Start(a, 500);
    EXPECT_EQ(a.active != FALSE, c.drawn);
    t::Advance(500);
    const BOOL done = a.Step();
    EXPECT_EQ(done != FALSE, !c.drawn);
    const bool lit = std::any_of(b.work.begin(), b.work.end(), [](BYTE v) { return v != 0; });
    EXPECT_EQ(lit, c.drawn) << c.w << "x" << c.h;
  }
}

TEST(GuiFunctionTest, CurvesOutsideZeroToOne) {
  auto curve = [](UINT kind, std::initializer_list<float> p) {
    QVCurveDefinition d;
    d.kind = kind;
    std::copy(p.begin(), p.end(), d.p);
    CGuiFunction f;
    f.SetDefinition(&d);
    return f;
  };
  const CGuiFunction k1 = curve(1, {1.0f, 0.0f}), k3 = curve(3, {1.0f, 0.2f, 1.0f, 0.8f, 0.0f, 0.0f}),
                     k4 = curve(4, {0.7f, 0.2f, 0.1f, 0.4f, 0.0f, 0.3f}), k5 = curve(5, {0.42f});
  struct Case {
    const CGuiFunction* f;
    float x, want;
  } cases[] = {
      {&k1, -0.5f, 1}, {&k1, 1.5f, 0}, {&k1, 0.0f, 1},      {&k3, -1, 1},         {&k3, 2, 0},
      {&k3, 0.0f, 1},  {&k3, 1.0f, 0}, {&k4, -1, 0.7f},     {&k4, 1, 0.3f},       {&k4, 5, 0.3f},
      {&k4, 0.1f, 0.4f}, {&k5, -3, 0.42f}, {&k5, 9, 0.42f}, {&k5, 0.5f, 0.42f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f->Evaluate(c.x), c.want, 0.01f) << c.x;
  CGuiFunction def;
  def.SetDefinition(nullptr);
  EXPECT_NEAR(def.Evaluate(0.5f), 0.5f, 0.02f);  // symmetric fall
  EXPECT_GT(def.Evaluate(0.25f), def.Evaluate(0.75f));
}

// Every kind of curve at and beside its ends and its break points: the
// falling line of kind 2 with its knee anywhere from the start to the end,
// the three straight pieces of kind 4, the cubic of kind 1 inside, and an
// unknown kind that gives nothing.
// The two-dimensional curve inside 0..1: its y where its x is the argument,
// against the same curve solved by halving, for the default fall and a
// lopsided rise, near both ends and through the middle.
TEST(GuiFunctionTest, TheCurveOfFourPointsIsReadWhereItsXIsTheArgument) {
  const std::vector<std::vector<float>> curves = {{1.0f, 0.2f, 1.0f, 0.8f, 0.0f, 0.0f},
                                                  {0.0f, 0.05f, 0.9f, 0.3f, 1.0f, 0.6f}};
  for (const std::vector<float>& p : curves) {
    QVCurveDefinition d;
    d.kind = 3;
    std::fill(std::begin(d.p), std::end(d.p), 0.0f);
    std::copy(p.begin(), p.end(), d.p);
    CGuiFunction f;
    f.SetDefinition(&d);
    auto bx = [&](double t) { return 3 * t * (1 - t) * (1 - t) * p[1] + 3 * t * t * (1 - t) * p[3] + t * t * t; };
    auto by = [&](double t) {
      return (1 - t) * (1 - t) * (1 - t) * p[0] + 3 * t * (1 - t) * (1 - t) * p[2] + 3 * t * t * (1 - t) * p[4] +
             t * t * t * p[5];
    };
    for (float x : {0.02f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.98f}) {
      double lo = 0, hi = 1;
      for (int i = 0; i < 60; ++i) (bx((lo + hi) / 2) < x ? lo : hi) = (lo + hi) / 2;
      EXPECT_NEAR(f.Evaluate(x), by(lo), 0.01) << "curve from " << p[0] << " at " << x;
    }
  }
}

TEST(GuiFunctionTest, EveryKindAtItsEndsAndBreakPoints) {
  struct Case {
    UINT kind;
    std::vector<float> p;
    float x, want;
  };
  const std::vector<float> knee{0.25f, 0.6f}, kneeAtStart{0.0f, 0.6f}, kneeAtEnd{1.0f, 0.6f}, kneeAbove{0.5f, 1.2f},
      pieces{0.7f, 0.2f, 0.1f, 0.4f, 0.0f, 0.3f}, cubic{0.5f, 0.25f};
  const Case cases[] = {
      {1, cubic, -0.01f, 1},     {1, cubic, 0.0f, 1},        {1, cubic, 0.5f, 0.40625f}, {1, cubic, 1.0f, 0},
      {1, cubic, 1.01f, 0},      {2, knee, -1, 1},           {2, knee, 0, 1},            {2, knee, 0.125f, 0.8f},
      {2, knee, 0.25f, 0.6f},    {2, knee, 0.625f, 0.3f},    {2, knee, 1, 0},            {2, knee, 1.5f, 0},
      {2, kneeAtStart, 0, 1},    {2, kneeAtStart, 0.5f, 0.3f}, {2, kneeAtEnd, 0.5f, 0.8f}, {2, kneeAtEnd, 1, 0},
      {2, kneeAbove, 0.25f, 1.1f}, {2, kneeAbove, 0.75f, 0.6f},
      {4, pieces, -0.5f, 0.7f},  {4, pieces, 0, 0.7f},       {4, pieces, 0.1f, 0.4f},    {4, pieces, 0.2f, 0.1f},
      {4, pieces, 0.3f, 0.05f},  {4, pieces, 0.4f, 0},       {4, pieces, 0.7f, 0.15f},   {4, pieces, 1, 0.3f},
      {4, pieces, 2, 0.3f},      {5, {0.42f}, 0.5f, 0.42f},  {0, {0.42f}, 0.5f, 0},      {6, {0.42f}, 0.5f, 0},
  };
  for (const Case& c : cases) {
    QVCurveDefinition d;
    d.kind = c.kind;
    std::fill(std::begin(d.p), std::end(d.p), 0.0f);
    std::copy(c.p.begin(), c.p.end(), d.p);
    CGuiFunction f;
    f.SetDefinition(&d);
    EXPECT_NEAR(f.Evaluate(c.x), c.want, 1e-4f) << "kind " << c.kind << " at " << c.x;
  }
}

TEST(GuiSternTest, StarCentreAdditiveAndGreyDisc) {
  CGuiSternPrimitive star;
  star.SetShape(10, 6, 0);
  EXPECT_EQ(star.PixelIntensity(0, 0), 255);
  const int w = 30, h = 30, stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> white(size_t(stride) * h, 255);
  star.Draw(white.data(), w, h, 15, 15, 8, 6, 0.3f, TRUE);
  EXPECT_TRUE(std::all_of(white.begin(), white.end(), [](BYTE v) { return v == 255; }));
  std::vector<BYTE> black(size_t(stride) * h, 0);
  star.Draw(black.data(), w, h, 15, 15, 8, 6, 0.0f, FALSE);
  const BYTE* centre = &black[size_t(15) * stride + 15 * 3];
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[0], centre[1]);
  EXPECT_EQ(black[size_t(15) * stride + 6 * 3], 0) << "outside the square of side 2R";
  // Near a corner only the pixels inside the picture change.
  std::vector<BYTE> corner(size_t(stride) * h + 16, 0);
  for (size_t i = size_t(stride) * h; i < corner.size(); ++i) corner[i] = 0x5A;
  star.Draw(corner.data(), w, h, w - 1, h - 1, 10, 6, 0, FALSE);
  for (size_t i = size_t(stride) * h; i < corner.size(); ++i) EXPECT_EQ(corner[i], 0x5A);
}

// A picture of one row or one column still takes the star, and so does a
// radius of one pixel: its centre is full white.
TEST(GuiSternTest, AStarIsDrawnOnOneRowOneColumnAndWithARadiusOfOne) {
  const struct Case {
    int w, h, cx, cy, radius;
  } cases[] = {{5, 1, 2, 0, 3}, {1, 5, 0, 2, 3}, {5, 5, 2, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", radius " << c.radius);
    const int stride = (c.w * 3 + 3) & ~3;
    std::vector<BYTE> px(size_t(stride) * c.h, 0);
    CGuiSternPrimitive star;
    star.Draw(px.data(), c.w, c.h, c.cx, c.cy, c.radius, 6, 0.0f, FALSE);
    const BYTE* centre = &px[size_t(c.cy) * stride + size_t(c.cx) * 3];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 255);
  }
}

class VisibilityMaskTest : public t::WindowTest {};

TEST_F(VisibilityMaskTest, RowBitsBoundsAndOneBitmap) {
  CQV_DIB shape;
  ASSERT_TRUE(shape.Create(20, 6, 24));
  shape.FillRect(RECT{0, 0, 20, 6}, RGB(255, 0, 255));
  shape.FillRect(RECT{5, 0, 10, 6}, RGB(20, 20, 20));
  CVisibilityMask mask;
  ASSERT_TRUE(mask.Create(&shape, POINT{0, 0}));
  EXPECT_EQ(mask.RowBits(), 32);
  EXPECT_EQ(mask.Rows(), 6);
  EXPECT_TRUE(mask.IsVisible(0, 0));
  EXPECT_FALSE(mask.IsVisible(6, 2));
  EXPECT_TRUE(mask.IsVisible(19, 5));
  EXPECT_FALSE(mask.IsVisible(20, 0));
  EXPECT_FALSE(mask.IsVisible(0, 6));
  ASSERT_TRUE(mask.CreateBitmap());
  const HBITMAP first = mask.Bitmap();
  EXPECT_FALSE(mask.CreateBitmap());
  EXPECT_EQ(mask.Bitmap(), first);
  mask.Scale(40, 12);
  EXPECT_EQ(mask.Width(), 40);
  EXPECT_EQ(mask.RowBits(), 48);
  EXPECT_FALSE(mask.IsVisible(12, 4));
  EXPECT_TRUE(mask.IsVisible(25, 11));
  // The scaled mask's first and last columns too.
  EXPECT_TRUE(mask.IsVisible(0, 0));
  EXPECT_TRUE(mask.IsVisible(39, 11));
}

// A mask without a picture (new, refused an empty picture, or cleared)
// has no size, shows nothing and makes no bitmap.
TEST_F(VisibilityMaskTest, AMaskWithoutAPictureHasNoSize) {
  CQV_DIB shape;
  ASSERT_TRUE(shape.Create(20, 6, 24));
  const CQV_DIB empty;
  for (int state = 0; state < 3; ++state) {
    CVisibilityMask mask;
    if (state == 1) {
      EXPECT_FALSE(mask.Create(&empty, POINT{0, 0}));
    }
    if (state == 2) {
      ASSERT_TRUE(mask.Create(&shape, POINT{0, 0}));
      mask.Clear();
    }
    EXPECT_EQ(mask.RowBits(), 0) << state;
    EXPECT_EQ(mask.Rows(), 0) << state;
    EXPECT_EQ(mask.Width(), 0) << state;
    EXPECT_EQ(mask.Height(), 0) << state;
    EXPECT_FALSE(mask.IsVisible(0, 0)) << state;
    EXPECT_FALSE(mask.CreateBitmap()) << state;
    EXPECT_EQ(mask.Bitmap(), nullptr) << state;
  }
}

}  // namespace
}  // namespace rx

#include <unistd.h>

#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/ui/testing/source_dir.h"

namespace rx {
namespace {

// The sparkles come from the program's own pictures whatever folder the
// program was started in.
TEST_F(GuiAnimationTest, SparklePicturesComeFromTheProgramsFolder) {
  SetSkinFolder(RX_SOURCE_DIR + "/data/bitmaps");
  guikit_test::TempFolder elsewhere;
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(elsewhere.Path("").c_str()), 0);
  struct Case {
    int kind, side;
  } cases[] = {{3, 24}, {4, 16}, {5, 32}};
  for (const Case& c : cases) {
    std::unique_ptr<CGUIAnimation> a = QVCreateGuiAnimation(c.kind);
    auto* sparkle = dynamic_cast<CSparkleAnimation*>(a.get());
    ASSERT_NE(sparkle, nullptr);
    ASSERT_NE(sparkle->Image(), nullptr) << c.kind;
    EXPECT_EQ(sparkle->Image()->Width(), c.side);
    EXPECT_EQ(sparkle->minimumLevel, 0);
    // Drawn onto a black button larger than itself, it lights some pixels.
    Buffers b(60, 40);
    std::fill(b.work.begin(), b.work.end(), BYTE(0));
    sparkle->Start(b.work.data(), b.effect.data(), b.saved.data(), b.w, b.h, 100, 0, 0);
    ASSERT_TRUE(sparkle->active);
    t::Advance(100);
    EXPECT_FALSE(sparkle->Step());
    EXPECT_TRUE(std::any_of(b.work.begin(), b.work.end(), [](BYTE v) { return v > 100; }));
  }
  ASSERT_EQ(chdir(here), 0);
  SetSkinFolder(elsewhere.Path("none"));
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Each kind of hue, lightness and saturation animation changes only what
// its parameters name: the third value stays at nothing, so a lightness
// effect never turns the hue.
TEST_F(GuiAnimationTest, EachHlsKindLeavesTheValueItDoesNotTakeAlone) {
  struct Case {
    const char* kind;
    std::unique_ptr<CHlsAnimation> a;
    int p1, p2;
    int hue, light, sat;
  };
  Case cases[] = {
      {"hue and saturation", std::make_unique<CHueSatAnimation>(), 12, -7, 12, 0, -7},
      {"hue and saturation, defaults", std::make_unique<CHueSatAnimation>(), 0, 0, -30, 0, -20},
      {"lightness and saturation", std::make_unique<CLightSatAnimation>(), 15, 9, 0, 15, 9},
      {"lightness and saturation, defaults", std::make_unique<CLightSatAnimation>(), 0, 0, 0, -20, 30},
      {"lightness and hue", std::make_unique<CLightHueAnimation>(), -40, 25, 25, -40, 0},
      {"lightness and hue, defaults", std::make_unique<CLightHueAnimation>(), 0, 0, -30, 100, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.a->SetParameters(c.p1, c.p2);
    EXPECT_EQ(c.a->hueShift, c.hue);
    EXPECT_EQ(c.a->lightness, c.light);
    EXPECT_EQ(c.a->saturation, c.sat);
  }
}

// A fade's level counts round the full circle of 256: its two weights
// always add up to 255, and a mix whose weights are kept apart mixes by
// them.
TEST_F(GuiAnimationTest, AFadeLevelWrapsAndItsWeightsAddUpTo255) {
  const struct Case {
    int level, first, second;
  } cases[] = {{0, 0, 255}, {1, 1, 254}, {255, 255, 0}, {256, 0, 255}, {300, 44, 211}, {511, 255, 0}, {512, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    CGuiFadeMix mix(c.level);
    EXPECT_EQ(mix.first, c.first);
    EXPECT_EQ(mix.second, c.second);
    mix.independent = TRUE;
    BYTE dst[4] = {200, 200, 200, 0}, other[4] = {100, 100, 100, 0};
    mix.Apply(dst, other, 1, 1);
    EXPECT_EQ(int(dst[0]), (200 * c.first >> 8) + (100 * c.second >> 8));
    // Full white stays just under full: the weights add up to 255.
    BYTE white[4] = {255, 255, 255, 0}, alsoWhite[4] = {255, 255, 255, 0};
    mix.Apply(white, alsoWhite, 1, 1);
    EXPECT_EQ(int(white[0]), (255 * c.first >> 8) + (255 * c.second >> 8));
    // A mix that is not independent takes its second weight from the first
    // at each use, whatever it held.
    CGuiFadeMix tied(c.level);
    tied.second = 0;
    BYTE pixel[4] = {200, 200, 200, 0}, under[4] = {100, 100, 100, 0};
    tied.Apply(pixel, under, 1, 1);
    EXPECT_EQ(tied.second, 255 - c.first);
    EXPECT_EQ(int(pixel[0]), (200 * c.first >> 8) + (100 * (255 - c.first) >> 8));
  }
}

// A start keeps the button's size, a side of zero or less as zero.
TEST_F(GuiAnimationTest, AStartTakesTheSizeAndNothingBelowZero) {
  const struct Case {
    int cx, cy, width, height;
  } cases[] = {{5, 3, 5, 3}, {1, 1, 1, 1}, {0, 0, 0, 0}, {-4, -2, 0, 0}, {0, 6, 0, 6}, {7, 0, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
    CGUIAnimation a;
    a.Start(nullptr, nullptr, nullptr, c.cx, c.cy, 100, 0, 0);
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
  }
}

// The tables between the grid points are filled in along the rows and then
// the columns: of a mapping that changes nothing every entry is its own
// place, whatever the steps, the grid's last row and column included.
// New tables: nothing built, grid steps of 10, clamped.
TEST(EffectMapsTest, NewTablesHoldNothingYet) {
  CQV_IplEffectMaps maps;
  EXPECT_EQ(maps.XTable(), nullptr);
  EXPECT_EQ(maps.YTable(), nullptr);
  EXPECT_EQ(maps.width, 0);
  EXPECT_EQ(maps.height, 0);
  EXPECT_EQ(maps.strength, 0u);
  EXPECT_EQ(maps.stepX, 10);
  EXPECT_EQ(maps.stepY, 10);
  EXPECT_EQ(maps.clamp, TRUE);
  EXPECT_EQ(maps.Builds(), 0);
}

TEST(EffectMapsTest, EveryEntryBetweenTheGridPointsIsFilledIn) {
  const struct Case {
    int width, height, stepX, stepY;
  } cases[] = {{11, 8, 3, 3},   {11, 8, 1, 1}, {10, 7, 4, 2}, {5, 9, 10, 10},
               {12, 12, 5, 1}, {12, 5, 3, 3}, {7, 5, 2, 2},  {1, 1, 3, 3}};
  // Each size on fresh tables, then all of them in turn on the same ones
  // (same width with another height, another width with the same height).
  CQV_IplEffectMaps reused;
  for (const bool again : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " steps " + std::to_string(c.stepX) +
                   "," + std::to_string(c.stepY) + (again ? " reused" : ""));
      CQV_IplEffectMaps fresh;
      CQV_IplEffectMaps& maps = again ? reused : fresh;
      maps.stepX = c.stepX;
      maps.stepY = c.stepY;
      maps.BuildMaps(c.width, c.height, 1);
      ASSERT_NE(maps.XTable(), nullptr);
      EXPECT_EQ(maps.width, c.width);
      EXPECT_EQ(maps.height, c.height);
      int wrong = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          const size_t i = size_t(y) * c.width + x;
          if (std::fabs(maps.XTable()[i] - float(x)) > 1e-4f || std::fabs(maps.YTable()[i] - float(y)) > 1e-4f) {
            if (++wrong <= 3)
              ADD_FAILURE() << "at " << x << "," << y << ": " << maps.XTable()[i] << "," << maps.YTable()[i];
          }
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A blit at every side of the picture's corner: the source pixel under each
// target pixel is the one the rectangle's corner puts there, parts outside
// the target are cut off, and a blend weighs both pixels.
TEST(BlendBlitTest, EveryPixelComesFromThePlaceTheCornerGivesIt) {
  constexpr int kW = 6, kH = 5, kSW = 4, kSH = 3;
  const int ds = (kW * 3 + 3) & ~3, ss = (kSW * 3 + 3) & ~3;
  std::vector<BYTE> src(size_t(ss) * kSH);
  for (int y = 0; y < kSH; ++y)
    for (int x = 0; x < kSW * 3; ++x) src[size_t(y) * ss + x] = BYTE(40 + 50 * y + 3 * x);
  const struct Case {
    int left, top;
    int srcX, srcY;
    BYTE sw, dw;
  } cases[] = {
      {0, 0, 0, 0, 255, 0},  {1, 2, 0, 0, 255, 0},   {-1, 0, 0, 0, 255, 0}, {0, -1, 0, 0, 255, 0},
      {-2, -2, 0, 0, 255, 0}, {4, 3, 0, 0, 255, 0},  {1, 1, 1, 1, 255, 0},  {5, 4, 0, 0, 255, 0},
      {-1, -1, 0, 0, 128, 128}, {2, 1, 0, 0, 64, 200},
      // Copied only above 250 and below 10: each bound and one beyond.
      {0, 0, 0, 0, 250, 0},  {0, 0, 0, 0, 251, 0},   {0, 0, 0, 0, 251, 9},  {0, 0, 0, 0, 251, 10},
      {0, 0, 0, 0, 251, 11}, {0, 0, 0, 0, 255, 10},  {0, 0, 0, 0, 249, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + " from " + std::to_string(c.srcX) + "," +
                 std::to_string(c.srcY) + " weights " + std::to_string(c.sw) + "/" + std::to_string(c.dw));
    std::vector<BYTE> dst(size_t(ds) * kH, 0x60);
    CGuiBlendBlit blit;
    const RECT r{c.left, c.top, c.left + kSW, c.top + kSH};
    blit.Blit(dst.data(), kW, kH, src.data(), kSW, kSH, r, c.sw, c.dw, c.srcX, c.srcY);
    const bool copy = c.sw > 250 && c.dw < 10;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int k = 0; k < 3; ++k) {
          const int sx = c.srcX + x - c.left, sy = c.srcY + y - c.top;
          const bool inside = x >= c.left && y >= c.top && x < c.left + kSW && y < c.top + kSH && sx < kSW && sy < kSH;
          int want = 0x60;
          if (inside) {
            const unsigned s = src[size_t(sy) * ss + size_t(sx) * 3 + k];
            const unsigned t = s * c.sw + 0x60u * c.dw;
            want = copy ? int(s) : t > 0xFFFF ? 255 : int(t >> 8);
          }
          ASSERT_EQ(int(dst[size_t(y) * ds + size_t(x) * 3 + k]), want) << "at " << x << "," << y << " byte " << k;
        }
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The star drawn as recorded: the intensities along a ray and between two
// rays follow the star's fall, its rays' profile and its glow, each curve
// its own; the padding at the end of each row is never written.
TEST(GuiSternTest, TheStarIsDrawnAsRecordedAndLeavesTheRowPadding) {
  constexpr int kW = 21, kH = 21, kC = 10;
  const int stride = (kW * 3 + 3) & ~3;
  ASSERT_GT(stride, kW * 3) << "rows with padding";
  std::vector<BYTE> px(size_t(stride) * kH, 0);
  for (int y = 0; y < kH; ++y)
    for (int i = kW * 3; i < stride; ++i) px[size_t(y) * stride + i] = 0x5A;
  CGuiSternPrimitive star;
  star.Draw(px.data(), kW, kH, kC, kC, 11, 6, 0.0f, FALSE);
  auto at = [&](int x, int y) { return int(px[size_t(y) * stride + size_t(x) * 3]); };
  std::vector<int> alongRay, betweenRays;
  for (int d = 0; d <= 10; ++d) {
    alongRay.push_back(at(kC + d, kC));
    betweenRays.push_back(at(kC, kC + d));
  }
  EXPECT_EQ(alongRay, (std::vector<int>{255, 255, 255, 242, 195, 153, 115, 79, 47, 22, 5}));
  EXPECT_EQ(betweenRays, (std::vector<int>{255, 255, 106, 56, 36, 24, 17, 11, 6, 2, 0}));
  for (int y = 0; y < kH; ++y)
    for (int i = kW * 3; i < stride; ++i) EXPECT_EQ(px[size_t(y) * stride + i], 0x5A) << "row " << y;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const BYTE* p = &px[size_t(y) * stride + size_t(x) * 3];
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "grey at " << x << "," << y;
    }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// The colour turn of the plain kind: each pixel's three bytes turned round
// one place, every pixel of every row, the padding at the rows' ends never
// written.
// Every kind keeps to the rows of its pictures: a guard row after each of
// the three is never written, from the start through fading in, pulsing
// and fading out.
TEST_F(GuiAnimationTest, EveryKindKeepsToTheRowsOfItsPictures) {
  // Rows with padding, and rows of 8 pixels that end at a four-byte edge
  // (the next row, or past the last one, follows the last pixel at once).
  for (const auto& [kW, kH] : {std::pair{7, 5}, std::pair{8, 3}}) {
    const size_t stride = (size_t(kW) * 3 + 3) & ~size_t(3), size = stride * size_t(kH);
    for (int kind = 1; kind <= 11; ++kind) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << kW << " x " << kH);
      std::vector<BYTE> work(size + stride, 0xA5), effect(size + stride, 0xA5), saved(size + stride, 0xA5);
      for (size_t i = 0; i < size; ++i) work[i] = BYTE(i * 13 + 1), effect[i] = BYTE(i * 5 + 7);
      std::unique_ptr<CGUIAnimation> a = QVCreateGuiAnimation(kind);
      a->Start(work.data(), effect.data(), saved.data(), kW, kH, 200, 0, 0);
      for (int tick = 0; tick < 8; ++tick) {
        t::Advance(70);
        if (tick == 5) a->FadeOut();
        a->Step();
      }
      for (const std::vector<BYTE>* v : {&work, &effect, &saved}) {
        int written = 0;
        for (size_t i = size; i < v->size(); ++i) written += (*v)[i] != 0xA5;
        EXPECT_EQ(written, 0) << "bytes written past the last row";
      }
    }
  }
}

TEST_F(GuiAnimationTest, TheColourTurnTakesEveryPixelAndLeavesThePadding) {
  Buffers b(5, 3);
  ASSERT_GT(b.stride, 5 * 3);
  std::fill(b.effect.begin(), b.effect.end(), BYTE(0x5A));
  CFCAnimation a;
  b.Start(a, 100);
  for (int y = 0; y < b.h; ++y) {
    for (int x = 0; x < b.w; ++x) {
      const BYTE* s = &b.saved[size_t(y) * b.stride + size_t(x) * 3];
      const BYTE* d = &b.effect[size_t(y) * b.stride + size_t(x) * 3];
      EXPECT_EQ(std::vector<int>({d[0], d[1], d[2]}), std::vector<int>({s[2], s[0], s[1]})) << x << "," << y;
    }
    for (int i = b.w * 3; i < b.stride; ++i) EXPECT_EQ(b.effect[size_t(y) * b.stride + i], 0x5A) << "row " << y;
  }
}

}  // namespace
}  // namespace rx
