#include "guikit/controls/point_plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "guikit/framework/toolkit_state.h"
#include "guikit/framework/wheel_message.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "platform/base/joystick.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

using ui::testing::MessageSpy;

class Recorder : public CQV_PointFieldListener {
 public:
  std::vector<int> changed;  // indexes
  std::vector<POINT> at;
  void OnPointChanged(CQV_Sender*, int x, int y, int index) override {
    changed.push_back(index);
    at.push_back(POINT{x, y});
  }
};

// Paints the stages of a picture: red in the background stage, blue in
// the overlay.
class StagePainter : public CQV_PointFieldListener {
 public:
  void OnPaintBackground(CQV_Sender*, HDC dc) override {
    const RECT r{10, 10, 30, 30};
    HBRUSH b = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  }
  void OnPaintOverlay(CQV_Sender*, HDC dc) override {
    const RECT r{20, 20, 40, 40};
    HBRUSH b = ::CreateSolidBrush(RGB(0, 0, 255));
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
  }
};

class PaintableField : public CQV_PointField {
 public:
  using CQV_PointField::CQV_PointField;
  using CQV_PointField::PaintControl;
};

// A 200 x 200 field whose values are its pixels (y upwards).
class PointFieldTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  void Make(UINT options) {
    Prepare(&field_, 400, options);
    field_.AddListener(&recorder_, 0);
  }
  // A square child of the owner whose values are its pixels.
  void Prepare(CQV_PointField* field, UINT id, UINT options, int side = 200, int alpha = -1) {
    QVPointFieldInitData init;
    init.options = QVPF_OPT_CREATE;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{0, 0, side, side};
    ASSERT_TRUE(field->ApplyInitData(&owner_, id, &init));
    field->Init(field, 0, options, alpha);
    field->SetXRange(0, side, 1, FALSE);
    field->SetYRange(0, side, 1, FALSE);
  }
  int Add(double x, double y, float z = kQVPointFieldDefaultZ) {
    const double pos[2] = {x, y};
    return field_.AddPoint(1, pos, 0, z);
  }

  CWnd owner_;
  CQV_PointField field_{&owner_};
  Recorder recorder_;
};

TEST_F(PointFieldTest, HitsReachStrictlyLessThanSizeTimesRootTwoAndWeightsWin) {
  struct Case {
    const char* what;
    POINT a, b;  // pixel positions of two points
    UINT weightB;
    POINT click;
    int want;
  } cases[] = {
      {"exactly r*sqrt(2) away is missed", POINT{150, 150}, POINT{190, 10}, 1, POINT{50, 50}, -1},
      {"just inside is hit", POINT{150, 149}, POINT{190, 10}, 1, POINT{50, 50}, 0},
      {"equal distance: the lower index", POINT{60, 50}, POINT{40, 50}, 1, POINT{50, 50}, 0},
      {"weight 2 beats a closer weight 1", POINT{52, 50}, POINT{90, 50}, 2, POINT{50, 50}, 1},
      {"weight 2 exactly r*sqrt(2) away is missed too", POINT{10, 190}, POINT{150, 150}, 2, POINT{50, 50}, -1},
      {"weight 2 just inside is hit", POINT{10, 190}, POINT{150, 149}, 2, POINT{50, 50}, 1},
  };
  for (const Case& c : cases) {
    CQV_PointField field(&owner_);
    QVPointFieldInitData init;
    init.options = QVPF_OPT_CREATE;
    init.style = WS_CHILD;
    init.rect = RECT{0, 0, 200, 200};
    ASSERT_TRUE(field.ApplyInitData(&owner_, 401, &init));
    field.Init(&field, 0, 0, -1);
    field.SetXRange(0, 200, 1, FALSE);
    field.SetYRange(0, 200, 1, FALSE);
    const double a[2] = {double(c.a.x), 200.0 - c.a.y}, b[2] = {double(c.b.x), 200.0 - c.b.y};
    field.AddPoint(1, a, 0, kQVPointFieldDefaultZ);
    field.AddPoint(1, b, 0, kQVPointFieldDefaultZ);
    field.SetPointHitWeight(1, c.weightB);
    POINT where = c.click;
    EXPECT_EQ(field.HitTest(&where), c.want) << c.what;
    field.DestroyWindow();
  }
}

