// "Play parameters" as the user drives it: the rate combo's limits, the
// semitones from unity, the scroll bar around standstill, and varispeed
// off leaving the play speed at 1.0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/tempo/tempo_pitch_effect.h"
#include "engine/core/lists.h"
#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/playback/play_options.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/tests/project_test_util.h"
#include "engine/project/project_io.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_device.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/testing/test_env.h"
#include "platform/testing/scratch_folder.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/play_options_dialog.h"

namespace rx {
namespace {

// Sends the play dialog the messages its controls would send, then reads the outcome from the
// controls, the transport settings, the play speed and the profile. Each test starts with
// transport flags of 0, a speed of 1.0 and a two-track arrangement at 44100 as the active project.
// Typed and Scroll need the window handle that Open returns. Device lists and profile entries the
// dialog is to show are put in place before Open.
class PlayOptionsDialogTest : public projecttest::ProjectTest {
 protected:
  // The scratch home is in force before the dialog can touch the profile, and the process id keeps
  // test processes running side by side apart. Flags of 0 leave varispeed off, as its bit 0x400000
  // is clear.
  void SetUp() override {
    ProjectTest::SetUp();
    home_ = rx::ScratchFolder() + "/rx-i39a-play-" + std::to_string(getpid());
    std::filesystem::create_directories(home_);
    scopedHome_.emplace(home_);
    saved_ = GetTransportSettings();
    GetTransportSettings().flags = 0;
    SetPlaySpeed(1.0);
    project_ = Arrangement("play", 2, 44100);
    ASSERT_NE(project_, nullptr);
    SetActiveProject(project_);
  }
  // Closing the dialog writes the play factor, so it comes while the scratch home is still in
  // force. The check is needed because the toggle would open a dialog that a test has already
  // closed.
  void TearDown() override {
    if (IsPlayDialogOpen()) TogglePlayDialog();
    ui::testing::Pump();
    SetPlaySpeed(1.0);
    GetTransportSettings() = saved_;
    ProjectTest::TearDown();
    scopedHome_.reset();
    std::filesystem::remove_all(home_);
  }
  // ASSERT macros need a void function, so a failed opening comes back as a null handle, which the
  // callers assert on.
  HWND Open() {
    TogglePlayDialog();
    EXPECT_TRUE(IsPlayDialogOpen());
    return GetPlayDialog() != nullptr ? GetPlayDialog()->GetSafeHwnd() : nullptr;
  }
  // Setting the text does not tell the dialog that the entry is finished, so the notification is
  // sent by hand. SendMessage returns after the handler has run, so callers can check the result
  // at once.
  static void Typed(HWND h, int id, const char* text, UINT code) {
    SetDlgItemText(h, id, text);
    SendMessage(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  }
  static void Scroll(HWND h, int position) {
    SendMessage(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(GetDlgItem(h, 141)));
  }

  std::string home_;
  std::optional<rx::testing::ScopedHome> scopedHome_;
  TransportSettings saved_;
  ProjektInfo* project_ = nullptr;
};

// 50000 comes down to 48000 and 32000 is kept, yet the lower 5000 ends at 44100, the project's own
// rate.
TEST_F(PlayOptionsDialogTest, TypedRatesAreLimitedAndTheFactorReturnsToUnity) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"50000", "48000"}, {"5000", "44100"}, {"32000", "32000"}};
  for (const Case& c : cases) {
    // Starting from 0.5 gives the check for 1.0 below its meaning: the typed rate itself has to
    // reset the factor.
    Typed(h, 4227, "", BN_CLICKED);  // factor 0.5 first
    Typed(h, 4075, c.typed, CBN_KILLFOCUS);
    EXPECT_EQ(GetDlgItemString(h, 4075), c.shown) << c.typed;
    EXPECT_EQ(GetPlayDialog()->PlayRate(), std::stoi(c.shown));
    EXPECT_EQ(GetPlayDialog()->Factor(), 1.0);
  }
}

TEST_F(PlayOptionsDialogTest, FactorsFromSemitonesScrollAndButtons) {
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  Typed(h, 301, "1.7", EN_KILLFOCUS);
  Typed(h, 302, "7", EN_KILLFOCUS);
  // The rounded semitone ratio is part of the check: with the exact twelfth root of 2 the result,
  // about 1.498, would differ by some 5.6e-8, far beyond the tolerance.
  EXPECT_NEAR(GetPlayDialog()->Factor(), std::pow(1.0594631, 7), 1e-12);  // from 1.0, not from 1.7
  EXPECT_EQ(GetDlgItemString(h, 302), "7");
  struct Case {
    int position;
    const char* factor;
  } cases[] = {{500, "-0.002000"}, {501, "0.006000"}};
  // These neighbouring positions lie on both sides of standstill: the factor jumps by 0.008 from
  // negative to positive, and neither gives 0.
  for (const Case& c : cases) {
    Scroll(h, c.position);
    EXPECT_EQ(GetDlgItemString(h, 301), c.factor) << c.position;
  }
  Typed(h, 4229, "", BN_CLICKED);  // factor 1.0
  EXPECT_EQ(SendDlgItemMessage(h, 141, SBM_GETPOS, 0, 0), 750);
  Typed(h, 4227, "", BN_CLICKED);  // factor 0.5
  EXPECT_EQ(GetDlgItemString(h, 303), "22050");  // rate x factor, rounded
  EXPECT_EQ(GetDlgItemString(h, 302), "-12");
}

