/*
 * Tests the numeric edit field on real windows, from typed text and keys through to its painting.
 * A typical test makes the field under a counting parent, puts in text or a value and sends input.
 * It then compares the shown text, the stored value, the flags or the parent's counters. Shown
 * text and stored value are checked apart because they can differ, for instance through rounding
 * in the display. Painting is read from snapshots, and delays are tested by advancing the time by
 * hand.
 */
#include "guikit/controls/edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guikit/controls/color_frame.h"
#include "guikit/controls/control_defaults.h"
#include "guikit/controls/scroll_bar.h"
#include "guikit/framework/beauty_dialog.h"
#include "guikit/tests/edit_level_bar.h"
#include "guikit/tests/guikit_test_canvas.h"
#include "guikit/tests/recorded_picture.h"
#include "guikit/tests/timer_ticks.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Counts the change notices that reach the parent's own handling (after
// the edit had its say on the reflected notice).
class Parent : public CWnd {
 public:
  // Both counters run on until a test sets them to 0, which it does after its setup because
  // creating the field and setting text may raise notices as well.
  int changes = 0;
  int killFocus = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The base class goes first. A notice it reports as handled ends here uncounted, so the
    // counters hold what was let through to the parent.
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    if (HIWORD(wParam) == EN_CHANGE) ++changes;
    if (HIWORD(wParam) == EN_KILLFOCUS) ++killFocus;
    return TRUE;
  }
};

// Makes the parent window but no field. A test creates the field through Make or through its own
// init record, and may destroy it and make it again with other flags.
class EditTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  }
  // 0..100 with step 1, the default format.
  void Make(UINT flags, float minimum = 0, float maximum = 100) {
    QVEditInitData init;
    init.options = QVE_OPT_CREATE | QVE_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    // The field is 100 wide and 30 high, and the points the mouse tests press on lie inside it.
    init.rect = RECT{10, 10, 110, 40};
    init.flags = flags;
    // Other step sizes derive from this one: the page keys and Ctrl move by 10 steps and Shift by
    // a tenth, so 50 becomes 60, 40 or 50.10.
    init.step = 1;
    init.minimum = minimum;
    init.maximum = maximum;
    ASSERT_TRUE(edit_.InitFromData(&parent_, 500, &init));
    // The key helper names no window, so the field needs the focus for the keys to reach it.
    edit_.SetFocus();
    ui::testing::Pump();
  }
  std::string Shown() const {
    CString text;
    edit_.GetWindowText(text);
    // The returned string is a copy, made before the local CString that owns the characters goes
    // away.
    return text.GetString();
  }
  void Type(const std::string& text) {
    // The text is replaced as a whole, without single key strokes. It stays as given until some
    // input makes the field read it: "50" remains "50" and turns into "51.00" after a step.
    edit_.SetWindowText(text.c_str());
    ui::testing::Pump();
  }

  // Declared before the field, so that the field object is destroyed first.
  Parent parent_;
  CQV_Edit edit_;
};

// A step reads the text, brings it into the range, adds the step and limits the result again:
// "99.50" + 1 gives 100.00, and "-5" counts as 0 and stays there. Text that is no number counts as
// 0 here, so "abc" and one step up give 1.00 although the row before left 100.
TEST_F(EditTest, KeysStepWithinTheRangeAfterClampingTheText) {
  struct Case {
    const char* text;
    int key;
    int mods;
    const char* want;
  } cases[] = {
      {"99.50", VK_UP, ui::testing::kNone, "100.00"},
      {"95", VK_PRIOR, ui::testing::kNone, "100.00"},
      {"-5", VK_DOWN, ui::testing::kNone, "0.00"},
      {"50", VK_DOWN, ui::testing::kCtrl, "40.00"},
      {"50", VK_UP, ui::testing::kShift, "50.10"},
      {"50", VK_HOME, ui::testing::kCtrl, "100.00"},
      {"abc", VK_UP, ui::testing::kNone, "1.00"},
      {"nan", VK_UP, ui::testing::kNone, "1.00"},
  };
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    Type(c.text);
    ui::testing::Key(c.key, c.mods);
    EXPECT_EQ(Shown(), c.want) << c.text << " key " << c.key;
  }
}

// Every way a user moves the number, each direction, in the middle of the
// range and at both of its ends: the change has its sign and size, an end
// holds without wrapping or stepping past, and the way back leaves it.
TEST_F(EditTest, EveryInputMovesTheNumberItsWayAndStopsAtTheEnds) {
  // The two wheel kinds differ in the message and in where it carries the distance: WM_MOUSEWHEEL
  // has it in the high word, the toolkit's message in the low word. The enum is unscoped so that
  // it converts to a number for the trace.
  enum How { kKey, kWheel, kToolkitWheel, kDrag };
  // The expected text also tells whether the field acted: a handled input rewrites the number with
  // two decimals, even when it stays at an end. Home without Ctrl leaves a bare "50".
  struct Case {
    float minimum, maximum;
    const char* text;
    How how;
    int amount;  // key code, wheel delta or drag pixels upwards
    int mods;
    const char* want;
  } cases[] = {
      {0, 100, "50", kKey, VK_UP, ui::testing::kNone, "51.00"},
      {0, 100, "50", kKey, VK_DOWN, ui::testing::kNone, "49.00"},
      {0, 100, "50", kKey, VK_PRIOR, ui::testing::kNone, "60.00"},
      {0, 100, "50", kKey, VK_NEXT, ui::testing::kNone, "40.00"},
      {0, 100, "50", kKey, VK_HOME, ui::testing::kCtrl, "100.00"},
      {0, 100, "50", kKey, VK_END, ui::testing::kCtrl, "0.00"},
      {0, 100, "50", kKey, VK_HOME, ui::testing::kNone, "50"},
      {0, 100, "50", kWheel, 120, ui::testing::kNone, "51.00"},
      {0, 100, "50", kWheel, -120, ui::testing::kNone, "49.00"},
      {0, 100, "50", kToolkitWheel, 120, ui::testing::kNone, "51.00"},
      {0, 100, "50", kToolkitWheel, -120, ui::testing::kNone, "49.00"},
      {0, 100, "50", kDrag, 25, ui::testing::kNone, "52.00"},
      {0, 100, "50", kDrag, -25, ui::testing::kNone, "48.00"},
      // At the top: nothing goes past it, everything down leaves it.
      {0, 100, "100", kKey, VK_UP, ui::testing::kNone, "100.00"},
      {0, 100, "100", kKey, VK_PRIOR, ui::testing::kNone, "100.00"},
      {0, 100, "100", kKey, VK_HOME, ui::testing::kCtrl, "100.00"},
      {0, 100, "100", kWheel, 120, ui::testing::kNone, "100.00"},
      {0, 100, "100", kToolkitWheel, 120, ui::testing::kNone, "100.00"},
      {0, 100, "100", kDrag, 45, ui::testing::kNone, "100.00"},
      {0, 100, "100", kKey, VK_DOWN, ui::testing::kNone, "99.00"},
      {0, 100, "100", kKey, VK_NEXT, ui::testing::kNone, "90.00"},
      {0, 100, "100", kWheel, -120, ui::testing::kNone, "99.00"},
      {0, 100, "100", kDrag, -15, ui::testing::kNone, "99.00"},
      // At the bottom, the same the other way.
      {0, 100, "0", kKey, VK_DOWN, ui::testing::kNone, "0.00"},
      {0, 100, "0", kKey, VK_NEXT, ui::testing::kNone, "0.00"},
      {0, 100, "0", kKey, VK_END, ui::testing::kCtrl, "0.00"},
      {0, 100, "0", kWheel, -120, ui::testing::kNone, "0.00"},
      {0, 100, "0", kToolkitWheel, -120, ui::testing::kNone, "0.00"},
      {0, 100, "0", kDrag, -45, ui::testing::kNone, "0.00"},
      {0, 100, "0", kKey, VK_UP, ui::testing::kNone, "1.00"},
      {0, 100, "0", kKey, VK_PRIOR, ui::testing::kNone, "10.00"},
      {0, 100, "0", kWheel, 120, ui::testing::kNone, "1.00"},
      {0, 100, "0", kDrag, 15, ui::testing::kNone, "1.00"},
      // A range below zero keeps the signs: up is towards -10.
      {-50, -10, "-10", kKey, VK_UP, ui::testing::kNone, "-10.00"},
      {-50, -10, "-10", kKey, VK_NEXT, ui::testing::kNone, "-20.00"},
      {-50, -10, "-50", kKey, VK_DOWN, ui::testing::kNone, "-50.00"},
      {-50, -10, "-50", kWheel, 120, ui::testing::kNone, "-49.00"},
      {-50, -10, "-45", kKey, VK_NEXT, ui::testing::kNone, "-50.00"},
      {-50, -10, "-30", kKey, VK_END, ui::testing::kCtrl, "-50.00"},
      {-50, -10, "-30", kDrag, -100, ui::testing::kNone, "-40.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " by " + std::to_string(c.how) + "/" + std::to_string(c.amount));
    // A new field for each row takes the row's range and starts without a value, capture or last
    // click from the row before.
    edit_.DestroyWindow();
    Make(QVE_FLOAT_EDIT, c.minimum, c.maximum);
    Type(c.text);
    const HWND h = edit_.GetSafeHwnd();
    switch (c.how) {
      case kKey:
        ui::testing::Key(c.amount, c.mods);
        break;
      // The cast to short keeps the sign in 16 bits: -120 becomes 0xFF88 and is read back as a
      // signed number.
      case kWheel:
        ::SendMessage(h, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(c.amount))), 0);
        break;
      case kToolkitWheel:
        ::SendMessage(h, WM_QVGUI_MOUSEWHEEL, MAKEWPARAM(WORD(short(c.amount)), 0), 0);
        break;
      // The drag goes in two moves to show that the whole distance counts and not the single move:
      // 25 pixels go by way of 12, which is one step, to 25, which is two, so 50 ends at 52.
      // Screen y grows downwards, hence the subtraction. The end point may lie outside the field,
      // as with 15 - 45 = -30.
      case kDrag:
        ui::testing::MouseDown(h, POINT{40, 15});
        ui::testing::MouseMove(h, POINT{40, 15 - c.amount / 2}, ui::testing::kLeft);
        ui::testing::MouseMove(h, POINT{40, 15 - c.amount}, ui::testing::kLeft);
        ui::testing::MouseUp(h, POINT{40, 15 - c.amount});
        break;
    }
    ui::testing::Pump();
    EXPECT_EQ(Shown(), c.want);
  }
}