TEST_F(PointFieldTest, PositionsAreClampedAndZDefaultsToMinusTheIndex) {
  Make(0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y;
    double wantX, wantY;
  } cases[] = {{250, 50, 200, 50}, {-5, 50, 0, 50}, {nan, nan, 0, 0}, {10, 1e300, 10, 200}};
  const int index = Add(0, 0);
  for (const Case& c : cases) {
    const double pos[2] = {c.x, c.y};
    field_.SetPointPos(index, pos);
    double got[2];
    field_.GetPointPos(index, got);
    EXPECT_EQ(got[0], c.wantX);
    EXPECT_EQ(got[1], c.wantY);
  }
  Add(0, 0);
  const int third = Add(0, 0, 3.5f);
  EXPECT_EQ(field_.Point(1)->z, -1.0f);
  EXPECT_EQ(field_.Point(third)->z, 3.5f);
  EXPECT_TRUE(field_.Point(third)->flags & QVPF_POINT_DRAGGABLE);
}

TEST_F(PointFieldTest, DraggingMovesThePointAndBothLocksOnlyNotify) {
  struct Case {
    UINT options;
    double wantX, wantY;
  } cases[] = {
      {0, 120, 80},
      {QVPF_ENABLE_LOCK_MOVE_X, 100, 80},
      {QVPF_ENABLE_LOCK_MOVE_Y, 120, 100},
      {QVPF_ENABLE_LOCK_MOVE_X | QVPF_ENABLE_LOCK_MOVE_Y | QVPF_DISABLE_MESSAGES, 100, 100},
  };
  for (const Case& c : cases) {
    if (field_.GetSafeHwnd()) field_.DestroyWindow();
    recorder_.changed.clear();
    Make(c.options);
    const int index = Add(100, 100);
    if (&c == &cases[0]) {
      ASSERT_EQ(index, 0);
    }
    MessageSpy spy(owner_.GetSafeHwnd());
    HWND h = field_.GetSafeHwnd();
    // Another control has the focus: the press takes it, with the capture.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 210, 210, 40, 20, owner_.GetSafeHwnd(), nullptr));
    ::SetFocus(other.GetSafeHwnd());
    ASSERT_EQ(::GetFocus(), other.GetSafeHwnd());
    ui::testing::MouseDown(h, POINT{100, 100});
    EXPECT_EQ(::GetFocus(), h) << "the press takes the focus";
    EXPECT_EQ(::GetCapture(), h);
    ui::testing::MouseMove(h, POINT{120, 120}, ui::testing::kLeft);
    double pos[2];
    field_.GetPointPos(index, pos);
    EXPECT_EQ(pos[0], c.wantX) << c.options;
    EXPECT_EQ(pos[1], c.wantY) << c.options;
    ASSERT_FALSE(recorder_.changed.empty()) << "every move is told";
    EXPECT_EQ(recorder_.changed.back(), index);
    ui::testing::MouseUp(h, POINT{120, 120});
    const bool quiet = (c.options & QVPF_DISABLE_MESSAGES) != 0;
    EXPECT_EQ(spy.Count(WM_QVPF_POINTCHANGED) == 0, quiet) << c.options;
    // The release names the point: in the first row the field's first,
    // number 0 (the points outlive the window, so the later rows count on).
    if (!quiet) {
      ASSERT_NE(spy.Last(WM_QVPF_POINTCHANGED), nullptr);
      EXPECT_EQ(spy.Last(WM_QVPF_POINTCHANGED)->wParam, WPARAM(index)) << c.options;
    }
  }
}

TEST_F(PointFieldTest, ALostCaptureReportsWhereThePointerLastWas) {
  Make(0);
  const int index = Add(100, 100);
  HWND h = field_.GetSafeHwnd();
  ui::testing::MouseDown(h, POINT{100, 100});
  ui::testing::MouseMove(h, POINT{130, 90}, ui::testing::kLeft);
  recorder_.changed.clear();
  recorder_.at.clear();
  ::ReleaseCapture();
  ui::testing::Pump();
  ASSERT_EQ(recorder_.changed.size(), 1u);
  EXPECT_EQ(recorder_.changed[0], index);
  EXPECT_EQ(recorder_.at[0].x, 130);
  EXPECT_EQ(recorder_.at[0].y, 90);
  EXPECT_EQ(field_.GrabbedPoint(), -1);
}

