// The options dialog of destructive effects driven offscreen through the
// layer's modal-loop hook: what it shows of the stored settings, what OK
// stores (and hands to the destructive engine and the preview), what Cancel
// and a refused value keep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_options.h"
#include "engine/edit/fx_preview.h"
#include "engine/storage/projectpaths.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/destruct_effect_options.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

using Ids = CDestructEffectOptions;

class DestructOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = Settings();
    flags5_ = GetSettingsFlags(5);
    flags7_ = GetSettingsFlags(7);
    words_ = GetFxOptionWords();
    preview_ = GetPreviewSettings();
    names_ = GetFxFileNameSettings();
    bridge_.SetUiThreadToCurrent();
    old_ = platform::SetUserBridge(&bridge_);
  }
  void TearDown() override {
    platform::SetUserBridge(old_);
    Settings() = settings_;
    SetSettingsFlags(5, flags5_);
    SetSettingsFlags(7, flags7_);
    GetFxOptionWords() = words_;
    GetPreviewSettings() = preview_;
    GetFxFileNameSettings() = names_;
  }
  // Runs the dialog with `act` in its modal loop (and in the loop of any
  // message it shows); a dialog still open afterwards is cancelled.
  bool Run(std::function<void(HWND)> act) {
    ui::testing::ModalGuard guard([&](HWND h) {
      ++loops;
      act(h);
      if (IsWindow(h) && ui::win::IsInModalLoop(h)) {
        stayedOpen = true;
        SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      }
    });
    return EditDestructEffectOptions();
  }
  static bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }
  static bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }
  static void ChooseMode(HWND h, int mode) {
    SendDlgItemMessage(h, Ids::kResultMode, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(Ids::kResultMode, CBN_SELENDOK),
                reinterpret_cast<LPARAM>(GetDlgItem(h, Ids::kResultMode)));
  }
  static void Radio(HWND h, int id) {
    for (int r : {Ids::kFormatSource, Ids::kFormat24, Ids::kFormatFloat})
      CheckDlgButton(h, r, r == id ? BST_CHECKED : BST_UNCHECKED);
  }

  int loops = 0;
  bool stayedOpen = false;
  platform::ScriptedUserBridge bridge_;

 private:
  ProgramSettings settings_;
  uint32_t flags5_ = 0, flags7_ = 0;
  FxOptionWords words_;
  PreviewSettings preview_;
  FxFileNameSettings names_;
  platform::UserBridge* old_ = nullptr;
};

// The stored bits choose the result mode; the format choices follow the
// mode: mode 0 locks them on the first radio whatever the bits say, the
// dated-name box belongs to mode 2 only.
TEST_F(DestructOptionsTest, OpeningShowsTheStoredChoicesAndTheModeLocksTheFormats) {
  struct Case {
    uint32_t flags5, flags7;
    int mode;
    bool formatsOn;
    int radio;
    bool datedOn, dated;
  } cases[] = {
      {0, 0, 0, false, Ids::kFormatSource, false, false},
      {kFlags5FloatResult | kFlags5DatedResult, kFlags7Result24Bit, 0, false, Ids::kFormatSource, false, false},
      {kFlags5ResultMode1 | kFlags5FloatResult, 0, 1, true, Ids::kFormatFloat, false, false},
      {kFlags5ResultMode1 | kFlags5DatedResult, kFlags7Result24Bit, 1, true, Ids::kFormat24, false, false},
      {kFlags5ResultMode2 | kFlags5DatedResult, 0, 2, true, Ids::kFormatSource, true, true},
      {kFlags5ResultMode2, 0, 2, true, Ids::kFormatSource, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags5 << " " << c.flags7);
    SetSettingsFlags(5, c.flags5);
    SetSettingsFlags(7, c.flags7);
    Settings().EffectCrossfadeLen = 350;
    int mode = -1, radio = 0;
    bool formatsOn = false, formatsOff = false, datedOn = false, dated = false;
    std::string crossfade;
    EXPECT_FALSE(Run([&](HWND h) {
      mode = static_cast<int>(SendDlgItemMessage(h, Ids::kResultMode, CB_GETCURSEL, 0, 0));
      formatsOn = Enabled(h, Ids::kFormatSource) && Enabled(h, Ids::kFormat24) && Enabled(h, Ids::kFormatFloat);
      formatsOff = !Enabled(h, Ids::kFormatSource) && !Enabled(h, Ids::kFormat24) && !Enabled(h, Ids::kFormatFloat);
      for (int r : {Ids::kFormatSource, Ids::kFormat24, Ids::kFormatFloat})
        if (Checked(h, r)) radio = radio == 0 ? r : -1;  // exactly one
      datedOn = Enabled(h, Ids::kDatedName);
      dated = Checked(h, Ids::kDatedName);
      crossfade = GetDlgItemString(h, Ids::kCrossfadeEdit);
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    }));
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(formatsOn, c.formatsOn);
    EXPECT_EQ(formatsOff, !c.formatsOn);
    EXPECT_EQ(radio, c.radio);
    EXPECT_EQ(datedOn, c.datedOn);
    EXPECT_EQ(dated, c.dated);
    EXPECT_EQ(crossfade, "350");
  }
}

