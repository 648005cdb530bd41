#include "guikit/controls/peak_meter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>

#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

class PeakMeterTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  // A horizontal meter 100 pixels long.
  void Make(UINT flags, float fullScale = 1.0f) {
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, 100, 20};
    init.flags = QVP_HORIZONTAL | flags;
    init.range = fullScale;
    ASSERT_TRUE(meter_.InitFromData(&owner_, 300, &init));
  }
  // A voltmeter 100 x 20 at the top, full scale 32768.
  static void MakeVoltmeter(CWnd* owner, CQV_PeakMeterCtrl* meter) {
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, 100, 20};
    init.flags = QVP_VOLTMETER;
    init.range = 32768.0f;
    ASSERT_TRUE(meter->InitFromData(owner, 301, &init));
  }
  CWnd owner_;
  CQV_PeakMeterCtrl meter_;
};

TEST_F(PeakMeterTest, LevelsMapOntoTheBarOnEachScale) {
  struct Case {
    UINT flags;
    float level;
    int position;
  } cases[] = {
      {0, 0.5f, 50},
      {0, 1.2f, 100},
      {0, -0.1f, 0},
      {QVP_LOGARITHMIC, 0.1f, 60},
      {QVP_LOGARITHMIC, 0.001f, 0},
      {QVP_LOGARITHMIC, 1.0f, 100},
      {0, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  Make(0);
  for (const Case& c : cases) {
    CQV_PeakMeterCtrl meter;
    meter.Init(1.0f, nullptr, nullptr, QVP_HORIZONTAL | c.flags, nullptr);
    meter.SetLength(100);
    EXPECT_EQ(meter.LevelToPosition(c.level), c.position) << c.flags << " " << c.level;
  }
}

// Set up again, a meter starts with its bar empty, whatever it showed.
TEST_F(PeakMeterTest, ASetUpStartsTheBarEmpty) {
  Make(0);
  CQV_PeakMeterCtrl meter;
  meter.Init(1.0f, nullptr, nullptr, QVP_HORIZONTAL, nullptr);
  meter.SetLength(100);
  (void)meter.SetLevel(0.5f, TRUE, 0, FALSE);
  ASSERT_EQ(meter.GetChannelPosition(0), 50);
  meter.Init(1.0f, nullptr, nullptr, QVP_HORIZONTAL, nullptr);
  EXPECT_EQ(meter.GetChannelPosition(0), 0);
}

TEST_F(PeakMeterTest, DegenerateScalesStayOnTheBar) {
  struct Case {
    UINT flags;
    int length;
    int upperKneeLevel, lowerKneeLevel;
    float dbMinimum, dbMaximum;
  } cases[] = {
      {QVP_VELPEAK, 100, 0, -70, -50, 0},    // upper knee at 0 dB
      {QVP_VELPEAK, 100, -20, -20, -50, 0},  // knees on each other
      {QVP_LOGARITHMIC, 100, -10, -70, -6, -6},
      {0, 0, -10, -70, -50, 0},
  };
  for (const Case& c : cases) {
    CQV_PeakMeterCtrl meter;
    meter.Init(60.0f, nullptr, nullptr, QVP_HORIZONTAL | c.flags, nullptr);
    meter.SetLength(c.length);
    meter.SetScale(0, 0, 0, c.upperKneeLevel, c.lowerKneeLevel);
    meter.SetDecibelRange(c.dbMinimum, c.dbMaximum);
    for (float level : {0.0f, 20.0f, 40.0f, 59.0f, 60.0f, 70.0f}) {
      const int p = meter.LevelToPosition(level);
      EXPECT_GE(p, 0) << c.flags << " " << level;
      EXPECT_LE(p, c.length) << c.flags << " " << level;
    }
  }
}

// The recoil runs on timer 71478: every 80 ms for the bars, every 50 ms for
// the needle.
TEST_F(PeakMeterTest, TheRecoilTimerTicksAtEachKindsPeriod) {
  Make(QVP_TIMED_RECOIL);
  guikit_test::ExpectTicksEvery(meter_.GetSafeHwnd(), 71478, 80);
  CQV_PeakMeterCtrl needle;
  MakeVoltmeter(&owner_, &needle);
  guikit_test::ExpectTicksEvery(needle.GetSafeHwnd(), 71478, 50);
}

TEST_F(PeakMeterTest, TimedRecoilFallsFivePercentEveryEightyMilliseconds) {
  Make(QVP_TIMED_RECOIL);
  meter_.SetLevel(0.8f, FALSE, 0, FALSE);
  EXPECT_EQ(meter_.SetLevel(0.3f, FALSE, 0, FALSE), 0.8f) << "the answer is the peak";
  EXPECT_EQ(meter_.GetChannelPosition(0), 80);
  ui::testing::Advance(80);
  EXPECT_EQ(meter_.GetChannelPosition(0), 75);
  ui::testing::Advance(80);
  EXPECT_EQ(meter_.GetChannelPosition(0), 70);
  EXPECT_EQ(meter_.SetLevel(0.3f, TRUE, 0, FALSE), 0.3f);
  EXPECT_EQ(meter_.SetLevel(0.3f, FALSE, 5, FALSE), 0.0f) << "a channel outside the count";
}

// Init data left at its defaults makes a plain vertical meter: the bar runs
// along the height, full scale at the top; the horizontal flag turns it
// along the width.
TEST_F(PeakMeterTest, DefaultInitDataMakesAVerticalMeterAlongItsHeight) {
  for (const bool horizontal : {false, true}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "defaults");
    CQV_PeakMeterCtrl meter;
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, 20, 100};
    if (horizontal) init.flags |= QVP_HORIZONTAL;
    ASSERT_TRUE(meter.InitFromData(&owner_, 301, &init));
    EXPECT_EQ(meter.LevelToPosition(1.0f), horizontal ? 20 : 100);
    EXPECT_EQ(meter.LevelToPosition(0.5f), horizontal ? 10 : 50);
    meter.DestroyWindow();
  }
}