// With kQVEditNoBound as maximum the field does not limit the number: 99999 and a page up of 10
// give 100009. Ctrl+Home has no maximum to jump to, so "7" is not even reformatted.
TEST_F(EditTest, ABoundOf100000IsNoBound) {
  Make(QVE_FLOAT_EDIT, 0, kQVEditNoBound);
  Type("99999");
  ui::testing::Key(VK_PRIOR);
  EXPECT_EQ(Shown(), "100009.00");
  Type("7");
  ui::testing::Key(VK_HOME, ui::testing::kCtrl);
  EXPECT_EQ(Shown(), "7") << "Ctrl+Home goes on to the edit control";
}

// Enter limits the typed number and stores it unrounded: "1.2345" shows as 1.23 while the value
// stays 1.2345. Text that is no number brings back the last value and is rewritten even with high
// precision.
TEST_F(EditTest, CommittingReadsTheTypedTextAndRewritesItUnlessHighPrecision) {
  struct Case {
    UINT flags;
    const char* typed;
    const char* shown;
    double value;
  } cases[] = {
      {QVE_FLOAT_EDIT, "1.2345", "1.23", 1.2345},
      {QVE_FLOAT_EDIT | QVE_HIGH_PRECISION, "1.2345", "1.2345", 1.2345},
      {QVE_FLOAT_EDIT, "250", "100.00", 100},
      {QVE_FLOAT_EDIT | QVE_HIGH_PRECISION, "nothing", "100.00", 100},
      {QVE_FLOAT_EDIT, "nan", "100.00", 100},
      {QVE_FLOAT_EDIT | QVE_HIGH_PRECISION, "-nan", "100.00", 100},
  };
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    // The flags change on the living field, so the last value carries over. The 100 that the rows
    // without a number expect is the one that "250" was limited to.
    edit_.SetFlags(c.flags, 0);
    Type(c.typed);
    ui::testing::Key(VK_RETURN);
    EXPECT_EQ(Shown(), c.shown) << c.typed;
    EXPECT_DOUBLE_EQ(edit_.GetValue(), c.value) << c.typed;
    EXPECT_TRUE(edit_.GetFlags() & QVE_ENTER_PRESSED);
  }
}

// Enter and Escape mark themselves in the flags and the last action; with
// the notify flag each tells the parent (and hands the focus to the parent
// with its flag), without it the parent hears nothing of the key itself
// and a passed-on Escape types its character.
TEST_F(EditTest, EnterAndEscapeMarkThemselvesAndNotifyOnlyWithTheirFlag) {
  // Each row names the mark and the last action its key must leave. The quiet Escape ends as
  // typed, not as Escape, because its character goes on to the field.
  struct Case {
    const char* what;
    UINT flags;  // beside the float edit
    int key;
    UINT pressed, action;
    int changes;  // -1: at least one (the focus change may add its own)
    bool parentFocused;
  } cases[] = {
      {"enter, notifying", QVE_NOTIFY_ENTER, VK_RETURN, QVE_ENTER_PRESSED, QVE_ACTION_ENTER, 1, false},
      {"escape, notifying", QVE_NOTIFY_ENTER, VK_ESCAPE, QVE_ESCAPE_PRESSED, QVE_ACTION_ESCAPE, 1, false},
      {"enter, giving the focus away", QVE_NOTIFY_ENTER | QVE_LOSE_FOCUS_ON_ENTER, VK_RETURN, QVE_ENTER_PRESSED,
       QVE_ACTION_ENTER, -1, true},
      {"enter, quiet", 0, VK_RETURN, QVE_ENTER_PRESSED, QVE_ACTION_ENTER, 0, false},
      {"escape, quiet", 0, VK_ESCAPE, QVE_ESCAPE_PRESSED, QVE_ACTION_TYPED, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (edit_.GetSafeHwnd()) edit_.DestroyWindow();
    Make(QVE_FLOAT_EDIT | c.flags);
    // Set without a notice. The value is checked again at the end to show that neither key changes
    // it.
    edit_.SetValue(42, nullptr, FALSE);
    parent_.changes = 0;
    ui::testing::Key(c.key);
    EXPECT_TRUE(edit_.GetFlags() & c.pressed);
    // The exclusive or leaves the mark of the other key: for Enter it gives QVE_ESCAPE_PRESSED,
    // which must not be set along with it.
    EXPECT_FALSE(edit_.GetFlags() & (c.pressed ^ (QVE_ENTER_PRESSED | QVE_ESCAPE_PRESSED)));
    EXPECT_EQ(edit_.LastAction(), c.action);
    if (c.changes < 0) {
      EXPECT_GE(parent_.changes, 1);
    } else {
      EXPECT_EQ(parent_.changes, c.changes);
    }
    EXPECT_EQ(::GetFocus() == parent_.GetSafeHwnd(), c.parentFocused);
    EXPECT_DOUBLE_EQ(edit_.GetValue(), 42);
  }
}

// A character the field takes marks its value as typed, a line feed too;
// the Tab and Enter characters (which move on or confirm) leave the last
// action as it was. A float field takes a comma as the decimal point.
TEST_F(EditTest, TypedCharactersMarkTheValueTypedButTabAndEnterDoNot) {
  Make(QVE_FLOAT_EDIT);
  const struct {
    WPARAM character;
    bool typed;
    WPARAM passed;  // the character handed on to the edit
  } rows[] = {{'7', true, '7'}, {',', true, '.'}, {10, true, 10}, {9, false, 9}, {13, false, 13}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.character);
    // A wheel notch first puts the last action into a known state. That is what makes it visible
    // that Tab and Enter leave it alone; the answer 1 means the field took the notch.
    EXPECT_EQ(edit_.SendMessage(WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0), 1);
    ASSERT_EQ(edit_.LastAction(), UINT(QVE_ACTION_WHEEL));
    // The message goes straight to PreTranslateMessage and is not dispatched, so the replaced
    // character can be read from the message itself: a comma comes back as a point.
    MSG m{};
    m.hwnd = edit_.GetSafeHwnd();
    m.message = WM_CHAR;
    m.wParam = r.character;
    (void)edit_.PreTranslateMessage(&m);
    EXPECT_EQ(edit_.LastAction(), UINT(r.typed ? QVE_ACTION_TYPED : QVE_ACTION_WHEEL));
    EXPECT_EQ(m.wParam, r.passed);
  }
}

