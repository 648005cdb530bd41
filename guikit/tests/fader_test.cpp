#include "guikit/controls/fader.h"
#include "guikit/controls/knob.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "guikit/framework/beauty_dialog.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class PageListener : public CQV_FaderListener {
 public:
  std::vector<int> pages, changes;
  bool allow = true;
  BOOL OnFaderPageQuery(CQV_Sender*, int) override { return allow ? TRUE : FALSE; }
  void OnFaderPage(CQV_Sender*, int step) override { pages.push_back(step); }
  void OnFaderChanged(CQV_Sender*, int value, BOOL) override { changes.push_back(value); }
};

// A fader in a plain top-level window that receives its notifications.
class FaderTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  // A 20 x 200 vertical (or 200 x 20 horizontal) fader with a 10 x 10 thumb.
  void Make(UINT flags, int maximum = 100, int pos = 0, int defaultValue = 0) {
    const RECT r = (flags & QVF_HORIZONTAL) ? RECT{10, 10, 210, 30} : RECT{10, 10, 30, 210};
    QVFaderInitData init;
    init.options = QVF_OPT_CREATE | QVF_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = r;
    init.flags = flags;
    init.maximum = maximum;
    init.position = pos;
    init.defaultValue = defaultValue;
    ASSERT_TRUE(fader_.InitFromData(&owner_, 100, &init));
    fader_.SetThumbSize(10, 10);
    fader_.AddListener(&listener_, 0);
    ui::testing::Pump();
  }
  POINT Thumb() {
    fader_.CalcTrack();
    const int p = fader_.ValueToPixel(fader_.GetPos());
    return (fader_.GetFlags() & QVF_HORIZONTAL) ? POINT{p, 10} : POINT{10, p};
  }
  std::vector<int> ScrollCodes(const MessageSpy& spy, UINT msg) {
    std::vector<int> codes;
    for (const MSG& m : spy.messages())
      if (m.message == msg) codes.push_back(LOWORD(m.wParam));
    return codes;
  }

  CWnd owner_;
  CQV_Fader fader_;
  PageListener listener_;
};

TEST_F(FaderTest, ValuesMapOntoTheTrackWithTheMaximumOnTopOrRight) {
  Make(0, 100);
  fader_.CalcTrack();
  EXPECT_EQ(fader_.TrackStart(), 5);
  EXPECT_EQ(fader_.TrackEnd(), 195);
  EXPECT_EQ(fader_.ValueToPixel(100), 5);
  EXPECT_EQ(fader_.ValueToPixel(0), 195);
  fader_.SetRange(7, 7, 7);
  EXPECT_EQ(fader_.ValueToPixel(7), fader_.TrackEnd()) << "an empty range maps to the track end";
}

TEST_F(FaderTest, TheWholeIntRangeMapsOntoTheTrackAndBack) {
  Make(0, 100, 0);
  constexpr int kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  fader_.SetRange(kLow, kHigh, 0);
  fader_.CalcTrack();
  EXPECT_EQ(fader_.ValueToPixel(kHigh), fader_.TrackStart());
  EXPECT_EQ(fader_.ValueToPixel(kLow), fader_.TrackEnd());
  EXPECT_NEAR(fader_.ValueToPixel(0), (fader_.TrackStart() + fader_.TrackEnd()) / 2, 1);
  const POINT thumb = Thumb();
  ui::testing::MouseDown(fader_.GetSafeHwnd(), thumb);
  ui::testing::MouseMove(fader_.GetSafeHwnd(), POINT{10, -100}, ui::testing::kLeft);
  EXPECT_EQ(fader_.GetPos(), kHigh);
  ui::testing::MouseMove(fader_.GetSafeHwnd(), POINT{10, 400}, ui::testing::kLeft);
  EXPECT_EQ(fader_.GetPos(), kLow);
  ui::testing::MouseUp(fader_.GetSafeHwnd(), POINT{10, 400});
}

TEST_F(FaderTest, FloatValuesOfFadersAndKnobsTruncateAndStayWithinTheIntRange) {
  Make(0, 100, 0);
  CQV_Knob knob;
  QVKnobInitData init;
  init.options = QVK_OPT_CREATE | QVK_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{40, 10, 80, 50};
  init.maximum = 100;
  ASSERT_TRUE(knob.InitFromData(&owner_, 7, &init));
  struct Case {
    float value;
    float want;
  } cases[] = {
      {2.9f, 2},
      {-2.9f, -2},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e30f, float(std::numeric_limits<int>::max())},
      {-1e30f, float(std::numeric_limits<int>::min())},
  };
  for (CIQV_ControlIdentification* control : {static_cast<CIQV_ControlIdentification*>(&fader_),
                                              static_cast<CIQV_ControlIdentification*>(&knob)}) {
    for (const Case& c : cases) {
      control->SetValue(c.value, 0, 0);
      EXPECT_EQ(control->GetValue(0, 0), c.want) << c.value;
    }
  }
}

TEST_F(FaderTest, RangeKeepsThePositionAndAnEqualPositionSendsNothing) {
  Make(0, 100, 80);
  fader_.SetRange(0, 50, 0);
  EXPECT_EQ(fader_.GetPos(), 80);
  MessageSpy spy(owner_.GetSafeHwnd());
  fader_.SetPosEx(50, TRUE, FALSE);  // clamped into the range: a change
  fader_.SetPosEx(50, TRUE, FALSE);
  ui::testing::Pump();
  EXPECT_EQ(spy.Count(WM_VSCROLL), 1);
  EXPECT_EQ(listener_.changes, std::vector<int>{50});
}