TEST_F(PointFieldTest, DegenerateInputStaysBounded) {
  Make(0);
  const int index = Add(100, 100);
  field_.SetPointValueTexts(index, 1e300, -1e300);
  EXPECT_LT(std::strlen(field_.Point(index)->value1), 64u);
  field_.SetPointImage(index, 7);  // no such image: refused
  EXPECT_EQ(field_.Point(index)->image, 1);
  field_.SetXRange(5, 5, 1, FALSE);
  const POINT p = field_.ValueToPixel(5, 100);
  EXPECT_EQ(p.x, 0);
  field_.UpdateWindow();
  field_.Invalidate(FALSE);
  ui::testing::Pump();  // paints a point whose image number names nothing
}

// A joystick that reads as the script says; Lost drops the acquisition.
class ScriptedJoystick : public platform::JoystickDevice {
 public:
  struct Step {
    platform::JoystickRead read;
    platform::JoystickState state;
  };
  std::deque<Step>* script;
  int* acquired;
  ScriptedJoystick(std::deque<Step>* s, int* a) : script(s), acquired(a) {}
  bool Acquire() override {
    ++*acquired;
    return true;
  }
  void Unacquire() override {}
  void SetRanges(int, int, int, int) override {}
  platform::JoystickRead Read(platform::JoystickState* out) override {
    if (script->empty()) return platform::JoystickRead::kFailed;
    const Step step = script->front();
    script->pop_front();
    *out = step.state;
    return step.read;
  }
};

TEST_F(PointFieldTest, TheJoystickDragsItsPointAndIsAcquiredAgainAfterLoss) {
  std::deque<ScriptedJoystick::Step> script;
  int acquired = 0;
  platform::SetJoystickFactory([&] { return std::make_unique<ScriptedJoystick>(&script, &acquired); });
  const bool wasOn = QVGUIUtils().SetUseJoystick(true);
  Make(QVPF_ENABLE_JOYSTICK);
  ASSERT_TRUE(field_.JoystickReady());
  const int index = Add(100, 100);
  field_.EnablePointJoystick(UINT(index), TRUE);
  const int acquiredAtStart = acquired;
  using R = platform::JoystickRead;
  script = {{R::kLost, {}},
            {R::kOk, {100, 100, 0x80}},  // press on the point
            {R::kOk, {150, 60, 0x80}},   // drag
            {R::kOk, {150, 60, 0}}};     // release
  ui::testing::Advance(kQVPointFieldJoystickPeriodMs * 3);
  EXPECT_EQ(acquired, acquiredAtStart + 1) << "acquired again after the loss";
  double pos[2];
  field_.GetPointPos(index, pos);
  EXPECT_EQ(pos[0], 150);
  EXPECT_EQ(pos[1], 140);
  EXPECT_EQ(field_.GrabbedPoint(), -1);
  QVGUIUtils().SetUseJoystick(wasOn);
  field_.DestroyWindow();
  platform::SetJoystickFactory({});
}

TEST(JoystickEvents, KernelEventsSetAxesAndTheFirstButton) {
  // time, value (little-endian 16 bit), type, number
  const uint8_t events[] = {1, 0, 0, 0, 0xFF, 0x7F, 0x02, 0,     // axis 0 to the right end
                            2, 0, 0, 0, 0x01, 0x80, 0x82, 1,     // initial axis 1 at the top end
                            3, 0, 0, 0, 1, 0, 0x01, 0,           // button 0 down
                            4, 0, 0, 0, 1, 0, 0x01, 3,           // another button: ignored
                            5, 0, 0};                            // a partial event
  platform::RawJoystick raw;
  EXPECT_EQ(platform::ApplyJoystickEvents(events, sizeof events, &raw), 3u);
  EXPECT_EQ(raw.axis[0], 32767);
  EXPECT_EQ(raw.axis[1], -32767);
  EXPECT_TRUE(raw.button0);
  EXPECT_EQ(platform::ScaleJoystickAxis(raw.axis[0], 10, 210), 210);
  EXPECT_EQ(platform::ScaleJoystickAxis(raw.axis[1], 10, 210), 10);
  EXPECT_EQ(platform::ScaleJoystickAxis(0, 10, 210), 110);
}

// Hears the right button too.
class ButtonRecorder : public CQV_PointFieldListener {
 public:
  std::vector<int> right, changed;
  void OnRButtonDown(CQV_Sender*, UINT, int, int, int index) override { right.push_back(index); }
  void OnPointChanged(CQV_Sender*, int, int, int index) override { changed.push_back(index); }
};