// Up and down can be left to the plain edit: the field then leaves the
// number to them while the other keys still step it.
TEST_F(EditTest, UpAndDownCanBeLeftAloneWhileTheOtherKeysStillStep) {
  // A bare "50" in the last column means the field did not touch its text; a step would have
  // written two decimals.
  struct Case {
    UINT flags;
    int key;
    const char* want;
  } cases[] = {
      {0, VK_UP, "51.00"},
      {0, VK_DOWN, "49.00"},
      {QVE_DONT_HANDLE_UP_DOWN, VK_UP, "50"},
      {QVE_DONT_HANDLE_UP_DOWN, VK_DOWN, "50"},
      {QVE_DONT_HANDLE_UP_DOWN, VK_PRIOR, "60.00"},
      {QVE_DONT_HANDLE_UP_DOWN, VK_NEXT, "40.00"},
  };
  for (const Case& c : cases) {
    if (edit_.GetSafeHwnd()) edit_.DestroyWindow();
    Make(QVE_FLOAT_EDIT | c.flags);
    Type("50");
    ui::testing::Key(c.key);
    EXPECT_EQ(Shown(), c.want) << c.flags << " key " << c.key;
  }
}

// A fixed text stands for the value it was set with: read back as that
// value while it is shown, and not rewritten by a commit; other text is
// read as a number inside the range, and what is no number gives the last
// value. A field like a static prints the number while it has the focus.
TEST_F(EditTest, AFixedTextStandsForItsValueUntilOtherTextIsTyped) {
  Make(QVE_FLOAT_EDIT);
  parent_.changes = 0;
  // The arguments are the value, the text to show for it, and whether the parent is told.
  edit_.SetValue(5, "off", TRUE);
  EXPECT_EQ(Shown(), "off");
  EXPECT_EQ(parent_.changes, 1);
  // Compared as float, with the limits applied: "500" reads as 100 and "-3" as 0.
  struct Case {
    const char* typed;
    float read;
  } cases[] = {{"off", 5.0f}, {"7", 7.0f}, {"500", 100.0f}, {"-3", 0.0f}, {"xyz", 5.0f}};
  for (const Case& c : cases) {
    Type(c.typed);
    // This read does not store what it finds. The last row shows it: after 7, 100 and 0 have been
    // read, "xyz" still gives the 5 that was set.
    EXPECT_EQ(edit_.GetValue(0, 0), c.read) << c.typed;
  }
  Type("off");
  ui::testing::Key(VK_RETURN);
  EXPECT_EQ(Shown(), "off") << "the fixed text is no number to rewrite";
  EXPECT_DOUBLE_EQ(edit_.GetValue(), 5);
  parent_.changes = 0;
  // The value is still 5 and so is its text, hence no notice. The counter was cleared after the
  // Enter key, whose own notices would otherwise be counted here.
  edit_.SetValue(5, "off", TRUE);
  EXPECT_EQ(parent_.changes, 0) << "the same value again tells nobody";
  // A fixed text that reads as another number still stands for its value.
  edit_.SetValue(6, "12", FALSE);
  EXPECT_EQ(edit_.GetValue(0, 0), 6.0f);
  // A commit would turn a typed "12" into "12.00" and store 12. As a fixed text it stays "12" and
  // the value stays 6.
  ui::testing::Key(VK_RETURN);
  EXPECT_EQ(Shown(), "12");
  EXPECT_DOUBLE_EQ(edit_.GetValue(), 6);

  edit_.DestroyWindow();
  // The fixture's Make gives the field the focus, and this field shows the fixed text only in its
  // idle look.
  Make(QVE_FLOAT_EDIT | QVE_LIKE_STATIC);
  ASSERT_EQ(::GetFocus(), edit_.GetSafeHwnd());
  edit_.SetValue(8, "off", FALSE);
  EXPECT_EQ(Shown(), "8.00") << "focused: the number";
}

TEST_F(EditTest, ACommaTypedInAFloatEditIsADecimalPoint) {
  Make(QVE_FLOAT_EDIT);
  Type("");
  ui::testing::Key('1');
  // 0xBC is the virtual key of the comma. The character is passed along because the point in the
  // text comes from the character message, not from the key code.
  ui::testing::KeyDown(0xBC, ui::testing::kNone, ",");
  ui::testing::KeyUp(0xBC);
  ui::testing::Key('5');
  // Still the raw typed text; the two decimals appear with the commit below.
  EXPECT_EQ(Shown(), "1.5");
  ui::testing::Key(VK_RETURN);
  EXPECT_EQ(Shown(), "1.50");
  EXPECT_DOUBLE_EQ(edit_.GetValue(), 1.5);
}

// Ten full pixels make one step and the rest is dropped: 25 pixels up give two steps and 9 give
// none. Moving up raises the number, so a negative dy adds.
TEST_F(EditTest, DraggingStepsEveryTenPixels) {
  struct Case {
    int dy;
    const char* want;
  } cases[] = {{-25, "52.00"}, {-9, "50.00"}, {25, "48.00"}};
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    edit_.SetValue(50, nullptr, FALSE);
    // The presses fall on the same point, so time must pass between them or the second would read
    // as a double click.
    ui::testing::Advance(1000);
    HWND h = edit_.GetSafeHwnd();
    ui::testing::MouseDown(h, POINT{5, 15});
    ui::testing::MouseMove(h, POINT{5, 15 + c.dy}, ui::testing::kLeft);
    ui::testing::MouseUp(h, POINT{5, 15 + c.dy});
    EXPECT_EQ(Shown(), c.want) << c.dy;
  }
}

TEST_F(EditTest, ABurstOfWheelNotchesGivesOneChangeNoticeAfterTheLast) {
  Make(QVE_VELDEFAULT_FLAGS);
  Type("50");
  // Setting the text has raised notices of its own, so the counters start again here.
  parent_.changes = parent_.killFocus = 0;
  // The notches come 10 ms apart and each starts the 50 ms wait again. After five of them 50 ms
  // have passed since the first but just 10 since the last, so no notice is due yet.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(edit_.SendMessage(WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0), 1);
    ui::testing::Advance(10);
  }
  EXPECT_EQ(Shown(), "55.00");
  EXPECT_EQ(parent_.changes, 0);
  ui::testing::Advance(50);
  EXPECT_EQ(parent_.changes, 1);
  // The delayed notice comes with a focus-loss notice too, although the field keeps the focus.
  EXPECT_EQ(parent_.killFocus, 1);
  // The long wait shows that the timer ends after one notice and does not repeat.
  ui::testing::Advance(500);
  EXPECT_EQ(parent_.changes, 1);
  EXPECT_EQ(edit_.LastAction(), UINT(QVE_ACTION_WHEEL));
}