TEST_F(FaderTest, DraggingPastTheEndsReportsTheEndCodes) {
  struct Case {
    UINT flags;
    POINT beyondMax, beyondMin;
    int maxCode, minCode;
    UINT msg;
  } cases[] = {
      {0, POINT{10, -100}, POINT{10, 400}, 7, 6, WM_VSCROLL},
      {QVF_HORIZONTAL, POINT{400, 10}, POINT{-100, 10}, 7, 6, WM_HSCROLL},
  };
  for (const Case& c : cases) {
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(c.flags, 100, 50, 0);
    const POINT thumb = Thumb();
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::MouseDown(fader_.GetSafeHwnd(), thumb);
    ui::testing::MouseMove(fader_.GetSafeHwnd(), c.beyondMax, ui::testing::kLeft);
    EXPECT_EQ(fader_.GetPos(), 100);
    ui::testing::MouseMove(fader_.GetSafeHwnd(), c.beyondMin, ui::testing::kLeft);
    EXPECT_EQ(fader_.GetPos(), 0);
    ui::testing::MouseUp(fader_.GetSafeHwnd(), c.beyondMin);
    const std::vector<int> codes = ScrollCodes(spy, c.msg);
    ASSERT_EQ(codes.size(), 3u) << c.flags;
    EXPECT_EQ(codes[0], c.maxCode) << c.flags;
    EXPECT_EQ(codes[1], c.minCode) << c.flags;
    EXPECT_EQ(codes[2], SB_THUMBPOSITION) << c.flags;
  }
}

// Dragged exactly onto either end of its track the thumb is still being
// tracked there; the end codes are for a drag beyond the ends.
TEST_F(FaderTest, DraggingOntoTheEndsOfTheTrackIsStillTracking) {
  struct Case {
    UINT flags;
    UINT msg;
    int atStart, atEnd;  // the positions there
  } cases[] = {{0, WM_VSCROLL, 100, 0}, {QVF_HORIZONTAL, WM_HSCROLL, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(c.flags, 100, 50, 0);
    const POINT thumb = Thumb();
    const auto at = [&](int pixel) { return (c.flags & QVF_HORIZONTAL) ? POINT{pixel, thumb.y} : POINT{thumb.x, pixel}; };
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::MouseDown(fader_.GetSafeHwnd(), thumb);
    ui::testing::MouseMove(fader_.GetSafeHwnd(), at(fader_.TrackStart()), ui::testing::kLeft);
    EXPECT_EQ(fader_.GetPos(), c.atStart);
    ui::testing::MouseMove(fader_.GetSafeHwnd(), at(fader_.TrackEnd()), ui::testing::kLeft);
    EXPECT_EQ(fader_.GetPos(), c.atEnd);
    ui::testing::MouseUp(fader_.GetSafeHwnd(), at(fader_.TrackEnd()));
    EXPECT_EQ(ScrollCodes(spy, c.msg), (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION}));
  }
}

TEST_F(FaderTest, APressBesideTheThumbPagesAndAPressAcrossOnlyTellsListeners) {
  Make(QVF_HORIZONTAL, 100, 50, 0);
  fader_.SetThumbSize(10, 4);  // lower than the control: room above it
  const POINT thumb = Thumb();
  ui::testing::Click(fader_.GetSafeHwnd(), POINT{thumb.x + 40, 10});
  EXPECT_EQ(fader_.GetPos(), 60);
  ui::testing::Advance(1000);  // apart in time: no double-click
  ui::testing::Click(fader_.GetSafeHwnd(), POINT{Thumb().x, 1});
  EXPECT_EQ(fader_.GetPos(), 60) << "across the track: no step";
  EXPECT_EQ(listener_.pages, (std::vector<int>{10, 10}));
  listener_.allow = false;
  ui::testing::Advance(1000);
  ui::testing::Click(fader_.GetSafeHwnd(), POINT{Thumb().x - 40, 10});
  EXPECT_EQ(fader_.GetPos(), 60) << "vetoed";
  EXPECT_EQ(listener_.pages.back(), -10);
}

// A press on the thumb starts a drag and pages nothing; a press beyond
// half the thumb's size from its pixel pages toward that side (up is the
// maximum of a vertical fader); one between the two bounds but off the
// thumb only tells the listeners. A thumb thinner than 7 pixels along the
// track is hit 3 pixels wider on both sides. Offsets are from the thumb's
// pixel along the track, at each edge of each zone, on the thumb's line
// and beside it across the track.
TEST_F(FaderTest, APressOnTheThumbOrBesideItAtEachEdgeOfItsZones) {
  struct Case {
    UINT flags;
    int thumb;  // along the track
    int offset;
    bool across;  // off the thumb across the track
    int want;
    std::vector<int> pages;
  };
  const std::vector<Case> cases = {
      {QVF_HORIZONTAL, 10, -6, false, 40, {-10}},
      {QVF_HORIZONTAL, 10, -5, false, 50, {}},
      {QVF_HORIZONTAL, 10, 4, false, 50, {}},
      {QVF_HORIZONTAL, 10, 5, false, 50, {10}},  // off the thumb, not past its half
      {QVF_HORIZONTAL, 10, 6, false, 60, {10}},
      {QVF_HORIZONTAL, 7, -4, false, 40, {-10}},
      {QVF_HORIZONTAL, 7, -3, false, 50, {}},
      {QVF_HORIZONTAL, 7, 3, false, 50, {}},
      {QVF_HORIZONTAL, 7, 4, false, 60, {10}},
      {QVF_HORIZONTAL, 6, -7, false, 40, {-10}},
      {QVF_HORIZONTAL, 6, -6, false, 50, {}},  // thin: 3 more each side
      {QVF_HORIZONTAL, 6, 5, false, 50, {}},
      {QVF_HORIZONTAL, 6, 6, false, 60, {10}},
      {0, 10, -6, false, 60, {10}},
      {0, 10, -5, false, 50, {}},
      {0, 10, 4, false, 50, {}},
      {0, 10, 5, false, 50, {10}},
      {0, 10, 6, false, 40, {-10}},
      {0, 7, -4, false, 60, {10}},
      {0, 7, -3, false, 50, {}},
      {0, 7, 3, false, 50, {}},
      {0, 7, 4, false, 40, {-10}},
      {0, 6, -7, false, 60, {10}},
      {0, 6, -6, false, 50, {}},
      {0, 6, 5, false, 50, {}},
      {0, 6, 6, false, 40, {-10}},
      {QVF_HORIZONTAL, 10, -6, true, 40, {-10}},
      {QVF_HORIZONTAL, 10, -5, true, 50, {10}},
      {QVF_HORIZONTAL, 10, 5, true, 50, {10}},
      {QVF_HORIZONTAL, 10, 6, true, 60, {10}},
      {0, 10, -6, true, 60, {10}},
      {0, 10, -5, true, 50, {10}},
      {0, 10, 5, true, 50, {10}},
      {0, 10, 6, true, 40, {-10}},
  };
  for (const Case& c : cases) {
    const bool horizontal = (c.flags & QVF_HORIZONTAL) != 0;
    SCOPED_TRACE(testing::Message() << (horizontal ? "horizontal" : "vertical") << ", thumb " << c.thumb
                                    << ", offset " << c.offset
                                    << (c.across ? ", across" : ""));
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(c.flags, 100, 50, 0);
    if (horizontal)
      fader_.SetThumbSize(c.thumb, 10);
    else
      fader_.SetThumbSize(10, c.thumb);
    listener_.pages.clear();
    POINT at = Thumb();
    (horizontal ? at.x : at.y) += c.offset;
    if (c.across) (horizontal ? at.y : at.x) = 1;
    ui::testing::Advance(1000);
    ui::testing::Click(fader_.GetSafeHwnd(), at);
    EXPECT_EQ(fader_.GetPos(), c.want);
    EXPECT_EQ(listener_.pages, c.pages);
  }
}

