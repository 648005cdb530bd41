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

namespace rx {
namespace {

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
  static void Drive(std::function<void(HWND)> act) {
    ui::win::SetModalLoopHook([act](HWND h) {
      act(h);
      if (IsWindow(h) && ui::win::IsInModalLoop(h)) SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
  }
  static void Type(HWND h, int id, const char* text) {
    SetDlgItemText(h, id, text);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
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

}  // namespace
}  // namespace rx