TEST_F(EditTest, ADelayedNotificationArrivesForEveryEditAndStops) {
  // Not a float edit: the timer must still end in one notice.
  Make(QVE_USE_TIMER_FOR_UPDATES);
  parent_.changes = 0;
  edit_.SetValue(5, nullptr, TRUE);
  edit_.SetValue(5, nullptr, TRUE);  // the same value: nothing more
  // 60 ms are just past the delay of 50, and the further 500 ms below would show a timer that goes
  // on.
  ui::testing::Advance(60);
  EXPECT_EQ(parent_.changes, 1);
  ui::testing::Advance(500);
  EXPECT_EQ(parent_.changes, 1);
}

// The delayed notice is timer 61291, 50 ms after the last change.
TEST_F(EditTest, TheDelayedNoticeIsItsOwnTimerFiftyMillisecondsAfterTheLastChange) {
  Make(QVE_USE_TIMER_FOR_UPDATES);
  edit_.SetValue(5, nullptr, TRUE);
  ui::testing::Advance(30);
  // The second change comes 30 ms into the wait and starts it again: the tick is due 80 ms after
  // the first change, not 50.
  edit_.SetValue(6, nullptr, TRUE);
  guikit_test::ExpectOneTickAfter(edit_.GetSafeHwnd(), 61291, 50);
}

TEST_F(EditTest, FormatsFromOutsideAreCheckedBeforePrintfSeesThem) {
  // A format passes with one floating-point conversion, at most two digits each for width and
  // precision, and fewer than 20 characters. "%.3f 0123456789abcd" has 19 and passes; one more
  // letter and it is refused. The expected text is a std::string so that one row can build its 96
  // spaces: a width of 99 less the three characters of "1.5".
  struct Case {
    const char* format;
    std::string shown;
  } cases[] = {
      {"%.3f", "1.500"},
      {"%6.1f dB", "   1.5 dB"},
      {"%g%%", "1.5%"},
      {"%s%s%s%s", "1.50"},
      {"%d", "1.50"},
      {"%f %f", "1.50"},
      {"%.2f and far too long", "1.50"},
      {"%n", "1.50"},
      {"%.99999f", "1.50"},
      {"%99999f", "1.50"},
      {"%99.1f", std::string(96, ' ') + "1.5"},
      {"%100f", "1.50"},
      {"%.100f", "1.50"},
      {"%5.1", "1.50"},
      // Nineteen characters at most.
      {"%.3f 0123456789abcd", "1.500 0123456789abcd"},
      {"%.3f 0123456789abcde", "1.50"},
  };
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    // A refused format brings back the default and not the format of the row before: "%s%s%s%s"
    // follows "%g%%" and shows 1.50, not 1.5%.
    edit_.SetFormat(c.format);
    edit_.SetValue(1.5, nullptr, FALSE);
    EXPECT_EQ(Shown(), c.shown) << c.format;
  }
}

TEST_F(EditTest, AUnitTableShowsWordsAndReadsThemBack) {
  Make(QVE_FLOAT_EDIT);
  QVEditUnitTable units;
  // A value with an entry shows its word, others are printed with the format, so 0 becomes "Off"
  // and 30 becomes 30.00.
  units.entries = {{0, "Off"}};
  edit_.SetUnitTable(&units);
  edit_.SetValue(0, nullptr, FALSE);
  EXPECT_EQ(Shown(), "Off");
  edit_.SetValue(30, nullptr, FALSE);
  EXPECT_EQ(Shown(), "30.00");
  // Typed in lower case on purpose: the word is found regardless of case, and the commit writes it
  // back as the table spells it.
  Type("off");
  ui::testing::Key(VK_RETURN);
  EXPECT_DOUBLE_EQ(edit_.GetValue(), 0);
  EXPECT_EQ(Shown(), "Off");
  edit_.SetUnitTable(nullptr);  // the table is the caller's and ends here
}

TEST_F(EditTest, AnOwnerDrawnBorderGrowsTheWindowAroundTheSameClient) {
  QVEditInitData init;
  init.options = QVE_OPT_CREATE | QVE_OPT_INIT | QVE_OPT_ACTIVEBORDER | QVE_OPT_LEVELDISPLAY;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{20, 20, 120, 45};
  init.flags = QVE_FLOAT_EDIT | QVE_BORDER_OWNERDRAWN | QVE_LEVELDISPLAY;
  init.minimum = 0;
  init.maximum = 100;
  // Left, top, right and bottom margins. The window starts at 20 - 4 = 16 both ways and grows to
  // 100 + 4 + 3 = 107 by 25 + 4 + 4 = 33.
  init.activeBorder.indent = RECT{4, 4, 3, 4};
  init.activeBorder.edgeX = 5;
  init.activeBorder.edgeY = 3;
  init.activeBorder.colour = RGB(255, 0, 0);
  init.level.colour = RGB(0, 0, 200);
  init.level.background = RGB(250, 250, 250);
  // The offset is the height of the level area, taken from the bottom of the client: 25 - 5 leaves
  // 20. The width is the thickness of the bar in that area, so three rows below the client its
  // background shows again.
  init.level.offset = 5;
  init.level.width = 2;
  ASSERT_TRUE(edit_.InitFromData(&parent_, 501, &init));
  RECT window{};
  edit_.GetWindowRect(&window);
  parent_.ScreenToClient(&window);
  // Out by the margins, and down by the level area under the client.
  EXPECT_EQ(window.left, 16);
  EXPECT_EQ(window.top, 16);
  EXPECT_EQ(window.right - window.left, 107);
  EXPECT_EQ(window.bottom - window.top, 33);
  RECT client{};
  edit_.GetClientRect(&client);
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 25 - 5);

  // The plain look: the edges of the extended style, here a static edge
  // one pixel outside the client.
  ASSERT_NE(edit_.GetColorFrame(), nullptr);
  // SWP_FRAMECHANGED makes the window work out its non-client area again; a changed extended style
  // alone would not do that.
  edit_.ModifyStyleEx(0, WS_EX_STATICEDGE, SWP_FRAMECHANGED);
  // 50 in a range of 0 to 100 fills half of the level area, which the bar's pixels below are
  // measured against.
  edit_.SetWindowText("50");
  edit_.ShowActiveFrame(TRUE);
  EXPECT_TRUE(edit_.GetRuntimeState() & QVE_RUNTIME_HAS_ACTIVEFRAME);
  ui::testing::Pump();
  edit_.GetWindowRect(&window);
  RECT inner{};
  edit_.GetClientRect(&inner);
  edit_.ClientToScreen(&inner);
  const int left = inner.left - window.left, bottom = inner.bottom - window.top;  // client edges in the window
  const int half = (inner.right - inner.left) / 2;
  const QImage shot = ui::testing::Snapshot(edit_.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "edit-shot");
  ASSERT_EQ(shot.width(), 107);
  // The points sit at the limits of what they test. A corner mark of 5 by 3 reaches x = 4 on row 0
  // and y = 2 in column 0. The bar is probed one pixel before and one after the half, so rounding
  // at the half itself does not matter.
  struct Case {
    int x, y;
    COLORREF want;
    const char* what;
  } cases[] = {
      {0, 0, RGB(255, 0, 0), "corner mark"},
      {4, 0, RGB(255, 0, 0), "mark arm across"},
      {0, 2, RGB(255, 0, 0), "mark arm down"},
      {left - 1, bottom - 5, 0x808080, "the static edge beside the client"},
      {left + half - 1, bottom, RGB(0, 0, 200), "level bar: half of the client's width"},
      {left + half + 1, bottom, RGB(250, 250, 250), "level area past the bar"},
      {left + half - 1, bottom + 3, RGB(250, 250, 250), "level area under the bar"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::testing::PixelAt(shot, c.x, c.y), c.want) << c.what;
}