// Each press and release tells the owner dialog (1 and 3, with the id),
// on the thumb and beside it, unless the fader sends it no messages.
TEST_F(FaderTest, PressAndReleaseTellTheOwnerUnlessMessagesAreOff) {
  for (const UINT flags : {UINT(QVF_HORIZONTAL), UINT(QVF_HORIZONTAL | QVF_DISABLE_MESSAGES)}) {
    SCOPED_TRACE(flags);
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(flags, 100, 50, 0);
    MessageSpy spy(owner_.GetSafeHwnd());
    ui::testing::Click(fader_.GetSafeHwnd(), Thumb());
    ui::testing::Advance(1000);
    ui::testing::Click(fader_.GetSafeHwnd(), POINT{Thumb().x + 40, 10});
    ui::testing::Pump();
    std::vector<std::pair<WPARAM, LPARAM>> told;
    for (const MSG& m : spy.messages())
      if (m.message == WM_QVGUI_CTRLBUTTON) told.emplace_back(m.wParam, m.lParam);
    using Told = std::vector<std::pair<WPARAM, LPARAM>>;
    const Told want = (flags & QVF_DISABLE_MESSAGES) ? Told{} : Told{{1, 100}, {3, 100}, {1, 100}, {3, 100}};
    EXPECT_EQ(told, want);
  }
}

// With its flag the fader answers the trackbar's messages: position,
// range ends and page size read back, a new position (clamped, and told
// to the owner, unlike the platform's trackbar), a new signed range and a
// new page set; without it none of them is answered or changes anything.
TEST_F(FaderTest, TrackbarMessagesAreAnsweredOnlyWithTheirFlag) {
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted" : "not accepted");
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(QVF_HORIZONTAL | (accepted ? UINT(QVF_ACCEPT_TBMESSAGES) : 0u), 100, 30, 0);
    const HWND h = fader_.GetSafeHwnd();
    auto answer = [&](UINT msg, LPARAM lParam = 0) { return ::SendMessage(h, msg, 0, lParam); };
    EXPECT_EQ(answer(TBM_GETPOS), accepted ? 30 : 0);
    EXPECT_EQ(answer(TBM_GETRANGEMIN), 0);
    EXPECT_EQ(answer(TBM_GETRANGEMAX), accepted ? 100 : 0);
    EXPECT_EQ(answer(TBM_GETPAGESIZE), accepted ? 10 : 0);
    EXPECT_EQ(answer(TBM_SETRANGE, MAKELPARAM(WORD(short(-20)), 50)), accepted ? 1 : 0);
    EXPECT_EQ(answer(TBM_GETRANGEMIN), accepted ? -20 : 0);
    EXPECT_EQ(answer(TBM_GETRANGEMAX), accepted ? 50 : 0);
    MessageSpy spy(owner_.GetSafeHwnd());
    EXPECT_EQ(answer(TBM_SETPOS, 70), accepted ? 1 : 0);
    ui::testing::Pump();
    EXPECT_EQ(fader_.GetPos(), accepted ? 50 : 30) << "clamped into the new range";
    if (accepted) {
      const std::vector<int> codes = ScrollCodes(spy, WM_HSCROLL);
      ASSERT_EQ(codes.size(), 1u);
      EXPECT_EQ(codes[0], SB_THUMBPOSITION);
      EXPECT_EQ(HIWORD(spy.Last(WM_HSCROLL)->wParam), 50);
    } else {
      EXPECT_EQ(spy.Count(WM_HSCROLL), 0);
    }
    EXPECT_EQ(answer(TBM_SETPAGESIZE, 7), accepted ? 1 : 0);
    EXPECT_EQ(answer(TBM_GETPAGESIZE), accepted ? 7 : 0);
    EXPECT_EQ(fader_.SetPageSize(10), accepted ? 7 : 10);
  }
}

