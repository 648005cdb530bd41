// The normalise dialog driven offscreen on a 16-bit wave project: the
// three entries and the fader in step, values out of range ignored, the
// quick-access value, and the dialog as the normalise command's step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/edit/normalise.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/editdialogs/edit_dialogs.h"
#include "shell/editdialogs/normalise_window.h"
#include "shell/tests/modal_dialog_drive.h"

namespace rx {
namespace {

using dialogtest::Drive;
using dialogtest::Type;

class NormaliseDialogTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    saved_ = GetNormaliseSettings();
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    GetNormaliseSettings() = saved_;
    RemoveEditDialogs();
    ProjectTest::TearDown();
  }
  static std::string Texts(HWND h) {
    return GetDlgItemString(h, 127) + "|" + GetDlgItemString(h, 466) + "|" + GetDlgItemString(h, 249) + "|" +
           GetDlgItemString(h, 3811);
  }
  NormaliseSettings saved_;
};

TEST_F(NormaliseDialogTest, TheEntriesStayInStep) {
  ProjektInfo* w = Wave("n16", 1000);
  struct Case {
    int edit;
    const char* typed;
    std::string texts;  // percent | dB | peak change | peak maximum
  } cases[] = {
      {0, nullptr, "100.00|0.00|+6.02| -6.02"},
      {127, "500", "500|0.00|+6.02| -6.02"},  // above 400: ignored, the typed text left
      {127, "0", "0|off|-90.00| -6.02"},
      {127, "50", "50|-6.02|-0.00| -6.02"},  // 32767 / 32768 of the peak
      {466, "-6.02", "50.00|-6.02|+0.00| -6.02"},
      {249, "0", "50.00|-6.02|0| -6.02"},
  };
  for (const Case& c : cases) {
    std::string texts;
    long fader = -1;
    Drive([&](HWND h) {
      if (c.edit != 0) Type(h, c.edit, c.typed);
      texts = Texts(h);
      fader = static_cast<long>(SendDlgItemMessage(h, 3810, TBM_GETPOS, 0, 0));
    });
    GetNormaliseSettings().targetPercent = 100.0;
    EXPECT_FALSE(RunNormaliseSettingsDialog(w, nullptr, 16384.0));
    EXPECT_EQ(texts, c.texts) << (c.typed ? c.typed : "");
    if (c.edit == 466) {
      EXPECT_EQ(fader, 50);
    }
  }
}

