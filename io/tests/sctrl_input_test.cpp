// Mouse input of a skin-control window, fed as the window procedure feeds
// it: fader drags near and far from the fader, the circular knob that never
// jumps across its gap, a momentary button that tells its owner once,
// relative links and their Alt offsets, Shift-click ranges, link numbers
// and steps at the bottom of the range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_input.h"

namespace rx {
namespace {

class SctrlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = static_cast<SctrlWindow*>(SctrlAllocControl(SCTRL_WINDOW));
    SctrlInitControl(window_, SCTRL_WINDOW, 0, 0, 800, 400);
    changes().clear();
  }
  void TearDown() override {
    SctrlDestroyControl(window_);
    SctrlSetAltHeld(false);
  }
  static std::vector<float>& changes() {
    static std::vector<float> v;
    return v;
  }
  static void Record(SctrlControl*, ProjektInfo*, int, int, float value) { changes().push_back(value); }
  SctrlSlider* Fader(int x, int track = kSctrlNoTrack) {
    SctrlControl* c = SctrlCreateControl(window_, SCTRL_FADER, x, 10, 20, 130);  // thumb 30: travel 100
    SctrlSetId(c, 200, track, 0);
    c->sc_on_change = Record;
    auto* s = SctrlAsSlider(c);
    s->sc_value = 0.5;  // thumb from y 60 to 90
    return s;
  }
  bool Send(int x, int y, int event, uint32_t keys = 0) { return SctrlHandleMouse(window_, x, y, event, keys); }
  SctrlWindow* window_ = nullptr;
};

TEST_F(SctrlInputTest, AFaderDraggedFarBesideItMovesByThirtyOverTheDistance) {
  struct Case {
    int x;  // where the vertical move happens
    double expected;
  };
  const Case cases[] = {{20, 0.6}, {25, 0.6}, {30 + 200, 0.5 + 0.1 * 30 / 200}, {30 + 60, 0.5 + 0.1 * 30 / 60}};
  for (const Case& c : cases) {
    SctrlSlider* s = Fader(10);
    ASSERT_TRUE(Send(20, 70, SCTRL_EV_LDOWN));
    EXPECT_EQ(window_->sw_capture, s);
    Send(c.x, 70, SCTRL_EV_MOVE);  // sideways first
    Send(c.x, 60, SCTRL_EV_MOVE);  // then 10 pixels up
    EXPECT_NEAR(s->sc_value, c.expected, 1e-9) << c.x;
    Send(c.x, 60, SCTRL_EV_LUP);
    EXPECT_EQ(window_->sw_capture, nullptr);
    EXPECT_TRUE(s->sc_state & SCTRL_STATE_RELEASED);
    SctrlDestroyControl(s);
  }
}