// A default value is taken from the minimum to the maximum, ends included;
// a range needs its minimum below its maximum.
TEST_F(FaderTest, ADefaultInsideTheRangeEndsIncludedAndARangeThatRises) {
  Make(QVF_HORIZONTAL, 100, 50, 20);
  ASSERT_TRUE(fader_.SetMinMax(10, 90));
  const struct {
    int value;
    BOOL taken;
  } defaults[] = {{9, FALSE}, {10, TRUE}, {90, TRUE}, {91, FALSE}};
  for (const auto& d : defaults) {
    const int before = fader_.GetDefaultValue();
    EXPECT_EQ(fader_.SetDefaultValue(d.value), d.taken) << d.value;
    EXPECT_EQ(fader_.GetDefaultValue(), d.taken ? d.value : before) << d.value;
  }
  const struct {
    int minimum, maximum;
    BOOL taken;
  } ranges[] = {{40, 40, FALSE}, {41, 40, FALSE}, {40, 41, TRUE}};
  for (const auto& r : ranges) {
    ASSERT_TRUE(fader_.SetMinMax(10, 90));
    EXPECT_EQ(fader_.SetMinMax(r.minimum, r.maximum), r.taken) << r.minimum << ".." << r.maximum;
    EXPECT_EQ(fader_.GetMin(), r.taken ? r.minimum : 10);
    EXPECT_EQ(fader_.GetMax(), r.taken ? r.maximum : 90);
  }
}

TEST_F(FaderTest, WheelStepsTenWhateverTheDelta) {
  Make(0, 100, 50);
  fader_.SendMessage(WM_QVGUI_MOUSEWHEEL, MAKEWPARAM(360, 0), 0);
  EXPECT_EQ(fader_.GetPos(), 60);
  fader_.SendMessage(WM_QVGUI_MOUSEWHEEL, MAKEWPARAM(WORD(-1), 0), 0);
  EXPECT_EQ(fader_.GetPos(), 50);
}

