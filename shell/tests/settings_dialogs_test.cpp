// The settings dialogs of playback and recording driven offscreen through
// the layer's modal-loop hook: dither, cache and buffers, mixer set-up and
// AUX devices.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/diskcache/cache_settings.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/dither.h"
#include "engine/services/mix_state.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_device.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/userbridge.h"
#include "engine/playback/transport.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/aux_devices_dialog.h"
#include "shell/services/cache_dialog.h"
#include "shell/services/mixer_setup_dialog.h"
#include "shell/services/dither_dialog.h"
#include "engine/core/runtime.h"
#include "platform/testing/scratch_folder.h"

namespace rx {
namespace {

using ui::win::SetModalLoopHook;

// Runs `act` inside the dialog's modal loop; a dialog still open afterwards
// is cancelled so that a refused OK never hangs the test.
class DialogDriver {
 public:
  explicit DialogDriver(std::function<void(HWND)> act) {
    SetModalLoopHook([this, act](HWND h) {
      ++loops;
      modalKind = GetModalGuardKind();
      act(h);
      if (IsWindow(h) && ui::win::IsInModalLoop(h)) {
        stayedOpen = true;
        SendMessage(h, WM_COMMAND, IDCANCEL, 0);
      }
    });
  }
  ~DialogDriver() { SetModalLoopHook({}); }
  int loops = 0;
  int modalKind = 0;
  bool stayedOpen = false;
};

void Command(HWND h, int id, int code = BN_CLICKED) {
  SendMessage(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
}
void Click(HWND h, int id) {
  CheckDlgButton(h, id, IsDlgButtonChecked(h, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  Command(h, id);
}
void Ok(HWND h) { SendMessage(h, WM_COMMAND, IDOK, 0); }
bool Enabled(HWND h, int id) { return IsWindowEnabled(GetDlgItem(h, id)) != FALSE; }

// ---- dither -----------------------------------------------------------------------------

class DitherDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetDitherSettings();
    savedFormat_ = EngineSampleFormat();
    savedTransport_ = GetTransportSettings();
  }
  void TearDown() override {
    SetDitherSettings(saved_);
    SetEngineSampleFormat(savedFormat_);
    GetTransportSettings() = savedTransport_;
    SetupDitherNoise();
  }
  DitherSettings saved_;
  int savedFormat_ = kEngineFloat;
  TransportSettings savedTransport_;
};

TEST_F(DitherDialogTest, TheDepthIsLimitedWhereItIsTypedAndStoredOnOk) {
  SetDitherSettings({0.5f, kDitherTriangular});
  SetEngineSampleFormat(kEngineFloat);
  struct Case {
    const char* typed;
    const char* shown;
    float stored;
  } cases[] = {{"20", "16.00", 16.0f}, {"-3", "0.00", 0.0f}, {"2.345", "2.35", 2.35f}};
  for (const Case& c : cases) {
    std::string initial, shown;
    DialogDriver d([&](HWND h) {
      initial = GetDlgItemString(h, 102);
      SetDlgItemText(h, 102, c.typed);
      Command(h, 102, EN_KILLFOCUS);
      shown = GetDlgItemString(h, 102);
      CheckRadioButton(h, 324, 327, 325);
      Ok(h);
    });
    EXPECT_EQ(OpenDitherDialog(), IDOK);
    EXPECT_FALSE(d.stayedOpen);
    EXPECT_EQ(d.modalKind, -1);  // the dialog runs under the modal guard
    EXPECT_EQ(shown, c.shown) << c.typed;
    EXPECT_FLOAT_EQ(GetDitherSettings().bits, c.stored) << c.typed;
    EXPECT_EQ(GetDitherSettings().type, kDitherRectangular);
    SetDitherSettings({0.5f, kDitherTriangular});
    (void)initial;
  }
  EXPECT_EQ(GetModalGuardKind(), 0);
}

TEST_F(DitherDialogTest, SixteenBitProcessingLocksTheNoiseAndCancelKeepsAll) {
  SetDitherSettings({1.0f, kDitherTriangular});
  SetEngineSampleFormat(kEngineFloat);
  bool enabledBefore = false, enabledAfter = true, hiddenForce = false;
  std::string initial;
  DialogDriver d([&](HWND h) {
    initial = GetDlgItemString(h, 102);
    enabledBefore = Enabled(h, 324) && Enabled(h, 102);
    hiddenForce = IsWindowVisible(GetDlgItem(h, 4579)) == FALSE;
    Click(h, 365);
    enabledAfter = Enabled(h, 324) || Enabled(h, 102) || Enabled(h, 4261);
    Ok(h);
  });
  EXPECT_EQ(OpenDitherDialog(), IDOK);
  EXPECT_EQ(initial, "1.00");
  EXPECT_TRUE(enabledBefore);
  EXPECT_FALSE(enabledAfter);
  EXPECT_TRUE(hiddenForce);
  EXPECT_EQ(EngineSampleFormat(), kEngine16);
  EXPECT_NE(GetTransportSettings().flags & 0x40u, 0u);

  DialogDriver cancel([&](HWND h) {
    EXPECT_EQ(IsDlgButtonChecked(h, 365), BST_CHECKED);
    Click(h, 365);
    SetDlgItemText(h, 102, "9");
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(OpenDitherDialog(), IDCANCEL);
  EXPECT_EQ(EngineSampleFormat(), kEngine16);
  EXPECT_FLOAT_EQ(GetDitherSettings().bits, 1.0f);
}

// ---- cache and buffers --------------------------------------------------------------------

class CacheDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCache_ = GetDiskCacheSettings();
    savedTransport_ = GetTransportSettings();
    home_ = rx::ScratchFolder() + "/rx-i39a-cache-" + std::to_string(getpid());
    std::filesystem::create_directories(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    GetDiskCacheSettings() = savedCache_;
    GetTransportSettings() = savedTransport_;
    unsetenv("RESTORIX_HOME");
    std::filesystem::remove_all(home_);
  }
  std::string home_;
  static int Selected(HWND h, int combo) { return static_cast<int>(SendDlgItemMessage(h, combo, CB_GETCURSEL, 0, 0)); }
  DiskCacheSettings savedCache_;
  TransportSettings savedTransport_;
};

TEST_F(CacheDialogTest, DeletingAPresetAsksAndTakesFileAndEntryAway) {
  struct Case {
    int answer;
    bool gone;
  };
  for (const Case& c : {Case{mb::kIdOk, true}, Case{mb::kIdCancel, false}}) {
    SCOPED_TRACE(c.answer);
    const std::string path = CachePresetPath("Studio", kBufferPresetExtension);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(WriteBufferPreset(path, BufferPreset{}));
    platform::ScriptedUserBridge bridge;
    bridge.SetUiThreadToCurrent();
    bridge.QueueMessageBoxAnswer(c.answer);
    platform::UserBridge* old = platform::SetUserBridge(&bridge);
    int before = -1, after = -1, selected = -2;
    DialogDriver d([&](HWND h) {
      before = static_cast<int>(SendDlgItemMessage(h, 484, CB_GETCOUNT, 0, 0));
      const int at = static_cast<int>(
          SendDlgItemMessage(h, 484, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Studio")));
      SendDlgItemMessage(h, 484, CB_SETCURSEL, at, 0);  // the buffer presets
      Command(h, 194);
      after = static_cast<int>(SendDlgItemMessage(h, 484, CB_GETCOUNT, 0, 0));
      selected = Selected(h, 484);
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenCacheDialog(), IDCANCEL);
    platform::SetUserBridge(old);
    ASSERT_EQ(bridge.Questions().size(), 1u);
    EXPECT_EQ(std::filesystem::exists(path), !c.gone);
    EXPECT_EQ(after, c.gone ? before - 1 : before);
    if (c.gone) {
      EXPECT_EQ(selected, 0);  // the entry before it, the blank one
    }
    std::filesystem::remove(path);
  }
}

TEST_F(CacheDialogTest, TheCachingTimeShowsAsTheNextItemUp) {
  struct Case {
    int seconds, item;
  } cases[] = {{12, 5}, {25, 0}, {2, 0}, {6, 2}};
  for (const Case& c : cases) {
    GetDiskCacheSettings().cachingTime = c.seconds;
    int shown = -2;
    DialogDriver d([&](HWND h) {
      shown = Selected(h, 4143);
      SendMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(OpenCacheDialog(), IDCANCEL);
    EXPECT_EQ(shown, c.item) << c.seconds;
  }
  // A choice changes the setting at once; Cancel does not take it back.
  DialogDriver choose([&](HWND h) {
    SendDlgItemMessage(h, 4143, CB_SETCURSEL, 6, 0);
    Command(h, 4143, CBN_SELCHANGE);
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(OpenCacheDialog(), IDCANCEL);
  EXPECT_EQ(GetDiskCacheSettings().cachingTime, 20);
}

TEST_F(CacheDialogTest, TheRealTimeBufferDoublesUpTo32768AndStops) {
  GetTransportSettings().realTimeBufferSize = 16384;
  std::vector<std::string> shown;
  DialogDriver d([&](HWND h) {
    for (int i = 0; i < 3; ++i) {
      Command(h, 143);
      shown.push_back(GetDlgItemString(h, 140));
    }
    Ok(h);
  });
  EXPECT_EQ(OpenCacheDialog(), IDOK);
  EXPECT_EQ(shown, (std::vector<std::string>{"32768", "32768", "32768"}));
  EXPECT_EQ(GetTransportSettings().realTimeBufferSize, 32768);
}

TEST_F(CacheDialogTest, ADeactivatedCacheLocksItsChoicesAndARefusedFieldKeepsTheDialogOpen) {
  GetDiskCacheSettings().deactivated = true;
  GetTransportSettings().bufferNumber = 4;
  bool combosOff = false, combosOn = false;
  int loops = 0;
  DialogDriver d([&](HWND h) {
    if (++loops > 1) {  // the refusal's message box
      Ok(h);
      return;
    }
    combosOff = !Enabled(h, 4143) && !Enabled(h, 4144) && !Enabled(h, 588);
    Click(h, 4873);
    combosOn = Enabled(h, 4143) && Enabled(h, 4144) && Enabled(h, 588);
    SetDlgItemText(h, 122, "12");  // at most 9 buffers
    Ok(h);
  });
  EXPECT_EQ(OpenCacheDialog(), IDCANCEL);
  EXPECT_TRUE(d.stayedOpen);
  EXPECT_EQ(loops, 2);
  EXPECT_TRUE(combosOff);
  EXPECT_TRUE(combosOn);
  EXPECT_FALSE(GetDiskCacheSettings().deactivated);  // changed at once
  EXPECT_EQ(GetTransportSettings().bufferNumber, 4);
}

TEST_F(CacheDialogTest, APluginPresetWithoutAutomationSizeIsRefusedOnOk) {
  const std::string folder = GetPresetFolder("");
  std::filesystem::create_directories(folder);
  {
    std::FILE* f = std::fopen((folder + "studio.dxs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[Buffer]\nVSTBuffer=2048\n", f);
    std::fclose(f);
  }
  GetPluginBufferSettings().vstAutoBufferSize = 256;
  int loops = 0;
  std::string automation, vst;
  DialogDriver d([&](HWND h) {
    if (++loops > 1) {  // the refusal
      Ok(h);
      return;
    }
    const int at = static_cast<int>(SendDlgItemMessage(h, 483, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                       reinterpret_cast<LPARAM>("studio")));
    ASSERT_GE(at, 0);
    SendDlgItemMessage(h, 483, CB_SETCURSEL, at, 0);
    Command(h, 483, CBN_SELENDOK);
    automation = GetDlgItemString(h, 644);
    vst = GetDlgItemString(h, 4190);
    Ok(h);
  });
  EXPECT_EQ(OpenCacheDialog(), IDCANCEL);
  EXPECT_EQ(automation, "8000");  // the default of a missing key
  EXPECT_EQ(vst, "2048");
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(GetPluginBufferSettings().vstAutoBufferSize, 256);
}

// ---- mixer set-up -------------------------------------------------------------------------

class MixerSetupDialogTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    home_ = rx::ScratchFolder() + "/rx-i39a-mixsetup-" + std::to_string(getpid());
    std::filesystem::create_directories(home_);
    setenv("RESTORIX_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    ProjectTest::TearDown();
    unsetenv("RESTORIX_HOME");
    std::filesystem::remove_all(home_);
  }
  std::string home_;
};

TEST_F(MixerSetupDialogTest, ASecondAuxBusIsRefusedWithTheProgramsLimit) {
  ProjektInfo* project = Arrangement("setup", 2);
  ASSERT_NE(project, nullptr);
  std::vector<std::string> counts;
  bool keepAuxesCleared = false;
  DialogDriver d([&](HWND h) {
    counts.push_back(GetDlgItemString(h, 764));
    Command(h, 128);  // one aux bus: allowed
    counts.push_back(GetDlgItemString(h, 764));
    Command(h, 128);  // a second one: refused
    counts.push_back(GetDlgItemString(h, 764));
    keepAuxesCleared = IsDlgButtonChecked(h, 1096) == BST_UNCHECKED;
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunMixerSetupDialog(project), IDCANCEL);
  EXPECT_EQ(counts, (std::vector<std::string>{"0", "1", "1"}));
  EXPECT_TRUE(keepAuxesCleared);
  const std::vector<std::string> shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "This program allows only a maximal number of 1 AUX Busses.");
}

TEST_F(MixerSetupDialogTest, OkAddsTheTracksAndAPageButtonPostsItsCommand) {
  ProjektInfo* project = Arrangement("setup", 2);
  ASSERT_NE(project, nullptr);
  ASSERT_NE(GetMasterMixState(project, true), nullptr);
  const int before = project->pi_Mode;
  DialogDriver d([&](HWND h) {
    Command(h, 124);  // one track more
    Command(h, 3836);  // closes with OK for the status page
  });
  EXPECT_EQ(RunMixerSetupDialog(project), IDOK);
  EXPECT_EQ(project->pi_Mode, before + 1);
  ProjektInfo* wave = Wave("w", 100);
  EXPECT_EQ(RunMixerSetupDialog(wave), 0);  // no set-up for a wave project
  EXPECT_EQ(d.loops, 1);
}

// ---- AUX devices ----------------------------------------------------------------------------

TEST(AuxDevicesDialog, EachChoiceIsStoredAtOnceAndBreakKeepsIt) {
  const std::string home = rx::ScratchFolder() + "/rx-i39a-aux-" + std::to_string(getpid());
  std::filesystem::create_directories(home);
  setenv("RESTORIX_HOME", home.c_str(), 1);
  audio::WaveDeviceList devices;
  devices.outputs = {audio::MakeNullOutput(), audio::MakeNullOutput(), audio::MakeNullOutput()};
  audio::SetWaveDevices(devices);
  platform::WriteProfileInt(platform::kProgramIni, "Special", "AuxDevice2", 1);
  int items = 0, shownSecond = -1;
  DialogDriver d([&](HWND h) {
    items = static_cast<int>(SendDlgItemMessage(h, 462, CB_GETCOUNT, 0, 0));
    shownSecond = static_cast<int>(SendDlgItemMessage(h, 463, CB_GETCURSEL, 0, 0));
    SendDlgItemMessage(h, 462, CB_SETCURSEL, 2, 0);
    Command(h, 462, CBN_SELCHANGE);
    SendMessage(h, WM_COMMAND, IDCANCEL, 0);  // "Break"
  });
  EXPECT_EQ(ShowAuxDevices(), IDCANCEL);
  EXPECT_EQ(items, 3);
  EXPECT_EQ(shownSecond, 1);
  EXPECT_EQ(GetAuxDevice(0), 2);
  EXPECT_EQ(GetAuxDevice(1), 1);
  audio::SetWaveDevices({});
  unsetenv("RESTORIX_HOME");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace rx