// With QVE_XFLG_NOBORDERRESIZE the owner-drawn border stays inside the
// window: new margins take their room from the client, the window stands.
TEST_F(EditTest, ABorderThatMayNotResizeTakesItsRoomFromTheClient) {
  QVEditInitData init;
  init.options = QVE_OPT_CREATE | QVE_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{20, 20, 120, 45};
  init.flags = QVE_FLOAT_EDIT | QVE_BORDER_OWNERDRAWN;
  init.xflags = QVE_XFLG_NOBORDERRESIZE;
  init.minimum = 0;
  init.maximum = 100;
  ASSERT_TRUE(edit_.InitFromData(&parent_, 502, &init));
  // Four different margins, so that a swapped side would change the result: the client is left
  // with 100 - 4 - 2 = 94 by 25 - 3 - 1 = 21.
  const RECT margins{4, 3, 2, 1};
  edit_.SetBorderMargins(&margins);
  RECT window{}, client{};
  edit_.GetWindowRect(&window);
  parent_.ScreenToClient(&window);
  EXPECT_EQ(window.left, 20);
  EXPECT_EQ(window.right - window.left, 100);
  EXPECT_EQ(window.bottom - window.top, 25);
  edit_.GetClientRect(&client);
  EXPECT_EQ(client.right, 100 - 4 - 2);
  EXPECT_EQ(client.bottom, 25 - 3 - 1);
}

// A colour frame made from a template takes the template's whole look:
// flags, every colour, the frame picture with its section and margins, and
// the inner picture with its section and mode.
TEST_F(EditTest, AColourFrameFromATemplateTakesItsWholeLook) {
  // The field's frame refers to these two pictures and does not copy them, as the pointer checks
  // below show, so they must outlive the field.
  CQV_DIB frame, inside;
  frame.Create(30, 30, 24);
  inside.Create(10, 10, 24);
  CQV_ColorFrame look;
  look.SetFlags(QVCOLF_FLG_EDIT | QVCOLF_FLG_NOCAPTION);
  // Each index gets its own colour, and its red, green and blue parts differ, so a mixed-up index
  // or channel shows.
  for (int i = 0; i < CQV_ColorFrame::kColourCount; ++i) look.SetColor(i, RGB(10 + i, 20 + i, 30 + i), FALSE);
  const RECT frameSection{2, 3, 28, 27}, insideSection{1, 1, 9, 8};
  look.SetGraphics(&frame, &frameSection, 4, 5, 6, 7);
  look.SetGraphic(&inside, &insideSection, 2);
  QVEditInitData init;
  init.options = QVE_OPT_CREATE | QVE_OPT_COLORFRAME;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 10, 110, 40};
  init.frame = &look;
  CQV_Edit edit;
  ASSERT_TRUE(edit.InitFromData(&parent_, 502, &init));
  const CQV_ColorFrame* made = edit.GetColorFrame();
  ASSERT_NE(made, nullptr);
  // The field makes a frame object of its own from the template; the template itself stays with
  // the caller.
  ASSERT_NE(made, &look);
  EXPECT_EQ(made->GetFlags(), look.GetFlags());
  for (int i = 0; i < CQV_ColorFrame::kColourCount; ++i) EXPECT_EQ(made->GetColor(i), RGB(10 + i, 20 + i, 30 + i)) << i;
  // RECT has no comparison operator, so the sides are compared one by one and a failure names the
  // side.
  struct Rect {
    const char* what;
    RECT got, want;
  } rects[] = {
      {"frame section", made->Graphics().section, frameSection},
      {"margins", made->Margins(), RECT{4, 5, 6, 7}},
      {"inner section", made->Graphic().section, insideSection},
  };
  for (const Rect& r : rects) {
    EXPECT_EQ(r.got.left, r.want.left) << r.what;
    EXPECT_EQ(r.got.top, r.want.top) << r.what;
    EXPECT_EQ(r.got.right, r.want.right) << r.what;
    EXPECT_EQ(r.got.bottom, r.want.bottom) << r.what;
  }
  EXPECT_EQ(made->Graphics().picture, &frame);
  EXPECT_EQ(made->Graphic().picture, &inside);
  EXPECT_EQ(made->GraphicMode(), 2);
  edit.DestroyWindow();
}

// A toolkit bar made without a record: a visible child of the edit's
// parent over the strip right of the client area (vertical) or below it
// (horizontal), with the given options plus "no update of its own".
TEST_F(EditTest, AScrollBarMadeWithoutARecordTakesItsStripAndWaitsForTheEdit) {
  CQV_Edit edit;
  QVEditInitData init;
  init.options = QVE_OPT_CREATE;
  init.style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE;
  init.rect = RECT{10, 10, 110, 70};
  ASSERT_TRUE(edit.InitFromData(&parent_, 503, &init));
  RECT window{}, client{};
  edit.GetWindowRect(&window);
  edit.GetClientRect(&client);
  edit.ClientToScreen(&client);
  // The bars are children of the parent, so both rectangles are brought into the parent's
  // coordinates before the strips are taken from them.
  parent_.ScreenToClient(&window);
  parent_.ScreenToClient(&client);
  // The styles must have reserved room on both sides, or the strips would be empty and the
  // comparison would prove nothing.
  ASSERT_LT(client.right, window.right);
  ASSERT_LT(client.bottom, window.bottom);
  struct Case {
    // 1 stands for the vertical bar and 0 for the horizontal one. The strips end at the client's
    // edges and leave the corner between the bars free.
    int which;
    RECT strip;
    bool vertical;
  } cases[] = {
      {1, {client.right, client.top, window.right, client.bottom}, true},
      {0, {client.left, client.bottom, client.right, window.bottom}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.which);
    CQV_ScrollBar* bar = edit.CreateScrollBar(c.which, nullptr, 0, QVSB_FLAG_NO_MESSAGES);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetSafeHwnd(), nullptr);
    EXPECT_EQ(bar->GetFlags(), UINT(QVSB_FLAG_NO_MESSAGES | QVSB_FLAG_NOINTERNALUPDATE));
    const LONG style = ::GetWindowLong(bar->GetSafeHwnd(), GWL_STYLE);
    EXPECT_EQ((style & SBS_VERT) != 0, c.vertical);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(::GetParent(bar->GetSafeHwnd()), parent_.GetSafeHwnd());
    EXPECT_EQ(bar->Owner(), &edit) << "its scrolling goes to the edit";
    RECT at{};
    bar->GetWindowRect(&at);
    parent_.ScreenToClient(&at);
    EXPECT_EQ(at.left, c.strip.left);
    EXPECT_EQ(at.top, c.strip.top);
    EXPECT_EQ(at.right, c.strip.right);
    EXPECT_EQ(at.bottom, c.strip.bottom);
  }
  edit.DestroyWindow();
}