// Both kinds of fader dragged each way: plain, with Shift pressed in the
// middle of the drag (the value goes on from where it is, it does not
// jump), and finely past either end and back (the way back moves at once
// instead of waiting out the overshoot).
TEST_F(SctrlInputTest, BothFadersDragEachWayAndFinelyPastTheirEndsAndBack) {
  struct Kind {
    const char* what;
    int type;
    int press, sign;         // the along coordinate of the press; +1: larger coordinates raise the value
    int maxBack, minBack;    // 10 pixels back inside from each end's thumb centre
  } kinds[] = {
      // Vertical: x 10..30, y 10..140, thumb 30 high (travel 100), value 0.5.
      {"fader", SCTRL_FADER, 70, -1, 10 + 15 + 10, 140 - 15 - 10},
      // Horizontal: x 10..113, thumb 3 wide (travel 100), value 0.5.
      {"horizontal fader", SCTRL_HFADER, 60, 1, 113 - 1 - 10, 10 + 1 + 10},
  };
  struct Move {
    int along;  // pixels towards the maximum from the press, or kMaxBack / kMinBack
    bool shift;
  };
  constexpr int kFar = 1000, kMaxBack = 1 << 20, kMinBack = -(1 << 20);
  struct Case {
    const char* what;
    std::vector<Move> moves;
    double want;
  } cases[] = {
      {"plain towards the maximum", {{10, false}, {20, false}}, 0.7},
      {"plain towards the minimum", {{-10, false}, {-20, false}}, 0.3},
      {"Shift joins towards the maximum", {{20, false}, {20, true}, {30, true}}, 0.71},
      {"Shift joins towards the minimum", {{-20, false}, {-20, true}, {-30, true}}, 0.29},
      {"Shift leaves again", {{20, false}, {20, true}, {30, true}, {30, false}, {40, false}}, 0.81},
      {"finely past the maximum", {{0, true}, {kFar, true}}, 1.0},
      {"finely past the maximum and back", {{0, true}, {kFar, true}, {kMaxBack, true}}, 0.99},
      {"finely past the minimum", {{0, true}, {-kFar, true}}, 0.0},
      {"finely past the minimum and back", {{0, true}, {-kFar, true}, {kMinBack, true}}, 0.01},
  };
  for (const Kind& k : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.what) + ": " + c.what);
      SctrlControl* control = k.type == SCTRL_FADER ? SctrlCreateControl(window_, SCTRL_FADER, 10, 10, 20, 130)
                                                    : SctrlCreateControl(window_, SCTRL_HFADER, 10, 200, 103, 20);
      SctrlSetId(control, 200, kSctrlNoTrack, 0);
      SctrlSlider* s = SctrlAsSlider(control);
      s->sc_value = 0.5;
      auto at = [&](int along) {
        return k.type == SCTRL_FADER ? POINT{20, along} : POINT{along, 210};
      };
      const POINT press = at(k.press);
      ASSERT_TRUE(Send(press.x, press.y, SCTRL_EV_LDOWN));
      ASSERT_EQ(window_->sw_capture, s);
      POINT last = press;
      for (const Move& m : c.moves) {
        const int along = m.along == kMaxBack ? k.maxBack : m.along == kMinBack ? k.minBack : k.press + k.sign * m.along;
        last = at(along);
        Send(last.x, last.y, SCTRL_EV_MOVE, m.shift ? SCTRL_KEY_SHIFT : 0);
      }
      EXPECT_NEAR(s->sc_value, c.want, 1e-9);
      Send(last.x, last.y, SCTRL_EV_LUP);
      SctrlDestroyControl(s);
    }
  }
}

TEST_F(SctrlInputTest, ACircularKnobNeverJumpsAcrossTheGapAtItsBottom) {
  SctrlControl* k = SctrlCreateControl(window_, SCTRL_KNOB, 100, 100, 32, 32);  // centre (116, 116)
  auto* s = SctrlAsSlider(k);
  s->sc_value = 0.95;
  ASSERT_TRUE(IsKnobCircularMode());
  ASSERT_TRUE(Send(116, 110, SCTRL_EV_LDOWN));
  Send(117, 110, SCTRL_EV_MOVE);  // the first move only arms the knob
  EXPECT_DOUBLE_EQ(s->sc_value, 0.95);
  Send(116 - 8, 116 + 10, SCTRL_EV_MOVE);  // down-left: about 0.05
  EXPECT_DOUBLE_EQ(s->sc_value, 0.95) << "no jump across the gap";
  Send(116 + 10, 116 + 2, SCTRL_EV_MOVE);  // right: about 0.8
  EXPECT_NEAR(s->sc_value, KnobAngleToValue(10, 2, false), 1e-9);
  EXPECT_GT(s->sc_value, 0.75);
  Send(126, 118, SCTRL_EV_LUP);
  struct Case {
    int dx, dy;
    double value;
  };
  const Case angles[] = {{0, -10, 0.5}, {0, 0, 0.5}, {10, 0, 0.8}, {-10, 0, 0.2}};
  for (const Case& a : angles) EXPECT_NEAR(KnobAngleToValue(a.dx, a.dy, false), a.value, 1e-9);
  EXPECT_NEAR(KnobAngleToValue(0, 10, true), 1.0, 1e-9);
}

TEST_F(SctrlInputTest, AMomentaryReleaseCommitButtonTellsItsOwnerOnce) {
  struct Case {
    bool pressedPicture;
    int held;
  };
  for (const Case c : {Case{false, 1}, Case{true, 2}}) {
    changes().clear();
    SctrlControl* control = SctrlCreateControl(window_, SCTRL_BUTTON, 10, 10, 30, 20);
    auto* b = SctrlAsButton(control);
    b->sc_button_style = SCTRL_BUTTON_ON_RELEASE | SCTRL_BUTTON_MOMENTARY;
    b->sc_on_change = Record;
    if (c.pressedPicture) b->sc_picture[3] = reinterpret_cast<SctrlPicture*>(0x10);
    Send(15, 15, SCTRL_EV_LDOWN);
    EXPECT_EQ(b->sc_variant, c.held);
    EXPECT_TRUE(changes().empty());
    Send(16, 15, SCTRL_EV_MOVE);
    EXPECT_EQ(b->sc_variant, c.held);
    Send(16, 15, SCTRL_EV_LUP);
    EXPECT_EQ(b->sc_variant, 0);
    EXPECT_EQ(changes(), std::vector<float>{0.0f});
    b->sc_picture[3] = nullptr;
    SctrlDestroyControl(control);
  }
  // A toggle that is pressed and dragged off shows its old state again.
  SctrlControl* control = SctrlCreateControl(window_, SCTRL_BUTTON, 10, 10, 30, 20);
  auto* b = SctrlAsButton(control);
  Send(15, 15, SCTRL_EV_LDOWN);
  EXPECT_EQ(b->sc_variant, 1);
  Send(300, 300, SCTRL_EV_MOVE);
  EXPECT_EQ(b->sc_variant, 0);
}