// Of three points the double click, the right button and the wheel act on
// the one under the pointer (the last one too) and leave the others; each
// needs its option, and the owner hears of it.
TEST_F(PointFieldTest, TheDoubleClickTheRightButtonAndTheWheelActOnThePointUnderThem) {
  const double at[3][2] = {{30, 170}, {100, 100}, {170, 30}};  // pixels (30,30), (100,100), (170,170)
  const double home[3][2] = {{11, 12}, {21, 22}, {31, 32}};
  for (const UINT options : {0u, UINT(QVPF_ENABLE_LEFTDBCLICK | QVPF_ENABLE_RIGHTCLICK)}) {
    SCOPED_TRACE(options);
    // A field of its own each round: the points outlive the window.
    CQV_PointField field(&owner_);
    Prepare(&field, 403, options);
    ButtonRecorder heard;
    field.AddListener(&heard, 0);
    std::vector<int> index;
    for (int i = 0; i < 3; ++i) {
      index.push_back(field.AddPoint(1, at[i], 0, kQVPointFieldDefaultZ));
      field.SetPointDefaultPos(index.back(), home[i]);
    }
    const bool on = options != 0;
    HWND h = field.GetSafeHwnd();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      MessageSpy spy(owner_.GetSafeHwnd());
      heard.changed.clear();
      heard.right.clear();
      const POINT px{int(at[i][0]), 200 - int(at[i][1])};
      ::SendMessage(h, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(px.x, px.y));
      ::SendMessage(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(px.x, px.y));
      ui::testing::Pump();
      for (int j = 0; j < 3; ++j) {
        double pos[2];
        field.GetPointPos(index[size_t(j)], pos);
        const bool reset = on && j <= i;  // the earlier ones were reset in their turn
        EXPECT_EQ(pos[0], reset ? home[j][0] : at[j][0]) << j;
        EXPECT_EQ(pos[1], reset ? home[j][1] : at[j][1]) << j;
      }
      EXPECT_EQ(heard.right, on ? std::vector<int>{i} : std::vector<int>{});
      EXPECT_EQ(heard.changed, on ? std::vector<int>{i} : std::vector<int>{});
      const MSG* right = spy.Last(WM_QVPF_RBUTTON);
      const MSG* changed = spy.Last(WM_QVPF_POINTCHANGED);
      ASSERT_EQ(right != nullptr, on);
      ASSERT_EQ(changed != nullptr, on);
      if (on) {
        EXPECT_EQ(right->lParam, LPARAM(i));
        EXPECT_EQ(changed->wParam, WPARAM(i));
      }
    }
    // The wheel turns the point under the pointer, up and down.
    for (int i = 0; i < 3; ++i) field.SetPointWheelValue(index[size_t(i)], 5);
    POINT screen{170, 170};
    ::ClientToScreen(h, &screen);
    ui::win::SetCursorPosition(screen);
    heard.changed.clear();
    ::SendMessage(h, WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0);
    EXPECT_EQ(field.GetPointWheelValue(index[2]), 125);
    ::SendMessage(h, WM_QVGUI_MOUSEWHEEL, WPARAM(uint16_t(-240)), 0);
    EXPECT_EQ(field.GetPointWheelValue(index[2]), -115);
    EXPECT_EQ(field.GetPointWheelValue(index[0]), 5);
    EXPECT_EQ(field.GetPointWheelValue(index[1]), 5);
    EXPECT_EQ(heard.changed, (std::vector<int>{2, 2}));
    field.RemoveListener(&heard);
    field.DestroyWindow();
  }
}