TEST_F(PlayOptionsDialogTest, WithoutVarispeedTheIniFactorShowsButTheSpeedStaysUnity) {
  // Written before Open, since the dialog takes its first factor from the profile.
  platform::WriteProfileString(platform::kProgramIni, "Factors", "PlayFactor", "1.5");
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetDlgItemString(h, 301), "1.500000");
  Typed(h, 301, "0.8", EN_KILLFOCUS);
  EXPECT_EQ(GetPlaySpeed(), 1.0);
  // Varispeed on: the factor plays.
  CheckDlgButton(h, 166, BST_CHECKED);
  // CheckDlgButton sets the mark without a notification, so the click has to follow before the
  // dialog acts on it.
  Typed(h, 166, "", BN_CLICKED);
  EXPECT_NE(GetTransportSettings().flags & 0x400000u, 0u);
  EXPECT_DOUBLE_EQ(GetPlaySpeed(), 0.8);
  // Closing writes the factor back.
  TogglePlayDialog();
  ui::testing::Pump();
  EXPECT_FALSE(IsPlayDialogOpen());
  // This replaces the 1.5 written at the start, and is read here because TearDown gives up the
  // scratch home.
  EXPECT_DOUBLE_EQ(ReadPlayFactor(), 0.8);
}

// Two outputs give the device numbers 0 and 1. Choosing 1 moves the track on the missing device 5
// there, while the track on the existing device 0 keeps its own.
TEST_F(PlayOptionsDialogTest, ADeviceChoiceTakesOverTracksOfDevicesThatAreGone) {
  audio::SetWaveDevices({{audio::MakeNullOutput(), audio::MakeNullOutput()}, {}});
  SampleInfo* first = ListFirstAs<SampleInfo>(&project_->pi_Samples);
  SampleInfo* second = ListNextAs(first);
  first->si_OutputNumber = 5;  // no such device
  second->si_OutputNumber = 0;
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SendDlgItemMessage(h, 157, CB_GETCOUNT, 0, 0), 2);
  SendDlgItemMessage(h, 157, CB_SETCURSEL, 1, 0);
  Typed(h, 157, "", CBN_SELCHANGE);
  EXPECT_EQ(GetTransportSettings().outputDevice, 1);
  EXPECT_EQ(first->si_OutputNumber, 1);
  EXPECT_EQ(second->si_OutputNumber, 0);
  TogglePlayDialog();
  audio::SetWaveDevices({});
}

// The slider runs against the volume: its position is 0xFFFF minus the volume of a channel, so
// 0x4000 stands at 0xBFFF. The volume word holds one channel in each 16-bit half.
TEST_F(PlayOptionsDialogTest, TheVolumeSliderSetsAndFollowsTheDeviceVolume) {
  audio::SetWaveDevices({{audio::MakeNullOutput()}, {}});
  GetTransportSettings().outputDevice = 0;
  ASSERT_EQ(audio::WaveOutSetVolume(0, 0x40004000u), audio::kWaveNoError);
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  HWND slider = GetDlgItem(h, 3925);
  EXPECT_EQ(SendMessage(slider, TBM_GETRANGEMAX, 0, 0), 0xFFFF);
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 0xBFFF);  // the top is full volume
  struct Case {
    uint32_t flags4;
    int position;
    uint32_t volume;  // of the device afterwards
  };
  // Position 0x1000 gives 0xFFFF - 0x1000 = 0xEFFF in both halves. With bit 0x20000 set, 0x8000
  // does not give 0x7FFF; the expected volume is the full one the case before also ended with.
  const Case cases[] = {{0, 0x1000, 0xEFFFEFFFu}, {0, 0, 0xFFFFFFFFu}, {0x20000, 0x8000, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    GetTransportSettings().flags4 = c.flags4;
    SendMessage(slider, TBM_SETPOS, TRUE, c.position);
    SendMessage(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider));
    uint32_t volume = 0;
    ASSERT_EQ(audio::WaveOutGetVolume(0, &volume), audio::kWaveNoError);
    EXPECT_EQ(volume, c.volume) << c.flags4 << " " << c.position;
  }
  // Changed elsewhere: the slider follows at the next timer tick.
  ASSERT_EQ(audio::WaveOutSetVolume(0, 0x00FF00FFu), audio::kWaveNoError);
  SendMessage(h, WM_TIMER, 1, 0);
  EXPECT_EQ(SendMessage(slider, TBM_GETPOS, 0, 0), 0xFF00);
  TogglePlayDialog();
  audio::SetWaveDevices({});
}

