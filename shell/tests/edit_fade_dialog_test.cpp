// The fade dialog driven offscreen: typed levels clamped where they are
// typed, the presets, the stored curve of a fade-out, the drawn curve, and
// the curve's points for areas of every shape.
#include <gtest/gtest.h>

#include <cstdlib>

#include <functional>
#include <string>

#include "engine/edit/fade_curve.h"
#include "engine/edit/range_kernels.h"
#include "engine/edit/range_settings.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/fade_window.h"
#include "shell/tests/modal_dialog_drive.h"

namespace rx {
namespace {

using dialogtest::Drive;
using dialogtest::Type;

class FadeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLevels_ = GetFadeLevels();
    savedParameters_ = GetFadeParameters();
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    GetFadeLevels() = savedLevels_;
    GetFadeParameters() = savedParameters_;
  }
  // Runs `act` in the dialog's modal loop; cancels what is still open.
  static void Click(HWND h, int id) {
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  FadeLevels savedLevels_;
  FadeParameters savedParameters_;
};

TEST_F(FadeDialogTest, TypedValuesAreClampedWhereTheyAreTyped) {
  struct Case {
    int edit;
    const char* typed;
    const char* shown;
  } cases[] = {{134, "250", "200"}, {134, "-5", "0"}, {134, "120", "120"}, {131, "999", "200"},
               {143, "150", "100"}, {143, "-101", "-100"}};
  for (const Case& c : cases) {
    std::string shown;
    Drive([&](HWND h) {
      Type(h, c.edit, c.typed);
      shown = GetDlgItemString(h, c.edit);
    });
    EXPECT_EQ(RunFadeDialog(), IDCANCEL);
    EXPECT_EQ(shown, c.shown) << c.edit << " " << c.typed;
  }
}

// Each preset button writes its value into its own entry and no other, and
// the entry's fader follows (its top is 200; the curve's fader holds the
// curve + 100). Fade-In and Fade-Out write both levels.
TEST_F(FadeDialogTest, EveryPresetButtonSetsItsEntryAndItsFader) {
  const struct Case {
    int button;
    const char* texts;  // start/end/curve afterwards, from 80/90/0
    int startPos, endPos, curvePos;
  } cases[] = {
      {135, "100/90/0", 100, 110, 100},   {136, "50/90/0", 150, 110, 100},   {138, "0/90/0", 200, 110, 100},
      {129, "80/100/0", 120, 100, 100},   {130, "80/50/0", 120, 150, 100},   {139, "80/0/0", 120, 200, 100},
      {141, "80/90/100", 120, 110, 0},    {142, "80/90/0", 120, 110, 100},   {145, "80/90/-100", 120, 110, 200},
      {3, "0/100/0", 200, 100, 100},      {4, "100/0/0", 100, 200, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GetFadeLevels() = FadeLevels{80, 90};
    std::string texts;
    int start = -1, end = -1, curve = -1;
    Drive([&](HWND h) {
      if (c.button == 142) {
        Click(h, 141);  // away from linear first
      }
      Click(h, c.button);
      texts = GetDlgItemString(h, 134) + "/" + GetDlgItemString(h, 131) + "/" + GetDlgItemString(h, 143);
      start = GetScrollPos(GetDlgItem(h, 137), SB_CTL);
      end = GetScrollPos(GetDlgItem(h, 128), SB_CTL);
      curve = GetScrollPos(GetDlgItem(h, 140), SB_CTL);
    });
    EXPECT_EQ(RunFadeDialog(), IDCANCEL);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(start, c.startPos);
    EXPECT_EQ(end, c.endPos);
    EXPECT_EQ(curve, c.curvePos);
  }
}

// The levels at their bounds and one beyond, and the curve's: what is
// typed within them stays as typed, beyond them the bound is shown; the
// faders run 0 .. 200.
TEST_F(FadeDialogTest, TypedValuesAtTheirBoundsAndOneBeyond) {
  const struct Case {
    int edit;
    const char* typed;
    const char* shown;
    int bar, pos;
  } cases[] = {
      {134, "200", "200", 137, 0},   {134, "201", "200", 137, 0},   {134, "0", "0", 137, 200},
      {134, "-1", "0", 137, 200},    {134, "x", "0", 137, 200},     {131, "200", "200", 128, 0},
      {131, "201", "200", 128, 0},   {131, "0", "0", 128, 200},     {131, "-1", "0", 128, 200},
      {143, "100", "100", 140, 0},   {143, "101", "100", 140, 0},   {143, "-100", "-100", 140, 200},
      {143, "-101", "-100", 140, 200}, {143, "0", "0", 140, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << " " << c.typed);
    GetFadeLevels() = FadeLevels{80, 90};
    std::string shown;
    int pos = -1, low = -1, high = -1;
    Drive([&](HWND h) {
      Type(h, c.edit, c.typed);
      shown = GetDlgItemString(h, c.edit);
      pos = GetScrollPos(GetDlgItem(h, c.bar), SB_CTL);
      GetScrollRange(GetDlgItem(h, c.bar), SB_CTL, &low, &high);
    });
    EXPECT_EQ(RunFadeDialog(), IDCANCEL);
    // A text that is no number reads as 0 and stays as typed.
    EXPECT_EQ(shown, std::string(c.typed) == "x" ? "x" : c.shown);
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 200);
  }
}

// The faders as the user moves them: a line up raises by one, a page by
// ten, the top and bottom give 200 and 0 (the curve's -100 .. 100), and the
// entry shows the new value.
TEST_F(FadeDialogTest, EachFaderMovesItsEntryInEveryDirection) {
  const struct Case {
    int bar, edit;
    unsigned code;
    const char* shown;  // from 80/90/0
  } cases[] = {
      {137, 134, SB_LINEUP, "81"},    {137, 134, SB_LINEDOWN, "79"}, {137, 134, SB_PAGEUP, "90"},
      {137, 134, SB_PAGEDOWN, "70"},  {137, 134, SB_TOP, "200"},     {137, 134, SB_BOTTOM, "0"},
      {128, 131, SB_LINEUP, "91"},    {128, 131, SB_PAGEDOWN, "80"}, {128, 131, SB_TOP, "200"},
      {140, 143, SB_LINEUP, "1"},     {140, 143, SB_PAGEDOWN, "-10"}, {140, 143, SB_TOP, "100"},
      {140, 143, SB_BOTTOM, "-100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bar << " " << c.code);
    GetFadeLevels() = FadeLevels{80, 90};
    std::string shown;
    Drive([&](HWND h) {
      HWND bar = GetDlgItem(h, c.bar);
      SendMessage(h, WM_VSCROLL, MAKEWPARAM(c.code, 0), reinterpret_cast<LPARAM>(bar));
      shown = GetDlgItemString(h, c.edit);
    });
    EXPECT_EQ(RunFadeDialog(), IDCANCEL);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(FadeDialogTest, FadeOutWithExpStoresTheMirroredCurveAndOkKeepsTheLevels) {
  GetFadeLevels() = FadeLevels{80, 90};
  std::string start, end, curve, initial;
  Drive([&](HWND h) {
    if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
      for (int i = 0; i < 20; ++i) ui::testing::Pump();
      SendMessage(h, WM_PAINT, 0, 0);
      EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-fade.png'").c_str()), 0);
    }
    initial = GetDlgItemString(h, 134) + "/" + GetDlgItemString(h, 131) + "/" + GetDlgItemString(h, 143);
    Click(h, 4);    // Fade-Out
    Click(h, 141);  // Exp.
    start = GetDlgItemString(h, 134);
    end = GetDlgItemString(h, 131);
    curve = GetDlgItemString(h, 143);
    SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunFadeDialog(), IDOK);
  EXPECT_EQ(initial, "80/90/0");
  EXPECT_EQ(start + "/" + end + "/" + curve, "100/0/100");
  EXPECT_EQ(GetFadeParameters().curve, -100);
  EXPECT_EQ(GetFadeParameters().startGain, 100 * kFadeGainPerPercent);
  EXPECT_EQ(GetFadeParameters().endGain, 0);
  EXPECT_EQ(GetFadeLevels().startPercent, 100);
  EXPECT_EQ(GetFadeLevels().endPercent, 0);
  // Cancel keeps the stored levels.
  Drive([&](HWND h) { Click(h, 3); });
  EXPECT_EQ(RunFadeDialog(), IDCANCEL);
  EXPECT_EQ(GetFadeLevels().startPercent, 100);
}

TEST_F(FadeDialogTest, TheCurveIsDrawnGreenOnBlackInItsArea) {
  COLORREF mid = 0, above = 0;
  RECT area{};
  Drive([&](HWND h) {
    Click(h, 135);  // start 100
    Click(h, 129);  // end 100
    CWnd* w = CWnd::FromHandle(h);
    area = static_cast<Fade*>(w)->CurveArea();
    HDC dc = GetDC(h);
    const int y = area.bottom - (area.bottom - area.top) / 2;
    mid = GetPixel(dc, (area.left + area.right) / 2, y);
    above = GetPixel(dc, (area.left + area.right) / 2, y - 5);
    ReleaseDC(h, dc);
  });
  EXPECT_EQ(RunFadeDialog(), IDCANCEL);
  EXPECT_GT(area.right - area.left, 100);
  EXPECT_EQ(mid, RGB(0, 255, 0));
  EXPECT_EQ(above, RGB(0, 0, 0));
}

TEST_F(FadeDialogTest, CurvePointsForEveryArea) {
  // 100 % to 100 %: a line at half height.
  const auto flat = FadeCurvePoints(20, 225, 420, 425, FadeParametersFromLevels(100, 100, 0));
  ASSERT_EQ(flat.size(), 401u);
  for (const CurvePoint& p : flat) EXPECT_EQ(p.y, 425 - 200 * int64_t{100 * kFadeGainPerPercent} / kFadeFullHeightGain);
  EXPECT_EQ(flat.front().x, 20);
  EXPECT_EQ(flat.back().x, 419);
  // A fade-in: from the bottom up to half height; "Exp." rises early, above
  // the straight line, and both end at the same height.
  const auto linear = FadeCurvePoints(20, 225, 420, 425, FadeParametersFromLevels(0, 100, 0));
  const auto exp = FadeCurvePoints(20, 225, 420, 425, FadeParametersFromLevels(0, 100, 100));
  EXPECT_EQ(linear.front().y, 424);
  EXPECT_NEAR(linear.back().y, 325, 1);
  EXPECT_LT(exp[200].y, linear[200].y - 10);
  EXPECT_NEAR(exp.back().y, linear.back().y, 2);
  for (const CurvePoint& p : exp) {
    EXPECT_GE(p.y, 225);
    EXPECT_LT(p.y, 425);
  }
  // No width or height: nothing, without a division by zero.
  EXPECT_TRUE(FadeCurvePoints(5, 5, 5, 100, FadeParametersFromLevels(0, 200, 50)).empty());
  EXPECT_TRUE(FadeCurvePoints(5, 5, 100, 5, FadeParametersFromLevels(0, 200, 50)).empty());
  // A very tall area at 200 %: 64-bit products, the top row reached.
  const auto tall = FadeCurvePoints(0, 0, 10, 100000, FadeParametersFromLevels(200, 200, 0));
  ASSERT_FALSE(tall.empty());
  EXPECT_LE(tall.back().y, 1);
}

}  // namespace
}  // namespace rx
