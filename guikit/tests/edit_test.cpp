#include "guikit/controls/edit.h"

#include <gtest/gtest.h>

#include <string>

#include "guikit/framework/beauty_dialog.h"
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
  int changes = 0;
  int killFocus = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    if (HIWORD(wParam) == EN_CHANGE) ++changes;
    if (HIWORD(wParam) == EN_KILLFOCUS) ++killFocus;
    return TRUE;
  }
};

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
    init.rect = RECT{10, 10, 110, 40};
    init.flags = flags;
    init.step = 1;
    init.minimum = minimum;
    init.maximum = maximum;
    ASSERT_TRUE(edit_.InitFromData(&parent_, 500, &init));
    edit_.SetFocus();
    ui::testing::Pump();
  }
  std::string Shown() const {
    CString text;
    edit_.GetWindowText(text);
    return text.GetString();
  }
  void Type(const std::string& text) {
    edit_.SetWindowText(text.c_str());
    ui::testing::Pump();
  }

  Parent parent_;
  CQV_Edit edit_;
};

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
  };
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    Type(c.text);
    ui::testing::Key(c.key, c.mods);
    EXPECT_EQ(Shown(), c.want) << c.text << " key " << c.key;
  }
}

TEST_F(EditTest, ABoundOf100000IsNoBound) {
  Make(QVE_FLOAT_EDIT, 0, kQVEditNoBound);
  Type("99999");
  ui::testing::Key(VK_PRIOR);
  EXPECT_EQ(Shown(), "100009.00");
  Type("7");
  ui::testing::Key(VK_HOME, ui::testing::kCtrl);
  EXPECT_EQ(Shown(), "7") << "Ctrl+Home goes on to the edit control";
}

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
  };
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    edit_.SetFlags(c.flags, 0);
    Type(c.typed);
    ui::testing::Key(VK_RETURN);
    EXPECT_EQ(Shown(), c.shown) << c.typed;
    EXPECT_DOUBLE_EQ(edit_.GetValue(), c.value) << c.typed;
    EXPECT_TRUE(edit_.GetFlags() & QVE_ENTER_PRESSED);
  }
}

TEST_F(EditTest, ACommaTypedInAFloatEditIsADecimalPoint) {
  Make(QVE_FLOAT_EDIT);
  Type("");
  ui::testing::Key('1');
  ui::testing::KeyDown(0xBC, ui::testing::kNone, ",");
  ui::testing::KeyUp(0xBC);
  ui::testing::Key('5');
  EXPECT_EQ(Shown(), "1.5");
  ui::testing::Key(VK_RETURN);
  EXPECT_EQ(Shown(), "1.50");
  EXPECT_DOUBLE_EQ(edit_.GetValue(), 1.5);
}

TEST_F(EditTest, DraggingStepsEveryTenPixels) {
  struct Case {
    int dy;
    const char* want;
  } cases[] = {{-25, "52.00"}, {-9, "50.00"}, {25, "48.00"}};
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    edit_.SetValue(50, nullptr, FALSE);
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
  parent_.changes = parent_.killFocus = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(edit_.SendMessage(WM_QVGUI_MOUSEWHEEL, WPARAM(120), 0), 1);
    ui::testing::Advance(10);
  }
  EXPECT_EQ(Shown(), "55.00");
  EXPECT_EQ(parent_.changes, 0);
  ui::testing::Advance(50);
  EXPECT_EQ(parent_.changes, 1);
  EXPECT_EQ(parent_.killFocus, 1);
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
  ui::testing::Advance(60);
  EXPECT_EQ(parent_.changes, 1);
  ui::testing::Advance(500);
  EXPECT_EQ(parent_.changes, 1);
}

TEST_F(EditTest, FormatsFromOutsideAreCheckedBeforePrintfSeesThem) {
  struct Case {
    const char* format;
    const char* shown;
  } cases[] = {
      {"%.3f", "1.500"},
      {"%6.1f dB", "   1.5 dB"},
      {"%g%%", "1.5%"},
      {"%s%s%s%s", "1.50"},
      {"%d", "1.50"},
      {"%f %f", "1.50"},
      {"%.2f and far too long", "1.50"},
      {"%n", "1.50"},
  };
  Make(QVE_FLOAT_EDIT);
  for (const Case& c : cases) {
    edit_.SetFormat(c.format);
    edit_.SetValue(1.5, nullptr, FALSE);
    EXPECT_EQ(Shown(), c.shown) << c.format;
  }
}

TEST_F(EditTest, AUnitTableShowsWordsAndReadsThemBack) {
  Make(QVE_FLOAT_EDIT);
  QVEditUnitTable units;
  units.entries = {{0, "Off"}};
  edit_.SetUnitTable(&units);
  edit_.SetValue(0, nullptr, FALSE);
  EXPECT_EQ(Shown(), "Off");
  edit_.SetValue(30, nullptr, FALSE);
  EXPECT_EQ(Shown(), "30.00");
  Type("off");
  ui::testing::Key(VK_RETURN);
  EXPECT_DOUBLE_EQ(edit_.GetValue(), 0);
  EXPECT_EQ(Shown(), "Off");
  edit_.SetUnitTable(nullptr);  // the table is the caller's and ends here
}

}  // namespace
}  // namespace rx