// Values go to one of the two axes only; a hidden point, one with an
// excluded flag or a refused grab is not taken.
TEST_F(PointFieldTest, ValuesHaveTwoAxesAndAGrabNeedsAVisibleAllowedPoint) {
  Make(0);
  const int index = Add(40, 50);
  struct Axis {
    int axis;
    bool taken;
  } axes[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
  for (const Axis& a : axes) {
    field_.SetValue(77.0f, index, a.axis);
    EXPECT_EQ(field_.GetValue(index, a.axis), a.taken ? 77.0f : 0.0f) << a.axis;
    double pos[2];
    field_.GetPointPos(index, pos);
    EXPECT_EQ(pos[0], a.axis >= 0 ? 77 : 40) << a.axis;  // each row keeps what the rows before set
    EXPECT_EQ(pos[1], a.axis >= 1 ? 77 : 50) << a.axis;
  }
  field_.SetPointFlags(index, 0x4000);
  struct Grab {
    const char* what;
    BOOL hidden;
    UINT excluded;
    BOOL enable;
    bool taken;
  } grabs[] = {{"plain", FALSE, 0, TRUE, true},
               {"refused", FALSE, 0, FALSE, false},
               {"hidden", TRUE, 0, TRUE, false},
               {"an excluded flag", FALSE, 0x4000, TRUE, false},
               {"another flag excluded", FALSE, 0x8000, TRUE, true}};
  for (const Grab& g : grabs) {
    field_.SetPointHidden(index, g.hidden);
    POINT nowhere{5000, 5000};
    ASSERT_EQ(field_.HitTest(&nowhere), -1);  // lets go of any point
    EXPECT_EQ(field_.GrabPoint(index, g.excluded, g.enable), g.taken ? TRUE : FALSE) << g.what;
    EXPECT_EQ(field_.GrabbedPoint(), g.taken ? index : -1) << g.what;
  }
  EXPECT_FALSE(field_.GrabPoint(index + 1, 0, TRUE));
}

// The background may be any section inside its picture, up to each edge
// and no further; a refused section leaves no background at all (not the
// one before). A picture whose pixels name their own place shows which
// part the field paints at its top left and bottom right.
TEST_F(PointFieldTest, TheBackgroundSectionReachesEachEdgeOfItsPictureAndNoFurther) {
  constexpr int kW = 10, kH = 8;
  CQV_DIB picture;
  ASSERT_TRUE(picture.Create(kW, kH, 24));
  auto at = [](int x, int y) { return RGB(20 + x * 20, 20 + y * 20, 77); };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) picture.FillRect(RECT{x, y, x + 1, y + 1}, at(x, y));
  struct Case {
    const char* what;
    bool whole;  // no section given
    RECT section;
    bool taken;
  } cases[] = {
      {"no section: the whole picture", true, RECT{}, true},
      {"the whole picture from 0,0", false, RECT{0, 0, kW, kH}, true},
      {"one in from the left and top", false, RECT{1, 1, kW, kH}, true},
      {"one in from the right and bottom", false, RECT{0, 0, kW - 1, kH - 1}, true},
      {"the last pixel alone", false, RECT{kW - 1, kH - 1, kW, kH}, true},
      {"the first pixel alone", false, RECT{0, 0, 1, 1}, true},
      {"one left of the picture", false, RECT{-1, 0, kW, kH}, false},
      {"one above the picture", false, RECT{0, -1, kW, kH}, false},
      {"one right of the picture", false, RECT{0, 0, kW + 1, kH}, false},
      {"one below the picture", false, RECT{0, 0, kW, kH + 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintableField field(&owner_);
    Prepare(&field, 402, QVPF_INFO_NOINFO, 40);
    ASSERT_TRUE(field.SetBackgroundImage(&picture, nullptr));  // a background before
    EXPECT_EQ(field.SetBackgroundImage(&picture, c.whole ? nullptr : &c.section), c.taken ? TRUE : FALSE);
    guikit_test::MemoryCanvas canvas(40, 40, RGB(9, 9, 9));
    field.PaintControl(canvas.dc());
    const RECT s = c.whole ? RECT{0, 0, kW, kH} : c.section;
    if (c.taken) {
      EXPECT_EQ(canvas.At(0, 0), at(s.left, s.top));
      const int w = s.right - s.left, h = s.bottom - s.top;
      EXPECT_EQ(canvas.At(w - 1, h - 1), at(s.right - 1, s.bottom - 1));
      EXPECT_EQ(canvas.At(w, h), RGB(0, 0, 0)) << "the fill beyond the section";
    } else {
      EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0)) << "the old background is gone";
    }
    field.DestroyWindow();
  }
  CQV_PointField none(&owner_);
  EXPECT_FALSE(none.SetBackgroundImage(nullptr, nullptr));
}