TEST_F(NormaliseDialogTest, OkStoresThePercentAndTheFaderMovesTheTexts) {
  ProjektInfo* w = Wave("n16b", 1000);
  std::string afterFader;
  Drive([&](HWND h) {
    SendDlgItemMessage(h, 3810, TBM_SETPOS, TRUE, 200);
    SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), reinterpret_cast<LPARAM>(GetDlgItem(h, 3810)));
    afterFader = GetDlgItemString(h, 127);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, 4)));
    SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  GetNormaliseSettings().targetPercent = 98.0;
  EXPECT_TRUE(RunNormaliseSettingsDialog(w, nullptr, 16384.0));
  EXPECT_EQ(afterFader, "200.00");
  EXPECT_FLOAT_EQ(GetNormaliseSettings().targetPercent, 200.0);
  EXPECT_FLOAT_EQ(GetNormaliseSettings().hotKeyPercent, 200.0);

  // As the command's step: Cancel ends the command, OK lets it go on.
  InstallEditDialogs();
  Drive([&](HWND h) { SendMessage(h, WM_COMMAND, IDCANCEL, 0); });
  projecttest::FillMonoWave(w, 1000, [](int64_t) { return 8000; });
  EXPECT_EQ(RunNormaliseDialog(w, nullptr, 0), 0);
  Drive([&](HWND h) { SendMessage(h, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(RunNormaliseDialog(w, nullptr, 0), 1);
  // The loudness button closes without normalising.
  Drive([&](HWND h) {
    SendMessage(h, WM_COMMAND, MAKEWPARAM(4246, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, 4246)));
  });
  EXPECT_EQ(RunNormaliseDialog(w, nullptr, 0), 0);
}

// The percent at its bounds and beyond, typed or set by a button: what is
// taken shows in all three entries and the fader, what is refused leaves
// them as they were (100 %). The fader runs 0 .. 400.
TEST_F(NormaliseDialogTest, ThePercentTakesZeroTo400FromTheEntryAndTheButtons) {
  ProjektInfo* w = Wave("nbounds", 1000);
  const struct Case {
    const char* what;
    const char* typed;  // null: `button` is clicked
    int button;
    std::string dB;     // the dB entry afterwards
    long fader;
  } cases[] = {
      {"400", "400", 0, "12.04", 400},
      {"just above 400", "400.01", 0, "0.00", 100},
      {"401", "401", 0, "0.00", 100},
      {"0", "0", 0, "off", 0},
      {"just below 0", "-0.01", 0, "0.00", 100},
      {"-1", "-1", 0, "0.00", 100},
      {"no number", "loud", 0, "off", 0},  // the text as a number is 0
      {"&100%", nullptr, 124, "0.00", 100},
      {"&95%", nullptr, 128, "-0.45", 95},
      {"&50%", nullptr, 125, "-6.02", 50},
      {"&200%", nullptr, 129, "6.02", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dB;
    long fader = -1, low = -1, high = -1;
    Drive([&](HWND h) {
      if (c.typed != nullptr) {
        Type(h, 127, c.typed);
      } else {
        if (c.button != 124) {
          Type(h, 127, "10");  // away from 100 first, so that 100 shows as set
        }
        SendMessage(h, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, c.button)));
      }
      dB = GetDlgItemString(h, 466);
      fader = static_cast<long>(SendDlgItemMessage(h, 3810, TBM_GETPOS, 0, 0));
      low = static_cast<long>(SendDlgItemMessage(h, 3810, TBM_GETRANGEMIN, 0, 0));
      high = static_cast<long>(SendDlgItemMessage(h, 3810, TBM_GETRANGEMAX, 0, 0));
      SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    GetNormaliseSettings().targetPercent = 100.0;
    EXPECT_TRUE(RunNormaliseSettingsDialog(w, nullptr, 16384.0));
    EXPECT_EQ(dB, c.dB);
    EXPECT_EQ(fader, c.fader);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 400);
    EXPECT_FLOAT_EQ(GetNormaliseSettings().targetPercent, static_cast<float>(c.fader));
  }
}

// On an arrangement: the object mode the caller gives is shown and the one
// chosen is stored on OK; Load gives the quick-access value and its object
// mode, and the whole arrangement as the range.
TEST_F(NormaliseDialogTest, TheObjectModeAndTheQuickAccessValueOfAnArrangement) {
  ProjektInfo* a = Arrangement("narr", 2);
  const struct Case {
    bool separately;  // the setting before
    int chosen;       // the radio clicked, 0 none
    bool stored;
  } cases[] = {{true, 0, true}, {false, 0, false}, {true, 3815, false}, {false, 3814, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.separately << " " << c.chosen);
    GetNormaliseSettings().eachPartSeparately = c.separately;
    bool independent = false, unified = false;
    Drive([&](HWND h) {
      independent = IsDlgButtonChecked(h, 3814) == BST_CHECKED;
      unified = IsDlgButtonChecked(h, 3815) == BST_CHECKED;
      if (c.chosen != 0) {
        CheckRadioButton(h, 3814, 3819, c.chosen);
      }
      SendMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(RunNormaliseSettingsDialog(a, nullptr, 30000.0));
    EXPECT_EQ(independent, c.separately);
    EXPECT_EQ(unified, !c.separately);
    EXPECT_EQ(GetNormaliseSettings().eachPartSeparately, c.stored);
  }
  for (const bool separately : {false, true}) {
    SCOPED_TRACE(separately);
    GetNormaliseSettings().hotKeyPercent = 77.0;
    GetNormaliseSettings().hotKeyObjectsSeparately = separately;
    GetNormaliseSettings().eachPartSeparately = !separately;
    std::string percent;
    bool independent = false, unified = false, whole = false, ranges = true;
    Drive([&](HWND h) {
      CheckRadioButton(h, 3812, 3813, 3813);
      SendMessage(h, WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, 5)));
      percent = GetDlgItemString(h, 127);
      independent = IsDlgButtonChecked(h, 3814) == BST_CHECKED;
      unified = IsDlgButtonChecked(h, 3815) == BST_CHECKED;
      whole = IsDlgButtonChecked(h, 3812) == BST_CHECKED;
      ranges = IsDlgButtonChecked(h, 3813) == BST_CHECKED;
    });
    EXPECT_FALSE(RunNormaliseSettingsDialog(a, nullptr, 30000.0));
    EXPECT_EQ(percent, "77.00");
    EXPECT_EQ(independent, separately);
    EXPECT_EQ(unified, !separately);
    EXPECT_TRUE(whole);
    EXPECT_FALSE(ranges);
  }
}

}  // namespace
}  // namespace rx