// Both kinds of fader in each direction: the thumb dragged along the track
// toward the maximum (up, or right) and toward the minimum lands on the
// value under it; a move across the track changes nothing; the wheel steps
// up and down, with Shift by one, and holds at the ends.
TEST_F(FaderTest, EveryDirectionOfDragAndWheelOnBothKindsOfFader) {
  struct Case {
    const char* name;
    UINT flags;
    int from;
    int toValue;  // the drag ends over this value's pixel; -1: across, -2: the wheel
    int wheel, mods;
    int want;
  };
  using ui::testing::kNone;
  using ui::testing::kShift;
  const Case cases[] = {
      {"vertical, up", 0, 50, 70, 0, kNone, 70},
      {"vertical, down", 0, 50, 20, 0, kNone, 20},
      {"horizontal, right", QVF_HORIZONTAL, 50, 80, 0, kNone, 80},
      {"horizontal, left", QVF_HORIZONTAL, 50, 10, 0, kNone, 10},
      {"vertical, across", 0, 50, -1, 0, kNone, 50},
      {"horizontal, across", QVF_HORIZONTAL, 50, -1, 0, kNone, 50},
      {"vertical, wheel up", 0, 50, -2, 120, kNone, 60},
      {"vertical, wheel down", 0, 50, -2, -120, kNone, 40},
      {"horizontal, wheel up with Shift", QVF_HORIZONTAL, 50, -2, 120, kShift, 51},
      {"horizontal, wheel down with Shift", QVF_HORIZONTAL, 50, -2, -120, kShift, 49},
      {"wheel up at the top", 0, 95, -2, 120, kNone, 100},
      {"wheel down at the bottom", QVF_HORIZONTAL, 4, -2, -120, kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(c.flags, 100, c.from, 0);
    const HWND h = fader_.GetSafeHwnd();
    const bool horizontal = (c.flags & QVF_HORIZONTAL) != 0;
    if (c.toValue == -2) {
      // The keys held are those of the last input, as the wheel's own.
      ui::testing::MouseMove(h, POINT{1, 1}, 0, c.mods);
      fader_.SendMessage(WM_QVGUI_MOUSEWHEEL, MAKEWPARAM(WORD(short(c.wheel)), 0), 0);
    } else {
      const POINT thumb = Thumb();
      POINT to = thumb;
      if (c.toValue == -1) {
        (horizontal ? to.y : to.x) += 30;
      } else {
        fader_.CalcTrack();
        (horizontal ? to.x : to.y) = fader_.ValueToPixel(c.toValue);
      }
      ui::testing::MouseDown(h, thumb);
      ui::testing::MouseMove(h, to, ui::testing::kLeft);
      ui::testing::MouseUp(h, to);
    }
    EXPECT_EQ(fader_.GetPos(), c.want);
  }
}

// The small control is a framed bar 10 high in its five colours: the fill
// up to the value's pixel (its own colour at the default), the rest after
// it, a mark of the frame colour at the pixel off the default, and the
// zero colour for the frame at the start with its flag.
TEST_F(FaderTest, TheSmallControlPaintsItsBarInItsFiveColours) {
  const COLORREF fill = RGB(0, 150, 0), atDefault = RGB(0, 0, 150), frame = RGB(60, 60, 60), zero = RGB(230, 0, 0),
                 rest = RGB(200, 200, 200);
  struct Case {
    const char* what;
    UINT flags;  // beside horizontal and small
    int pos;
    int maximum = 100;
  } cases[] = {{"off the default", 0, 50},
               {"at the default", 0, 30},
               {"at zero", 0, 0},
               {"at zero with the zero colour", QVF_HILITE_ZERO, 0},
               {"one pixel in with the zero colour", QVF_HILITE_ZERO, 1, 200},
               {"two pixels in: the frame colour again", QVF_HILITE_ZERO, 2, 200},
               {"at the maximum", 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(QVF_HORIZONTAL | QVF_SMALLCONTROL | c.flags, c.maximum, c.pos, 30);
    const COLORREF colours[] = {fill, atDefault, frame, zero, rest};
    for (int i = 0; i < 5; ++i) fader_.SetColor(i, colours[i]);
    RECT client{};
    fader_.GetClientRect(&client);
    ASSERT_EQ(client.bottom, 10) << "a small control is 10 high";
    ASSERT_EQ(client.right, 200);
    fader_.CalcTrack();
    const int px = fader_.ValueToPixel(c.pos);
    fader_.Invalidate(TRUE);
    const QImage shot = ui::testing::Snapshot(fader_.GetSafeHwnd());
    auto at = [&](int x, int y) { return ui::testing::PixelAt(shot, x, y); };
    ASSERT_EQ(px, c.pos * 200 / c.maximum);
    const COLORREF border = (c.flags & QVF_HILITE_ZERO) && px <= 1 ? zero : frame;
    EXPECT_EQ(at(0, 5), border);
    EXPECT_EQ(at(199, 5), border);
    EXPECT_EQ(at(100, 0), border);
    EXPECT_EQ(at(100, 9), border);
    const COLORREF bar = c.pos == 30 ? atDefault : fill;
    const int end = std::clamp(px, 1, 199);  // the bar stays inside the frame
    if (end > 1) {
      EXPECT_EQ(at(1, 5), bar);
      EXPECT_EQ(at(end - 1, 5), bar);
    }
    if (px > 0 && px < 198) {
      EXPECT_EQ(at(px, 5), c.pos == 30 ? rest : frame) << "the mark at " << px;
      EXPECT_EQ(at(px + 1, 5), rest);
      EXPECT_EQ(at(198, 5), rest);
    }
    if (px == 0) {
      EXPECT_EQ(at(1, 5), rest);
    }
  }
}

// A picture's section may reach each edge of its source and no further;
// a refused one keeps the slot as it was. Colours have five places.
TEST_F(FaderTest, PictureSectionsReachEachEdgeAndColoursHaveFivePlaces) {
  Make(0);
  CQV_DIB source;
  ASSERT_TRUE(source.Create(12, 8, 24));
  source.FillRect(RECT{0, 0, 12, 8}, RGB(1, 2, 3));
  struct Case {
    RECT section;
    bool taken;
  } cases[] = {{{0, 0, 12, 8}, true},  {{-1, 0, 12, 8}, false}, {{0, -1, 12, 8}, false},
               {{0, 0, 13, 8}, false}, {{0, 0, 12, 9}, false},  {{11, 7, 12, 8}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.section.left) + "," + std::to_string(c.section.top) + "," +
                 std::to_string(c.section.right) + "," + std::to_string(c.section.bottom));
    const RECT first{2, 2, 6, 5};
    ASSERT_TRUE(fader_.SetBitmap(QVF_SLOT_BACKGROUND, &source, &first));
    EXPECT_EQ(fader_.SetBitmap(QVF_SLOT_BACKGROUND, &source, &c.section), c.taken ? TRUE : FALSE);
    const CQV_DIB* got = fader_.Bitmap(QVF_SLOT_BACKGROUND);
    ASSERT_NE(got, nullptr);
    const RECT want = c.taken ? c.section : first;
    EXPECT_EQ(got->Width(), want.right - want.left);
    EXPECT_EQ(got->Height(), want.bottom - want.top);
  }
  EXPECT_FALSE(fader_.SetBitmap(QVF_SLOT_COUNT, &source, &cases[0].section));
  EXPECT_FALSE(fader_.SetBitmap(-1, &source, &cases[0].section));
  EXPECT_EQ(fader_.Bitmap(QVF_SLOT_COUNT), nullptr);
  EXPECT_NE(fader_.Bitmap(QVF_SLOT_COUNT - 1), nullptr);
  struct Colour {
    int index;
    bool kept;
  } colours[] = {{-1, false}, {0, true}, {4, true}, {5, false}};
  for (const Colour& c : colours) {
    const COLORREF before = fader_.SetColor(c.index, RGB(7, 8, 9));
    EXPECT_EQ(before == COLORREF(-1), !c.kept) << c.index;
    EXPECT_EQ(fader_.SetColor(c.index, COLORREF(-1)), c.kept ? RGB(7, 8, 9) : COLORREF(-1)) << c.index;
  }
}

// A new fader's five bar colours, read without a change, its generic
// drawing and the numbers of the generic modes.
TEST_F(FaderTest, ANewFaderHasItsFiveBarColours) {
  CQV_Fader fresh;
  const COLORREF want[5] = {RGB(13, 13, 128), RGB(50, 50, 50), RGB(50, 50, 50), RGB(240, 13, 13),
                            RGB(190, 190, 190)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fresh.SetColor(i, COLORREF(-1)), want[i]) << "colour " << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fresh.SetColor(i, COLORREF(-1)), want[i]) << "unchanged " << i;
  // The background's generic drawing starts horizontal with 10-pixel ends.
  EXPECT_EQ(fresh.GenericMode(), 3);
  const RECT& m = fresh.GenericMargins();
  EXPECT_EQ(m.left, 10);
  EXPECT_EQ(m.top, 0);
  EXPECT_EQ(m.right, 10);
  EXPECT_EQ(m.bottom, 0);
  const struct {
    int value, number;
  } modes[] = {{QVF_GENERIC_NONE, 0},     {QVF_GENERIC_VERTICAL, 1}, {QVF_GENERIC_VDEFAULT, 2},
               {QVF_GENERIC_HORIZONTAL, 3}, {QVF_GENERIC_GENERATE, 4}, {QVF_GENERIC_GENERATETILED, 5}};
  for (const auto& g : modes) EXPECT_EQ(g.value, g.number);
}

// A fader one pixel thin, across or along, still paints its background.
TEST_F(FaderTest, AFaderOnePixelThinStillPaints) {
  CQV_DIB red;
  ASSERT_TRUE(red.Create(4, 4, 24));
  red.FillRect(RECT{0, 0, 4, 4}, RGB(220, 0, 0));
  const RECT whole{0, 0, 4, 4};
  struct Case {
    UINT flags;
    int w, h;
  } cases[] = {{QVF_HORIZONTAL, 200, 1}, {0, 1, 200}, {0, 1, 1}, {QVF_HORIZONTAL, 2, 2}};
  for (const Case& c : cases) {
    CQV_Fader fader;
    QVFaderInitData init;
    init.options = QVF_OPT_CREATE | QVF_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 10 + c.w, 10 + c.h};
    init.flags = c.flags;
    init.maximum = 100;
    ASSERT_TRUE(fader.InitFromData(&owner_, 101, &init));
    ASSERT_TRUE(fader.SetBitmap(QVF_SLOT_BACKGROUND, &red, &whole));
    const QImage shot = ui::testing::Snapshot(fader.GetSafeHwnd());
    ASSERT_EQ(shot.width(), c.w);
    ASSERT_EQ(shot.height(), c.h);
    EXPECT_EQ(ui::testing::PixelAt(shot, c.w - 1, c.h - 1), RGB(220, 0, 0)) << c.w << " x " << c.h;
    fader.DestroyWindow();
  }
}