TEST_F(PeakMeterTest, BarsAndZones) {
  Make(0);
  meter_.SetBars(3, 4, 2, 1, COLORREF(-1));
  EXPECT_EQ(meter_.GetChannelCount(), 3);
  EXPECT_EQ(meter_.GetChannelStart(0), 1);
  EXPECT_EQ(meter_.GetChannelStart(1), 7);
  EXPECT_EQ(meter_.GetChannelStart(2), 13);
  meter_.SetBars(15, 4, 2, 1, COLORREF(-1));
  EXPECT_EQ(meter_.GetChannelCount(), 3);
  EXPECT_EQ(meter_.SetSeparationColor(RGB(1, 2, 3)), COLORREF(-1)) << "a new meter has no separation colour";
  EXPECT_EQ(meter_.SetSeparationColor(COLORREF(-1)), RGB(1, 2, 3));
  EXPECT_EQ(meter_.SetSeparationColor(RGB(4, 5, 6)), RGB(1, 2, 3)) << "-1 keeps it";

  const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0), green = RGB(0, 255, 0);
  meter_.SetFirstZone(red, 5, 1);
  const QVPeakMeterColorPos zones[] = {{yellow, 80}, {green, 60}};
  meter_.SetZones(zones, 2);
  EXPECT_EQ(meter_.ZoneColour(70), yellow);
  EXPECT_EQ(meter_.ZoneColour(50), green);
  EXPECT_EQ(meter_.ZoneColour(90), red);
}