TEST_F(EditTest, TheLevelBarFollowsSetLevelOrTheShownValue) {
  QVEditInitData init;
  init.options = QVE_OPT_CREATE | QVE_OPT_INIT | QVE_OPT_LEVELDISPLAY;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{20, 20, 120, 45};
  init.flags = QVE_FLOAT_EDIT | QVE_BORDER_OWNERDRAWN | QVE_LEVELDISPLAY;
  init.minimum = 0;
  init.maximum = 100;
  init.level.colour = RGB(0, 0, 200);
  init.level.background = RGB(250, 250, 250);
  ASSERT_TRUE(edit_.InitFromData(&parent_, 501, &init));
  edit_.SetWindowText("30");
  ui::testing::Pump();
  RECT client{};
  edit_.GetClientRect(&client);
  ASSERT_EQ(client.right, 100);  // the level area is as wide as the client
  EXPECT_EQ(guikit_test::LevelBarLength(edit_, RGB(0, 0, 200)), 30) << "no scale yet: the shown value";
  // Applied in order: each step keeps what the ones before set.
  struct Case {
    float level, range;
    int wantLength;
    const char* what;
  } cases[] = {
      {0.5f, 2.0f, 25, "a quarter of the scale"},
      {1.5f, 0.0f, 75, "a range of 0 keeps the scale of 2"},
      {5.0f, 0.0f, 100, "above the scale: the whole area"},
      {-1.0f, 0.0f, 0, "below 0: no bar"},
      {1.5f, -1.0f, 30, "a negative range returns to the shown value 30 of 0..100"},
      {1.5f, 0.0f, 30, "and stays there while the range is 0"},
      {0.25f, 1.0f, 25, "a range of 1 is a scale as well"},
      {1.5f, -1.0f, 30, "and the shown value again"},
  };
  for (const Case& c : cases) {
    edit_.SetLevel(c.level, c.range);
    ui::testing::Pump();
    EXPECT_EQ(guikit_test::LevelBarLength(edit_, RGB(0, 0, 200)), c.wantLength) << c.what;
  }
  // A field whose bounds are one value has no scale for its text: no bar.
  edit_.SetValueRange(1, 30, 30, init.flags, nullptr, 0);
  edit_.SetWindowText("30");
  ui::testing::Pump();
  EXPECT_EQ(guikit_test::LevelBarLength(edit_, RGB(0, 0, 200)), 0) << "bounds of one value";
}

// The record's own colours reach the field with their option: its text
// and background, and while a like-static field is idle the surround as
// its background. Without the option the field keeps its own colours.
TEST_F(EditTest, TheRecordsColoursReachTheFieldWithTheirOption) {
  const COLORREF back = RGB(200, 210, 220), ink = RGB(10, 20, 30), surround = RGB(60, 70, 80);
  struct Case {
    UINT options, flags;
    bool focused;
    bool recordText;
    // RGB leaves the top byte 0, so -1 cannot be a colour from the table and can serve as a mark.
    COLORREF background;  // -1: not the record's
  } cases[] = {
      {QVE_OPT_CUSTOMCOLORS, 0, true, true, back},
      {QVE_OPT_CUSTOMCOLORS, QVE_LIKE_STATIC, false, false, surround},
      {0, 0, true, false, COLORREF(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "options " << c.options << " flags " << c.flags);
    CQV_Edit edit;  // a new field each time: colours are kept across creations
    QVEditInitData init;
    init.options = QVE_OPT_CREATE | QVE_OPT_INIT | c.options;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 10, 110, 40};
    init.flags = c.flags;
    init.step = 1;
    init.maximum = 100;
    init.backgroundColour = back;
    init.textColour = ink;
    init.surroundColour = surround;
    ASSERT_TRUE(edit.InitFromData(&parent_, 500, &init));
    if (c.focused)
      edit.SetFocus();
    else
      parent_.SetFocus();
    ui::testing::Pump();
    // The canvas lends a device context. The request is handed to the field as its parent would
    // reflect it, and the colours are then read from that context without any painting.
    guikit_test::MemoryCanvas canvas(4, 4, 0);
    CTLCOLORINFO info;
    info.hWnd = edit.GetSafeHwnd();
    info.hDC = canvas.dc();
    info.nCtlType = CTLCOLOR_EDIT;
    LRESULT brush = 0;
    (void)edit.OnChildNotify(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&info), &brush);
    // The idle like-static field expects false here: the record's surround colour reaches it, but
    // the record's text colour does not.
    EXPECT_EQ(::GetTextColor(canvas.dc()) == ink, c.recordText);
    if (c.background != COLORREF(-1)) {
      EXPECT_EQ(::GetBkColor(canvas.dc()), c.background);
    } else {
      EXPECT_NE(::GetBkColor(canvas.dc()), back);
      EXPECT_NE(::GetBkColor(canvas.dc()), surround);
    }
    edit.DestroyWindow();
  }
}

TEST_F(EditTest, ColourRequestsAnswerTheFieldsColoursAndLikeStaticOnesWhenIdle) {
  // The like-static flag alone does not change the colours; the field must have lost the focus as
  // well. The second and third rows differ in nothing else.
  struct Case {
    UINT flags;
    bool focused;
    COLORREF text, background;
  } cases[] = {
      {0, false, RGB(10, 20, 30), RGB(200, 210, 220)},
      {QVE_LIKE_STATIC, true, RGB(10, 20, 30), RGB(200, 210, 220)},
      {QVE_LIKE_STATIC, false, RGB(90, 90, 90), RGB(60, 70, 80)},
  };
  for (const Case& c : cases) {
    if (edit_.GetSafeHwnd()) edit_.DestroyWindow();
    Make(c.flags);
    // Make gives the field the focus, so the idle look needs it moved away first.
    if (!c.focused) parent_.SetFocus();
    ui::testing::Pump();
    // The order is background and text, then background and text of the idle look.
    edit_.SetColors(RGB(200, 210, 220), RGB(10, 20, 30), RGB(60, 70, 80), RGB(90, 90, 90));
    guikit_test::MemoryCanvas canvas(4, 4, 0);
    CTLCOLORINFO info;
    info.hWnd = edit_.GetSafeHwnd();
    info.hDC = canvas.dc();
    info.nCtlType = CTLCOLOR_EDIT;
    LRESULT brush = 0;
    // The field answers the request itself, and the brush it returns must not be null, as the
    // background is filled with it.
    EXPECT_TRUE(edit_.OnChildNotify(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&info), &brush)) << c.flags;
    EXPECT_NE(brush, 0);
    EXPECT_EQ(::GetTextColor(canvas.dc()), c.text) << c.flags << " " << c.focused;
    EXPECT_EQ(::GetBkColor(canvas.dc()), c.background) << c.flags << " " << c.focused;
  }
}

TEST_F(EditTest, ALikeStaticFieldShowsItsFrameOnlyWhileHoveredOrFocused) {
  Make(QVE_LIKE_STATIC);
  auto framed = [&] { return (edit_.GetRuntimeState() & QVE_RUNTIME_HAS_EDITFRAME) != 0; };
  EXPECT_TRUE(framed()) << "focused by the fixture";
  parent_.SetFocus();
  ui::testing::Pump();
  EXPECT_FALSE(framed()) << "idle";
  // Sent straight to the field, so the test does not depend on where the real pointer is.
  edit_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(framed()) << "hovered";
  EXPECT_EQ(::GetCapture(), edit_.GetSafeHwnd()) << "the capture tells when the pointer leaves";
  // A point left of the field reaches it thanks to the capture. The coordinate has to be read as
  // signed: -5 travels as 0xFFFB in the low word.
  edit_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-5, 5));
  EXPECT_FALSE(framed()) << "left";
  EXPECT_NE(::GetCapture(), edit_.GetSafeHwnd());
  edit_.SetFocus();
  ui::testing::Pump();
  EXPECT_TRUE(framed()) << "focused";
}