// The system look: the button face with a groove of two lines along the
// track through the middle, the shadow first and the highlight one pixel
// below it (or right of it), from the track's start to its end.
TEST_F(FaderTest, TheSystemLookDrawsItsGrooveThroughTheMiddle) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW),
                 light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  ASSERT_NE(shadow, face);
  ASSERT_NE(light, face);
  for (const UINT flags : {UINT(QVF_HORIZONTAL), 0u}) {
    SCOPED_TRACE(flags);
    const bool horizontal = flags != 0;
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(flags | QVF_WINDOWSBKG, 100, 50, 50);  // at the default: no thumb picture shows
    fader_.CalcTrack();
    const QImage shot = ui::testing::Snapshot(fader_.GetSafeHwnd());
    // (along, across): along the track from its start, across from 0.
    auto at = [&](int along, int across) {
      return horizontal ? ui::testing::PixelAt(shot, along, across) : ui::testing::PixelAt(shot, across, along);
    };
    const int start = 5, end = 195;  // the 10-pixel thumb's halves inside the 200 pixels
    for (const int along : {start, 100, end - 1}) {
      SCOPED_TRACE(along);
      EXPECT_EQ(at(along, 9), face);
      EXPECT_EQ(at(along, 10), shadow);
      EXPECT_EQ(at(along, 11), light);
      EXPECT_EQ(at(along, 12), face);
    }
    EXPECT_EQ(at(start - 1, 10), face) << "before the track";
    EXPECT_EQ(at(end, 10), face) << "after the track";
  }
}

TEST_F(FaderTest, DoubleClickTogglesBetweenDefaultAndTheLastOtherValue) {
  Make(0, 100, 30, 70);
  ui::testing::DoubleClick(fader_.GetSafeHwnd(), Thumb());
  EXPECT_EQ(fader_.GetPos(), 70);
  ui::testing::DoubleClick(fader_.GetSafeHwnd(), Thumb());
  EXPECT_EQ(fader_.GetPos(), 30);
}

TEST_F(FaderTest, AnInertFaderArrivesAndFallsSilent) {
  Make(QVF_INERT_FADER, 100, 50, 0);
  const POINT thumb = Thumb();
  ui::testing::MouseDown(fader_.GetSafeHwnd(), thumb);
  // 4 pixels up on a 190-pixel track for 100 units: a target two units away.
  ui::testing::MouseMove(fader_.GetSafeHwnd(), POINT{thumb.x, thumb.y - 4}, ui::testing::kLeft);
  ui::testing::MouseUp(fader_.GetSafeHwnd(), POINT{thumb.x, thumb.y - 4});
  ui::testing::Advance(30 * 20);
  EXPECT_EQ(fader_.GetPos(), 52);
  MessageSpy spy(owner_.GetSafeHwnd());
  ui::testing::Advance(30 * 10);
  EXPECT_EQ(spy.Count(WM_VSCROLL), 0) << "no notifications once it has arrived";
}


// An inert fader goes a tenth of the way at each 30 ms tick and its last
// units one at a time, down as well as up, and then stays.
TEST_F(FaderTest, AnInertFaderTakesItsLastUnitsOneAtATimeBothWays) {
  const struct Case {
    int dy;
    std::vector<int> positions;  // after each tick
  } cases[] = {{-6, {51, 52, 53, 53, 53}}, {6, {49, 48, 47, 46, 46}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    Make(QVF_INERT_FADER, 100, 50, 0);
    const POINT thumb = Thumb();
    const POINT to{thumb.x, thumb.y + c.dy};
    ui::testing::MouseDown(fader_.GetSafeHwnd(), thumb);
    ui::testing::MouseMove(fader_.GetSafeHwnd(), to, ui::testing::kLeft);
    ui::testing::MouseUp(fader_.GetSafeHwnd(), to);
    std::vector<int> seen;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      ui::testing::Advance(30);
      seen.push_back(fader_.GetPos());
    }
    EXPECT_EQ(seen, c.positions);
  }
}

// The inert fader moves on timer 1639 every 30 ms; set up again without the
// flag, it stops it.
TEST_F(FaderTest, TheInertFaderTicksOnItsOwnTimerAndStopsWithoutTheFlag) {
  Make(QVF_INERT_FADER, 100, 50, 0);
  guikit_test::ExpectTicksEvery(fader_.GetSafeHwnd(), 1639, 30);
  fader_.Setup(100, 100, 0, 50, &owner_, 0, 0);
  MessageSpy spy(fader_.GetSafeHwnd());
  ui::testing::Advance(100);
  EXPECT_EQ(spy.Count(WM_TIMER), 0);
}


// Every listener hears only what its mask admits, with the fader's id in the
// sender; the first refusal of a page step ends the question, and the page
// itself is still told to everyone.
class Ear : public CQV_FaderListener {
 public:
  std::vector<std::string> heard;
  std::vector<intptr_t> ids;
  bool allow = true;
  int asked = 0;
  void Note(CQV_Sender* s, const char* what) {
    heard.push_back(what);
    ids.push_back(reinterpret_cast<intptr_t>(s->Context()));
  }
  void OnFaderChanged(CQV_Sender* s, int, BOOL) override { Note(s, "changed"); }
  void OnFaderKeyDown(CQV_Sender* s, UINT, UINT, UINT) override { Note(s, "keydown"); }
  void OnFaderKeyUp(CQV_Sender* s, UINT, UINT, UINT) override { Note(s, "keyup"); }
  void OnFaderButton(CQV_Sender* s, int how, int) override { Note(s, how == 1 ? "press" : "release"); }
  BOOL OnFaderPageQuery(CQV_Sender*, int) override {
    ++asked;
    return allow ? TRUE : FALSE;
  }
  void OnFaderPage(CQV_Sender* s, int) override { Note(s, "page"); }
};