TEST_F(PointFieldTest, TranslucentPointsAndLayersComposeThePicture) {
  CQV_DIB white;
  white.Create(8, 8, 24);
  white.FillRect(RECT{0, 0, 8, 8}, RGB(255, 255, 255));
  CQV_DIB* images[] = {&white};
  struct Case {
    UINT options;
    int alpha;
    COLORREF point;  // at the point's centre, over the black fill
  } cases[] = {
      {0, -1, RGB(255, 255, 255)},
      {0, 128, RGB(128, 128, 128)},
      {QVPF_USE_MULTI_LAYER_MODEL, -1, RGB(255, 255, 255)},
      {QVPF_USE_MULTI_LAYER_MODEL, 128, RGB(128, 128, 128)},
  };
  for (const Case& c : cases) {
    PaintableField field(&owner_);
    Prepare(&field, 401, c.options | QVPF_INFO_NOINFO, 100, c.alpha);
    ASSERT_TRUE(field.SetPointImages(images, 1));
    const double pos[2] = {70, 30};  // pixel (70, 70)
    field.AddPoint(1, pos, 0, kQVPointFieldDefaultZ);
    StagePainter stages;
    field.AddListener(&stages, 0);
    guikit_test::MemoryCanvas canvas(100, 100, RGB(9, 9, 9));
    field.PaintControl(canvas.dc());
    const COLORREF got = canvas.At(70, 70);
    const bool layered = (c.options & QVPF_USE_MULTI_LAYER_MODEL) != 0;
    EXPECT_NEAR(int(GetRValue(got)), int(GetRValue(c.point)), 1) << c.options << " " << c.alpha;
    EXPECT_NEAR(int(GetBValue(got)), int(GetBValue(c.point)), 1) << c.options << " " << c.alpha;
    // In the layered model the field's own background stage takes the
    // background-paint layer after the listeners, as a client's would.
    EXPECT_EQ(canvas.At(15, 15), layered ? RGB(0, 0, 0) : RGB(255, 0, 0)) << "the background stage: " << c.options;
    EXPECT_EQ(canvas.At(25, 25), RGB(0, 0, 255)) << "the overlay covers it: " << c.options;
    EXPECT_EQ(canvas.At(50, 90), RGB(0, 0, 0)) << "the fill, no key colour left: " << c.options;
    field.RemoveListener(&stages);
    field.DestroyWindow();
  }
}

// Records each point the field paints, in its order.
class PointPainter : public CQV_PointFieldListener {
 public:
  std::vector<int> indexes;
  std::vector<POINT> at;
  void OnPaintPoint(CQV_Sender*, int creationIndex, POINT where, HDC) override {
    indexes.push_back(creationIndex);
    at.push_back(where);
  }
};

// Every shown point is painted, by the z order (the highest on top, the
// order turned round on request), with its picture centred on its pixel:
// picture numbers 1 up to the count name pictures, 0 and one past the
// count none; a hidden point is left out, also for the listeners.
TEST_F(PointFieldTest, EveryShownPointIsPaintedInZOrderWithItsOwnPicture) {
  constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kFill = RGB(0, 0, 0);
  CQV_DIB red, green, blue;
  for (auto [dib, colour] : {std::pair{&red, kRed}, std::pair{&green, kGreen}, std::pair{&blue, kBlue}}) {
    dib->Create(8, 8, 24);
    dib->FillRect(RECT{0, 0, 8, 8}, colour);
  }
  CQV_DIB* images[] = {&red, &green, &blue};
  struct Point {
    int image;
    double x, y;  // the pixel is (x, 100 - y)
    float z;
    bool hidden;
  } points[] = {
      {1, 20, 80, 5, false},  // 0: the first picture
      {3, 50, 50, 2, false},  // 1: the last picture, over 5 below it
      {0, 80, 20, 3, false},  // 2: no picture
      {4, 80, 50, 4, false},  // 3: one past the pictures
      {2, 20, 20, 6, true},   // 4: hidden
      {2, 50, 50, 1, false},  // 5: under 1
  };
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reversed" : "by z");
    PaintableField field(&owner_);
    Prepare(&field, 403, QVPF_INFO_NOINFO, 100);
    ASSERT_TRUE(field.SetPointImages(images, 3));
    field.SetReverseDrawOrder(reverse);
    for (const Point& p : points) {
      const double pos[2] = {p.x, p.y};
      const int index = field.AddPoint(p.image, pos, 0, p.z);
      if (p.hidden) field.SetPointHidden(index, TRUE);
    }
    PointPainter painter;
    field.AddListener(&painter, 0);
    guikit_test::MemoryCanvas canvas(100, 100, RGB(9, 9, 9));
    field.PaintControl(canvas.dc());
    field.RemoveListener(&painter);
    EXPECT_EQ(canvas.At(20, 20), kRed);
    EXPECT_EQ(canvas.At(16, 16), kRed) << "the picture's corner, four left and up";
    EXPECT_EQ(canvas.At(23, 23), kRed);
    EXPECT_EQ(canvas.At(24, 24), kFill) << "past the picture";
    EXPECT_EQ(canvas.At(50, 50), reverse ? kGreen : kBlue);
    EXPECT_EQ(canvas.At(80, 80), kFill);
    EXPECT_EQ(canvas.At(80, 50), kFill);
    EXPECT_EQ(canvas.At(20, 80), kFill) << "the hidden point";
    const std::vector<int> byZ = {5, 1, 2, 3, 0};
    EXPECT_EQ(painter.indexes, reverse ? std::vector<int>(byZ.rbegin(), byZ.rend()) : byZ);
    ASSERT_EQ(painter.at.size(), 5u);
    const POINT first = painter.at[reverse ? 0 : 4];
    EXPECT_EQ(first.x, 20);
    EXPECT_EQ(first.y, 20);
    field.DestroyWindow();
  }
}

