// The input and level automation dialog on a scripted mixer, its timers
// driven by the harness clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_in_mixer.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "shell/services/auto_mixer.h"

namespace rx {
namespace {

class AutoMixerTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    GetAutoMixerSettings() = AutoMixerSettings{};
    auto b = std::make_unique<audio::ScriptedMixerBackend>();
    b->lines = {{"Mic", true, 0, 65535, 1000, 1000}, {"Line", true, 0, 65535, 5000, 5000}, {"CD", true, 0, 65535, 0, 0}};
    b->selected = 0;
    backend_ = b.get();
    dialog_ = std::make_unique<CAutoMixer>(0, nullptr, std::move(b));
  }
  void TearDown() override {
    ui::win::SetModalLoopHook({});
    dialog_.reset();
    ui::testing::DestroyAllWindows();
    GetAutoMixerSettings() = AutoMixerSettings{};
    ProjectTest::TearDown();  // gives back the bridge the tests found
  }
  INT_PTR Run(const std::function<void(HWND)>& act) {
    bool first = true;
    ui::win::SetModalLoopHook([&](HWND h) {
      if (!first || h != dialog_->GetSafeHwnd()) return;
      first = false;
      act(h);
    });
    return dialog_->DoModal();
  }
  static std::string Chosen(HWND h) {
    HWND list = GetDlgItem(h, 483);
    char text[64] = {};
    ::SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(::SendMessage(list, CB_GETCURSEL, 0, 0)),
                  reinterpret_cast<LPARAM>(text));
    return text;
  }

  audio::ScriptedMixerBackend* backend_ = nullptr;
  std::unique_ptr<CAutoMixer> dialog_;
};

// The remembered line is chosen at opening; the automatic level raises its
// volume while the input is quiet; Cancel gives back the line and volume
// the dialog found.
TEST_F(AutoMixerTest, RememberedLineLevelStepAndCancel) {
  GetAutoMixerSettings().rememberedLine = "Line";
  std::string chosen;
  bool autoFind = true, autoLevel = false;
  int raised = 0;
  const INT_PTR r = Run([&](HWND h) {
    chosen = Chosen(h);
    autoFind = IsDlgButtonChecked(h, 4980) == BST_CHECKED;
    autoLevel = IsDlgButtonChecked(h, 4982) == BST_CHECKED;
    dialog_->mixer().SetLevel(200);
    ui::testing::Advance(500);
    raised = backend_->lines[1].first;
    ::SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(chosen, "Line");
  EXPECT_FALSE(autoFind);
  EXPECT_TRUE(autoLevel);
  EXPECT_EQ(raised, 5000 + 4095) << "quiet input: at most 4095 a step";
  EXPECT_EQ(backend_->selected, 0) << "Cancel chooses the line of the opening again";
  EXPECT_EQ(backend_->lines[0].first, 1000);
  EXPECT_EQ(GetAutoMixerSettings().rememberedLine, "Line");
}

// Without a remembered line the dialog searches: every line one tick with
// the record window's levels, then the loudest is chosen.
TEST_F(AutoMixerTest, SearchChoosesTheLoudestLine) {
  std::string chosen;
  bool searchButtonDuringSearch = true;
  const INT_PTR r = Run([&](HWND h) {
    for (int level : {300, 7000, 2000}) {
      dialog_->mixer().SetLevel(level);
      ui::testing::Advance(500);
      if (level == 300) searchButtonDuringSearch = IsWindowEnabled(GetDlgItem(h, 4981)) != FALSE;
    }
    chosen = Chosen(h);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_FALSE(searchButtonDuringSearch);
  EXPECT_EQ(chosen, "Line");
  EXPECT_EQ(backend_->selected, 1);
  EXPECT_EQ(GetAutoMixerSettings().flags, 0u) << "both automatics stay on";
}

TEST_F(AutoMixerTest, WithoutAMixerTheListStaysEmpty) {
  dialog_ = std::make_unique<CAutoMixer>(0, nullptr, audio::MakeNullMixerBackend());
  LRESULT count = -1;
  Run([&](HWND h) {
    count = ::SendMessage(GetDlgItem(h, 483), CB_GETCOUNT, 0, 0);
    ui::testing::Advance(1000);
    ::SendMessage(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace rx