TEST_F(FaderTest, ListenersHearWhatTheirMasksAdmitAndTheFirstRefusalEndsAPageQuestion) {
  Make(QVF_HORIZONTAL | QVF_INPUT_NOTIFICATION, 100, 50, 0);
  fader_.RemoveListener(&listener_);
  struct Case {
    UINT mask;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases = {
      {0x4 | 0x8, {"keydown", "keyup"}},
      {0x10, {"press", "release", "press", "release"}},  // on the thumb, then beside it
      {0x80, {"page"}},
      {0x40, {}},  // asked about the step, told nothing
  };
  std::vector<Ear> ears(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) fader_.AddListener(&ears[i], cases[i].mask);
  Ear all;
  fader_.AddListener(&all, 0);
  ears[3].allow = false;  // the fourth refuses: the fifth is never asked
  const HWND h = fader_.GetSafeHwnd();
  ::SendMessage(h, WM_KEYDOWN, 'A', 1);
  ::SendMessage(h, WM_KEYUP, 'A', 1 | (3u << 30));
  ui::testing::Click(h, Thumb());
  ui::testing::Advance(1000);
  ui::testing::Click(h, POINT{Thumb().x + 40, 10});
  EXPECT_EQ(fader_.GetPos(), 50) << "the step was refused";
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ears[i].heard, cases[i].heard) << "mask " << cases[i].mask;
    for (intptr_t id : ears[i].ids) EXPECT_EQ(id, 100);
  }
  EXPECT_EQ(ears[3].asked, 1);
  EXPECT_EQ(all.asked, 0) << "the walk ended at the refusal";
  for (const char* what : {"keydown", "keyup", "press", "release", "page"})
    EXPECT_NE(std::find(all.heard.begin(), all.heard.end(), what), all.heard.end()) << what;
  for (Ear& ear : ears) fader_.RemoveListener(&ear);  // the fader outlives them
  fader_.RemoveListener(&all);
}