void FillBox(HDC dc, RECT r, COLORREF colour) {
  HBRUSH b = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, b);
  ::DeleteObject(b);
}

// Red background, green before the points, blue overlay, each box over
// the last one's lower right quarter.
class StagedClient : public CIQV_PointFieldInterface {
 public:
  void PaintBackground(CWnd*, HDC dc) override { FillBox(dc, {10, 10, 30, 30}, RGB(255, 0, 0)); }
  void PaintBeforePoints(CWnd*, HDC dc) override { FillBox(dc, {20, 20, 40, 40}, RGB(0, 255, 0)); }
  void PaintOverlay(HDC dc) override { FillBox(dc, {30, 30, 50, 50}, RGB(0, 0, 255)); }
};

class StagedField : public PaintableField {
 public:
  using PaintableField::PaintableField;

 protected:
  BOOL PaintBackground(HDC dc) override {
    FillBox(dc, {10, 10, 30, 30}, RGB(255, 0, 0));
    return TRUE;
  }
  BOOL PaintBeforePoints(HDC dc) override {
    FillBox(dc, {20, 20, 40, 40}, RGB(0, 255, 0));
    return TRUE;
  }
  BOOL PaintOverlay(HDC dc) override {
    FillBox(dc, {30, 30, 50, 50}, RGB(0, 0, 255));
    return TRUE;
  }
};

void RedBackground(CWnd*, HDC dc) { FillBox(dc, {10, 10, 30, 30}, RGB(255, 0, 0)); }

class GreenBeforePoints : public CQV_PointFieldListener {
 public:
  void OnPaintBeforePoints(CQV_Sender*, HDC dc) override { FillBox(dc, {20, 20, 40, 40}, RGB(0, 255, 0)); }
};