// A plain text field tells each listener only what its mask admits, with
// the field's id in the sender; a listener that leaves during a
// notification hears nothing after it.
class EditEar : public CQV_EditListener {
 public:
  std::vector<std::string> heard;
  // The field passes its control id as the sender's context, which carries a number here and not a
  // pointer.
  std::vector<intptr_t> ids;
  std::function<void()> during;
  void Note(CQV_Sender* s, const char* what) {
    heard.push_back(what);
    ids.push_back(reinterpret_cast<intptr_t>(s->Context()));
    // The action runs after the notice is recorded, so a listener that leaves now has still heard
    // this one.
    if (during) during();
  }
  void TextSet(CQV_Sender* s) override { Note(s, "text"); }
  void SetFocus(CQV_Sender* s) override { Note(s, "focus"); }
  void Enable(CQV_Sender* s, BOOL on) override { Note(s, on ? "enabled" : "disabled"); }
  void KillFocus(CQV_Sender* s) override { Note(s, "blur"); }
};

TEST_F(EditTest, ListenersHearWhatTheirMasksAdmitAndOneThatLeavesHearsNoMore) {
  Make(QVE_FLOAT_EDIT);
  parent_.SetFocus();
  ui::testing::Pump();
  struct Case {
    // Each bit admits one kind of notice, and a mask of 0 admits them all.
    UINT mask;
    std::vector<std::string> heard;
  };
  // Focus in (with the float field's text set), focus out (text set, then
  // blur), disabled.
  const std::vector<Case> cases = {
      {0x4, {"focus"}},
      {0x20, {"blur"}},
      {0x8, {"disabled"}},
      {0x2, {"text", "text"}},
      {0, {"focus", "text", "text", "blur", "disabled"}},
  };
  // The field gets the addresses of these elements, so the vector has its full size from the start
  // and must not grow while they are registered.
  std::vector<EditEar> ears(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) edit_.AddListener(&ears[i], cases[i].mask);
  EditEar leaving;
  // Leaves at its first notice, in the middle of the field's round through its listeners; the ones
  // before it in the list must still hear everything.
  leaving.during = [&] { EXPECT_TRUE(edit_.RemoveListener(&leaving)); };
  edit_.AddListener(&leaving, 0);
  edit_.SetFocus();
  ui::testing::Pump();
  parent_.SetFocus();
  ui::testing::Pump();
  edit_.EnableWindow(FALSE);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ears[i].heard, cases[i].heard) << "mask " << cases[i].mask;
    for (intptr_t id : ears[i].ids) EXPECT_EQ(id, 500);
  }
  EXPECT_EQ(leaving.heard, (std::vector<std::string>{"focus"}));
  EXPECT_FALSE(edit_.RemoveListener(&leaving)) << "gone already";
  for (EditEar& ear : ears) EXPECT_TRUE(edit_.RemoveListener(&ear));  // the field outlives them
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

TEST_F(EditTest, DraggingTheValueShowsTheCursorOfTheHeldKeys) {
  Make(QVE_FLOAT_EDIT);
  // The cursors for a plain drag, for Ctrl and for Shift; -1 means none.
  edit_.SetDragCursors(short(IDC_SIZENS), short(IDC_SIZEWE), -1);
  // A cursor that is none of the drag cursors, so it can be told whether the field has set one.
  const HCURSOR before = ::LoadCursor(nullptr, IDC_CROSS);
  struct Case {
    int mods;
    HCURSOR want;
    const char* what;
  } cases[] = {
      {ui::testing::kNone, ::LoadCursor(nullptr, IDC_SIZENS), "plain"},
      {ui::testing::kCtrl, ::LoadCursor(nullptr, IDC_SIZEWE), "with Ctrl"},
      {ui::testing::kShift, before, "no Shift cursor: the present one stays"},
  };
  const HWND hwnd = edit_.GetSafeHwnd();
  int x = 10;
  for (const Case& c : cases) {
    x += 20;  // apart, so that no press reads as a double click
    ::SetCursor(before);
    ui::testing::MouseDown(hwnd, POINT{x, 10}, ui::testing::kLeft, c.mods);
    // The press is not checked in the row without a cursor of its own; there the answer to
    // WM_SETCURSOR decides.
    if (c.want != before) {
      EXPECT_EQ(::GetCursor(), c.want) << c.what;
    }
    ::SetCursor(before);
    // The cursor was put back just before, so a drag cursor seen now comes from this request and
    // is not left over from the press.
    edit_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), c.want) << c.what << ", asked again";
    ui::testing::MouseUp(hwnd, POINT{x, 10}, ui::testing::kLeft, c.mods);
  }
  // Not dragging: the edit's own cursor, never a drag cursor.
  ui::testing::MouseMove(hwnd, POINT{22, 12});
  EXPECT_NE(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZENS));
}

TEST_F(EditTest, NewFieldsTakeTheToolkitsDragCursors) {
  QVSetEditDefaultCursors(short(IDC_SIZEALL), -1, -1);
  // The defaults are taken when the object is constructed. They are cleared again before the
  // window exists, and the field still shows the four-way cursor.
  CQV_Edit later;
  QVSetEditDefaultCursors(-1, -1, -1);
  QVEditInitData init;
  init.options = QVE_OPT_CREATE | QVE_OPT_INIT;
  init.style = WS_CHILD | WS_VISIBLE;
  init.rect = RECT{10, 50, 110, 80};
  init.flags = QVE_FLOAT_EDIT;
  init.maximum = 100;
  ASSERT_TRUE(later.InitFromData(&parent_, 501, &init));
  ui::testing::MouseDown(later.GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEALL));
  ui::testing::MouseUp(later.GetSafeHwnd(), POINT{5, 5});
  later.DestroyWindow();
}

// A 60 x 24 picture: a green ring three pixels wide round a left half in
// red and a right half in blue.
CQV_DIB RingPicture() {
  CQV_DIB dib;
  dib.Create(60, 24, 24);
  // The whole picture is filled green first; the two halves then leave a margin of three pixels on
  // each outer side.
  dib.FillRect(RECT{0, 0, 60, 24}, RGB(0, 160, 0));
  dib.FillRect(RECT{3, 3, 30, 21}, RGB(220, 0, 0));
  dib.FillRect(RECT{30, 3, 57, 21}, RGB(0, 0, 220));
  return dib;
}

TEST_F(EditTest, TheBackgroundPictureFillsTheFrameAndLiesBehindTheText) {
  const CQV_DIB picture = RingPicture();
  QVEditInitData init;
  init.options = QVE_OPT_CREATE | QVE_OPT_INIT | QVE_OPT_BACKGROUND;
  init.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  // The size of 190 by 80 gives way to the picture's 60 by 24 because of QVE_BITMAPSIZE.
  init.rect = RECT{10, 10, 200, 90};
  init.flags = QVE_FLOAT_EDIT | QVE_BITMAPSIZE;
  init.maximum = 100;
  init.background = &picture;
  ASSERT_TRUE(edit_.InitFromData(&parent_, 500, &init));
  RECT window{};
  edit_.GetWindowRect(&window);
  EXPECT_EQ(window.right - window.left, 60) << "the window takes the picture's size";
  EXPECT_EQ(window.bottom - window.top, 24);
  RECT client{};
  edit_.GetClientRect(&client);
  edit_.ClientToScreen(&client);
  const int left = client.left - window.left, top = client.top - window.top;
  ASSERT_GT(left, 0) << "the border leaves non-client margins";
  // An empty text, so that no letter covers the points to be probed.
  edit_.SetWindowText("");
  // RDW_FRAME is needed because the picture also covers the border, which lies outside the client
  // area.
  edit_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
  ui::testing::Pump();
  const QImage shot = ui::testing::Snapshot(edit_.GetSafeHwnd());
  rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "edit-shot");
  struct Case {
    int x, y;
    COLORREF want;
    const char* what;
  } cases[] = {
      {0, 0, RGB(0, 160, 0), "the frame from the picture"},
      {59, 23, RGB(0, 160, 0), "its far corner"},
      {10, 12, RGB(220, 0, 0), "behind the text, left"},
      {50, 12, RGB(0, 0, 220), "behind the text, right"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::testing::PixelAt(shot, c.x, c.y), c.want) << c.what;
  EXPECT_EQ(ui::testing::PixelAt(shot, left, top), picture.GetPixel(left, top))
      << "the client shows the picture's inner part in place";
}