// With key notification a held key's repeats (previous-state bit) are
// dropped whole; a first press reaches the parent with the repeat count low
// and the key flags high, and the listeners.
TEST_F(FaderTest, KeyNotificationDropsRepeatsAndPassesFirstPresses) {
  Make(QVF_HORIZONTAL | QVF_INPUT_NOTIFICATION, 100, 50, 0);
  Ear ear;
  fader_.AddListener(&ear, 0x4);
  const HWND h = fader_.GetSafeHwnd();
  {
    MessageSpy spy(owner_.GetSafeHwnd());
    ::SendMessage(h, WM_KEYDOWN, 'A', MAKELPARAM(2, 0x4000 | 0x1E));
    EXPECT_EQ(spy.Count(WM_KEYDOWN), 0) << "a repeat";
    EXPECT_TRUE(ear.heard.empty());
  }
  {
    MessageSpy spy(owner_.GetSafeHwnd());
    ::SendMessage(h, WM_KEYDOWN, 'A', MAKELPARAM(1, 0x1E));
    ASSERT_GE(spy.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(spy.Last(WM_KEYDOWN)->lParam, MAKELPARAM(1, 0x1E));
    EXPECT_EQ(ear.heard, std::vector<std::string>{"keydown"});
  }
  fader_.RemoveListener(&ear);
}

// The mark of the default is centred on the default's pixel along the
// track, either way: a mark ten pixels long covers the five pixels before
// it and the four after, and no more; across the track it is centred too.
TEST_F(FaderTest, TheDefaultMarkIsCentredOnTheDefaultEitherWay) {
  const COLORREF back = RGB(200, 0, 0), mark = RGB(0, 200, 0), thumb = RGB(0, 0, 200);
  CQV_DIB source;
  ASSERT_TRUE(source.Create(30, 10, 24));
  source.FillRect(RECT{0, 0, 10, 10}, back);
  source.FillRect(RECT{10, 0, 20, 10}, mark);
  source.FillRect(RECT{20, 0, 30, 10}, thumb);
  for (const UINT flags : {0u, UINT(QVF_HORIZONTAL)}) {
    SCOPED_TRACE(flags);
    if (fader_.GetSafeHwnd()) fader_.DestroyWindow();
    QVFaderInitData init;
    init.options = QVF_OPT_CREATE | QVF_OPT_INIT | QVF_OPT_BKGDIB | QVF_OPT_BKGDEF | QVF_OPT_THUMBDIB;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = (flags & QVF_HORIZONTAL) ? RECT{10, 10, 210, 30} : RECT{10, 10, 30, 210};
    init.flags = flags;
    init.maximum = 100;
    init.defaultValue = 50;
    init.position = 10;
    init.background = QVFaderPicture{&source, RECT{0, 0, 10, 10}};
    init.defaultMark = QVFaderPicture{&source, RECT{10, 0, 20, 10}};
    init.thumb = QVFaderPicture{&source, RECT{20, 0, 30, 10}};
    ASSERT_TRUE(fader_.InitFromData(&owner_, 100, &init));
    fader_.CalcTrack();
    fader_.Invalidate(TRUE);
    const QImage shot = ui::testing::Snapshot(fader_.GetSafeHwnd());
    const int at = fader_.ValueToPixel(50);
    const auto along = [&](int p, int across = 10) {
      return (flags & QVF_HORIZONTAL) ? ui::testing::PixelAt(shot, p, across) : ui::testing::PixelAt(shot, across, p);
    };
    EXPECT_EQ(along(at - 6), back);
    EXPECT_EQ(along(at - 5), mark);
    EXPECT_EQ(along(at + 4), mark);
    EXPECT_EQ(along(at + 5), back);
    // Across the track it is centred in the fader's 20 pixels.
    EXPECT_EQ(along(at, 4), back);
    EXPECT_EQ(along(at, 5), mark);
    EXPECT_EQ(along(at, 14), mark);
    EXPECT_EQ(along(at, 15), back);
  }
}

// The picture options of the init record fill the slots numbered 0, 1, 2,
// 3 and 5 (4 is left spare), and each number selects what is painted: the
// background from 0, the mark at the default from 1, the thumb from 2, the
// thumb at the default from 3, the disabled thumb from 5. A caller that
// sets a slot by its number sees that picture in that place.
TEST_F(FaderTest, EachPictureSlotNumberHoldsAndPaintsItsOwnPicture) {
  const COLORREF colours[6] = {RGB(200, 0, 0),   RGB(0, 200, 0),   RGB(0, 0, 200),
                               RGB(200, 200, 0), RGB(0, 200, 200), RGB(90, 40, 140)};
  CQV_DIB source;
  ASSERT_TRUE(source.Create(60, 10, 24));
  for (int i = 0; i < 6; ++i) source.FillRect(RECT{10 * i, 0, 10 * i + 10, 10}, colours[i]);
  auto part = [&](int i) { return QVFaderPicture{&source, RECT{10 * i, 0, 10 * i + 10, 10}}; };

  QVFaderInitData init;
  init.options = QVF_OPT_CREATE | QVF_OPT_INIT | QVF_OPT_BKGDIB | QVF_OPT_BKGDEF | QVF_OPT_THUMBDIB |
                 QVF_OPT_THUMBDEF | QVF_OPT_THUMBDIS;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 30, 210};
  init.maximum = 100;
  init.defaultValue = 50;
  init.position = 20;
  init.background = part(0);
  init.defaultMark = part(1);
  init.thumb = part(2);
  init.thumbAtDefault = part(3);
  init.thumbDisabled = part(5);
  ASSERT_TRUE(fader_.InitFromData(&owner_, 100, &init));

  struct Slot {
    int number;  // as the init steps name it
    int picture;  // the part of the source it holds, -1 none
  } held[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {5, 5}};
  for (const Slot& s : held) {
    SCOPED_TRACE("slot " + std::to_string(s.number));
    const CQV_DIB* got = fader_.Bitmap(s.number);
    ASSERT_NE(got, nullptr);
    if (s.picture < 0) {
      EXPECT_TRUE(got->IsEmpty());
      continue;
    }
    ASSERT_EQ(got->Width(), 10);
    EXPECT_EQ(got->GetPixel(5, 5), colours[s.picture]);
  }
  struct Named {
    int value, number;
  } named[] = {{QVF_SLOT_BACKGROUND, 0}, {QVF_SLOT_DEFAULTMARK, 1}, {QVF_SLOT_THUMB, 2},
               {QVF_SLOT_THUMBDEF, 3},   {QVF_SLOT_SPARE, 4},       {QVF_SLOT_THUMBDIS, 5},
               {QVF_SLOT_COUNT, 6}};
  for (const Named& n : named) EXPECT_EQ(n.value, n.number);

  auto paint = [&](int pos, bool enabled) {
    fader_.SetPosition(pos);
    fader_.EnableUserInput(enabled ? TRUE : FALSE, FALSE);
    fader_.Invalidate(TRUE);
    return ui::testing::Snapshot(fader_.GetSafeHwnd());
  };
  fader_.CalcTrack();
  const int atThumb = fader_.ValueToPixel(20), atDefault = fader_.ValueToPixel(50);
  ASSERT_GT(atDefault - atThumb > 0 ? atDefault - atThumb : atThumb - atDefault, 12) << "mark and thumb apart";
  struct Shown {
    const char* what;
    int pos;
    bool enabled;
    int thumb;  // the part painted on the thumb's centre
  } shown[] = {{"off the default", 20, true, 2},
               {"at the default", 50, true, 3},
               {"disabled off the default", 20, false, 5},
               {"disabled at the default", 50, false, 5}};
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.what);
    const QImage shot = paint(s.pos, s.enabled);
    EXPECT_EQ(ui::testing::PixelAt(shot, 10, fader_.ValueToPixel(s.pos)), colours[s.thumb]);
    EXPECT_EQ(ui::testing::PixelAt(shot, 1, 100), colours[0]) << "the background";
    EXPECT_EQ(ui::testing::PixelAt(shot, 1, 5), colours[0]) << "the background";
    if (s.pos != 50) {
      EXPECT_EQ(ui::testing::PixelAt(shot, 10, atDefault), colours[1]) << "the mark";
    }
  }

  // Set by number, the thumb at the default takes the new picture; the
  // spare slot changes nothing that is painted.
  CQV_DIB other;
  ASSERT_TRUE(other.Create(10, 10, 24));
  other.FillRect(RECT{0, 0, 10, 10}, RGB(250, 120, 20));
  const RECT whole{0, 0, 10, 10};
  ASSERT_TRUE(fader_.SetBitmap(4, &other, &whole));
  EXPECT_EQ(ui::testing::PixelAt(paint(50, true), 10, atDefault), colours[3]);
  EXPECT_EQ(ui::testing::PixelAt(paint(20, true), 10, atThumb), colours[2]);
  ASSERT_TRUE(fader_.SetBitmap(3, &other, &whole));
  EXPECT_EQ(ui::testing::PixelAt(paint(50, true), 10, atDefault), RGB(250, 120, 20));
  EXPECT_EQ(ui::testing::PixelAt(paint(20, true), 10, atThumb), colours[2]);
  ASSERT_TRUE(fader_.SetBitmap(5, &other, &whole));
  EXPECT_EQ(ui::testing::PixelAt(paint(20, false), 10, atThumb), RGB(250, 120, 20));
}

}  // namespace
}  // namespace rx