// Each of three bars is lit from its end up to its level, the last one
// too, across or upwards and from the other end reversed; the gaps after
// them take the separation colour and the peak mark the colour of its zone.
TEST_F(PeakMeterTest, EveryBarIsPaintedToItsLevelWithItsGapAndPeakMark) {
  const COLORREF unlit = RGB(0x20, 0x20, 0x20), lit = RGB(0, 0xC0, 0), gap = RGB(0, 0, 200), mark = RGB(255, 0, 0);
  const int levels[3] = {25, 50, 75};  // exact in binary
  for (const UINT flags : {UINT(QVP_HORIZONTAL), UINT(QVP_HORIZONTAL | QVP_REVERSE), 0u}) {
    SCOPED_TRACE(flags);
    const bool across = (flags & QVP_HORIZONTAL) != 0, reverse = (flags & QVP_REVERSE) != 0;
    CQV_PeakMeterCtrl meter;
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = across ? RECT{0, 0, 100, 20} : RECT{0, 0, 20, 100};
    init.flags = flags | QVP_DRAWSEPARATION | QVP_DRAWPEAKMAX;
    init.range = 1.0f;
    ASSERT_TRUE(meter.InitFromData(&owner_, 301, &init));
    meter.SetBars(3, 4, 2, 1, gap);
    meter.SetFirstZone(mark, 5, 1);
    for (int i = 0; i < 3; ++i) meter.SetLevel(float(levels[i]) / 100.0f, TRUE, i, TRUE);
    const QImage shot = ui::testing::Snapshot(meter.GetSafeHwnd());
    // Along the bar from its start (0) to its end (99); across it from 0.
    auto at = [&](int along, int side) {
      const int a = reverse ? 99 - along : along;
      return across ? ui::testing::PixelAt(shot, a, side) : ui::testing::PixelAt(shot, side, 99 - a);
    };
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const int start = 1 + 6 * i, level = levels[i];
      EXPECT_EQ(meter.GetChannelPosition(i), level);
      EXPECT_EQ(at(0, start), lit) << "the start";
      EXPECT_EQ(at(level - 10, start + 3), lit) << "the bar's last row";
      EXPECT_EQ(at(level + 1, start), unlit) << "beyond the level";
      EXPECT_EQ(at(level - 10, start + 4), gap) << "the gap after the bar";
      EXPECT_EQ(at(level - 10, start + 5), gap);
      if (!reverse) {
        EXPECT_EQ(at(level - 3, start + 1), mark) << "the peak mark";
      }
    }
    EXPECT_EQ(at(5, 19), gap) << "after the last bar to the edge";
    meter.DestroyWindow();
  }
}

// The record's groups reach the meter each with its option: the bars (up
// to the most channels a meter has, and no more) and the scale's knees,
// which place the levels of the knee scale.
TEST_F(PeakMeterTest, TheRecordsBarsAndScaleReachTheMeterWithTheirOptions) {
  struct Case {
    int bars;
    int want;  // channels
  } cases[] = {{1, 1}, {14, 14}, {15, 1}, {0, 1}};
  for (const Case& c : cases) {
    CQV_PeakMeterCtrl meter;
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT | QVPM_OPT_SETBARS;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, 100, 100};
    init.flags = QVP_HORIZONTAL;
    init.barCount = c.bars;
    init.barThickness = 3;
    init.barDistance = 1;
    init.barOffset = 2;
    ASSERT_TRUE(meter.InitFromData(&owner_, 302, &init));
    EXPECT_EQ(meter.GetChannelCount(), c.want) << c.bars;
    EXPECT_EQ(meter.GetChannelStart(c.want - 1), c.want == 1 && c.bars != 1 ? 0 : 2 + 4 * (c.want - 1)) << c.bars;
    meter.DestroyWindow();
  }
  // The same level on the knee scale with the record's knees and without.
  auto position = [&](bool knees) {
    CQV_PeakMeterCtrl meter;
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT | (knees ? QVPM_OPT_HIGHLOWPOS : 0u);
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, 100, 20};
    init.flags = QVP_HORIZONTAL | QVP_VELPEAK;
    init.range = 60.0f;
    init.headBuffer = 10;
    init.highPos = 20;
    init.lowPos = 80;
    init.highLevel = -6;
    init.lowLevel = -40;
    EXPECT_TRUE(meter.InitFromData(&owner_, 303, &init));
    const int p = meter.LevelToPosition(54.0f);  // 6 below the top: the upper knee
    meter.DestroyWindow();
    return p;
  };
  EXPECT_EQ(position(true), 80) << "the upper knee 20 from the end";
  EXPECT_NE(position(false), 80);
}