TEST_F(SctrlInputTest, RelativeLinksKeepTheirOffsetAndAltChangesIt) {
  SctrlSlider* a = Fader(10);
  SctrlSlider* b = Fader(100);
  b->sc_value = 0.7;
  SctrlSetLink(a, 5, SCTRL_LINK_RELATIVE);
  SctrlSetLink(b, 5, SCTRL_LINK_RELATIVE);
  Send(20, 70, SCTRL_EV_LDOWN);
  Send(20, 60, SCTRL_EV_MOVE);
  EXPECT_NEAR(a->sc_value, 0.6, 1e-9);
  EXPECT_NEAR(b->sc_value, 0.8, 1e-9);
  Send(20, 50, SCTRL_EV_MOVE, SCTRL_KEY_ALT);
  EXPECT_NEAR(a->sc_value, 0.7, 1e-9);
  EXPECT_NEAR(b->sc_value, 0.8, 1e-9) << "Alt moves the offset, not the other fader";
  Send(20, 40, SCTRL_EV_MOVE);
  EXPECT_NEAR(a->sc_value, 0.8, 1e-9);
  EXPECT_NEAR(b->sc_value, 0.9, 1e-9) << "the new offset 0.1 holds";
  Send(20, 40, SCTRL_EV_LUP);
  // Dragging the other one moves the first by the same offset.
  Send(110, 40, SCTRL_EV_LDOWN);  // b's thumb now starts at 20
  Send(110, 50, SCTRL_EV_MOVE);
  EXPECT_NEAR(b->sc_value, 0.8, 1e-9);
  EXPECT_NEAR(a->sc_value, 0.7, 1e-9);
  Send(110, 50, SCTRL_EV_LUP);
  // Clicking a linked fader selected its whole link.
  EXPECT_EQ(window_->sw_selected_count, 2);
  SctrlSelectByLink(window_, 0, 2, 0, -1, -1, -1);
  EXPECT_EQ(window_->sw_selected_count, 0);
  // An inverted plain link mirrors the value.
  SctrlSetLink(a, 6, 0);
  SctrlSetLink(b, 6, SCTRL_LINK_INVERTED);
  SctrlSetValue(a, 0.25, SCTRL_SET_NOTIFY | SCTRL_SET_PROPAGATE);
  EXPECT_NEAR(b->sc_value, 0.75, 1e-9);
}

TEST_F(SctrlInputTest, ShiftClickSelectsTheRangeOfTracksBetweenFocusAndClick) {
  std::vector<SctrlSlider*> faders;
  for (int t = 0; t < 6; ++t) faders.push_back(Fader(10 + 40 * t, t));
  Send(10 + 40 * 5 + 5, 70, SCTRL_EV_LDOWN);
  Send(10 + 40 * 5 + 5, 70, SCTRL_EV_LUP);
  EXPECT_EQ(window_->sw_focus, faders[5]);
  Send(10 + 40 * 2 + 5, 70, SCTRL_EV_LDOWN, SCTRL_KEY_SHIFT);
  Send(10 + 40 * 2 + 5, 70, SCTRL_EV_LUP, SCTRL_KEY_SHIFT);
  for (int t = 0; t < 6; ++t) EXPECT_EQ((faders[size_t(t)]->sc_style & SCTRL_STYLE_SELECTED) != 0, t >= 2) << t;
  EXPECT_EQ(window_->sw_selected_count, 4);
  // A click on nothing keeps the selection but clears the focus.
  Send(700, 350, SCTRL_EV_LDOWN);
  EXPECT_EQ(window_->sw_focus, nullptr);
}