TEST_F(EditTest, ABackgroundSectionMustLieInsideThePicture) {
  Make(QVE_FLOAT_EDIT);
  const CQV_DIB picture = RingPicture();
  struct Case {
    // The flag whole passes a null section, which stands for the entire picture. With its 60 by 24
    // pixels a right edge of 61 or a left edge of -1 is refused. Without apply the answer is FALSE
    // even for a valid picture.
    BOOL apply;
    const CQV_DIB* dib;
    RECT section;
    bool whole;
    BOOL want;
  } cases[] = {
      {TRUE, nullptr, {}, true, FALSE},
      {TRUE, &picture, {}, true, TRUE},
      {TRUE, &picture, {0, 0, 30, 24}, false, TRUE},
      {TRUE, &picture, {-1, 0, 30, 24}, false, FALSE},
      {TRUE, &picture, {0, 0, 61, 24}, false, FALSE},
      {FALSE, &picture, {}, true, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edit_.SetBackgroundDib(c.apply, c.dib, c.whole ? nullptr : &c.section, nullptr), c.want)
        << c.section.left << " " << c.section.right << " apply " << c.apply;
}

TEST_F(EditTest, AToolkitScrollBarBesideTheFieldShowsItsScrollState) {
  QVEditInitData init;
  init.options = QVE_OPT_CREATE | QVE_OPT_INIT | QVE_OPT_QVSCROLLBARV | QVE_OPT_CREATEQVSCROLLBARS;
  init.style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL;
  init.rect = RECT{10, 10, 150, 90};
  init.xflags = QVE_XFLG_USEQVSCROLLBARV;
  // Index 1 is the vertical bar, as in GetScrollBar. With no offset the bar touches the client's
  // right edge exactly.
  init.scrollBarOffset[1] = RECT{0, 0, 0, 0};
  ASSERT_TRUE(edit_.InitFromData(&parent_, 500, &init));
  CQV_ScrollBar* bar = edit_.GetScrollBar(1, FALSE);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->GetSafeHwnd(), nullptr);
  EXPECT_EQ(edit_.GetScrollBar(0, FALSE), nullptr) << "only the bar asked for";
  EXPECT_TRUE(bar->Vertical());
  RECT client{}, place{};
  edit_.GetClientRect(&client);
  edit_.ClientToScreen(&client);
  bar->GetWindowRect(&place);
  EXPECT_EQ(place.left, client.right) << "at the right of the client area";
  EXPECT_EQ(place.top, client.top);
  EXPECT_EQ(place.bottom, client.bottom);

  std::string lines;
  // Forty lines are far more than fit into 80 pixels, so there is a range to scroll through.
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  edit_.SetWindowText(lines.c_str());
  ui::testing::Pump();
  SCROLLINFO own{}, shown{};
  // GetScrollInfo needs the structure's size filled in beforehand and fails without it.
  own.cbSize = shown.cbSize = sizeof own;
  own.fMask = shown.fMask = SIF_ALL;
  ASSERT_TRUE(::GetScrollInfo(edit_.GetSafeHwnd(), SB_VERT, &own));
  ASSERT_TRUE(bar->GetScrollInfo(&shown));
  // Makes sure there is a real range first; two empty ranges would also be equal.
  EXPECT_GT(own.nMax, 10);
  EXPECT_EQ(shown.nMax, own.nMax) << "the bar takes the field's range";
  EXPECT_EQ(shown.nPage, own.nPage);
  EXPECT_EQ(shown.nPos, 0);

  // A scroll message to the field (as a skinned bar sends it): the bar follows.
  edit_.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
  // The field itself must have scrolled. Otherwise the two positions would match at 0 and say
  // nothing.
  EXPECT_GT(edit_.SendMessage(EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  ASSERT_TRUE(::GetScrollInfo(edit_.GetSafeHwnd(), SB_VERT, &own));
  ASSERT_TRUE(bar->GetScrollInfo(&shown));
  EXPECT_GT(own.nPos, 0);
  EXPECT_EQ(shown.nPos, own.nPos);

  // New flags drop the bars.
  edit_.SetFlags(0, 0);
  EXPECT_EQ(edit_.GetScrollBar(1, FALSE), nullptr);
}

// The option that hides the field's own bars hides those the toolkit's
// bars take the place of: both, the horizontal or the vertical one, and
// none without a toolkit bar.
TEST_F(EditTest, HidingTheFieldsBarsLeavesThoseNoToolkitBarReplaces) {
  struct Case {
    UINT xflags;
    bool horizontal, vertical;  // still shown
  } cases[] = {{0, true, true},
               {QVE_XFLG_USEQVSCROLLBARH, false, true},
               {QVE_XFLG_USEQVSCROLLBARV, true, false},
               {QVE_XFLG_USEQVSCROLLBARS, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xflags);
    CQV_Edit edit;
    QVEditInitData init;
    // No toolkit bar is created here. The hiding goes by the flags that ask for one, and the
    // window's style shows what is left.
    init.options = QVE_OPT_CREATE | QVE_OPT_INIT | QVE_OPT_HIDESCROLLBARS;
    init.style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_HSCROLL | WS_VSCROLL;
    init.rect = RECT{10, 10, 150, 90};
    init.xflags = c.xflags;
    ASSERT_TRUE(edit.InitFromData(&parent_, 501, &init));
    const DWORD style = edit.GetStyle();
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal);
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical);
    edit.DestroyWindow();
  }
}

// The main window sets the toolkit-wide colours from its skin before any
// field is made; every field then paints with them.
TEST_F(EditTest, NewFieldsTakeTheToolkitWideColours) {
  // These defaults hold for the whole process, so they are saved here and put back at the end, or
  // later tests would get coloured fields.
  const QVEditDefaults saved = QVGetEditDefaults();
  QVSetEditDefaultColors(RGB(10, 20, 30), RGB(200, 100, 50));
  struct Case {
    UINT flags;
    // The second colour goes to a plain field and the first to a like-static one in its idle look.
    COLORREF want;
  } cases[] = {{0, RGB(200, 100, 50)}, {QVE_LIKE_STATIC, RGB(10, 20, 30)}};
  for (const Case& c : cases) {
    // Constructed after the defaults are set, since a field takes them over when it is made.
    CQV_Edit field(nullptr, 0, 0);
    QVEditInitData init;
    init.options = QVE_OPT_CREATE | QVE_OPT_INIT;
    init.style = WS_CHILD | WS_VISIBLE;
    init.rect = RECT{10, 60, 110, 90};
    init.flags = c.flags;
    init.step = 1;
    init.maximum = 100;
    ASSERT_TRUE(field.InitFromData(&parent_, 501, &init));
    // The focus must be elsewhere for the like-static field to show its idle colour.
    parent_.SetFocus();
    field.SetWindowText("");
    field.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const QImage shot = ui::testing::Snapshot(field.GetSafeHwnd());
    rx::recordedpicture::ExpectRecordedImageOfTest(shot, "guikit/tests", "edit-shot");
    ASSERT_FALSE(shot.isNull());
    // The point lies 8 pixels in from the right edge at half the height, clear of any border.
    EXPECT_EQ(ui::testing::PixelAt(shot, shot.width() - 8, shot.height() / 2), c.want) << c.flags;
    field.DestroyWindow();
  }
  QVSetEditDefaultColors(saved.background, saved.secondBackground);
}

}  // namespace
}  // namespace rx
