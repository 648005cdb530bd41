// The filter dialog driven offscreen: each entry shows and takes its stored
// value and moves its fader (top 20000), each fader moves its entry in
// every direction, the three switches make the pass word on OK, and Break
// stores nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/edit/filter_kernels.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/filter_dialog.h"
#include "shell/tests/modal_dialog_drive.h"

namespace rx {
namespace {

using dialogtest::Drive;
using dialogtest::Type;

enum : int {
  kBandwidth = 213, kBandEdit = 211, kBandBar = 212, kHighEdit = 210, kHighBar = 207,
  kLowEdit = 208, kLowBar = 209, kBandCheck = 215, kHighCheck = 214, kLowCheck = 216,
};

class FilterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetFilterSettings();
    FilterSettings& s = GetFilterSettings();
    s.bandPassWidth = 300;
    s.bandPassCenter = 1000;
    s.highPassCenter = 5000;
    s.lowPassCenter = 12000;
    s.passSelect = 0;
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    GetFilterSettings() = saved_;
  }
  static int Pos(HWND h, int bar) { return GetScrollPos(GetDlgItem(h, bar), SB_CTL); }
  FilterSettings saved_;
};

// The stored values in their entries, the faders at 20000 - value; each
// entry typed is stored on OK in its own setting, its fader following,
// at 0, at 20000 and beyond (no range check: any integer is taken), and a
// long text by its whole number.
TEST_F(FilterDialogTest, EachEntryShowsItsSettingAndOkStoresWhatIsTyped) {
  std::string shown;
  int band = -1, high = -1, low = -1, rangeLow = -1, rangeHigh = -1;
  Drive([&](HWND h) {
    shown = GetDlgItemString(h, kBandwidth) + "/" + GetDlgItemString(h, kBandEdit) + "/" +
            GetDlgItemString(h, kHighEdit) + "/" + GetDlgItemString(h, kLowEdit);
    band = Pos(h, kBandBar);
    high = Pos(h, kHighBar);
    low = Pos(h, kLowBar);
    GetScrollRange(GetDlgItem(h, kLowBar), SB_CTL, &rangeLow, &rangeHigh);
  });
  EXPECT_FALSE(RunFilterDialog(nullptr));
  EXPECT_EQ(shown, "300/1000/5000/12000");
  EXPECT_EQ(band, 19000);
  EXPECT_EQ(high, 15000);
  EXPECT_EQ(low, 8000);
  EXPECT_EQ(rangeLow, 0);
  EXPECT_EQ(rangeHigh, 20000);

  const struct Case {
    int edit, bar;
    const char* typed;
    int stored, pos;  // pos -1: no fader
  } cases[] = {
      {kBandEdit, kBandBar, "440", 440, 19560},  {kBandEdit, kBandBar, "0", 0, 20000},
      {kHighEdit, kHighBar, "20000", 20000, 0},  {kHighEdit, kHighBar, "80", 80, 19920},
      {kLowEdit, kLowBar, "1", 1, 19999},        {kLowEdit, kLowBar, "19999", 19999, 1},
      {kBandwidth, 0, "25", 25, -1},             {kBandwidth, 0, "20001", 20001, -1},
      // OK takes each entry's whole number, however long its text.
      {kBandwidth, 0, "000000004217", 4217, -1}, {kLowEdit, 0, "0000000001999", 1999, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edit << " " << c.typed);
    const FilterSettings before = GetFilterSettings();
    int pos = -1;
    Drive([&](HWND h) {
      Type(h, c.edit, c.typed);
      if (c.bar != 0) pos = Pos(h, c.bar);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunFilterDialog(nullptr));
    const FilterSettings& s = GetFilterSettings();
    EXPECT_EQ(s.bandPassCenter, c.edit == kBandEdit ? c.stored : before.bandPassCenter);
    EXPECT_EQ(s.highPassCenter, c.edit == kHighEdit ? c.stored : before.highPassCenter);
    EXPECT_EQ(s.lowPassCenter, c.edit == kLowEdit ? c.stored : before.lowPassCenter);
    EXPECT_EQ(s.bandPassWidth, c.edit == kBandwidth ? c.stored : before.bandPassWidth);
    if (c.bar != 0) {
      EXPECT_EQ(pos, c.pos);
    }
  }
}

// Each fader as the user moves it: a line up raises by one, a page by 10,
// the top and the bottom give 20000 and 0; the entry shows the value and
// OK stores it.
TEST_F(FilterDialogTest, EachFaderMovesItsEntryInEveryDirection) {
  const struct Case {
    int bar, edit;
    unsigned code;
    const char* shown;  // from 1000 / 5000 / 12000
  } cases[] = {
      {kBandBar, kBandEdit, SB_LINEUP, "1001"},   {kBandBar, kBandEdit, SB_LINEDOWN, "999"},
      {kBandBar, kBandEdit, SB_PAGEUP, "1010"},   {kBandBar, kBandEdit, SB_PAGEDOWN, "990"},
      {kHighBar, kHighEdit, SB_TOP, "20000"},     {kHighBar, kHighEdit, SB_BOTTOM, "0"},
      {kHighBar, kHighEdit, SB_PAGEUP, "5010"},   {kLowBar, kLowEdit, SB_LINEDOWN, "11999"},
      {kLowBar, kLowEdit, SB_TOP, "20000"},       {kLowBar, kLowEdit, SB_PAGEDOWN, "11990"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bar << " " << c.code);
    GetFilterSettings().bandPassCenter = 1000;
    GetFilterSettings().highPassCenter = 5000;
    GetFilterSettings().lowPassCenter = 12000;
    std::string shown;
    Drive([&](HWND h) {
      SendMessage(h, WM_VSCROLL, MAKEWPARAM(c.code, 0), reinterpret_cast<LPARAM>(GetDlgItem(h, c.bar)));
      shown = GetDlgItemString(h, c.edit);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunFilterDialog(nullptr));
    EXPECT_EQ(shown, c.shown);
    const FilterSettings& s = GetFilterSettings();
    const int stored = c.edit == kBandEdit ? s.bandPassCenter : c.edit == kHighEdit ? s.highPassCenter : s.lowPassCenter;
    EXPECT_EQ(std::to_string(stored), c.shown);
  }
}

// The switches: each shows its bit of the pass word (band 2, high 4, low 1)
// and OK makes the word from them; Break keeps the word as it was.
TEST_F(FilterDialogTest, TheSwitchesShowAndMakeThePassWord) {
  const struct Case {
    uint32_t before;
    bool band, high, low;  // ticked in the dialog
    uint32_t after;
  } cases[] = {
      {0, true, false, false, 2}, {0, false, true, false, 4}, {0, false, false, true, 1},
      {0, true, true, true, 7},   {7, false, false, false, 0}, {5, true, false, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
    GetFilterSettings().passSelect = c.before;
    bool band = false, high = false, low = false;
    Drive([&](HWND h) {
      band = IsDlgButtonChecked(h, kBandCheck) == BST_CHECKED;
      high = IsDlgButtonChecked(h, kHighCheck) == BST_CHECKED;
      low = IsDlgButtonChecked(h, kLowCheck) == BST_CHECKED;
      CheckDlgButton(h, kBandCheck, c.band ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, kHighCheck, c.high ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, kLowCheck, c.low ? BST_CHECKED : BST_UNCHECKED);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunFilterDialog(nullptr));
    EXPECT_EQ(band, (c.before & 2) != 0);
    EXPECT_EQ(high, (c.before & 4) != 0);
    EXPECT_EQ(low, (c.before & 1) != 0);
    EXPECT_EQ(GetFilterSettings().passSelect, c.after);
  }
  GetFilterSettings().passSelect = 6;
  Drive([&](HWND h) {
    CheckDlgButton(h, kLowCheck, BST_CHECKED);
    Type(h, kBandEdit, "77");
  });
  EXPECT_FALSE(RunFilterDialog(nullptr));
  EXPECT_EQ(GetFilterSettings().passSelect, 6u);
  EXPECT_EQ(GetFilterSettings().bandPassCenter, 1000);
}

}  // namespace
}  // namespace rx