TEST_F(SctrlInputTest, LinkNumbersComeFromTheRangeOfTheFirstSelectedControl) {
  SctrlControl* mute = SctrlCreateControl(window_, SCTRL_BUTTON, 10, 10, 20, 10);
  SctrlSetId(mute, 301, 0, 0);
  SctrlControl* mute2 = SctrlCreateControl(window_, SCTRL_BUTTON, 40, 10, 20, 10);
  SctrlSetId(mute2, 301, 1, 0);
  SctrlSetSelected(mute, true);
  SctrlSetSelected(mute2, true);
  EXPECT_EQ(SctrlAssignLink(window_, mute, true), 72000);
  EXPECT_EQ(mute2->sc_link, 72000);
  SctrlSetSelected(mute, false);
  SctrlControl* mute3 = SctrlCreateControl(window_, SCTRL_BUTTON, 70, 10, 20, 10);
  SctrlSetId(mute3, 301, 2, 0);
  SctrlSetSelected(mute2, false);
  SctrlSetSelected(mute3, true);
  EXPECT_EQ(SctrlAssignLink(window_, mute3, true), 72001) << "72000 is taken";
  SctrlSlider* fader = Fader(200);
  SctrlSetSelected(mute3, false);
  SctrlSetSelected(fader, true);
  EXPECT_EQ(SctrlAssignLink(window_, fader, true), 73000);
  EXPECT_EQ(SctrlAssignLink(window_, fader, false), 0);
  EXPECT_EQ(fader->sc_link, 0);
}

TEST_F(SctrlInputTest, ArrowKeysFindTheNearestControlThatWay) {
  auto at = [&](int kind, int x, int y) { return SctrlCreateControl(window_, kind, x, y, 20, 20); };
  SctrlControl* centre = at(SCTRL_KNOB, 100, 100);
  SctrlControl* left = at(SCTRL_KNOB, 60, 100);
  SctrlControl* farLeft = at(SCTRL_KNOB, 20, 100);
  SctrlControl* leftHigh = at(SCTRL_BUTTON, 80, 70);  // nearer, but not in the row
  SctrlControl* up = at(SCTRL_BUTTON, 105, 75);  // nearer upwards than leftHigh
  SctrlControl* down = at(SCTRL_BUTTON, 100, 160);
  SctrlControl* label = at(SCTRL_STATIC, 100, 130);  // not reachable by keys
  (void)label;
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 1), left) << "the same row wins";
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 4), up);
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 8), down);
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 2), nullptr);
  SctrlDestroyControl(left);
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 1), farLeft) << "the row, however far";
  SctrlDestroyControl(farLeft);
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 1), nullptr) << "leftHigh lies outside the angle";
  leftHigh->sc_rect.top = 85;
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 1), leftHigh) << "now within it";
  label->sc_style |= SCTRL_STYLE_EDITABLE;
  EXPECT_EQ(SctrlFindNeighbour(window_, centre, 8), label) << "an editable label can be reached";
}

TEST_F(SctrlInputTest, StepsStopAtTheBottomOfTheRange) {
  SctrlSlider* s = Fader(10);
  s->sc_value = 0.004;
  // Below the thumb (which now lies at the bottom, y 110..140): none left.
  s->sc_value = 0.4;  // thumb at 70..100; a press at 120 pages down
  Send(20, 120, SCTRL_EV_LDOWN);
  EXPECT_NEAR(s->sc_value, 0.39, 1e-9);
  EXPECT_EQ(SctrlRepeatRequest(), SCTRL_EV_STEP_DOWN);
  Send(20, 120, SCTRL_EV_LUP);
  s->sc_value = 0.004;
  Send(20, 10 + 100 + 5, SCTRL_EV_STEP_DOWN);
  EXPECT_DOUBLE_EQ(s->sc_value, 0.0);
  s->sc_value = 0.004;
  SctrlSetValue(s, 0, SCTRL_STEP_DOWN);
  EXPECT_DOUBLE_EQ(s->sc_value, 0.004) << "a step below 0 keeps the old value";
  s->sc_value = 0.5;
  SctrlSetValue(s, 2.0, 0);
  EXPECT_DOUBLE_EQ(s->sc_value, 1.0);
  // A double click toggles between the default and the last value.
  s->sc_value = 0.3;
  Send(20, 10 + 70 + 5, SCTRL_EV_LDOUBLE);
  EXPECT_DOUBLE_EQ(s->sc_value, 1.0);
  Send(20, 10 + 5, SCTRL_EV_LDOUBLE);
  EXPECT_DOUBLE_EQ(s->sc_value, 0.3);
}

}  // namespace
}  // namespace rx