// A level change marks for painting only the strip of its bar between the
// old and the new position, measured from the bar's own end (the other end
// reversed, unless the bars start from the middle); a reset peak with a
// peak mark marks the whole strip even when the bar stands; a bar that
// does not move marks nothing, nor does a lower level under timed recoil.
TEST_F(PeakMeterTest, ALevelChangeMarksOnlyTheStretchOfItsBarThatMoved) {
  const RECT none{0, 0, 0, 0};
  struct Case {
    const char* name;
    UINT flags;
    float from, to;
    BOOL reset;
    RECT dirty;
  } cases[] = {
      {"up across", QVP_HORIZONTAL, 0.3f, 0.5f, FALSE, {30, 0, 50, 20}},
      {"down across", QVP_HORIZONTAL, 0.5f, 0.3f, FALSE, {30, 0, 50, 20}},
      {"across reversed", QVP_HORIZONTAL | QVP_REVERSE, 0.3f, 0.5f, FALSE, {50, 0, 70, 20}},
      {"reduction is never reversed", QVP_HORIZONTAL | QVP_REVERSE | QVP_REDUCTION, -0.2f, 0.0f, FALSE,
       {30, 0, 50, 20}},
      {"relative to full scale", QVP_HORIZONTAL | QVP_NEGATIVE, -0.7f, -0.5f, FALSE, {30, 0, 50, 20}},
      {"upwards", 0, 0.3f, 0.5f, FALSE, {0, 50, 20, 70}},
      {"upwards reversed", QVP_REVERSE, 0.3f, 0.5f, FALSE, {0, 30, 20, 50}},
      {"standing", QVP_HORIZONTAL, 0.5f, 0.5f, FALSE, none},
      {"standing, peak reset without a mark", QVP_HORIZONTAL, 0.5f, 0.5f, TRUE, none},
      {"standing, peak reset with a mark", QVP_HORIZONTAL | QVP_DRAWPEAKMAX, 0.5f, 0.5f, TRUE, {0, 0, 100, 20}},
      {"moving with a mark", QVP_HORIZONTAL | QVP_DRAWPEAKMAX, 0.3f, 0.5f, FALSE, {0, 0, 100, 20}},
      {"timed recoil, lower", QVP_HORIZONTAL | QVP_TIMED_RECOIL, 0.5f, 0.3f, FALSE, none},
      {"timed recoil, higher", QVP_HORIZONTAL | QVP_TIMED_RECOIL, 0.3f, 0.5f, FALSE, {30, 0, 50, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool across = (c.flags & QVP_HORIZONTAL) != 0;
    CQV_PeakMeterCtrl meter;
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = across ? RECT{0, 0, 100, 20} : RECT{0, 0, 20, 100};
    init.flags = c.flags;
    init.range = 1.0f;
    ASSERT_TRUE(meter.InitFromData(&owner_, 301, &init));
    meter.SetLevel(c.from, FALSE, 0, FALSE);
    ::UpdateWindow(meter.GetSafeHwnd());
    ::ValidateRect(meter.GetSafeHwnd(), nullptr);
    meter.SetLevel(c.to, c.reset, 0, FALSE);
    RECT dirty{};
    const BOOL any = ::GetUpdateRect(meter.GetSafeHwnd(), &dirty, FALSE);
    if (c.dirty.right == 0) {
      EXPECT_FALSE(any);
    } else {
      ASSERT_TRUE(any);
      EXPECT_EQ(dirty.left, c.dirty.left);
      EXPECT_EQ(dirty.top, c.dirty.top);
      EXPECT_EQ(dirty.right, c.dirty.right);
      EXPECT_EQ(dirty.bottom, c.dirty.bottom);
    }
    meter.DestroyWindow();
  }
}

// The answer is the channel's peak, less full scale for levels given
// relative to it; a channel from the count on answers 0 and keeps nothing.
TEST_F(PeakMeterTest, TheAnswerIsThePeakOfAChannelInsideTheCount) {
  struct Case {
    UINT flags;
    int channel;
    float level;
    float answer;
    int position;  // of that channel afterwards
  } cases[] = {
      {0, 0, 0.5f, 0.5f, 50},
      {0, 1, 0.5f, 0.0f, 0},  // the one bar is channel 0
      {0, 2, 0.5f, 0.0f, 0},
      {0, -1, 0.5f, 0.0f, 0},
      {QVP_NEGATIVE, 0, -0.25f, -0.25f, 75},
      {QVP_REDUCTION, 0, 0.25f, 0.75f, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " channel " << c.channel);
    Make(c.flags);
    EXPECT_FLOAT_EQ(meter_.SetLevel(c.level, FALSE, c.channel, FALSE), c.answer);
    EXPECT_FLOAT_EQ(meter_.GetPeak(c.channel), c.answer);
    EXPECT_EQ(meter_.GetChannelPosition(c.channel), c.position);
    meter_.DestroyWindow();
  }
  // Of three bars the last is channel 2; channel 3 is outside.
  Make(0);
  meter_.SetBars(3, 4, 2, 1, COLORREF(-1));
  EXPECT_FLOAT_EQ(meter_.SetLevel(0.4f, FALSE, 2, FALSE), 0.4f);
  EXPECT_EQ(meter_.GetChannelPosition(2), 40);
  EXPECT_FLOAT_EQ(meter_.SetLevel(0.4f, FALSE, 3, FALSE), 0.0f);
  EXPECT_EQ(meter_.GetChannelStart(3), 1) << "outside the count: the offset";
  EXPECT_EQ(meter_.GetChannelStart(-1), 1);
}

// A zone reaches up to its own position, edge included; a level past the
// last zone's position has the first zone's colour.
TEST_F(PeakMeterTest, EachZoneReachesItsPositionAndNoFurther) {
  Make(0);
  const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0), green = RGB(0, 255, 0);
  meter_.SetFirstZone(red, 5, 1);
  const QVPeakMeterColorPos zones[] = {{yellow, 80}, {green, 60}};
  meter_.SetZones(zones, 2);
  const struct {
    int position;
    COLORREF colour;
  } rows[] = {{0, green}, {59, green}, {60, green}, {61, yellow}, {79, yellow}, {80, yellow}, {81, red}};
  for (const auto& r : rows) EXPECT_EQ(meter_.ZoneColour(r.position), r.colour) << r.position;
  const QVPeakMeterColorPos one[] = {{yellow, 80}};
  meter_.SetZones(one, 1);
  EXPECT_EQ(meter_.ZoneColour(50), yellow) << "the zones set before are gone";
}

// A new size scales every bar's position with the length.
TEST_F(PeakMeterTest, ANewSizeScalesTheBarsWithTheLength) {
  Make(0);
  meter_.SetLevel(0.3f, FALSE, 0, FALSE);
  ASSERT_EQ(meter_.GetChannelPosition(0), 30);
  meter_.SetWindowPos(nullptr, 0, 0, 200, 20, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(meter_.GetChannelPosition(0), 60);
  EXPECT_EQ(meter_.LevelToPosition(1.0f), 200);
  meter_.SetWindowPos(nullptr, 0, 0, 50, 20, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(meter_.GetChannelPosition(0), 15);
}

// Paints into a test canvas the way WM_PAINT does.
struct PaintableMeter : CQV_PeakMeterCtrl {
  using CQV_PeakMeterCtrl::PaintControl;
};

// The unlit picture lies whole at the meter's corner and shows where no
// bar is; the lit one shows under the bar, each pixel from the same place
// of the picture. The voltmeter puts its unlit picture at the corner too.
// Each picture is marked at a corner so that a shift by a pixel shows.
TEST_F(PeakMeterTest, ThePicturesLieAtTheMetersCornerUnlitBehindAndLitUnderTheBar) {
  const COLORREF grey = RGB(0x50, 0x50, 0x50), red = RGB(255, 0, 0), green = RGB(0, 0xC0, 0),
                 blue = RGB(0, 0, 255), ground = RGB(1, 2, 3);
  CQV_DIB unlit, lit;
  ASSERT_TRUE(unlit.Create(100, 20, 24));
  unlit.FillRect(RECT{0, 0, 100, 20}, grey);
  unlit.FillRect(RECT{99, 0, 100, 1}, red);
  ASSERT_TRUE(lit.Create(100, 20, 24));
  lit.FillRect(RECT{0, 0, 100, 20}, green);
  lit.FillRect(RECT{0, 0, 1, 1}, blue);
  const RECT whole{0, 0, 100, 20};
  struct Case {
    UINT flags;
    int x, y;
    COLORREF want;
  } cases[] = {
      {QVP_HORIZONTAL, 99, 0, red},  {QVP_HORIZONTAL, 99, 1, grey},  {QVP_HORIZONTAL, 98, 0, grey},
      {QVP_HORIZONTAL, 50, 19, grey}, {QVP_HORIZONTAL, 0, 0, blue},  {QVP_HORIZONTAL, 1, 0, green},
      {QVP_HORIZONTAL, 0, 1, green}, {QVP_HORIZONTAL, 49, 19, green},
      {QVP_VOLTMETER, 99, 0, red},   {QVP_VOLTMETER, 99, 1, grey},   {QVP_VOLTMETER, 98, 0, grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " at " << c.x << "," << c.y);
    PaintableMeter meter;
    QVPeakMeterInitData init;
    init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = whole;
    init.flags = c.flags;
    init.range = 1.0f;
    init.off = &unlit;
    init.lit = &lit;
    init.section = whole;
    ASSERT_TRUE(meter.InitFromData(&owner_, 304, &init));
    meter.SetLevel(0.5f, TRUE, 0, FALSE);  // the bar to the middle
    guikit_test::MemoryCanvas canvas(100, 20, ground);
    meter.PaintControl(canvas.dc());
    EXPECT_EQ(canvas.At(c.x, c.y), c.want);
    meter.DestroyWindow();
  }
}

// The record's needle geometry with only the pivot and the outer radius
// given: the needle starts at the pivot itself and sweeps from 50 degrees
// left of straight up to 50 degrees right, truncated to pixels.
// The needle falls five steps every 50 ms down to rest at 0, also from a
// step that the fives do not divide: from 201 it stands at 1 after 40
// ticks and at 0 after one more.
TEST_F(PeakMeterTest, TheNeedleFallsBackFiveStepsATickAllTheWayToRest) {
  PaintableMeter meter;
  MakeVoltmeter(&owner_, &meter);
  meter.SetLevel(15684.0f, FALSE, 0, FALSE);  // -6.4 dB
  ASSERT_EQ(meter.GetNeedle(), 201);
  const struct {
    DWORD ms;  // since the level
    int needle;
  } cases[] = {{50, 196}, {1950, 6}, {2000, 1}, {2050, 0}, {2500, 0}};
  DWORD elapsed = 0;
  for (const auto& c : cases) {
    ui::testing::Advance(c.ms - elapsed);
    elapsed = c.ms;
    EXPECT_EQ(meter.GetNeedle(), c.needle) << c.ms << " ms";
  }
  meter.DestroyWindow();
}

TEST_F(PeakMeterTest, TheRecordsNeedleGeometryStartsAtThePivotAndSweepsFiftyDegreesEachWay) {
  PaintableMeter meter;
  QVPeakMeterInitData init;
  init.options = QVPM_OPT_CREATE | QVPM_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{0, 0, 100, 50};
  init.flags = QVP_VOLTMETER;
  init.range = 32768.0f;
  init.voltmeter.pivotX = 50;
  init.voltmeter.pivotY = 400;
  init.voltmeter.outerRadius = 300;  // long enough that a degree shows
  ASSERT_TRUE(meter.InitFromData(&owner_, 305, &init));
  const struct {
    int step;
    short startX, startY, endX, endY;
  } cases[] = {
      {0, 50, 400, -179, 207},   // 50 + 300 sin(-50), 400 - 300 cos(-50)
      {255, 50, 400, 279, 207},  // the mirror image
      {128, 50, 400, 51, 100},   // a fifth of a degree right of straight up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const auto& line = meter.GetNeedleLine(c.step);
    EXPECT_EQ(line.startX, c.startX);
    EXPECT_EQ(line.startY, c.startY);
    EXPECT_EQ(line.endX, c.endX);
    EXPECT_EQ(line.endY, c.endY);
  }
  meter.DestroyWindow();
}

TEST_F(PeakMeterTest, TheVoltmeterNeedleSwingsOnADecibelScaleAndFallsBack) {
  struct Case {
    float level;
    int step;
  } cases[] = {
      {32768.0f, 255},                  // full scale: 256, held at the last step
      {16384.0f, 204},                  // -6.02 dB: 256 - 6.02 * 8.533334
      {32768.0f * 0.178f, 128},         // -14.99 dB: just above where the slopes meet
      {32768.0f * 0.031622777f, 102},   // -30 dB: 153.6 - 30 * 1.7066667
      {2.0f, 9},                        // 2, the least: 153.6 - 84.29 * 1.7066667
      {1.99f, 0},                       // below 2: silence
      {1.5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  PaintableMeter meter;
  MakeVoltmeter(&owner_, &meter);
  for (const Case& c : cases) EXPECT_EQ(meter.LevelToNeedle(c.level), c.step) << c.level;

  // The default swing: a pivot below the bottom middle, symmetric ends.
  const auto& left = meter.GetNeedleLine(0);
  const auto& right = meter.GetNeedleLine(255);
  EXPECT_EQ(left.endX + right.endX, 99);  // 33 and 66 around 50 (truncated)
  EXPECT_EQ(left.endY, right.endY);
  EXPECT_LT(meter.GetNeedleLine(128).endY, left.endY) << "the middle of the scale is higher";

  meter.SetLevel(32768.0f, FALSE, 0, FALSE);
  EXPECT_EQ(meter.GetNeedle(), 255);
  ui::testing::Advance(50);
  EXPECT_EQ(meter.GetNeedle(), 250);
  meter.SetLevel(1036.0f, FALSE, 0, FALSE);
  EXPECT_EQ(meter.GetNeedle(), 250) << "a lower level waits for the needle to fall";
  ui::testing::Advance(50);
  EXPECT_EQ(meter.GetNeedle(), 245);

  // At the right end the white needle lies right of the middle only.
  guikit_test::MemoryCanvas canvas(100, 20, RGB(0, 0, 0));
  meter.PaintControl(canvas.dc());
  int leftWhite = 0, rightWhite = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x)
      if (canvas.At(x, y) == RGB(255, 255, 255)) ++(x < 50 ? leftWhite : rightWhite);
  EXPECT_EQ(leftWhite, 0);
  EXPECT_GE(rightWhite, 8);
  meter.DestroyWindow();
}

}  // namespace
}  // namespace rx