// OK stores every choice into the settings and the flag words, clearing
// the bits of the choices not made, and the destructive engine, the
// preview and the result-file names then use the new values. Cancel after
// the same changes keeps everything.
TEST_F(DestructOptionsTest, OkStoresEveryChoiceAndTheEngineUsesItCancelKeepsAll) {
  struct Case {
    bool ok;
    int mode, radio;
    bool dated;
    uint32_t flags5, flags7;
    int resultMode, resultBits;  // what the engine's effects then write
  } cases[] = {
      {true, 2, Ids::kFormatFloat, true, kFlags5ResultMode2 | kFlags5FloatResult | kFlags5DatedResult, 0, 2, 32},
      {true, 1, Ids::kFormat24, false, kFlags5ResultMode1, kFlags7Result24Bit, 1, 24},
      // Mode 0 clears the format bits the dialog opened with.
      {true, 0, Ids::kFormatFloat, false, 0, 0, 0, 0},
      {false, 2, Ids::kFormatFloat, true, kFlags5ResultMode1 | kFlags7Result24Bit, kFlags7Result24Bit, 1, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ok " << c.ok << " mode " << c.mode);
    constexpr uint32_t kOther5 = 0x1, kOther7 = 0x2;  // bits the dialog must leave alone
    SetSettingsFlags(5, kFlags5ResultMode1 | kFlags5FloatResult | kOther5);
    SetSettingsFlags(7, kFlags7Result24Bit | kOther7);
    Settings().EffectCrossfadeLen = 200;
    Settings().PreViewTime = 4.0f;
    ApplyDestructEffectSettings();
    const bool stored = Run([&](HWND h) {
      SetDlgItemText(h, Ids::kCrossfadeEdit, "350");
      SetDlgItemText(h, Ids::kPreviewEdit, "7.5");
      ChooseMode(h, c.mode);
      Radio(h, c.radio);
      if (c.dated) CheckDlgButton(h, Ids::kDatedName, BST_CHECKED);
      SendMessage(h, WM_COMMAND, c.ok ? IDOK : IDCANCEL, 0);
    });
    EXPECT_EQ(stored, c.ok);
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(GetFxOptionWords().resultMode, c.resultMode);
    EXPECT_EQ(GetFxOptionWords().resultBits, c.resultBits);
    if (!c.ok) {
      EXPECT_EQ(GetSettingsFlags(5), kFlags5ResultMode1 | kFlags5FloatResult | kOther5);
      EXPECT_EQ(GetSettingsFlags(7), kFlags7Result24Bit | kOther7);
      EXPECT_EQ(Settings().EffectCrossfadeLen, 200);
      EXPECT_EQ(Settings().PreViewTime, 4.0f);
      EXPECT_EQ(GetFxOptionWords().crossfadeMs, 200.0);
      EXPECT_EQ(GetPreviewSettings().seconds, 4.0f);
      continue;
    }
    EXPECT_EQ(GetSettingsFlags(5), c.flags5 | kOther5);
    EXPECT_EQ(GetSettingsFlags(7), c.flags7 | kOther7);
    EXPECT_EQ(Settings().EffectCrossfadeLen, 350);
    EXPECT_EQ(Settings().PreViewTime, 7.5f);
    EXPECT_EQ(GetFxOptionWords().crossfadeMs, 350.0);
    EXPECT_EQ(GetPreviewSettings().seconds, 7.5f);
    EXPECT_EQ(GetFxFileNameSettings().numbered, c.mode == 2);
    EXPECT_EQ(GetFxFileNameSettings().dated, c.dated);
  }
}

// A preview time that is no number or lies outside 1 .. 60 seconds is
// refused: the message shows, the dialog stays open and nothing is stored.
// A crossfade text that is no number stores 0, which the engine reads as
// no crossfade.
TEST_F(DestructOptionsTest, ABadPreviewTimeIsRefusedAndACrossfadeThatIsNoNumberStoresZero) {
  for (const char* preview : {"abc", "0.5", "61", ""}) {
    SCOPED_TRACE(preview);
    loops = 0;
    stayedOpen = false;
    Settings().EffectCrossfadeLen = 200;
    Settings().PreViewTime = 4.0f;
    SetSettingsFlags(5, 0);
    bool first = true;
    EXPECT_FALSE(Run([&](HWND h) {
      if (!first) return;  // the refusal's message: left to the guard
      first = false;
      SetDlgItemText(h, Ids::kCrossfadeEdit, "999");
      SetDlgItemText(h, Ids::kPreviewEdit, preview);
      ChooseMode(h, 1);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Settings().EffectCrossfadeLen, 200);
    EXPECT_EQ(Settings().PreViewTime, 4.0f);
    EXPECT_EQ(GetSettingsFlags(5), 0u);
  }
  // Typed numbers beyond what the edit steps through stay within its
  // range: a text past the int range must not wrap into some other length.
  struct Typed {
    const char* text;
    int stored;
  };
  for (const Typed t : {Typed{"fast", 0}, Typed{"", 0}, Typed{"350", 350}, Typed{"-40", 0},
                        Typed{"12345", 10000}, Typed{"99999999999", 10000}, Typed{"-99999999999", 0}}) {
    SCOPED_TRACE(t.text);
    stayedOpen = false;
    Settings().EffectCrossfadeLen = 200;
    EXPECT_TRUE(Run([&](HWND h) {
      SetDlgItemText(h, Ids::kCrossfadeEdit, t.text);
      SendMessage(h, WM_COMMAND, IDOK, 0);
    }));
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(Settings().EffectCrossfadeLen, t.stored);
    EXPECT_EQ(GetFxOptionWords().crossfadeMs, static_cast<double>(t.stored));
  }
}

// The start installs the dialog as the runner of the effect dialogs'
// "Options..." button, and the engine starts from the stored values.
TEST_F(DestructOptionsTest, TheInstallMakesItTheEffectDialogsOptionsAndAppliesTheSettings) {
  SetDestructEffectOptionsRunner(nullptr);
  Settings().EffectCrossfadeLen = 120;
  Settings().PreViewTime = 9.0f;
  InstallDestructEffectOptions();
  EXPECT_TRUE(HasDestructEffectOptions());
  EXPECT_EQ(GetFxOptionWords().crossfadeMs, 120.0);
  EXPECT_EQ(GetPreviewSettings().seconds, 9.0f);
  bool shown = false;
  ui::testing::ModalGuard guard([&](HWND h) {
    shown = GetDlgItem(h, Ids::kCrossfadeEdit) != nullptr && GetDlgItem(h, Ids::kResultMode) != nullptr;
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(ShowDestructEffectOptions());
  EXPECT_TRUE(shown);
  SetDestructEffectOptionsRunner(nullptr);

  // A preview time from a damaged settings file reaches the preview only
  // as a length it can take (an infinite one made a negative sample count).
  struct Stored {
    float seconds, applied;
  };
  for (const Stored t : {Stored{std::numeric_limits<float>::infinity(), 60.0f}, Stored{1e30f, 60.0f},
                         Stored{std::numeric_limits<float>::quiet_NaN(), 4.0f}, Stored{-3.0f, 4.0f},
                         Stored{0.0f, 4.0f}, Stored{30.0f, 30.0f}}) {
    SCOPED_TRACE(t.seconds);
    Settings().PreViewTime = t.seconds;
    ApplyDestructEffectSettings();
    EXPECT_EQ(GetPreviewSettings().seconds, t.applied);
  }
}

}  // namespace
}  // namespace rx