// Whoever paints the stages (a client, the field's own stages, a paint
// callback for the background alone), each stage comes out over the one
// before it, with one picture or with the layers put together. A
// callback's background paints over the listeners' before-points stage in
// one picture, but keeps to its own layer under it with layers.
TEST_F(PointFieldTest, EachPaintersStagesComeOutInOrderWithAndWithoutLayers) {
  constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kFill = RGB(0, 0, 0);
  enum Painter { kClient, kOwn, kCallback };
  struct Case {
    const char* name;
    Painter painter;
    bool listener;  // one that paints green before the points
    UINT options;
    COLORREF at15, at25, at35, at45;
  } cases[] = {
      {"client", kClient, false, 0, kRed, kGreen, kBlue, kBlue},
      {"client, layers", kClient, false, QVPF_USE_MULTI_LAYER_MODEL, kRed, kGreen, kBlue, kBlue},
      {"own stages", kOwn, false, 0, kRed, kGreen, kBlue, kBlue},
      {"own stages, layers", kOwn, false, QVPF_USE_MULTI_LAYER_MODEL, kRed, kGreen, kBlue, kBlue},
      {"callback", kCallback, false, 0, kRed, kRed, kFill, kFill},
      {"callback, layers", kCallback, false, QVPF_USE_MULTI_LAYER_MODEL, kRed, kRed, kFill, kFill},
      {"callback over a listener", kCallback, true, 0, kRed, kRed, kGreen, kFill},
      {"callback under a listener, layers", kCallback, true, QVPF_USE_MULTI_LAYER_MODEL, kRed, kGreen, kGreen, kFill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StagedClient client;
    std::unique_ptr<PaintableField> field;
    if (c.painter == kClient) field = std::make_unique<PaintableField>(&owner_, nullptr, &client);
    else if (c.painter == kOwn) field = std::make_unique<StagedField>(&owner_);
    else field = std::make_unique<PaintableField>(&owner_, &RedBackground);
    Prepare(field.get(), 402, c.options | QVPF_INFO_NOINFO, 100);
    GreenBeforePoints green;
    if (c.listener) field->AddListener(&green, 0);
    guikit_test::MemoryCanvas canvas(100, 100, RGB(9, 9, 9));
    field->PaintControl(canvas.dc());
    if (c.listener) field->RemoveListener(&green);
    EXPECT_EQ(canvas.At(15, 15), c.at15);
    EXPECT_EQ(canvas.At(25, 25), c.at25);
    EXPECT_EQ(canvas.At(35, 35), c.at35);
    EXPECT_EQ(canvas.At(45, 45), c.at45);
    EXPECT_EQ(canvas.At(80, 80), kFill);
    field->DestroyWindow();
  }
}

// The information box of the pressed point: 85 wide and 25 high (39 with
// three lines), its corner 85 left of and 50 above the point, raised to 0
// at the field's edges; filled with the box colour, framed in that colour
// plus 100, the five texts at their places. The picture is compared with
// one drawn from those numbers.
TEST_F(PointFieldTest, TheInformationBoxStandsAboveLeftOfThePressedPoint) {
  constexpr COLORREF kBox = RGB(10, 150, 10), kFrame = RGB(110, 150, 10), kText = RGB(250, 250, 0);
  struct Case {
    const char* name;
    UINT lines;
    POINT pixel;
    RECT box;
  } cases[] = {
      {"inside", 0, {150, 120}, {65, 70, 150, 95}},
      {"inside, three lines", QVPF_INFO_LINES3, {150, 120}, {65, 70, 150, 109}},
      {"at the top left", 0, {85, 50}, {0, 0, 85, 25}},
      {"one short of it", 0, {84, 49}, {0, 0, 85, 25}},
      {"one past it", 0, {86, 51}, {1, 1, 86, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintableField field(&owner_);
    Prepare(&field, 403, c.lines, 200);
    const double pos[2] = {double(c.pixel.x), double(200 - c.pixel.y)};
    const int index = field.AddPoint(1, pos, 0, kQVPointFieldDefaultZ);
    ASSERT_EQ(field.ValueToPixel(pos[0], pos[1]).x, c.pixel.x);
    ASSERT_EQ(field.ValueToPixel(pos[0], pos[1]).y, c.pixel.y);
    field.SetPointTexts(index, "EQ Low", "Freq: ", "Gain: ", kBox, kText);
    field.SetPointValueTexts(index, 1000.0, -3.5);
    field.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.pixel.x, c.pixel.y));
    guikit_test::MemoryCanvas canvas(200, 200, RGB(9, 9, 9));
    field.PaintControl(canvas.dc());
    field.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.pixel.x, c.pixel.y));

    guikit_test::MemoryCanvas want(200, 200, RGB(0, 0, 0));
    HDC dc = want.dc();
    HPEN pen = CreatePen(PS_SOLID, 1, kFrame);
    HBRUSH brush = CreateSolidBrush(kBox);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    const RECT& b = c.box;
    Rectangle(dc, b.left, b.top, b.right, b.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    SetTextColor(dc, kText);
    SetBkColor(dc, kBox);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, b.left + 5, b.top + 1, "EQ Low", 6);
    TextOut(dc, b.left + 5, b.top + 11, "Freq: ", 6);
    TextOut(dc, b.left + 45, b.top + 11, "1000.0", 6);
    TextOut(dc, b.left + 5, b.top + 25, "Gain: ", 6);
    TextOut(dc, b.left + 50, b.top + 25, "-3.5", 4);
    int differ = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (canvas.At(x, y) != want.At(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(canvas.At(b.left, b.top), kFrame);
    EXPECT_EQ(canvas.At(b.right - 1, b.bottom - 1), kFrame);
    EXPECT_EQ(canvas.At(b.left + 1, b.top + 1), kBox);
    field.DestroyWindow();
  }
}

}  // namespace
}  // namespace rx