TEST_F(PlayOptionsDialogTest, TheCapabilitiesShowWhetherADeviceHasAVolumeOfItsOwn) {
  // A device wrapped for faults keeps no volume word.
  audio::SetWaveDevices({{audio::MakeNullOutput(), audio::WithFaults(audio::MakeNullOutput(),
                                                                     std::make_shared<audio::WaveFaults>())},
                         {}});
  for (const int device : {0, 1}) {
    UINT volume = 99, balance = 99;
    // ShowWaveOutCaps is modal, so its boxes are read from inside its loop, and the IDCANCEL lets
    // the call return.
    ui::win::SetModalLoopHook([&](HWND d) {
      volume = IsDlgButtonChecked(d, 218);
      balance = IsDlgButtonChecked(d, 219);
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    ShowWaveOutCaps(device);
    // The hook refers to locals of this loop and must not outlive them.
    ui::win::SetModalLoopHook({});
    EXPECT_EQ(volume, device == 0 ? static_cast<UINT>(BST_CHECKED) : static_cast<UINT>(BST_UNCHECKED)) << device;
    EXPECT_EQ(balance, volume);
  }
  audio::SetWaveDevices({});
}

TEST_F(PlayOptionsDialogTest, ArrangementVarispeedIsRefusedWhileObjectsAreTimestretched) {
  struct Case {
    const char* name;
    std::vector<float> tempos;  // one object with a tempo effect each
    bool refused;
  };
  const Case cases[] = {
      {"no stretched object", {}, false},
      {"all within 0.001 of unity", {1.0f, 1.0009f}, false},
      {"one stretched", {1.0f, 1.5f}, true},
  };
  SampleInfo* track = ListFirstAs<SampleInfo>(&project_->pi_Samples);
  HWND h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetDlgItemString(h, 3926), "Vol.");  // the device volume's label
  for (const Case& c : cases) {
    std::vector<PlayListEntry*> objects;
    // Sized in advance because each object points at its element; growing the vector later could
    // move the elements and leave those pointers dangling.
    std::vector<CAudioEffect*> chains(c.tempos.size());
    for (std::size_t i = 0; i < c.tempos.size(); ++i) {
      PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__, kEntryObject);
      o->ple_StartZeit = static_cast<int64_t>(i) * 100;
      o->ple_EndZeit = o->ple_StartZeit + 100;
      CAudioEffChain* chain = CreateAudioEffectChain(nullptr);
      auto* tempo = new CTempoPitchEff(nullptr);
      tempo->SetParameterValueById(0, c.tempos[i]);
      ASSERT_EQ(chain->AppendEffect(tempo), 0);
      chains[i] = chain;
      o->ple_Effects = &chains[i];
      o->ple_EffectCount = 1;
      ListAddTail(&track->si_Objects, AsNode(o), &track->si_ObjectCount, -1);
      objects.push_back(o);
    }
    // An accepted case leaves varispeed on and the speed at 0.5, so these and the old messages are
    // cleared for the next case.
    bridge_->bridge.ClearQuestions();
    GetTransportSettings().flags = 0;
    SetPlaySpeed(1.0);
    Typed(h, 4227, "", BN_CLICKED);  // factor 0.5
    CheckDlgButton(h, 169, BST_CHECKED);
    Typed(h, 169, "", BN_CLICKED);
    if (c.refused) {
      ASSERT_EQ(Messages().size(), 1u) << c.name;
      EXPECT_EQ(Messages()[0], "Timestretching active!");
      EXPECT_EQ(IsDlgButtonChecked(h, 169), BST_UNCHECKED) << c.name;
      EXPECT_EQ(GetTransportSettings().flags & 0x400000u, 0u) << c.name;
      EXPECT_EQ(GetPlaySpeed(), 1.0) << c.name;
    } else {
      EXPECT_TRUE(Messages().empty()) << c.name;
      EXPECT_NE(GetTransportSettings().flags & 0x400000u, 0u) << c.name;
      EXPECT_EQ(GetPlaySpeed(), 0.5) << c.name;
    }
    for (PlayListEntry* o : objects) {
      ListRemove(AsNode(o), &track->si_ObjectCount, -1);
      // The pointer leads into the local chains vector, so it is cleared before the entry is
      // freed. The chains are released last, when no object refers to them.
      o->ple_Effects = nullptr;
      o->ple_EffectCount = 0;
      FreePlayListEntry(o, 0);
    }
    for (CAudioEffect* chain : chains) chain->Release();
  }
}

}  // namespace
}  // namespace rx
